#pragma once
// A sensor's reading table: whether it exists, making it, and opening the
// current sensor's readings.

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

}  // namespace rv
