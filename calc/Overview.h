#pragma once
// The state of every sensor at a glance: the summary of its latest readings
// (computed by the rules of the graphs' preparation, kept until its readings
// or its bolt change), its trigger levels and its status.

#include "calc/AnchorLocations.h"
#include "store/Database.h"
#include "store/Monitoring.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>
#include <vector>

namespace rv {

struct AppState;

// The rate of displacement is taken over this many days up to the latest
// plotted reading.
inline constexpr int kRateDays = 7;

enum class SensorStatus { Alarm, Alert, Overdue, OK, NoReadings, Destroyed };
// "Alarm", "Alert", "Overdue", "OK", "No readings", "Destroyed".
QString statusText(SensorStatus status);

// What a sensor's summary is computed from besides its readings.
struct SensorBolt {
    AnchorInput anchors;      // geometry and head option, as stored
    std::optional<double> E;  // GPa
    std::optional<int> area;  // mm², from the bolt size
};
// Whether the bolt's size, E and geometry give loads.
bool boltGivesLoads(const SensorBolt& bolt);

// The bolt as one text: a kept summary computed from another bolt is stale.
QString boltInputs(const SensorBolt& bolt);

// The summary of sensor `id` from its stored readings: the largest
// displacement of the latest temporally plotted reading (the welded ring
// included, with the head at the collar), its largest load (when the bolt's
// geometry, size and E allow loads), and the change of the largest
// displacement per day since the first plotted reading of the last seven days.
// Largest means largest in size; the value keeps its sign.
SensorSummary summarizeSensor(Database& db, const QString& id, const SensorBolt& bolt);

// The largest displacement (as in the summary) of every temporally plotted
// reading of sensor `id`, against its time (seconds since 1970); readings
// whose displacement cannot be computed are left out.
struct DisplacementSeries {
    QVector<double> when;
    QVector<double> value;
};
DisplacementSeries largestDisplacementSeries(Database& db, const QString& id, const SensorBolt& bolt);

// One reading against the reference (the first temporally plotted reading),
// as the preparation passes compute it: the displacement of each anchor
// (1 … channels) and, with the head at the collar, of the welded ring, and the
// load of each segment (1 … 5) when the bolt gives loads.
struct ReadingValues {
    std::array<std::optional<double>, 6> disp;
    std::optional<double> weldedRing;
    std::array<std::optional<double>, 6> load;
};
// The latest temporally plotted reading of sensor `id` and its values.
struct LatestValues {
    int plotted = 0;       // temporally plotted readings, counted up to 2
    QString fullDate;      // FullDate of the latest of them
    bool loads = false;    // the bolt's size, E and geometry give loads
    ReadingValues values;  // empty where a channel of it or of the reference is not a number
};
LatestValues latestPlottedValues(Database& db, const QString& id, const SensorBolt& bolt);

// The bolt of the current sensor of SensorsRS as the load graphs take it: E
// of 205 GPa when none above 0 is given (`eAssumed` then says so), and in
// `noLoads` why it gives no loads when it does not (no size, its geometry).
SensorBolt currentSensorBolt(const AppState& s, QString* noLoads = nullptr, bool* eAssumed = nullptr);

// The bolt of the sensor at `position` (1-based) among the rows of SensorsRS.
SensorBolt sensorBoltAt(const AppState& s, int position);

// Whole days from the latest reading to `today`; nothing without readings.
std::optional<int> daysSince(const SensorSummary& summary, const QDate& today);

// The status: Destroyed, No readings, Alarm or Alert (either level reached by
// the size of the latest largest displacement or load), Overdue (the latest
// reading older than the interval), OK — the first that holds.
SensorStatus sensorStatus(const SensorSummary& summary, const TriggerLevels& levels, bool destroyed,
                          const QDate& today);

// Levels as typed in their five boxes (alert and alarm displacement, alert
// and alarm load, reading interval).
struct TypedLevels {
    std::array<QString, 5> text;
};
// The captions the refusals name the boxes by.
QString levelCaption(int box);
struct LevelsCheck {
    TriggerLevels levels;   // what the boxes hold (empty boxes: nothing)
    QStringList refusals;   // one line per box refused; nothing is stored then
    int firstRefused = -1;  // the box (0…4) to correct first
};
// Each box is empty or a number by the rule of every box, a level not below
// 0 and an interval above 0 days; an alarm level must not be below its alert
// level, where a box is empty the `fallback` (the site's) level counts.
LevelsCheck checkTypedLevels(const TypedLevels& typed, const TriggerLevels& fallback);

struct OverviewRow {
    QString id;
    QString level;
    QString location;
    QString borehole;
    bool headAtCollar = true;
    bool destroyed = false;
    SensorSummary summary;
    TriggerLevels levels;  // the levels in force (the sensor's own, else the site's)
    std::optional<int> daysSince;
    SensorStatus status = SensorStatus::OK;
};

// One row per sensor of SensorsRS (its filter applies), in its order; the
// cursor is left where it was. Summaries are computed only for sensors whose
// readings or bolt changed since they were kept (and kept again when the
// database can be written).
std::vector<OverviewRow> loadOverview(AppState& s, const QDate& today);

}  // namespace rv
