#include "graphs/AxisTicks.h"

#include <QDateTime>

#include <cmath>

namespace rv {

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
