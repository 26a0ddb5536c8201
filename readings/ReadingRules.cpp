/*
 * Writes and reads the date and time texts that key a reading, and turns typed box texts into
 * stored text. Number recognition comes from boxNumber and formatting from formatNumber. A nullopt
 * result tells the caller that the typed text is not a number.
 */
#include "readings/ReadingRules.h"

#include "store/NumberFormat.h"

#include <QLocale>

namespace rv {

QString readingDateText(const QDate& date) { return date.toString(QStringLiteral("yyyy/MM/dd")); }

QString readingTimeText(const QTime& time) { return time.toString(QStringLiteral("HH:mm:ss")); }

QString readingKey(const QString& instrumentId, const QDateTime& at) {
    return instrumentId + QLatin1Char(' ') + readingDateText(at.date()) + QLatin1Char(' ') + readingTimeText(at.time());
}

QString fullDateText(const QDateTime& at) { return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QDate readingDate(const QString& text) {
    // The trimmed text is tried against each format in turn, and the first valid date wins. The
    // third format accepts a single-digit month or day. If none match, an invalid QDate is
    // returned.
    for (const auto* fmt : {"yyyy/MM/dd", "yyyy-MM-dd", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(text.trimmed(), QLatin1String(fmt));
        if (d.isValid())
            return d;
    }
    return {};
}

QTime readingTime(const QString& text) {
    // For example, "9:05:00" matches only the second format, and a time without seconds is caught
    // by the third.
    for (const auto* fmt : {"HH:mm:ss", "H:mm:ss", "HH:mm"}) {
        const QTime t = QTime::fromString(text.trimmed(), QLatin1String(fmt));
        if (t.isValid())
            return t;
    }
    return {};
}

std::optional<QString> channelText(const QString& typed) {
    if (typed.trimmed().isEmpty())
        return QString();
    const auto value = boxNumber(typed);
    if (!value)
        return std::nullopt;
    // A channel is always reformatted with two decimals, whatever digits were typed, whereas the
    // temperature below keeps its typed digits.
    return formatNumber(*value, Picture::TwoDecimals);
}

std::optional<QString> temperatureText(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return QString();
    if (!boxNumber(text))
        return std::nullopt;
    // The digits as typed, with "." as the decimal point.
    const QString point = QLocale::system().decimalPoint();
    QString stored = text;
    if (point != QStringLiteral("."))
        stored.replace(point, QStringLiteral("."));
    return stored;
}

}  // namespace rv
