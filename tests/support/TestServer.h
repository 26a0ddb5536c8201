#pragma once
// A PostgreSQL server for the tests: the one the test command started (its
// URL in ROCKVISOR_TEST_SERVER), or else one this test program starts itself
// with scripts/pg-test-server.sh on first use and stops when it ends. Each
// test works in a database of its own, made empty and dropped afterwards.

#include <QString>

#include <functional>

namespace rv::test {

class TestServer {
public:
    // The server; starting it when needed (throws when it cannot be started).
    static TestServer& get();
    ~TestServer();

    // A new empty database (its URL); `drop` removes it again. With
    // `templateName`, a copy of that database, which `fill` makes on first
    // use (as the program's tables and rows in a database of that name).
    QString createDatabase();
    QString createDatabase(const QString& templateName, const std::function<void(const QString& url)>& fill);
    void drop(const QString& databaseUrl);

private:
    TestServer();
    QString adminUrl_;  // the server's own first database
    QString folder_;    // the server started here, or empty
};

// A database of its own for one test, dropped when it goes.
class TestDatabase {
public:
    TestDatabase() : url_(TestServer::get().createDatabase()) {}
    TestDatabase(const QString& templateName, const std::function<void(const QString& url)>& fill)
        : url_(TestServer::get().createDatabase(templateName, fill)) {}
    ~TestDatabase() { TestServer::get().drop(url_); }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;
    const QString& url() const { return url_; }

private:
    QString url_;
};

}  // namespace rv::test
