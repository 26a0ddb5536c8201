/*
 * Works out vertical axis ranges and label steps for the graphs. A fixed entry of the scale list
 * maps to a preset range from 0. "AutoScale" picks a band from the largest value hi, with time and
 * length graphs having their own bands above 10. timeScale and lengthScale then lower the minimum
 * for negative values. Date axis ticks fall on midnights, Mondays or first days of months, and
 * readableStep gives a plain numeric step. roundHalfEven is used for every rounded minimum and
 * maximum.
 */
#include "graphs/ScaleRules.h"

#include "store/NumberFormat.h"

#include <QDateTime>

#include <cmath>
#include <vector>

namespace rv {

// Rounding the scaled value through 15 significant digits drops binary noise. Example: 2.45 at one
// decimal scales to 24.5 and rounds to 24, giving 2.4, while 2.55 gives 25.5, then 26, then 2.6.
double roundHalfEven(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double scaled = QString::number(value * scale, 'g', 15).toDouble();
    const double rounded = std::nearbyint(scaled);  // the default mode rounds halves to even
    return rounded / scale;
}

namespace {

// A negative smallest value is rounded to two decimals, so -0.123 gives -0.12; otherwise the axis
// starts at 0.
double autoMinimum(double lo) { return lo < 0 ? roundHalfEven(lo, 2) : 0.0; }

// A negative value drawn is never below the axis, and a label stands at or
// below it: the minimum goes down to the label step's multiple under it. A
// value a hair below 0 (less than a tenth of a step) stays on the 0 line.
AxisScale labelledBelow(AxisScale s, double lo) {
    // Example: lo = -3.2 with increment 0.5 gives -6.4 steps, which floors to -7, so the minimum
    // becomes -3.5. A lo of -0.02 is under a tenth of 0.5 and stays on the 0 line.
    if (lo < 0 && s.increment > 0 && -lo >= 0.1 * s.increment) {
        // The 1e-9 keeps an exact multiple where it is: lo = -1.5 with increment 0.5 stays -1.5
        // rather than dropping to -2.0 through rounding noise.
        const double step = std::floor(lo / s.increment + 1e-9) * s.increment;
        // Rounding to ten decimals strips product noise such as -0.30000000000000004.
        s.minimum = std::min(s.minimum, roundHalfEven(step, 10));
    }
    return s;
}

// Bands up to 10, shared by both rules.
bool lowBands(double m, AxisScale& s) {
    // Examples: m = 2.34 gives step 0.1 and maximum 2.3 + 0.1 = 2.4, and m = 1.04 gives 1.0 + 0.05
    // = 1.05. A negative m matches no band and falls through to each rule's final case.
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

// Fixed scales always start at 0; negative values lower the minimum only through labelledBelow.
// "25" gives 0 to 26 by 1, and "125" gives 0 to 130 by 10.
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
        // Any other text gives step 5 up to the number leadingNumber reads from the start of it.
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
    // Examples: m = 12.4 gives step 1 and maximum 12 + 1 = 13, m = 30 gives 32 by 2, and m = 45.6
    // gives 46 + 5 = 51 by 10.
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
    // Each band runs from its own from up to the next band's from. Example: m = 37 falls in the 30
    // band, giving step 5 and maximum 40.
    static const std::vector<Band> bands = {{10, 1, 15},  {15, 2, 20},   {20, 2, 30},    {30, 5, 40},
                                            {40, 5, 50},  {50, 5, 60},   {60, 10, 70},   {70, 10, 80},
                                            {80, 10, 90}, {90, 10, 100}, {100, 10, 120}, {120, 10, 130}};
    for (std::size_t i = 0; i < bands.size(); ++i) {
        // The last band's upper bound, 125, is inclusive, so m = 125 gets maximum 130.
        const bool last = i + 1 == bands.size();
        const double upper = last ? 125 : bands[i + 1].from;
        if (m >= bands[i].from && (last ? m <= upper : m < upper)) {
            s.increment = bands[i].increment;
            s.maximum = bands[i].maximum;
            return s;
        }
    }
    // Above 125, and for a negative m, the step is 10 and the maximum is m rounded to a whole
    // number.
    s.increment = 10;
    s.maximum = roundHalfEven(m, 0);
    return s;
}

namespace {

// Whole seconds in UTC, so the date written is the date read, with no time zone shift.
QDate dateOf(double seconds) {
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(seconds)), Qt::UTC).date();
}

double secondsOf(const QDate& date) {
    return static_cast<double>(QDateTime(date, QTime(0, 0), Qt::UTC).toSecsSinceEpoch());
}

}  // namespace

