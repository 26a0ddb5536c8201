#include "store/ReadingTable.h"

#include "store/Columns.h"
#include "store/Monitoring.h"
#include "store/NumberFormat.h"
#include "store/PassState.h"
#include "store/Schema.h"
#include "store/TableChanges.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>

namespace rv {

namespace {

// The statement's text, as the engine takes it.
std::string utf8(const QString& sql) { return sql.toStdString(); }

// A column name quoted for SQL, whatever characters it holds.
QString quotedColumn(QString name) {
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// " WHERE <flagColumn> = True": the readings a graph takes.
QString whereFlagged(const QString& flagColumn) {
    return QStringLiteral(" WHERE ") + flagColumn + QStringLiteral(" = True");
}

// " WHERE _rowid_ = ?": one reading by its rowid.
QString whereRowid() { return QStringLiteral(" WHERE _rowid_ = ?"); }

// "SET a = ?, b = ?, …" of an update.
QString setParameters(const QStringList& columns) {
    QStringList sets;
    for (const QString& c : columns)
        sets << c + QStringLiteral(" = ?");
    return QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
}

// The readings of a range of days (parameters: the first and the last day, ISO).
QString whereDaysBetween() {
    return QStringLiteral(" WHERE replace(") + column::ReadingDate() + QStringLiteral(", '/', '-') BETWEEN ? AND ?");
}

}  // namespace

int deleteReadingsBetween(SQLite::Database& db, const QString& id, const QDate& first, const QDate& last) {
    SQLite::Transaction tx(db);
    SQLite::Statement del(db, utf8(QStringLiteral("DELETE FROM ") + quotedTable(id) + whereDaysBetween()));
    del.bind(1, first.toString(Qt::ISODate).toStdString());
    del.bind(2, last.toString(Qt::ISODate).toStdString());
    const int deleted = del.exec();
    forgetSensorSummary(db, id);
    tx.commit();
    return deleted;
}

int countReadingsBetween(SQLite::Database& db, const QString& id, const QDate& first, const QDate& last) {
    SQLite::Statement count(db, utf8(QStringLiteral("SELECT count(*) FROM ") + quotedTable(id) + whereDaysBetween()));
    count.bind(1, first.toString(Qt::ISODate).toStdString());
    count.bind(2, last.toString(Qt::ISODate).toStdString());
    count.executeStep();
    return count.getColumn(0).getInt();
}

int countPlottedReadings(SQLite::Database& db, const QString& id, const QString& flagColumn, int upTo) {
    // Counting stops at `upTo`: the search ends with the readings needed.
    const QString limit = upTo > 0 ? QStringLiteral(" LIMIT ") + QString::number(upTo) : QString();
    SQLite::Statement count(db, utf8(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM ") + quotedTable(id) +
                                     whereFlagged(flagColumn) + limit + QStringLiteral(")")));
    return count.executeStep() ? count.getColumn(0).getInt() : 0;
}

void deleteAllReadings(SQLite::Database& db, const QString& id) {
    db.exec(utf8(QStringLiteral("DELETE FROM ") + quotedTable(id)));
    noteTableChanged(db, id);  // emptied at once: no row is reported
    forgetSensorSummary(db, id);
    forgetPassState(db, id);
}

namespace {

QString plottedRowsSql(const QString& id, const QString& flagColumn, const QStringList& columns) {
    QString sql =
        QStringLiteral("SELECT _rowid_, ") + column::FullDate() + QStringLiteral(", ") + column::ReadingDate();
    for (const QString& c : columns)
        sql += QStringLiteral(", ") + quotedColumn(c);
    return sql + QStringLiteral(" FROM ") + quotedTable(id) + whereFlagged(flagColumn);
}

QString passRowsSql(const QString& id, const QString& flagColumn, PassRowsQuery::Rows rows, bool marked) {
    QString sql = QStringLiteral("SELECT _rowid_");
    for (int n = 1; n <= column::kChannels; ++n)
        sql += QStringLiteral(", ") + column::Channel(n);
    const QString changed = marked ? column::IsDirty() + QStringLiteral(" = True") : QStringLiteral("1");
    sql += QStringLiteral(", ") + column::ChannelT() + QStringLiteral(", ") + column::FullDate() +
           QStringLiteral(", ") + flagColumn + QStringLiteral(" = True, ") + changed + QStringLiteral(" FROM ") +
           quotedTable(id);
    switch (rows) {
    case PassRowsQuery::Rows::Plotted:
        return sql + whereFlagged(flagColumn) + QStringLiteral(" ORDER BY _rowid_");
    case PassRowsQuery::Rows::PlottedChanged:
        return sql + whereFlagged(flagColumn) + QStringLiteral(" AND ") + changed + QStringLiteral(" ORDER BY _rowid_");
    case PassRowsQuery::Rows::One:
        break;
    }
    return sql + whereRowid();
}

QString flaggedColumnsSql(const QString& id, const QString& flagColumn, const QStringList& columns) {
    QString sql = QStringLiteral("SELECT _rowid_");
    for (const QString& c : columns)
        sql += QStringLiteral(", ") + quotedColumn(c);
    return sql + QStringLiteral(" FROM ") + quotedTable(id) + whereFlagged(flagColumn);
}

// Whether the reading table has the mark of a changed reading (a table of
// an old database may lack it: its passes then recompute every reading).
bool hasChangeMark(SQLite::Database& db, const QString& id) {
    return columnsOf(db, id).contains(column::IsDirty(), Qt::CaseInsensitive);
}

QString computedColumnsSql(const QString& id, bool loads, bool marked) {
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
    // The reading's values are up to date with its inputs: it is no longer changed.
    return QStringLiteral("UPDATE ") + quotedTable(id) + setParameters(columns) +
           (marked ? QStringLiteral(", ") + column::IsDirty() + QStringLiteral(" = 0") : QString()) + whereRowid();
}

QString storedZerosSql(const QString& id) {
    QStringList columns;
    for (int n = 1; n <= column::kChannels; ++n)
        columns << column::zero(n);
    columns << column::NumTemp();
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + quotedTable(id) +
           whereRowid();
}

QString datasheetRowsSql(const QString& id, const QStringList& columns) {
    QStringList quoted;
    for (const QString& c : columns)
        quoted << quotedColumn(c);
    return QStringLiteral("SELECT _rowid_, ") + quoted.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
           quotedTable(id) + QStringLiteral(" WHERE _rowid_ BETWEEN ?1 AND ?2");
}

QString datasheetRowUpdateSql(SQLite::Database& db, const QString& id, const QStringList& columns) {
    QStringList quoted;
    for (const QString& c : columns)
        quoted << quotedColumn(c);
    // A reading changed here is marked, so that the next preparation pass recomputes it.
    const bool marked = hasChangeMark(db, id) && !columns.contains(column::IsDirty(), Qt::CaseInsensitive);
    return QStringLiteral("UPDATE ") + quotedTable(id) + setParameters(quoted) +
           (marked ? QStringLiteral(", ") + column::IsDirty() + QStringLiteral(" = 1") : QString()) + whereRowid();
}

QString loggerRowInsertSql(const QString& id, bool temperature, int channels) {
    QStringList names = {column::DateTimeKey(), column::ReadingDate(), column::ReadingTime(), column::FullDate()};
    if (temperature)
        names << column::ChannelT();
    for (int k = 1; k <= channels; ++k)
        names << column::Channel(k);
    QString marks;
    for (qsizetype k = 0; k < names.size(); ++k)
        marks += QStringLiteral("?, ");
    // The fixed values: IsDirty 1, PlotSpatial 0, Plottemporal 1.
    names << column::IsDirty() << column::PlotSpatial() << column::Plottemporal();
    return QStringLiteral("INSERT INTO ") + quotedTable(id) + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + marks + QStringLiteral("1, 0, 1) ON CONFLICT (") + column::DateTimeKey() +
           QStringLiteral(") DO NOTHING");
}

}  // namespace

std::optional<double> fullDateSeconds(std::string_view t) {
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
            parts[p] = parts[p] * 10 + (ch - '0');
        }
    }
    const int y = parts[0], m = parts[1], d = parts[2];
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && leap ? 1 : 0) || parts[3] > 23 || parts[4] > 59 ||
        parts[5] > 59)
        return std::nullopt;
    // Days since 1970-01-01 of the civil date.
    const int yy = y - (m <= 2 ? 1 : 0);
    const int era = yy / 400;
    const int yoe = yy - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long days = static_cast<long long>(era) * 146097 + doe - 719468;
    return static_cast<double>(days * 86400 + parts[3] * 3600 + parts[4] * 60 + parts[5]);
}

