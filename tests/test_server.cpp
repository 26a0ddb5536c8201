// The shared database on a PostgreSQL server: where the program finds it,
// and the program's tables there — made on an empty database with the
// columns of the database file, at the same precision, and never over
// tables that are not the program's or that a newer program wrote. Each
// test has a database of its own on a server the tests start themselves.

#include "platform/Errors.h"
#include "platform/SingleInstance.h"
#include "store/DatabaseUrl.h"
#include "store/Delivery.h"
#include "store/FileDatabase.h"
#include "store/Schema.h"
#include "store/ServerBackup.h"
#include "store/ServerMigration.h"
#include "store/ServerSchema.h"
#include "store/SqlStatement.h"
#include "support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rv;
using rv::test::TestDatabase;

namespace {

TEST(ServerUrl, TheArgumentsComeFirstThenTheDataFoldersConfiguration) {
    QTemporaryDir folder;
    const QString url = QStringLiteral("postgresql://mine@db.site/rockvisor");
    const auto configure = [&](const char* content) {
        QFile config(QDir(folder.path()).filePath(kConfigFileName));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(content);
    };
    EXPECT_EQ(serverUrlOf({QStringLiteral("rockvisor")}, folder.path()), QString());  // no file: the database file
    EXPECT_EQ(serverUrlOf({QStringLiteral("x"), QStringLiteral("--database"), url}, folder.path()), url);
    EXPECT_EQ(serverUrlOf({QStringLiteral("x"), QStringLiteral("--database=") + url}, folder.path()), url);
    configure("# the office's server\n\n  database = postgres://office@10.0.0.5/mine  \n");
    EXPECT_EQ(serverUrlOf({QStringLiteral("x")}, folder.path()), QStringLiteral("postgres://office@10.0.0.5/mine"));
    EXPECT_EQ(serverUrlOf({QStringLiteral("x"), QStringLiteral("--database"), url}, folder.path()), url);
    configure("# nothing set\n");
    EXPECT_EQ(serverUrlOf({QStringLiteral("x")}, folder.path()), QString());

    // What cannot be meant is refused, named.
    EXPECT_THROW(serverUrlOf({QStringLiteral("x"), QStringLiteral("--database")}, folder.path()), RvError);
    EXPECT_THROW(
        serverUrlOf({QStringLiteral("x"), QStringLiteral("--database"), QStringLiteral("/srv/db")}, folder.path()),
        RvError);
    configure("database = mysql://other/db\n");
    try {
        serverUrlOf({QStringLiteral("x")}, folder.path());
        ADD_FAILURE() << "a configuration line that names no server was taken";
    } catch (const RvError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("line 1"))) << e.what();
    }
    EXPECT_EQ(shownUrl(QStringLiteral("postgresql://ann:s3cret@db/rv")), QStringLiteral("postgresql://ann:***@db/rv"));
    EXPECT_EQ(shownUrl(QStringLiteral("postgresql://db/rv?user=ann&Password=s3cret&sslmode=require")),
              QStringLiteral("postgresql://db/rv?user=ann&Password=***&sslmode=require"));
    EXPECT_EQ(shownUrl(url), url);
}

TEST(ServerSql, TheProgramsParametersAreNumberedForTheServer) {
    struct Case {
        const char* sql;
        const char* numbered;
        int parameters;
    };
    for (const Case& c : {Case{"SELECT 1", "SELECT 1", 0}, Case{"a = ? AND b = ?", "a = $1 AND b = $2", 2},
                          Case{"_rowid_ BETWEEN ?1 AND ?2", "_rowid_ BETWEEN $1 AND $2", 2},
                          Case{"x = ?2 OR y = ?", "x = $2 OR y = $3", 3},
                          Case{"note = '?' AND \"odd?\" = ?", "note = '?' AND \"odd?\" = $1", 1}}) {
        const NumberedSql n = numberedParameters(c.sql);
        EXPECT_EQ(n.text, c.numbered) << c.sql;
        EXPECT_EQ(n.parameters, c.parameters) << c.sql;
    }
}

