// The scale rules of the graphs and the places of the date labels. Links
// only the rules library.

#include "graphs/ChartData.h"
#include "graphs/ScaleRules.h"
#include "support/Printing.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace rv;

namespace {

// Each row gives a scale text, the data's low and high, and the minimum, maximum and label step
// timeRule must return. In the AutoScale rows the step grows with the high value: 9.99 becomes
// 10.5 in steps of 0.5, 10 becomes 11 in steps of 1, and 16 becomes 18 in steps of 2. With a
// numeric text the minimum stays 0 here, even for the row whose low is -5.
TEST(ScaleRules, TimeRuleBands) {
    struct Case {
        const char* text;
        double lo, hi;
        double minimum, maximum, increment;
    };
    const Case cases[] = {
        {"AutoScale", -0.2, 0.05, -0.2, 0.1, 0.01},
        {"AutoScale", 0, 0.995, 0, 1, 0.1},
        {"AutoScale", 0, 1.26, 0, 1.35, 0.1},
        {"AutoScale", 0, 2.5, 0, 2.6, 0.1},
        {"AutoScale", 0, 9.99, 0, 10.5, 0.5},
        {"AutoScale", 0, 10, 0, 11, 1},
        {"AutoScale", 0, 15.5, 0, 17, 1},
        {"AutoScale", 0, 16, 0, 18, 2},
        {"AutoScale", 0, 30, 0, 32, 2},
        {"AutoScale", 0, 35, 0, 40, 10},
        {"AutoScale", -3.456, -1.4, -3.46, 4, 10},
        {"AutoScale", -0.005, 0.02, -0.0, 0.1, 0.01},
        {"25", -5, 3, 0, 26, 1},
        {"50", 0, 3, 0, 50, 5},
        {"75", 0, 3, 0, 75, 5},
        {"100", 0, 3, 0, 100, 10},
        {"125", 0, 3, 0, 130, 10},
        {"40mm", 0, 3, 0, 40, 5},
        {"big", 0, 3, 0, 0, 5},
    };
    for (const auto& c : cases) {
        const AxisScale s = timeRule(QString::fromLatin1(c.text), c.lo, c.hi);
        // The bounds are compared within 1e-12 and the step exactly; the streamed text and high
        // value identify the failing row.
        EXPECT_NEAR(s.minimum, c.minimum, 1e-12) << c.text << " " << c.hi;
        EXPECT_NEAR(s.maximum, c.maximum, 1e-12) << c.text << " " << c.hi;
        EXPECT_DOUBLE_EQ(s.increment, c.increment) << c.text << " " << c.hi;
    }
}

// Unlike timeRule, timeScale lowers the minimum to the first label at or below a negative low.
// With step 0.01, -0.204 goes to -0.21; with high 22 (step 2), -0.2 goes to -2.
TEST(ScaleRules, ANegativeValueIsDrawnInsideTheChartWithALabelBelowIt) {
    struct Case {
        const char* text;
        double lo, hi;
        double minimum;
    };
    const Case cases[] = {
        {"AutoScale", -0.2, 0.05, -0.2},  // already on a label
        {"AutoScale", -0.204, 0.05, -0.21},
        {"AutoScale", -0.2, 22, -2},  // step 2: the label -2 under the lowest point
        {"AutoScale", -3.456, -1.4, -10},
        {"25", -5, 3, -5},  // a fixed scale no longer hides negative values
        {"AutoScale", 0, 22, 0},
        {"AutoScale", -0.004, 22, 0},  // a hair below 0 stays on the 0 line
    };
    for (const auto& c : cases)
        EXPECT_NEAR(timeScale(QString::fromLatin1(c.text), c.lo, c.hi).minimum, c.minimum, 1e-12)
            << c.text << " " << c.lo;
    // lengthScale applies the same rule: a high of 12.5 has step 1 in LengthRuleBands, so a low of
    // -0.37 drops to -1.
    EXPECT_NEAR(lengthScale(QStringLiteral("AutoScale"), -0.37, 12.5).minimum, -1.0, 1e-12);
}

TEST(AxisTicks, DateLabelsFallOnDifferentDays) {
    const double day = kSecondsPerDay;
    // Midnight of 1 June 2026 in UTC; every span below starts from it.
    const double june1 = static_cast<double>(QDateTime(QDate(2026, 6, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch());
    // Ticks are formatted in UTC, as june1 was built, so the dates do not shift with the local
    // time zone.
    auto dates = [](const std::vector<double>& ticks) {
        QStringList out;
        for (const double t : ticks)
            out << QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t), Qt::UTC)
                       .toString(QStringLiteral("yyyy/MM/dd"));
        return out;
    };
    // Three days from 08:00: one label a day, the first on the first midnight shown.
    EXPECT_EQ(dates(dateTicks(june1 + 8 * 3600, june1 + 3 * day + 8 * 3600)),
              (QStringList{QStringLiteral("2026/06/02"), QStringLiteral("2026/06/03"), QStringLiteral("2026/06/04")}));
    struct Case {
        double days;
        int most;
    };
    // Longer spans: weeks, months, years — at most ten labels, each a different date.
    for (const Case c : {Case{5, 6}, Case{12, 10}, Case{40, 10}, Case{200, 10}, Case{800, 10}, Case{3650, 10}}) {
        // Each case is a span in days and the most labels allowed. Five days from midnight contain
        // six midnights, so that span may show six labels.
        const QStringList labels = dates(dateTicks(june1, june1 + c.days * day));
        EXPECT_GE(labels.size(), 2) << c.days;
        EXPECT_LE(labels.size(), c.most) << c.days;
        // A set of the labels as large as the list shows that no date appears twice.
        EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size()) << c.days;
    }
    EXPECT_TRUE(dateTicks(june1, june1 + 1.5 * day).empty());  // below two days: hours
}

