#include "maintenance/Backups.h"

#include "app/AppState.h"

#include <QDir>
#include <QListWidget>

namespace rv {

QStringList backupFiles(const QString& appDataFolder) {
    const QDir folder(appDataFolder + QLatin1Char('/') + kBackupFolderName);
    if (!folder.exists())
        return {};
    return folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void ListBackups(const AppState& s, QListWidget* lstFiles) {
    lstFiles->clear();
    const QStringList files = backupFiles(s.AppDataFolder);
    if (files.isEmpty())
        return;
    lstFiles->addItem(QStringLiteral("List of Backups:"));
    lstFiles->addItems(files);
    lstFiles->setCurrentRow(0);
}

} // namespace rv
