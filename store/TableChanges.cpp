/*
 * Counts, per SQLite connection, the rows of each table inserted, updated or deleted, through
 * SQLite's update hook. countTableChanges must come first: it clears the counts and sets the hook;
 * before it, tableChanges answers -1 and noteTableChanged does nothing.
 */
#include "store/TableChanges.h"

#include <SQLiteCpp/Database.h>

#include <sqlite3.h>

#include <map>
#include <string>

namespace rv {

namespace {

using Counts = std::map<std::string, long long>;

// The counts of each connection being counted. A connection opened where a
// closed one was starts again from nothing.
std::map<sqlite3*, Counts>& counted() {
    static std::map<sqlite3*, Counts> all;
    return all;
}

// The update hook: adds one to the named table's count for each changed row, ignoring the database
// name and the rowid.
void changed(void* counts, int, const char*, const char* table, sqlite3_int64) {
    ++(*static_cast<Counts*>(counts))[table];
}

}  // namespace

void countTableChanges(SQLite::Database& db) {
    Counts& counts = counted()[db.getHandle()];
    counts.clear();
    // Map elements keep their addresses, so this pointer stays valid as other connections are
    // added.
    sqlite3_update_hook(db.getHandle(), &changed, &counts);
}

long long tableChanges(SQLite::Database& db, const QString& table) {
    const auto found = counted().find(db.getHandle());
    if (found == counted().end())
        return -1;
    const auto count = found->second.find(table.toStdString());
    return count == found->second.end() ? 0 : count->second;
}

void noteTableChanged(SQLite::Database& db, const QString& table) {
    const auto found = counted().find(db.getHandle());
    if (found != counted().end())
        ++found->second[table.toStdString()];
}

}  // namespace rv
