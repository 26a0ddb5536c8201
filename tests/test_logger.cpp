// Logger imports: reading logger files, the three date layouts, the marks of
// one reading per interval, the values stored, the housekeeping of the
// sensor's download file, and the import window on the readings panel.

#include "logger/LoggerAppend.h"
#include "logger/LoggerFile.h"
#include "logger/LoggerGridModel.h"
#include "logger/LoggerRules.h"
#include "logger/frmSlugData.h"
#include "readings/ReadingRules.h"
#include "readings/ReadingsPanel.h"
#include "store/NumberFormat.h"
#include "store/Schema.h"
#include "store/SqlStatement.h"
#include "support/WindowTest.h"
#include "ui_frmSlugData.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace rv;
using rv::test::TestEnv;
using rv::test::WindowTest;

namespace {

// The sensor id every test uses. The sensor table "150361001", the key prefix "150361001 " and the
// file name the import accepts without a warning all have to match it.
const QString kId = QStringLiteral("150361001");
// The tests below rely on this fixture's contents. It has eight rows, and the fifth (index 4) has
// no valid time. Its first row is 2015/06/28 00:00:00 and its last is 2015/06/30 00:00:00, and row
// 1 is 2015/06/28 08:00:00.
const QString kFixture = QStringLiteral(RV_TEST_DATA "/150361001.txt");

// Throws rather than returning empty bytes. A missing fixture then fails the test loudly instead
// of passing as if it were the empty-file case.
QByteArray fixtureBytes() {
    QFile f(kFixture);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("the logger fixture is missing");
    return f.readAll();
}

// Truncate matters because several tests write the same path more than once. A short write counts
// as a failure, like a failed open.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("a test file cannot be written");
}

// Returns "<missing>" instead of throwing. A file that was moved away then compares unequal to any
// expected content, and the failure message shows why.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A row as text: its fields joined by "|", a null field as "~", the null
// fields at the end left off.
QString render(const LoggerTable& t, int row) {
    QStringList fields;
    for (int c = 0; c < kLoggerColumns; ++c)
        fields << (t.isNull(row, c) ? QStringLiteral("~") : t.text(row, c));
    // Trailing nulls are cut so the expected rows can stay short. For example, a file holding only
    // a date renders as just that date, although the table has kLoggerColumns columns.
    while (!fields.isEmpty() && fields.last() == QStringLiteral("~"))
        fields.removeLast();
    return fields.join(QLatin1Char('|'));
}

// One rendered string per table row, in file order. An empty table gives an empty list, which
// matches the empty-file case.
QStringList renderAll(const LoggerTable& t) {
    QStringList rows;
    for (int r = 0; r < t.rowCount(); ++r)
        rows << render(t, r);
    return rows;
}

// Builds the char vector that intervalMarks and the grid model return, so expected marks can be
// written as a list of 0s and 1s.
std::vector<char> marksOf(std::initializer_list<int> flags) {
    std::vector<char> m;
    for (const int f : flags)
        m.push_back(static_cast<char>(f));
    return m;
}

// ---------------------------------------------------------------- the reader

TEST(LoggerFile, ReadsEachLineAsSixteenTextFields) {
    // The expected rendering of the eighteen-field line. Only the first sixteen fields are kept,
    // and "extra" and "more" are dropped.
    const QString sixteen = QStringLiteral("2015/06/30 14:00:00|SLUG07|61|001|21.47|1|2|3|4|5|6|7|8|9|10|c15");
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList rows;
    };
    // Each case feeds raw bytes to readLoggerText. The quoted case shows several rules: doubled
    // quotes become one, spaces around an unquoted field are trimmed, and both an empty field and
    // an empty quoted field are null ("~"). A quote left open is cut at the line end, and the next
    // line starts fresh.
    const std::vector<Case> cases = {
        {"an empty file", QByteArray(), {}},
        {"only the date", "2015/06/30 14:00:00\r\n", {QStringLiteral("2015/06/30 14:00:00")}},
        {"more than sixteen fields: the rest ignored",
         "2015/06/30 14:00:00,SLUG07,61,001,21.47,1,2,3,4,5,6,7,8,9,10,c15,extra,more\n",
         {sixteen}},
        {"quoted fields",
         "\"2015/06/30 14:00:00\",\"SLUG, 7\",\"say \"\"hi\"\"\",  21.5  ,,\"\",x\n",
         {QStringLiteral("2015/06/30 14:00:00|SLUG, 7|say \"hi\"|21.5|~|~|x")}},
        {"a quote left open ends with its line",
         "\"open,still\nnext,\"a\" b\n",
         {QStringLiteral("open,still"), QStringLiteral("next|a b")}},
        {"every kind of line end, blank lines passed over, no last line end",
         "a,1\r\nb,2\n\n  \t\r\nc,3\rd,4",
         {QStringLiteral("a|1"), QStringLiteral("b|2"), QStringLiteral("c|3"), QStringLiteral("d|4")}},
        {"Latin-1", "Caf\xe9,1\n", {QStringLiteral("Caf\u00e9|1")}},
        {"UTF-8 with its mark",
         "\xef\xbb\xbf"
         "Caf\xc3\xa9,1\n",
         {QStringLiteral("Caf\u00e9|1")}},
        {"two files joined: a mark inside the file is no text",
         "2015/06/30 14:00:00,S,61\r\n\xef\xbb\xbf"
         "2015/07/01 14:00:00,S,61\r\n",
         {QStringLiteral("2015/06/30 14:00:00|S|61"), QStringLiteral("2015/07/01 14:00:00|S|61")}},
        {"UTF-16 with its mark",
         QByteArray("\xff\xfe"
                    "a\0,\0\xe9\0\n\0",
                    10),
         {QStringLiteral("a|\u00e9")}},
    };
    // The case name is streamed into the failure message so a mismatch says which input failed.
    for (const auto& c : cases) {
        const LoggerTable t = readLoggerText(c.bytes);
        EXPECT_EQ(renderAll(t), c.rows) << c.name;
    }

    // render cannot tell a null field from a missing one once trailing nulls are cut. So each
    // column after the date is checked to be null directly.
    const LoggerTable onlyDate = readLoggerText("2015/06/30 14:00:00\r\n");
    for (int c = 1; c < kLoggerColumns; ++c)
        EXPECT_TRUE(onlyDate.isNull(0, c)) << c;
}

// One AppState is reused across three opens. Each open must therefore reset both NoSlugData and
// SlugData, not only set them.
TEST(LoggerFile, OpeningAFileThatIsGoneSetsNoSlugData) {
    TestEnv env(false);
    AppState& s = *env.state;
    // An existing empty file is not treated as "no data". It gives a table with zero rows, and
    // NoSlugData stays false.
    const QString empty = env.dir.filePath(QStringLiteral("empty.txt"));
    writeFile(empty, {});
    OpenSlugData(s, empty);
    EXPECT_FALSE(s.NoSlugData);
    ASSERT_TRUE(s.SlugData);
    EXPECT_EQ(s.SlugData->rowCount(), 0);

    // This open follows one that left a table in place. It shows that a path that does not exist
    // clears SlugData as well as setting NoSlugData.
    OpenSlugData(s, env.dir.filePath(QStringLiteral("gone.txt")));
    EXPECT_TRUE(s.NoSlugData);
    EXPECT_FALSE(s.SlugData);

    OpenSlugData(s, kFixture);
    EXPECT_FALSE(s.NoSlugData);
    ASSERT_TRUE(s.SlugData);
    // Eight rows, and row 0 renders with eleven fields. Its columns after Channel6 are null, so
    // render drops them.
    EXPECT_EQ(s.SlugData->rowCount(), 8);
    EXPECT_EQ(render(*s.SlugData, 0),
              QStringLiteral("2015/06/28 00:00:00|SLUG07|61|001|21.47|12.113|15.482|18.907|22.310|25.774|0.000"));
}

