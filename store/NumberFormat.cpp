/*
 * Parses numbers held as text and formats numbers to a fixed number of decimals. parseNumber first
 * tries a fast ASCII path (an optional sign, digits and at most one point, with spaces and tabs
 * around them), then the system locale and then the C locale, both of which refuse group
 * separators; boxNumber adds a limit on size. roundedValue rounds half away from zero and settles
 * near-halves through a 15-digit decimal form; formatNumber builds on it. leadingNumber reads the
 * number at the start of a text instead, stops at the first character that cannot continue it, and
 * gives 0 when there is none.
 */
#include "store/NumberFormat.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace rv {

std::optional<double> parsePlainNumber(const char* text, std::size_t length) {
    std::size_t begin = 0;
    std::size_t end = length;
    // Only spaces and tabs are trimmed at both ends; other whitespace makes the fast path fail.
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    std::size_t i = begin;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t digitsBegin = i;
    int digits = 0;
    bool point = false;
    // No exponent, no second point and no other character are allowed: "1e3" and "1,5" fail here
    // and are left to the locale path.
    for (; i < end; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    // A lone sign or point, such as "-" or ".", has no digits.
    if (digits == 0)
        return std::nullopt;
    double value = 0;
    const char* first = text + digitsBegin;
    // first sits after any sign, so "-.5" also arrives here as ".5".
    if (*first == '.') {
        // from_chars wants a digit first: ".5" is read as "0.5".
        char buffer[64];
        const std::size_t n = end - digitsBegin;
        // One byte goes to the added '0', so longer texts are refused.
        if (n + 1 >= sizeof(buffer))
            return std::nullopt;
        buffer[0] = '0';
        std::memcpy(buffer + 1, first, n);
        if (std::from_chars(buffer, buffer + n + 1, value).ec != std::errc())
            return std::nullopt;
    } else if (std::from_chars(first, text + end, value).ec != std::errc()) {
        return std::nullopt;
    }
    // The sign was consumed above, so it is applied here after from_chars.
    return negative ? -value : value;
}

std::optional<double> parseNumber(const QString& text) {
    // Plain ASCII numbers, by far the most common, need no locale.
    const qsizetype n = text.size();
    // Empty texts, texts of 64 characters or more, texts with non-ASCII characters and fast-path
    // failures all go on to the locale path.
    if (n > 0 && n < 64) {
        char buffer[64];
        bool ascii = true;
        for (qsizetype i = 0; i < n && ascii; ++i) {
            const char16_t c = text.at(i).unicode();
            ascii = c < 128;
            buffer[i] = static_cast<char>(c);
        }
        if (ascii) {
            if (const auto v = parsePlainNumber(buffer, static_cast<std::size_t>(n)))
                return v;
        }
    }
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Each locale is built once, on the first call, so the system locale in force at that moment
    // is the one kept.
    static const QLocale regional = [] {
        QLocale l = QLocale::system();
        l.setNumberOptions(QLocale::RejectGroupSeparator);
        return l;
    }();
    static const QLocale c = [] {
        QLocale l = QLocale::c();
        l.setNumberOptions(QLocale::RejectGroupSeparator);
        return l;
    }();
    bool ok = false;
    // Regional first: under a comma-decimal locale "1,5" reads 1.5, while "1.5" fails there and
    // the C locale takes it. Infinite and NaN results are refused.
    double v = regional.toDouble(t, &ok);
    if (ok && std::isfinite(v))
        return v;
    v = c.toDouble(t, &ok);
    if (ok && std::isfinite(v))
        return v;
    return std::nullopt;
}

bool isNumeric(const QString& text) { return parseNumber(text).has_value(); }

std::optional<double> boxNumber(const QString& text) {
    const auto value = parseNumber(text);
    // Values whose magnitude is kLargestBoxNumber or more give nothing.
    if (!value || !(std::abs(*value) < kLargestBoxNumber))
        return std::nullopt;
    return value;
}

double roundedValue(double value, int decimals) {
    static const double powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    // Scales of 0 to 9 decimals come from the table; any other count goes through pow.
    const double scale = decimals >= 0 && decimals < 10 ? powers[decimals] : std::pow(10.0, decimals);
    double scaled = value * scale;
    const double fraction = std::fabs(scaled - std::trunc(scaled));
    // For 2.345 at two decimals, scaled lies just below 234.5; written with 15 significant digits
    // it is 234.5, which rounds to 235, giving 2.35.
    if (std::fabs(fraction - 0.5) < 1e-6) {
        // Near a half: decide on the value as written with 15 significant
        // digits, so that 2.345 (stored in binary as 2.34499…) rounds up as a
        // person expects.
        char buffer[40];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, scaled, std::chars_format::general, 15);
        std::from_chars(buffer, written.ptr, scaled);
    }
    // std::round takes halves away from zero: -0.125 at two decimals scales to -12.5, rounds to
    // -13 and gives -0.13.
    const double rounded = std::round(scaled) / scale;
    return rounded == 0.0 ? 0.0 : rounded;  // no negative zero
}

QString fixedText(double value, int decimals) { return QString::number(roundedValue(value, decimals), 'f', decimals); }

QString formatNumber(double value, Picture picture) {
    switch (picture) {
    case Picture::TwoDecimals:
        return fixedText(value, 2);
    case Picture::OneDecimal:
        return fixedText(value, 1);
    case Picture::FiveDecimals:
        return fixedText(value, 5);
    // Two decimals with one trailing zero dropped: 1.50 gives 1.5 and 2.00 gives 2.0.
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
    // Text that is not a number comes back unchanged.
    if (!v)
        return text;
    return formatNumber(*v, picture);
}

double leadingNumber(const char* text, std::size_t length) {
    std::size_t i = 0;
    while (i < length && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const std::size_t start = i;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        ++i;
    int digits = 0;
    while (i < length && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < length && text[i] == '.') {
        ++i;
        while (i < length && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    // With no digit before or after the point (as in "-" or "abc") the result is 0.
    if (digits == 0)
        return 0.0;
    std::size_t end = i;
    // An exponent counts only when it has at least one digit: "2e" reads as 2 and "2e3x" as 2000.
    if (i < length && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < length && (text[j] == '+' || text[j] == '-'))
            ++j;
        const std::size_t expStart = j;
        while (j < length && text[j] >= '0' && text[j] <= '9')
            ++j;
        if (j > expStart)
            end = j;
    }
    // from_chars takes neither a leading "+" nor a bare ".": hand it a clean
    // copy, every digit of it (a long number is never cut short).
    std::string clean;
    clean.reserve(end - start + 1);
    for (std::size_t k = start; k < end; ++k) {
        const char c = text[k];
        if (c == '+')
            continue;
        // ".5" becomes "0.5" and "-.5" becomes "-0.5".
        if (c == '.' && (clean.empty() || clean.back() == '-'))
            clean.push_back('0');
        clean.push_back(c);
    }
    double value = 0;
    // A value out of range fails in from_chars and gives 0, the same as no number.
    if (std::from_chars(clean.data(), clean.data() + clean.size(), value).ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return value;
}

double leadingNumber(const QString& text) {
    const QByteArray latin = text.toLatin1();  // a non-Latin character ends the number anyway
    return leadingNumber(latin.constData(), static_cast<std::size_t>(latin.size()));
}

}  // namespace rv