// The columns of a table on the server, in order, with their types.
std::vector<std::pair<QString, QString>> serverColumns(ServerDatabase& db, const QString& table) {
    std::vector<std::pair<QString, QString>> columns;
    SqlStatement st(db, "SELECT column_name, data_type FROM information_schema.columns WHERE table_name = ? ORDER BY "
                        "ordinal_position");
    st.bind(1, table.toLower());
    while (st.step())
        columns.emplace_back(st.string(0), st.string(1));
    return columns;
}

TEST(ServerSchema, AnEmptyDatabaseGetsTheFileTablesColumnsAtTheSamePrecision) {
    TestDatabase database;
    ServerDatabase db(database.url());
    EXPECT_EQ(serverSchemaVersion(db), 0);
    EXPECT_EQ(ensureServerSchema(db), SchemaOutcome::Created);
    EXPECT_EQ(serverSchemaVersion(db), kServerSchemaVersion);

    const auto typeOf = [](const QString& fileType) {
        return fileType.startsWith(QStringLiteral("TEXT"))      ? QStringLiteral("text")
               : fileType.startsWith(QStringLiteral("REAL"))    ? QStringLiteral("double precision")
               : fileType.startsWith(QStringLiteral("INTEGER")) ? QStringLiteral("bigint")
                                                                : fileType;
    };
    const std::pair<QString, QString> version = {QStringLiteral("row_version"), QStringLiteral("bigint")};
    const std::pair<QString, QString> writer = {QStringLiteral("changed_by"), QStringLiteral("text")};
    std::vector<TableDef> tables = programTables();
    for (const auto& more : {settingsTables(), keptTables()})
        tables.insert(tables.end(), more.begin(), more.end());
    for (const TableDef& table : tables) {
        SCOPED_TRACE(table.name.toStdString());
        std::vector<std::pair<QString, QString>> expected;
        for (const ColumnDef& c : table.columns)
            expected.emplace_back(c.name.toLower(), typeOf(c.type));
        if (table.name == kTemplateTable || table.name == QStringLiteral("Sensors")) {
            expected.push_back(version);
            expected.push_back(writer);
        }
        expected.emplace_back(QStringLiteral("_rowid_"), QStringLiteral("bigint"));
        EXPECT_EQ(serverColumns(db, table.name), expected);
        // The program sees its own columns, spelt its way.
        QStringList own;
        for (const ColumnDef& c : table.columns)
            own << c.name;
        EXPECT_EQ(db.columnsOf(table.name), own);
    }

    // Numbers keep every digit a double holds; each write records the writer.
    SqlStatement sensor(db, "INSERT INTO Sensors (InstrumentID, Eval, Recess) VALUES ('260361001', ?, ?)");
    sensor.bind(1, 0.1 + 0.2);
    sensor.bind(2, 1e-300);
    sensor.exec();
    SqlStatement row(db, "SELECT Eval, Recess, row_version, changed_by FROM Sensors");
    ASSERT_TRUE(row.step());
    EXPECT_EQ(row.number(0), 0.1 + 0.2);
    EXPECT_EQ(row.number(1), 1e-300);
    EXPECT_EQ(row.integer(2), 1);
    EXPECT_EQ(row.string(3), db.user());
    EXPECT_FALSE(row.step());
    // Also where the database is set to give numbers back shortened.
    const QString name = database.url().section(QLatin1Char('/'), 3).section(QLatin1Char('?'), 0, 0);
    db.exec(QStringLiteral("ALTER DATABASE %1 SET extra_float_digits = -3").arg(name));
    ServerDatabase later(database.url());
    EXPECT_EQ(later.queryValue("SELECT Eval FROM Sensors").toDouble(), 0.1 + 0.2);

    // Each sensor's readings in a table of its own, keyed by DateTimeKey, with
    // the template's columns and the date index.
    for (const char* id : {"260361001", "260361002"})
        createReadingTable(db, QLatin1String(id));
    EXPECT_EQ(db.columnsOf(QStringLiteral("260361001")), db.columnsOf(kTemplateTable));
    EXPECT_EQ(db.userTables().filter(QRegularExpression(QStringLiteral("^[0-9]{9}$"))),
              QStringList({QStringLiteral("260361001"), QStringLiteral("260361002")}));
    EXPECT_EQ(db.queryValue("SELECT count(*) FROM pg_indexes WHERE tablename = '260361001' AND indexdef LIKE "
                            "'%(fulldate NULLS FIRST, _rowid_)'")
                  .toInt(),
              1);
    const QString key = QStringLiteral("2026/12/01 08:00:00");
    const auto insert = [&](const char* id) {
        SqlStatement st(
            db, QStringLiteral("INSERT INTO \"%1\" (DateTimeKey, FullDate) VALUES (?, ?)").arg(QLatin1String(id)));
        st.bind(1, key);
        st.bind(2, "2026-12-01 08:00:00");
        st.exec();
    };
    insert("260361001");
    insert("260361002");
    try {
        insert("260361001");
        ADD_FAILURE() << "a second reading with the same key was stored";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.number(), DatabaseError::kConstraint);
    }

    // Made once: a second start finds the tables as they are, rows and all.
    EXPECT_EQ(ensureServerSchema(db), SchemaOutcome::Current);
    EXPECT_EQ(db.queryValue("SELECT count(*) FROM \"260361001\"").toInt(), 1);
    // The site's levels start as a new database file's do: a reading every 7 days.
    EXPECT_EQ(db.queryValue("SELECT ReadingInterval FROM SiteLevels WHERE SiteID = 1").toDouble(), 7.0);
    EXPECT_THROW(db.exec(QStringLiteral("INSERT INTO \"sitelevels\" (\"siteid\") VALUES (2)")), DatabaseError);
}

