#pragma once
// The backup folder of the data folder and its list on the Utilities tab.

#include <QString>
#include <QStringList>

class QListWidget;

namespace rv {

struct AppState;

inline const QString kBackupFolderName = QStringLiteral("MPBXbackup");

// The names of the files in the backup folder, in name order (empty when the
// folder does not exist).
QStringList backupFiles(const QString& appDataFolder);

// Removes the program's own temporary files that a run ended abruptly left
// behind (a compaction copy, a restore or backup in the making, a spreadsheet
// or report being written), found by their exact names; nothing else.
// Returns the names removed.
QStringList removeLeftovers(const QString& appDataFolder);

// Refills the list: "List of Backups:" and one line per file, the header selected.
void ListBackups(const AppState& s, QListWidget* lstFiles);

}  // namespace rv
