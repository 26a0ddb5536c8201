#pragma once
// How many rows of each table a connection has changed: kept by the
// connection's change hook from when it is opened, so that what was read from
// a table can be kept while nothing in that table changed.

#include <QString>

namespace SQLite {
class Database;
}

namespace rv {

// Starts counting the changes made through `db` (the counts start at 0).
void countTableChanges(SQLite::Database& db);
// The rows of `table` inserted, updated or deleted through `db` since it was
// opened; -1 when the connection's changes are not counted.
long long tableChanges(SQLite::Database& db, const QString& table);
// A change the hook does not see (a whole table emptied or dropped at once).
void noteTableChanged(SQLite::Database& db, const QString& table);

}  // namespace rv