TEST(ServerSchema, OfTwoEditsOfOneSensorTheSecondFindsAnotherVersion) {
    TestDatabase database;
    ServerDatabase first(database.url());
    ASSERT_EQ(ensureServerSchema(first), SchemaOutcome::Created);
    first.exec(QStringLiteral("INSERT INTO \"sensors\" (\"instrumentid\", \"level\") VALUES ('260361001', "
                              "'Level 1040')"));
    ServerDatabase second(database.url());
    // Both show the sensor at version 1; each saves only what is still at the version it showed.
    const auto save = [](Database& db, const char* level) {
        SqlStatement st(db, "UPDATE Sensors SET Level = ? WHERE InstrumentID = '260361001' AND row_version = 1 "
                            "RETURNING row_version");
        st.bind(1, level);
        return st.step() ? st.integer(0) : 0;
    };
    EXPECT_EQ(save(first, "Level 1115"), 2);
    EXPECT_EQ(save(second, "Level 980"), 0);
    SqlStatement now(second, "SELECT Level, row_version, changed_by FROM Sensors");
    ASSERT_TRUE(now.step());
    EXPECT_EQ(now.string(0), QStringLiteral("Level 1115"));
    EXPECT_EQ(now.integer(1), 2);
    EXPECT_EQ(now.string(2), first.user());

    // A reading's version counts the same way, whoever writes it.
    createReadingTable(first, QStringLiteral("260361001"));
    const long long changes = second.tableChanges(QStringLiteral("260361001"));
    first.exec("INSERT INTO \"260361001\" (DateTimeKey, Channel1) VALUES ('2026/12/01 08:00:00', 12.00)");
    second.exec("UPDATE \"260361001\" SET Channel1 = 12.50");
    second.exec("UPDATE \"260361001\" SET Channel1 = 12.75");
    EXPECT_EQ(first.queryValue("SELECT row_version FROM \"260361001\"").toInt(), 3);
    // Every writer's change of a table is counted, seen by every connection.
    EXPECT_EQ(first.tableChanges(QStringLiteral("260361001")), changes + 3);
    EXPECT_EQ(second.tableChanges(QStringLiteral("260361001")), changes + 3);
    // A table dropped and made again (its readings gone at once) is a change too.
    dropReadingTable(first, QStringLiteral("260361001"));
    createReadingTable(first, QStringLiteral("260361001"));
    EXPECT_GT(second.tableChanges(QStringLiteral("260361001")), changes + 3);
}

