#include "graphs/ChartData.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "calc/CalcReltoRoof.h"
#include "calc/Calculations.h"
#include "calc/GraphPasses.h"
#include "platform/Errors.h"
#include "readings/ReadingRules.h"
#include "store/Columns.h"
#include "store/KeptReadings.h"
#include "store/Monitoring.h"
#include "store/NumberFormat.h"
#include "store/ReadingTable.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace rv {

namespace {

// The plotted readings of the current sensor, the columns asked for, in time
// order: those kept when the database is as it was when they were read or
// written, else read again.
PlottedRows loadPlotData(AppState& s, GraphForm form, const QStringList& columns) {
    const QString id = s.SensorsRS.Field(QStringLiteral("InstrumentID")).toString();
    Database& db = *s.DBConnection;
    // A time chart draws every reading; a length chart the last fifteen, named
    // by their dates (a sixteenth says that there are more).
    const QString flag = form == GraphForm::Temporal ? column::Plottemporal() : column::PlotSpatial();
    const int last = form == GraphForm::Temporal ? 0 : 16;
    if (auto kept = keptPlottedRows(db, id, flag, columns, last))
        return *std::move(kept);
    forgetKeptPlottedRows();  // not held beside the new ones
    PlottedRows rows =
        last == 0 ? readPlottedRows(db, id, flag, columns) : readLastPlottedRows(db, id, flag, columns, last);
    keepPlottedRows(db, id, flag, columns, last, rows);
    return rows;
}

// The trigger levels of the chart: alert and alarm of the sensor (the site's
// standing in), drawn on both sides of zero when values go below it.
void addLevels(AppState& s, ChartData& chart, const ChartChoices& choices) {
    const QString id = s.SensorsRS.Field(QStringLiteral("InstrumentID")).toString();
    const TriggerLevels l = effectiveLevels(readSensorLevels(*s.DBConnection, id), readSiteLevels(*s.DBConnection));
    const auto alert = chart.loads ? l.alertLoad : l.alertDisp;
    const auto alarm = chart.loads ? l.alarmLoad : l.alarmDisp;
    chart.hasLevels = alert || alarm;
    if (!choices.showLevels.value_or(*chart.hasLevels))
        return;
    const QString unit = chart.loads ? QStringLiteral(" kN") : QStringLiteral(" mm");
    // Levels are reached by the size of a value: movements and loads of
    // either sign are drawn against them when the chart has such values.
    const auto bounds = valueBounds(chart.series);
    const bool below = bounds && bounds->first < 0;
    auto add = [&](const std::optional<double>& level, const QString& name, bool isAlarm) {
        if (!level)
            return;
        const QString text = name + QLocale().toString(*level, 'f', chart.loads ? 1 : 2) + unit;
        chart.levels.push_back({*level, text, isAlarm});
        if (below && *level > 0)
            chart.levels.push_back({-*level, QStringLiteral("−") + text, isAlarm});
    };
    add(alert, QStringLiteral("Alert "), false);
    add(alarm, QStringLiteral("Alarm "), true);
}

}  // namespace

std::pair<double, double> paddedRange(double lower, double upper) {
    const double room = upper > lower ? (upper - lower) * 0.02 : 0.5;
    return {lower - room, upper + room};
}

std::pair<double, double> rangeWithLevels(double lower, double upper, const std::vector<double>& levels) {
    for (const double v : levels) {
        const double room = std::max(std::fabs(v) * 0.05, 0.1);
        upper = std::max(upper, v + room);
        lower = std::min(lower, v - room);
    }
    return {lower, upper};
}

std::optional<std::pair<double, double>> valueBounds(const std::vector<ChartSeries>& series) {
    std::optional<std::pair<double, double>> b;
    for (const ChartSeries& c : series) {
        if (c.ownAxis)
            continue;
        for (const double v : c.y) {
            if (std::isnan(v))
                continue;
            if (!b)
                b = std::pair(v, v);
            b->first = std::min(b->first, v);
            b->second = std::max(b->second, v);
        }
    }
    return b;
}

