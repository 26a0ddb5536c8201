/*
 * Builds the at-a-glance state of every sensor from its stored readings. ReadingCalculator turns
 * one reading into zero readings against a reference reading, then displacements and, when the
 * bolt allows, loads. ReadingReducer shrinks those to the largest displacement and load, which
 * summarizeSensor, largestDisplacementSeries and sensorStatus build on. loadOverview walks
 * SensorsRS by position, reuses a kept summary whose boltInputs text still matches, computes the
 * others and writes them back in one transaction when the database can be written.
 * checkTypedLevels validates the five typed level boxes separately.
 */
#include "calc/Overview.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "calc/CalcReltoRoof.h"
#include "calc/Calculations.h"
#include "store/Columns.h"
#include "store/NumberFormat.h"
#include "store/ReadingTable.h"
#include "store/RunRecordsets.h"
#include "store/Schema.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace rv {

namespace {

// A FullDate as written, without a time zone (no daylight-saving gaps).
QDateTime fullDateTime(const QString& text) {
    // Only the first 19 characters are parsed; when they do not match, the date part alone is
    // tried at midnight. When both fail the result stays invalid: callers test isValid, and secsTo
    // on an invalid time gives 0.
    QDateTime t = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid())
        t = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    // Treating the wall-clock text as UTC keeps differences free of daylight-saving jumps, so a
    // span of three calendar days is always 259200 seconds.
    t.setTimeSpec(Qt::UTC);
    return t;
}

// The largest (in size) of the values, with its sign.
void keepLargest(std::optional<double>& largest, double v) {
    // Compares sizes and keeps the sign. A tie keeps the earlier value, so -3 then 3 stays -3, and
    // -3 then 2 stays -3.
    if (!largest || std::fabs(v) > std::fabs(*largest))
        largest = v;
}

struct Largest {
    std::optional<double> disp;
    std::optional<double> load;
};

// What the preparation passes would store for a reading: its zero readings
// against the reference, its displacements and, where the bolt allows, its
// loads; nothing where a channel is not a number.
class ReadingCalculator {
public:
    // E and area are dereferenced only when boltGivesLoads confirmed them present. The channel
    // count is clamped to 1…5, so a count of 0 still yields one displacement.
    ReadingCalculator(const SensorBolt& bolt, const std::array<QString, 10>& reference)
        : offsets_(GetOffsets(reference)), collar_(bolt.anchors.headAtCollar),
          channels_(std::clamp(bolt.anchors.channelCount, 1, 5)), loads_(boltGivesLoads(bolt)) {
        if (loads_) {
            forLoads_.A = anchorLocations(bolt.anchors).A;
            forLoads_.E = static_cast<float>(*bolt.E);
            forLoads_.area = *bolt.area;
        }
    }

    // All five zero readings must be numbers even when the bolt has fewer channels; one missing
    // channel discards the whole reading. zero[0] stays 0 so the array can be indexed 1…5.
    std::optional<ReadingValues> operator()(const StoredReading& reading) const {
        const ZeroRow z = SetZeros(reading.channels, reading.channelT, offsets_);
        std::array<double, 6> zero{};
        for (std::size_t n = 1; n <= 5; ++n) {
            if (!z.zero[n - 1])
                return std::nullopt;
            zero[n] = *z.zero[n - 1];
        }
        ReadingValues values;
        // The first pass passes no load data and yields displacements only. Loads come from a
        // second pass, so a load failure cannot lose the displacements.
        const RowValues v = rowValues(zero, collar_, nullptr);
        for (std::size_t i = 1; i <= static_cast<std::size_t>(channels_); ++i)
            values.disp[i] = v.disp[i];
        // With the head at the collar the welded ring moves too.
        if (collar_)
            values.weldedRing = zero[static_cast<std::size_t>(channels_)];
        if (loads_) {
            try {
                const RowValues withLoads = rowValues(zero, collar_, &forLoads_);
                for (std::size_t k = 1; k <= 5; ++k)
                    values.load[k] = withLoads.load[k];
            } catch (const std::exception&) {
                // A bolt whose segments have no length gives no load.
            }
        }
        return values;
    }

private:
    Offsets offsets_;
    bool collar_;
    int channels_;
    bool loads_;
    BoltForLoads forLoads_;
};