PlottedRows readPlottedRows(SQLite::Database& db, const QString& id, const QString& flagColumn,
                            const QStringList& columns, bool everyDate) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // The readings in the table's order first.
    struct Row {
        std::int64_t rowid = 0;
        bool dated = false;
        std::array<char, 24> fullDate{};  // compared as the database compares the text
        std::uint32_t dateAt = 0, dateLength = 0;
    };
    std::vector<Row> rows;
    std::vector<double> seconds;
    std::string datePool;
    const auto width = static_cast<std::size_t>(columns.size());
    std::vector<double> values;
    std::unique_ptr<SqlStatement> otherDate;  // a FullDate in another form, read by the database
    SqlStatement st(db, utf8(plottedRowsSql(id, flagColumn, columns)));
    while (st.step()) {
        Row r;
        r.rowid = st.integer(0);
        double when = kNaN;
        if (!st.isNull(1)) {
            r.dated = true;
            const std::string_view date = st.text(1);
            std::memcpy(r.fullDate.data(), date.data(), std::min(date.size(), r.fullDate.size() - 1));
            if (const auto s = fullDateSeconds(date)) {
                when = *s;
            } else {
                if (!otherDate)
                    otherDate = std::make_unique<SqlStatement>(db, "SELECT CAST(strftime('%s', ?) AS REAL)");
                otherDate->reset();
                otherDate->bind(1, std::string(date));
                if (otherDate->step() && !otherDate->isNull(0))
                    when = otherDate->number(0);
                otherDate->reset();
            }
        }
        const std::string_view readingDate = st.text(2);
        r.dateAt = static_cast<std::uint32_t>(datePool.size());
        r.dateLength = static_cast<std::uint32_t>(readingDate.size());
        datePool.append(readingDate.data(), readingDate.size());
        for (std::size_t c = 0; c < width; ++c) {
            const int col = 3 + static_cast<int>(c);
            double value = kNaN;
            if (st.isNumber(col)) {
                value = st.number(col);
            } else if (!st.isNull(col)) {
                const std::string_view text = st.text(col);
                value = parsePlainNumber(text.data(), text.size()).value_or(kNaN);
            }
            values.push_back(value);
        }
        seconds.push_back(when);
        rows.push_back(r);
    }
    // FullDate order: undated first, equal dates by row.
    std::vector<std::uint32_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::uint32_t>(i);
    const auto earlier = [&rows](std::uint32_t a, std::uint32_t b) {
        const Row& x = rows[a];
        const Row& y = rows[b];
        if (x.dated != y.dated)
            return !x.dated;
        const int c = std::strcmp(x.fullDate.data(), y.fullDate.data());
        return c != 0 ? c < 0 : x.rowid < y.rowid;
    };
    if (!std::is_sorted(order.begin(), order.end(), earlier))
        std::sort(order.begin(), order.end(), earlier);

    PlottedRows out;
    const auto n = static_cast<qsizetype>(rows.size());
    out.seconds.resize(n);
    out.columns.assign(width, QVector<double>(n));
    const auto dateOf = [&](std::uint32_t i) {
        return QString::fromUtf8(datePool.data() + rows[i].dateAt, static_cast<qsizetype>(rows[i].dateLength));
    };
    for (qsizetype k = 0; k < n; ++k) {
        const std::uint32_t i = order[static_cast<std::size_t>(k)];
        out.seconds[k] = seconds[i];
        for (std::size_t c = 0; c < width; ++c)
            out.columns[c][k] = values[i * width + c];
        if (everyDate)
            out.dates << dateOf(i);
    }
    if (!everyDate && n > 0)
        out.dates << dateOf(order.front()) << dateOf(order.back());
    return out;
}

