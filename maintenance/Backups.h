#pragma once
// The list of the backups on the Utilities tab.

#include "maintenance/BackupFiles.h"

class QListWidget;

namespace rv {

struct AppState;

// Refills the list: "List of Backups:" and one line per file, the header selected.
void ListBackups(const AppState& s, QListWidget* lstFiles);

}  // namespace rv
