#pragma once
// The program's tables on a database server: the same tables as in the
// database file (the same names and columns, in lower case as the server
// folds the program's unquoted names, the same precision), each sensor's
// readings in a table of its own under its number, and what the server adds
// for several users at once: a row number, a row version and the name of
// the last writer on every sensor and reading, a count of the changes of
// each table, and the version of the tables.

#include "store/ServerDatabase.h"

#include <memory>

namespace rv {

// The version of the program's tables this program writes.
inline constexpr int kServerSchemaVersion = 1;

// The version of the program's tables on the server; 0 when there are none.
int serverSchemaVersion(ServerDatabase& db);

// What init did: created the tables, upgraded them from an older version,
// or found them as this program writes them.
enum class SchemaOutcome { Created, Upgraded, Current };

// Creates the program's tables on an empty database, or brings older ones
// up to this version step by step, each step in one transaction. Refuses
// (throws) a database whose tables a newer program wrote, and one holding
// other tables of the same names that are not the program's.
SchemaOutcome ensureServerSchema(ServerDatabase& db);

// The connection of a run to the database on the server at `url`, its
// tables brought up to this program's version (an older version is
// upgraded in place). Throws RvError naming what is wrong: the server
// cannot be reached, it holds no Rockvisor tables (made with rockvisor-tool
// init), or a newer program's.
std::unique_ptr<ServerDatabase> openServerDatabase(const QString& url);

// The database a command names: a server's (by its URL, as above) or a
// file's (by its path; nothing when it cannot be opened).
std::unique_ptr<Database> openDatabase(const QString& urlOrPath);

// The statement that makes sensor `id`'s reading table on the server (with
// its key, date index, row versions and change count), as one call.
QString createServerReadingTableSql(const QString& id);

}  // namespace rv
