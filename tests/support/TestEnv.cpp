/*
 * Builds and tears down each test's world. A temporary data folder gets either a delivered
 * database file or a copy on the test server. An AppState is wired to the scripted doubles. The
 * constructor sets the path, the URL and the folder fields that connect() then relies on. The
 * other helpers arrange and check through separate connections from open(). They pick PostgreSQL
 * or SQLite syntax by whether server_ is set.
 */
#include "support/TestEnv.h"

#include "app/ErrorLog.h"
#include "app/frmRockvisor.h"
#include "store/DatabaseUrl.h"
#include "store/Delivery.h"
#include "store/FileDatabase.h"
#include "store/Schema.h"
#include "store/ServerMigration.h"
#include "store/ServerSchema.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace rv::test {

TestEnv::TestEnv(bool withDatabase) {
    // Both folders sit inside the temporary dir, so they go away with it.
    folders.companyFolder = dir.filePath(QStringLiteral("Quellstone"));
    folders.appDataFolder = folders.companyFolder + QStringLiteral("/Rockvisor");
    QDir().mkpath(folders.appDataFolder);
    // The state must exist before useServerDatabase, which writes its DatabaseUrl.
    state = std::make_unique<AppState>(prompts, clock, shell);
    // On the server no file is delivered: the database is a copy of a template. Without
    // withDatabase neither happens and the folder stays empty.
    if (onServer()) {
        if (withDatabase)
            useServerDatabase(false);
    } else if (withDatabase) {
        const auto r = deliverDatabase(folders.appDataFolder, false);
        if (!r.ok)
            throw std::runtime_error(r.message.toStdString());
    }
    // These are set after delivery on both backends. DatabasePath names the file path even on the
    // server, where no file is written.
    state->progress = &progress;
    state->CompanyFolder = folders.companyFolder;
    state->AppDataFolder = folders.appDataFolder;
    state->DatabasePath = databasePath();
}

TestEnv::~TestEnv() {
    // With RV_DEBUG_LOG set, the program's log is printed before teardown, so a failing run shows
    // it.
    if (qEnvironmentVariableIsSet("RV_DEBUG_LOG"))
        fprintf(stderr, "LOG: %s\n", qPrintable(readLog()));
    // Dropping the state here happens while the doubles and the temporary folder it was built over
    // still exist.
    state.reset();
}

bool TestEnv::onServer() { return qEnvironmentVariable("ROCKVISOR_TEST_BACKEND") == QStringLiteral("server"); }

QString TestEnv::databaseUrl() const { return server_ ? server_->url() : QString(); }

void TestEnv::useServerDatabase(bool demo) {
    // A copy of the delivered (or demonstration) database as migrate --to puts it on the server.
    const auto fill = [demo](const QString& url) {
        // The site folder lives only for the fill; the copy on the server outlives it.
        QTemporaryDir folder;
        const QString site = folder.filePath(QStringLiteral("site"));
        const auto r = deliverDatabase(site, demo);
        if (!r.ok)
            throw std::runtime_error(r.message.toStdString());
        FileDatabase file(QDir(site).filePath(kDatabaseFileName), FileDatabase::Mode::ReadOnly);
        ServerDatabase server(url);
        copyFileToServer(file, server);
    };
    // Separate template names for the demo and delivered databases mean each is filled once per
    // server, and each later test gets a copy. Assigning server_ destroys any earlier
    // TestDatabase, which drops its database.
    server_ = std::make_unique<TestDatabase>(demo ? QStringLiteral("rv_demo") : QStringLiteral("rv_delivered"), fill);
    // Truncate replaces any earlier configuration, so switching to the demo database points the
    // data folder at the new URL.
    QFile config(QDir(folders.appDataFolder).filePath(kConfigFileName));
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("the data folder's configuration cannot be written");
    config.write("database = " + server_->url().toUtf8() + '\n');
    state->DatabaseUrl = server_->url();
}

QString TestEnv::databasePath() const { return folders.appDataFolder + QLatin1Char('/') + kDatabaseFileName; }