// ------------------------------------------------------------------ the rules

TEST(LoggerRules, TheThreeDateLayouts) {
    using L = DateLayout;
    // "at" is empty when loggerStamp must reject the text for that layout.
    struct Case {
        const char* text;
        DateLayout layout;
        std::optional<QDateTime> at;
    };
    // Builds a local QDateTime. The comparison below rebuilds the stamp from its date and time
    // only, so the time spec plays no part.
    const auto at = [](int y, int mo, int d, int h, int mi, int s) {
        return std::optional<QDateTime>(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
    };
    const std::optional<QDateTime> none;
    // The first seven cases are accepted. They show that "-" works as a date separator, that
    // seconds and even the whole time may be left off, that surrounding spaces are ignored, and
    // that single-digit day and hour are allowed. The rest are rejected: second 80, a text written
    // in another layout, 29 February in a non-leap year, hour 24, trailing text, a comma before
    // the time, a two-digit year, and empty text.
    const std::vector<Case> cases = {
        {"2015/06/30 14:05:09", L::YearMonthDay, at(2015, 6, 30, 14, 5, 9)},
        {"30/06/2015 14:05:09", L::DayMonthYear, at(2015, 6, 30, 14, 5, 9)},
        {"06/30/2015 14:05:09", L::MonthDayYear, at(2015, 6, 30, 14, 5, 9)},
        {"2015-06-30 14:05", L::YearMonthDay, at(2015, 6, 30, 14, 5, 0)},
        {"2015/06/30", L::YearMonthDay, at(2015, 6, 30, 0, 0, 0)},
        {"  1/6/2015   9:05:00 ", L::DayMonthYear, at(2015, 6, 1, 9, 5, 0)},
        {"2016/02/29 10:00:00", L::YearMonthDay, at(2016, 2, 29, 10, 0, 0)},
        {"2000/01/01 00:00:80", L::YearMonthDay, none},
        {"30/06/2015 14:05:09", L::YearMonthDay, none},
        {"2015/06/30 14:05:09", L::DayMonthYear, none},
        {"06/30/2015 14:05:09", L::DayMonthYear, none},
        {"30/06/2015 14:05:09", L::MonthDayYear, none},
        {"2015/02/29 10:00:00", L::YearMonthDay, none},
        {"2015/06/30 24:00:00", L::YearMonthDay, none},
        {"2015/06/30 14:05:09 x", L::YearMonthDay, none},
        {"2015/06/30,14:05:09", L::YearMonthDay, none},
        {"15/06/30 14:05:09", L::YearMonthDay, none},
        {"", L::YearMonthDay, none},
    };
    for (const auto& c : cases) {
        const auto stamp = loggerStamp(std::string_view(c.text), c.layout);
        // ASSERT stops this case before the optional is dereferenced when the stamp was wrongly
        // rejected.
        ASSERT_EQ(stamp.has_value(), c.at.has_value()) << c.text;
        if (stamp) {
            EXPECT_EQ(QDateTime(stamp->date(), stamp->time()), *c.at) << c.text;
        }
    }
}

// A stamp must produce the same date, time and full-date strings as the typed-readings code does.
// A logger row and a typed reading for the same moment then get the same key, and they collide as
// duplicates.
TEST(LoggerRules, StampsAreWrittenAsTypedReadingsAre) {
    // 02:30 on the day European clocks go forward is kept as the logger wrote it.
    for (const char* text : {"2015/06/30 04:05:09", "2015/03/29 02:30:00", "1999/12/31 23:59:59"}) {
        const auto stamp = loggerStamp(std::string_view(text), DateLayout::YearMonthDay);
        ASSERT_TRUE(stamp) << text;
        // Built as UTC so that a time in a local daylight-saving gap is not shifted before the
        // text helpers see it.
        const QDateTime at(stamp->date(), stamp->time(), Qt::UTC);
        std::string date, time, full;
        appendDateText(*stamp, date);
        appendTimeText(*stamp, time);
        appendFullDateText(*stamp, full);
        EXPECT_EQ(QString::fromStdString(date), readingDateText(at.date())) << text;
        EXPECT_EQ(QString::fromStdString(time), readingTimeText(at.time())) << text;
        EXPECT_EQ(QString::fromStdString(full), fullDateText(at)) << text;
        // The key is the id, a space, the date text, a space and the time text. For example:
        // "150361001 2015/06/30 04:05:09".
        EXPECT_EQ(kId + QLatin1Char(' ') + QString::fromStdString(date) + QLatin1Char(' ') +
                      QString::fromStdString(time),
                  readingKey(kId, at));
    }
}

// Marks follow interval boundaries counted from midnight, not elapsed time. With 1 hour, 10:59 and
// 11:00 are both marked, but 10:00 and 10:59:59 share one hour. With 8 hours, 00:00 is marked,
// 03:00 and 06:00 fall in the same block, and 09:00 is in the next block.
TEST(LoggerRules, OneReadingPerIntervalIsMarked) {
    struct Case {
        const char* name;
        int interval;
        QStringList times;
        std::vector<char> marks;
    };
    // Nine rows, at 00:00, 08:00 and 16:00 on each of 06/01 to 06/03. With a 24-hour interval only
    // the three midnights are marked.
    const auto everyEightHours = [] {
        QStringList t;
        for (int day = 1; day <= 3; ++day)
            for (int hour = 0; hour < 24; hour += 8)
                t << QStringLiteral("2015/06/0%1 %2:00:00").arg(day).arg(hour, 2, 10, QLatin1Char('0'));
        return t;
    }();
    // The last three cases give the rules around bad rows. A row without a valid time is never
    // marked, and the next readable row counts as the first. A garbled row leaves the last mark
    // where it was. A row earlier than the last mark is not marked.
    const std::vector<Case> cases = {
        {"one hour boundary between 10:59 and 11:00",
         1,
         {QStringLiteral("2015/06/30 10:59:00"), QStringLiteral("2015/06/30 11:00:00")},
         marksOf({1, 1})},
        {"none between 10:00 and 10:59",
         1,
         {QStringLiteral("2015/06/30 10:00:00"), QStringLiteral("2015/06/30 10:59:59")},
         marksOf({1, 0})},
        {"eight hours",
         8,
         {QStringLiteral("2015/06/30 00:00:00"), QStringLiteral("2015/06/30 03:00:00"),
          QStringLiteral("2015/06/30 06:00:00"), QStringLiteral("2015/06/30 09:00:00")},
         marksOf({1, 0, 0, 1})},
        {"a day, with a row every eight hours", 24, everyEightHours, marksOf({1, 0, 0, 1, 0, 0, 1, 0, 0})},
        {"a first row without a valid time",
         24,
         {QStringLiteral("2000/01/01 00:00:80"), QStringLiteral("2015/06/30 09:00:00"),
          QStringLiteral("2015/07/01 09:00:00")},
         marksOf({0, 1, 1})},
        {"an unreadable row does not move the last mark",
         8,
         {QStringLiteral("2015/06/30 00:00:00"), QStringLiteral("2015/06/30 05:00:00"), QStringLiteral("garbled"),
          QStringLiteral("2015/06/30 08:00:00")},
         marksOf({1, 0, 0, 1})},
        {"a row earlier than the last mark",
         1,
         {QStringLiteral("2015/06/30 12:00:00"), QStringLiteral("2015/06/30 06:00:00")},
         marksOf({1, 0})},
    };
    for (const auto& c : cases) {
        // Each row holds only the date column, which is all intervalMarks reads. The final newline
        // keeps the last line a full line.
        const LoggerTable rows = readLoggerText((c.times.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        EXPECT_EQ(intervalMarks(rows, DateLayout::YearMonthDay, c.interval), c.marks) << c.name;
    }

    struct Text {
        const char* text;
        int hours;
    };
    // intervalHours reads the leading number and rounds it. "1.6" gives 2, "12 h" gives 12, and
    // empty text gives 0.
    for (const Text& t : std::vector<Text>{{"24", 24}, {"8", 8}, {"1", 1}, {"1.6", 2}, {"12 h", 12}, {"", 0}})
        EXPECT_EQ(intervalHours(QString::fromLatin1(t.text)), t.hours) << t.text;
}

TEST(LoggerRules, TheLayoutNoteSaysWhatTheChosenLayoutCannotRead) {
    struct Case {
        const char* name;
        QStringList dates;
        DateLayout chosen;
        QString note;
    };
    // Day first, with days after the 12th: only DD/MM/YYYY reads every row.
    const QStringList dayFirst = {QStringLiteral("30/06/2015 06:00:00"), QStringLiteral("05/07/2015 06:00:00"),
                                  QStringLiteral("13/07/2015 06:00:00")};
    // Both days are 12 or less, so every row reads both ways. The note then warns instead of
    // counting failures.
    const QStringList ambiguous = {QStringLiteral("01/06/2015 06:00:00"), QStringLiteral("02/06/2015 06:00:00")};
    // When some rows fail under every layout, the note says so. A better layout that still misses
    // rows is named with "reads all but N".
    const std::vector<Case> cases = {
        {"year first chosen for a day-first file", dayFirst, DateLayout::YearMonthDay,
         QStringLiteral("3 of 3 rows cannot be read as YYYY/MM/DD; DD/MM/YYYY reads them all.")},
        {"month first chosen for a day-first file", dayFirst, DateLayout::MonthDayYear,
         QStringLiteral("2 of 3 rows cannot be read as MM/DD/YYYY; DD/MM/YYYY reads them all.")},
        {"the right layout", dayFirst, DateLayout::DayMonthYear, QString()},
        {"day and month cannot be told apart", ambiguous, DateLayout::DayMonthYear,
         QStringLiteral("Every row can be read as DD/MM/YYYY and also as MM/DD/YYYY: check which layout the "
                        "logger writes before appending.")},
        {"a row no layout reads, and the logger's own mark of no time",
         {QStringLiteral("2015/06/30 06:00:00"), QStringLiteral("garbled"), QStringLiteral("2000/01/01 00:00:80")},
         DateLayout::YearMonthDay,
         QStringLiteral("1 of 3 rows cannot be read as YYYY/MM/DD; no other layout reads them, and they are not "
                        "appended.")},
        {"a better layout that still misses one",
         {QStringLiteral("30/06/2015 06:00:00"), QStringLiteral("garbled")},
         DateLayout::YearMonthDay,
         QStringLiteral("2 of 2 rows cannot be read as YYYY/MM/DD; DD/MM/YYYY reads all but 1.")},
    };
    // Rows are built from the date column alone, as in the interval test, because dateLayoutNote
    // needs only that column.
    for (const auto& c : cases) {
        const LoggerTable rows = readLoggerText((c.dates.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        // Counts follow the regional settings ("2,000" or "2.000"); these stay below a thousand.
        EXPECT_EQ(dateLayoutNote(rows, c.chosen), c.note) << c.name;
    }
}

// Rounding works on the decimal text, half away from zero. So "2.345" gives "2.35" and "-2.345"
// gives "-2.35". A result that rounds to zero loses its minus sign ("-0.004" gives "0.00"). Only
// the leading number counts, so "12.5abc" gives "12.50". Text with no leading number, such as
// "ERR", "NaN" or "-", gives empty text, not zero.
TEST(LoggerRules, LoggerNumbersAreRoundedOnTheirDecimalText) {
    struct Case {
        const char* field;
        int decimals;
        const char* stored;
    };
    const std::vector<Case> cases = {
        {"21.47", 1, "21.5"},
        {"21.44", 1, "21.4"},
        {"2.345", 2, "2.35"},
        {"-2.345", 2, "-2.35"},
        {"-0.004", 2, "0.00"},
        {"9.999", 2, "10.00"},
        {"0.05", 1, "0.1"},
        {".5", 1, "0.5"},
        {"-.05", 1, "-0.1"},
        {"7", 2, "7.00"},
        {"  7.1  ", 2, "7.10"},
        {"+3.335", 2, "3.34"},
        {"12.5abc", 2, "12.50"},
        {"1e3", 2, "1000.00"},
        {"1.5e", 2, "1.50"},
        {"007.25", 2, "7.25"},
        {"", 2, ""},
        {"ERR", 2, ""},
        {"NaN", 1, ""},
        {"-", 2, ""},
        {"1234567890123.455", 2, "1234567890123.46"},
    };
    // The field is streamed into the failure message, so a failing case names its input.
    for (const auto& c : cases)
        EXPECT_EQ(loggerNumberText(QString::fromLatin1(c.field), c.decimals), QString::fromLatin1(c.stored)) << c.field;

    // Whatever the text, the result is the number's own rounding (fixedText),
    // which the typed readings use.
    QRandomGenerator random(20150630);
    for (int i = 0; i < 20000; ++i) {
        // Up to seven integer digits and up to nine fraction digits, with an optional minus sign.
        const int intDigits = static_cast<int>(random.bounded(8));
        const int fracDigits = static_cast<int>(random.bounded(10));
        QString text = random.bounded(2) ? QStringLiteral("-") : QString();
        for (int k = 0; k < intDigits; ++k)
            text += QChar(u'0' + static_cast<char16_t>(random.bounded(10)));
        // When there are no integer digits, at least one fraction digit is forced. For example,
        // zero integer digits and zero fraction digits still give ".7" or "-.7", never "" or "-".
        if (fracDigits > 0 || intDigits == 0) {
            text += QLatin1Char('.');
            for (int k = 0; k < std::max(fracDigits, 1); ++k)
                text += QChar(u'0' + static_cast<char16_t>(random.bounded(10)));
        }
        // Decimals are 1 or 2, the two precisions the append uses for the temperature and for the
        // channels.
        const int decimals = 1 + static_cast<int>(random.bounded(2));
        // ASSERT stops at the first mismatch, so a broken rule reports one input instead of
        // thousands.
        ASSERT_EQ(loggerNumberText(text, decimals), fixedText(leadingNumber(text), decimals)) << qPrintable(text);
    }
}

TEST(LoggerRules, ChannelCountsAndFileNames) {
    // "61" gives 6 and "95" gives 9. Empty text and "x1" give 0.
    for (const auto& [type, channels] :
         std::vector<std::pair<const char*, int>>{{"61", 6}, {"95", 9}, {"", 0}, {"x1", 0}})
        EXPECT_EQ(loggerChannelCount(QString::fromLatin1(type)), channels) << type;
    struct Name {
        const char* path;
        bool matches;
    };
    // A match needs exactly "<id>.txt". The extension is case-sensitive, and no prefix or extra
    // suffix is allowed.
    for (const Name& n : std::vector<Name>{{"/logs/150361001.txt", true},
                                           {"/logs/150361001.TXT", false},
                                           {"/logs/150361001.txt.bak", false},
                                           {"/logs/150361002.txt", false},
                                           {"/logs/RV150361001.txt", false}})
        EXPECT_EQ(loggerFileNameMatches(QString::fromLatin1(n.path), kId), n.matches) << n.path;
}

// ------------------------------------------------------------- the append

class LoggerAppend : public ::testing::Test {
protected:
    // addSensor runs before open, so the database handle already holds the sensor whose table
    // stored() and readings() query.
    void SetUp() override {
        env.addSensor(kId);
        db = env.open();
    }
    // Returns "<no such reading>" when the key is absent. This keeps a missing row apart from a
    // null column (QVariant()) and from empty text.
    QVariant stored(const QString& key, const QString& column) const {
        // The column name goes through db->quoted, and the key is bound as a parameter rather than
        // pasted into the SQL.
        SqlStatement st(*db, QStringLiteral("SELECT ") + db->quoted(column) +
                                 QStringLiteral(" FROM \"150361001\" WHERE DateTimeKey = ?"));
        st.bind(1, key.toStdString());
        if (!st.step())
            return QStringLiteral("<no such reading>");
        return columnValue(st, 0);
    }
    int readings() const { return db->queryValue("SELECT count(*) FROM \"150361001\"").toInt(); }

    TestEnv env;
    std::unique_ptr<Database> db;
};

// Trace of the first row: ChannelT "21.47" is rounded to one decimal, giving "21.5". The channels
// get two decimals: "12.113" gives "12.11" and "18.907" gives "18.91". Channel7 to Channel10 stay
// null because only six channels are written. The flags are stored as 1, 1 and 0.
TEST_F(LoggerAppend, EachMarkedRowIsStoredAsATypedReadingAndOnlyOnce) {
    const LoggerTable rows = readLoggerText(fixtureBytes());
    // Every row is marked, including the one with no valid time. That row is counted as unreadable
    // instead of being stored.
    const std::vector<char> all(8, 1);
    // The temperature plus six channels, which matches type 61 and its six channels.
    const LoggerFieldsWritten type61{true, 6};
    const auto count = appendLoggerRows(*db, kId, rows, all, DateLayout::YearMonthDay, type61);
    EXPECT_EQ(count.appended, 7);
    EXPECT_EQ(count.unreadable, 1);  // the row without a valid time
    EXPECT_EQ(count.duplicates, 0);
    EXPECT_EQ(readings(), 7);

    const QString key = QStringLiteral("150361001 2015/06/28 00:00:00");
    const std::vector<std::pair<const char*, QVariant>> expected = {
        {"ReadingDate", QStringLiteral("2015/06/28")},
        {"ReadingTime", QStringLiteral("00:00:00")},
        {"FullDate", QStringLiteral("2015-06-28 00:00:00")},
        {"ChannelT", QStringLiteral("21.5")},
        {"Channel1", QStringLiteral("12.11")},
        {"Channel2", QStringLiteral("15.48")},
        {"Channel3", QStringLiteral("18.91")},
        {"Channel4", QStringLiteral("22.31")},
        {"Channel5", QStringLiteral("25.77")},
        {"Channel6", QStringLiteral("0.00")},
        {"Channel7", QVariant()},
        {"Channel8", QVariant()},
        {"Channel9", QVariant()},
        {"Channel10", QVariant()},
        {"IsDirty", qlonglong(1)},
        {"Plottemporal", qlonglong(1)},
        {"PlotSpatial", qlonglong(0)},
    };
    for (const auto& [column, value] : expected)
        EXPECT_EQ(stored(key, QString::fromLatin1(column)), value) << column;

    // The same file again: every row is a duplicate, reported in file order.
    QStringList duplicates;
    // The callback receives each duplicate key as it is met. This is how the file order of the
    // reports can be checked.
    const auto again = appendLoggerRows(*db, kId, rows, all, DateLayout::YearMonthDay, type61,
                                        [&](const QString& k) { duplicates << k; });
    EXPECT_EQ(again.appended, 0);
    EXPECT_EQ(again.duplicates, 7);
    EXPECT_EQ(readings(), 7);
    ASSERT_EQ(duplicates.size(), 7);
    EXPECT_EQ(duplicates.first(), key);
    EXPECT_EQ(duplicates.last(), QStringLiteral("150361001 2015/06/30 00:00:00"));
}

TEST_F(LoggerAppend, EmptyFieldsStayEmptyAndChannelsFollowTheTemperatureColumn) {
    // Row 1 has an empty temperature and "ERR" in its second channel. Rows 2 and 3 share the time
    // 11:00.
    const LoggerTable rows = readLoggerText("2015/06/30 10:00:00,S,61,001,,1.5,ERR\n"
                                            "2015/06/30 11:00:00,S,61,001,7.25,8\n"
                                            "2015/06/30 11:00:00,S,61,001,9,9\n");
    // Only row 1 is marked, with three channels written. Channel1 to Channel3 come from the fields
    // after the temperature, and Channel4 lies beyond the count.
    const auto withTemperature =
        appendLoggerRows(*db, kId, rows, marksOf({1, 0, 0}), DateLayout::YearMonthDay, LoggerFieldsWritten{true, 3});
    EXPECT_EQ(withTemperature.appended, 1);
    const QString ten = QStringLiteral("150361001 2015/06/30 10:00:00");
    EXPECT_EQ(stored(ten, QStringLiteral("ChannelT")), QString());
    EXPECT_EQ(stored(ten, QStringLiteral("Channel1")), QStringLiteral("1.50"));
    EXPECT_EQ(stored(ten, QStringLiteral("Channel2")), QString());   // "ERR" is no reading of 0
    // The row has no field for Channel3. Because Channel3 is within the written count, it is
    // stored as empty text rather than null.
    EXPECT_EQ(stored(ten, QStringLiteral("Channel3")), QString());   // missing
    EXPECT_EQ(stored(ten, QStringLiteral("Channel4")), QVariant());  // not written

    // Without a temperature, the channels begin at the fifth column; a
    // second row with the same time in one file is a duplicate.
    const auto without =
        appendLoggerRows(*db, kId, rows, marksOf({0, 1, 1}), DateLayout::YearMonthDay, LoggerFieldsWritten{false, 2});
    // Only row 2 is stored. Row 3 repeats its key within the same call and is counted once as a
    // duplicate.
    EXPECT_EQ(without.appended, 1);
    EXPECT_EQ(without.duplicates, 1);
    const QString eleven = QStringLiteral("150361001 2015/06/30 11:00:00");
    // With no temperature written, ChannelT stays null. The "7.25" and "8" fields land in Channel1
    // and Channel2, and "8" is padded to "8.00".
    EXPECT_EQ(stored(eleven, QStringLiteral("ChannelT")), QVariant());
    EXPECT_EQ(stored(eleven, QStringLiteral("Channel1")), QStringLiteral("7.25"));
    EXPECT_EQ(stored(eleven, QStringLiteral("Channel2")), QStringLiteral("8.00"));
}

// The refusal hits only the 2015/06/29 rows. The fixture's 2015/06/28 rows come before them, so
// some inserts succeed first. A count of zero afterwards shows that those inserts are undone too.
TEST_F(LoggerAppend, AFailurePartWayAppendsNothing) {
    env.refuse(kId, QStringLiteral("INSERT"), QStringLiteral("NEW.ReadingDate = '2015/06/29'"),
               QStringLiteral("refused"));
    const LoggerTable rows = readLoggerText(fixtureBytes());
    EXPECT_THROW(appendLoggerRows(*db, kId, rows, std::vector<char>(8, 1), DateLayout::YearMonthDay,
                                  LoggerFieldsWritten{true, 6}),
                 std::exception);
    EXPECT_EQ(readings(), 0);
}

// ------------------------------------------------------------ housekeeping

TEST(LoggerHousekeeping, TheDownloadFileMovesIntoTheBackupFolder) {
    // The temporary folder is removed when the test ends, together with the backup folder made
    // inside it.
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString file = folder + QStringLiteral("/RV150361001.txt");
    // The copy is named "RV<id>_<date>.txt" inside "backup". Its date comes from the passed day,
    // not the clock.
    const QString copy = folder + QStringLiteral("/backup/RV150361001_2015-06-30.txt");
    const QDate today(2015, 6, 30);

    archiveLoggerFile(folder, kId, today);  // no download file: only the folder
    // Even with nothing to move, the backup folder is created.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/backup")).isDir());

    writeFile(file, "first");
    archiveLoggerFile(folder, kId, today);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(readFile(copy), QByteArray("first"));

    writeFile(file, "second");
    archiveLoggerFile(folder, kId, today);
    EXPECT_FALSE(QFile::exists(file));
    // A second archive on the same day replaces the day's copy rather than keeping both.
    EXPECT_EQ(readFile(copy), QByteArray("second"));  // the copy of the day replaced

    // A copy that cannot be made leaves the file where it was.
    QFile::remove(copy);
    // A folder now sits at the copy's own path, with a child so it is not empty. The copy cannot
    // be written there, and archiveLoggerFile throws.
    QDir().mkpath(copy + QStringLiteral("/in-the-way"));
    writeFile(file, "third");
    EXPECT_THROW(archiveLoggerFile(folder, kId, today), std::exception);
    EXPECT_EQ(readFile(file), QByteArray("third"));
}

// ------------------------------------------------------ the import window

class LoggerImport : public WindowTest {
protected:
    // Each test calls start() itself, so that refusals, rows or files can be set up before the
    // window opens.
    void SetUp() override { env.addSensor(kId); }
    // Tab 2 holds the readings panel. Clearing the prompts drops whatever was recorded while
    // starting, so each test counts its own prompts from zero.
    void toReadings() {
        ui->SSTab1->setCurrentIndex(2);
        env.prompts.clear();
    }
    // The combo is found by object name, so this returns null if it is renamed. The interval test
    // checks for that before use.
    QComboBox* interval() const { return window->findChild<QComboBox*>(QStringLiteral("cboSlugInt")); }
    // A logger file outside the data folder.
    QString place(const QString& name, const QByteArray& bytes) const {
        const QString path = env.dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }
    // Chooses \"path\" in the file dialog and clicks the import image; \"inside\"
    // runs on the import window if it opens. True when it opened.
    bool import(const QString& path, const std::function<void(frmSlugData&)>& inside) {
        env.prompts.file(path);
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<frmSlugData*>(QApplication::activeModalWidget());
            if (!form)
                return;
            opened = true;
            inside(*form);
            if (form->isVisible())
                form->reject();
        });
        ui->imgAddSlugData->click();
        QApplication::processEvents();
        return opened;
    }
    // The marks as the grid model holds them, one char per file row.
    static std::vector<char> marks(const frmSlugData& form) { return form.model()->marks(); }
    static void clickMark(frmSlugData& form, int row) {
        QTableView* grid = form.ui()->MSFlexGrid1;
        // Scrolling first matters because visualRect is only useful for a cell inside the
        // viewport.
        const QModelIndex cell = form.model()->index(row, LoggerGridModel::kMarkColumn);
        grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    }
    // Counts every reading of the sensor through the window test's own query helper.
    int readings() const { return count(QStringLiteral("SELECT count(*) FROM \"150361001\"")); }
    // The time is pasted into the SQL. Callers pass only literal times.
    bool hasReading(const QString& time) const {
        return count(QStringLiteral("SELECT count(*) FROM \"150361001\" WHERE DateTimeKey = '150361001 ") + time +
                     QLatin1Char('\'')) == 1;
    }
};

// Only "150361001.txt" opens without a question. ".TXT" and "slug07.txt" first ask Yes/No with No
// as the default, and a queued Yes lets the window open.
TEST_F(LoggerImport, AFileNotNamedForTheSensorIsImportedOnlyWhenTheUserSaysSo) {
    start();
    toReadings();
    struct Case {
        const char* name;
        bool warns;
    };
    for (const Case& c : std::vector<Case>{{"150361001.txt", false}, {"150361001.TXT", true}, {"slug07.txt", true}}) {
        const QString path = place(QString::fromLatin1(c.name), fixtureBytes());
        env.prompts.clear();
        if (c.warns)
            env.prompts.answer(Answer::Yes);
        EXPECT_TRUE(import(path, [](frmSlugData&) {})) << c.name;
        const auto& calls = env.prompts.calls();
        // One call is just the file dialog. Two calls means the dialog and the warning.
        ASSERT_EQ(calls.size(), c.warns ? 2U : 1U) << c.name;
        EXPECT_EQ(calls[0].kind, ScriptedPrompts::Kind::OpenFile);
        if (c.warns) {
            EXPECT_EQ(calls[1].text, QStringLiteral("WARNING:\r\n") + QString::fromLatin1(c.name) +
                                         QStringLiteral(" is not a match for the current sensor of 150361001\r\n"
                                                        "Are you sure you want to append this data to the "
                                                        "database?\r\n\r\nThis may cause undesirable results "
                                                        "including corruption and loss of database"));
            EXPECT_EQ(calls[1].buttons, Buttons::YesNo);
            EXPECT_EQ(calls[1].icon, Icon::Exclamation);
            EXPECT_EQ(calls[1].title, QStringLiteral("Quellstone's ROCKVISOR"));
            EXPECT_EQ(calls[1].defaultButton, Answer::No);
        }
    }

    // No to the warning, or no file chosen: no window, nothing else asked.
    env.prompts.clear();
    // No answer is queued here, so the warning gets No. No window opens, and only the dialog and
    // the warning are recorded.
    EXPECT_FALSE(import(place(QStringLiteral("slug07.txt"), fixtureBytes()), [](frmSlugData&) {}));
    EXPECT_EQ(env.prompts.calls().size(), 2U);
    env.prompts.clear();
    // With no file chosen, only the dialog call is recorded, and nothing is read.
    env.prompts.cancelFile();
    ui->imgAddSlugData->click();
    EXPECT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_EQ(readings(), 0);
}

TEST_F(LoggerImport, AFileThatIsGoneOrCannotBeReadIsReported) {
    start();
    toReadings();
    // The path does not exist. The dialog is followed by an information message, and no window
    // opens.
    EXPECT_FALSE(import(env.dir.filePath(QStringLiteral("150361001.txt")), [](frmSlugData&) {}));
    ASSERT_EQ(env.prompts.calls().size(), 2U);
    EXPECT_EQ(env.prompts.calls()[1].text, QStringLiteral("There was no data found for this sensor."));
    EXPECT_EQ(env.prompts.calls()[1].icon, Icon::Information);

    // Larger than any logger file (sparse: it takes no room on disk).
    const QString huge = env.dir.filePath(QStringLiteral("150361001.txt"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize extends the file to one byte past kLoggerFileLimit. The file is refused before
        // its contents are read.
        ASSERT_TRUE(f.resize(kLoggerFileLimit + 1));
    }
    env.prompts.clear();
    EXPECT_FALSE(import(huge, [](frmSlugData&) {}));
    ASSERT_EQ(env.prompts.calls().size(), 2U);
    EXPECT_TRUE(env.prompts.calls()[1].text.startsWith(
        QStringLiteral("The file 150361001.txt could not be read; nothing was imported.")));
    // The failure is also logged under the name of the click handler.
    EXPECT_TRUE(env.readLog().contains(QStringLiteral(" imgAddSlugData_Click")));
    // A refused read leaves no table behind in the shared state.
    EXPECT_FALSE(env.state->SlugData);
}

TEST_F(LoggerImport, TheWindowShowsTheFileWithOneReadingPerIntervalMarked) {
    start();
    toReadings();
    ASSERT_NE(interval(), nullptr);
    // The interval starts at 24, so the first open marks one reading per day.
    EXPECT_EQ(interval()->currentText(), QStringLiteral("24"));
    const QString path = place(QStringLiteral("150361001.txt"), fixtureBytes());
    EXPECT_TRUE(import(path, [&](frmSlugData& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Import DataFiles"));
        EXPECT_EQ(form.ui()->lblHeader->text(), QStringLiteral("Click to download textfile data to Sensor 150361001"));
        // Option 0 is the year-first layout, the one chosen when the window opens.
        EXPECT_TRUE(form.ui()->optDateFormat_0->isChecked());
        EXPECT_TRUE(form.ui()->cmdAppend->isEnabled());
        const LoggerGridModel& model = *form.model();
        ASSERT_EQ(model.rowCount(), 8);
        // Fifteen file fields plus the Append mark column.
        ASSERT_EQ(model.columnCount(), 16);
        const QStringList headings = QStringLiteral("Reading Date & Time|SLUG ID|Type ID|SensorNo|ChannelT|Channel1|"
                                                    "Channel2|Channel3|Channel4|Channel5|Channel6|Channel7|"
                                                    "Channel8|Channel9|Channel10|Append")
                                         .split(QLatin1Char('|'));
        QTableView* grid = form.ui()->MSFlexGrid1;
        // Widths follow the heading length. At 96 dpi, perCharacter is 120 * 96 / 1440 = 8, so
        // "Append" (6 characters) must be 48 pixels wide.
        const double perCharacter = 120.0 * grid->logicalDpiX() / 1440.0;
        for (int c = 0; c < 16; ++c) {
            EXPECT_EQ(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), headings[c]);
            EXPECT_EQ(grid->columnWidth(c), qRound(perCharacter * headings[c].size())) << c;
        }
        // The row without a valid time shows kNoTimeMarker in its date column.
        EXPECT_EQ(model.index(4, 0).data().toString(), kNoTimeMarker);
        // The grid shows the file's text as written, "21.47" and "0.000". Rounding happens only
        // when rows are stored.
        EXPECT_EQ(model.index(0, 4).data().toString(), QStringLiteral("21.47"));
        EXPECT_EQ(model.index(0, 10).data().toString(), QStringLiteral("0.000"));
        EXPECT_EQ(model.index(0, 11).data().toString(), QString());
        // The mark column shows no text. The mark is read through marks() instead.
        EXPECT_TRUE(model.index(0, 15).data(Qt::DisplayRole).toString().isEmpty());
        // Once a day: 06/28, 06/29 and 06/30 at midnight; never the row without a valid time.
        EXPECT_EQ(marks(form), marksOf({1, 0, 0, 1, 0, 0, 0, 1}));
    }));

    // The interval is read when the window opens. Changing it and importing again gives fresh
    // marks for eight hours.
    interval()->setCurrentText(QStringLiteral("8"));
    EXPECT_TRUE(import(path, [&](frmSlugData& form) { EXPECT_EQ(marks(form), marksOf({1, 1, 1, 1, 0, 1, 1, 1})); }));
    EXPECT_EQ(readings(), 0);
    EXPECT_FALSE(env.state->SlugData);  // released with the window
}

// Marks end on rows 0, 1 and 7, so three readings are stored. Row 3 (2015/06/29 00:00:00) was
// unmarked by hand and is absent.
TEST_F(LoggerImport, AppendingTakesTheMarkedRowsAndShowsTheReadingsAgain) {
    start();
    toReadings();
    const QString path = place(QStringLiteral("150361001.txt"), fixtureBytes());
    env.prompts.answer(Answer::Yes);
    EXPECT_TRUE(import(path, [&](frmSlugData& form) {
        // A click on a mark turns it over; a click elsewhere changes nothing.
        clickMark(form, 3);
        // Row 4 has no time. Two clicks turn its mark on and then off again, so it ends unmarked.
        clickMark(form, 4);
        clickMark(form, 4);
        QTableView* grid = form.ui()->MSFlexGrid1;
        // A click on column 1 is not on the mark column and must leave every mark as it was.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(form.model()->index(0, 1)).center());
        EXPECT_EQ(marks(form), marksOf({1, 0, 0, 0, 0, 0, 0, 1}));
        // The space bar turns over the mark of the current row.
        grid->setCurrentIndex(form.model()->index(1, 2));
        QTest::keyClick(grid, Qt::Key_Space);
        EXPECT_EQ(marks(form), marksOf({1, 1, 0, 0, 0, 0, 0, 1}));
        // Called directly. The Yes queued before import answers the question that follows.
        form.cmdAppend_Click();
        EXPECT_FALSE(form.isVisible());
    }));
    // The first text is the file dialog's, then the question, then the count of appended records.
    EXPECT_EQ(env.prompts.texts(), (QStringList{QStringLiteral("Import DataFiles"),
                                                QStringLiteral("All the checked data will be added to sensor:  "
                                                               "150361001 ?"),
                                                QStringLiteral("3 records appended to 150361001")}));
    EXPECT_EQ(env.prompts.calls()[1].buttons, Buttons::YesNo);
    EXPECT_EQ(readings(), 3);
    EXPECT_TRUE(hasReading(QStringLiteral("2015/06/28 00:00:00")));
    EXPECT_TRUE(hasReading(QStringLiteral("2015/06/28 08:00:00")));
    EXPECT_FALSE(hasReading(QStringLiteral("2015/06/29 00:00:00")));
    EXPECT_TRUE(hasReading(QStringLiteral("2015/06/30 00:00:00")));
    // Back on the readings panel, on the latest reading.
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("3 of 3"));
    EXPECT_EQ(ui->txtReadingID->text(), QStringLiteral("150361001 2015/06/30 00:00:00"));
    EXPECT_EQ(ui->txtChannelT->text(), QStringLiteral("21.3"));
    EXPECT_EQ(ui->txtChannel_1->text(), QStringLiteral("12.15"));
}

// On the second run every marked row is already stored. Each key is reported on its own, and then
// the "No data" message follows.
TEST_F(LoggerImport, TheSameFileTwiceAppendsNothingTheSecondTime) {
    start();
    toReadings();
    const QString path = place(QStringLiteral("150361001.txt"), fixtureBytes());
    env.prompts.answer(Answer::Yes);
    EXPECT_TRUE(import(path, [](frmSlugData& form) { form.cmdAppend_Click(); }));
    EXPECT_EQ(env.prompts.texts().last(), QStringLiteral("3 records appended to 150361001"));

    env.prompts.clear();
    env.prompts.answer(Answer::Yes);
    EXPECT_TRUE(import(path, [](frmSlugData& form) { form.cmdAppend_Click(); }));
    EXPECT_EQ(
        env.prompts.texts().mid(2),
        (QStringList{QStringLiteral("150361001 2015/06/28 00:00:00 is a duplicate reading and cannot be appended."),
                     QStringLiteral("150361001 2015/06/29 00:00:00 is a duplicate reading and cannot be appended."),
                     QStringLiteral("150361001 2015/06/30 00:00:00 is a duplicate reading and cannot be appended."),
                     QStringLiteral(" No data was found to append")}));
    EXPECT_EQ(readings(), 3);
}

// Fourteen hourly rows with a 1-hour interval, so all are marked and all are stored the first
// time.
TEST_F(LoggerImport, ManyDuplicatesAreReportedInOneMessage) {
    QByteArray bytes;
    for (int h = 0; h < 14; ++h)
        bytes += QStringLiteral("2015/06/30 %1:00:00,SLUG07,61,001,20.0,1,2,3,4,5,6\n")
                     .arg(h, 2, 10, QLatin1Char('0'))
                     .toUtf8();
    start();
    toReadings();
    interval()->setCurrentText(QStringLiteral("1"));
    const QString path = place(QStringLiteral("150361001.txt"), bytes);
    env.prompts.answer(Answer::Yes);
    EXPECT_TRUE(import(path, [](frmSlugData& form) { form.cmdAppend_Click(); }));
    EXPECT_EQ(env.prompts.texts().last(), QStringLiteral("14 records appended to 150361001"));

    env.prompts.clear();
    env.prompts.answer(Answer::Yes);
    EXPECT_TRUE(import(path, [](frmSlugData& form) { form.cmdAppend_Click(); }));
    const QStringList texts = env.prompts.texts();
    ASSERT_EQ(texts.size(), 4);
    // Past some count, duplicates are gathered into one message. It lists the first keys and then
    // "… and N more": fourteen keys with "4 more" leaves ten listed.
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("14 readings are already in the database and cannot be "
                                                   "appended:\r\n150361001 2015/06/30 00:00:00\r\n")))
        << qPrintable(texts[2]);
    EXPECT_TRUE(texts[2].endsWith(QStringLiteral("\r\n… and 4 more.")));
    EXPECT_EQ(texts[3], QStringLiteral(" No data was found to append"));
    EXPECT_EQ(readings(), 14);
}

