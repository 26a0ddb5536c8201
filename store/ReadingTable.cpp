/*
 * Builds and runs the statements on one sensor's reading table, named through quotedTable(id).
 * These count and delete days of readings, load a graph's plotted readings as column arrays in
 * date order, and serve a preparation pass with its rows and writes. They also give summaries and
 * spans, datasheet reads and guarded updates, and logger imports. Statements are put together as
 * text and run through SqlStatement, and a server database gets different text for row versions,
 * array updates, table locks and COPY. The IsDirty mark links writers to the pass: datasheet and
 * logger writes set it, computed-column writes clear it.
 */
#include "store/ReadingTable.h"

#include "store/ServerDatabase.h"

#include "store/Columns.h"
#include "store/Monitoring.h"
#include "store/NumberFormat.h"
#include "store/PassState.h"
#include "store/Schema.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_set>

namespace rv {

namespace {

// The statement's text, as the engine takes it.
std::string utf8(const QString& sql) { return sql.toStdString(); }

// " WHERE <flagColumn> = True": the readings a graph takes.
QString whereFlagged(const QString& flagColumn) {
    // Nearly every reading is plotted on the time graphs (each logger line
    // is): told so, the engine walks the date index for the first or last of
    // them instead of reading and sorting the whole table.
    if (flagColumn == column::Plottemporal())
        return QStringLiteral(" WHERE likely(") + flagColumn + QStringLiteral(" = True)");
    return QStringLiteral(" WHERE ") + flagColumn + QStringLiteral(" = True");
}

// " WHERE _rowid_ = ?": one reading by its rowid.
QString whereRowid() { return QStringLiteral(" WHERE _rowid_ = ?"); }

// "SET a = ?, b = ?, …" of an update.
QString setParameters(const QStringList& columns) {
    QStringList sets;
    for (const QString& c : columns)
        sets << c + QStringLiteral(" = ?");
    // Columns a and b give " SET a = ?, b = ?", parameters 1 and 2 in list order; the caller's
    // later parameters, such as the rowid of whereRowid, come after them.
    return QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
}

// The readings of a range of days (parameters: the first and the last day, ISO).
QString whereDaysBetween() {
    // Slashes in the stored ReadingDate are turned to dashes first, so a day written YYYY/MM/DD
    // compares as text with the ISO bounds YYYY-MM-DD; BETWEEN includes both bounds.
    return QStringLiteral(" WHERE replace(") + column::ReadingDate() + QStringLiteral(", '/', '-') BETWEEN ? AND ?");
}

}  // namespace

int deleteReadingsBetween(Database& db, const QString& id, const QDate& first, const QDate& last) {
    // The deletion and the forgotten summary are committed together, by the commit after both.
    Transaction tx(db);
    SqlStatement del(db, utf8(QStringLiteral("DELETE FROM ") + quotedTable(id) + whereDaysBetween()));
    del.bind(1, first.toString(Qt::ISODate).toStdString());
    del.bind(2, last.toString(Qt::ISODate).toStdString());
    // exec gives the number of rows deleted, which is returned only after the commit.
    const int deleted = del.exec();
    forgetSensorSummary(db, id);
    tx.commit();
    return deleted;
}

int countReadingsBetween(Database& db, const QString& id, const QDate& first, const QDate& last) {
    SqlStatement count(db, utf8(QStringLiteral("SELECT count(*) FROM ") + quotedTable(id) + whereDaysBetween()));
    count.bind(1, first.toString(Qt::ISODate).toStdString());
    count.bind(2, last.toString(Qt::ISODate).toStdString());
    // A count(*) without GROUP BY yields one row even when nothing matches, so the step is not
    // checked.
    count.step();
    return count.integer(0);
}

int countPlottedReadings(Database& db, const QString& id, const QString& flagColumn, int upTo) {
    // Counting stops at `upTo`: the search ends with the readings needed.
    const QString limit = upTo > 0 ? QStringLiteral(" LIMIT ") + QString::number(upTo) : QString();
    SqlStatement count(db, utf8(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM ") + quotedTable(id) +
                                whereFlagged(flagColumn) + limit + QStringLiteral(") AS flagged")));
    // The LIMIT sits in the inner select, so upTo 3 over ten flagged readings counts 3; upTo of 0
    // or less counts every flagged reading.
    return count.step() ? count.integer(0) : 0;
}

void deleteAllReadings(Database& db, const QString& id) {
    // Everything derived from the readings goes with them: the summary, and the pass state, so the
    // next pass over this sensor recomputes from nothing.
    db.exec(utf8(QStringLiteral("DELETE FROM ") + quotedTable(id)));
    db.noteTableChanged(id);  // emptied at once: no row is reported
    forgetSensorSummary(db, id);
    forgetPassState(db, id);
}

QString inDateOrder(bool latestFirst) {
    // Ascending puts undated readings (null FullDate) first and equal dates in rowid order.
    // Descending is its exact reverse, with nulls last and the higher rowid first, so reversing a
    // descending read gives the ascending order, which readLastPlottedRows relies on.
    return latestFirst
               ? QStringLiteral(" ORDER BY ") + column::FullDate() + QStringLiteral(" DESC NULLS LAST, _rowid_ DESC")
               : QStringLiteral(" ORDER BY ") + column::FullDate() + QStringLiteral(" NULLS FIRST, _rowid_");
}

namespace {

QString plottedRowsSql(Database& db, const QString& id, const QString& flagColumn, const QStringList& columns) {
    // Column layout that PlottedRowsReader expects: 0 rowid, 1 FullDate, 2 ReadingDate, and the
    // asked columns from 3 on, each quoted by the database.
    QString sql =
        QStringLiteral("SELECT _rowid_, ") + column::FullDate() + QStringLiteral(", ") + column::ReadingDate();
    for (const QString& c : columns)
        sql += QStringLiteral(", ") + db.quoted(c);
    return sql + QStringLiteral(" FROM ") + quotedTable(id) + whereFlagged(flagColumn);
}

QString passRowsSql(const QString& id, const QString& flagColumn, PassRowsQuery::Rows rows, bool marked) {
    // Columns: 0 rowid, 1 to kChannels the channels, then ChannelT, FullDate, whether the reading
    // is flagged, and whether it is changed; with no IsDirty column every reading reads as changed
    // through the constant 1.
    QString sql = QStringLiteral("SELECT _rowid_");
    for (int n = 1; n <= column::kChannels; ++n)
        sql += QStringLiteral(", ") + column::Channel(n);
    const QString changed = marked ? column::IsDirty() + QStringLiteral(" = True") : QStringLiteral("1");
    sql += QStringLiteral(", ") + column::ChannelT() + QStringLiteral(", ") + column::FullDate() +
           QStringLiteral(", ") + flagColumn + QStringLiteral(" = True, ") + changed + QStringLiteral(" FROM ") +
           quotedTable(id);
    // Plotted and PlottedChanged follow rowid order, and PlottedInDateOrder follows inDateOrder.
    // PlottedChanged keeps only flagged readings that are changed, which without the mark means
    // every flagged one.
    switch (rows) {
    case PassRowsQuery::Rows::Plotted:
        return sql + whereFlagged(flagColumn) + QStringLiteral(" ORDER BY _rowid_");
    case PassRowsQuery::Rows::PlottedInDateOrder:
        return sql + whereFlagged(flagColumn) + inDateOrder();
    case PassRowsQuery::Rows::PlottedChanged:
        return sql + whereFlagged(flagColumn) + QStringLiteral(" AND ") + changed + QStringLiteral(" ORDER BY _rowid_");
    case PassRowsQuery::Rows::One:
        break;
    }
    // Rows::One: the reading whose rowid is bound as parameter 1, flagged or not.
    return sql + whereRowid();
}

QString flaggedColumnsSql(Database& db, const QString& id, const QString& flagColumn, const QStringList& columns) {
    QString sql = QStringLiteral("SELECT _rowid_");
    for (const QString& c : columns)
        sql += QStringLiteral(", ") + db.quoted(c);
    // No ORDER BY: the rows come in whatever order the engine walks them.
    return sql + QStringLiteral(" FROM ") + quotedTable(id) + whereFlagged(flagColumn);
}

// Whether the reading table has the mark of a changed reading (a table of
// an old database may lack it: its passes then recompute every reading).
bool hasChangeMark(Database& db, const QString& id) {
    // Matched without regard to case, as SQL column names are.
    return db.columnsOf(id).contains(column::IsDirty(), Qt::CaseInsensitive);
}

// Whether the table's rows carry a version (a server's reading table does).
bool hasRowVersion(Database& db, const QString& id) {
    // A file database has no row versions, so no catalog query is made.
    if (!db.isServer())
        return false;
    // to_regclass gives null for a table the server does not know, so the count is 0 and the
    // answer false; dropped columns are not counted.
    SqlStatement st(db, "SELECT count(*) FROM pg_attribute WHERE attrelid = to_regclass(?) AND attname = ? AND "
                        "NOT attisdropped");
    st.bind(1, quotedTable(id).toStdString());
    st.bind(2, column::RowVersion().toStdString());
    return st.step() && st.integer(0) == 1;
}

// Parameters: the values of computedColumnNames(loads) in that order, then the rowid last. When
// marked, IsDirty is cleared in the same update, so a reading's values and its mark are written
// together.
QString computedColumnsSql(const QString& id, bool loads, bool marked) {
    // The reading's values are up to date with its inputs: it is no longer changed.
    return QStringLiteral("UPDATE ") + quotedTable(id) + setParameters(computedColumnNames(loads)) +
           (marked ? QStringLiteral(", ") + column::IsDirty() + QStringLiteral(" = 0") : QString()) + whereRowid();
}

QString storedZerosSql(const QString& id) {
    // Only the rowid is bound; the result holds zero 1 to kChannels, then NumTemp at index
    // kChannels.
    QStringList columns;
    for (int n = 1; n <= column::kChannels; ++n)
        columns << column::zero(n);
    columns << column::NumTemp();
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + quotedTable(id) +
           whereRowid();
}

QString datasheetRowsSql(Database& db, const QString& id, const QStringList& columns) {
    QStringList quoted;
    for (const QString& c : columns)
        quoted << db.quoted(c);
    // A server's rows carry their version and their last writer.
    if (hasRowVersion(db, id))
        quoted << column::RowVersion() << column::ChangedBy();
    // Layout: 0 rowid, 1 to n the asked columns, and on a server RowVersion at n+1 and ChangedBy
    // at n+2. ?1 and ?2 take the first and last rowid, both included.
    return QStringLiteral("SELECT _rowid_, ") + quoted.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
           quotedTable(id) + QStringLiteral(" WHERE _rowid_ BETWEEN ?1 AND ?2");
}

QString datasheetRowUpdateSql(Database& db, const QString& id, const QStringList& columns) {
    QStringList quoted;
    for (const QString& c : columns)
        quoted << db.quoted(c);
    // A reading changed here is marked, so that the next preparation pass recomputes it.
    const bool marked = hasChangeMark(db, id) && !columns.contains(column::IsDirty(), Qt::CaseInsensitive);
    // Parameters: the column values 1 to n, the rowid n+1, and on a server a row version n+2.
    // COALESCE(?, RowVersion) lets a null version match any row, while a given version matches
    // only a row still holding it, so a row rewritten since it was read is left alone. A caller
    // that sets IsDirty itself keeps its own value, with no second assignment.
    return QStringLiteral("UPDATE ") + quotedTable(id) + setParameters(quoted) +
           (marked ? QStringLiteral(", ") + column::IsDirty() + QStringLiteral(" = 1") : QString()) + whereRowid() +
           (hasRowVersion(db, id) ? QStringLiteral(" AND ") + column::RowVersion() + QStringLiteral(" = COALESCE(?, ") +
                                        column::RowVersion() + QStringLiteral(")")
                                  : QString());
}

// The columns a logger row fills, in the order they are given.
QStringList loggerColumns(bool temperature, int channels) {
    // With temperature and two channels: DateTimeKey, ReadingDate, ReadingTime, FullDate,
    // ChannelT, then channels 1 and 2; a row's values follow this order, ChannelT before the
    // channels.
    QStringList names = {column::DateTimeKey(), column::ReadingDate(), column::ReadingTime(), column::FullDate()};
    if (temperature)
        names << column::ChannelT();
    for (int k = 1; k <= channels; ++k)
        names << column::Channel(k);
    return names;
}

// The fixed values of a logger row: IsDirty 1, PlotSpatial 0, Plottemporal 1.
const QString kLoggerFlags = QStringLiteral("IsDirty, PlotSpatial, Plottemporal");

QString loggerRowInsertSql(const QString& id, bool temperature, int channels) {
    QStringList names = loggerColumns(temperature, channels);
    QString marks;
    for (qsizetype k = 0; k < names.size(); ++k)
        marks += QStringLiteral("?, ");
    // One ? per logger column, then the three flags as constants: seven columns give seven marks
    // followed by 1, 0, 1. A row whose DateTimeKey is already stored is dropped without error by
    // ON CONFLICT DO NOTHING.
    return QStringLiteral("INSERT INTO ") + quotedTable(id) + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
           QStringLiteral(", ") + kLoggerFlags + QStringLiteral(") VALUES (") + marks +
           QStringLiteral("1, 0, 1) ON CONFLICT (") + column::DateTimeKey() + QStringLiteral(") DO NOTHING");
}

}  // namespace

std::optional<double> fullDateSeconds(std::string_view t) {
    // Only the exact nineteen-character form YYYY-MM-DD HH:MM:SS is read here; any other text
    // gives nothing, and DateSeconds then asks the database.
    if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' || t[16] != ':')
        return std::nullopt;
    int parts[6] = {};
    const int at[6] = {0, 5, 8, 11, 14, 17};
    const int width[6] = {4, 2, 2, 2, 2, 2};
    for (int p = 0; p < 6; ++p) {
        for (int k = 0; k < width[p]; ++k) {
            const char ch = t[static_cast<std::size_t>(at[p] + k)];
            if (ch < '0' || ch > '9')
                return std::nullopt;
            // Each field is built left to right from its digits: "0" then "5" gives 5.
            parts[p] = parts[p] * 10 + (ch - '0');
        }
    }
    const int y = parts[0], m = parts[1], d = parts[2];
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The month is checked before kDays is indexed, so a month of 0 or 13 never reads outside the
    // table. February takes 29 days in a leap year, and second 60 is refused.
    if (m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && leap ? 1 : 0) || parts[3] > 23 || parts[4] > 59 ||
        parts[5] > 59)
        return std::nullopt;
    // Days since 1970-01-01 of the civil date.
    const int yy = y - (m <= 2 ? 1 : 0);
    // era counts whole 400-year cycles of 146097 days, and yoe is the year within its cycle.
    const int era = yy / 400;
    const int yoe = yy - era * 400;
    // The year is counted from March, so February with its leap day ends it: doy is 0 on the first
    // of March and 306 on the first of January.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The last subtraction makes the count start at the day named in the comment above.
    const long long days = static_cast<long long>(era) * 146097 + doe - 719468;
    // No time zone is applied: the text is taken as given, to the second.
    return static_cast<double>(days * 86400 + parts[3] * 3600 + parts[4] * 60 + parts[5]);
}

