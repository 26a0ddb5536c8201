#include "graphs/ScaleRules.h"

#include "store/NumberFormat.h"

#include <cmath>
#include <vector>

namespace rv {

double roundHalfEven(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double scaled = QString::number(value * scale, 'g', 15).toDouble();
    const double rounded = std::nearbyint(scaled);  // the default mode rounds halves to even
    return rounded / scale;
}

namespace {

double autoMinimum(double lo) { return lo < 0 ? roundHalfEven(lo, 2) : 0.0; }

// A negative value drawn is never below the axis, and a label stands at or
// below it: the minimum goes down to the label step's multiple under it. A
// value a hair below 0 (less than a tenth of a step) stays on the 0 line.
AxisScale labelledBelow(AxisScale s, double lo) {
    if (lo < 0 && s.increment > 0 && -lo >= 0.1 * s.increment) {
        const double step = std::floor(lo / s.increment + 1e-9) * s.increment;
        s.minimum = std::min(s.minimum, roundHalfEven(step, 10));
    }
    return s;
}

// Bands up to 10, shared by both rules.
bool lowBands(double m, AxisScale& s) {
    if (m >= 0 && m < 0.1) {
        s.increment = 0.01;
        s.maximum = 0.1;
    } else if (m >= 0.1 && m < 1) {
        s.increment = 0.1;
        s.maximum = 1;
    } else if (m >= 1 && m < 2) {
        s.increment = 0.1;
        s.maximum = roundHalfEven(m, 1) + 0.05;
    } else if (m >= 2 && m < 3) {
        s.increment = 0.1;
        s.maximum = roundHalfEven(m, 1) + 0.1;
    } else if (m >= 3 && m < 10) {
        s.increment = 0.5;
        s.maximum = roundHalfEven(m, 1) + 0.5;
    } else {
        return false;
    }
    return true;
}

AxisScale fixedScale(const QString& t) {
    AxisScale s;
    s.minimum = 0;
    if (t == QStringLiteral("25")) {
        s.increment = 1;
        s.maximum = 26;
    } else if (t == QStringLiteral("50")) {
        s.increment = 5;
        s.maximum = 50;
    } else if (t == QStringLiteral("75")) {
        s.increment = 5;
        s.maximum = 75;
    } else if (t == QStringLiteral("100")) {
        s.increment = 10;
        s.maximum = 100;
    } else if (t == QStringLiteral("125")) {
        s.increment = 10;
        s.maximum = 130;
    } else {
        s.increment = 5;
        s.maximum = leadingNumber(t);
    }
    return s;
}

}  // namespace

AxisScale timeScale(const QString& scaleText, double lo, double hi) {
    return labelledBelow(timeRule(scaleText, lo, hi), lo);
}

AxisScale lengthScale(const QString& scaleText, double lo, double hi) {
    return labelledBelow(lengthRule(scaleText, lo, hi), lo);
}

AxisScale timeRule(const QString& scaleText, double lo, double hi) {
    if (scaleText != QStringLiteral("AutoScale"))
        return fixedScale(scaleText);
    AxisScale s;
    s.minimum = autoMinimum(lo);
    const double m = hi;
    if (lowBands(m, s))
        return s;
    if (m >= 10 && m < 16) {
        s.increment = 1;
        s.maximum = roundHalfEven(m, 0) + 1;
    } else if (m >= 16 && m <= 30) {
        s.increment = 2;
        s.maximum = roundHalfEven(m, 0) + 2;
    } else {
        s.increment = 10;
        s.maximum = roundHalfEven(m, 0) + 5;
    }
    return s;
}

AxisScale lengthRule(const QString& scaleText, double lo, double hi) {
    if (scaleText != QStringLiteral("AutoScale"))
        return fixedScale(scaleText);
    AxisScale s;
    s.minimum = autoMinimum(lo);
    const double m = hi;
    if (lowBands(m, s))
        return s;
    struct Band {
        double from;
        double increment;
        double maximum;
    };
    static const std::vector<Band> bands = {{10, 1, 15},  {15, 2, 20},   {20, 2, 30},    {30, 5, 40},
                                            {40, 5, 50},  {50, 5, 60},   {60, 10, 70},   {70, 10, 80},
                                            {80, 10, 90}, {90, 10, 100}, {100, 10, 120}, {120, 10, 130}};
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const bool last = i + 1 == bands.size();
        const double upper = last ? 125 : bands[i + 1].from;
        if (m >= bands[i].from && (last ? m <= upper : m < upper)) {
            s.increment = bands[i].increment;
            s.maximum = bands[i].maximum;
            return s;
        }
    }
    s.increment = 10;
    s.maximum = roundHalfEven(m, 0);
    return s;
}

}  // namespace rv
