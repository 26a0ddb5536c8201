// The command-line companion run as a process on a data folder of its own:
// the status of every sensor for a scheduled job, and the check of the database.

#include "platform/SingleInstance.h"
#include "store/FileDatabase.h"
#include "store/Monitoring.h"
#include "store/SqlStatement.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

using namespace rv;
using rv::test::TestEnv;

namespace {

// The result of one run of the tool: its exit code and both output streams decoded as UTF-8.
// Across these tests 0 means success, 1 a refusal or failure at run time, 2 a bad command line,
// and 3 (status only) a sensor that is overdue or in alarm.
struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

// The list is taken by value, so the appended --data-folder pair never changes the caller's list
// and each run works only on this environment's folder. The call blocks for up to 60 seconds; a
// timeout is recorded as a test failure, but the function still returns whatever the process
// reports.
ToolRun tool(const TestEnv& env, QStringList args) {
    args << QStringLiteral("--data-folder") << env.dataFolder();
    QProcess p;
    p.setProgram(QStringLiteral(ROCKVISOR_TOOL));
    p.setArguments(args);
    p.start();
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Counts rows in SensorSummaries through a new connection. Returns -1 when the query yields no
// row, so a failed count is not mistaken for zero.
int keptSummaries(const TestEnv& env) {
    auto db = env.open();
    SqlStatement st(*db, "SELECT count(*) FROM SensorSummaries");
    return st.step() ? st.integer(0) : -1;
}

TEST(ToolStatus, ListsEverySensorAndSaysByItsExitCodeWhenOneIsOverdueOrInAlarm) {
    TestEnv env;
    env.useDemoDatabase();
    // The demonstration's latest readings are of 2026-11-30; the site expects one a week.
    ToolRun r = tool(env, {QStringLiteral("status"), QStringLiteral("--today"), QStringLiteral("2026-12-01")});
    // The date given is just after the newest readings, which is within the weekly interval, so
    // nothing is overdue and the exit code is 0.
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Blank lines are skipped, so the count is exactly the heading plus one line per sensor.
    ASSERT_EQ(lines.size(), 5);  // the heading and four sensors
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("InstrumentID  Status")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("260361004     Destroyed")));
    // A status run made while no window holds the folder stores one summary per sensor. The next
    // test shows that a held lock leaves this table empty.
    EXPECT_EQ(keptSummaries(env), 4);  // made once, kept for the window and the next run

    // The later date puts every latest reading past the weekly interval, so the run reports
    // overdue sensors and exits with 3.
    r = tool(env, {QStringLiteral("status"), QStringLiteral("--today"), QStringLiteral("2026-12-20"),
                   QStringLiteral("--format"), QStringLiteral("csv")});
    EXPECT_EQ(r.code, 3);
    // The leading newline anchors the match to the start of a data line, so a match inside the
    // header or another row cannot satisfy it.
    EXPECT_TRUE(r.out.contains(QStringLiteral("\n260361001,Overdue,Level 1040,Drift 12 North,181,2026-11-30,20,")));

    // A level crossed: alarm, whatever the date.
    {
        // The braces close this connection before the next run of the tool. Only alarmDisp is set;
        // every other site level keeps its default.
        auto db = env.open();
        TriggerLevels site;
        site.alarmDisp = 2.0;
        writeSiteLevels(*db, site);
    }
    r = tool(env, {QStringLiteral("status"), QStringLiteral("--today"), QStringLiteral("2026-12-01"),
                   QStringLiteral("--format"), QStringLiteral("json")});
    // The date is the same one that gave exit 0 above, so the alarm alone raises the code to 3.
    EXPECT_EQ(r.code, 3);
    const QJsonArray sensors = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(sensors.size(), 4);
    // The JSON array keeps the same sensor order as the table, so index 1 is the second sensor.
    // DispMm is compared as a string, not a number.
    EXPECT_EQ(sensors[1].toObject().value(QStringLiteral("InstrumentID")).toString(), QStringLiteral("260361002"));
    EXPECT_EQ(sensors[1].toObject().value(QStringLiteral("Status")).toString(), QStringLiteral("Alarm"));
    EXPECT_EQ(sensors[1].toObject().value(QStringLiteral("DispMm")).toString(), QStringLiteral("2.64"));
}

