#pragma once
// The database file on this PC, through the embedded engine.

#include "store/Database.h"

#include <map>
#include <memory>
#include <string>

namespace SQLite {
class Database;
}

namespace rv {

class FileDatabase : public Database {
public:
    // Opens (with `create`, makes) the file at `path`, or ":memory:" for a
    // database in memory. Throws DatabaseError when it cannot.
    enum class Mode { ReadOnly, ReadWrite, Create };
    FileDatabase(const QString& path, Mode mode);
    ~FileDatabase() override;

    Engine engine() const override { return Engine::File; }
    QString location() const override;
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
    long long dataVersion() override;
    QString user() const override { return {}; }

    // Starts counting the rows changed in each table (the counts start at 0);
    // until then tableChanges() gives -1.
    void countTableChanges();
    // The engine's own connection, for what only the file has (copies, checks).
    SQLite::Database& sqlite() { return *db_; }
    long long totalChanges() override;
    // The path of the file; empty in memory.
    QString filePath() const;

private:
    QString path_;
    std::unique_ptr<SQLite::Database> db_;
    std::unique_ptr<std::map<std::string, long long>> counts_;  // while counting
};

}  // namespace rv
