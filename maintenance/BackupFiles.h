#pragma once
// Backups of the database and restoring one: the backup folder, the file of
// a day, the copies themselves and the program's own leftovers of an abrupt
// end. None of it shows a window: the user is told through the prompts.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace rv {

struct AppState;

inline const QString kBackupFolderName = QStringLiteral("MPBXbackup");

// The names of the files in the backup folder, in name order (empty when the
// folder does not exist).
QStringList backupFiles(const QString& appDataFolder);

// Removes the program's own temporary files that a run ended abruptly left
// behind (a compaction copy, a restore or backup in the making, a spreadsheet
// or report being written), found by their exact names; nothing else.
// Returns the names removed. With `before`, only files last written before
// it go (a data folder shared by the windows of a server's engineers may
// hold another window's work in the making).
QStringList removeLeftovers(const QString& appDataFolder, const std::optional<QDateTime>& before = std::nullopt);

// "MPBXbackup_yyyy-MM-dd.mdb": the one backup file of a day (".dump" for a
// database shared on a server).
QString backupFileName(const QDate& day, bool onServer);
// Where BackupDB puts the run's backup of its day (folder ends with a separator).
QString dayBackupPath(const AppState& s, const QString& folder);

// Why the file at `path` cannot be restored from (it is not a database, or
// it lacks one of the program's tables), or nothing when it can. Throws when
// the file cannot be found or read at all.
std::optional<QString> restoreSourceProblem(const QString& path);

// Copies folder + fileName into folder + "MPBXbackup/" + backupFileName(today),
// creating the folder when needed (a database shared on a server: the
// server's dump of it, into the same folder). The day's earlier backup is replaced in
// one step, only by a complete copy. The database must be closed. Tells the
// user the outcome; a failure is also logged. folder ends with a separator.
bool BackupDB(AppState& s, const QString& folder, const QString& fileName);

// Replaces folder + fileName by the backup folder's file backupName, in one
// step, after checking that backupName is a database with the program's
// tables; anything else is refused and the database is left as it is. (A
// database shared on a server is replaced by the dump backupName, in one
// transaction.) The
// database must be closed. Tells the user the outcome; a failed copy is also
// logged.
bool RestoreDB(AppState& s, const QString& folder, const QString& fileName, const QString& backupName);

// Closes every recordset of the run and then the connection.
void closeDatabase(AppState& s);

}  // namespace rv
