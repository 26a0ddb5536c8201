/*
 * Wires the Backup and Restore buttons of the Utilities panel to BackupDB and RestoreDB. Each
 * click notes whether the sensors were filtered, closes the database through closeDatabase and
 * runs the copy. reopenDatabase then reconnects through hooks_.openConnection, reopens the
 * recordsets with the lowest sensor first, refills the record and navigation views and drops any
 * filter. When reconnecting fails, the user is told and hooks_.endProgram is called. showBackups
 * fills the file list, whose first row is a header.
 */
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
#include "store/DatabaseUrl.h"
#include "store/RunRecordsets.h"
#include "store/Schema.h"
#include "ui_BackupPanel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>

namespace rv {

namespace {

const QString kTitle = QStringLiteral("Quellstone's Rockvisor");

}  // namespace

BackupRestore::BackupRestore(AppState& s, Ui::BackupPanel& ui, SensorRecord& record, SensorNavigation& navigation,
                             SensorFilter& filter, Hooks hooks, QObject* parent)
    : QObject(parent), s_(s), ui_(ui), record_(record), navigation_(navigation), filter_(filter),
      hooks_(std::move(hooks)) {
    connect(ui_.imgBackup, &QToolButton::clicked, this, &BackupRestore::imgBackup_Click);
    connect(ui_.imgRestore, &QToolButton::clicked, this, &BackupRestore::imgRestore_Click);
}

void BackupRestore::imgBackup_Click() {
    // Taken before the recordsets are closed, so reopenDatabase can clear the filter panel
    // afterwards.
    const bool wasFiltered = s_.SensorsRS.Filtered();
    closeDatabase(s_);
    // The result is not used: BackupDB has already told the user, and the database is reopened
    // either way.
    BackupDB(s_, s_.AppDataFolder + QLatin1Char('/'), kDatabaseFileName);
    // After a failed reconnection endProgram has been called, so neither the list nor a sensor is
    // shown.
    if (!reopenDatabase(false, wasFiltered, QStringLiteral(" imgBackup_Click")))
        return;
    // Refreshed so that the new day file appears in the list.
    showBackups();
    attempt([&] { navigation_.showCurrentSensor(); });
}

void BackupRestore::showBackups() {
    // A server restores the server's dumps, a file the copies of the file.
    ui_.Label32->setText(s_.DatabaseUrl.isEmpty() ? QStringLiteral("Choose an mdb file to restore from:")
                                                  : QStringLiteral("Choose a dump file to restore from:"));
    attempt([&] { ListBackups(s_, ui_.lstFiles); });
}

void BackupRestore::imgRestore_Click() {
    const QListWidgetItem* item = ui_.lstFiles->currentItem();
    // Row 0 is the "List of Backups:" header that ListBackups adds and selects, so it is not a
    // choice.
    if (!item || !item->isSelected() || ui_.lstFiles->row(item) == 0) {
        s_.prompts->MsgBox(QStringLiteral("Please choose a file from the list to restore from"), Buttons::OK);
        return;
    }
    const QString name = item->text();
    // A database on a server is every engineer's: they are named too.
    const QString shared = s_.DatabaseUrl.isEmpty()
                               ? QString()
                               : vbCrLf + QStringLiteral("It is shared: every engineer working on ") +
                                     shownUrl(s_.DatabaseUrl) + QStringLiteral(" will see the restored one.");
    if (s_.prompts->MsgBox(QStringLiteral("Restoring Rockvisor from backup ") + name + vbCrLf +
                               QStringLiteral("will permanently overwrite current database. Continue?") + shared,
                           Buttons::YesNo, Icon::Exclamation, QStringLiteral("Quellstone's ROCKVISOR")) != Answer::Yes)
        return;
    const bool wasFiltered = s_.SensorsRS.Filtered();
    closeDatabase(s_);
    // As with a backup, the database is reopened whatever RestoreDB returned; afterRestore true
    // clears the reading bookmark.
    RestoreDB(s_, s_.AppDataFolder + QLatin1Char('/'), kDatabaseFileName, name);
    reopenDatabase(true, wasFiltered, QStringLiteral(" imgRestore_Click"));
}

bool BackupRestore::reopenDatabase(bool afterRestore, bool wasFiltered, const QString& tag) {
    // Path and connection string are rebuilt from AppDataFolder and DatabaseUrl, so the
    // reconnection opens the data folder's file, or the server URL when one is set.
    s_.DatabasePath = s_.AppDataFolder + QLatin1Char('/') + kDatabaseFileName;
    s_.ConnectionString = s_.DatabaseUrl.isEmpty() ? s_.DatabasePath : s_.DatabaseUrl;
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
        // BOF or EOF right after opening means the sensor table has no rows.
        if (rs.BOF() || rs.EOF_()) {
            // The list must not offer sensors of the file that was replaced.
            navigation_.showSensorList();
            s_.prompts->MsgBox(QStringLiteral("There are no sensors in the database, ") + vbCrLf +
                                   QStringLiteral("click the ADD NEW button to begin using Rockvisor"),
                               Buttons::OK, Icon::Exclamation, kTitle);
            // After a restore the fields are refilled even with no sensors, since the form may
            // still show a sensor of the replaced database.
            if (afterRestore)
                record_.fillfields();
        } else {
            navigation_.showSensorList();
            record_.fillfields();
            navigation_.showCurrentSensor();
        }
    } catch (const std::exception& e) {
        // An error while reopening is logged under tag, but the run goes on, and true is still
        // returned because the connection is open.
        LogError(s_, e, tag);
    }
    // The list now holds every sensor: the filter panel must not claim otherwise.
    if (wasFiltered)
        filter_.RemoveFilter();
    return true;
}

}  // namespace rv