PassRowsQuery::PassRowsQuery(SQLite::Database& db, const QString& id, const QString& flagColumn, Rows rows)
    : SqlStatement(db, utf8(passRowsSql(id, flagColumn, rows, hasChangeMark(db, id)))) {}

FlaggedColumnsQuery::FlaggedColumnsQuery(SQLite::Database& db, const QString& id, const QString& flagColumn,
                                         const QStringList& columns)
    : SqlStatement(db, utf8(flaggedColumnsSql(id, flagColumn, columns))) {}

void markReadingUnchanged(SQLite::Database& db, const QString& id, std::int64_t rowid) {
    if (!hasChangeMark(db, id))
        return;
    SQLite::Statement st(db, utf8(QStringLiteral("UPDATE ") + quotedTable(id) + QStringLiteral(" SET ") +
                                  column::IsDirty() + QStringLiteral(" = 0") + whereRowid()));
    st.bind(1, rowid);
    st.exec();
}

ComputedColumnsUpdate::ComputedColumnsUpdate(SQLite::Database& db, const QString& id, bool loads)
    : SqlStatement(db, utf8(computedColumnsSql(id, loads, hasChangeMark(db, id)))) {}

StoredZerosQuery::StoredZerosQuery(SQLite::Database& db, const QString& id)
    : SqlStatement(db, utf8(storedZerosSql(id))) {}

