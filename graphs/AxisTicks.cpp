#include "graphs/AxisTicks.h"

#include <QDateTime>

#include <cmath>

namespace rv {

namespace {

QDate dateOf(double seconds) {
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(seconds)), Qt::UTC).date();
}

double secondsOf(const QDate& date) {
    return static_cast<double>(QDateTime(date, QTime(0, 0), Qt::UTC).toSecsSinceEpoch());
}

}  // namespace

std::vector<double> dateTicks(double first, double last, int maxLabels) {
    std::vector<double> ticks;
    if (!(last - first >= 2 * kSecondsPerDay) || maxLabels < 2)
        return ticks;
    // The first midnight at or after `first`, the last at or before `last`.
    QDate from = dateOf(first);
    if (secondsOf(from) < first)
        from = from.addDays(1);
    const QDate to = dateOf(last);

    for (const int days : {1, 2, 7, 14}) {
        QDate start = from;
        if (days >= 7)
            start = from.addDays((8 - from.dayOfWeek()) % 7);  // the first Monday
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
    return ticks;
}

double readableStep(double lower, double upper) {
    const double span = std::abs(upper - lower);
    if (!(span > 0) || !std::isfinite(span))
        return 1.0;
    // The smallest pleasant step that leaves at most ten intervals.
    double power = std::pow(10.0, std::floor(std::log10(span / 10.0)));
    for (int round = 0; round < 3; ++round, power *= 10) {
        for (const double m : {1.0, 2.0, 2.5, 5.0}) {
            const double step = m * power;
            if (span / step <= 10.0 + 1e-9)
                return step;
        }
    }
    return power;
}

DateAxisTicker::DateAxisTicker() {
    setDateTimeSpec(Qt::UTC);
    setDateTimeFormat(QStringLiteral("yyyy/MM/dd"));
}

QVector<double> DateAxisTicker::createTickVector(double tickStep, const QCPRange& range) {
    hours_ = range.size() < 2 * kSecondsPerDay;
    if (!hours_) {
        const std::vector<double> days = dateTicks(range.lower, range.upper);
        if (!days.empty())
            return QVector<double>(days.begin(), days.end());
    }
    return QCPAxisTickerDateTime::createTickVector(tickStep, range);
}

QString DateAxisTicker::getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) {
    // A chart of dates zoomed in below two days names the hour as well.
    if (hours_ && !dateTimeFormat().contains(QLatin1Char('H')))
        return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(tick), Qt::UTC)
            .toString(QStringLiteral("MM/dd HH:mm"));
    return QCPAxisTickerDateTime::getTickLabel(tick, locale, formatChar, precision);
}

double ScaleTicker::getTickStep(const QCPRange& range) {
    if (!zoomed_)
        return step_;
    // Zoomed: the scale's step while it leaves at least five labels.
    const double intervals = range.size() / step_;
    if (intervals >= 4.0 && intervals <= 10.0 + 1e-9)
        return step_;
    return readableStep(range.lower, range.upper);
}

}  // namespace rv
