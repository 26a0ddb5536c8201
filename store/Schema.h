#pragma once
// The program's tables (in the file and on a server alike) and the names the
// program gives them.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "store/Database.h"

namespace rv {

inline const QString kDatabaseFileName = QStringLiteral("RockvisorVIREVOZA.mdb");
inline const QString kTemplateTable = QStringLiteral("sensordata");

// The fixed tables, in the order they are created.
QStringList fixedTableNames();

// A column of a table the program creates: its name and its type as the
// database file declares it ("TEXT", "REAL", "INTEGER", "TEXT NOT NULL
// PRIMARY KEY", "INTEGER PRIMARY KEY").
struct ColumnDef {
    QString name;
    QString type;
};
struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
};
// The fixed tables and the reading-table template (last), as createSchema
// makes them.
std::vector<TableDef> programTables();
// The tables of the user's settings made when first needed: each sensor's
// trigger levels, the site's, and the display choices kept between runs.
std::vector<TableDef> settingsTables();
// The tables of what the program keeps to answer quickly (each sensor's
// summary, where each sensor's last pass stopped), made when first written.
std::vector<TableDef> keptTables();
TableDef keptTable(const QString& name);
// All of the above: every table of the program, the reading-table template last.
std::vector<TableDef> allProgramTables();
// "CREATE TABLE [IF NOT EXISTS] name (…)" of a table, a column a line.
QString createTableSql(const TableDef& table, bool ifNotExists = false);

// "INSERT INTO table (columns) VALUES (?, …) ON CONFLICT (first column) DO
// UPDATE SET …": writes the row whose key is the first column, whether it is
// there or not. With `key`, the first value is that text instead of a parameter.
QString upsertSql(const QString& table, const QStringList& columns, const QString& key = {});

// Creates the fixed tables and the empty reading-table template.
void createSchema(Database& db);

// A sensor number: exactly nine characters "0"–"9". Only such numbers are
// ever written into SQL as a table name.
bool isSensorNumber(const QString& text);

// `id` itself when it is a sensor number (throws otherwise): the name of its
// reading table.
const QString& checkedSensorNumber(const QString& id);
// `id` quoted for SQL; id must be a sensor number (throws otherwise).
QString quotedTable(const QString& id);

// Creates the reading table of sensor `id` from the template's own definition
// (same columns, types and constraints) with an index on FullDate.
void createReadingTable(Database& db, const QString& id);

// Drops the reading table of sensor `id` (and its index).
void dropReadingTable(Database& db, const QString& id);

// What keeps a database from being the program's: a fixed table missing, or
// a column the program reads missing from one of them (the tables as this
// program delivers them are the measure); nothing when it has them all.
// Throws when the file cannot be read at all.
std::optional<QString> schemaProblem(Database& db);

// Why nothing can be written into the database (the file or its folder is
// read-only, say); nothing when a write goes through. The probe writes
// nothing: it is rolled back.
std::optional<QString> writeProblem(Database& db);

// A copy of the database in memory, for a run that must not touch the file:
// the graphs' preparation writes there and nowhere else.
std::unique_ptr<Database> memoryCopy(Database& db);

// Removes the logger configuration of sensor `id` (its NetworkConfig row), if any.
void deleteNetworkConfig(Database& db, const QString& id);

// Whether the Sensors table holds a row for sensor `id`.
bool sensorExists(Database& db, const QString& id);

}  // namespace rv
