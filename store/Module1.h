#pragma once
// The shared database helpers: the current sensor's reading table, table
// tests, the preferences, file tests and the sensor-type profile.

#include <QString>

namespace rv {

struct AppState;

// Opens ReadingsRS on the current sensor's reading table, creating the table
// (with a message) when it is missing.
void OpenSensorData(AppState& s);

// Whether a sensor's readings can be opened at all: its number must be nine
// digits (the name of its reading table). The user is told once per sensor
// when it is not.
bool readingsCanOpen(AppState& s, const QString& id);

// Whether databaseFile holds a table named exactly tableName; the engine's
// own tables ("MSys…", "sqlite_…") never count.
bool TableExists(const AppState& s, const QString& databaseFile, const QString& tableName);

// Creates the reading table of the current sensor of SensorsRS from the
// template, asking before an existing table is replaced.
void AddDataTable(AppState& s);

// The order of the sensors in SensorsRS: by number, highest first (start-up)
// or lowest first (after a backup or restore).
enum class SensorOrder { HighestFirst, LowestFirst };

// Opens the recordsets that live for the whole run over the connection: the
// sensor-type configuration, the preferences (GetPrefs) and the sensors.
// Throws when the database cannot give them.
void openRunRecordsets(AppState& s, SensorOrder order);

// Opens PrefsRS and loads MaxY, MinY, MinX and MaxX as text.
void GetPrefs(AppState& s);

bool FileExists(const QString& path);
bool FolderExists(const QString& path);

// Fills the sensor-type profile for a two-digit type ("61").
void SetSensorType(AppState& s, const QString& sensorType);

}  // namespace rv
