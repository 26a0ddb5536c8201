#include "maintenance/Backups.h"

#include "app/AppState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QRegularExpression>

namespace rv {

namespace {

// A backup being written: "MPBXbackup_yyyy-mm-dd.mdb.partial".
const QRegularExpression kPartialBackup(QStringLiteral(R"(^MPBXbackup_\d{4}-\d{2}-\d{2}\.mdb\.partial$)"));

}  // namespace

QStringList backupFiles(const QString& appDataFolder) {
    const QDir folder(appDataFolder + QLatin1Char('/') + kBackupFolderName);
    if (!folder.exists())
        return {};
    QStringList files = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // A backup still being written (or left half written) is no backup.
    files.removeIf([](const QString& name) { return kPartialBackup.match(name).hasMatch(); });
    return files;
}

QStringList removeLeftovers(const QString& appDataFolder) {
    QStringList removed;
    const QDir data(appDataFolder);
    auto remove = [&](const QDir& folder, const QString& name) {
        const QFileInfo file(folder.filePath(name));
        if (file.isFile() && QFile::remove(file.filePath()))
            removed << name;
    };
    for (const QString& name :
         {QStringLiteral("Copy_RockvisorVIREVOZA.mdb"), QStringLiteral("RockvisorVIREVOZA.mdb.restoring"),
          QStringLiteral("SensorReport.docx.partial")})
        remove(data, name);
    // The spreadsheet export's temporary name: "Datasheet-XXXXXX.part".
    static const QRegularExpression workbookPart(QStringLiteral(R"(^Datasheet-[A-Za-z0-9]{6}\.part$)"));
    for (const QString& name : data.entryList({QStringLiteral("Datasheet-*.part")}, QDir::Files | QDir::Hidden))
        if (workbookPart.match(name).hasMatch())
            remove(data, name);
    const QDir backups(data.filePath(kBackupFolderName));
    for (const QString& name : backups.entryList({QStringLiteral("*.partial")}, QDir::Files | QDir::Hidden))
        if (kPartialBackup.match(name).hasMatch())
            remove(backups, name);
    return removed;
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

}  // namespace rv
