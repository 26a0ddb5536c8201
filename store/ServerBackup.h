#pragma once
// Backups of a database shared on a server: the server's own dump of the
// program's tables (pg_dump's custom format) written to a file, and the
// database put back from one (pg_restore) in a single transaction, every
// table of the program replaced at once or none. The server's client
// programs (Debian package postgresql-client) do the work.

#include <QString>

#include <optional>

namespace rv {

class ProgressTask;
class ServerDatabase;

// The extension of a server backup ("MPBXbackup_yyyy-MM-dd.dump").
inline const QString kServerBackupExtension = QStringLiteral(".dump");

// Writes the dump of the database at `url` to `target` (which must not
// exist). Throws RvError with the client's own words when it fails, or when
// `progress` is cancelled (the caller removes what was written).
void dumpServerDatabase(const QString& url, const QString& target, ProgressTask* progress = nullptr);

// Why the file at `path` cannot be restored from: it is no dump, or not a
// dump of Rockvisor's tables; nothing when it can. Throws when the file is
// not there.
std::optional<QString> serverDumpProblem(const QString& path);

// Replaces every table of the program in the database at `url` by those of
// the dump at `path`, in one transaction: a failure leaves the database as
// it was. Throws RvError naming what failed, or when `progress` is
// cancelled (the transaction is then abandoned: nothing changes).
void restoreServerDatabase(ServerDatabase& db, const QString& url, const QString& path,
                           ProgressTask* progress = nullptr);

}  // namespace rv