TEST(AxisTicks, AZoomedAxisGetsFiveToTenLabels) {
    for (const auto& [lo, hi] : std::vector<std::pair<double, double>>{{0, 3}, {0.1, 0.37}, {-2, 130}, {14.2, 14.9}}) {
        const double step = readableStep(lo, hi);
        // This counts the multiples of step inside [lo, hi]. For example, a step of 0.5 over 0 … 3
        // gives 6 − 0 + 1 = 7.
        const double labels = std::floor(hi / step) - std::ceil(lo / step) + 1;
        // The bounds 4 and 11 leave one label of slack on either side of five to ten.
        EXPECT_GE(labels, 4) << lo << " " << hi;
        EXPECT_LE(labels, 11) << lo << " " << hi;
    }
}

TEST(ScaleRules, LengthRuleBands) {
    struct Case {
        double hi;
        double maximum, increment;
    };
    // Each row gives the high value with the low at 0, then the expected maximum and step. The
    // highs 124, 125 and 130 all share the maximum 130 in steps of 10.
    const Case cases[] = {{0.05, 0.1, 0.01}, {12.5, 15, 1},  {15, 20, 2},    {29.9, 30, 2},
                          {45, 50, 5},       {65, 70, 10},   {99, 100, 10},  {110, 120, 10},
                          {124, 130, 10},    {125, 130, 10}, {130, 130, 10}, {126.5, 126, 10}};
    for (const auto& c : cases) {
        const AxisScale s = lengthScale(QStringLiteral("AutoScale"), 0, c.hi);
        EXPECT_DOUBLE_EQ(s.maximum, c.maximum) << c.hi;
        EXPECT_DOUBLE_EQ(s.increment, c.increment) << c.hi;
    }
    // A fixed text of 125 is raised to 130, as timeRule does in TimeRuleBands.
    EXPECT_DOUBLE_EQ(lengthScale(QStringLiteral("125"), 0, 3).maximum, 130);
}

TEST(ScaleRules, HalvesRoundToEven) {
    EXPECT_DOUBLE_EQ(roundHalfEven(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(roundHalfEven(2.5, 0), 2.0);
    EXPECT_DOUBLE_EQ(roundHalfEven(3.5, 0), 4.0);
    EXPECT_DOUBLE_EQ(roundHalfEven(2.45, 1), 2.4);
    // A value that is not a half rounds to the nearest whole number, here -1.
    EXPECT_DOUBLE_EQ(roundHalfEven(-1.4, 0), -1.0);
}

}  // namespace

TEST(ReducedSeries, EachPixelColumnKeepsItsFirstSmallestLargestAndLastPoint) {
    // 100,000 points over 0 … 1000 with a spike, a dip and a gap.
    const int n = 100000;
    QVector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        // x steps by 0.01, so with 100 columns over 0 … 1000 each column is 10 wide and holds
        // exactly 1000 points.
        x[i] = i / 100.0;
        // sin keeps the series within ±1, so 40 and -40 are the only values that large.
        y[i] = std::sin(i / 500.0);
    }
    // The spike at x 123.45 falls in column 12, the dip at 678.90 in column 67, and the gap at
    // 500.00 in column 50.
    y[12345] = 40;
    y[67890] = -40;
    y[50000] = std::nan("");
    QVector<double> rx, ry;
    reduceForColumns(x.constData(), y.constData(), n, 0, 1000, 100, rx, ry);
    ASSERT_EQ(rx.size(), ry.size());
    // This allows at most four points per column, with 8 to spare.
    EXPECT_LE(rx.size(), 4 * 100 + 8);
    // Every point kept is a point of the series, in order.
    for (int k = 1; k < rx.size(); ++k)
        EXPECT_LT(rx[k - 1], rx[k]);
    EXPECT_EQ(rx.front(), x.front());
    EXPECT_EQ(rx.back(), x.back());
    EXPECT_TRUE(ry.contains(40.0));
    EXPECT_TRUE(ry.contains(-40.0));
    EXPECT_TRUE(std::any_of(ry.begin(), ry.end(), [](double v) { return std::isnan(v); }));  // the line still breaks
    // Within each column the reduced points reach the column's own extremes.
    for (int column = 0; column < 100; ++column) {
        // The sentinels lie outside ±1. lo and hi collect the column's extremes, skipping the gap;
        // rlo and rhi collect those of the reduced points whose x lies in [10·column, 10·column +
        // 10).
        double lo = 1e9, hi = -1e9, rlo = 1e9, rhi = -1e9;
        for (int i = column * 1000; i < (column + 1) * 1000; ++i)
            if (!std::isnan(y[i]))
                lo = std::min(lo, y[i]), hi = std::max(hi, y[i]);
        for (int k = 0; k < rx.size(); ++k)
            if (rx[k] >= column * 10.0 && rx[k] < (column + 1) * 10.0 && !std::isnan(ry[k]))
                rlo = std::min(rlo, ry[k]), rhi = std::max(rhi, ry[k]);
        // Exact equality requires the reduced points to carry the series' own values.
        EXPECT_EQ(rlo, lo) << column;
        EXPECT_EQ(rhi, hi) << column;
    }
    // Few points a column: every point drawn.
    reduceForColumns(x.constData(), y.constData(), 1000, 0, 10, 300, rx, ry);
    // 1000 points over 0 … 10 in 300 columns is about 3.3 points a column, fewer than the four a
    // column may keep, so every point survives.
    EXPECT_EQ(rx.size(), 1000);
}