// A reading reduced to its largest displacement and load.
class ReadingReducer {
public:
    ReadingReducer(const SensorBolt& bolt, const std::array<QString, 10>& reference) : values_(bolt, reference) {}

    // An unusable reading gives an empty Largest. Anchor displacements, the welded ring and every
    // load each compete by size, so the results may come from different anchors.
    Largest operator()(const StoredReading& reading) const {
        Largest l;
        const auto v = values_(reading);
        if (!v)
            return l;
        for (const auto& d : v->disp)
            if (d)
                keepLargest(l.disp, *d);
        if (v->weldedRing)
            keepLargest(l.disp, *v->weldedRing);
        for (const auto& load : v->load)
            if (load)
                keepLargest(l.load, *load);
        return l;
    }

private:
    ReadingCalculator values_;
};

}  // namespace

// Requires a size, an E above 0 and no geometry problem. An E of 0 or below gives no loads here,
// unlike currentSensorBolt, which substitutes 205.
bool boltGivesLoads(const SensorBolt& bolt) {
    return bolt.area && bolt.E && *bolt.E > 0 && !geometryProblem(bolt.anchors);
}

QString statusText(SensorStatus status) {
    switch (status) {
    case SensorStatus::Alarm:
        return QStringLiteral("Alarm");
    case SensorStatus::Alert:
        return QStringLiteral("Alert");
    case SensorStatus::Overdue:
        return QStringLiteral("Overdue");
    case SensorStatus::OK:
        return QStringLiteral("OK");
    case SensorStatus::NoReadings:
        return QStringLiteral("No readings");
    case SensorStatus::Destroyed:
        return QStringLiteral("Destroyed");
    }
    return {};
}

// Serves as the key that decides whether a kept summary is still valid. E is written with 17
// significant digits so any change to the stored double changes the text. A missing E or area
// leaves an empty field between the separators.
QString boltInputs(const SensorBolt& bolt) {
    QStringList parts = {bolt.anchors.recess, bolt.anchors.length};
    for (const QString& node : bolt.anchors.nodes)
        parts << node;
    parts << (bolt.anchors.headAtCollar ? QStringLiteral("collar") : QStringLiteral("toe"))
          << QString::number(bolt.anchors.channelCount) << (bolt.E ? QString::number(*bolt.E, 'g', 17) : QString())
          << (bolt.area ? QString::number(*bolt.area) : QString());
    return parts.join(QLatin1Char('|'));
}

// The reading count and latest date are filled even when there is no reference or latest reading.
// The rate uses the signed largest displacement at each end: 4.5 at the latest and 1.5 at the
// window start, 259200 seconds apart, gives 3.0 / 3 = 1.0 per day. There is no rate when the span
// is not positive or either end has no displacement.
SensorSummary summarizeSensor(Database& db, const QString& id, const SensorBolt& bolt) {
    const SummaryReadings r = readSummaryReadings(db, id, kRateDays);
    SensorSummary s;
    s.readings = r.count;
    s.latestDate = r.latestDate;
    if (!r.reference || !r.latest)
        return s;
    s.latestPlotted = r.latest->fullDate;

    const ReadingReducer largestOf(bolt, r.reference->channels);
    const Largest latest = largestOf(*r.latest);
    s.maxDisp = latest.disp;
    s.maxLoad = latest.load;
    if (r.windowStart && latest.disp) {
        const double seconds =
            static_cast<double>(fullDateTime(r.windowStart->fullDate).secsTo(fullDateTime(r.latest->fullDate)));
        const Largest start = largestOf(*r.windowStart);
        if (seconds > 0 && start.disp)
            s.rate = (*latest.disp - *start.disp) / (seconds / 86400.0);
    }
    return s;
}

LatestValues latestPlottedValues(Database& db, const QString& id, const SensorBolt& bolt) {
    LatestValues latest;
    // The count stops at 2, so `plotted` only says none, one or enough for a graph.
    latest.plotted = countPlottedReadings(db, id, column::Plottemporal(), 2);
    latest.loads = boltGivesLoads(bolt);
    if (latest.plotted == 0)
        return latest;
    const PlottedEnds ends = readPlottedEnds(db, id);
    if (!ends.first || !ends.last)
        return latest;
    latest.fullDate = ends.last->fullDate;
    // The first plotted reading is the reference. When the calculator refuses the reading, values
    // keeps its empty defaults.
    if (const auto v = ReadingCalculator(bolt, ends.first->channels)(*ends.last))
        latest.values = *v;
    return latest;
}

