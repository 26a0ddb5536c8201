#pragma once
// Backup and restore of the database file on the Utilities tab. Both commands
// close the database, copy the file with the engine's own consistent copy,
// and open the database again with the sensor list in ascending order.

#include "maintenance/BackupFiles.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace Ui {
class BackupPanel;
}

namespace rv {

struct AppState;
class SensorFilter;
class SensorNavigation;
class SensorRecord;

class BackupRestore : public QObject {
public:
    struct Hooks {
        // Opens the connection of the run (false when the file cannot be opened).
        std::function<bool(AppState&)> openConnection;
        // Ends the program after a failed reconnection.
        std::function<void()> endProgram;
    };

    BackupRestore(AppState& s, Ui::BackupPanel& ui, SensorRecord& record, SensorNavigation& navigation,
                  SensorFilter& filter, Hooks hooks, QObject* parent = nullptr);

    void imgBackup_Click();
    void imgRestore_Click();
    // Lists the backups that can be restored, under a caption naming their kind.
    void showBackups();

private:
    // Opens the database again and shows the first sensor of the ascending
    // list; false when the program has to end. The sensors come back
    // unfiltered, and a filter panel that showed a filter says so.
    bool reopenDatabase(bool afterRestore, bool wasFiltered, const QString& tag);

    AppState& s_;
    Ui::BackupPanel& ui_;
    SensorRecord& record_;
    SensorNavigation& navigation_;
    SensorFilter& filter_;
    Hooks hooks_;
};

}  // namespace rv
