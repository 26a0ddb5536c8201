#pragma once
#include "store/Database.h"
// What the program keeps for watching the ground beyond the readings: the
// trigger levels of each sensor and of the site, the expected interval
// between readings, and the summary of each sensor's latest readings that
// the overview shows. They live in tables of their own, made when a database
// that lacks them is opened (an older database, a restored older backup):
// the program's other tables are never changed for them.

#include <QString>

#include <map>
#include <optional>

namespace rv {

inline const QString kTriggerLevelsTable = QStringLiteral("TriggerLevels");
inline const QString kSiteLevelsTable = QStringLiteral("SiteLevels");
inline const QString kSensorSummaryTable = QStringLiteral("SensorSummaries");

// The expected interval between readings when the site has none stored, days.
inline constexpr double kDefaultReadingInterval = 7.0;

// The site's row as a new database has it: the default interval, no levels
// (added where missing; on either engine).
QString siteDefaultsSql();
// A condition on SiteLevels that holds for every row but that one.
QString notSiteDefaultsSql();

// Alert and alarm levels of the displacement (mm) and of the load (kN), and
// the expected interval between readings (days); nothing where none is set.
struct TriggerLevels {
    std::optional<double> alertDisp;
    std::optional<double> alarmDisp;
    std::optional<double> alertLoad;
    std::optional<double> alarmLoad;
    std::optional<double> interval;
    bool operator==(const TriggerLevels&) const = default;
};

// The sensor's own levels where it has them, the site's elsewhere.
TriggerLevels effectiveLevels(const TriggerLevels& sensor, const TriggerLevels& site);

// Makes the tables above where the database lacks them (with the site's
// interval of 7 days); a database that has them is left as it is.
void ensureMonitoringTables(Database& db);

TriggerLevels readSiteLevels(Database& db);
void writeSiteLevels(Database& db, const TriggerLevels& levels);
// The levels of sensor `id` (all empty when it has none).
TriggerLevels readSensorLevels(Database& db, const QString& id);
// Every sensor's own levels, by sensor number.
std::map<QString, TriggerLevels> readAllSensorLevels(Database& db);
// Stores the levels of sensor `id`; all empty removes its row.
void writeSensorLevels(Database& db, const QString& id, const TriggerLevels& levels);

// The summary of a sensor's readings kept for the overview.
struct SensorSummary {
    int readings = 0;               // every reading of the sensor
    QString latestDate;             // FullDate of its latest reading; empty without readings
    QString latestPlotted;          // FullDate of the latest plotted reading
    std::optional<double> maxDisp;  // largest displacement of the latest plotted reading, mm
    std::optional<double> maxLoad;  // largest load of the latest plotted reading, kN
    std::optional<double> rate;     // change of the largest displacement over the last 7 days, mm/day
    bool operator==(const SensorSummary&) const = default;
};

// The kept summaries, by sensor number, with what they were computed from
// (the sensor's bolt, see `inputs`).
struct KeptSummary {
    QString inputs;
    SensorSummary summary;
};
std::map<QString, KeptSummary> readSensorSummaries(Database& db);
void writeSensorSummary(Database& db, const QString& id, const QString& inputs, const SensorSummary& summary);
// The readings of sensor `id` changed: its summary is computed again when next asked for.
void forgetSensorSummary(Database& db, const QString& id);

}  // namespace rv
