#include "maintenance/BackupRestore.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "maintenance/Backups.h"
#include "platform/Errors.h"
#include "platform/Progress.h"
#include "sensors/SensorFilter.h"
#include "sensors/SensorNavigation.h"
#include "sensors/SensorRecord.h"
#include "store/DatabaseFile.h"
#include "store/RunRecordsets.h"
#include "store/Schema.h"
#include "ui_BackupPanel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace rv {

namespace {

const QString kTitle = QStringLiteral("Quellstone's Rockvisor");

}  // namespace

QString backupFileName(const QDate& day) {
    return kBackupFolderName + QLatin1Char('_') + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".mdb");
}

std::optional<QString> restoreSourceProblem(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        throw RvError(err::FileNotFound, QStringLiteral("File not found ") + QDir::toNativeSeparators(path));
    QFile readable(path);
    if (!readable.open(QIODevice::ReadOnly))
        throw RvError(err::PermissionDenied, QStringLiteral("Permission denied ") + QDir::toNativeSeparators(path));
    readable.close();

    const QString notOurs =
        QStringLiteral("The file ") + info.fileName() + QStringLiteral(" is not a Rockvisor database");
    QStringList tables;
    std::optional<QString> columns;
    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        const std::string check = db.execAndGet("PRAGMA quick_check").getString();
        if (check != "ok")
            return notOurs + QStringLiteral(" (the database is damaged).");
        tables = userTables(db);
        // Every column the program reads, not only the names of the tables.
        columns = schemaProblem(db);
    } catch (const SQLite::Exception&) {
        return notOurs + QLatin1Char('.');
    }
    QStringList missing;
    for (const QString& name : fixedTableNames()) {
        if (!tables.contains(name, Qt::CaseInsensitive))
            missing << name;
    }
    if (!missing.isEmpty())
        return notOurs + QStringLiteral(" (it has no table ") + missing.join(QStringLiteral(", ")) +
               QStringLiteral(").");
    if (columns)
        return notOurs + QStringLiteral(" (") + *columns + QStringLiteral(").");
    return std::nullopt;
}

bool BackupDB(AppState& s, const QString& folder, const QString& fileName) {
    const QString backupFolder = folder + kBackupFolderName;
    const QString target = backupFolder + QLatin1Char('/') + backupFileName(s.clock->today());
    const QString partial = target + QStringLiteral(".partial");
    // A copy of years of readings takes a while: the user sees it and may
    // cancel, and then no backup is made (the earlier one stays).
    auto task = beginProgress(s.progress, QStringLiteral("Backing up ") + fileName + QStringLiteral(" …"), 0);
    try {
        if (!QFileInfo(backupFolder).isDir() && !QDir().mkpath(backupFolder))
            throw RvError(err::PathNotFound,
                          QStringLiteral("Path not found ") + QDir::toNativeSeparators(backupFolder));
        if (QFileInfo::exists(partial) && !QFile::remove(partial))
            throw RvError(err::PermissionDenied,
                          QStringLiteral("Permission denied ") + QDir::toNativeSeparators(partial));
        // The day's earlier backup stays until the new copy is complete.
        copyDatabase(folder + fileName, partial, task.get());
        replaceFile(partial, target);
    } catch (const std::exception& e) {
        QFile::remove(partial);
        if (task->cancelled()) {
            task.reset();
            s.prompts->MsgBox(QStringLiteral("The backup was cancelled; no backup was made."), Buttons::OK,
                              Icon::Information, kTitle);
            return false;
        }
        task.reset();
        s.prompts->MsgBox(QStringLiteral("Error encountered during backup process of ") + fileName, Buttons::OK);
        LogError(s, e, QStringLiteral(" G_BackupDB"));
        return false;
    }
    task.reset();
    s.prompts->MsgBox(QStringLiteral("Backup was successful"), Buttons::OK, Icon::Information, kTitle);
    return true;
}

