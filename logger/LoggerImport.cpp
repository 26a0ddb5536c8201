/*
 * Runs an append of marked logger rows for one sensor and builds the user's messages from the
 * resulting counts. importLoggerRows takes the temperature flag from the profile and the channel
 * count from the sensor type. Its callbacks to appendLoggerRows collect duplicate keys and report
 * progress, and unreadable rows are counted afterwards. duplicateMessages and closing turn the
 * counts into text.
 */
#include "logger/LoggerImport.h"

#include "app/AppState.h"
#include "logger/LoggerFile.h"
#include "platform/Errors.h"
#include "platform/Progress.h"

#include <QLocale>

namespace rv {

QStringList LoggerImport::duplicateMessages() const {
    // Up to ten duplicates get a message each; more than that are summed up in one text.
    if (count.duplicates <= kDuplicateMessages) {
        QStringList messages;
        for (const QString& key : duplicates)
            messages << key + QStringLiteral(" is a duplicate reading and cannot be appended.");
        return messages;
    }
    // Example: 25 duplicates give one message naming the first ten keys and ending "… and 15
    // more.".
    QString text = QString::number(count.duplicates) +
                   QStringLiteral(" readings are already in the database and cannot be appended:");
    for (int k = 0; k < kDuplicateMessages && k < duplicates.size(); ++k)
        text += vbCrLf + duplicates.at(k);
    text += vbCrLf + QStringLiteral("… and ") + QString::number(count.duplicates - kDuplicateMessages) +
            QStringLiteral(" more.");
    return {text};
}

QString LoggerImport::closing(const QString& id, DateLayout layout) const {
    // With nothing appended the text says no data was found, whatever the number of duplicates.
    QString text = count.appended < 1 ? QStringLiteral(" No data was found to append")
                                      : QString::number(count.appended) + QStringLiteral(" records appended to ") + id;
    if (unreadable > 0)
        text += vbCrLf + QLocale().toString(unreadable) +
                (unreadable == 1 ? QStringLiteral(" row was") : QStringLiteral(" rows were")) +
                QStringLiteral(" not appended: the date and time could not be read as ") + dateLayoutCaption(layout) +
                QLatin1Char('.');
    return text;
}

LoggerImport importLoggerRows(AppState& s, const QString& id, const LoggerTable& rows, const std::vector<char>& marks,
                              DateLayout layout, ProgressTask* task, std::optional<int> unreadable) {
    LoggerFieldsWritten fields;
    fields.temperature = s.profile.CheckTemperature;
    // The channel count comes from the SensorType of the current sensor record.
    fields.channels = loggerChannelCount(s.SensorsRS.Field(QStringLiteral("SensorType")).toString());
    LoggerImport result;
    result.count = appendLoggerRows(
        *s.DBConnection, id, rows, marks, layout, fields,
        [&](const QString& key) {
            // Later keys are only counted, since the messages list at most kDuplicateMessages of
            // them.
            if (result.duplicates.size() <= kDuplicateMessages)
                result.duplicates << key;
        },
        [&](int row) {
            // Cancelled: the transaction is rolled back, nothing is appended.
            if (task && !task->advance(row))
                throw Cancelled{};
        });
    // Every row whose date the layout cannot read is counted, marked or not,
    // and so is a row without a valid time that the user marked by hand.
    result.unreadable = unreadable ? *unreadable : unreadableRows(rows, layout);
    // This is added on top of the layout count, and only for rows that are marked.
    for (int r = 0; r < rows.rowCount() && r < static_cast<int>(marks.size()); ++r)
        if (marks[static_cast<std::size_t>(r)] != 0 && isNoTimeMarker(rows.utf8(r, 0)))
            ++result.unreadable;
    return result;
}

}  // namespace rv
