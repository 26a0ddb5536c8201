#pragma once
// A thin prepared statement over SQLite's own interface, for the loops that
// read or write every reading of a sensor: no per-value allocation.

#include <sqlite3.h>

#include <cstdint>
#include <string_view>

namespace SQLite {
class Database;
}

namespace rv {

class SqlStatement {
public:
    SqlStatement(SQLite::Database& db, std::string_view sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    // Steps once: true while a row is ready. Errors throw SQLite::Exception.
    bool step();
    // Executes a statement that returns no rows, then makes it ready again.
    void run();
    void reset();

    void bindNull(int index) { sqlite3_bind_null(st_, index); }
    void bind(int index, double value) { sqlite3_bind_double(st_, index, value); }
    void bind(int index, std::int64_t value) { sqlite3_bind_int64(st_, index, value); }
    void bind(int index, std::string_view utf8) {
        sqlite3_bind_text(st_, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }

    int columnCount() const { return sqlite3_column_count(st_); }
    const char* columnName(int col) const { return sqlite3_column_name(st_, col); }
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int type(int col) const { return sqlite3_column_type(st_, col); }
    bool isNull(int col) const { return sqlite3_column_type(st_, col) == SQLITE_NULL; }
    // An integer or a real value.
    bool isNumber(int col) const {
        const int type = sqlite3_column_type(st_, col);
        return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
    }
    double number(int col) const { return sqlite3_column_double(st_, col); }
    std::int64_t integer(int col) const { return sqlite3_column_int64(st_, col); }
    // The value as UTF-8 text (valid until the next step); a number is written out.
    std::string_view text(int col) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
        const int n = sqlite3_column_bytes(st_, col);
        return p ? std::string_view(p, static_cast<std::size_t>(n)) : std::string_view();
    }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

}  // namespace rv
