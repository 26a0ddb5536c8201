// The data store: schema, reading tables, preferences, the sensor-type
// profile and the delivery of the database file.

#include "platform/DataFolder.h"
#include "platform/Errors.h"
#include "store/DatabaseFile.h"
#include "store/Delivery.h"
#include "store/FileDatabase.h"
#include "store/NumberFormat.h"
#include "store/ReadingTable.h"
#include "store/RunRecordsets.h"
#include "store/Schema.h"
#include "store/SensorData.h"
#include "store/SqlStatement.h"
#include "support/TestEnv.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

using namespace rv;
using rv::test::TestEnv;

namespace {

// Reads the single value a query yields and turns it into a QString by way of std::string; the
// checks use it for one-value queries such as a column of one row or a string_agg of keys.
QString firstColumn(Database& db, const QString& sql) {
    return QString::fromStdString(db.queryValue(sql.toStdString()).toString().toStdString());
}

// Reads the single value of an aggregate query, normally count(*), as an int.
int count(Database& db, const QString& sql) { return db.queryValue(sql.toStdString()).toInt(); }

// formatPicture rounds each typed number to its picture's decimals and passes anything that is not
// a whole number unchanged. Examples: "12.346" becomes "12.35"; "2.345" becomes "2.35", so a half
// rounds up even though 2.345 has no exact binary form; "-0.004" becomes "0.00" with no minus
// sign; " 7 " is trimmed to "7.00"; "abc", "1.2.3" and "" come back as typed.
TEST(NumberFormat, PicturesRoundAndPassTextsThatAreNotNumbers) {
    // One row of the table: the text as typed, the picture applied, and the text expected in the
    // store.
    struct Case {
        const char* typed;
        Picture picture;
        const char* stored;
    };
    const Case cases[] = {
        {"12.5", Picture::TwoDecimals, "12.50"},
        {"3", Picture::TwoDecimals, "3.00"},
        {"12.346", Picture::TwoDecimals, "12.35"},
        {"0.5", Picture::TwoDecimals, "0.50"},
        {"2.345", Picture::TwoDecimals, "2.35"},
        {"-0.004", Picture::TwoDecimals, "0.00"},
        {"2", Picture::OneOrTwoDecimals, "2.0"},
        {"2.25", Picture::OneOrTwoDecimals, "2.25"},
        {".5", Picture::OneOrTwoDecimals, "0.5"},
        {"2.255", Picture::OneOrTwoDecimals, "2.26"},
        {"21.47", Picture::OneDecimal, "21.5"},
        {"0.000123456", Picture::FiveDecimals, "0.00012"},
        {"", Picture::TwoDecimals, ""},
        {"abc", Picture::OneOrTwoDecimals, "abc"},
        {" 7 ", Picture::TwoDecimals, "7.00"},
        {"1.2.3", Picture::TwoDecimals, "1.2.3"},
    };
    // The typed text is streamed with a failure so the failing case can be named.
    for (const auto& c : cases)
        EXPECT_EQ(formatPicture(QString::fromLatin1(c.typed), c.picture), QString::fromLatin1(c.stored)) << c.typed;

    // A comma is the decimal point only where the regional settings say so.
    const bool commaLocale = QLocale::system().decimalPoint() == QStringLiteral(",");
    // The expected text depends on the system locale. With a comma decimal point, "12,5" is read
    // as 12.5 and stored with a point. Elsewhere it is not a number and is kept as typed.
    EXPECT_EQ(formatPicture(QStringLiteral("12,5"), Picture::TwoDecimals),
              commaLocale ? QStringLiteral("12.50") : QStringLiteral("12,5"));
    // Stored text always reads back as the same number, whatever the locale.
    EXPECT_EQ(parseNumber(QStringLiteral("12.50")), 12.5);
    // "1.250" must give 1.25, so parseNumber never takes the point as a thousands separator.
    EXPECT_EQ(parseNumber(QStringLiteral("1.250")), 1.25);
}

// leadingNumber reads the longest numeric prefix after leading spaces, and gives 0 when there is
// none. "205x" gives 205 and "  1.5e2z" gives 150. "1e" gives 1 because an exponent with no digits
// is left unread. "2,5" gives 2 because the comma never counts as a point here.
TEST(NumberFormat, LeadingNumbersUseThePointWhateverTheLocale) {
    struct Case {
        const char* text;
        double value;
    };
    // Each case pairs a text with the value its numeric prefix must give.
    const Case cases[] = {{"205x", 205}, {"abc", 0},  {"", 0},   {"  1.5e2z", 150}, {"-3.25", -3.25},
                          {"2,5", 2},    {".5", 0.5}, {"+7", 7}, {"1e", 1}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(QString::fromLatin1(c.text)), c.value) << c.text;
    // A long number keeps every digit: a hundred digits are 1e99, not cut to 1e77.
    EXPECT_DOUBLE_EQ(leadingNumber(QStringLiteral("1") + QString(99, QLatin1Char('0')) + QStringLiteral("x")), 1e99);
}

// boxNumber accepts a trimmed text only when all of it is one finite number, in the point form or
// the default locale's form. It refuses "inf", "nan", a lone "-", inner spaces and a second point.
// The accepted -999999 and the refused "999999.5e1" (9999995) and "1e307" mark the range this
// check covers.
TEST(NumberFormat, ABoxNumberIsARegionalOrPointNumberABoltCanHave) {
    // The default QLocale, not the system one, decides whether the comma form is accepted.
    const bool comma = QLocale().decimalPoint() == QStringLiteral(",");
    EXPECT_EQ(boxNumber(QStringLiteral(" 12.5 ")), 12.5);
    EXPECT_EQ(boxNumber(QStringLiteral("12,5")), comma ? std::optional<double>(12.5) : std::nullopt);
    for (const char* bad : {"1e307", "inf", "nan", "1.2.3", "12 5", "", "-", "999999.5e1"})
        EXPECT_FALSE(boxNumber(QString::fromLatin1(bad)).has_value()) << bad;
    EXPECT_EQ(boxNumber(QStringLiteral("-999999")), -999999.0);
}

// createReadingTable names the table by the sensor number and gives it the columns of
// kTemplateTable in the same order. The first eleven are checked by position, a sample of the rest
// by presence, and then the whole list against the template.
TEST(Schema, AReadingTableCopiesTheTemplateWithItsKeyAndADateIndex) {
    TestEnv env;
    auto db = env.open();
    createReadingTable(*db, QStringLiteral("150361001"));

    const QStringList columns = db->columnsOf(QStringLiteral("150361001"));
    const QStringList firstEleven = {
        QStringLiteral("DateTimeKey"),  QStringLiteral("ReadingDate"), QStringLiteral("ReadingTime"),
        QStringLiteral("ChannelT"),     QStringLiteral("Channel1"),    QStringLiteral("Channel2"),
        QStringLiteral("Channel3"),     QStringLiteral("Channel4"),    QStringLiteral("Channel5"),
        QStringLiteral("Plottemporal"), QStringLiteral("PlotSpatial")};
    EXPECT_EQ(columns.mid(0, 11), firstEleven);
    for (const auto* name :
         {"FullDate", "Channel10", "zero10", "NumTemp", "Stretch5", "Load5", "Disp5", "Reference", "IsDirty"})
        EXPECT_TRUE(columns.contains(QLatin1String(name))) << name;
    EXPECT_EQ(columns, db->columnsOf(kTemplateTable));

    // The key refuses a duplicate reading; the date index serves the ordered queries.
    db->exec("INSERT INTO \"150361001\" (DateTimeKey, FullDate) VALUES ('150361001 2015/06/30 08:00:00', "
             "'2015-06-30 08:00:00')");
    // DateTimeKey is unique, so inserting the same key again throws DatabaseError.
    EXPECT_THROW(db->exec("INSERT INTO \"150361001\" (DateTimeKey) VALUES ('150361001 2015/06/30 08:00:00')"),
                 DatabaseError);
    // Each engine's catalogue is asked for exactly one index. On the server pg_indexes must show
    // FullDate, nulls first, with _rowid_ as a tiebreak. On SQLite sqlite_master must hold one
    // index whose SQL names FullDate.
    EXPECT_EQ(count(*db, env.onServer()
                             ? QStringLiteral("SELECT count(*) FROM pg_indexes WHERE tablename = "
                                              "'150361001' AND indexdef LIKE '%(fulldate NULLS FIRST, _rowid_)'")
                             : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND "
                                              "tbl_name = '150361001' AND sql LIKE '%FullDate%'")),
              1);
    // Channel columns keep the text they are given, including an empty one.
    db->exec("UPDATE \"150361001\" SET Channel1 = '12.50', Channel2 = ''");
    // The channel keeps "12.50" as text and is not turned into the number 12.5.
    EXPECT_EQ(firstColumn(*db, QStringLiteral("SELECT Channel1 FROM \"150361001\"")), QStringLiteral("12.50"));
    EXPECT_EQ(count(*db, QStringLiteral("SELECT count(*) FROM \"150361001\" WHERE Channel2 = ''")), 1);
}