TEST_F(LoggerImport, RowsWhoseDateCannotBeReadAreCountedAndNotAppended) {
    start();
    toReadings();
    const QString path = place(QStringLiteral("150361001.txt"), fixtureBytes());
    env.prompts.answer(Answer::Yes);
    EXPECT_TRUE(import(path, [&](frmSlugData& form) {
        // Marking the row without a time by hand does not store it. It is counted in the closing
        // message instead.
        form.MSFlexGrid1_Click(form.model()->index(4, LoggerGridModel::kMarkColumn));  // the row without a time
        form.cmdAppend_Click();
    }));
    EXPECT_EQ(env.prompts.texts().last(),
              QStringLiteral("3 records appended to 150361001\r\n1 row was not appended: the date and time "
                             "could not be read as YYYY/MM/DD."));
    EXPECT_EQ(readings(), 3);
}

// Year first reads none of these rows. Month first reads only "01/07/2015", as 7 January, because
// 30 is no month. Day first reads all three, and with a 24-hour interval the 14:00 row on the same
// day is not marked.
TEST_F(LoggerImport, TheDateLayoutReadsTheDatesAndMarksTheRows) {
    const QByteArray dayFirst = "30/06/2015 06:00:00,SLUG07,61,001,20.1,1,2,3,4,5,6\r\n"
                                "30/06/2015 14:00:00,SLUG07,61,001,20.2,1,2,3,4,5,6\r\n"
                                "01/07/2015 06:00:00,SLUG07,61,001,20.3,1,2,3,4,5,6\r\n";
    start();
    toReadings();
    env.prompts.answer(Answer::Yes);
    EXPECT_TRUE(import(place(QStringLiteral("150361001.txt"), dayFirst), [&](frmSlugData& form) {
        EXPECT_EQ(marks(form), marksOf({0, 0, 0}));  // not year first: nothing readable
        form.ui()->optDateFormat_2->setChecked(true);
        EXPECT_EQ(form.dateLayout(), DateLayout::MonthDayYear);
        EXPECT_EQ(marks(form), marksOf({0, 0, 1}));  // only "01/07/2015" is a month first
        form.ui()->optDateFormat_1->setChecked(true);
        EXPECT_EQ(form.dateLayout(), DateLayout::DayMonthYear);
        EXPECT_EQ(marks(form), marksOf({1, 0, 1}));
        form.cmdAppend_Click();
    }));
    // Two records are stored: 2015/06/30 06:00 and 2015/07/01 06:00.
    EXPECT_EQ(env.prompts.texts().last(), QStringLiteral("2 records appended to 150361001"));
    EXPECT_TRUE(hasReading(QStringLiteral("2015/06/30 06:00:00")));
    EXPECT_TRUE(hasReading(QStringLiteral("2015/07/01 06:00:00")));
}