TEST(ServerTransactions, AFailedStatementLeavesNothingAndIsNoCommit) {
    TestDatabase database;
    ServerDatabase db(database.url());
    ASSERT_EQ(ensureServerSchema(db), SchemaOutcome::Created);
    {
        Transaction tx(db);
        EXPECT_THROW(db.begin(), DatabaseError);  // none within another
        db.exec("INSERT INTO Sensors (InstrumentID) VALUES ('260361001')");
        EXPECT_THROW(db.exec("INSERT INTO Sensors (InstrumentID) VALUES ('260361001')"), DatabaseError);
        EXPECT_THROW(tx.commit(), DatabaseError);
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.queryValue("SELECT count(*) FROM Sensors").toInt(), 0);

    // A statement's columns are known before it runs, without running it.
    SqlStatement add(db, "INSERT INTO Sensors (InstrumentID) VALUES (?) RETURNING InstrumentID, Level");
    ASSERT_EQ(add.columnCount(), 2);
    EXPECT_EQ(add.columnName(0), QStringLiteral("InstrumentID"));
    EXPECT_EQ(db.queryValue("SELECT count(*) FROM Sensors").toInt(), 0);
    add.bind(1, "260361001");
    ASSERT_TRUE(add.step());
    EXPECT_EQ(add.string(0), QStringLiteral("260361001"));
}

TEST(ServerSchema, EveryEngineerOfTheOwnersRoleUsesEveryTableWhoeverMadeIt) {
    TestDatabase database;
    {
        // The site's roles (roles belong to the whole server: made once).
        ServerDatabase admin(database.url());
        admin.exec("DO $$ BEGIN CREATE ROLE site_owner LOGIN; CREATE ROLE site_ann LOGIN IN ROLE site_owner; "
                   "CREATE ROLE site_bob LOGIN IN ROLE site_owner; EXCEPTION WHEN duplicate_object OR "
                   "unique_violation THEN NULL; END $$");
        const QString name = database.url().section(QLatin1Char('/'), 3).section(QLatin1Char('?'), 0, 0);
        admin.exec(QStringLiteral("ALTER DATABASE %1 OWNER TO site_owner").arg(name));
    }
    const auto as = [&](const char* user) {
        QString url = database.url();
        return url.replace(QStringLiteral("//rockvisor@"), QStringLiteral("//%1@").arg(QLatin1String(user)));
    };
    ServerDatabase owner(as("site_owner"));
    ASSERT_EQ(ensureServerSchema(owner), SchemaOutcome::Created);
    // Ann adds a sensor; its table is the owner's, and Bob may change its readings.
    ServerDatabase ann(as("site_ann"));
    createReadingTable(ann, QStringLiteral("260361001"));
    ann.exec("INSERT INTO \"260361001\" (DateTimeKey, Channel1) VALUES ('260361001 2026/12/01 08:00:00', '12.00')");
    EXPECT_EQ(ann.queryValue("SELECT tableowner FROM pg_tables WHERE tablename = '260361001'").toString(),
              QStringLiteral("site_owner"));
    ServerDatabase bob(as("site_bob"));
    bob.exec("UPDATE \"260361001\" SET Channel1 = '12.50'");
    EXPECT_EQ(bob.queryValue("SELECT changed_by FROM \"260361001\"").toString(), QStringLiteral("site_bob"));
    EXPECT_EQ(bob.queryValue("SELECT row_version FROM \"260361001\"").toInt(), 2);
    bob.exec("INSERT INTO Sensors (InstrumentID) VALUES ('260361001')");
    EXPECT_EQ(ann.queryValue("SELECT count(*) FROM Sensors").toInt(), 1);

    // A backup Ann takes and restores leaves the tables the owner's: Bob goes on.
    QTemporaryDir folder;
    const QString dump = folder.filePath(QStringLiteral("MPBXbackup_2026-12-01.dump"));
    dumpServerDatabase(as("site_ann"), dump);
    bob.exec("DELETE FROM Sensors");
    restoreServerDatabase(ann, as("site_ann"), dump);
    EXPECT_EQ(ann.queryValue("SELECT count(*) FROM pg_tables WHERE schemaname = 'public' AND tableowner <> "
                             "'site_owner'")
                  .toInt(),
              0);
    EXPECT_EQ(bob.queryValue("SELECT count(*) FROM Sensors").toInt(), 1);
    bob.exec("UPDATE \"260361001\" SET Channel1 = '12.75'");
    createReadingTable(bob, QStringLiteral("260361002"));
}