// Four rows are stored. a is 06/29 23:59:59 in time only; b is 06/30 00:00:00 in both; c is 06/30
// 18:30:00 in neither; d is 07/01 00:00:00 in time only. That gives 3 rows plotted in time and 1
// along the length.
TEST(ReadingTable, CountsAndDeletesByPlotFlagAndByDay) {
    TestEnv env;
    auto db = env.open();
    const QString id = QStringLiteral("150361001");
    createReadingTable(*db, id);
    // date, time, plotted in time, plotted along the length
    db->exec("INSERT INTO \"150361001\" (DateTimeKey, ReadingDate, ReadingTime, Plottemporal, PlotSpatial) VALUES "
             "('a', '2015/06/29', '23:59:59', 1, 0), ('b', '2015/06/30', '00:00:00', 1, 1), "
             "('c', '2015/06/30', '18:30:00', 0, 0), ('d', '2015/07/01', '00:00:00', 1, 0)");

    EXPECT_EQ(countPlottedReadings(*db, id, QStringLiteral("Plottemporal")), 3);
    EXPECT_EQ(countPlottedReadings(*db, id, QStringLiteral("PlotSpatial")), 1);
    // A flag counts when it holds 1, as the file's engine reads True, on either engine.
    db->exec("INSERT INTO \"150361001\" (DateTimeKey, PlotSpatial) VALUES ('e', 2), ('f', -1), ('g', NULL)");
    // Adding rows that hold 2, -1 and NULL in PlotSpatial leaves its count at 1.
    EXPECT_EQ(countPlottedReadings(*db, id, QStringLiteral("PlotSpatial")), 1);
    db->exec("DELETE FROM \"150361001\" WHERE DateTimeKey IN ('e', 'f', 'g')");
    // The fourth argument caps the count: the 3 rows plotted in time report 2, and the single
    // spatial row still reports 1.
    EXPECT_EQ(countPlottedReadings(*db, id, QStringLiteral("Plottemporal"), 2), 2);  // enough to draw
    EXPECT_EQ(countPlottedReadings(*db, id, QStringLiteral("PlotSpatial"), 2), 1);

    // A range of days takes every time of its first and last day, nothing beside.
    const QDate june30(2015, 6, 30);
    // The range 06/30 to 06/30 takes b at midnight and c at 18:30. It leaves out a, one second
    // before midnight, and d, at the next midnight. The range 06/29 to 07/01 takes all four.
    EXPECT_EQ(countReadingsBetween(*db, id, june30, june30), 2);
    EXPECT_EQ(countReadingsBetween(*db, id, QDate(2015, 6, 29), QDate(2015, 7, 1)), 4);
    // deleteReadingsBetween returns the number of rows removed, here b and c, so only a and d are
    // left.
    EXPECT_EQ(deleteReadingsBetween(*db, id, june30, june30), 2);
    // The keys left are joined in key order.
    EXPECT_EQ(firstColumn(*db, QStringLiteral("SELECT string_agg(DateTimeKey, ',' ORDER BY DateTimeKey) FROM "
                                              "\"150361001\"")),
              QStringLiteral("a,d"));

    // deleteAllReadings empties the table, after which neither a row count nor a plotted count
    // finds anything.
    deleteAllReadings(*db, id);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT count(*) FROM \"150361001\"")), 0);
    EXPECT_EQ(countPlottedReadings(*db, id, QStringLiteral("Plottemporal")), 0);
}