DisplacementSeries largestDisplacementSeries(Database& db, const QString& id, const SensorBolt& bolt) {
    DisplacementSeries series;
    const std::vector<StoredReading> readings = readPlottedReadings(db, id);
    if (readings.empty())
        return series;
    // The first plotted reading is the reference for every reading, including itself.
    const ReadingReducer largestOf(bolt, readings.front().channels);
    for (const StoredReading& reading : readings) {
        const QDateTime at = fullDateTime(reading.fullDate);
        const Largest l = largestOf(reading);
        // A reading with an unparsable date or no computable displacement is skipped, so `when`
        // and `value` always stay the same length.
        if (!at.isValid() || !l.disp)
            continue;
        series.when << static_cast<double>(at.toSecsSinceEpoch());
        series.value << *l.disp;
    }
    return series;
}

namespace {

// The columns of the Sensors table the overview reads, looked up once.
struct SensorColumns {
    // Field indices are looked up once here, so each row is then read by index and position
    // without moving the recordset's cursor.
    explicit SensorColumns(const Recordset& rs) {
        namespace c = column;
        id = rs.FieldIndex(c::InstrumentID());
        level = rs.FieldIndex(c::Level());
        location = rs.FieldIndex(c::Location());
        borehole = rs.FieldIndex(c::Borehole());
        destroyed = rs.FieldIndex(c::Destroyed());
        recess = rs.FieldIndex(c::Recess());
        length = rs.FieldIndex(c::LengthofCable());
        for (int n = 1; n <= 5; ++n)
            nodes[static_cast<std::size_t>(n - 1)] = rs.FieldIndex(c::NodeLocation(n));
        head = rs.FieldIndex(c::HeadLocation());
        e = rs.FieldIndex(c::Eval());
        xarea = rs.FieldIndex(c::Xarea());
    }
    int id, level, location, borehole, destroyed, recess, length, head, e, xarea;
    std::array<int, 5> nodes{};
};

QString textAt(const Recordset& rs, int position, int column) {
    const QVariant v = rs.FieldAt(position, column);
    // A null field becomes an empty string rather than the variant's text.
    return v.isNull() ? QString() : v.toString();
}

SensorBolt boltAt(const AppState& s, const SensorColumns& c, int position) {
    const Recordset& rs = s.SensorsRS;
    SensorBolt bolt;
    bolt.anchors.recess = textAt(rs, position, c.recess);
    bolt.anchors.length = textAt(rs, position, c.length);
    for (std::size_t n = 0; n < 5; ++n)
        bolt.anchors.nodes[n] = textAt(rs, position, c.nodes[n]);
    const QVariant head = rs.FieldAt(position, c.head);
    // A null head field counts as the toe; any non-zero value counts as the collar.
    bolt.anchors.headAtCollar = !head.isNull() && head.toLongLong() != 0;
    // The bolts of the program have five anchors until a sensor type says otherwise.
    bolt.anchors.channelCount = s.profile.ChannelCount > 0 ? s.profile.ChannelCount : 5;
    const QVariant e = rs.FieldAt(position, c.e);
    // Unlike currentSensorBolt, no E of 205 is assumed here. A sensor without a usable E therefore
    // shows no loads in the overview.
    bolt.E = e.isNull() ? std::nullopt : parseNumber(e.toString());
    bolt.area = boltArea(textAt(rs, position, c.xarea));
    return bolt;
}

}  // namespace

// The size is checked before the geometry, so `noLoads` names the missing size first. When loads
// are possible it is cleared. The substituted E is always above 0, so E never blocks loads here.
SensorBolt currentSensorBolt(const AppState& s, QString* noLoads, bool* eAssumed) {
    SensorBolt bolt;
    bolt.anchors = anchorInputOfSensor(s);
    // A channel count of 0 or below falls back to the five anchors.
    if (bolt.anchors.channelCount <= 0)
        bolt.anchors.channelCount = 5;
    const QVariant e = s.SensorsRS.Field(column::Eval());
    bolt.E = e.isNull() ? std::nullopt : parseNumber(e.toString());
    const bool assumed = !bolt.E || *bolt.E <= 0;
    if (assumed)
        bolt.E = 205.0;
    if (eAssumed)
        *eAssumed = assumed;
    bolt.area = boltArea(s.SensorsRS.Field(column::Xarea()).toString());
    if (noLoads) {
        if (!bolt.area)
            *noLoads = QStringLiteral("no VIREVOZA size is selected");
        else if (const auto problem = geometryProblem(bolt.anchors))
            *noLoads = problem->reason;
        else
            noLoads->clear();
    }
    return bolt;
}