TEST(ServerSchema, AUserWhoMayNotChangeEveryRowIsToldSo) {
    TestDatabase database;
    ServerDatabase owner(database.url());
    ASSERT_EQ(ensureServerSchema(owner), SchemaOutcome::Created);
    EXPECT_EQ(writeProblem(owner), std::nullopt);
    // (Roles belong to the whole server, which other tests share: each made once, by whichever test asks first.)
    for (const char* user : {"site_viewer", "site_adder"})
        owner.exec(QStringLiteral("DO $$ BEGIN CREATE ROLE %1 LOGIN; EXCEPTION WHEN duplicate_object OR "
                                  "unique_violation THEN NULL; END $$")
                       .arg(QLatin1String(user)));
    owner.exec("GRANT SELECT ON ALL TABLES IN SCHEMA public TO site_viewer, site_adder");
    owner.exec("GRANT INSERT ON Sensors TO site_adder");  // adds, but may not change or delete
    for (const char* user : {"site_viewer", "site_adder"}) {
        QString url = database.url();
        ServerDatabase db(
            url.replace(QStringLiteral("//rockvisor@"), QStringLiteral("//%1@").arg(QLatin1String(user))));
        EXPECT_EQ(
            writeProblem(db),
            QStringLiteral("the server lets user %1 read the database but not change it").arg(QLatin1String(user)));
    }
}

TEST(ServerSchema, TablesOfANewerProgramOrOfAnotherAreLeftAsTheyAre) {
    {
        TestDatabase database;
        ServerDatabase db(database.url());
        ASSERT_EQ(ensureServerSchema(db), SchemaOutcome::Created);
        db.exec(QStringLiteral("UPDATE \"rockvisor_schema\" SET \"version\" = %1").arg(kServerSchemaVersion + 1));
        try {
            ensureServerSchema(db);
            ADD_FAILURE() << "tables of a newer version were taken";
        } catch (const RvError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("newer Rockvisor"))) << e.what();
        }
        EXPECT_EQ(serverSchemaVersion(db), kServerSchemaVersion + 1);
    }
    {
        // A database where someone keeps a table of the same name.
        TestDatabase database;
        ServerDatabase db(database.url());
        db.exec(QStringLiteral("CREATE TABLE \"sensors\" (\"name\" text)"));
        try {
            ensureServerSchema(db);
            ADD_FAILURE() << "the program's tables were made beside another's";
        } catch (const RvError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Sensors"))) << e.what();
        }
        EXPECT_EQ(serverSchemaVersion(db), 0);
        EXPECT_EQ(serverColumns(db, QStringLiteral("Configuration")).size(), 0U);
        EXPECT_EQ(serverColumns(db, QStringLiteral("Sensors")).size(), 1U);
    }
}

// Runs the command-line companion: its exit code and what it printed.
std::pair<int, QString> tool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(ROCKVISOR_TOOL), args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed()};
}

TEST(ServerSchema, TheToolMakesTheTablesOnceAndLeavesThemThen) {
    TestDatabase database;
    const QString init = QStringLiteral("init");
    const QString option = QStringLiteral("--database");
    EXPECT_EQ(tool({init, option, database.url()}),
              std::make_pair(0, QStringLiteral("Made the Rockvisor tables (version 1) on ") + database.url()));
    EXPECT_EQ(tool({init, option, database.url()}),
              std::make_pair(0, QStringLiteral("The Rockvisor tables on ") + database.url() +
                                    QStringLiteral(" are up to date (version 1)")));
    ServerDatabase db(database.url());
    EXPECT_EQ(serverSchemaVersion(db), 1);
    EXPECT_EQ(tool({init, option, QStringLiteral("/srv/rockvisor")}).first, 2);

    // The demonstration sensors, into tables without rows only; the other
    // commands then work on the server as on a file.
    EXPECT_EQ(tool({init, option, database.url(), QStringLiteral("--demo")}),
              std::make_pair(0, QStringLiteral("Made the demonstration database on ") + database.url()));
    EXPECT_EQ(tool({init, option, database.url(), QStringLiteral("--demo")}).first, 1);
    EXPECT_EQ(db.queryValue("SELECT count(*) FROM Sensors").toInt(), 4);
    QTemporaryDir folder;
    const auto [code, status] =
        tool({QStringLiteral("status"), QStringLiteral("--format"), QStringLiteral("csv"), option, database.url(),
              QStringLiteral("--data-folder"), folder.filePath(QStringLiteral("office"))});
    EXPECT_EQ(code, 3) << status.toStdString();                     // as on the file: sensors overdue on the run's day
    for (const char* id : {"260361001", "260361002", "260361003"})  // (260361004 is destroyed)
        EXPECT_TRUE(status.contains(QLatin1String(id))) << status.toStdString();
    const auto [checked, problems] =
        tool({QStringLiteral("check"), option, database.url(), QStringLiteral("--data-folder"), folder.path()});
    EXPECT_EQ(checked, 0) << problems.toStdString();
    EXPECT_TRUE(problems.contains(QStringLiteral("4 sensors"))) << problems.toStdString();
    // A window open on the same data folder does not hold up a command that writes.
    SingleInstance window(folder.path());
    ASSERT_TRUE(window.acquire());
    const QString out = folder.filePath(QStringLiteral("260361001.csv"));
    const auto [exported, said] =
        tool({QStringLiteral("export"), QStringLiteral("260361001"), QStringLiteral("--computed"),
              QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--out"), out, QStringLiteral("--wait"),
              QStringLiteral("0"), option, database.url(), QStringLiteral("--data-folder"),
              folder.filePath(QStringLiteral("office"))});
    EXPECT_EQ(exported, 0) << said.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out));
}