TEST(ToolStatus, WritesNothingWhileTheWindowRunsOnTheFolderAndRefusesWhatItCannotRead) {
    TestEnv env;
    env.useDemoDatabase();
    {
        // Holding the SingleInstance lock on the company folder makes the tool see the window as
        // running on this folder.
        SingleInstance window(env.folders.companyFolder);
        ASSERT_TRUE(window.acquire());
        const ToolRun r =
            tool(env, {QStringLiteral("status"), QStringLiteral("--today"), QStringLiteral("2026-12-01")});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        // Status still answers with exit 0, but it stores no summaries while the lock is held.
        EXPECT_EQ(keptSummaries(env), 0);
    }
    // An unknown format and a date that is not written year-month-day are command-line errors
    // (code 2), refused before any database work.
    EXPECT_EQ(tool(env, {QStringLiteral("status"), QStringLiteral("--format"), QStringLiteral("xml")}).code, 2);
    EXPECT_EQ(tool(env, {QStringLiteral("status"), QStringLiteral("--today"), QStringLiteral("01/12/2026")}).code, 2);
    // The database is removed last because every earlier step needs it. A missing database is a
    // run-time failure (code 1) with a message on stderr.
    QFile::remove(env.databasePath());
    const ToolRun missing = tool(env, {QStringLiteral("status")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("there is no database"))) << missing.err.toStdString();
}

TEST(ToolCheck, NamesEverySensorWithoutItsReadingTableOrColumns) {
    TestEnv env;
    env.useDemoDatabase();
    ToolRun r = tool(env, {QStringLiteral("check")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // On the untouched demonstration database, check counts the four sensors, reports no problem
    // and exits with 0.
    EXPECT_TRUE(r.out.contains(QStringLiteral(": 4 sensors\nno problem found\n"))) << r.out.toStdString();
    {
        auto db = env.open();
        // Sensor ids start with digits, so as table names they must be quoted in SQL. One sensor
        // loses its whole reading table and another loses a single column, which gives exactly two
        // problems.
        db->exec("DROP TABLE \"260361003\"");
        db->exec("ALTER TABLE \"260361001\" DROP COLUMN Load3");
    }
    r = tool(env, {QStringLiteral("check")});
    // Each problem is printed on stdout and the total goes to stderr; any problem makes the exit
    // code 1.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("problem: the reading table of sensor 260361001 lacks Load3\n")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("problem: sensor 260361003 has no reading table\n")));
    EXPECT_TRUE(r.err.contains(QStringLiteral("2 problem(s) found")));
}

}  // namespace

namespace {

TEST(ToolBackup, MakesTheDaysBackupAsTheUtilitiesTabDoesAndPrintsItsFile) {
    TestEnv env;
    env.useDemoDatabase();
    // The backup file is named after the --today date and placed in MPBXbackup under the data
    // folder. Stdout holds only its path, written with native separators.
    const ToolRun r = tool(env, {QStringLiteral("backup"), QStringLiteral("--today"), QStringLiteral("2026-12-13")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QString file = env.dataFolder() + QStringLiteral("/MPBXbackup/MPBXbackup_2026-12-13.mdb");
    EXPECT_EQ(r.out.trimmed(), QDir::toNativeSeparators(file));
    ASSERT_TRUE(QFileInfo::exists(file));
    // Opening the copy read-only and finding all four sensors shows the backup is a usable
    // database, not just a file with the right name.
    FileDatabase copy(file, FileDatabase::Mode::ReadOnly);
    SqlStatement st(copy, "SELECT count(*) FROM Sensors");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.integer(0), 4);

    // Without a database the backup is refused with code 1, like status.
    QFile::remove(env.databasePath());
    const ToolRun missing = tool(env, {QStringLiteral("backup")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("there is no database")));
}

}  // namespace

namespace {

// ASSERT_TRUE inside a void helper returns only from the helper, so the calling test goes on and
// fails later on the missing file. The file is closed when f is destroyed.
void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Counts the readings of one sensor; the id is quoted as the table name. Returns -1 when the query
// yields no row.
int readingCount(const TestEnv& env, const char* id) {
    auto db = env.open();
    SqlStatement st(*db, std::string("SELECT count(*) FROM \"") + id + "\"");
    return st.step() ? st.integer(0) : -1;
}

// Three logger lines on consecutive days, each with its timestamp written year-first. The fifth
// field is read as ChannelT and the sixth as Channel1, as the query below shows for the second
// line. Every line ends in a newline, so splitting on newlines gives three lines and an empty
// tail.
const QByteArray kThreeDays = "2026/12/01 08:00:00,SLUG07,61,001,19.5,12.50,15.90,19.40,22.80,26.30,0.000\n"
                              "2026/12/02 08:00:00,SLUG07,61,001,19.6,12.51,15.91,19.41,22.81,26.31,0.000\n"
                              "2026/12/03 08:00:00,SLUG07,61,001,19.7,12.52,15.92,19.42,22.82,26.32,0.000\n";

TEST(ToolImport, AppendsALoggerFileAsTheWindowDoesAndKeepsTheFile) {
    TestEnv env;
    env.useDemoDatabase();
    const int before = readingCount(env, "260361001");
    const QString file = env.dataFolder() + QStringLiteral("/RV260361001.txt");
    writeFile(file, kThreeDays);
    // With --today the moved file's backup name carries that date, so its path below can be
    // predicted.
    ToolRun r = tool(env, {QStringLiteral("import"), QStringLiteral("260361001"), file, QStringLiteral("--today"),
                           QStringLiteral("2026-12-13")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("3 records appended to 260361001\n"));
    EXPECT_EQ(readingCount(env, "260361001"), before + 3);
    {
        auto db = env.open();
        // DateTimeKey is the sensor id, a space and the file's timestamp. The import splits the
        // timestamp into ReadingDate and ReadingTime and keeps the channel values as the file
        // wrote them ("19.6", not "19.60").
        SqlStatement st(*db, "SELECT ReadingDate, ReadingTime, ChannelT, Channel1, Plottemporal FROM "
                             "\"260361001\" WHERE DateTimeKey = '260361001 2026/12/02 08:00:00'");
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.string(0).toStdString(), "2026/12/02");
        EXPECT_EQ(st.string(1).toStdString(), "08:00:00");
        EXPECT_EQ(st.string(2).toStdString(), "19.6");
        EXPECT_EQ(st.string(3).toStdString(), "12.51");
        // Imported readings are put on the time graphs (Plottemporal 1).
        EXPECT_EQ(st.integer(4), 1);
    }
    // The download file went to backup/, as after an import in the window.
    EXPECT_FALSE(QFileInfo::exists(file));
    const QString kept = env.dataFolder() + QStringLiteral("/backup/RV260361001_2026-12-13.txt");
    ASSERT_TRUE(QFileInfo::exists(kept));

    // The same file again: every reading is a duplicate; nothing is appended.
    r = tool(env, {QStringLiteral("import"), QStringLiteral("260361001"), kept});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.startsWith(
        QStringLiteral("260361001 2026/12/01 08:00:00 is a duplicate reading and cannot be appended.\n")));
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("No data was found to append\n")));
    EXPECT_EQ(readingCount(env, "260361001"), before + 3);
}