SensorBolt sensorBoltAt(const AppState& s, int position) { return boltAt(s, SensorColumns(s.SensorsRS), position); }

// Returns nothing when the latest date is empty or its first ten characters do not parse. A latest
// date after `today` gives a negative count.
std::optional<int> daysSince(const SensorSummary& summary, const QDate& today) {
    if (summary.readings == 0 || summary.latestDate.isEmpty())
        return std::nullopt;
    const QDate latest = QDate::fromString(summary.latestDate.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!latest.isValid())
        return std::nullopt;
    return static_cast<int>(latest.daysTo(today));
}

// The checks run in a fixed priority order. A latest largest displacement of -12 against an alarm
// level of 10 reaches Alarm, because only the size counts. Overdue needs strictly more days than
// the interval: 7 days against an interval of 7 is still OK.
SensorStatus sensorStatus(const SensorSummary& summary, const TriggerLevels& levels, bool destroyed,
                          const QDate& today) {
    if (destroyed)
        return SensorStatus::Destroyed;
    if (summary.readings == 0)
        return SensorStatus::NoReadings;
    auto reached = [](const std::optional<double>& value, const std::optional<double>& level) {
        return value && level && std::fabs(*value) >= *level;
    };
    if (reached(summary.maxDisp, levels.alarmDisp) || reached(summary.maxLoad, levels.alarmLoad))
        return SensorStatus::Alarm;
    if (reached(summary.maxDisp, levels.alertDisp) || reached(summary.maxLoad, levels.alertLoad))
        return SensorStatus::Alert;
    const auto days = daysSince(summary, today);
    const double interval = levels.interval.value_or(kDefaultReadingInterval);
    if (days && *days > interval)
        return SensorStatus::Overdue;
    return SensorStatus::OK;
}

QString levelCaption(int box) {
    static const std::array<const char*, 5> captions = {"alert displacement", "alarm displacement", "alert load",
                                                        "alarm load", "reading interval"};
    // Box numbers outside 0…4 are clamped, so -1 names the alert displacement and 9 the reading
    // interval.
    return QString::fromLatin1(captions[static_cast<std::size_t>(std::clamp(box, 0, 4))]);
}

LevelsCheck checkTypedLevels(const TypedLevels& typed, const TriggerLevels& fallback) {
    LevelsCheck check;
    std::array<std::optional<double>, 5> values;
    auto refuse = [&check](int box, const QString& line) {
        check.refusals << line;
        if (check.firstRefused < 0)
            check.firstRefused = box;
    };
    // An empty box is skipped and its level stays unset. A refused box is also left unset, yet the
    // remaining valid boxes still reach `check.levels`.
    for (int b = 0; b < 5; ++b) {
        const QString text = typed.text[static_cast<std::size_t>(b)].trimmed();
        if (text.isEmpty())
            continue;
        const auto value = boxNumber(text);
        if (!value) {
            refuse(b, QStringLiteral("The ") + levelCaption(b) + QStringLiteral(" \"") + text +
                          QStringLiteral("\" is not a number."));
        } else if (b == 4 && *value <= 0) {
            // The interval box must be above 0, while the four level boxes may be exactly 0.
            refuse(b, QStringLiteral("The reading interval must be more than 0 days."));
        } else if (*value < 0) {
            refuse(b, QStringLiteral("The ") + levelCaption(b) + QStringLiteral(" must not be below 0."));
        } else {
            values[static_cast<std::size_t>(b)] = value;
        }
    }
    check.levels = {values[0], values[1], values[2], values[3], values[4]};
    // An alarm below its alert level (the fallback's where a box is empty).
    auto pair = [&](int alert, const std::optional<double>& fallbackAlert, const std::optional<double>& fallbackAlarm,
                    const QString& unit) {
        const auto a =
            values[static_cast<std::size_t>(alert)] ? values[static_cast<std::size_t>(alert)] : fallbackAlert;
        const auto m =
            values[static_cast<std::size_t>(alert + 1)] ? values[static_cast<std::size_t>(alert + 1)] : fallbackAlarm;
        // A refusal needs at least one box of the pair to be typed, so an inverted pair among the
        // site's own levels is not blamed on empty boxes. For example, a typed alert of 5 with an
        // empty alarm box and a site alarm of 3 refuses the alarm box: its alarm of 3 mm is below
        // the alert of 5 mm.
        if (a && m && *m < *a &&
            (values[static_cast<std::size_t>(alert)] || values[static_cast<std::size_t>(alert + 1)]))
            refuse(alert + 1, QStringLiteral("The ") + levelCaption(alert + 1) + QStringLiteral(" (") +
                                  QString::number(*m) + unit + QStringLiteral(") is below the ") + levelCaption(alert) +
                                  QStringLiteral(" (") + QString::number(*a) + unit + QStringLiteral(")."));
    };
    // These run after the box loop, so `firstRefused` names a box refused there before any pair
    // refusal.
    pair(0, fallback.alertDisp, fallback.alarmDisp, QStringLiteral(" mm"));
    pair(2, fallback.alertLoad, fallback.alarmLoad, QStringLiteral(" kN"));
    return check;
}

