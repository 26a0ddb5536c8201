/*
 * Opens the recordsets the rest of the run reads (sensor-type configuration, preferences, sensors)
 * over the run's connection and fills the sensor-type profile. openRunRecordsets runs its steps in
 * a fixed order: on a writable database it first makes sure the monitoring tables exist, then it
 * opens Configuration, then loads the preferences, then opens the sensors in the order asked for.
 * SetSensorType first writes the defaults shared by every type and then the values of the one type
 * it knows.
 */
#include "store/RunRecordsets.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "store/Monitoring.h"

namespace rv {

void openRunRecordsets(AppState& s, SensorOrder order) {
    // A database from before the trigger levels gets their tables (and keeps
    // everything else as it was); one open read-only is never written.
    if (!s.ReadOnly) {
        // A failure here is only logged, so the recordsets below are still opened on an older
        // database.
        try {
            ensureMonitoringTables(*s.DBConnection);
        } catch (const std::exception& e) {
            LogError(s, e, QStringLiteral(" openRunRecordsets"));
        }
    }
    // Ordering by SensorType keeps the configuration rows in type order for whoever walks them.
    s.ConfigurationRS.Open(*s.DBConnection, QStringLiteral("SELECT * FROM Configuration ORDER BY SensorType"));
    s.ConfigurationRS.MoveFirst();
    // GetPrefs catches its own errors, so a missing or empty Prefs table does not stop the sensors
    // from opening.
    GetPrefs(s);
    // HighestFirst sorts by InstrumentID DESC, so SensorsRS starts on the highest number.
    s.SensorsRS.Open(*s.DBConnection, order == SensorOrder::HighestFirst
                                          ? QStringLiteral("SELECT Sensors.* FROM Sensors ORDER BY InstrumentID DESC;")
                                          : QStringLiteral("SELECT Sensors.* FROM Sensors ORDER BY InstrumentID;"));
}

void openSensorRecordset(AppState& s, const QString& id) {
    // The id goes in as a bound parameter rather than being spliced into the SQL text.
    s.SensorsRS.Open(*s.DBConnection, QStringLiteral("SELECT Sensors.* FROM Sensors WHERE InstrumentID = ?"), {id});
}

void GetPrefs(AppState& s) {
    try {
        s.PrefsRS.Open(*s.DBConnection, QStringLiteral("SELECT Prefs.* FROM Prefs;"));
        s.PrefsRS.MoveFirst();
        // All four fields are read before any is stored, so if one read throws, none of MaxY,
        // MinY, MinX or MaxX changes.
        const QString maxY = s.PrefsRS.Field(QStringLiteral("MaxY")).toString();
        const QString minY = s.PrefsRS.Field(QStringLiteral("MinY")).toString();
        const QString minX = s.PrefsRS.Field(QStringLiteral("MinX")).toString();
        const QString maxX = s.PrefsRS.Field(QStringLiteral("MaxX")).toString();
        s.MaxY = maxY;
        s.MinY = minY;
        s.MinX = minX;
        s.MaxX = maxX;
    } catch (const std::exception& e) {
        LogError(s, e, QStringLiteral(" Module1_GetPrefs"));
    }
}

void SetSensorType(AppState& s, const QString& sensorType) {
    SensorTypeProfile& p = s.profile;
    // The defaults are written before the type is checked, so an unknown type still gets them
    // while TypeFamily, ChannelCount and NodeCount keep their previous values.
    p.TypeModel = QStringLiteral("EX");
    p.CheckTemperature = true;
    p.NodeLocationsEditable = true;
    p.LocationCaption = QStringLiteral("Node / Anchor Location:");
    p.NotesCaption = QStringLiteral("Notes:");
    p.LengthUnit = QStringLiteral("m");
    if (sensorType == QStringLiteral("61")) {
        p.TypeFamily = QStringLiteral("r5SPLIT");
        p.ChannelCount = 5;
        p.NodeCount = 5;
    } else {
        s.prompts->MsgBox(QStringLiteral("unknown sensor type!"), Buttons::OK);
    }
}

}  // namespace rv
