#pragma once
// What a chart of the current sensor shows, worked out from its plotted
// readings: the series with their names and points, the axis titles and
// ranges, the scale and the trigger levels. The chart of a graph tab and the
// chart picture of a report are both drawn from it.

#include "graphs/ScaleRules.h"

#include <QString>
#include <QVector>

#include <optional>
#include <vector>

namespace rv {

struct AppState;

enum class ChartKind {
    Time,    // dates across: eleven series (temperature and nodes)
    Length,  // metres across: sixteen series (one per reading), each joining its points in the order given
};

// What the user chose beside the chart.
struct ChartChoices {
    QString scale = QStringLiteral("AutoScale");  // the scale list's text
    // Whether the trigger levels are drawn; nothing: when the sensor has levels.
    std::optional<bool> showLevels;
    bool rate = false;                // Disp v Time: change per day instead of displacement
    bool temperatureOwnAxis = false;  // Disp v Time: the temperature against an axis of its own
    // A length chart's distance axis keeps the maximum of the chart drawn
    // before while no point lies beyond a metre.
    double previousLengthMaximum = 3.0;
};

struct ChartSeries {
    int slot = 0;  // the template's series (colour and marker): 0 the temperature
    QString name;
    QVector<double> x, y;  // seconds since 1970 (time) or metres (length); NaN where there is no value
    bool ownAxis = false;  // drawn against the right axis, with its own range
};

struct ChartLevel {
    double value = 0;
    QString name;  // "Alert 25.00 mm"
    bool alarm = false;
};

struct ChartData {
    ChartKind kind = ChartKind::Time;
    bool loads = false;
    bool drawn = false;  // false: no plotted readings could be read (the series are empty)
    QString title;       // the sensor's number
    QString xLabel, yLabel, ownAxisLabel;
    bool hourLabels = false;  // a time chart of one or two days is labelled with times
    int timeTickCount = 6;
    double xLower = 0, xUpper = 1;
    AxisScale scale;           // the value axis from the scale rule
    double lengthMaximum = 3;  // a length chart's distance axis runs to it
    bool moreThan15 = false;   // a length chart shows only the last fifteen readings
    // Whether the sensor has levels (its own or the site's) for this chart;
    // nothing when levels do not apply (a rate, no readings).
    std::optional<bool> hasLevels;
    std::vector<ChartSeries> series;
    std::vector<ChartLevel> levels;  // drawn when chosen
};

// The Disp v Time (loads false) or Load v Time chart of the current sensor,
// after its preparation pass; sets the node labels of the state.
ChartData timeChartData(AppState& s, bool loads, const ChartChoices& choices);
// The Disp v Length or Load v Length chart (the last fifteen plotted readings).
ChartData lengthChartData(AppState& s, bool loads, const ChartChoices& choices);

// A range with a little room at both ends, so that no point at the minimum
// or maximum is cut by the frame.
std::pair<double, double> paddedRange(double lower, double upper);
// The value range widened so that every level lies inside it.
std::pair<double, double> rangeWithLevels(double lower, double upper, const std::vector<double>& levels);
// Smallest and largest value of the series drawn against the left axis;
// nothing when none has a value.
std::optional<std::pair<double, double>> valueBounds(const std::vector<ChartSeries>& series);

// The n points x, y of a series reduced for drawing `columns` pixel columns
// wide over xLower … xUpper: in each column the first, smallest, largest and
// last point, in their order, so that the drawn line looks as with every
// point. A gap (NaN) is kept. Fewer than four points a column are returned whole.
void reduceForColumns(const double* x, const double* y, qsizetype n, double xLower, double xUpper, int columns,
                      QVector<double>& rx, QVector<double>& ry);

}  // namespace rv
