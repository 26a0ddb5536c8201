// The command-line companion run as a process on a data folder of its own:
// the status of every sensor for a scheduled job, and the check of the database.

#include "platform/SingleInstance.h"
#include "store/Monitoring.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

using namespace rv;
using rv::test::TestEnv;

namespace {

struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

ToolRun tool(const TestEnv& env, QStringList args) {
    args << QStringLiteral("--data-folder") << env.dataFolder();
    QProcess p;
    p.setProgram(QStringLiteral(ROCKVISOR_TOOL));
    p.setArguments(args);
    p.start();
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

int keptSummaries(const TestEnv& env) {
    auto db = env.open();
    SQLite::Statement st(*db, "SELECT count(*) FROM SensorSummaries");
    return st.executeStep() ? st.getColumn(0).getInt() : -1;
}

TEST(ToolStatus, ListsEverySensorAndSaysByItsExitCodeWhenOneIsOverdueOrInAlarm) {
    TestEnv env;
    env.useDemoDatabase();
    // The demonstration's latest readings are of 2026-11-30; the site expects one a week.
    ToolRun r = tool(env, {QStringLiteral("status"), QStringLiteral("--today"), QStringLiteral("2026-12-01")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);  // the heading and four sensors
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("InstrumentID  Status")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("260361004     Destroyed")));
    EXPECT_EQ(keptSummaries(env), 4);  // made once, kept for the window and the next run

    r = tool(env, {QStringLiteral("status"), QStringLiteral("--today"), QStringLiteral("2026-12-20"),
                   QStringLiteral("--format"), QStringLiteral("csv")});
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.out.contains(QStringLiteral("\n260361001,Overdue,Level 1040,Drift 12 North,181,2026-11-30,20,")));

    // A level crossed: alarm, whatever the date.
    {
        auto db = env.open();
        TriggerLevels site;
        site.alarmDisp = 2.0;
        writeSiteLevels(*db, site);
    }
    r = tool(env, {QStringLiteral("status"), QStringLiteral("--today"), QStringLiteral("2026-12-01"),
                   QStringLiteral("--format"), QStringLiteral("json")});
    EXPECT_EQ(r.code, 3);
    const QJsonArray sensors = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(sensors.size(), 4);
    EXPECT_EQ(sensors[1].toObject().value(QStringLiteral("InstrumentID")).toString(), QStringLiteral("260361002"));
    EXPECT_EQ(sensors[1].toObject().value(QStringLiteral("Status")).toString(), QStringLiteral("Alarm"));
    EXPECT_EQ(sensors[1].toObject().value(QStringLiteral("DispMm")).toString(), QStringLiteral("2.64"));
}

TEST(ToolStatus, WritesNothingWhileTheWindowRunsOnTheFolderAndRefusesWhatItCannotRead) {
    TestEnv env;
    env.useDemoDatabase();
    {
        SingleInstance window(env.folders.companyFolder);
        ASSERT_TRUE(window.acquire());
        const ToolRun r =
            tool(env, {QStringLiteral("status"), QStringLiteral("--today"), QStringLiteral("2026-12-01")});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(keptSummaries(env), 0);
    }
    EXPECT_EQ(tool(env, {QStringLiteral("status"), QStringLiteral("--format"), QStringLiteral("xml")}).code, 2);
    EXPECT_EQ(tool(env, {QStringLiteral("status"), QStringLiteral("--today"), QStringLiteral("01/12/2026")}).code, 2);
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
    EXPECT_TRUE(r.out.contains(QStringLiteral(": 4 sensors\nno problem found\n"))) << r.out.toStdString();
    {
        auto db = env.open();
        db->exec("DROP TABLE \"260361003\"");
        db->exec("ALTER TABLE \"260361001\" DROP COLUMN Load3");
    }
    r = tool(env, {QStringLiteral("check")});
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
    const ToolRun r = tool(env, {QStringLiteral("backup"), QStringLiteral("--today"), QStringLiteral("2026-12-13")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QString file = env.dataFolder() + QStringLiteral("/MPBXbackup/MPBXbackup_2026-12-13.mdb");
    EXPECT_EQ(r.out.trimmed(), QDir::toNativeSeparators(file));
    ASSERT_TRUE(QFileInfo::exists(file));
    SQLite::Database copy(file.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement st(copy, "SELECT count(*) FROM Sensors");
    ASSERT_TRUE(st.executeStep());
    EXPECT_EQ(st.getColumn(0).getInt(), 4);

    QFile::remove(env.databasePath());
    const ToolRun missing = tool(env, {QStringLiteral("backup")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("there is no database")));
}

}  // namespace