// Returns no rows without a connection or an open recordset.
std::vector<OverviewRow> loadOverview(AppState& s, const QDate& today) {
    std::vector<OverviewRow> rows;
    Recordset& rs = s.SensorsRS;
    if (!s.DBConnection || !rs.IsOpen())
        return rows;
    Database& db = *s.DBConnection;
    const TriggerLevels site = readSiteLevels(db);
    const auto own = readAllSensorLevels(db);
    const auto kept = readSensorSummaries(db);
    // Summaries are written back only when the database is not read-only and the summary table
    // exists.
    const bool keep = !s.ReadOnly && db.tableExists(kSensorSummaryTable);

    const SensorColumns columns(rs);
    std::vector<std::pair<QString, std::pair<QString, SensorSummary>>> computed;
    const int count = rs.RecordCount();
    rows.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int p = 1; p <= count; ++p) {
        OverviewRow row;
        row.id = rs.FieldAt(p, columns.id).toString();
        row.level = textAt(rs, p, columns.level);
        row.location = textAt(rs, p, columns.location);
        row.borehole = textAt(rs, p, columns.borehole);
        row.destroyed = textAt(rs, p, columns.destroyed) == QStringLiteral("Yes");
        const SensorBolt bolt = boltAt(s, columns, p);
        row.headAtCollar = bolt.anchors.headAtCollar;
        const QString inputs = boltInputs(bolt);

        const auto k = kept.find(row.id);
        if (k != kept.end() && k->second.inputs == inputs) {
            row.summary = k->second.summary;
        } else if (isSensorNumber(row.id)) {
            try {
                // When computing fails, the error is logged and the row still appears with the
                // default summary.
                row.summary = summarizeSensor(db, row.id, bolt);
                computed.push_back({row.id, {inputs, row.summary}});
            } catch (const std::exception& e) {
                // A sensor whose readings cannot be read shows none.
                LogError(s, e, QStringLiteral(" loadOverview"));
            }
        }
        const auto o = own.find(row.id);
        // effectiveLevels merges the sensor's own levels, or empty ones, with the site's levels.
        row.levels = effectiveLevels(o != own.end() ? o->second : TriggerLevels{}, site);
        row.daysSince = daysSince(row.summary, today);
        row.status = sensorStatus(row.summary, row.levels, row.destroyed, today);
        rows.push_back(std::move(row));
    }
    // All freshly computed summaries are written in one transaction. A failure is logged, nothing
    // of it is committed, and the computed rows are still returned.
    if (keep && !computed.empty()) {
        try {
            Transaction tx(db);
            for (const auto& [sensor, value] : computed)
                writeSensorSummary(db, sensor, value.first, value.second);
            tx.commit();
        } catch (const std::exception& e) {
            LogError(s, e, QStringLiteral(" loadOverview"));
        }
    }
    return rows;
}

}  // namespace rv
