/*
 * Starts or reuses one PostgreSQL server per test program and hands each test a database of its
 * own on it. Admin work runs over short-lived connections to adminUrl_. A database name is swapped
 * into the path part of that URL to give each test's own URL. Template copies are built once,
 * behind a server-wide advisory lock, and later copied for each test. drop removes a database
 * again and ignores errors.
 */
#include "support/TestServer.h"

#include "platform/Errors.h"
#include "store/ServerDatabase.h"

#include <QDir>
#include <QProcess>
#include <QUuid>

namespace rv::test {

namespace {

// Where a URL's database name begins and ends ("…host/NAME?…").
std::pair<qsizetype, qsizetype> nameSpan(const QString& url) {
    const qsizetype slash = url.indexOf(QLatin1Char('/'), url.indexOf(QStringLiteral("://")) + 3);
    const qsizetype query = url.indexOf(QLatin1Char('?'), slash);
    return {slash + 1, query < 0 ? url.size() : query};
}

// The URL with another database name in its path.
QString withDatabase(const QString& url, const QString& name) {
    const auto [from, to] = nameSpan(url);
    return url.left(from) + name + url.mid(to);
}

QString script(const QString& command, const QString& folder) {
    QProcess p;
    p.start(QStringLiteral(RV_SOURCE_DIR "/scripts/pg-test-server.sh"), {command, folder});
    // The script may take up to two minutes. For start, its trimmed standard output is the admin
    // URL.
    p.waitForFinished(120000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw RvError(err::FileNotFound, QStringLiteral("the test server could not be started: ") +
                                             QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

}  // namespace

// The server is started on the first get() and stopped when the program's statics are destroyed.
TestServer& TestServer::get() {
    static TestServer server;
    return server;
}

TestServer::TestServer() {
    // A server given in the environment is used as it is and never stopped here, because folder_
    // stays empty.
    adminUrl_ = qEnvironmentVariable("ROCKVISOR_TEST_SERVER");
    if (adminUrl_.isEmpty()) {
        // Twelve hex characters of a new UUID give each test program its own server folder.
        folder_ = QDir::temp().filePath(QStringLiteral("rockvisor-pg-") +
                                        QUuid::createUuid().toString(QUuid::Id128).left(12));
        adminUrl_ = script(QStringLiteral("start"), folder_);
    }
}

TestServer::~TestServer() {
    if (!folder_.isEmpty()) {
        try {
            script(QStringLiteral("stop"), folder_);
        } catch (...) {
            // Leaving the program: nothing more can be done.
        }
    }
}

QString TestServer::createDatabase() {
    // The leading 't' keeps the name starting with a letter. Sixteen hex characters of a new UUID
    // keep concurrent tests from clashing.
    const QString name = QStringLiteral("t") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    ServerDatabase admin(adminUrl_);
    admin.exec(QStringLiteral("CREATE DATABASE ") + name);
    return withDatabase(adminUrl_, name);
}

QString TestServer::createDatabase(const QString& templateName, const std::function<void(const QString& url)>& fill) {
    const QString name = QStringLiteral("t") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    ServerDatabase admin(adminUrl_);
    // One test program at a time makes a template or copies one: a database
    // being filled or read cannot be copied.
    admin.exec("SELECT pg_advisory_lock(4242)");
    try {
        if (admin.queryValue(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = '%1'").arg(templateName))
                .toInt() == 0) {
            // The template is filled under a _partial name and renamed only after fill returns, so
            // the template name always means a finished copy. A partial database left by a failed
            // fill is dropped on the next attempt.
            const QString partial = templateName + QStringLiteral("_partial");
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + partial);
            admin.exec(QStringLiteral("CREATE DATABASE ") + partial);
            fill(withDatabase(adminUrl_, partial));
            admin.exec(QStringLiteral("ALTER DATABASE ") + partial + QStringLiteral(" RENAME TO ") + templateName);
        }
        admin.exec(QStringLiteral("CREATE DATABASE ") + name + QStringLiteral(" TEMPLATE ") + templateName);
    } catch (...) {
        // The lock is released before rethrowing, so other test programs are not left waiting on
        // it.
        admin.exec("SELECT pg_advisory_unlock(4242)");
        throw;
    }
    admin.exec("SELECT pg_advisory_unlock(4242)");
    return withDatabase(adminUrl_, name);
}

void TestServer::drop(const QString& databaseUrl) {
    const auto [from, to] = nameSpan(databaseUrl);
    // The name is cut from the URL's path, as in nameSpan's example.
    const QString name = databaseUrl.mid(from, to - from);
    try {
        ServerDatabase admin(adminUrl_);
        // WITH (FORCE) ends sessions still connected, such as a connection a test left open.
        // Errors are swallowed because drop runs from TestDatabase's destructor.
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + name + QStringLiteral(" WITH (FORCE)"));
    } catch (...) {
        // A test that failed may leave its database; the server goes with the run.
    }
}

}  // namespace rv::test