// readPlottedRows keeps only rows whose flag is set and orders them by FullDate, with a null
// FullDate first. For each row it gives the UTC seconds (NaN when there is no date). In dates it
// keeps only the first and last ReadingDate. For each column asked for it gives a vector of
// doubles, with NaN for null and numeric text read as a number.
TEST(ReadingTable, PlottedRowsComeInDateOrderWithTheColumnsAskedFor) {
    TestEnv env;
    auto db = env.open();
    const QString id = QStringLiteral("150361001");
    createReadingTable(*db, id);
    // Stored out of time order; one row without a date, one not plotted in time.
    db->exec("INSERT INTO \"150361001\" (DateTimeKey, ReadingDate, FullDate, Plottemporal, PlotSpatial, NumTemp, "
             "Load2) VALUES "
             "('late', '2015/07/01', '2015-07-01 06:30:00', 1, 0, 21.5, '7.25'), "
             "('early', '2015/06/30', '2015-06-30 08:00:00', 1, 1, 19, NULL), "
             "('undated', 'none', NULL, 1, 0, 20, 3), "
             "('hidden', '2015/06/29', '2015-06-29 08:00:00', 0, 1, 18, 2)");
    // Expected seconds for a UTC day and time, e.g. 2015-06-30 08:00 UTC, to compare with what the
    // store derives from FullDate.
    const auto seconds = [](const QDate& day, const QTime& time) {
        return static_cast<double>(QDateTime(day, time, Qt::UTC).toSecsSinceEpoch());
    };

    const PlottedRows temporal =
        readPlottedRows(*db, id, QStringLiteral("Plottemporal"), {QStringLiteral("Load2"), QStringLiteral("NumTemp")});
    // 'hidden' is not plotted in time, so three rows come back: undated, early, late.
    ASSERT_EQ(temporal.count(), 3);
    ASSERT_EQ(temporal.columns.size(), 2U);
    EXPECT_TRUE(std::isnan(temporal.seconds[0]));  // undated first
    EXPECT_EQ(temporal.seconds[1], seconds(QDate(2015, 6, 30), QTime(8, 0)));
    EXPECT_EQ(temporal.seconds[2], seconds(QDate(2015, 7, 1), QTime(6, 30)));
    // The first date comes from the undated row ("none"), the last from 'late'.
    EXPECT_EQ(temporal.dates, (QStringList{QStringLiteral("none"), QStringLiteral("2015/07/01")}));  // first, last
    // columns[0] is Load2: the NULL of 'early' becomes NaN and the text '7.25' of 'late' becomes
    // 7.25.
    EXPECT_TRUE(std::isnan(temporal.columns[0][1]));                                                 // null
    EXPECT_EQ(temporal.columns[0][2], 7.25);  // a text that is a number
    // columns[1] is NumTemp, in the same row order: 20, 19, 21.5.
    EXPECT_EQ(temporal.columns[1][0], 20.0);
    EXPECT_EQ(temporal.columns[1][1], 19.0);
    EXPECT_EQ(temporal.columns[1][2], 21.5);

    // The other flag takes the other rows, still earliest first.
    const PlottedRows spatial = readPlottedRows(*db, id, QStringLiteral("PlotSpatial"), {});
    // Rows plotted along the length are 'hidden' (06/29) and 'early' (06/30). With no columns
    // asked for, only seconds and dates are filled.
    EXPECT_EQ(spatial.count(), 2);
    EXPECT_EQ(spatial.dates, (QStringList{QStringLiteral("2015/06/29"), QStringLiteral("2015/06/30")}));

    // The last readings only, each with its date, in the same order.
    const PlottedRows last =
        readLastPlottedRows(*db, id, QStringLiteral("Plottemporal"), {QStringLiteral("NumTemp")}, 2);
    // With a limit of 2 the last two rows come, still oldest first, and dates holds a date for
    // each row rather than only the ends.
    EXPECT_EQ(last.dates, (QStringList{QStringLiteral("2015/06/30"), QStringLiteral("2015/07/01")}));
    EXPECT_EQ(last.columns[0], (QVector<double>{19.0, 21.5}));
    // A limit of 16 with only 3 plotted rows returns all three, the undated one first.
    EXPECT_EQ(readLastPlottedRows(*db, id, QStringLiteral("Plottemporal"), {}, 16).dates,
              (QStringList{QStringLiteral("none"), QStringLiteral("2015/06/30"), QStringLiteral("2015/07/01")}));

    // Readings stored in time order (two at the same moment, kept in the order stored) come as they are.
    db->exec("DELETE FROM \"150361001\"");
    // Two rows share 09:00. '2' still comes before '3', so equal dates keep the order in which
    // they were stored.
    db->exec("INSERT INTO \"150361001\" (DateTimeKey, ReadingDate, FullDate, Plottemporal, NumTemp) VALUES "
             "('1', 'd1', '2015-06-30 08:00:00', 1, 1), ('2', 'd2', '2015-06-30 09:00:00', 1, 2), "
             "('3', 'd3', '2015-06-30 09:00:00', 1, 3), ('4', 'd4', '2015-07-02 09:00:00', 1, 4)");
    const PlottedRows inOrder = readPlottedRows(*db, id, QStringLiteral("Plottemporal"), {QStringLiteral("NumTemp")});
    EXPECT_EQ(inOrder.columns[0], (QVector<double>{1, 2, 3, 4}));
    // Here dates again holds only the first and last dates, d1 and d4.
    EXPECT_EQ(inOrder.dates, (QStringList{QStringLiteral("d1"), QStringLiteral("d4")}));
}