ChartData timeChartData(AppState& s, bool loads, const ChartChoices& choices) {
    ChartData chart;
    chart.kind = ChartKind::Time;
    chart.loads = loads;
    const int N = std::clamp(s.profile.ChannelCount, 0, 5);
    // The bolt as stored with the sensor.
    const AnchorInput bolt = anchorInputOfSensor(s);
    const AnchorResult places = anchorLocations(bolt);
    // Every step is attempted on its own.
    attempt([&] {
        for (int i = 1; i <= N; ++i)
            s.NodeLabels[static_cast<std::size_t>(i)] =
                places.anchors[static_cast<std::size_t>(i - 1)] + QStringLiteral(" m");
    });
    attempt([&] { chart.title = s.SensorsRS.Field(QStringLiteral("InstrumentID")).toString(); });
    chart.yLabel = loads ? QStringLiteral("Load (kN)") : QStringLiteral("Displacement (mm)");

    PlottedRows d;
    const QStringList columns = timeChartColumns(N, loads);
    attempt([&] { d = loadPlotData(s, GraphForm::Temporal, columns); });
    if (d.count() == 0)
        return chart;
    chart.drawn = true;
    // The rate: each displacement's change per day since the reading before.
    const bool rate = !loads && choices.rate;
    if (rate) {
        for (int c = 1; c < columns.size(); ++c)
            d.columns[static_cast<std::size_t>(c)] = changePerDay(d.seconds, d.columns[static_cast<std::size_t>(c)]);
        chart.yLabel = QStringLiteral("Displacement rate (mm/day)");
    }
    auto add = [&](int slot, const QString& column, const QString& name) {
        chart.series.push_back({slot, name, d.seconds, d.columns[static_cast<std::size_t>(columns.indexOf(column))]});
    };
    int span = 0;
    attempt([&] { span = static_cast<int>(readingDate(d.dates.front()).daysTo(readingDate(d.dates.back()))); });

    add(0, QStringLiteral("NumTemp"), QStringLiteral("Temp (C)"));
    if (loads) {
        for (int k = 1; k <= 5; ++k)
            add(k, QStringLiteral("Load%1").arg(k),
                QString::number(static_cast<double>(s.M[static_cast<std::size_t>(k)]), 'g', 7));
    } else if (bolt.headAtCollar) {
        for (int i = 1; i <= N; ++i)
            add(i, QStringLiteral("Disp%1").arg(N - i + 1), s.NodeLabels[static_cast<std::size_t>(N - i + 1)]);
        add(N + 1, QStringLiteral("zero%1").arg(N), QStringLiteral("Welded Ring"));
    } else {
        // With the head at the toe the welded ring is not measured: it has no
        // series; the nodes keep their places after it.
        for (int i = 2; i <= N + 1; ++i)
            add(i, QStringLiteral("Disp%1").arg(i - 1), s.NodeLabels[static_cast<std::size_t>(i - 1)]);
    }
    // The temperature on an axis of its own, when chosen (Disp v Time only):
    // the displacements then have the left axis and its scale to themselves.
    if (!loads && choices.temperatureOwnAxis) {
        chart.series.front().ownAxis = true;
        chart.ownAxisLabel = QStringLiteral("Temperature (°C)");
    }
    const auto bounds = valueBounds(chart.series);
    chart.scale = timeScale(choices.scale, bounds ? bounds->first : 0.0, bounds ? bounds->second : 0.0);
    if (span <= 1) {
        chart.hourLabels = true;
        chart.timeTickCount = span == 0 ? 8 : 6;
        chart.xLabel = readingDate(d.dates.front()).toString(QStringLiteral("yyyy/MM/dd"));
    } else {
        // Whole days (or weeks, months) from two days on, titled "Date".
        chart.timeTickCount = 6;
        chart.xLabel = QStringLiteral("Date");
    }
    const double first = d.seconds.front();
    const double last = d.seconds.back();
    const double pad = std::max((last - first) * 0.02, 600.0);
    // From two days on the axis begins at the first day's midnight, so
    // that the first date has its label too.
    chart.xLower = span >= 2 ? std::min(first - pad, std::floor(first / kSecondsPerDay) * kSecondsPerDay) : first - pad;
    chart.xUpper = last + pad;
    // Levels are displacements, not rates.
    if (!rate)
        attempt([&] { addLevels(s, chart, choices); });
    return chart;
}