// Every row of every table of a database file, in key order, as text: to
// compare two files without the copy's own checksums.
QStringList fileDump(const QString& path) {
    FileDatabase db(path, FileDatabase::Mode::ReadWrite);
    QStringList dump;
    SqlStatement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT IN "
                            "('SensorSummaries', 'PassStates') ORDER BY name");
    while (tables.step()) {
        const std::string table = tables.string(0).toStdString();
        SqlStatement rows(db, "SELECT * FROM \"" + table + "\" ORDER BY 1");
        while (rows.step()) {
            QString line = QString::fromStdString(table);
            for (int c = 0; c < rows.columnCount(); ++c)
                line += QLatin1Char('|') + (rows.isNull(c) ? QStringLiteral("NULL") : rows.string(c));
            dump << line;
        }
    }
    return dump;
}

TEST(Migration, TheDemonstrationDatabaseGoesToTheServerAndBackUnchanged) {
    QTemporaryDir folders;
    const QString site = folders.filePath(QStringLiteral("site"));
    const QString back = folders.filePath(QStringLiteral("back"));
    ASSERT_TRUE(deliverDatabase(site, true).ok);
    const QString file = QDir(site).filePath(kDatabaseFileName);
    {
        // The user's settings and a number with every digit a double has.
        FileDatabase db(file, FileDatabase::Mode::ReadWrite);
        db.exec("CREATE TABLE IF NOT EXISTS TriggerLevels (InstrumentID TEXT NOT NULL PRIMARY KEY, AlertDisp REAL, "
                "AlarmDisp REAL, AlertLoad REAL, AlarmLoad REAL, ReadingInterval REAL)");
        db.exec("INSERT INTO TriggerLevels VALUES ('260361001', 2.5, 4, NULL, 60, 14)");
        db.exec("UPDATE SiteLevels SET AlertDisp = 3 WHERE SiteID = 1");
        db.exec("UPDATE Sensors SET Eval = 0.1 + 0.2, Notes = 'tab\there, line\nthere, back\\slash' "
                "WHERE InstrumentID = '260361002'");
    }
    TestDatabase database;
    const auto [code, printed] = tool(
        {QStringLiteral("migrate"), QStringLiteral("--to"), database.url(), QStringLiteral("--data-folder"), site});
    EXPECT_EQ(code, 0) << printed.toStdString();
    for (const char* table : {"Configuration", "Sensors", "TriggerLevels", "SiteLevels", "readings"})
        EXPECT_TRUE(printed.contains(
            QRegularExpression(QStringLiteral("\\n%1 +[0-9]+ [0-9a-f]{64}  equal").arg(QLatin1String(table)))))
            << table << printed.toStdString();
    ServerDatabase server(database.url());
    {
        // Each sensor's readings are there under its number, and take the program's own SQL.
        FileDatabase db(file, FileDatabase::Mode::ReadOnly);
        for (const char* id : {"260361001", "260361002", "260361003", "260361004"}) {
            const QString count = QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(id));
            EXPECT_EQ(server.queryValue(count).toInt(), db.queryValue(count).toInt()) << id;
        }
    }
    EXPECT_EQ(server
                  .queryValue("SELECT count(*) FROM (SELECT 1 FROM \"260361002\" WHERE likely(Plottemporal = "
                              "True) LIMIT 2) AS flagged")
                  .toInt(),
              2);
    EXPECT_EQ(server.queryValue("SELECT datetime('2026-12-10 08:00:00', '-7 days')").toString(),
              QStringLiteral("2026-12-03 08:00:00"));

    // A second copy into the same database is refused, and changes nothing.
    EXPECT_EQ(
        tool({QStringLiteral("migrate"), QStringLiteral("--to"), database.url(), QStringLiteral("--data-folder"), site})
            .first,
        1);
    EXPECT_EQ(server.queryValue("SELECT count(*) FROM Sensors").toInt(), 4);

    // Back into a new file: every row of every table as it was.
    const auto [backCode, backPrinted] = tool(
        {QStringLiteral("migrate"), QStringLiteral("--from"), database.url(), QStringLiteral("--data-folder"), back});
    EXPECT_EQ(backCode, 0) << backPrinted.toStdString();
    const QString copy = QDir(back).filePath(kDatabaseFileName);
    EXPECT_EQ(fileDump(copy), fileDump(file));
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral(".partial")));
    // A database file already there is never overwritten.
    EXPECT_EQ(tool({QStringLiteral("migrate"), QStringLiteral("--from"), database.url(),
                    QStringLiteral("--data-folder"), back})
                  .first,
              1);
}

