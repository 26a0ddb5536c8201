#include "maintenance/Backups.h"

#include "app/AppState.h"
#include "store/ServerBackup.h"

#include <QListWidget>

namespace rv {

void ListBackups(const AppState& s, QListWidget* lstFiles) {
    lstFiles->clear();
    QStringList files = backupFiles(s.AppDataFolder);
    // A server restores only its own dumps (copies of a file the site had before stay in the folder).
    if (!s.DatabaseUrl.isEmpty())
        files.removeIf([](const QString& name) { return !name.endsWith(kServerBackupExtension); });
    if (files.isEmpty())
        return;
    lstFiles->addItem(QStringLiteral("List of Backups:"));
    lstFiles->addItems(files);
    lstFiles->setCurrentRow(0);
}

}  // namespace rv
