#pragma once
// How the vertical axis of a graph is scaled: automatically from the values
// drawn, or from a fixed choice of the scale list.

#include <QString>

#include <vector>

namespace rv {

struct AxisScale {
    double minimum = 0;
    double maximum = 0;
    double increment = 0;
};

// Rounds to `decimals` with halves going to the even digit (on the value as
// written with 15 significant digits: 2.45 is a half).
double roundHalfEven(double value, int decimals);

// The time graphs' rule. scaleText is the scale list's text ("AutoScale",
// "25", "50", "75", "100", "125" or typed); lo and hi the smallest and
// largest value drawn against the axis.
AxisScale timeRule(const QString& scaleText, double lo, double hi);

// The length graphs' rule (finer bands up to 125).
AxisScale lengthRule(const QString& scaleText, double lo, double hi);

// The scales the graphs use: the rule's, with the minimum taken down to the
// label step's multiple below the smallest value when that value is
// negative (by a tenth of a step or more), so that negative values are drawn
// inside the chart and labelled.
AxisScale timeScale(const QString& scaleText, double lo, double hi);
AxisScale lengthScale(const QString& scaleText, double lo, double hi);

// Where the labels of the date axis stand.
constexpr double kSecondsPerDay = 86400.0;

// The label positions of a date axis showing first … last (seconds since
// 1970, the dates and times as written): midnights one day apart, or the
// first day of weeks (Mondays), months, quarters, half years or years as the
// span grows, never more than maxLabels of them. Empty below two days.
std::vector<double> dateTicks(double first, double last, int maxLabels = 10);

// A label step that gives 5 to 10 labels between lower and upper: 1, 2, 2.5
// or 5 times a power of ten.
double readableStep(double lower, double upper);

}  // namespace rv
