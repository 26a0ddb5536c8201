#pragma once
// Backup and restore of the database file on the Utilities tab. Both commands
// close the database, copy the file with the engine's own consistent copy,
// and open the database again with the sensor list in ascending order.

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

// "MPBXbackup_yyyy-MM-dd.mdb": the one backup file of a day.
QString backupFileName(const QDate& day);

// Why the file at `path` cannot be restored from (it is not a database, or
// it lacks one of the program's tables), or nothing when it can. Throws when
// the file cannot be found or read at all.
std::optional<QString> restoreSourceProblem(const QString& path);

// Copies folder + fileName into folder + "MPBXbackup/" + backupFileName(today),
// creating the folder when needed. The day's earlier backup is replaced in
// one step, only by a complete copy. The database must be closed. Tells the
// user the outcome; a failure is also logged. folder ends with a separator.
bool BackupDB(AppState& s, const QString& folder, const QString& fileName);

// Replaces folder + fileName by the backup folder's file backupName, in one
// step, after checking that backupName is a database with the program's
// tables; anything else is refused and the database is left as it is. The
// database must be closed. Tells the user the outcome; a failed copy is also
// logged.
bool RestoreDB(AppState& s, const QString& folder, const QString& fileName, const QString& backupName);

// Closes every recordset of the run and then the connection.
void closeDatabase(AppState& s);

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
