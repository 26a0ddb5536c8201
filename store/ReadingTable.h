#pragma once
// The SQL of a sensor's reading table: deleting and counting the readings of
// a range of days, and all of them; counting the readings to be plotted; and
// the prepared statements of the loops over every reading (drawing the
// graphs, their preparation passes, the datasheet, the logger append). Each
// statement is prepared once and reused row after row; the transactions stay
// with the callers.

#include "store/SqlStatement.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <QStringList>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace rv {

class ServerCopy;
class ServerDatabase;

// " ORDER BY FullDate …" of a sensor's readings: in time order (latest first
// with `latestFirst`), readings without a date before the dated ones, and
// readings of the same moment in the order stored; the same on both engines,
// and along the date index.
QString inDateOrder(bool latestFirst = false);

// Deletes the readings of sensor `id` whose ReadingDate falls on or between
// the two days (whatever their times) in one transaction; the count deleted.
int deleteReadingsBetween(Database& db, const QString& id, const QDate& first, const QDate& last);
// How many readings of sensor `id` such a deletion would remove.
int countReadingsBetween(Database& db, const QString& id, const QDate& first, const QDate& last);
// How many readings of sensor `id` have their plot flag (`flagColumn`,
// "Plottemporal" or "PlotSpatial") set.
// With `upTo` above 0 the count ends there (it says whether there are so many).
int countPlottedReadings(Database& db, const QString& id, const QString& flagColumn, int upTo = 0);
// Deletes every reading of sensor `id`; the table stays.
void deleteAllReadings(Database& db, const QString& id);

// ------------------------------------------------------------ the graphs

// The plotted readings of a sensor, earliest first.
struct PlottedRows {
    QVector<double> seconds;               // FullDate as seconds since 1970 (read as UTC); NaN when it is not a date
    QStringList dates;                     // ReadingDate of the first and the last, or of each of the last readings
    std::vector<QVector<double>> columns;  // as asked; NaN for null or a text that is not a number
    int count() const { return static_cast<int>(seconds.size()); }
};

// Reads the readings of sensor `id` with `flagColumn` set, in FullDate order
// as the database sorts it (undated first, equal dates by row), with the
// values of `columns` and the ReadingDate of the first and the last. The
// table is read in its own order, one reading at a time; readings stored out
// of time order are then put in the date index's order.
PlottedRows readPlottedRows(Database& db, const QString& id, const QString& flagColumn, const QStringList& columns);
// The ReadingDate of one reading (empty when there is none).
QString readingDateOf(Database& db, const QString& id, std::int64_t rowid);
// The last `count` such readings (fewer when there are not so many), in the
// same order, with the ReadingDate of each; read along the date index.
PlottedRows readLastPlottedRows(Database& db, const QString& id, const QString& flagColumn, const QStringList& columns,
                                int count);

// A FullDate "yyyy-MM-dd HH:mm:ss" as seconds since 1970 (read as UTC);
// nothing for any other text (which the database's own date functions read).
std::optional<double> fullDateSeconds(std::string_view text);
// Seconds since 1970 of FullDate texts for a graph: the usual form read as
// above, any other as the database's own date functions read it; NaN for
// what is no date.
class DateSeconds {
public:
    explicit DateSeconds(Database& db) : db_(db) {}
    double operator()(std::string_view text);

private:
    Database& db_;
    std::unique_ptr<SqlStatement> other_;  // prepared at the first date in another form
};
// The computed columns a pass writes, in the order it writes them: zero1 …
// zero10, NumTemp, Disp1 … Disp5, with `loads` also Stretch1 … Stretch5 and
// Load1 … Load5.
QStringList computedColumnNames(bool loads);
// Whether each of the columns reads back a number exactly as it was written
// (none stores it as text).
bool holdsNumbersExactly(Database& db, const QString& id, const QStringList& columns);