// The days run from 08/06 to 19/06. Month first, only days 08 to 12 are valid months, so 5 rows
// read and 7 fail. Each of the 5 falls on a different day, so each is marked.
TEST_F(LoggerImport, TheWindowSaysWhatTheLayoutCannotReadAndKeepsTheMarksSetByHand) {
    // Twelve readings a day apart from 2015/06/08, written day first: the days
    // after the 12th cannot be read month first.
    QByteArray bytes;
    for (int k = 0; k < 12; ++k) {
        const QDate day = QDate(2015, 6, 8).addDays(k);
        bytes += day.toString(QStringLiteral("dd/MM/yyyy")).toLatin1() + " 06:00:00,SLUG07,61,001,20.1," +
                 QByteArray::number(k) + ",2,3,4,5,6\r\n";
    }
    start();
    toReadings();
    const QStringList sensorsBefore = dump(QStringLiteral("Sensors"));
    const QString path = place(QStringLiteral("150361001.txt"), bytes);
    env.prompts.answer(Answer::Yes);
    EXPECT_TRUE(import(path, [&](frmSlugData& form) {
        QLabel* note = form.ui()->lblLayoutNote;
        // Opened as YYYY/MM/DD: nothing can be read, and the window says which layout can.
        EXPECT_FALSE(note->isHidden());
        EXPECT_EQ(note->text(),
                  QStringLiteral("12 of 12 rows cannot be read as YYYY/MM/DD; DD/MM/YYYY reads them all."));
        QTest::mouseClick(form.ui()->optDateFormat_2, Qt::LeftButton);  // MM/DD/YYYY
        EXPECT_EQ(note->text(),
                  QStringLiteral("7 of 12 rows cannot be read as MM/DD/YYYY; DD/MM/YYYY reads them all."));
        EXPECT_EQ(marks(form), marksOf({1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}));  // 08/06 … 12/06 as months
        // Switching layouts recomputes the marks but keeps this one off. The marks that follow,
        // both day first and back to month first, show row 0 staying unmarked.
        clickMark(form, 0);                                                     // unmarked by hand
        QTest::mouseClick(form.ui()->optDateFormat_1, Qt::LeftButton);          // DD/MM/YYYY
        EXPECT_TRUE(note->isHidden());
        // Every row is marked again, except the one the user unmarked.
        EXPECT_EQ(marks(form), marksOf({0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
        QTest::mouseClick(form.ui()->optDateFormat_2, Qt::LeftButton);  // back to MM/DD/YYYY
        EXPECT_EQ(marks(form), marksOf({0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
        form.cmdAppend_Click();
    }));
    const QStringList texts = env.prompts.texts();
    ASSERT_EQ(texts.size(), 3);
    // The question says it again; the closing message counts every row not read.
    EXPECT_EQ(texts[1], QStringLiteral("All the checked data will be added to sensor:  150361001 ?\r\n\r\n"
                                       "7 of 12 rows cannot be read as MM/DD/YYYY; DD/MM/YYYY reads them all."));
    // Rows 1 to 4 are stored, read month first as 6 September to 6 December. The other seven rows
    // are counted as not read.
    EXPECT_EQ(texts[2], QStringLiteral("4 records appended to 150361001\r\n7 rows were not appended: the date "
                                       "and time could not be read as MM/DD/YYYY."));
    EXPECT_EQ(readings(), 4);
    EXPECT_TRUE(hasReading(QStringLiteral("2015/09/06 06:00:00")));  // 09/06 read month first, as chosen
    // Appending readings leaves the Sensors table exactly as it was.
    EXPECT_EQ(dump(QStringLiteral("Sensors")), sensorsBefore);
}

TEST_F(LoggerImport, ACancelledAppendAppendsNothing) {
    start();
    toReadings();
    env.prompts.answer(Answer::Yes);
    // The progress is cancelled at its first step. The message says nothing was appended, and the
    // count confirms it.
    env.progress.cancelAt(0);
    EXPECT_TRUE(import(place(QStringLiteral("150361001.txt"), fixtureBytes()),
                       [](frmSlugData& form) { form.cmdAppend_Click(); }));
    EXPECT_EQ(env.prompts.texts().last(),
              QStringLiteral("The import was cancelled; nothing was appended to sensor 150361001."));
    EXPECT_EQ(readings(), 0);
}

TEST_F(LoggerImport, AnEmptyFileShowsNoReadingsAndAppendsNothing) {
    start();
    toReadings();
    env.prompts.answer(Answer::Yes);
    EXPECT_TRUE(import(place(QStringLiteral("150361001.txt"), {}), [&](frmSlugData& form) {
        EXPECT_EQ(form.model()->rowCount(), 0);
        // With no rows, the first heading reads "No Readings".
        EXPECT_EQ(form.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                  QStringLiteral("No Readings"));
        form.cmdAppend_Click();
    }));
    EXPECT_EQ(env.prompts.texts().last(), QStringLiteral(" No data was found to append"));
    // The panel shows "0 of 0" after the empty append.
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("0 of 0"));
}

// No answer is queued, so the question gets No. The window closes, Append is disabled, and only
// two prompts are recorded.
TEST_F(LoggerImport, NoToTheQuestionClosesTheWindowWithoutAppending) {
    start();
    toReadings();
    const QString download = env.dataFolder() + QStringLiteral("/RV150361001.txt");
    writeFile(download, "downloaded");
    EXPECT_TRUE(import(place(QStringLiteral("150361001.txt"), fixtureBytes()), [&](frmSlugData& form) {
        form.cmdAppend_Click();  // the question gets its cautious answer, No
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(form.ui()->cmdAppend->isEnabled());
    }));
    EXPECT_EQ(env.prompts.texts().size(), 2);
    EXPECT_EQ(readings(), 0);
    // With nothing appended, the download file in the data folder is not moved to the backup
    // folder.
    EXPECT_EQ(readFile(download), QByteArray("downloaded"));  // nothing appended, nothing moved
}

// The refusal hits the 2015/06/30 insert. The message carries the database's own text "refused"
// under an exclamation icon. Nothing is stored, and the download file stays in place.
TEST_F(LoggerImport, AnAppendThatFailsPartWayIsReportedAndLeavesNothing) {
    env.refuse(QStringLiteral("150361001"), QStringLiteral("INSERT"), QStringLiteral("NEW.ReadingDate = '2015/06/30'"),
               QStringLiteral("refused"));
    start();
    toReadings();
    const QString download = env.dataFolder() + QStringLiteral("/RV150361001.txt");
    writeFile(download, "downloaded");
    env.prompts.answer(Answer::Yes);
    EXPECT_TRUE(import(place(QStringLiteral("150361001.txt"), fixtureBytes()),
                       [](frmSlugData& form) { form.cmdAppend_Click(); }));
    ASSERT_EQ(env.prompts.calls().size(), 3U);
    EXPECT_TRUE(env.prompts.calls()[2].text.startsWith(
        QStringLiteral("The readings could not be appended to sensor 150361001; nothing was "
                       "appended.\r\nrefused")));
    EXPECT_EQ(env.prompts.calls()[2].icon, Icon::Exclamation);
    // The log line joins the error text with the handler name.
    EXPECT_TRUE(env.readLog().contains(QStringLiteral("refused cmdAppend_Click")));
    EXPECT_EQ(readings(), 0);
    EXPECT_EQ(readFile(download), QByteArray("downloaded"));
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("0 of 0"));
}

// After a successful append, the sensor's download file in the data folder moves to backup under
// its dated name. The file chosen in the dialog is left untouched.
TEST_F(LoggerImport, AfterAppendingTheDownloadFileIsKeptInTheBackupFolder) {
    start();
    toReadings();
    const QString download = env.dataFolder() + QStringLiteral("/RV150361001.txt");
    writeFile(download, "downloaded");
    const QString path = place(QStringLiteral("150361001.txt"), fixtureBytes());
    env.prompts.answer(Answer::Yes);
    EXPECT_TRUE(import(path, [](frmSlugData& form) { form.cmdAppend_Click(); }));
    EXPECT_FALSE(QFile::exists(download));
    EXPECT_EQ(readFile(env.dataFolder() + QStringLiteral("/backup/RV150361001_2015-06-30.txt")),
              QByteArray("downloaded"));
    EXPECT_EQ(readFile(path), fixtureBytes());  // the chosen file is not touched
}

TEST_F(LoggerImport, TheReadingOnScreenIsStoredFirstAndShownAgainAfterwards) {
    {
        // This block closes its database handle before start(), so the window opens on the two
        // rows already written.
        auto db = env.open();
        db->exec("INSERT INTO \"150361001\" (DateTimeKey, ReadingDate, ReadingTime, FullDate, "
                 "Channel1) VALUES "
                 "('150361001 2015/06/01 08:00:00', '2015/06/01', '08:00:00', '2015-06-01 "
                 "08:00:00', '1.00'),"
                 "('150361001 2015/06/02 08:00:00', '2015/06/02', '08:00:00', '2015-06-02 "
                 "08:00:00', '2.00')");
    }
    start();
    toReadings();
    window->readings().imgFirst_Click();
    // The reading on screen is edited to "4". The import stores it first, as "4.00", and then
    // appends the fixture's three marked rows, giving five readings.
    ui->txtChannel_2->setText(QStringLiteral("4"));
    env.prompts.clear();
    env.prompts.answer(Answer::Yes);
    EXPECT_TRUE(import(place(QStringLiteral("150361001.txt"), fixtureBytes()),
                       [](frmSlugData& form) { form.cmdAppend_Click(); }));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"150361001\" WHERE Channel2 = '4.00'")), 1);
    EXPECT_EQ(readings(), 5);
    // After the import, the panel returns to the reading that was on screen, not the latest one.
    EXPECT_EQ(ui->txtReadingID->text(), QStringLiteral("150361001 2015/06/01 08:00:00"));
    EXPECT_EQ(ui->txtRcount->text(), QStringLiteral("1 of 5"));

    // A value that cannot be stored stops the import before the file is chosen.
    ui->txtChannel_3->setText(QStringLiteral("1.2.3"));
    env.prompts.clear();
    ui->imgAddSlugData->click();
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_EQ(env.prompts.calls()[0].kind, ScriptedPrompts::Kind::Message);
    EXPECT_EQ(readings(), 5);
}

}  // namespace