TEST(ToolImport, RefusesALayoutThatCannotReadEveryRowAndWhileTheWindowRuns) {
    TestEnv env;
    env.useDemoDatabase();
    const int before = readingCount(env, "260361002");
    const QString file = env.dataFolder() + QStringLiteral("/days-first.txt");
    // Both rows are written day-first. With the default year-first layout neither row reads, so
    // the import refuses, names the layout that reads them all, and appends nothing.
    writeFile(file, "01/12/2026 08:00:00,SLUG07,61,002,19.5,12.50,15.90,19.40,22.80,26.30,0.000\n"
                    "13/12/2026 08:00:00,SLUG07,61,002,19.5,12.60,15.90,19.40,22.80,26.30,0.000\n");
    ToolRun r = tool(env, {QStringLiteral("import"), QStringLiteral("260361002"), file});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("2 of 2 rows cannot be read as YYYY/MM/DD; DD/MM/YYYY reads them all.")))
        << r.err.toStdString();
    EXPECT_EQ(readingCount(env, "260361002"), before);

    {
        SingleInstance window(env.folders.companyFolder);
        ASSERT_TRUE(window.acquire());
        // With the lock held and --wait 0, the tool does not wait for the window to close; it
        // refuses with code 1 and imports nothing, even though the layout is right.
        r = tool(env, {QStringLiteral("import"), QStringLiteral("260361002"), file, QStringLiteral("--layout"),
                       QStringLiteral("dmy"), QStringLiteral("--wait"), QStringLiteral("0")});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("nothing was imported"))) << r.err.toStdString();
        EXPECT_EQ(readingCount(env, "260361002"), before);
    }
    // Once the lock is released, the same command with the dmy layout appends both rows.
    r = tool(env, {QStringLiteral("import"), QStringLiteral("260361002"), file, QStringLiteral("--layout"),
                   QStringLiteral("dmy")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(readingCount(env, "260361002"), before + 2);
    // A sensor without a file is a command-line error (2). An unknown sensor is a run-time refusal
    // (1).
    EXPECT_EQ(tool(env, {QStringLiteral("import"), QStringLiteral("260361002")}).code, 2);
    EXPECT_EQ(tool(env, {QStringLiteral("import"), QStringLiteral("999"), file}).code, 1);
}

}  // namespace