void TestEnv::connect() {
    if (!OpenConnection(*state))
        throw std::runtime_error("the test database cannot be opened");
}

std::unique_ptr<Database> TestEnv::open() const {
    if (server_)
        return std::make_unique<ServerDatabase>(server_->url());
    return std::make_unique<FileDatabase>(databasePath(), FileDatabase::Mode::ReadWrite);
}

std::unique_ptr<Database> TestEnv::openAs(const QString& user) const {
    // Roles exist only on the server; the file backend refuses.
    if (!server_)
        throw std::runtime_error("another engineer works on a database on a server");
    auto db = open();
    // Roles belong to the whole server: made once by whichever test asks first.
    db->exec(QStringLiteral("DO $$ BEGIN CREATE ROLE %1; EXCEPTION WHEN duplicate_object OR unique_violation THEN "
                            "NULL; END $$")
                 .arg(user));
    // The grants cover the tables that exist now. SET ROLE makes this connection act as `user` for
    // the rest of its life.
    db->exec(QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO %1; GRANT ALL ON ALL SEQUENCES IN SCHEMA "
                            "public TO %1; SET ROLE %1")
                 .arg(user));
    return db;
}

void TestEnv::useDemoDatabase() {
    if (onServer()) {
        useServerDatabase(true);
        return;
    }
    // The old file is removed first, so the demonstration database is delivered in its place.
    QFile::remove(databasePath());
    const auto r = deliverDatabase(folders.appDataFolder, true);
    if (!r.ok)
        throw std::runtime_error(r.message.toStdString());
}

void TestEnv::addSensor(const QString& id, bool withTable) const {
    auto db = open();
    // Every sensor added here gets the same level, location, type, flag and date; only the id
    // varies.
    insertSensor(*db, id, QStringLiteral("Level 1040"), QStringLiteral("Drift 12"), QStringLiteral("SS39"), true,
                 QDate(2015, 5, 1));
    if (withTable)
        createReadingTable(*db, id);
}

void TestEnv::refuse(const QString& id, const QString& event, const QString& condition, const QString& message) const {
    auto db = open();
    // PostgreSQL needs a separate trigger function, while SQLite takes WHEN and RAISE(ABORT)
    // inside the trigger. Both are named refuse, so refuse can be set once per database.
    // `condition` and `message` are spliced into the SQL verbatim, so a quote in `message` would
    // end its literal.
    if (server_) {
        db->exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF %1 THEN "
                                "RAISE EXCEPTION '%2'; END IF; RETURN NEW; END $$")
                     .arg(condition, message));
        db->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON \"%2\" FOR EACH ROW EXECUTE FUNCTION refuse()")
                     .arg(event, id));
        return;
    }
    db->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON \"%2\" WHEN %3 BEGIN SELECT RAISE(ABORT, '%4'); END")
                 .arg(event, id, condition, message));
}

void TestEnv::countUpdates(const QString& id) const {
    auto db = open();
    // Each updated row adds one row to writes, so SELECT count(*) FROM writes gives the number of
    // row updates.
    db->exec("CREATE TABLE writes (n INTEGER)");
    if (server_) {
        db->exec("CREATE FUNCTION counted() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN INSERT INTO writes VALUES "
                 "(1); RETURN NULL; END $$");
        db->exec(QStringLiteral("CREATE TRIGGER counted AFTER UPDATE ON \"%1\" FOR EACH ROW EXECUTE FUNCTION counted()")
                     .arg(id));
        return;
    }
    // SQLite triggers fire once per row even without FOR EACH ROW, so both backends count the
    // same.
    db->exec(QStringLiteral("CREATE TRIGGER counted AFTER UPDATE ON \"%1\" BEGIN INSERT INTO writes VALUES (1); END")
                 .arg(id));
}

QString TestEnv::readLog() const {
    QFile f(folders.appDataFolder + QLatin1Char('/') + kLogFileName);
    // A missing or unreadable log reads as empty text.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll());
}

}  // namespace rv::test