namespace {

QString summaryRowSql(const QString& id, const QString& condition, const QString& order) {
    QStringList columns;
    for (int n = 1; n <= column::kChannels; ++n)
        columns << column::Channel(n);
    columns << column::ChannelT() << column::FullDate();
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + quotedTable(id) +
           whereFlagged(column::Plottemporal()) + condition + QStringLiteral(" ORDER BY ") + column::FullDate() +
           order + QStringLiteral(" LIMIT 1");
}

QString textOf(const SQLite::Column& c) { return c.isNull() ? QString() : QString::fromStdString(c.getString()); }

std::optional<StoredReading> summaryRow(SQLite::Statement& st) {
    if (!st.executeStep())
        return std::nullopt;
    StoredReading r;
    for (int n = 0; n < column::kChannels; ++n)
        r.channels[static_cast<std::size_t>(n)] = textOf(st.getColumn(n));
    r.channelT = textOf(st.getColumn(column::kChannels));
    r.fullDate = textOf(st.getColumn(column::kChannels + 1));
    return r;
}

}  // namespace

SummaryReadings readSummaryReadings(SQLite::Database& db, const QString& id, int days) {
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
    auto part = [&](int k, const QString& extra, const QString& condition, const QString& order) {
        return QStringLiteral("SELECT %1, ").arg(k) + list + extra + QStringLiteral(" FROM (SELECT ") + list +
               QStringLiteral(" FROM ") + table + plotted + condition + QStringLiteral(" ORDER BY ") + fullDate +
               order + QStringLiteral(" LIMIT 1)");
    };
    const QString totals = QStringLiteral(", (SELECT count(*) FROM ") + table + QStringLiteral("), (SELECT max(") +
                           fullDate + QStringLiteral(") FROM ") + table + QStringLiteral(")");
    const QString none = QStringLiteral(", NULL, NULL");
    // (The latest plotted date is found down the date index, not by reading every row.)
    const QString window = QStringLiteral(" AND ") + fullDate + QStringLiteral(" >= datetime((SELECT ") + fullDate +
                           QStringLiteral(" FROM ") + table + plotted + QStringLiteral(" ORDER BY ") + fullDate +
                           QStringLiteral(" DESC LIMIT 1), ?)");
    SQLite::Statement st(db, utf8(part(0, totals, QString(), QStringLiteral(" ASC")) + QStringLiteral(" UNION ALL ") +
                                  part(1, none, QString(), QStringLiteral(" DESC")) + QStringLiteral(" UNION ALL ") +
                                  part(2, none, window, QStringLiteral(" ASC"))));
    st.bind(1, QStringLiteral("-%1 days").arg(days).toStdString());
    SummaryReadings s;
    bool totalsRead = false;
    while (st.executeStep()) {
        StoredReading r;
        for (int n = 0; n < column::kChannels; ++n)
            r.channels[static_cast<std::size_t>(n)] = textOf(st.getColumn(1 + n));
        r.channelT = textOf(st.getColumn(1 + column::kChannels));
        r.fullDate = textOf(st.getColumn(2 + column::kChannels));
        switch (st.getColumn(0).getInt()) {
        case 0:
            s.count = st.getColumn(3 + column::kChannels).getInt();
            s.latestDate = textOf(st.getColumn(4 + column::kChannels));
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
    if (!totalsRead) {
        // No plotted reading: only how many there are and the latest date.
        SQLite::Statement count(
            db, utf8(QStringLiteral("SELECT count(*), max(") + fullDate + QStringLiteral(") FROM ") + table));
        if (count.executeStep()) {
            s.count = count.getColumn(0).getInt();
            s.latestDate = textOf(count.getColumn(1));
        }
    }
    if (s.latest && s.latest->fullDate.isEmpty())
        s.windowStart.reset();
    return s;
}

std::vector<StoredReading> readPlottedReadings(SQLite::Database& db, const QString& id) {
    QString sql = summaryRowSql(id, QString(), QStringLiteral(" ASC"));
    sql.chop(QStringLiteral(" LIMIT 1").size());
    SQLite::Statement st(db, utf8(sql));
    std::vector<StoredReading> rows;
    while (auto r = summaryRow(st))
        rows.push_back(std::move(*r));
    return rows;
}

QStringList readingColumnNames(SQLite::Database& db, const QString& id) {
    // Preparing the statement is enough to learn its columns; no row is read.
    SQLite::Statement all(db, utf8(QStringLiteral("SELECT * FROM ") + quotedTable(id)));
    QStringList names;
    for (int c = 0; c < all.getColumnCount(); ++c)
        names << QString::fromUtf8(all.getColumnName(c));
    return names;
}

std::vector<std::int64_t> readRowidsInDateOrder(SQLite::Database& db, const QString& id) {
    SqlStatement st(db, utf8(QStringLiteral("SELECT _rowid_ FROM ") + quotedTable(id) + QStringLiteral(" ORDER BY ") +
                             column::FullDate()));
    std::vector<std::int64_t> rowids;
    while (st.step())
        rowids.push_back(st.integer(0));
    return rowids;
}

std::vector<std::int64_t> readUnsettledFlagRowids(SQLite::Database& db, const QString& id, const QString& temporal,
                                                  const QString& spatial) {
    const auto settled = [](const QString& name) {
        const QString c = quotedColumn(name);
        return QStringLiteral("(typeof(") + c + QStringLiteral(") = 'integer' AND ") + c +
               QStringLiteral(" IN (0, 1))");
    };
    SqlStatement st(db, utf8(QStringLiteral("SELECT _rowid_ FROM ") + quotedTable(id) + QStringLiteral(" WHERE NOT (") +
                             settled(temporal) + QStringLiteral(" AND ") + settled(spatial) + QLatin1Char(')')));
    std::vector<std::int64_t> rowids;
    while (st.step())
        rowids.push_back(st.integer(0));
    return rowids;
}

DatasheetRowsQuery::DatasheetRowsQuery(SQLite::Database& db, const QString& id, const QStringList& columns)
    : SqlStatement(db, utf8(datasheetRowsSql(id, columns))) {}

// The writers of readings forget the sensor's summary as they are prepared
// (within the caller's transaction: a write rolled back keeps it).
DatasheetRowUpdate::DatasheetRowUpdate(SQLite::Database& db, const QString& id, const QStringList& columns)
    : SQLite::Statement(db, utf8(datasheetRowUpdateSql(db, id, columns))) {
    forgetSensorSummary(db, id);
}

LoggerRowInsert::LoggerRowInsert(SQLite::Database& db, const QString& id, bool temperature, int channels)
    : SQLite::Statement(db, utf8(loggerRowInsertSql(id, temperature, channels))) {
    forgetSensorSummary(db, id);
}

}  // namespace rv
