/*
 * Writes the marked rows of a parsed logger table into a sensor's readings, and moves the sensor's
 * logger file into a dated backup copy. appendLoggerRows maps the file columns to the reading's
 * value fields once. It then turns each marked row into a key, date texts and formatted numbers. A
 * server database gets them through one stream whose skipped keys are collected at the end; any
 * other database gets a prepared insert per row. Both paths run inside one transaction that is
 * committed only after the last row. archiveLoggerFile works only on files and folders, not on the
 * database.
 */
#include "logger/LoggerAppend.h"

#include "logger/LoggerFile.h"
#include "platform/DataFolder.h"
#include "platform/Errors.h"
#include "store/ReadingTable.h"
#include "store/ServerDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

namespace rv {

LoggerAppendCount appendLoggerRows(Database& db, const QString& id, const LoggerTable& rows,
                                   const std::vector<char>& marks, DateLayout layout, const LoggerFieldsWritten& fields,
                                   const std::function<void(const QString& key)>& duplicate,
                                   const std::function<void(int row)>& progress) {
    // At most ten channels fit, because values holds eleven texts: one for the temperature and ten
    // for the channels. A negative count writes no channels.
    const int channels = std::clamp(fields.channels, 0, 10);
    // File columns (0-based) of the values, in the order of the statement's parameters.
    // (ChannelT, when there is a temperature, then Channel1 … Channel<channels>.)
    std::vector<int> sourceColumn;
    std::vector<int> decimals;
    if (fields.temperature) {
        sourceColumn.push_back(4);
        decimals.push_back(1);
    }
    // Example: a temperature and three channels give source columns 4, 5, 6 and 7 with decimals 1,
    // 2, 2 and 2. Without the temperature, the three channels read columns 4, 5 and 6.
    const int firstChannel = fields.temperature ? 5 : 4;
    for (int k = 1; k <= channels; ++k) {
        sourceColumn.push_back(firstChannel + k - 1);
        decimals.push_back(2);
    }
    const int valueCount = static_cast<int>(sourceColumn.size());

    LoggerAppendCount count;
    Transaction tx(db);
    // Into the file a row at a time; to a server in one stream.
    auto* server = dynamic_cast<ServerDatabase*>(&db);
    std::unique_ptr<LoggerRowInsert> insert;
    std::unique_ptr<LoggerRowsStream> stream;
    int streamed = 0;
    // Exactly one of stream and insert is made, and the loop tests stream first to pick its path.
    if (server)
        stream = std::make_unique<LoggerRowsStream>(*server, id, fields.temperature, channels);
    else
        insert = std::make_unique<LoggerRowInsert>(db, id, fields.temperature, channels);

    // Built once; each row's key is this head followed by its date, a blank and its time.
    const std::string keyHead = id.toStdString() + ' ';
    std::string key, date, time, fullDate;
    std::array<std::string, 11> values;
    // Rows past the end of marks count as unmarked and are never looked at.
    const int n = std::min(rows.rowCount(), static_cast<int>(marks.size()));
    for (int r = 0; r < n; ++r) {
        // Reported before the mark test, so unmarked rows also advance progress. With 1,200 rows
        // it is told 0, 512 and 1024, then 1200 after the loop.
        if (progress && r % 512 == 0)
            progress(r);
        if (!marks[static_cast<std::size_t>(r)])
            continue;
        // A first column the layout cannot read is counted as unreadable, not thrown, so one bad
        // line does not stop the import.
        const auto stamp = loggerStamp(rows.utf8(r, 0), layout);
        if (!stamp) {
            ++count.unreadable;
            continue;
        }
        // The three date strings are cleared because the append functions add to their text rather
        // than replace it.
        date.clear();
        appendDateText(*stamp, date);
        time.clear();
        appendTimeText(*stamp, time);
        fullDate.clear();
        appendFullDateText(*stamp, fullDate);
        key = keyHead;
        key += date;
        key += ' ';
        key += time;

        for (int v = 0; v < valueCount; ++v) {
            std::string& text = values[static_cast<std::size_t>(v)];
            // Cleared first, since appendLoggerNumber appends to the text it is given.
            text.clear();
            appendLoggerNumber(rows.utf8(r, sourceColumn[static_cast<std::size_t>(v)]),
                               decimals[static_cast<std::size_t>(v)], text);
        }
        // On the stream path duplicates are known only at finish(), so rows are just counted here.
        if (stream) {
            stream->add(key, date, time, fullDate, values.data(), valueCount);
            ++streamed;
            continue;
        }
        // reset() readies the prepared statement for another row. Parameters 1 to 4 are the key
        // and the three date texts, and the values follow from kFirstValue in sourceColumn order.
        insert->reset();
        insert->bind(1, key);
        insert->bind(2, date);
        insert->bind(3, time);
        insert->bind(4, fullDate);
        for (int v = 0; v < valueCount; ++v)
            insert->bind(LoggerRowInsert::kFirstValue + v, values[static_cast<std::size_t>(v)]);
        // An exec() that changes no row is taken as a key already present and counted as a
        // duplicate, not an error.
        if (insert->exec() == 0) {
            ++count.duplicates;
            if (duplicate)
                duplicate(QString::fromStdString(key));
        } else {
            ++count.appended;
        }
    }
    if (stream) {
        // The rows whose key was there already (or earlier in the file) are skipped.
        const std::vector<std::string> skipped = stream->finish();
        // Example: 500 rows streamed and 3 keys skipped give 497 appended and 3 more duplicates.
        count.appended = streamed - static_cast<int>(skipped.size());
        count.duplicates += static_cast<int>(skipped.size());
        if (duplicate)
            for (const std::string& key : skipped)
                duplicate(QString::fromStdString(key));
    }
    // A last call with n lets progress reach the end even when n is not a multiple of 512.
    if (progress)
        progress(n);
    // Reached only when nothing threw. A throw from the insert, the stream or the progress
    // callback skips this commit.
    tx.commit();
    return count;
}

void archiveLoggerFile(const QString& folder, const QString& id, const QDate& today) {
    const QString name = QStringLiteral("RV") + id;
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".txt");
    const QString backup = folder + QStringLiteral("/backup");
    // The backup folder is made even when there is no file to archive, so a folder that cannot be
    // made is reported first.
    if (!FolderExists(backup) && !QDir().mkpath(backup))
        throw RvError(err::PathNotFound, QStringLiteral("The folder %1 cannot be made").arg(backup));
    if (!FileExists(file))
        return;
    // For id "12" the copy is "backup/RV12_", then today as yyyy-MM-dd, then ".txt". A second
    // archive on the same day therefore lands on the same name.
    const QString copy = backup + QLatin1Char('/') + name + QLatin1Char('_') +
                         today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt");
    // QFile::copy does not overwrite an existing file, so a same-day copy is removed first.
    if (QFileInfo::exists(copy) && !QFile::remove(copy))
        throw RvError(err::PermissionDenied, QStringLiteral("The earlier copy %1 cannot be replaced").arg(copy));
    if (!QFile::copy(file, copy))
        throw RvError(err::PermissionDenied, QStringLiteral("%1 cannot be copied to %2").arg(file, copy));
    // Removal comes last, so on any earlier failure the download file stays where it was.
    if (!QFile::remove(file))
        throw RvError(err::PermissionDenied, QStringLiteral("%1 was copied but cannot be removed").arg(file));
}

}  // namespace rv