// fullDateSeconds reads "YYYY-MM-DD HH:MM:SS" and must agree with the database's strftime('%s')
// for each sample, including a leap day and a moment before 1970. It gives nullopt for an
// impossible day, a 'T' separator, a date alone, slashes, hour 24 and the empty text.
TEST(ReadingTable, AFullDateIsReadAsTheDatabaseReadsIt) {
    // The quick reading of the usual form, and the database's own for any other.
    TestEnv env;
    auto db = env.open();
    for (const char* text : {"2015-06-30 08:00:00", "1970-01-01 00:00:00", "2024-02-29 23:59:59", "2000-12-31 12:30:45",
                             "1969-07-20 20:17:40"}) {
        // A new statement is prepared for each sample. Its parameter is 1-based and the number of
        // the first column is compared.
        SqlStatement st(*db, "SELECT CAST(strftime('%s', ?) AS DOUBLE PRECISION)");
        st.bind(1, text);
        ASSERT_TRUE(st.step());
        ASSERT_TRUE(fullDateSeconds(text).has_value()) << text;
        EXPECT_EQ(*fullDateSeconds(text), st.number(0)) << text;
    }
    for (const char* other : {"2015-06-31 08:00:00", "2023-02-29 08:00:00", "2015-06-30T08:00:00", "2015-06-30",
                              "2015/06/30 08:00:00", "2015-06-30 24:00:00", ""})
        EXPECT_FALSE(fullDateSeconds(other).has_value()) << other;

    // A reading dated in another form is still placed and drawn where the database puts it.
    const QString id = QStringLiteral("150361001");
    createReadingTable(*db, id);
    // The three FullDate forms are the usual one, one with 'T' and a date alone. The order follows
    // FullDate as text: "2015-06-30" sorts first, then "... 08:00:00", then "...T07:00:00",
    // because a space sorts before 'T'. The seconds still come from the database's own reading, so
    // the 07:00 row is third with day + 7 h.
    db->exec("INSERT INTO \"150361001\" (DateTimeKey, ReadingDate, FullDate, Plottemporal) VALUES "
             "('b', 'b', '2015-06-30 08:00:00', 1), ('a', 'a', '2015-06-30T07:00:00', 1), "
             "('c', 'c', '2015-06-30', 1)");
    const PlottedRows rows = readPlottedRows(*db, id, QStringLiteral("Plottemporal"), {});
    EXPECT_EQ(readLastPlottedRows(*db, id, QStringLiteral("Plottemporal"), {}, 3).dates,
              (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    // Midnight UTC on 2015-06-30, the base for the three expected values.
    const double day = static_cast<double>(QDateTime(QDate(2015, 6, 30), QTime(0, 0), Qt::UTC).toSecsSinceEpoch());
    EXPECT_EQ(rows.seconds[0], day);
    EXPECT_EQ(rows.seconds[1], day + 8 * 3600);
    EXPECT_EQ(rows.seconds[2], day + 7 * 3600);
}

// PassRowsQuery steps over the flagged rows in table (rowid) order and gives fields by the named
// indexes. kChanged is its last column, so columnCount is kChanged + 1. The unflagged row
// 'skipped' never appears.
TEST(ReadingTable, APassReadsItsRowsInTableOrderAndWritesTheComputedColumnsOfOneRow) {
    TestEnv env;
    auto db = env.open();
    const QString id = QStringLiteral("150361001");
    createReadingTable(*db, id);
    db->exec("INSERT INTO \"150361001\" (DateTimeKey, FullDate, Plottemporal, ChannelT, Channel1, Channel10) VALUES "
             "('b', '2015-07-01 00:00:00', 1, '21.5', '1.00', '10.00'), ('skipped', NULL, 0, NULL, NULL, NULL), "
             "('a', '2015-06-30 00:00:00', 1, '20.0', '2.00', NULL)");

    PassRowsQuery rows(*db, id, QStringLiteral("Plottemporal"));
    ASSERT_EQ(rows.columnCount(), PassRowsQuery::kChanged + 1);
    std::vector<std::int64_t> rowids;
    QStringList read;
    while (rows.step()) {
        rowids.push_back(rows.integer(PassRowsQuery::kRowid));
        // kFirstChannel + 9 is Channel10. For 'a' it is NULL and reads as empty text, as the
        // expected "2.00||20.0|…" shows.
        read << QString::fromUtf8(rows.text(PassRowsQuery::kFirstChannel)) + QLatin1Char('|') +
                    QString::fromUtf8(rows.text(PassRowsQuery::kFirstChannel + 9)) + QLatin1Char('|') +
                    QString::fromUtf8(rows.text(PassRowsQuery::kChannelT)) + QLatin1Char('|') +
                    QString::fromUtf8(rows.text(PassRowsQuery::kFullDate));
    }
    ASSERT_EQ(rowids.size(), 2U);
    // 'b' was inserted first, so its rowid is smaller even though its date is later.
    EXPECT_LT(rowids[0], rowids[1]);  // the table's order, not the date's
    EXPECT_EQ(read, (QStringList{QStringLiteral("1.00|10.00|21.5|2015-07-01 00:00:00"),
                                 QStringLiteral("2.00||20.0|2015-06-30 00:00:00")}));

    // Each parameter lands in its column: zero1 … zero10, NumTemp, Disp1 …
    // Disp5, then with loads Stretch1 … Stretch5 and Load1 … Load5.
    QStringList order;
    for (int n = 1; n <= 10; ++n)
        order << QStringLiteral("zero%1").arg(n);
    order << QStringLiteral("NumTemp");
    for (const char* stem : {"Disp", "Stretch", "Load"})
        for (int k = 1; k <= 5; ++k)
            order << QLatin1String(stem) + QString::number(k);
    // Reads one column of a row, chosen by _rowid_, as a number, or as an empty QVariant when it
    // is NULL.
    const auto stored = [&](std::int64_t rowid, const QString& column) {
        SqlStatement st(*db,
                        (QStringLiteral("SELECT ") + column + QStringLiteral(" FROM \"150361001\" WHERE _rowid_ = ?"))
                            .toStdString());
        st.bind(1, rowid);
        EXPECT_TRUE(st.step());
        return st.isNull(0) ? QVariant() : QVariant(st.number(0));
    };
    // ComputedColumnsUpdate takes the values in the column order above, then the rowid as its last
    // parameter. That is 16 values with the rowid at 17 without loads, and 26 values with the
    // rowid at 27 with loads.
    for (const bool loads : {false, true}) {
        const int values = loads ? 26 : 16;
        // The second pass adds 100 so its values differ from the first pass; zero1 becomes 101 and
        // Load5 becomes 126.
        const double base = loads ? 100 : 0;
        ComputedColumnsUpdate update(*db, id, loads);
        for (int k = 1; k <= values; ++k)
            update.bind(k, base + k);
        update.bind(values + 1, rowids[1]);
        update.run();
        update.finish();
        for (int i = 0; i < order.size(); ++i) {
            // Without loads the stretches and loads are not written.
            const QVariant expected = i < values ? QVariant(base + i + 1) : QVariant();
            EXPECT_EQ(stored(rowids[1], order[i]), expected) << order[i].toStdString() << " loads " << loads;
            EXPECT_EQ(stored(rowids[0], order[i]), QVariant()) << order[i].toStdString();
        }
    }

    // Reading back: zero1 … zero10 and NumTemp of the row asked for.
    db->exec("UPDATE \"150361001\" SET zero3 = NULL");
    // StoredZerosQuery reads zero1 … zero10 and NumTemp of one rowid, so kNumTemp is 10. After the
    // second pass they hold 101 … 111, with zero3 (index 2) now NULL.
    StoredZerosQuery zeros(*db, id);
    ASSERT_EQ(zeros.columnCount(), StoredZerosQuery::kNumTemp + 1);
    zeros.bind(1, rowids[1]);
    ASSERT_TRUE(zeros.step());
    for (int n = 0; n <= StoredZerosQuery::kNumTemp; ++n) {
        if (n == 2)
            EXPECT_TRUE(zeros.isNull(n));
        else
            EXPECT_EQ(zeros.number(n), 101.0 + n) << n;
    }
    // The statement is reset and bound again to be reused. Row 'b' has no computed values, so
    // zero1 is NULL. A rowid that matches no row gives no step at all.
    zeros.reset();
    zeros.bind(1, rowids[0]);
    ASSERT_TRUE(zeros.step());
    EXPECT_TRUE(zeros.isNull(0));
    zeros.reset();
    zeros.bind(1, rowids[1] + 100);
    EXPECT_FALSE(zeros.step());
}

TEST(ReadingTable, DatasheetRowsAreReadAndWrittenBackWhateverTheColumnNames) {
    TestEnv env;
    auto db = env.open();
    const QString id = QStringLiteral("150361002");
    // A reading table whose columns are named unlike the program's own (on
    // the server with the row number every table there has).
    db->exec(QStringLiteral(R"(CREATE TABLE "150361002" ("Key" TEXT, "Odd ""Name" TEXT, "with space" INTEGER, )"
                            R"(FullDate TEXT%1))")
                 .arg(env.onServer() ? QStringLiteral(", _rowid_ bigserial") : QString()));
    db->exec(R"(INSERT INTO "150361002" ("Key", "Odd ""Name", "with space", FullDate) )"
             R"(VALUES ('late', 'x', 1, '2015-07-01'), ('early', 'y', 2, '2015-06-30'))");

    // readingColumnNames returns the names as stored, without quoting and in table order; "Odd
    // \"Name" holds one double-quote character.
    const QStringList names = readingColumnNames(*db, id);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Key"), QStringLiteral("Odd \"Name"), QStringLiteral("with space"),
                                  QStringLiteral("FullDate")}));

    const QStringList shown = names.mid(0, 3);
    // The rowids come in FullDate order: 'early' (06/30), then 'late' (07/01).
    const std::vector<std::int64_t> rowids = readRowidsInDateOrder(*db, id);  // FullDate order
    ASSERT_EQ(rowids.size(), 2U);
    QStringList keys;
    {
        // DatasheetRowsQuery selects the rowid followed by the columns shown. Both of its
        // parameters get the same rowid, and exactly one row comes back, so a second step fails.
        DatasheetRowsQuery rows(*db, id, shown);
        ASSERT_EQ(rows.columnCount(), 1 + shown.size());
        for (const std::int64_t rowid : rowids) {
            rows.bind(1, rowid);
            rows.bind(2, rowid);
            ASSERT_TRUE(rows.step());
            EXPECT_EQ(rows.integer(0), rowid);
            keys << QString::fromUtf8(rows.text(1)) + QLatin1Char('/') + QString::fromUtf8(rows.text(2));
            EXPECT_FALSE(rows.step());
            // The statement is reset before the next rowid is bound.
            rows.reset();
        }
    }
    EXPECT_EQ(keys, (QStringList{QStringLiteral("early/y"), QStringLiteral("late/x")}));  // FullDate order

    // The named columns are written, by rowid; a rowid no longer there changes nothing.
    DatasheetRowUpdate update(*db, id, names.mid(1, 2));
    // DatasheetRowUpdate writes the named columns from parameters 1 … n in order and takes the
    // rowid as parameter n + 1. Here "Odd \"Name" becomes 'changed' and "with space" becomes 7 for
    // 'early'. exec returns the number of rows changed.
    update.bind(1, "changed");
    update.bind(2, 7);
    update.bind(3, rowids[0]);
    EXPECT_EQ(update.exec(), 1);
    update.reset();
    // Only the rowid is bound again, to a value meant to match neither row, so exec returns 0.
    update.bind(3, rowids[0] + rowids[1] + 1);
    EXPECT_EQ(update.exec(), 0);
    EXPECT_EQ(firstColumn(*db, QStringLiteral(R"(SELECT string_agg("Key" || ':' || "Odd ""Name" || ':' || )"
                                              R"("with space", ',' ORDER BY "Key") FROM "150361002")")),
              QStringLiteral("early:changed:7,late:x:1"));

    // The name is a valid sensor number, but no such table exists, so the error comes from the
    // database as DatabaseError.
    EXPECT_THROW(readingColumnNames(*db, QStringLiteral("150361009")), DatabaseError);  // no such table
}