namespace {

// A FullDate as the database orders it: null first, then numbers, then
// texts (byte by byte), then anything else.
struct DateKey {
    int rank = 0;
    double number = 0;
    std::string text;

    void read(const SqlStatement& st, int col) {
        const ValueType type = st.type(col);
        // rank alone decides between types, so any number sorts before any text whatever its
        // digits.
        rank = type == ValueType::Null                                 ? 0
               : type == ValueType::Integer || type == ValueType::Real ? 1
               : type == ValueType::Text                               ? 2
                                                                       : 3;
        if (rank == 1)
            number = st.number(col);
        else if (rank >= 2)
            text.assign(st.text(col));
    }
    bool before(const DateKey& o) const {
        if (rank != o.rank)
            return rank < o.rank;
        if (rank == 1)
            return number < o.number;
        // Two nulls are equal and so never before one another; rank 3 values are compared by their
        // text bytes, as texts are.
        return rank >= 2 && text < o.text;
    }
};

// Reads the rows of a plotted-rows statement (rowid, FullDate, ReadingDate,
// then the columns asked for) into `out`, and tells whether they came in date order.
class PlottedRowsReader {
public:
    PlottedRowsReader(Database& db, std::size_t width) : seconds_(db), width_(width) {}

    // Appends the statement's current row; `keepDate` keeps its ReadingDate.
    bool sortedSoFar() const { return sorted_; }
    // Each new key is compared with the previous one, and any_ keeps the first row from being
    // compared with an empty key. Equal keys are not out of order, since rows come by rowid and
    // rowid breaks date ties. The swap leaves the current key in previous_ and reuses the old one
    // as the next buffer.
    void append(SqlStatement& st, PlottedRows& out, bool keepDate) {
        key_.read(st, 1);
        if (any_ && key_.before(previous_))
            sorted_ = false;
        std::swap(key_, previous_);
        any_ = true;
        // previous_ now holds this row's key. An undated reading gets NaN seconds, and others go
        // through seconds_, which may itself give NaN for text it cannot read.
        out.seconds.push_back(previous_.rank != 0 ? seconds_(st.text(1)) : kNaN);
        if (keepDate) {
            const std::string_view readingDate = st.text(2);
            out.dates << QString::fromUtf8(readingDate.data(), static_cast<qsizetype>(readingDate.size()));
        }
        for (std::size_t c = 0; c < width_; ++c) {
            const int col = 3 + static_cast<int>(c);
            double value = kNaN;
            // A stored number is taken as is and text goes through parsePlainNumber, so "1.5"
            // counts while "1,5" or any other text gives NaN; null gives NaN.
            if (st.isNumber(col)) {
                value = st.number(col);
            } else if (!st.isNull(col)) {
                const std::string_view text = st.text(col);
                value = parsePlainNumber(text.data(), text.size()).value_or(kNaN);
            }
            out.columns[c].push_back(value);
        }
    }

private:
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Holds the fallback statement for dates not in the fixed form, prepared at most once for all
    // rows.
    DateSeconds seconds_;
    std::size_t width_;
    DateKey key_, previous_;
    bool any_ = false;
    // Turns false at the first row dated before the row read just before it, and stays false.
    bool sorted_ = true;
};

}  // namespace

