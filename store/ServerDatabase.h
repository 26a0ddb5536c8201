#pragma once
// A connection to the PostgreSQL server that holds a shared database. The
// program's SQL runs there as written for the database file: its ?
// parameters are numbered for the server, its unquoted names are folded to
// lower case by the server as the tables there are named, and the column
// names the server gives back are spelt again as the program spells them.

#include "store/Database.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;
using PGresult = pg_result;

namespace rv {

// A name as the server keeps it: quoted, in lower case ("sensors"), the
// same table or column as the program's SQL names without quotes.
QString serverName(const QString& name);

class ServerDatabase : public Database {
public:
    // Connects; throws RvError with the server's own words when it cannot.
    explicit ServerDatabase(const QString& url);
    ~ServerDatabase() override;

    Engine engine() const override { return Engine::Server; }
    QString location() const override { return shown_; }
    // The program's own names in lower case, as the server folds them; any
    // other name (a column someone added) as the server gave it.
    QString quoted(const QString& name) const override;
    std::unique_ptr<StatementCore> prepare(std::string_view sql) override;
    void exec(std::string_view sql) override;
    using Database::exec;
    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    bool tableExists(const QString& name) override;
    std::vector<Column> columnInfo(const QString& table) override;
    QStringList userTables() override;
    long long tableChanges(const QString& table) override;
    void noteTableChanged(const QString& table) override;
    long long dataVersion() override { return 0; }
    QString user() const override;
    long long totalChanges() override { return changes_; }

    // A name the server gave back (folded to lower case) as the program spells it.
    QString spelt(const char* serverName) const;
    pg_conn* handle() { return conn_; }
    // Counts the rows a statement's answer says it wrote.
    void counted(const PGresult* r);

private:
    pg_conn* conn_ = nullptr;
    QString shown_;
    QHash<QByteArray, QString> spellings_;
    int statements_ = 0;     // for the names of prepared statements
    long long changes_ = 0;  // rows written through this connection
    friend class ServerStatement;
};

// Rows sent to a table of the server in one stream (COPY … FROM STDIN, text
// form), as they are read: put() each row's values (nothing for NULL), then
// finish(). A stream not finished is abandoned, and no row of it stays:
// the caller's whole transaction then fails with it.
class ServerCopy {
public:
    ServerCopy(ServerDatabase& db, const QString& table, const QStringList& columns);
    ~ServerCopy();
    ServerCopy(const ServerCopy&) = delete;
    ServerCopy& operator=(const ServerCopy&) = delete;
    void put(const std::vector<std::optional<QString>>& row);
    // A row already in the text form (`escape` each value, a tab between, a newline after).
    void putLine(std::string_view line);
    static void escape(std::string& out, std::string_view value);
    // Throws with the server's message when it refused a row.
    void finish();

private:
    void send();
    void end(const char* failure);
    pg_conn* conn_;
    QByteArray block_;
    bool open_ = true;
};

// The program's SQL with its ? and ?N parameters numbered as the server
// reads them ($1, $2 …), quoted text and names left as they are; and how
// many parameters it takes (the highest number).
struct NumberedSql {
    std::string text;
    int parameters = 0;
};
NumberedSql numberedParameters(std::string_view sql);

}  // namespace rv
