#include "store/NumberFormat.h"

#include <QLocale>

#include <cmath>

namespace rv {

std::optional<double> parseNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QLocale regional = QLocale::system();
    regional.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double v = regional.toDouble(t, &ok);
    if (ok && std::isfinite(v))
        return v;
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    v = c.toDouble(t, &ok);
    if (ok && std::isfinite(v))
        return v;
    return std::nullopt;
}

bool isNumeric(const QString& text) { return parseNumber(text).has_value(); }

QString fixedText(double value, int decimals) {
    // Round on the value as written with 15 significant digits, so that 2.345
    // (stored in binary as 2.34499…) rounds to 2.35 as a person expects.
    const double scale = std::pow(10.0, decimals);
    const double scaled = QString::number(value * scale, 'g', 15).toDouble();
    double rounded = std::round(scaled) / scale;
    if (rounded == 0.0)
        rounded = 0.0;  // no "-0.00"
    return QString::number(rounded, 'f', decimals);
}

QString formatNumber(double value, Picture picture) {
    switch (picture) {
    case Picture::TwoDecimals:
        return fixedText(value, 2);
    case Picture::OneDecimal:
        return fixedText(value, 1);
    case Picture::FiveDecimals:
        return fixedText(value, 5);
    case Picture::OneOrTwoDecimals: {
        QString t = fixedText(value, 2);
        if (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        return t;
    }
    }
    return {};
}

QString formatPicture(const QString& text, Picture picture) {
    const auto v = parseNumber(text);
    if (!v)
        return text;
    return formatNumber(*v, picture);
}

double leadingNumber(const QString& text) {
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const int start = i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    int digits = 0;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    int end = i;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            ++j;
        const int expStart = j;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128)
            ++j;
        if (j > expStart)
            end = j;
    }
    const double v = text.mid(start, end - start).toDouble();
    return std::isfinite(v) ? v : 0.0;
}

} // namespace rv