// Reads the rows a preparation pass recomputes, in the table's own order:
// the rowid, Channel1 … Channel10, ChannelT, FullDate, whether `flagColumn`
// is set and whether the reading changed since the last pass (IsDirty).
class PassRowsQuery : public SqlStatement {
public:
    static constexpr int kRowid = 0;
    static constexpr int kFirstChannel = 1;
    static constexpr int kChannelT = 11;
    static constexpr int kFullDate = 12;
    static constexpr int kFlagged = 13;
    static constexpr int kChanged = 14;
    enum class Rows {
        Plotted,             // every reading with `flagColumn` set
        PlottedInDateOrder,  // the same in FullDate order
        PlottedChanged,      // those of them changed since the last pass
        One,                 // the reading whose rowid is parameter 1
    };
    PassRowsQuery(Database& db, const QString& id, const QString& flagColumn, Rows rows = Rows::Plotted);
};

// Reads `columns` of the rows a preparation pass recomputed (`flagColumn`
// set): the rowid, then the columns in the order given.
class FlaggedColumnsQuery : public SqlStatement {
public:
    static constexpr int kRowid = 0;
    static constexpr int kFirstColumn = 1;
    FlaggedColumnsQuery(Database& db, const QString& id, const QString& flagColumn, const QStringList& columns);
};

// Writes the computed columns of readings and marks them unchanged: for
// each reading bind() its values, parameters zero1 … zero10, NumTemp, Disp1
// … Disp5, with `loads` also Stretch1 … Stretch5 and Load1 … Load5, and its
// rowid last, then run(); finish() before the transaction is committed. The
// file takes each reading at once; a server takes them thousands at a time
// (one statement instead of a round trip for every reading).
class ComputedColumnsUpdate {
public:
    ComputedColumnsUpdate(Database& db, const QString& id, bool loads);
    ~ComputedColumnsUpdate();
    ComputedColumnsUpdate(const ComputedColumnsUpdate&) = delete;
    ComputedColumnsUpdate& operator=(const ComputedColumnsUpdate&) = delete;
    void bind(int index, double value);
    void bind(int index, std::int64_t rowid);
    void bindNull(int index);
    void run();
    // Writes what the server still holds back.
    void finish();

private:
    void flush();
    std::unique_ptr<SqlStatement> each_;   // the file: one reading at a time
    std::unique_ptr<SqlStatement> batch_;  // a server: the readings held back, as arrays
    int values_ = 0;
    std::vector<std::string> arrays_;  // each parameter's values so far, "{v,v,…"
    std::vector<std::string> row_;     // the reading being bound, as text ("NULL" for null)
    int held_ = 0;
};

// Marks one reading as seen by the preparation pass (which stopped at it),
// when the table has the mark.
void markReadingUnchanged(Database& db, const QString& id, std::int64_t rowid);

// Within a transaction on a server: other writers of sensor `id`'s readings
// wait until it ends (readers go on; other sensors are not held up). The
// file has one writer at a time already.
void holdReadingTable(Database& db, const QString& id);

// Reads back zero1 … zero10 and NumTemp (columns 0 … 10) stored for the
// reading whose rowid is parameter 1.
class StoredZerosQuery : public SqlStatement {
public:
    static constexpr int kNumTemp = 10;
    StoredZerosQuery(Database& db, const QString& id);
};

// ------------------------------------------------------------ the overview

// One stored reading as the summary of a sensor reads it: its channels and
// temperature as text (empty where null) and its FullDate.
struct StoredReading {
    std::array<QString, 10> channels;
    QString channelT;
    QString fullDate;
};
// What the summary of sensor `id` is made of: how many readings it has and
// the latest FullDate; of its temporally plotted readings in FullDate order
// (as the preparation passes order them), the first (the reference), the
// last, and the first of the `days` days up to the last.
struct SummaryReadings {
    int count = 0;
    QString latestDate;
    std::optional<StoredReading> reference;
    std::optional<StoredReading> latest;
    std::optional<StoredReading> windowStart;
};
SummaryReadings readSummaryReadings(Database& db, const QString& id, int days);
// The first (the reference) and the last of the temporally plotted readings
// of sensor `id` in FullDate order, each found down the date index.
struct PlottedEnds {
    std::optional<StoredReading> first;
    std::optional<StoredReading> last;
};
PlottedEnds readPlottedEnds(Database& db, const QString& id);
// How many readings sensor `id` has and the FullDate of its first and last
// (empty without readings), read from the date index.
struct ReadingSpan {
    int count = 0;
    QString first;
    QString last;
};
ReadingSpan readReadingSpan(Database& db, const QString& id);
// Every temporally plotted reading of sensor `id`, in FullDate order.
std::vector<StoredReading> readPlottedReadings(Database& db, const QString& id);

