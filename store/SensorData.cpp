#include "store/SensorData.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "store/FileDatabase.h"
#include "store/Monitoring.h"
#include "store/ReadingTable.h"
#include "store/Schema.h"
#include "store/ServerDatabase.h"
#include "store/SqlStatement.h"

#include <memory>

namespace rv {

void OpenSensorData(AppState& s) {
    try {
        // The readings are always those of the current sensor: whatever was
        // open before (another sensor's table) is closed first.
        s.ReadingsRS.Close();
        if (s.SensorsRS.BOF() || s.SensorsRS.EOF_()) {
            s.prompts->MsgBox(QStringLiteral("Please add a sensor by clicking the 'Add New' button on the first tab") +
                                  vbCrLf +
                                  QStringLiteral("You will also need to enter the length and anchor location data "
                                                 "in order to add readings"),
                              Buttons::OK);
            return;
        }
        const QString id = s.SensorsRS.Field(QStringLiteral("InstrumentID")).toString();
        if (!readingsCanOpen(s, id))
            return;
        if (!TableExists(s, s.DatabasePath, id)) {
            s.prompts->MsgBox(QStringLiteral("The data table for Sensor ") + id +
                                  QStringLiteral(" could not be found") + vbCrLf +
                                  QStringLiteral("A new table will be created"),
                              Buttons::OK);
            AddDataTable(s);
            // The new, empty table is opened at once.
            if (!TableExists(s, s.DatabasePath, id))
                return;
        }
        s.ReadingsRS.Open(*s.DBConnection, QStringLiteral("SELECT * FROM ") + quotedTable(id) + inDateOrder(), {},
                          Recordset::Loading::Paged);
        // A reading typed, re-keyed or deleted changes the sensor's summary.
        s.ReadingsRS.setOnWrite([&db = *s.DBConnection, id] { forgetSensorSummary(db, id); });
        if (!s.ReadingsRS.BOF() && !s.ReadingsRS.EOF_())
            s.ReadingsRS.MoveFirst();
    } catch (const std::exception& e) {
        LogError(s, e, QStringLiteral(" Module1_OpenSensorData"));
        // A reading table the engine cannot read (a damaged page, say) is named.
        if (dynamic_cast<const DatabaseError*>(&e))
            s.prompts->MsgBox(QStringLiteral("The readings of sensor ") +
                                  s.SensorsRS.Field(QStringLiteral("InstrumentID")).toString() +
                                  QStringLiteral(" cannot be read: ") + QString::fromUtf8(e.what()) + vbCrLf +
                                  QStringLiteral("Restore a backup on the 8. Utilities tab."),
                              Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's Rockvisor"));
    }
}

bool readingsCanOpen(AppState& s, const QString& id) {
    if (isSensorNumber(id))
        return true;
    if (!s.InvalidSensorsTold.contains(id)) {
        s.InvalidSensorsTold.insert(id);
        s.prompts->MsgBox(QStringLiteral("\"") + id +
                              QStringLiteral("\" is not a valid sensor number (nine digits "
                                             "0 to 9), so the readings of this sensor cannot "
                                             "be opened."),
                          Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's Rockvisor"));
    }
    return false;
}

bool TableExists(const AppState& s, const QString& databaseFile, const QString& tableName) {
    try {
        if (tableName.startsWith(QStringLiteral("MSys")) || tableName.startsWith(QStringLiteral("sqlite_")))
            return false;
        // The run's own connection knows the tables of its file (or of the
        // copy in memory a read-only run works on): a second connection would
        // read the whole catalogue again, a second or more with tens of
        // thousands of sensors.
        std::unique_ptr<Database> other;
        if (!s.DBConnection || (!s.ReadOnly && databaseFile != s.DatabasePath)) {
            if (!s.DatabaseUrl.isEmpty() && databaseFile == s.DatabasePath)
                other = std::make_unique<ServerDatabase>(s.DatabaseUrl);
            else
                other = std::make_unique<FileDatabase>(databaseFile, FileDatabase::Mode::ReadOnly);
        }
        Database& db = other ? *other : *s.DBConnection;
        if (!db.tableExists(tableName))
            return false;
        if (db.isServer())
            return true;  // the server folds every name the program gives to lower case
        // The name as stored, letter for letter.
        SqlStatement named(db, "SELECT name FROM pragma_table_list(?) WHERE type = 'table'");
        named.bind(1, tableName.toStdString());
        while (named.step())
            if (named.string(0) == tableName)
                return true;
        return false;
    } catch (const std::exception& e) {
        LogError(s, e, QStringLiteral(" Module1_TableExists"));
        return false;
    }
}

void AddDataTable(AppState& s) {
    try {
        const QString id = s.SensorsRS.Field(QStringLiteral("InstrumentId")).toString();
        if (TableExists(s, s.DatabasePath, id)) {
            s.prompts->MsgBox(QStringLiteral("Table ") + id + QStringLiteral(" Already Exists"), Buttons::OK);
            const Answer a = s.prompts->MsgBox(QStringLiteral("Table ") + id + QStringLiteral(" already exists") +
                                                   vbCrLf + QStringLiteral("Do you want to overwrite this table?"),
                                               Buttons::YesNo, Icon::None, QStringLiteral("Quellstone's ROCKVISOR"));
            if (a == Answer::No)
                return;
            // A recordset still open on the old table would point at rows that are gone.
            if (s.ReadingsRS.IsOpen() && s.ReadingsRS.TableName() == id)
                s.ReadingsRS.Close();
            Transaction tx(*s.DBConnection);
            dropReadingTable(*s.DBConnection, id);
            createReadingTable(*s.DBConnection, id);
            tx.commit();
        } else {
            createReadingTable(*s.DBConnection, id);
        }
    } catch (const std::exception& e) {
        LogError(s, e, QStringLiteral(" Module1_AddDataTable"));
    }
}

}  // namespace rv