bool RestoreDB(AppState& s, const QString& folder, const QString& fileName, const QString& backupName) {
    const QString source = folder + kBackupFolderName + QLatin1Char('/') + backupName;
    const QString target = folder + fileName;
    const QString partial = target + QStringLiteral(".restoring");
    std::unique_ptr<ProgressTask> task;
    try {
        if (const auto problem = restoreSourceProblem(source)) {
            s.prompts->MsgBox(*problem + vbCrLf +
                                  QStringLiteral("Nothing was restored; the current database was "
                                                 "left as it is."),
                              Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's ROCKVISOR"));
            return false;
        }
        if (QFileInfo::exists(partial) && !QFile::remove(partial))
            throw RvError(err::PermissionDenied,
                          QStringLiteral("Permission denied ") + QDir::toNativeSeparators(partial));
        // The database file is either the old one or the whole backup; a
        // cancelled copy leaves the old one.
        task = beginProgress(s.progress, QStringLiteral("Restoring from ") + backupName + QStringLiteral(" …"), 0);
        copyDatabase(source, partial, task.get());
        replaceFile(partial, target);
        // A journal left beside the old file must never be applied to the new one.
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(target + QLatin1String(suffix));
    } catch (const std::exception& e) {
        QFile::remove(partial);
        const bool cancelled = task && task->cancelled();
        task.reset();
        if (cancelled) {
            s.prompts->MsgBox(QStringLiteral("The restore was cancelled; the current database was left as it is."),
                              Buttons::OK, Icon::Information, kTitle);
            return false;
        }
        s.prompts->MsgBox(QStringLiteral("Error encountered during restore process"), Buttons::OK);
        LogError(s, e, QStringLiteral(" G_RestoreDB"));
        return false;
    }
    task.reset();
    s.prompts->MsgBox(QStringLiteral("Restore was successful"), Buttons::OK, Icon::Information, kTitle);
    return true;
}

void closeDatabase(AppState& s) {
    // The recordsets hold statements over the connection: they go first.
    s.SensorsRS.Close();
    s.ReadingsRS.Close();
    s.NetworkConfigRS.Close();
    s.PrefsRS.Close();
    s.ConfigurationRS.Close();
    s.DBConnection.reset();
}

BackupRestore::BackupRestore(AppState& s, Ui::BackupPanel& ui, SensorRecord& record, SensorNavigation& navigation,
                             SensorFilter& filter, Hooks hooks, QObject* parent)
    : QObject(parent), s_(s), ui_(ui), record_(record), navigation_(navigation), filter_(filter),
      hooks_(std::move(hooks)) {
    connect(ui_.imgBackup, &QToolButton::clicked, this, &BackupRestore::imgBackup_Click);
    connect(ui_.imgRestore, &QToolButton::clicked, this, &BackupRestore::imgRestore_Click);
}

void BackupRestore::imgBackup_Click() {
    const bool wasFiltered = s_.SensorsRS.Filtered();
    closeDatabase(s_);
    BackupDB(s_, s_.AppDataFolder + QLatin1Char('/'), kDatabaseFileName);
    if (!reopenDatabase(false, wasFiltered, QStringLiteral(" imgBackup_Click")))
        return;
    attempt([&] { ListBackups(s_, ui_.lstFiles); });
    attempt([&] { navigation_.showCurrentSensor(); });
}

void BackupRestore::imgRestore_Click() {
    const QListWidgetItem* item = ui_.lstFiles->currentItem();
    if (!item || !item->isSelected() || ui_.lstFiles->row(item) == 0) {
        s_.prompts->MsgBox(QStringLiteral("Please choose a file from the list to restore from"), Buttons::OK);
        return;
    }
    const QString name = item->text();
    if (s_.prompts->MsgBox(QStringLiteral("Restoring Rockvisor from backup ") + name + vbCrLf +
                               QStringLiteral("will permanently overwrite current database. Continue?"),
                           Buttons::YesNo, Icon::Exclamation, QStringLiteral("Quellstone's ROCKVISOR")) != Answer::Yes)
        return;
    const bool wasFiltered = s_.SensorsRS.Filtered();
    closeDatabase(s_);
    RestoreDB(s_, s_.AppDataFolder + QLatin1Char('/'), kDatabaseFileName, name);
    reopenDatabase(true, wasFiltered, QStringLiteral(" imgRestore_Click"));
}

bool BackupRestore::reopenDatabase(bool afterRestore, bool wasFiltered, const QString& tag) {
    s_.DatabasePath = s_.AppDataFolder + QLatin1Char('/') + kDatabaseFileName;
    s_.ConnectionString = s_.DatabasePath;
    // A restored file has its own rows: a bookmark kept from the old one
    // would name another reading.
    if (afterRestore)
        s_.ReadingBookmark = 0;
    if (!hooks_.openConnection(s_)) {
        s_.prompts->MsgBox(QStringLiteral("ERROR: could not connect to database") + vbCrLf +
                               QStringLiteral("Program must exit"),
                           Buttons::OK, Icon::Critical, QStringLiteral("Database connection error"));
        hooks_.endProgram();
        return false;
    }
    try {
        // Afterwards the lowest sensor number comes first.
        openRunRecordsets(s_, SensorOrder::LowestFirst);
        Recordset& rs = s_.SensorsRS;
        if (rs.BOF() || rs.EOF_()) {
            // The list must not offer sensors of the file that was replaced.
            navigation_.showSensorList();
            s_.prompts->MsgBox(QStringLiteral("There are no sensors in the database, ") + vbCrLf +
                                   QStringLiteral("click the ADD NEW button to begin using Rockvisor"),
                               Buttons::OK, Icon::Exclamation, kTitle);
            if (afterRestore)
                record_.fillfields();
        } else {
            navigation_.showSensorList();
            record_.fillfields();
            navigation_.showCurrentSensor();
        }
    } catch (const std::exception& e) {
        LogError(s_, e, tag);
    }
    // The list now holds every sensor: the filter panel must not claim otherwise.
    if (wasFiltered)
        filter_.RemoveFilter();
    return true;
}

}  // namespace rv