// LoggerRowInsert takes the key, reading date, time and full date as parameters 1 to 4, then the
// values from kFirstValue on. With a temperature the values are ChannelT and then one per channel.
// With 2 channels that makes three values, so kFirstValue + 3 does not exist and binding it
// throws.
TEST(ReadingTable, LoggerRowsAreAppendedOnceWithTheirFlagsSet) {
    TestEnv env;
    auto db = env.open();
    const QString id = QStringLiteral("150361001");
    createReadingTable(*db, id);
    // Reads one column of the row with the given key, with "<null>" standing for NULL.
    const auto stored = [&](const char* key, const QString& column) {
        SqlStatement st(
            *db, (QStringLiteral("SELECT ") + column + QStringLiteral(" FROM \"150361001\" WHERE DateTimeKey = ?"))
                     .toStdString());
        st.bind(1, key);
        EXPECT_TRUE(st.step()) << key;
        return st.isNull(0) ? QStringLiteral("<null>") : st.string(0);
    };

    {
        // With a temperature: ChannelT first, then Channel1 … Channel<channels>.
        LoggerRowInsert insert(*db, id, true, 2);
        EXPECT_THROW(insert.bind(LoggerRowInsert::kFirstValue + 3, "no such parameter"), DatabaseError);
        const std::vector<std::string> row = {"k1",   "2015/06/30", "08:00:00", "2015-06-30 08:00:00",
                                              "21.5", "1.25",       "2.50"};
        for (int p = 0; p < static_cast<int>(row.size()); ++p)
            insert.bind(p + 1, row[static_cast<std::size_t>(p)]);
        EXPECT_EQ(insert.exec(), 1);
        // The same key again is skipped and changes nothing.
        insert.reset();
        // After reset only the first value is bound again; the key k1 stays bound. The insert
        // meets the existing key and returns 0, and ChannelT below still holds 21.5.
        insert.bind(LoggerRowInsert::kFirstValue, "99.9");
        EXPECT_EQ(insert.exec(), 0);
    }
    // The insert itself sets IsDirty and Plottemporal to 1 and PlotSpatial to 0. Channel3 lies
    // beyond the two channels and stays NULL.
    const std::vector<std::pair<const char*, const char*>> expected = {{"ReadingDate", "2015/06/30"},
                                                                       {"ReadingTime", "08:00:00"},
                                                                       {"FullDate", "2015-06-30 08:00:00"},
                                                                       {"ChannelT", "21.5"},
                                                                       {"Channel1", "1.25"},
                                                                       {"Channel2", "2.50"},
                                                                       {"Channel3", "<null>"},
                                                                       {"IsDirty", "1"},
                                                                       {"Plottemporal", "1"},
                                                                       {"PlotSpatial", "0"}};
    for (const auto& [column, value] : expected)
        EXPECT_EQ(stored("k1", QLatin1String(column)), QLatin1String(value)) << column;

    {
        // Without a temperature the first value is Channel1.
        LoggerRowInsert insert(*db, id, false, 1);
        // With no temperature and one channel, kFirstValue is Channel1 and kFirstValue + 1 does
        // not exist. Only the key and that value are bound.
        EXPECT_THROW(insert.bind(LoggerRowInsert::kFirstValue + 1, "no such parameter"), DatabaseError);
        insert.bind(1, "k2");
        insert.bind(LoggerRowInsert::kFirstValue, "3.75");
        EXPECT_EQ(insert.exec(), 1);
    }
    EXPECT_EQ(stored("k2", QStringLiteral("Channel1")), QStringLiteral("3.75"));
    EXPECT_EQ(stored("k2", QStringLiteral("ChannelT")), QStringLiteral("<null>"));
    // One row for k1, despite the second attempt, and one for k2.
    EXPECT_EQ(count(*db, QStringLiteral("SELECT count(*) FROM \"150361001\"")), 2);
}

