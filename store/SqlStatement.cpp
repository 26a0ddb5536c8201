#include "store/SqlStatement.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

namespace rv {

SqlStatement::SqlStatement(SQLite::Database& db, std::string_view sql) : db_(db.getHandle()) {
    const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &st_, nullptr);
    if (rc != SQLITE_OK)
        throw SQLite::Exception(db_, rc);
}

SqlStatement::~SqlStatement() { sqlite3_finalize(st_); }

bool SqlStatement::step() {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw SQLite::Exception(db_, rc);
}

void SqlStatement::run() {
    const int rc = sqlite3_step(st_);
    sqlite3_reset(st_);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw SQLite::Exception(db_, rc);
}

void SqlStatement::reset() { sqlite3_reset(st_); }

}  // namespace rv