TEST(Migration, ARowTheServerCannotHoldLeavesItEmpty) {
    // The data folder in a folder of its own: the program's lock lives beside it.
    QTemporaryDir folders;
    const QString site = folders.filePath(QStringLiteral("site"));
    ASSERT_TRUE(deliverDatabase(site, true).ok);
    {
        FileDatabase db(QDir(site).filePath(kDatabaseFileName), FileDatabase::Mode::ReadWrite);
        // The last reading of the last sensor copied cannot be a number on the server.
        db.exec("UPDATE \"260361004\" SET zero1 = 'twelve' WHERE DateTimeKey = (SELECT max(DateTimeKey) FROM "
                "\"260361004\")");
    }
    TestDatabase database;
    const auto [code, printed] = tool(
        {QStringLiteral("migrate"), QStringLiteral("--to"), database.url(), QStringLiteral("--data-folder"), site});
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(printed.contains(QStringLiteral("twelve"))) << printed.toStdString();
    ServerDatabase server(database.url());
    for (const char* table : {"Sensors", "Configuration"})
        EXPECT_EQ(server.queryValue(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt(), 0)
            << table;
    EXPECT_FALSE(server.tableExists(QStringLiteral("260361001")));

    // A column Rockvisor does not know, in any table, would be lost: refused before anything is copied.
    {
        FileDatabase db(QDir(site).filePath(kDatabaseFileName), FileDatabase::Mode::ReadWrite);
        db.exec("UPDATE \"260361004\" SET zero1 = NULL");
        db.exec("ALTER TABLE Sensors ADD COLUMN Contractor TEXT");
    }
    const auto [refused, told] = tool(
        {QStringLiteral("migrate"), QStringLiteral("--to"), database.url(), QStringLiteral("--data-folder"), site});
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(told.contains(QStringLiteral("The table Sensors has a column Contractor"))) << told.toStdString();
    EXPECT_EQ(server.queryValue("SELECT count(*) FROM Sensors").toInt(), 0);
}

TEST(ServerSchema, AnUnreachableServerIsNamed) {
    try {
        ServerDatabase db(QStringLiteral("postgresql://nobody@/nothing?host=/nonexistent-folder"));
        ADD_FAILURE() << "connected to nothing";
    } catch (const RvError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("The database server cannot be reached: ")))
            << e.what();
    }
}

// A site on the server with the demonstration sensors.
void migrateDemo(const QString& url, const QTemporaryDir& folders) {
    const QString site = folders.filePath(QStringLiteral("site"));
    ASSERT_TRUE(deliverDatabase(site, true).ok);
    FileDatabase file(QDir(site).filePath(kDatabaseFileName), FileDatabase::Mode::ReadOnly);
    ServerDatabase server(url);
    copyFileToServer(file, server);
}