// Each function that names a reading table checks the id before any SQL is built and throws
// RvError for a text that is not a sensor number. The Sensors table is still there afterwards.
TEST(ReadingTable, OnlySensorNumbersNameTheTableOfAStatement) {
    TestEnv env;
    auto db = env.open();
    const QString bad = QStringLiteral("1\" ; DROP TABLE Sensors; --");
    EXPECT_THROW((void)(readPlottedRows(*db, bad, QStringLiteral("Plottemporal"), {})), RvError);
    EXPECT_THROW((void)(PassRowsQuery(*db, bad, QStringLiteral("Plottemporal"))), RvError);
    EXPECT_THROW((void)(ComputedColumnsUpdate(*db, bad, true)), RvError);
    EXPECT_THROW((void)(StoredZerosQuery(*db, bad)), RvError);
    EXPECT_THROW((void)(readingColumnNames(*db, bad)), RvError);
    EXPECT_THROW((void)(DatasheetRowsQuery(*db, bad, {QStringLiteral("Channel1")})), RvError);
    EXPECT_THROW((void)(DatasheetRowUpdate(*db, bad, {QStringLiteral("Channel1")})), RvError);
    EXPECT_THROW((void)(LoggerRowInsert(*db, bad, true, 5)), RvError);
    EXPECT_TRUE(db->userTables().contains(QStringLiteral("Sensors")));
}

// The catalogue in memory answers as the engine names tables: letters in any
// case, views and indexes not counted, and a table made or dropped on this
// connection seen at once.
TEST(Schema, ATableExistsAsTheEngineNamesIt) {
    TestEnv env;
    auto db = env.open();
    db->exec("CREATE VIEW SensorView AS SELECT * FROM Sensors");
    db->exec("CREATE INDEX SensorsByLevel ON Sensors (Level)");
    struct Case {
        const char* name;
        bool exists;
    };
    // Names in any letter case find the Sensors table. The view, the index, a missing name and the
    // empty text are all false.
    for (const Case c : {Case{"Sensors", true}, Case{"SENSORS", true}, Case{"sensors", true}, Case{"SensorView", false},
                         Case{"SensorsByLevel", false}, Case{"NoSuchTable", false}, Case{"", false}})
        EXPECT_EQ(db->tableExists(QLatin1String(c.name)), c.exists) << c.name;
    createReadingTable(*db, QStringLiteral("150361009"));
    EXPECT_TRUE(db->tableExists(QStringLiteral("150361009")));
    dropReadingTable(*db, QStringLiteral("150361009"));
    EXPECT_FALSE(db->tableExists(QStringLiteral("150361009")));
}

// isSensorNumber wants exactly nine ASCII digits. It refuses eight or ten digits, a letter, a
// trailing space, a quote, a full-width digit and the empty text. quotedTable throws for any name
// that fails this.
TEST(Schema, OnlyNineDigitSensorNumbersNameTables) {
    for (const auto* good : {"150361001", "000000000"})
        EXPECT_TRUE(isSensorNumber(QLatin1String(good))) << good;
    for (const auto* bad : {"15036100", "1503610012", "15036100x", "15036100 ", "150361001\"", "１50361001", ""})
        EXPECT_FALSE(isSensorNumber(QString::fromUtf8(bad))) << bad;
    EXPECT_THROW(quotedTable(QStringLiteral("1\" ; DROP TABLE Sensors; --")), std::exception);
}

// TableExists opens the file by path and matches names exactly. The case matters ("150361001X" is
// found, "150361001x" is not), so does a trailing space, and a longer name does not match its
// prefix. Tables named with MSys are not reported.
TEST(TableExists, MatchesExactlyAndIgnoresTheEngineTables) {
    TestEnv env;
    {
        // The connection is closed at the end of the block, before TableExists opens the file
        // itself.
        auto db = env.open();
        db->exec("CREATE TABLE MSysSomething (x TEXT)");
        db->exec("CREATE TABLE \"150361001X\" (x TEXT)");
        db->exec("CREATE TABLE \"150361001 \" (x TEXT)");
    }
    auto& s = *env.state;
    EXPECT_FALSE(TableExists(s, env.databasePath(), QStringLiteral("MSysSomething")));
    EXPECT_FALSE(TableExists(s, env.databasePath(), QStringLiteral("150361001")));
    EXPECT_TRUE(TableExists(s, env.databasePath(), QStringLiteral("150361001X")));
    EXPECT_FALSE(TableExists(s, env.databasePath(), QStringLiteral("150361001x")));
    EXPECT_TRUE(TableExists(s, env.databasePath(), QStringLiteral("Sensors")));

    // A file that is not there is logged and counts as no table.
    EXPECT_FALSE(TableExists(s, env.dataFolder() + QStringLiteral("/missing.mdb"), QStringLiteral("Sensors")));
    // The failure is logged with the routine's name and the call still returns false.
    EXPECT_TRUE(env.readLog().contains(QStringLiteral(" Module1_TableExists")));
}

