/*
 * Implements the Database interface over a file, or over a database in memory, through the
 * embedded SQLite engine. The SQLiteCpp connection owns the handle, while statements, exec and the
 * catalogue checks call the C API on that handle directly. FileStatement wraps one prepared
 * statement and turns every failing engine code into a DatabaseError through fail(). Counting
 * changes per table is optional: countTableChanges installs an update hook that adds to a map
 * owned by the object, and the destructor removes the hook.
 */
#include "store/FileDatabase.h"

#include "store/SqlStatement.h"

#include <QDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

#include <sqlite3.h>

namespace rv {

namespace {

[[noreturn]] void fail(sqlite3* db, int rc) {
    // Only the low byte of rc is kept, which is the primary result code without its extended bits.
    // With a connection the message is that connection's last error; without one it is the
    // engine's generic text for rc.
    throw DatabaseError(rc & 0xff, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

class FileStatement final : public StatementCore {
public:
    FileStatement(sqlite3* db, std::string_view sql) : db_(db) {
        // The length is passed, so the view need not end in a NUL.
        const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &st_, nullptr);
        if (rc != SQLITE_OK)
            fail(db_, rc);
    }
    ~FileStatement() override { sqlite3_finalize(st_); }

    bool step() override {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // Any other code (busy, constraint and so on) throws; fail never returns, so nothing
        // follows it.
        fail(db_, rc);
    }
    // sqlite3_changes reports the connection's most recent INSERT, UPDATE or DELETE, which need
    // not be this statement's.
    int changes() const override { return sqlite3_changes(db_); }
    void reset() override { sqlite3_reset(st_); }
    void clearBindings() override { sqlite3_clear_bindings(st_); }
    void bindNull(int index) override { check(sqlite3_bind_null(st_, index)); }
    void bind(int index, double value) override { check(sqlite3_bind_double(st_, index, value)); }
    void bind(int index, std::int64_t value) override { check(sqlite3_bind_int64(st_, index, value)); }
    void bind(int index, std::string_view utf8) override {
        // SQLITE_TRANSIENT makes the engine copy the text at once, so the caller's buffer may end
        // as soon as bind returns.
        check(sqlite3_bind_text(st_, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT));
    }
    int columnCount() const override { return sqlite3_column_count(st_); }
    QString columnName(int col) const override { return QString::fromUtf8(sqlite3_column_name(st_, col)); }
    // The engine's type codes are those of ValueType.
    ValueType type(int col) const override { return static_cast<ValueType>(sqlite3_column_type(st_, col)); }
    double number(int col) const override { return sqlite3_column_double(st_, col); }
    std::int64_t integer(int col) const override { return sqlite3_column_int64(st_, col); }
    std::string_view text(int col) const override {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
        const int n = sqlite3_column_bytes(st_, col);
        // The view points into the engine's memory and holds only until the statement steps again,
        // is reset or is finalized. A NULL column gives an empty view.
        return p ? std::string_view(p, static_cast<std::size_t>(n)) : std::string_view();
    }

private:
    void check(int rc) const {
        if (rc != SQLITE_OK)
            fail(db_, rc);
    }
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

// The update hook: each row that is inserted, updated or deleted through this connection adds one
// to the count of its table.
void changed(void* counts, int, const char*, const char* table, sqlite3_int64) {
    ++(*static_cast<std::map<std::string, long long>*>(counts))[table];
}

}  // namespace

FileDatabase::FileDatabase(const QString& path, Mode mode) : path_(path) {
    const int flags = mode == Mode::ReadOnly    ? SQLite::OPEN_READONLY
                      : mode == Mode::ReadWrite ? SQLite::OPEN_READWRITE
                                                : SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE;
    try {
        // One thread uses a connection: the engine need not lock it on every call.
        db_ = std::make_unique<SQLite::Database>(path.toStdString(), flags | SQLite::OPEN_NOMUTEX);
    } catch (const SQLite::Exception& e) {
        throw DatabaseError(e.getErrorCode(), e.what());
    }
    // A locked file is retried for up to 2000 ms before a call fails as busy.
    db_->setBusyTimeout(2000);
}

FileDatabase::~FileDatabase() {
    // counts_ is destroyed before db_, so the hook that points at it is removed first.
    if (counts_)
        sqlite3_update_hook(db_->getHandle(), nullptr, nullptr);
}

QString FileDatabase::location() const { return QDir::toNativeSeparators(path_); }

// Doubles every double quote and wraps the name: a"b becomes "a""b".
QString FileDatabase::quoted(const QString& name) const {
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

std::unique_ptr<StatementCore> FileDatabase::prepare(std::string_view sql) {
    return std::make_unique<FileStatement>(db_->getHandle(), sql);
}

void FileDatabase::exec(std::string_view sql) {
    // The copy supplies the terminating NUL that the C API needs; sqlite3_exec runs each statement
    // in the text in turn.
    const std::string text(sql);
    char* message = nullptr;
    const int rc = sqlite3_exec(db_->getHandle(), text.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const std::string why = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw DatabaseError(rc & 0xff, why);
    }
}

void FileDatabase::begin() { exec("BEGIN"); }
void FileDatabase::commit() { exec("COMMIT"); }
void FileDatabase::rollback() { exec("ROLLBACK"); }
// The engine is in autocommit mode except inside an explicit transaction, so 0 means a transaction
// is open.
bool FileDatabase::inTransaction() const { return sqlite3_get_autocommit(db_->getHandle()) == 0; }

bool FileDatabase::tableExists(const QString& name) {
    // A statement that reads the file first finds a catalogue another
    // connection has changed (the companion program's import, say), and the
    // engine reads it again. The catalogue in memory then answers at once,
    // where a query of sqlite_master reads every one of its rows (150,000
    // with 50,000 sensors).
    SqlStatement(*this, "SELECT 1 FROM sqlite_master LIMIT 1").step();
    const QByteArray utf8 = name.toUtf8();
    sqlite3* handle = db_->getHandle();
    // With a null column name this checks only that the table exists in the main schema.
    // SQLITE_ERROR means it does not; any other failure throws.
    const int rc = sqlite3_table_column_metadata(handle, "main", utf8.constData(), nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_ERROR)
        fail(handle, rc);
    return rc == SQLITE_OK;
}

std::vector<Database::Column> FileDatabase::columnInfo(const QString& table) {
    std::vector<Column> columns;
    // An unknown table gives no rows, so the result is an empty vector.
    SqlStatement st(*this, "SELECT name, type FROM pragma_table_info(?)");
    st.bind(1, table);
    while (st.step())
        columns.push_back({st.string(0), st.string(1)});
    return columns;
}

QStringList FileDatabase::userTables() {
    QStringList names;
    // Includes the engine's own tables of type 'table', in catalogue order.
    SqlStatement st(*this, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
    while (st.step())
        names << st.string(0);
    return names;
}

void FileDatabase::countTableChanges() {
    // Replaces any earlier map, so every count starts again at 0, and points the hook at the new
    // map.
    counts_ = std::make_unique<std::map<std::string, long long>>();
    sqlite3_update_hook(db_->getHandle(), &changed, counts_.get());
}

long long FileDatabase::tableChanges(const QString& table) {
    // -1 means that counting never started; a table with no counted change gives 0.
    if (!counts_)
        return -1;
    const auto count = counts_->find(table.toStdString());
    return count == counts_->end() ? 0 : count->second;
}

// Adds a change that the hook did not report; while not counting it does nothing.
void FileDatabase::noteTableChanged(const QString& table) {
    if (counts_)
        ++(*counts_)[table.toStdString()];
}

long long FileDatabase::dataVersion() { return queryValue(QStringLiteral("PRAGMA data_version")).toLongLong(); }

long long FileDatabase::totalChanges() { return sqlite3_total_changes64(db_->getHandle()); }

QString FileDatabase::filePath() const {
    // In memory the engine gives an empty name, which becomes an empty string.
    const char* file = sqlite3_db_filename(db_->getHandle(), "main");
    return file ? QString::fromUtf8(file) : QString();
}

}  // namespace rv
