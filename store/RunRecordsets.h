#pragma once
// The recordsets that live for the whole run (sensor types, preferences,
// sensors) and the sensor-type profile.

#include <QString>

namespace rv {

struct AppState;

// The order of the sensors in SensorsRS: by number, highest first (start-up)
// or lowest first (after a backup or restore).
enum class SensorOrder { HighestFirst, LowestFirst };

// Opens the recordsets that live for the whole run over the connection: the
// sensor-type configuration, the preferences (GetPrefs) and the sensors.
// Throws when the database cannot give them.
void openRunRecordsets(AppState& s, SensorOrder order);
// Opens SensorsRS on sensor `id` alone (a command that works on one sensor);
// positioned on it, or at BOF and EOF when there is no such sensor.
void openSensorRecordset(AppState& s, const QString& id);

// Opens PrefsRS and loads MaxY, MinY, MinX and MaxX as text.
void GetPrefs(AppState& s);

// Fills the sensor-type profile for a two-digit type ("61").
void SetSensorType(AppState& s, const QString& sensorType);

}  // namespace rv
