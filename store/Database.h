#pragma once
// A connection to the program's database, whichever engine holds it: the
// database file on this PC, or a database shared on a server. The store's
// SQL is written once for both: ? parameters, the names of tables and
// columns without quotes (a sensor's table by its number in double quotes),
// and only what both engines read.

#include "platform/Errors.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

// The type of a value read from the database.
enum class ValueType { Integer = 1, Real = 2, Text = 3, Blob = 4, Null = 5 };

// One prepared statement as an engine runs it; SqlStatement is the handle.
class StatementCore {
public:
    virtual ~StatementCore() = default;
    virtual bool step() = 0;
    virtual int changes() const = 0;
    virtual void reset() = 0;
    virtual void clearBindings() = 0;
    virtual void bindNull(int index) = 0;
    virtual void bind(int index, double value) = 0;
    virtual void bind(int index, std::int64_t value) = 0;
    virtual void bind(int index, std::string_view utf8) = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int col) const = 0;
    virtual ValueType type(int col) const = 0;
    virtual double number(int col) const = 0;
    virtual std::int64_t integer(int col) const = 0;
    virtual std::string_view text(int col) const = 0;
};

class Database {
public:
    enum class Engine { File, Server };
    virtual ~Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    virtual Engine engine() const = 0;
    bool isServer() const { return engine() == Engine::Server; }
    // Where it is, for messages: the file's path or the server's address
    // (without a password).
    virtual QString location() const = 0;

    // A table or column name quoted as this engine keeps it.
    virtual QString quoted(const QString& name) const = 0;

    virtual std::unique_ptr<StatementCore> prepare(std::string_view sql) = 0;
    // Runs statements without parameters (several, separated by ";").
    virtual void exec(std::string_view sql) = 0;
    void exec(const QString& sql);
    void exec(const char* sql) { exec(std::string_view(sql)); }
    // The first column of the first row of a query (a null QVariant when it gives none).
    QVariant queryValue(const QString& sql);
    QVariant queryValue(const std::string& sql) { return queryValue(QString::fromStdString(sql)); }
    QVariant queryValue(const char* sql) { return queryValue(QString::fromUtf8(sql)); }

    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // The catalogue. The program's own table names are compared without regard
    // to case, as its SQL names them (on the file any name is); a sensor's
    // readings are a table under its number.
    virtual bool tableExists(const QString& name) = 0;
    // The columns of a table in table order, spelt as the program spells
    // them, with their types as the engine declares them.
    struct Column {
        QString name;
        QString type;
    };
    virtual std::vector<Column> columnInfo(const QString& table) = 0;
    QStringList columnsOf(const QString& table);
    // The tables (not views) that hold the program's rows, in the order made.
    virtual QStringList userTables() = 0;

    // A count that moves whenever a row of `table` changes: through this
    // connection, and on the server through any; -1 when not followed.
    virtual long long tableChanges(const QString& table) = 0;
    // A change the count does not see by itself (a table emptied or dropped at once).
    virtual void noteTableChanged(const QString& table) = 0;
    // A number that moves when another connection commits to the file; the
    // server's counts above already hold every connection's changes.
    virtual long long dataVersion() = 0;

    // The rows inserted, changed or deleted through this connection since it was opened.
    virtual long long totalChanges() = 0;

    // The user name written beside every change on the server; empty for the file.
    virtual QString user() const = 0;

protected:
    Database() = default;
};

// A transaction that is rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db) : db_(db) { db_.begin(); }
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& db_;
    bool done_ = false;
};

}  // namespace rv