// ------------------------------------------------------------ the datasheet

// The names of the columns of sensor `id`'s reading table, in table order.
QStringList readingColumnNames(Database& db, const QString& id);

// The rowids of sensor `id`'s readings in FullDate order (undated first,
// equal dates by row), read from the date index alone.
std::vector<std::int64_t> readRowidsInDateOrder(Database& db, const QString& id);

// The rowids of sensor `id`'s readings whose flag columns `temporal` and
// `spatial` do not both hold 0 or 1 (null, text, another number).
std::vector<std::int64_t> readUnsettledFlagRowids(Database& db, const QString& id, const QString& temporal,
                                                  const QString& spatial);

// Reads datasheet rows of sensor `id` by rowid, from ?1 to ?2: the rowid,
// then `columns` (named as the table names them) in the order given, then on
// a server the row's version and its last writer.
class DatasheetRowsQuery : public SqlStatement {
public:
    DatasheetRowsQuery(Database& db, const QString& id, const QStringList& columns);
};

// Writes back one datasheet row, marked changed (the sensor's kept summary is forgotten): parameters are the values of
// `columns` in the order given, then the row's rowid, then on a server the
// version it was shown at (null: whatever is stored); exec() tells whether it
// was there (and unchanged).
class DatasheetRowUpdate : public SqlStatement {
public:
    DatasheetRowUpdate(Database& db, const QString& id, const QStringList& columns);
};

// ------------------------------------------------------------ the logger

// Appends one logger row (the sensor's kept summary is forgotten) to sensor `id`'s reading table with IsDirty and
// Plottemporal set and PlotSpatial clear. Parameters: DateTimeKey,
// ReadingDate, ReadingTime, FullDate, then ChannelT when `temperature`, then
// Channel1 … Channel<channels> (0 … 10). A key already in the table is
// skipped: exec() returns 0.
class LoggerRowInsert : public SqlStatement {
public:
    static constexpr int kFirstValue = 5;
    LoggerRowInsert(Database& db, const QString& id, bool temperature, int channels);
};

// Logger rows sent to sensor `id`'s reading table on a server in one
// stream, as LoggerRowInsert writes them one at a time into the file: add()
// each row in file order (its key, ReadingDate, ReadingTime and FullDate,
// then ChannelT when `temperature` and Channel1 … Channel<channels>), then
// finish() stores those whose key is neither in the table nor earlier among
// the rows, in their order, and gives the keys of the others in theirs. All
// within the caller's transaction; other writers of the same sensor wait
// until it ends (another sensor's are not held up).
class LoggerRowsStream {
public:
    LoggerRowsStream(ServerDatabase& db, const QString& id, bool temperature, int channels);
    ~LoggerRowsStream();
    LoggerRowsStream(const LoggerRowsStream&) = delete;
    LoggerRowsStream& operator=(const LoggerRowsStream&) = delete;
    void add(const std::string& key, const std::string& date, const std::string& time, const std::string& fullDate,
             const std::string* values, int count);
    std::vector<std::string> finish();

private:
    ServerDatabase& db_;
    QString id_;
    QString table_;
    QStringList columns_;
    std::vector<std::string> keys_;
    std::vector<std::string> lines_;  // each row as the server's COPY text form takes it
};

}  // namespace rv
