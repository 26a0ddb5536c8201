#pragma once
// The database file as a whole: a consistent copy of it made by the engine,
// and the one-step replacement of a file by a finished copy. Compaction,
// backup and restore are all "copy, then replace".

#include "store/Database.h"

#include <QString>

#include <memory>

namespace rv {

class ProgressTask;

// The one connection of a run on the database file at `path`, or nothing when
// the file is missing (it is never created) or is not a database.
std::unique_ptr<Database> openDatabaseFile(const QString& path);

// The engine's own copy of the database `from`: a consistent snapshot,
// compacted, written to `to` (which must not exist) and forced to the disk.
// Throws when it cannot be made, or when `progress` is cancelled (the caller
// removes what was written).
void copyDatabase(const QString& from, const QString& to, ProgressTask* progress = nullptr);
// Whether compacting the database would give back a worthwhile share of its
// file: at least a tenth of its pages stand free (deleted readings, dropped
// tables). A file with little free space is left as it is: its free pages
// are used again by the next writes, and rewriting a database of many
// thousand sensors takes long.
bool worthCompacting(Database& db);

// Puts `partial` in the place of `target` in one step (an existing target is
// replaced): the target is either the old file or the whole new one. Every
// file the program replaces (the database, a backup, the report) goes so.
void replaceFile(const QString& partial, const QString& target);

}  // namespace rv