// Each test starts with sensor 150361001 registered and its table holding one reading. SensorsRS,
// ordered by InstrumentID descending, is open with that sensor current.
class SensorTables : public ::testing::Test {
protected:
    void SetUp() override {
        env.addSensor(id);
        env.connect();
        s.SensorsRS.Open(*s.DBConnection, QStringLiteral("SELECT Sensors.* FROM Sensors ORDER BY InstrumentID DESC;"));
        s.DBConnection->exec("INSERT INTO \"150361001\" (DateTimeKey, FullDate) VALUES "
                             "('150361001 2015/06/30 08:00:00', '2015-06-30 08:00:00')");
    }
    // The number of rows in the sensor's reading table.
    int readings() { return count(*s.DBConnection, QStringLiteral("SELECT count(*) FROM \"150361001\"")); }

    // Members are built in this order, so env exists before s binds to its state.
    const QString id = QStringLiteral("150361001");
    TestEnv env;
    AppState& s = *env.state;
};

// The answers are queued and used in call order: OK for the notice that the table exists, then Yes
// to overwrite. Yes leaves the table with the template's columns and no readings.
TEST_F(SensorTables, AddDataTableOnAnExistingTableAsksTwiceAndEmptiesItOnYes) {
    env.prompts.answer(Answer::OK);
    env.prompts.answer(Answer::Yes);
    AddDataTable(s);
    ASSERT_EQ(env.prompts.calls().size(), 2U);
    EXPECT_EQ(env.prompts.calls()[0].text, QStringLiteral("Table 150361001 Already Exists"));
    EXPECT_EQ(env.prompts.calls()[1].text,
              QStringLiteral("Table 150361001 already exists\r\nDo you want to overwrite this table?"));
    EXPECT_EQ(env.prompts.calls()[1].buttons, Buttons::YesNo);
    EXPECT_EQ(env.prompts.calls()[1].title, QStringLiteral("Quellstone's ROCKVISOR"));
    EXPECT_EQ(readings(), 0);
    EXPECT_TRUE(TableExists(s, env.databasePath(), id));
    EXPECT_EQ(s.DBConnection->columnsOf(id), s.DBConnection->columnsOf(kTemplateTable));
}

// No leaves the single reading in place after both prompts.
TEST_F(SensorTables, AddDataTableKeepsTheReadingsOnNo) {
    env.prompts.answer(Answer::OK);
    env.prompts.answer(Answer::No);
    AddDataTable(s);
    EXPECT_EQ(env.prompts.calls().size(), 2U);
    EXPECT_EQ(readings(), 1);
}

// The first call finds the table and opens its one reading without a prompt. After the table is
// dropped, one notice is shown and the table is created. A third call adds no prompt and opens the
// new, empty table.
TEST_F(SensorTables, OpenSensorDataCreatesAMissingTableThenOpensIt) {
    OpenSensorData(s);
    EXPECT_EQ(s.ReadingsRS.RecordCount(), 1);
    EXPECT_TRUE(env.prompts.calls().empty());

    // The recordset on the table is closed before the table is dropped.
    s.ReadingsRS.Close();
    s.DBConnection->exec("DROP TABLE \"150361001\"");
    OpenSensorData(s);
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_EQ(env.prompts.calls()[0].text,
              QStringLiteral("The data table for Sensor 150361001 could not be found\r\nA new table will be created"));
    EXPECT_TRUE(TableExists(s, env.databasePath(), id));

    OpenSensorData(s);
    EXPECT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_TRUE(s.ReadingsRS.IsOpen());
    EXPECT_EQ(s.ReadingsRS.RecordCount(), 0);
}

TEST_F(SensorTables, OpenSensorDataWithoutASensorAsksForOne) {
    // Moving past the last sensor leaves no current record, so OpenSensorData asks for a sensor to
    // be added.
    s.SensorsRS.MoveLast();
    s.SensorsRS.MoveNext();
    OpenSensorData(s);
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_TRUE(env.prompts.calls()[0].text.startsWith(
        QStringLiteral("Please add a sensor by clicking the 'Add New' button on the first tab\r\n")));
}

// GetPrefs fills MaxY, MinY, MinX and MaxX from Prefs as text; a new file holds 25, -5, 0 and 10.
// Once MaxX is dropped the read fails. MaxY keeps "kept" even though its column is still there,
// and the error is logged with the routine's name.
TEST(Prefs, GetPrefsLoadsTheFourTextsAndKeepsThemOnFailure) {
    TestEnv env;
    env.connect();
    auto& s = *env.state;
    GetPrefs(s);
    EXPECT_EQ(s.MaxY, QStringLiteral("25"));
    EXPECT_EQ(s.MinY, QStringLiteral("-5"));
    EXPECT_EQ(s.MinX, QStringLiteral("0"));
    EXPECT_EQ(s.MaxX, QStringLiteral("10"));

    s.DBConnection->exec("ALTER TABLE Prefs DROP COLUMN MaxX");
    s.MaxY = QStringLiteral("kept");
    GetPrefs(s);
    EXPECT_EQ(s.MaxY, QStringLiteral("kept"));
    EXPECT_TRUE(env.readLog().contains(QStringLiteral(": Item cannot be found in the collection corresponding to "
                                                      "the requested name or ordinal. Module1_GetPrefs")));
}

// Type "61" fills the family, model, location caption, temperature check, 5 channels and 5 nodes
// without a prompt. Type "51" shows "unknown sensor type!" and leaves the counts of 3 and 4 set
// just before.
TEST(SensorType, Type61FillsTheProfileAndAnUnknownTypeKeepsTheCounts) {
    TestEnv env;
    auto& s = *env.state;
    SetSensorType(s, QStringLiteral("61"));
    EXPECT_EQ(s.profile.TypeFamily, QStringLiteral("r5SPLIT"));
    EXPECT_EQ(s.profile.TypeModel, QStringLiteral("EX"));
    EXPECT_EQ(s.profile.LocationCaption, QStringLiteral("Node / Anchor Location:"));
    EXPECT_TRUE(s.profile.CheckTemperature);
    EXPECT_EQ(s.profile.ChannelCount, 5);
    EXPECT_EQ(s.profile.NodeCount, 5);
    EXPECT_TRUE(env.prompts.calls().empty());

    s.profile.ChannelCount = 3;
    s.profile.NodeCount = 4;
    SetSensorType(s, QStringLiteral("51"));
    EXPECT_EQ(env.prompts.texts(), QStringList{QStringLiteral("unknown sensor type!")});
    EXPECT_EQ(s.profile.ChannelCount, 3);
    EXPECT_EQ(s.profile.NodeCount, 4);
}

