#include "maintenance/Backups.h"

#include "app/AppState.h"

#include <QListWidget>

namespace rv {

void ListBackups(const AppState& s, QListWidget* lstFiles) {
    lstFiles->clear();
    const QStringList files = backupFiles(s.AppDataFolder);
    if (files.isEmpty())
        return;
    lstFiles->addItem(QStringLiteral("List of Backups:"));
    lstFiles->addItems(files);
    lstFiles->setCurrentRow(0);
}

}  // namespace rv