QString readingDateOf(Database& db, const QString& id, std::int64_t rowid) {
    SqlStatement st(db, utf8(QStringLiteral("SELECT ") + column::ReadingDate() + QStringLiteral(" FROM ") +
                             quotedTable(id) + whereRowid()));
    st.bind(1, rowid);
    // An empty string when no reading has this rowid.
    if (!st.step())
        return QString();
    const std::string_view text = st.text(0);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

PlottedRows readPlottedRows(Database& db, const QString& id, const QString& flagColumn, const QStringList& columns) {
    const auto width = static_cast<std::size_t>(columns.size());
    PlottedRows out;
    out.columns.resize(width);
    // Room for every reading of the table, taken once: what is not filled is
    // never touched, and what is left over is given back below.
    qsizetype total = 0;
    {
        SqlStatement count(db, utf8(QStringLiteral("SELECT count(*) FROM ") + quotedTable(id)));
        if (count.step())
            total = count.integer(0);
    }
    out.seconds.reserve(total);
    for (QVector<double>& c : out.columns)
        c.reserve(total);
    std::vector<std::int64_t> rowids;
    rowids.reserve(static_cast<std::size_t>(total));

    // The readings in the table's order, which is their date order when they
    // were stored in time order.
    PlottedRowsReader reader(db, width);
    std::string firstDate, lastDate;
    // Rows come by rowid, so rowids comes out ascending, which the binary search below needs.
    SqlStatement st(db, utf8(plottedRowsSql(db, id, flagColumn, columns) + QStringLiteral(" ORDER BY _rowid_")));
    while (st.step()) {
        rowids.push_back(st.integer(0));
        reader.append(st, out, false);
        (rowids.size() == 1 ? firstDate : lastDate).assign(st.text(2));
    }
    const auto n = static_cast<qsizetype>(rowids.size());
    if (n == 0)
        return out;
    if (n == 1)
        lastDate = firstDate;
    // The reserve is given back only when less than half of it was used: 400 flagged of 1000
    // readings squeezes, while 600 keeps the room.
    if (n < total / 2) {
        out.seconds.squeeze();
        for (QVector<double>& c : out.columns)
            c.squeeze();
    }
    if (!reader.sortedSoFar()) {
        // Put in date order (undated first, equal dates by row) as the date
        // index has them, one column at a time.
        std::vector<std::uint32_t> order;
        order.reserve(rowids.size());
        // readRowidsInDateOrder lists every reading. lower_bound over the ascending rowids finds
        // each flagged one and skips the rest, so order holds the positions of the flagged
        // readings in date order.
        for (const std::int64_t rowid : readRowidsInDateOrder(db, id)) {
            const auto at = std::lower_bound(rowids.begin(), rowids.end(), rowid);
            if (at != rowids.end() && *at == rowid)
                order.push_back(static_cast<std::uint32_t>(at - rowids.begin()));
        }
        // Builds a copy whose element k comes from position order[k]; dates are not permuted,
        // since only two are kept.
        const auto permuted = [&order](const QVector<double>& v) {
            QVector<double> p(static_cast<qsizetype>(order.size()));
            for (std::size_t k = 0; k < order.size(); ++k)
                p[static_cast<qsizetype>(k)] = v[order[k]];
            return p;
        };
        out.seconds = permuted(out.seconds);
        for (QVector<double>& c : out.columns)
            c = permuted(c);
        // Only the first and last ReadingDate are kept, so they are read back for the readings now
        // at the two ends.
        out.dates << readingDateOf(db, id, rowids[order.front()]) << readingDateOf(db, id, rowids[order.back()]);
        return out;
    }
    // Already in date order, so the first and last dates seen while reading are the two ends.
    out.dates << QString::fromStdString(firstDate) << QString::fromStdString(lastDate);
    return out;
}

PlottedRows readLastPlottedRows(Database& db, const QString& id, const QString& flagColumn, const QStringList& columns,
                                int count) {
    PlottedRows out;
    out.columns.resize(static_cast<std::size_t>(columns.size()));
    // A count of 0 or less gives empty columns, one per asked column.
    if (count <= 0)
        return out;
    // The latest first, along the date index, then turned round.
    PlottedRowsReader reader(db, static_cast<std::size_t>(columns.size()));
    // LIMIT takes the `count` latest readings along inDateOrder(true). Undated readings come last,
    // so they are taken only when too few are dated. Every row's ReadingDate is kept here, and the
    // reader's order check is not used.
    SqlStatement st(db, utf8(plottedRowsSql(db, id, flagColumn, columns) + inDateOrder(true) +
                             QStringLiteral(" LIMIT ") + QString::number(count)));
    while (st.step())
        reader.append(st, out, true);
    // All arrays are reversed together, so each reading's values stay aligned and the oldest comes
    // first.
    std::reverse(out.seconds.begin(), out.seconds.end());
    std::reverse(out.dates.begin(), out.dates.end());
    for (QVector<double>& c : out.columns)
        std::reverse(c.begin(), c.end());
    return out;
}

// Whether the table has IsDirty is settled once, when the statement is prepared.
PassRowsQuery::PassRowsQuery(Database& db, const QString& id, const QString& flagColumn, Rows rows)
    : SqlStatement(db, utf8(passRowsSql(id, flagColumn, rows, hasChangeMark(db, id)))) {}

FlaggedColumnsQuery::FlaggedColumnsQuery(Database& db, const QString& id, const QString& flagColumn,
                                         const QStringList& columns)
    : SqlStatement(db, utf8(flaggedColumnsSql(db, id, flagColumn, columns))) {}

void markReadingUnchanged(Database& db, const QString& id, std::int64_t rowid) {
    // A table without the mark has nothing to clear.
    if (!hasChangeMark(db, id))
        return;
    SqlStatement st(db, utf8(QStringLiteral("UPDATE ") + quotedTable(id) + QStringLiteral(" SET ") + column::IsDirty() +
                             QStringLiteral(" = 0") + whereRowid()));
    st.bind(1, rowid);
    st.exec();
}

void holdReadingTable(Database& db, const QString& id) {
    // This lock mode conflicts with itself and with row writes, so another writer of this table
    // waits until the transaction ends; a file database takes no lock here.
    if (db.isServer())
        db.exec(QStringLiteral("LOCK TABLE ") + quotedTable(id) + QStringLiteral(" IN SHARE ROW EXCLUSIVE MODE"));
}

QStringList computedColumnNames(bool loads) {
    // This order fixes the bind indexes: zero 1 to kChannels, NumTemp, Disp 1 to kAnchors, and
    // with loads Stretch 1 to kAnchors then Load 1 to kAnchors.
    QStringList columns;
    for (int n = 1; n <= column::kChannels; ++n)
        columns << column::zero(n);
    columns << column::NumTemp();
    for (int k = 1; k <= column::kAnchors; ++k)
        columns << column::Disp(k);
    if (loads) {
        for (int k = 1; k <= column::kAnchors; ++k)
            columns << column::Stretch(k);
        for (int k = 1; k <= column::kAnchors; ++k)
            columns << column::Load(k);
    }
    return columns;
}

bool holdsNumbersExactly(Database& db, const QString& id, const QStringList& columns) {
    // A column of text affinity stores a number as its text, fifteen digits long.
    int found = 0;
    for (const Database::Column& column : db.columnInfo(id)) {
        if (!columns.contains(column.name, Qt::CaseInsensitive))
            continue;
        ++found;
        // A declared type containing INT is not text; otherwise CHAR, CLOB or TEXT anywhere in it
        // is, as in SQLite's affinity rules. So VARCHAR(20) is text, and BIGINT and REAL are not.
        const std::string type = column.type.toUpper().toStdString();
        const bool text = type.find("INT") == std::string::npos &&
                          (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
                           type.find("TEXT") != std::string::npos);
        if (text)
            return false;
    }
    // True only when no asked column has text affinity and every asked column was found; a missing
    // or twice-listed name leaves found short and gives false.
    return found == columns.size();
}

double DateSeconds::operator()(std::string_view text) {
    // The fixed form is read here without the database; any other text goes to strftime('%s', …)
    // as given.
    if (const auto s = fullDateSeconds(text))
        return *s;
    // Prepared at the first text that needs it and kept for the rest.
    if (!other_)
        other_ = std::make_unique<SqlStatement>(db_, "SELECT CAST(strftime('%s', ?) AS DOUBLE PRECISION)");
    other_->reset();
    other_->bind(1, std::string(text));
    // NaN when the engine gives no row or a null, as strftime does for text it cannot read as a
    // date.
    const double seconds =
        other_->step() && !other_->isNull(0) ? other_->number(0) : std::numeric_limits<double>::quiet_NaN();
    // Reset before binding and again after the step, so the statement never stays open between
    // calls.
    other_->reset();
    return seconds;
}

namespace {
// Readings a server takes in one statement.
constexpr int kReadingsPerStatement = 5000;
}  // namespace

ComputedColumnsUpdate::ComputedColumnsUpdate(Database& db, const QString& id, bool loads) {
    const QStringList columns = computedColumnNames(loads);
    const bool marked = hasChangeMark(db, id);
    // values_ counts the computed columns; the rowid is bound at index values_ + 1.
    values_ = static_cast<int>(columns.size());
    // A file database updates one reading per run, through one reused statement.
    if (!db.isServer()) {
        each_ = std::make_unique<SqlStatement>(db, utf8(computedColumnsSql(id, loads, marked)));
        return;
    }
    // UPDATE … FROM unnest(rowids, column 1, …): every reading held back at once.
    QStringList sets, names, arrays;
    for (int c = 0; c < values_; ++c) {
        // Column c takes v.c<c>: the first computed column takes v.c0, which comes from the second
        // array, after the rowids.
        sets << columns[c] + QStringLiteral(" = v.c%1").arg(c);
        names << QStringLiteral("c%1").arg(c);
        arrays << QStringLiteral("?::double precision[]");
    }
    if (marked)
        sets << column::IsDirty() + QStringLiteral(" = 0");
    batch_ = std::make_unique<SqlStatement>(
        db, QStringLiteral("UPDATE ") + quotedTable(id) + QStringLiteral(" AS t SET ") +
                sets.join(QStringLiteral(", ")) + QStringLiteral(" FROM unnest(?::bigint[], ") +
                arrays.join(QStringLiteral(", ")) + QStringLiteral(") AS v(rowid, ") +
                names.join(QStringLiteral(", ")) + QStringLiteral(") WHERE t._rowid_ = v.rowid"));
    // arrays_[0] builds the rowid array and arrays_[p] the array of column p - 1; each is an array
    // literal opened with "{".
    arrays_.assign(static_cast<std::size_t>(values_) + 1, std::string("{"));
    // row_[i] holds the text of bind index i + 1 for the reading being bound; a value never bound
    // reads as NULL.
    row_.assign(static_cast<std::size_t>(values_) + 1, std::string("NULL"));
}

ComputedColumnsUpdate::~ComputedColumnsUpdate() = default;

void ComputedColumnsUpdate::bind(int index, double value) {
    if (each_) {
        each_->bind(index, value);
        return;
    }
    char buffer[32];
    // to_chars writes the shortest text that reads back as the same double, so the server gets the
    // exact value; 32 bytes hold any such text.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // The text stays until it is rebound, as a statement's binding does: an index not bound for
    // the next reading repeats this one's value.
    row_[static_cast<std::size_t>(index - 1)].assign(buffer, end);
}

void ComputedColumnsUpdate::bind(int index, std::int64_t rowid) {
    if (each_) {
        each_->bind(index, rowid);
        return;
    }
    row_[static_cast<std::size_t>(index - 1)] = std::to_string(rowid);
}

void ComputedColumnsUpdate::bindNull(int index) {
    if (each_)
        each_->bindNull(index);
    else
        row_[static_cast<std::size_t>(index - 1)] = "NULL";
}

void ComputedColumnsUpdate::run() {
    if (each_) {
        each_->run();
        return;
    }
    // The rowid (bound last) leads the arrays.
    for (int p = 0; p <= values_; ++p) {
        std::string& array = arrays_[static_cast<std::size_t>(p)];
        // A comma goes before every value except a batch's first. With three values, arrays_[0]
        // takes row_[3], the rowid, and arrays_[1] to arrays_[3] take row_[0] to row_[2].
        if (held_ > 0)
            array += ',';
        array += row_[static_cast<std::size_t>(p == 0 ? values_ : p - 1)];
    }
    // The batch is written every 5000 readings, so no array holds more than that.
    if (++held_ >= kReadingsPerStatement)
        flush();
}

void ComputedColumnsUpdate::finish() {
    // Must be called after the last run: readings held since the last flush are written only by
    // flush, and the destructor is the default one.
    if (batch_ && held_ > 0)
        flush();
}

void ComputedColumnsUpdate::flush() {
    batch_->reset();
    for (int p = 0; p <= values_; ++p) {
        std::string& array = arrays_[static_cast<std::size_t>(p)];
        array += '}';
        // Each finished literal, such as {12,13} for rowids or {1.5,NULL} for a column, is bound
        // as text to parameter p + 1, so the rowids match the first cast in the statement.
        batch_->bind(p + 1, array);
        // Reopened at once, so the next reading starts a fresh batch.
        array = "{";
    }
    batch_->exec();
    held_ = 0;
}

StoredZerosQuery::StoredZerosQuery(Database& db, const QString& id) : SqlStatement(db, utf8(storedZerosSql(id))) {}

namespace {

QString summaryRowSql(const QString& id, const QString& condition, bool latestFirst) {
    QStringList columns;
    for (int n = 1; n <= column::kChannels; ++n)
        columns << column::Channel(n);
    columns << column::ChannelT() << column::FullDate();
    // The condition follows the flag's WHERE, so it must begin with AND; LIMIT 1 gives the first
    // reading in the chosen order.
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + quotedTable(id) +
           whereFlagged(column::Plottemporal()) + condition + inDateOrder(latestFirst) + QStringLiteral(" LIMIT 1");
}

// A null column becomes a null QString, which isEmpty reports as empty.
QString textOf(const SqlStatement& st, int col) { return st.isNull(col) ? QString() : st.string(col); }

std::optional<StoredReading> summaryRow(SqlStatement& st) {
    if (!st.step())
        return std::nullopt;
    StoredReading r;
    // Column order of summaryRowSql: channels from 0, ChannelT at kChannels, FullDate after it.
    for (int n = 0; n < column::kChannels; ++n)
        r.channels[static_cast<std::size_t>(n)] = textOf(st, n);
    r.channelT = textOf(st, column::kChannels);
    r.fullDate = textOf(st, column::kChannels + 1);
    return r;
}

}  // namespace

SummaryReadings readSummaryReadings(Database& db, const QString& id, int days) {
    // One statement for the three readings (a statement is prepared for each
    // sensor's table, and preparing costs more than running): row 0 the
    // reference with the count and the latest date, row 1 the latest plotted
    // reading, row 2 the first of the last `days` days.
    QStringList columns;
    for (int n = 1; n <= column::kChannels; ++n)
        columns << column::Channel(n);
    columns << column::ChannelT() << column::FullDate();
    const QString list = columns.join(QStringLiteral(", "));
    const QString table = quotedTable(id);
    const QString plotted = whereFlagged(column::Plottemporal());
    const QString fullDate = column::FullDate();
    // Each part wraps its ordered LIMIT 1 select in a subquery of its own, so each part is ordered
    // and limited before UNION ALL joins them; column 0 carries the part number k.
    auto part = [&](int k, const QString& extra, const QString& condition, bool latestFirst) {
        return QStringLiteral("SELECT %1, ").arg(k) + list + extra + QStringLiteral(" FROM (SELECT ") + list +
               QStringLiteral(" FROM ") + table + plotted + condition + inDateOrder(latestFirst) +
               QStringLiteral(" LIMIT 1) AS part%1").arg(k);
    };
    // Only part 0 carries count(*) and max(FullDate) over all readings, plotted or not; the other
    // parts add two NULLs so all rows have the same width.
    const QString totals = QStringLiteral(", (SELECT count(*) FROM ") + table + QStringLiteral("), (SELECT max(") +
                           fullDate + QStringLiteral(") FROM ") + table + QStringLiteral(")");
    const QString none = QStringLiteral(", NULL, NULL");
    // (The latest plotted date is found down the date index, not by reading every row.)
    const QString window = QStringLiteral(" AND ") + fullDate + QStringLiteral(" >= datetime((SELECT ") + fullDate +
                           QStringLiteral(" FROM ") + table + plotted + inDateOrder(true) +
                           QStringLiteral(" LIMIT 1), ?)");
    // The window keeps readings dated on or after the latest plotted date moved back by the bound
    // modifier. When no reading is plotted, that date is null, the comparison is null, and part 2
    // gives no row.
    SqlStatement st(db, utf8(part(0, totals, QString(), false) + QStringLiteral(" UNION ALL ") +
                             part(1, none, QString(), true) + QStringLiteral(" UNION ALL ") +
                             part(2, none, window, false)));
    // days 30 binds the modifier "-30 days".
    st.bind(1, QStringLiteral("-%1 days").arg(days).toStdString());
    SummaryReadings s;
    bool totalsRead = false;
    while (st.step()) {
        StoredReading r;
        for (int n = 0; n < column::kChannels; ++n)
            r.channels[static_cast<std::size_t>(n)] = textOf(st, 1 + n);
        r.channelT = textOf(st, 1 + column::kChannels);
        r.fullDate = textOf(st, 2 + column::kChannels);
        // Any part number other than 0 and 1 is the window start.
        switch (st.integer(0)) {
        case 0:
            s.count = st.integer(3 + column::kChannels);
            s.latestDate = textOf(st, 4 + column::kChannels);
            totalsRead = true;
            s.reference = std::move(r);
            break;
        case 1:
            s.latest = std::move(r);
            break;
        default:
            s.windowStart = std::move(r);
            break;
        }
    }
    // Part 0 gives a row only when some reading is plotted, so without one the totals are read on
    // their own and the three readings stay empty.
    if (!totalsRead) {
        // No plotted reading: only how many there are and the latest date.
        SqlStatement count(
            db, utf8(QStringLiteral("SELECT count(*), max(") + fullDate + QStringLiteral(") FROM ") + table));
        if (count.step()) {
            s.count = count.integer(0);
            s.latestDate = textOf(count, 1);
        }
    }
    // A latest reading without a date gives no day to count the window back from, so no window
    // start is kept.
    if (s.latest && s.latest->fullDate.isEmpty())
        s.windowStart.reset();
    return s;
}

ReadingSpan readReadingSpan(Database& db, const QString& id) {
    const QString table = quotedTable(id);
    const QString fullDate = column::FullDate();
    // The two ends along the date index; undated readings (null) are not an end.
    SqlStatement st(db,
                    utf8(QStringLiteral("SELECT (SELECT count(*) FROM ") + table + QStringLiteral("), (SELECT min(") +
                         fullDate + QStringLiteral(") FROM ") + table + QStringLiteral("), (SELECT max(") + fullDate +
                         QStringLiteral(") FROM ") + table + QStringLiteral(")")));
    ReadingSpan span;
    if (st.step()) {
        span.count = st.integer(0);
        span.first = textOf(st, 1);
        span.last = textOf(st, 2);
    }
    // An empty table gives count 0 and null ends, as min and max over no rows are null.
    return span;
}

PlottedEnds readPlottedEnds(Database& db, const QString& id) {
    PlottedEnds ends;
    // Two one-row reads, the oldest and the latest plotted reading; each end is empty when nothing
    // is plotted.
    SqlStatement first(db, utf8(summaryRowSql(id, QString(), false)));
    ends.first = summaryRow(first);
    SqlStatement last(db, utf8(summaryRowSql(id, QString(), true)));
    ends.last = summaryRow(last);
    return ends;
}

std::vector<StoredReading> readPlottedReadings(Database& db, const QString& id) {
    QString sql = summaryRowSql(id, QString(), false);
    // Dropping the trailing LIMIT 1 reads every plotted reading, in date order.
    sql.chop(QStringLiteral(" LIMIT 1").size());
    SqlStatement st(db, utf8(sql));
    std::vector<StoredReading> rows;
    while (auto r = summaryRow(st))
        rows.push_back(std::move(*r));
    return rows;
}

QStringList readingColumnNames(Database& db, const QString& id) {
    const QStringList names = db.columnsOf(checkedSensorNumber(id));
    // A table with no columns is taken as missing and reported as a DatabaseError with code 1.
    if (names.isEmpty())
        throw DatabaseError(1, "no such table: " + id.toStdString());
    return names;
}

std::vector<std::int64_t> readRowidsInDateOrder(Database& db, const QString& id) {
    // Every reading, plotted or not: undated first, equal dates by rowid.
    SqlStatement st(db, utf8(QStringLiteral("SELECT _rowid_ FROM ") + quotedTable(id) + inDateOrder()));
    std::vector<std::int64_t> rowids;
    while (st.step())
        rowids.push_back(st.integer(0));
    return rowids;
}

std::vector<std::int64_t> readUnsettledFlagRowids(Database& db, const QString& id, const QString& temporal,
                                                  const QString& spatial) {
    // The server's flag columns hold integers only; the file's may hold anything.
    const auto settled = [&db](const QString& name) {
        const QString c = db.quoted(name);
        // On a file a flag is settled only when stored as the integer 0 or 1, so the text "1", the
        // real 1.0 and null are all unsettled. On a server only null and values other than 0 and 1
        // are unsettled.
        return (db.isServer() ? QStringLiteral("(") + c + QStringLiteral(" IS NOT NULL AND ")
                              : QStringLiteral("(typeof(") + c + QStringLiteral(") = 'integer' AND ")) +
               c + QStringLiteral(" IN (0, 1))");
    };
    // A reading is returned when either of its two flags is unsettled.
    SqlStatement st(db, utf8(QStringLiteral("SELECT _rowid_ FROM ") + quotedTable(id) + QStringLiteral(" WHERE NOT (") +
                             settled(temporal) + QStringLiteral(" AND ") + settled(spatial) + QLatin1Char(')')));
    std::vector<std::int64_t> rowids;
    while (st.step())
        rowids.push_back(st.integer(0));
    return rowids;
}

DatasheetRowsQuery::DatasheetRowsQuery(Database& db, const QString& id, const QStringList& columns)
    : SqlStatement(db, utf8(datasheetRowsSql(db, id, columns))) {}

// The writers of readings forget the sensor's summary as they are prepared
// (within the caller's transaction: a write rolled back keeps it).
DatasheetRowUpdate::DatasheetRowUpdate(Database& db, const QString& id, const QStringList& columns)
    : SqlStatement(db, utf8(datasheetRowUpdateSql(db, id, columns))) {
    forgetSensorSummary(db, id);
}

// Rows are held in memory, and the table is not touched until finish.
LoggerRowsStream::LoggerRowsStream(ServerDatabase& db, const QString& id, bool temperature, int channels)
    : db_(db), id_(id), table_(quotedTable(id)), columns_(loggerColumns(temperature, channels)) {
    forgetSensorSummary(db, id);
}

LoggerRowsStream::~LoggerRowsStream() = default;

void LoggerRowsStream::add(const std::string& key, const std::string& date, const std::string& time,
                           const std::string& fullDate, const std::string* values, int count) {
    // Each line is COPY text: every field escaped and followed by a tab, then the constant flags
    // and a newline. The values line up with columns_ after its first four names only when count
    // is its size less four.
    std::string line;
    for (const std::string* field : {&key, &date, &time, &fullDate}) {
        ServerCopy::escape(line, *field);
        line += '\t';
    }
    for (int v = 0; v < count; ++v) {
        ServerCopy::escape(line, values[v]);
        line += '\t';
    }
    line += "1\t0\t1\n";  // IsDirty, PlotSpatial, Plottemporal
    lines_.push_back(std::move(line));
    // The key is kept apart for the duplicate check in finish.
    keys_.push_back(key);
}

std::vector<std::string> LoggerRowsStream::finish() {
    std::vector<std::string> skipped;
    // Nothing is held, so no lock is taken and no statement is run.
    if (keys_.empty())
        return skipped;
    // No other writer adds a reading of this sensor until the transaction
    // ends: the keys found now stay the keys there.
    holdReadingTable(db_, id_);
    // The keys already there, among the file's (a key is the sensor and the
    // time: the file's span of keys, read along the key's index).
    const auto [low, high] = std::minmax_element(keys_.begin(), keys_.end());
    // minmax_element compares the keys as strings, and every stored key in that span is read,
    // which may be more than the file's own keys.
    SqlStatement there(db_, QStringLiteral("SELECT ") + column::DateTimeKey() + QStringLiteral(" FROM ") + table_ +
                                QStringLiteral(" WHERE ") + column::DateTimeKey() + QStringLiteral(" BETWEEN ? AND ?"));
    there.bind(1, *low);
    there.bind(2, *high);
    std::unordered_set<std::string> taken;
    while (there.step())
        taken.emplace(there.text(0));
    // The new rows straight into the reading table, in file order.
    QStringList names = columns_;
    names << column::IsDirty() << column::PlotSpatial() << column::Plottemporal();
    ServerCopy copy(db_, id_, names);
    for (std::size_t r = 0; r < keys_.size(); ++r) {
        // insert fails for a key already stored or already copied from this file. With keys A, B,
        // A and B stored, A is copied once and skipped returns B then A.
        if (!taken.insert(keys_[r]).second) {
            skipped.push_back(keys_[r]);
            continue;
        }
        copy.putLine(lines_[r]);
    }
    copy.finish();
    return skipped;
}

// The file database's route for logger rows: one row per run, with conflicting keys dropped by the
// statement itself.
LoggerRowInsert::LoggerRowInsert(Database& db, const QString& id, bool temperature, int channels)
    : SqlStatement(db, utf8(loggerRowInsertSql(id, temperature, channels))) {
    forgetSensorSummary(db, id);
}

}  // namespace rv
