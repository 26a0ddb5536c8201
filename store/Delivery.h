#pragma once
#include "store/Database.h"
// Producing the database file the program expects to find: the fixed tables,
// the type-61 configuration, the display preferences and the empty template,
// and on request a few demonstration sensors with months of readings.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

namespace rv {

struct DeliveryResult {
    bool ok = false;
    QString message;  // what was done, or why nothing was
};

// Writes <folder>/RockvisorVIREVOZA.mdb; refuses when the file already exists.
DeliveryResult deliverDatabase(const QString& folder, bool demo);

// Copies `source` (a file, or a resource ":/…") to <folder>/<name> when the
// folder has no file of that name; an existing file is left as it is. The
// file appears whole or not at all. ok is false when it cannot be delivered.
DeliveryResult deliverFile(const QString& folder, const QString& name, const QString& source);

// The manual and the report logo a data folder gets beside its database. The
// programs carry them among their resources, as ":/delivery/<name>".
inline const QString kDeliveredManual = QStringLiteral("RockvisorManual.pdf");
inline const QString kDeliveredLogo = QStringLiteral("qslogo.jpg");
inline QString deliveredResource(const QString& name) { return QStringLiteral(":/delivery/") + name; }

// A data folder as a new site gets it: the database (with the demonstration
// sensors on request), then the manual and the logo when they are missing.
// One result per file, in that order; an existing database is left as it is.
std::vector<DeliveryResult> deliverDataFolder(const QString& folder, bool demo);

// The Configuration row for type "61" and the Prefs row.
void addDeliveredRows(Database& db);

// Demonstration sensors, each with its reading table and readings.
void addDemoSensors(Database& db);

// One demonstration reading row, as the program itself would store it.
struct DemoReading {
    QDateTime at;
    double temperature = 0;
    double channels[5] = {};
    bool plotTemporal = true;
    bool plotSpatial = false;
};

// Inserts readings into the reading table of `id` (one transaction is the caller's).
void insertReadings(Database& db, const QString& id, const std::vector<DemoReading>& rows);

// Inserts one sensor row with typical installation data (tests and benchmarks).
void insertSensor(Database& db, const QString& id, const QString& level, const QString& location, const QString& xarea,
                  bool headAtCollar, const QDate& installed, bool destroyed = false);

}  // namespace rv