// The database is delivered first so that a file, a folder and a missing file can be compared.
// FileExists is true only for the file and FolderExists only for the folder.
TEST(FileTests, FilesAndFoldersAreToldApart) {
    TestEnv env(false);
    ASSERT_TRUE(deliverDatabase(env.dataFolder(), false).ok);
    EXPECT_TRUE(FileExists(env.databasePath()));
    EXPECT_FALSE(FileExists(env.dataFolder()));
    EXPECT_FALSE(FileExists(env.dataFolder() + QStringLiteral("/datafile.txt")));
    EXPECT_TRUE(FolderExists(env.dataFolder()));
    EXPECT_FALSE(FolderExists(env.databasePath()));
}

// A second delivery onto an existing file fails with "already exists" and leaves its one added
// sensor as it was. A new file holds Configuration with SensorType 61, one Prefs row, empty
// sensordata and NetworkConfig, and no ".partial" file beside it.
TEST(Delivery, RefusesToOverwriteAndDeliversTheFixedRows) {
    TestEnv env(false);
    const auto first = deliverDatabase(env.dataFolder(), false);
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    {
        auto db = env.open();
        db->exec("INSERT INTO Sensors (InstrumentID) VALUES ('150361001')");
    }
    const auto second = deliverDatabase(env.dataFolder(), true);
    EXPECT_FALSE(second.ok);
    EXPECT_TRUE(second.message.contains(QStringLiteral("already exists")));

    auto db = env.open();
    EXPECT_EQ(count(*db, QStringLiteral("SELECT count(*) FROM Sensors")), 1);  // untouched
    EXPECT_EQ(firstColumn(*db, QStringLiteral("SELECT SensorType FROM Configuration")), QStringLiteral("61"));
    EXPECT_EQ(count(*db, QStringLiteral("SELECT count(*) FROM Prefs")), 1);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT count(*) FROM sensordata")), 0);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT count(*) FROM NetworkConfig")), 0);
    EXPECT_FALSE(QFileInfo::exists(env.databasePath() + QStringLiteral(".partial")));
}

TEST(Delivery, TheDemonstrationSensorsHaveGrowingDisplacementsOnBothHeadOptions) {
    TestEnv env(false);
    // Delivering with true adds the demonstration sensors: four of type 61 with two head locations
    // and two Xarea values, three of them not destroyed.
    ASSERT_TRUE(deliverDatabase(env.dataFolder(), true).ok);
    auto db = env.open();
    EXPECT_EQ(count(*db, QStringLiteral("SELECT count(*) FROM Sensors WHERE SensorType = '61'")), 4);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT count(DISTINCT HeadLocation) FROM Sensors")), 2);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT count(DISTINCT Xarea) FROM Sensors")), 2);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT count(*) FROM Sensors WHERE Destroyed = 'No'")), 3);

    SqlStatement ids(*db, "SELECT InstrumentID FROM Sensors");
    while (ids.step()) {
        const QString id = ids.string(0);
        // quotedTable gives the quoted table name for SQL built by joining strings.
        const QString t = quotedTable(id);
        // Each demonstration table has more than 60 rows plotted in time and at least 2 plotted
        // along the length.
        EXPECT_GT(
            count(*db, QStringLiteral("SELECT count(*) FROM ") + t + QStringLiteral(" WHERE Plottemporal = True")), 60)
            << id.toStdString();
        EXPECT_GE(count(*db, QStringLiteral("SELECT count(*) FROM ") + t + QStringLiteral(" WHERE PlotSpatial = True")),
                  2);
        // The deepest anchor's channel has opened further than the shallowest by the last reading.
        const double first1 = db->queryValue(QStringLiteral("SELECT Channel5 - Channel1 FROM ") + t +
                                             QStringLiteral(" ORDER BY FullDate LIMIT 1"))
                                  .toDouble();
        const double last1 = db->queryValue(QStringLiteral("SELECT Channel5 - Channel1 FROM ") + t +
                                            QStringLiteral(" ORDER BY FullDate DESC LIMIT 1"))
                                 .toDouble();
        EXPECT_GT(last1 - first1, 0.3) << id.toStdString();
        // Keys follow the program's own form.
        const QString key =
            firstColumn(*db, QStringLiteral("SELECT DateTimeKey FROM ") + t + QStringLiteral(" LIMIT 1"));
        // The key must be the id, a space, then yyyy/mm/dd hh:mm:ss.
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^") + id + QStringLiteral(" \\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}$"))
                .match(key)
                .hasMatch())
            << key.toStdString();
    }
}

}  // namespace

// tableChanges counts the rows changed in one table through this connection. Three inserts, one
// update and one delete make 5. Sensors, untouched here, stays at 0.
TEST(TableChanges, EachTableCountsTheRowsThisConnectionChanged) {
    // (On the server every writer's changes are counted: tested with the server.)
    TestEnv env(false);
    ASSERT_TRUE(deliverDatabase(env.dataFolder(), false).ok);
    // The file is opened directly and must have opened before it is used.
    const auto db = openDatabaseFile(env.databasePath());
    ASSERT_TRUE(db);
    const QString id = QStringLiteral("150361001");
    createReadingTable(*db, id);
    EXPECT_EQ(db->tableChanges(id), 0);
    db->exec("INSERT INTO \"150361001\" (DateTimeKey) VALUES ('a'), ('b'), ('c')");
    db->exec("UPDATE \"150361001\" SET Channel1 = '1.00' WHERE DateTimeKey = 'a'");
    db->exec("DELETE FROM \"150361001\" WHERE DateTimeKey = 'b'");
    EXPECT_EQ(db->tableChanges(id), 5);
    EXPECT_EQ(db->tableChanges(QStringLiteral("Sensors")), 0);  // another table's count is its own
    deleteAllReadings(*db, id);                                 // emptied at once, still counted
    // Emptying the table removes the two rows left, a and c, so the count rises above 5.
    EXPECT_GT(db->tableChanges(id), 5);

    // Changes by another connection are not this one's.
    const long long before = db->tableChanges(id);
    // A second connection inserts a row, and the first connection's count does not move.
    env.open()->exec("INSERT INTO \"150361001\" (DateTimeKey) VALUES ('x')");
    EXPECT_EQ(db->tableChanges(id), before);
    // A connection not opened by the program is not counted.
    FileDatabase plain(env.databasePath(), FileDatabase::Mode::ReadOnly);
    EXPECT_EQ(plain.tableChanges(id), -1);
}