ChartData lengthChartData(AppState& s, bool loads, const ChartChoices& choices) {
    ChartData chart;
    chart.kind = ChartKind::Length;
    chart.loads = loads;
    chart.xLabel = QStringLiteral("Distance from Welded Ring (m)");
    chart.yLabel = loads ? QStringLiteral("Load (kN)") : QStringLiteral("Displacement (mm)");
    double xMaximum = std::max(choices.previousLengthMaximum, 1.0);
    chart.lengthMaximum = xMaximum;
    try {
        chart.title = s.SensorsRS.Field(QStringLiteral("InstrumentID")).toString();
        const int nodes = std::clamp(s.profile.NodeCount, 0, 5);
        QStringList columns;
        if (loads) {
            for (int k = 1; k <= 5; ++k)
                columns << QStringLiteral("Load%1").arg(k);
        } else {
            columns << QStringLiteral("zero%1").arg(nodes);
            for (int k = 1; k <= nodes; ++k)
                columns << QStringLiteral("Disp%1").arg(k);
        }
        const PlottedRows d = loadPlotData(s, GraphForm::Spatial, columns);
        chart.drawn = true;
        const int count = d.count();  // sixteen at most
        chart.moreThan15 = count >= 16;
        const int first = count >= 16 ? count - 15 : 0;  // only the last fifteen readings
        // The bolt as stored with the sensor.
        const AnchorInput bolt = anchorInputOfSensor(s);
        const AnchorResult places = anchorLocations(bolt);
        auto value = [&](int row, const QString& column) {
            const double v = d.columns[static_cast<std::size_t>(columns.indexOf(column))][row];
            if (std::isnan(v))
                throw RvError(94, QStringLiteral("Invalid use of Null"));
            return v;
        };
        const bool collar = bolt.headAtCollar;
        for (int row = first, j = 1; row < count; ++row, ++j) {
            ChartSeries& g = chart.series.emplace_back();
            g.slot = j;
            g.name = readingDate(d.dates[row]).toString(QStringLiteral("yyyy/MM/dd"));
            QVector<double> xs, ys;
            if (loads) {
                // The first, flat piece starts where segment 1 begins: the
                // welded ring with the head at the collar, the head at the toe.
                xs << (collar ? 0.0 : static_cast<double>(s.A[0]));
                ys << value(row, QStringLiteral("Load1"));
                for (int k = 1; k <= 5; ++k) {
                    xs << static_cast<double>(s.M[static_cast<std::size_t>(k)]);
                    ys << value(row, QStringLiteral("Load%1").arg(k));
                }
            } else {
                if (collar) {
                    const auto recess = parseNumber(bolt.recess);
                    if (!recess)
                        throw RvError(err::TypeMismatch, QStringLiteral("Type mismatch"));
                    xs << *recess;
                    ys << value(row, QStringLiteral("zero%1").arg(nodes));
                } else {
                    xs << leadingNumber(places.head);
                    ys << 0.0;
                }
                for (int k = 1; k <= nodes; ++k) {
                    xs << leadingNumber(places.anchors[static_cast<std::size_t>(k - 1)]);
                    ys << value(row, QStringLiteral("Disp%1").arg(k));
                }
            }
            // The line joins the points in the order added.
            g.x = xs;
            g.y = ys;
            const double largestX = *std::max_element(xs.cbegin(), xs.cend());
            if (loads)
                xMaximum = largestX >= 1 ? std::floor(largestX + 0.999) : 1.0;
            else if (largestX >= 1)
                xMaximum = std::floor(largestX + 0.999);
            chart.lengthMaximum = xMaximum;
        }
    } catch (const std::exception& e) {
        LogError(s, e, loads ? QStringLiteral(" G_DrawChartLVL") : QStringLiteral(" G_DrawSgraph"));
    }
    const auto bounds = valueBounds(chart.series);
    chart.scale = lengthScale(choices.scale, bounds ? bounds->first : 0.0, bounds ? bounds->second : 0.0);
    chart.xLower = 0;
    chart.xUpper = chart.lengthMaximum;
    attempt([&] { addLevels(s, chart, choices); });
    return chart;
}

void reduceForColumns(const double* x, const double* y, qsizetype n, double xLower, double xUpper, int columns,
                      QVector<double>& rx, QVector<double>& ry) {
    if (columns < 1 || n < 4LL * columns || !(xUpper > xLower)) {
        rx = QVector<double>(x, x + n);
        ry = QVector<double>(y, y + n);
        return;
    }
    rx.clear();
    ry.clear();
    rx.reserve(4LL * columns + 16);
    ry.reserve(4LL * columns + 16);
    const double width = (xUpper - xLower) / columns;
    qsizetype i = 0;
    while (i < n) {
        if (std::isnan(y[i]) || std::isnan(x[i])) {
            rx << x[i];
            ry << y[i];  // the line breaks here
            ++i;
            continue;
        }
        const double column = std::floor((x[i] - xLower) / width);
        qsizetype first = i, lo = i, hi = i, last = i;
        for (++i; i < n && !std::isnan(y[i]) && !std::isnan(x[i]) && std::floor((x[i] - xLower) / width) == column;
             ++i) {
            if (y[i] < y[lo])
                lo = i;
            if (y[i] > y[hi])
                hi = i;
            last = i;
        }
        qsizetype kept[4] = {first, std::min(lo, hi), std::max(lo, hi), last};
        qsizetype previous = -1;
        for (const qsizetype k : kept) {
            if (k == previous)
                continue;
            rx << x[k];
            ry << y[k];
            previous = k;
        }
    }
}

}  // namespace rv
