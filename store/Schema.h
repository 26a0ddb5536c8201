#pragma once
// The tables of the database file and the names the program gives them.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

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
// "CREATE TABLE [IF NOT EXISTS] name (…)" of a table, a column a line.
QString createTableSql(const TableDef& table, bool ifNotExists = false);

// Creates the fixed tables and the empty reading-table template.
void createSchema(SQLite::Database& db);

// A sensor number: exactly nine characters "0"–"9". Only such numbers are
// ever written into SQL as a table name.
bool isSensorNumber(const QString& text);

// `id` quoted for SQL; id must be a sensor number (throws otherwise).
QString quotedTable(const QString& id);

// Creates the reading table of sensor `id` from the template's own definition
// (same columns, types and constraints) with an index on FullDate.
void createReadingTable(SQLite::Database& db, const QString& id);

// Drops the reading table of sensor `id` (and its index).
void dropReadingTable(SQLite::Database& db, const QString& id);

// What keeps a database from being the program's: a fixed table missing, or
// a column the program reads missing from one of them (the tables as this
// program delivers them are the measure); nothing when it has them all.
// Throws when the file cannot be read at all.
std::optional<QString> schemaProblem(SQLite::Database& db);

// Why nothing can be written into the database (the file or its folder is
// read-only, say); nothing when a write goes through. The probe writes
// nothing: it is rolled back.
std::optional<QString> writeProblem(SQLite::Database& db);

// A copy of the database in memory, for a run that must not touch the file:
// the graphs' preparation writes there and nowhere else.
std::unique_ptr<SQLite::Database> memoryCopy(SQLite::Database& db);

// Removes the logger configuration of sensor `id` (its NetworkConfig row), if any.
void deleteNetworkConfig(SQLite::Database& db, const QString& id);

// Whether the Sensors table holds a row for sensor `id`.
bool sensorExists(SQLite::Database& db, const QString& id);

// The user tables of a database file (what the engine lists), in file order.
QStringList userTables(SQLite::Database& db);

// Whether the database holds a table (not a view) of that name, the case of
// its letters ignored as the engine ignores it. The engine's catalogue in
// memory answers at once, where a query of sqlite_master reads every one of
// its rows (150,000 with 50,000 sensors). Throws when the catalogue cannot be
// read.
bool tableExists(SQLite::Database& db, const QString& name);

// The column names of a table, in table order.
QStringList columnsOf(SQLite::Database& db, const QString& table);

}  // namespace rv