std::vector<double> dateTicks(double first, double last, int maxLabels) {
    std::vector<double> ticks;
    // The negated test also turns away NaN. A span under two days, or fewer than two labels
    // allowed, gives no ticks.
    if (!(last - first >= 2 * kSecondsPerDay) || maxLabels < 2)
        return ticks;
    // The first midnight at or after `first`, the last at or before `last`.
    QDate from = dateOf(first);
    // A first value past midnight moves the first tick to the next day.
    if (secondsOf(from) < first)
        from = from.addDays(1);
    const QDate to = dateOf(last);

    // The day steps are tried from finest to coarsest, and the first whose count fits maxLabels is
    // used. Example: a 20-day span with 10 labels needs 21 daily or 11 two-day ticks, so weekly is
    // tried next.
    for (const int days : {1, 2, 7, 14}) {
        QDate start = from;
        if (days >= 7)
            start = from.addDays((8 - from.dayOfWeek()) % 7);  // the first Monday
        // A start after `to` counts 0, which always fits, so empty ticks are returned.
        const qint64 count = start > to ? 0 : start.daysTo(to) / days + 1;
        if (count <= maxLabels) {
            for (QDate d = start; d <= to; d = d.addDays(days))
                ticks.push_back(secondsOf(d));
            return ticks;
        }
    }
    for (const int months : {1, 2, 3, 6, 12, 24, 60, 120, 240, 600}) {
        // The first day of a month at or after `from` that the step lands on.
        QDate start(from.year(), from.month(), 1);
        if (start < from)
            start = start.addMonths(1);
        const auto onStep = [months](const QDate& d) {
            // Up to 12 months, the month number minus one must be a multiple of the step, so 3
            // gives January, April, July and October. Longer steps need January of a year
            // divisible by the step in years, so 60 needs a year divisible by 5.
            return months <= 12 ? (d.month() - 1) % months == 0 : d.month() == 1 && d.year() % (months / 12) == 0;
        };
        while (!onStep(start))
            start = start.addMonths(1);
        std::vector<double> candidate;
        for (QDate d = start; d <= to; d = d.addMonths(months))
            candidate.push_back(secondsOf(d));
        if (static_cast<int>(candidate.size()) <= maxLabels)
            return candidate;
    }
    // When even the 600-month step gives too many labels, there are no ticks.
    return ticks;
}

// Example: 0 to 37 has power 1, and 37 / 5 = 7.4 is the first quotient at or under 10, so the step
// is 5. A zero, infinite or NaN span gives 1.
double readableStep(double lower, double upper) {
    const double span = std::abs(upper - lower);
    if (!(span > 0) || !std::isfinite(span))
        return 1.0;
    // The smallest pleasant step that leaves at most ten intervals.
    double power = std::pow(10.0, std::floor(std::log10(span / 10.0)));
    // power is at most span / 10 but more than span / 100, so 10 × power already leaves under ten
    // intervals in the second round.
    for (int round = 0; round < 3; ++round, power *= 10) {
        for (const double m : {1.0, 2.0, 2.5, 5.0}) {
            const double step = m * power;
            if (span / step <= 10.0 + 1e-9)
                return step;
        }
    }
    return power;
}

}  // namespace rv