namespace {

TEST(ToolImport, WatchImportsEachDroppedFileOnceItIsCompleteAndLogsIt) {
    TestEnv env;
    env.useDemoDatabase();
    const int before1 = readingCount(env, "260361001");
    const int before2 = readingCount(env, "260361002");
    const QString drop = env.dataFolder() + QStringLiteral("/drop");
    ASSERT_TRUE(QDir().mkpath(drop));

    // The watcher runs alongside the test and looks at the folder every second (--poll 1).
    // --stop-after 7 is what lets it end by itself within the 20 seconds waited below.
    QProcess watcher;
    watcher.setProgram(QStringLiteral(ROCKVISOR_TOOL));
    watcher.setArguments({QStringLiteral("import"), QStringLiteral("--watch"), drop, QStringLiteral("--poll"),
                          QStringLiteral("1"), QStringLiteral("--stop-after"), QStringLiteral("7"),
                          QStringLiteral("--data-folder"), env.dataFolder()});
    watcher.start();
    ASSERT_TRUE(watcher.waitForStarted());
    // The first file arrives whole.
    writeFile(drop + QStringLiteral("/RV260361001.txt"), kThreeDays);
    // The second is still being written for a few seconds: only the whole file counts.
    const QString growing = drop + QStringLiteral("/RV260361002.txt");
    // Splitting on newlines yields four parts, the last one empty; the loop writes only the first
    // three.
    const QList<QByteArray> lines = kThreeDays.split('\n');
    for (int i = 0; i < 3; ++i) {
        // The file is reopened for each line and grows over about 1.2 seconds, across more than
        // one poll. All three readings must still arrive, and the log must hold one entry per
        // file, so the watcher cannot have taken the file in pieces.
        QFile f(growing);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(lines[i] + '\n');
        f.close();
        QThread::msleep(400);  // more often than the watcher looks (every second)
    }
    // No signal is sent to the watcher; the wait relies on --stop-after ending it.
    ASSERT_TRUE(watcher.waitForFinished(20000));
    EXPECT_EQ(watcher.exitCode(), 0) << watcher.readAllStandardError().toStdString();

    EXPECT_EQ(readingCount(env, "260361001"), before1 + 3);
    EXPECT_EQ(readingCount(env, "260361002"), before2 + 3);
    QFile log(env.dataFolder() + QStringLiteral("/import.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList entries = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Exactly two log entries: each dropped file was imported, and logged, once.
    ASSERT_EQ(entries.size(), 2) << entries.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(entries[0].contains(QStringLiteral("RV260361001.txt (imported): 3 records appended to 260361001")));
    EXPECT_TRUE(entries[1].contains(QStringLiteral("RV260361002.txt (imported): 3 records appended to 260361002")));
}

}  // namespace

namespace {

// The comma-separated lines of a file, each split into its fields (no field here is quoted).
std::vector<QStringList> csvLines(const QString& path) {
    // EXPECT rather than ASSERT: an unreadable file fails the test and yields an empty list.
    // Trimming drops a trailing carriage return, and blank lines are skipped.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    std::vector<QStringList> lines;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            lines.push_back(QString::fromUtf8(line.trimmed()).split(QLatin1Char(',')));
    return lines;
}

TEST(ToolExport, WritesTheDatasheetAndTheComputedValuesThePassStores) {
    TestEnv env;
    env.useDemoDatabase();
    const char* id = "260361002";
    {
        // Values left by an earlier pass must not be exported as they are:
        // the pass runs first. One reading is taken off the time graphs.
        auto db = env.open();
        // The 999 values mimic results left by an earlier pass. Since the export must run the pass
        // first, no exported value may equal 999. The reading taken off the time graphs must
        // export with empty computed cells.
        db->exec("UPDATE \"260361002\" SET Disp1 = 999, Load1 = 999");
        db->exec("UPDATE \"260361002\" SET Plottemporal = 0 WHERE ReadingDate = '2026/07/01'");
    }
    const QString csv = env.dataFolder() + QStringLiteral("/computed.csv");
    ToolRun r = tool(env, {QStringLiteral("export"), QLatin1String(id), QStringLiteral("--computed"),
                           QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--out"), csv});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("174 readings of sensor 260361002 with computed values")));

    const std::vector<QStringList> lines = csvLines(csv);
    // 174 readings plus the header.
    ASSERT_EQ(lines.size(), 175u);  // the header and every reading
    const QStringList& header = lines[0];
    EXPECT_EQ(header[0], QStringLiteral("DateTime Key"));
    // indexOf returns -1 when a header is absent. disp1 above 9 places the computed columns after
    // the ten datasheet columns that the plain export writes (checked further down), and Load 5
    // must be the last column.
    const int disp1 = static_cast<int>(header.indexOf(QStringLiteral("Disp 1 (mm)")));
    const int load5 = static_cast<int>(header.indexOf(QStringLiteral("Load 5 (kN)")));
    ASSERT_GT(disp1, 9);
    ASSERT_EQ(load5, header.size() - 1);
    EXPECT_TRUE(header.contains(QStringLiteral("Strain 3 (mm/mm)")));

    // Every exported value is what the pass stored, row by row.
    auto db = env.open();
    // The fifteen computed columns are read in the order the export is expected to write them,
    // starting at Disp 1: Disp, then Stretch, then Load, each 1 to 5.
    SqlStatement st(*db, "SELECT DateTimeKey, Plottemporal, Disp1, Disp2, Disp3, Disp4, Disp5, Stretch1, "
                         "Stretch2, Stretch3, Stretch4, Stretch5, Load1, Load2, Load3, Load4, Load5 "
                         "FROM \"260361002\"");
    // Keyed by DateTimeKey. A reading off the time graphs stores nullopt in place of its fifteen
    // values, because the export leaves those cells empty.
    std::map<QString, std::vector<std::optional<double>>> stored;
    while (st.step()) {
        auto& row = stored[st.string(0)];
        const bool plotted = st.integer(1) != 0;
        for (int c = 2; c <= 16; ++c)
            row.push_back(plotted ? std::optional(st.number(c)) : std::nullopt);
    }
    int compared = 0;
    for (std::size_t l = 1; l < lines.size(); ++l) {
        const QStringList& f = lines[l];
        ASSERT_EQ(f.size(), header.size());
        // at() throws for a key found in the file but not in the table, and the exception fails
        // the test.
        const auto& row = stored.at(f[0]);
        for (int c = 0; c < 15; ++c) {
            const QString& cell = f[disp1 + c];
            if (!row[static_cast<std::size_t>(c)]) {
                EXPECT_TRUE(cell.isEmpty()) << f[0].toStdString();  // not on the time graphs: no values
                continue;
            }
            const double v = *row[static_cast<std::size_t>(c)];
            // The tolerance is relative above 1 and absolute below it. For example, v = 0.5 allows
            // 1e-9, while v = 2000 allows 2e-6.
            EXPECT_NEAR(cell.toDouble(), v, 1e-9 * std::max(1.0, std::abs(v))) << f[0].toStdString();
            EXPECT_NE(v, 999.0);
            ++compared;
        }
    }
    // Only plotted readings are compared: 173 readings times 15 columns makes 2595 cells.
    EXPECT_EQ(compared, 173 * 15);

    // The plain export: the datasheet's columns only, into the data folder's workbook.
    r = tool(env, {QStringLiteral("export"), QLatin1String(id)});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(env.dataFolder() + QStringLiteral("/Datasheet.xlsx")));
    r = tool(env, {QStringLiteral("export"), QLatin1String(id), QStringLiteral("--format"), QStringLiteral("csv"),
                   QStringLiteral("--out"), csv});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(csvLines(csv)[0].size(), 10);

    // Refusals name what is at fault.
    r = tool(env, {QStringLiteral("export"), QStringLiteral("260369999")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("there is no sensor 260369999"))) << r.err.toStdString();
    EXPECT_EQ(
        tool(env, {QStringLiteral("export"), QLatin1String(id), QStringLiteral("--format"), QStringLiteral("ods")})
            .code,
        2);
    // The lock stays held until the test ends. The computed export stores the pass's values, and
    // with --wait 0 it refuses while the window holds the folder.
    SingleInstance window(env.folders.companyFolder);
    ASSERT_TRUE(window.acquire());
    r = tool(env, {QStringLiteral("export"), QLatin1String(id), QStringLiteral("--computed"), QStringLiteral("--wait"),
                   QStringLiteral("0")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Rockvisor is open on"))) << r.err.toStdString();
}

TEST(ToolReport, WritesTheReportAsDocumentOrPdfWithItsCharts) {
    TestEnv env;
    env.useDemoDatabase();
    // The logo of the page header is delivered beside the database, which stays as it is.
    tool(env, {QStringLiteral("init")});
    ASSERT_TRUE(QFileInfo::exists(env.dataFolder() + QStringLiteral("/qslogo.jpg")));
    // --pdf writes SensorReport.pdf into the data folder and prints its path with native
    // separators.
    ToolRun r = tool(env, {QStringLiteral("report"), QStringLiteral("260361002"), QStringLiteral("--pdf")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString pdf = env.dataFolder() + QStringLiteral("/SensorReport.pdf");
    EXPECT_EQ(r.out.trimmed(), QDir::toNativeSeparators(pdf));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // Matching "/Type /Page" followed by a newline, a carriage return or a space counts page
    // objects but never "/Type /Pages". Three pages are the cover and two charts.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 3)
        << "the cover and one page per chart";
    EXPECT_TRUE(QFileInfo::exists(env.dataFolder() + QStringLiteral("/Temporal.jpg")));

    const QString docx = env.dataFolder() + QStringLiteral("/out/report.docx");
    // The test makes the out folder itself before asking the tool to write there.
    QDir().mkpath(env.dataFolder() + QStringLiteral("/out"));
    r = tool(env, {QStringLiteral("report"), QStringLiteral("260361002"), QStringLiteral("--out"), docx,
                   QStringLiteral("--no-length")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    QFile word(docx);
    ASSERT_TRUE(word.open(QIODevice::ReadOnly));
    // A .docx file is a ZIP archive, so its first bytes are "PK".
    EXPECT_TRUE(word.readAll().startsWith("PK"));

    // A sensor with too few plotted readings gets its report without the chart, and is told why.
    {
        auto db = env.open();
        // Taking the later readings off the time graphs leaves too few plotted points. The report
        // is still made with exit 0, and the reason goes to stderr.
        db->exec("UPDATE \"260361003\" SET Plottemporal = 0 WHERE ReadingDate > '2026/06/20'");
    }
    r = tool(env, {QStringLiteral("report"), QStringLiteral("260361003"), QStringLiteral("--no-length")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("You must have at least 2 readings to view the plot.")));

    // No logo, no report.
    QFile::remove(env.dataFolder() + QStringLiteral("/qslogo.jpg"));
    // With the logo removed, the report is refused with code 1 and the refusal names the sensor.
    r = tool(env, {QStringLiteral("report"), QStringLiteral("260361002")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("no report of sensor 260361002"))) << r.err.toStdString();
}

TEST(ToolCommands, EveryCommandAnswersHelpAndTheToolLinksNoWidgets) {
    TestEnv env;
    // Each command answers --help with exit 0 and a usage line that starts with its own name.
    for (const char* command : {"init", "status", "check", "import", "export", "report", "backup"}) {
        const ToolRun r = tool(env, {QLatin1String(command), QStringLiteral("--help")});
        EXPECT_EQ(r.code, 0) << command;
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("usage: rockvisor-tool ") + QLatin1String(command))) << command;
    }
    // An unknown command is a command-line error (2).
    EXPECT_EQ(tool(env, {QStringLiteral("frobnicate")}).code, 2);

    // ldd lists the shared libraries the tool loads. QtCore must be among them and QtWidgets must
    // not, so the tool runs without the widget library.
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(ROCKVISOR_TOOL)});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QString libraries = QString::fromUtf8(ldd.readAllStandardOutput());
    EXPECT_TRUE(libraries.contains(QStringLiteral("libQt6Core"))) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QStringLiteral("libQt6Widgets"))) << libraries.toStdString();
}

}  // namespace
