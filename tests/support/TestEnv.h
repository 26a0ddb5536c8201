#pragma once
// A test's world: a temporary data folder holding a delivered database, the
// program's state over it, scripted prompts, a fixed clock and a recording shell.
//
// The database is the data folder's file, or, when the test program runs
// with ROCKVISOR_TEST_BACKEND=server, a database of the test's own on the
// tests' PostgreSQL server, named in the data folder's Rockvisor.conf as a
// site that shares its database names it: the same tests then run on both.

#include "app/AppState.h"
#include "platform/DataFolder.h"
#include "support/Doubles.h"
#include "support/TestServer.h"

#include <QTemporaryDir>

#include "support/Printing.h"

#include <memory>

namespace rv::test {

class TestEnv {
public:
    // withDatabase: deliver an empty database (fixed tables, configuration,
    // preferences, template) into the data folder.
    explicit TestEnv(bool withDatabase = true);
    ~TestEnv();

    QString dataFolder() const { return folders.appDataFolder; }
    QString databasePath() const;
    // Whether the tests run on the server; its database's URL (empty for the file).
    static bool onServer();
    QString databaseUrl() const;
    // Opens the state's connection and fills the folder fields, as start-up would.
    void connect();
    // A separate connection on the database file, for arranging and checking.
    std::unique_ptr<Database> open() const;
    // On the server, a second connection as another engineer `user` (a role
    // of the tests' server that may change the program's tables).
    std::unique_ptr<Database> openAs(const QString& user) const;
    // Replaces the database with the demonstration one that "rockvisor-tool
    // init --demo" delivers (sensors 260361001 … 260361004 with readings).
    void useDemoDatabase();
    // Adds a sensor row and its reading table.
    void addSensor(const QString& id, bool withTable = true) const;
    QString readLog() const;
    // Makes the database refuse with `message` every INSERT or UPDATE
    // (`event`) of sensor `id`'s readings where `condition` holds (of NEW or
    // OLD): a failure part way through a write.
    void refuse(const QString& id, const QString& event, const QString& condition, const QString& message) const;
    // Counts every UPDATE of a row of sensor `id`'s readings in a table "writes".
    void countUpdates(const QString& id) const;

    QTemporaryDir dir;
    DataFolders folders;
    ScriptedPrompts prompts;
    FixedClock clock{QDateTime(QDate(2015, 6, 30), QTime(14, 2, 11))};
    RecordingShell shell;
    ScriptedProgress progress;
    std::unique_ptr<AppState> state;

private:
    void useServerDatabase(bool demo);
    std::unique_ptr<TestDatabase> server_;
};

}  // namespace rv::test