TEST(ServerBackup, ADumpPutsEveryTableBackInOneTransaction) {
    QTemporaryDir folders;
    TestDatabase database;
    migrateDemo(database.url(), folders);
    ServerDatabase db(database.url());
    // Someone else's table in the same database is not the program's to keep.
    db.exec("CREATE TABLE notes (line text)");
    const QString dump = folders.filePath(QStringLiteral("MPBXbackup_2026-12-01.dump"));
    dumpServerDatabase(database.url(), dump);
    EXPECT_EQ(serverDumpProblem(dump), std::nullopt);
    const auto count = [&](const char* sql) { return db.queryValue(sql).toInt(); };
    const int readings = count("SELECT count(*) FROM \"260361001\"");

    // Later work: a sensor changed, readings deleted, a sensor added.
    db.exec("UPDATE Sensors SET Level = 'Level 1200' WHERE InstrumentID = '260361001'");
    db.exec("DELETE FROM \"260361001\" WHERE ReadingDate >= '2026/11/01'");
    createReadingTable(db, QStringLiteral("260361099"));
    db.exec("INSERT INTO Sensors (InstrumentID) VALUES ('260361099')");

    const long long changedBefore = db.tableChanges(QStringLiteral("260361001"));
    restoreServerDatabase(db, database.url(), dump);
    EXPECT_EQ(count("SELECT count(*) FROM \"260361001\""), readings);
    EXPECT_GT(db.tableChanges(QStringLiteral("260361001")), changedBefore);  // counts never go back
    EXPECT_EQ(db.queryValue("SELECT Level FROM Sensors WHERE InstrumentID = '260361001'").toString(),
              QStringLiteral("Level 1040"));
    EXPECT_EQ(count("SELECT count(*) FROM Sensors"), 4);
    EXPECT_FALSE(db.tableExists(QStringLiteral("260361099")));
    EXPECT_TRUE(db.tableExists(QStringLiteral("notes")));
    // The restored tables work as made: row versions, change counts, new sensors.
    const long long changes = db.tableChanges(QStringLiteral("260361002"));
    db.exec("UPDATE \"260361002\" SET Channel1 = '99.00' WHERE ReadingDate = '2026/07/01'");
    EXPECT_EQ(count("SELECT row_version FROM \"260361002\" WHERE ReadingDate = '2026/07/01'"), 2);
    EXPECT_EQ(db.tableChanges(QStringLiteral("260361002")), changes + 1);
    createReadingTable(db, QStringLiteral("260361098"));
    EXPECT_EQ(ensureServerSchema(db), SchemaOutcome::Current);

    // What is not a dump of the program's tables is refused; a dump cut short
    // fails part way and leaves the database as it was.
    QFile text(folders.filePath(QStringLiteral("notes.dump")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Backups are taken every Friday.\n");
    text.close();
    EXPECT_NE(serverDumpProblem(text.fileName()), std::nullopt);
    const QString other = folders.filePath(QStringLiteral("other.dump"));
    {
        TestDatabase empty;
        ServerDatabase e(empty.url());
        e.exec("CREATE TABLE sensors (name text)");
        dumpServerDatabase(empty.url(), other);
    }
    ASSERT_TRUE(serverDumpProblem(other).has_value());
    EXPECT_TRUE(serverDumpProblem(other)->contains(QStringLiteral("no table rockvisor_schema")))
        << serverDumpProblem(other)->toStdString();
    QFile whole(dump);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    db.exec("UPDATE Sensors SET Level = 'Level 1300' WHERE InstrumentID = '260361001'");
    for (const int percent : {50, 75, 90, 99}) {  // wherever the dump ends, nothing of it is kept
        SCOPED_TRACE(percent);
        QFile cut(folders.filePath(QStringLiteral("cut.dump")));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cut.write(bytes.left(bytes.size() * percent / 100));
        cut.close();
        EXPECT_THROW(restoreServerDatabase(db, database.url(), cut.fileName()), RvError);
        EXPECT_EQ(db.queryValue("SELECT Level FROM Sensors WHERE InstrumentID = '260361001'").toString(),
                  QStringLiteral("Level 1300"));
        EXPECT_TRUE(db.tableExists(QStringLiteral("260361098")));
        EXPECT_EQ(count("SELECT count(*) FROM \"260361001\""), readings);
    }
}

}  // namespace
