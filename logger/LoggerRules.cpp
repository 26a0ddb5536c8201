/*
 * Parses and formats the text of logger files. loggerStamp reads a row's first-column date and
 * time in one of three layouts. unreadableRows and dateLayoutNote count the rows each layout
 * cannot read and turn those counts into a warning, and intervalMarks uses the same parse to
 * preselect rows by hour number. appendLoggerNumber rounds a field's leading number on its decimal
 * text, and goes through a double only when there is an exponent or more than 15 significant
 * digits. The remaining helpers write stamps as zero-padded text, turn the interval list's text
 * into whole hours, count channels and check a file name; no state is kept between calls.
 */
#include "logger/LoggerRules.h"

#include "logger/LoggerFile.h"
#include "store/NumberFormat.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace rv {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view t) {
    while (!t.empty() && isBlank(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && isBlank(t.back()))
        t.remove_suffix(1);
    return t;
}

// Reads between minDigits and maxDigits digits at p.
bool readNumber(std::string_view t, std::size_t& p, int minDigits, int maxDigits, int& out) {
    int digits = 0;
    int value = 0;
    // Stops at maxDigits, then fails if yet another digit follows, so a field that is too long is
    // rejected rather than split: with a maximum of 2, "123/" reads 12 and then fails on the 3.
    // Every call in this file reads at most four digits, so value cannot overflow.
    while (p < t.size() && isDigit(t[p]) && digits < maxDigits) {
        value = value * 10 + (t[p] - '0');
        ++p;
        ++digits;
    }
    if (digits < minDigits || (p < t.size() && isDigit(t[p])))
        return false;
    // out is written only on success, while p stays advanced either way; every caller gives up the
    // whole parse on failure.
    out = value;
    return true;
}

bool readDateSeparator(std::string_view t, std::size_t& p) {
    if (p < t.size() && (t[p] == '/' || t[p] == '-' || t[p] == '.')) {
        ++p;
        return true;
    }
    return false;
}

void appendDigits(std::string& out, int value, int width) {
    char buf[12];
    int n = 0;
    // The do-while always writes at least one digit, so 0 comes out as "0". Digits are gathered
    // least significant first and popped back in order after the zero padding, so 7 at width 2
    // becomes "07".
    do {
        buf[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 11);
    for (int k = n; k < width; ++k)
        out.push_back('0');
    while (n > 0)
        out.push_back(buf[--n]);
}

}  // namespace

std::optional<LoggerStamp> loggerStamp(std::string_view t, DateLayout layout) {
    t = trimmed(t);

    std::size_t p = 0;
    int first = 0, second = 0, third = 0;
    const bool yearFirst = layout == DateLayout::YearMonthDay;
    // YearMonthDay wants exactly four digits first and one or two last; the other layouts swap
    // these, so a text that starts with four digits is never read day or month first. Each
    // separator is checked on its own, so the two may differ.
    if (!readNumber(t, p, yearFirst ? 4 : 1, yearFirst ? 4 : 2, first) || !readDateSeparator(t, p) ||
        !readNumber(t, p, 1, 2, second) || !readDateSeparator(t, p) ||
        !readNumber(t, p, yearFirst ? 1 : 4, yearFirst ? 2 : 4, third))
        return std::nullopt;

    LoggerStamp s;
    switch (layout) {
    case DateLayout::YearMonthDay:
        s.year = first;
        s.month = second;
        s.day = third;
        break;
    case DateLayout::DayMonthYear:
        s.day = first;
        s.month = second;
        s.year = third;
        break;
    case DateLayout::MonthDayYear:
        s.month = first;
        s.day = second;
        s.year = third;
        break;
    }

    // After the date there must be a blank, or a 'T' in YearMonthDay only. The hour takes one or
    // two digits and the minutes exactly two. Seconds are optional and stay 0 when missing, so
    // "9:05" gives 09:05:00. Any text left after that fails the parse.
    if (p < t.size()) {
        if (!isBlank(t[p]) && !(yearFirst && t[p] == 'T'))
            return std::nullopt;
        // Steps over the first blank or 'T', then over any further blanks.
        ++p;
        while (p < t.size() && isBlank(t[p]))
            ++p;
        if (!readNumber(t, p, 1, 2, s.hour) || p >= t.size() || t[p++] != ':' || !readNumber(t, p, 2, 2, s.minute))
            return std::nullopt;
        if (p < t.size() && t[p] == ':') {
            ++p;
            if (!readNumber(t, p, 2, 2, s.second))
                return std::nullopt;
        }
        if (p != t.size())
            return std::nullopt;
    }
    // Ranges are checked last. QDate rejects a day the month does not have, and QTime rejects a
    // seconds field of 80, so the no-time marker has the right form but still yields nothing. The
    // year test rejects a four-digit field with leading zeros such as 0999.
    if (!QDate::isValid(s.year, s.month, s.day) || s.year < 1000 || !QTime::isValid(s.hour, s.minute, s.second))
        return std::nullopt;
    return s;
}

std::optional<LoggerStamp> loggerStamp(const QString& text, DateLayout layout) {
    // The UTF-8 bytes feed the byte parser; a non-ASCII character becomes bytes that match no
    // digit, blank or separator, so the parse fails.
    const QByteArray utf8 = text.toUtf8();
    return loggerStamp(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), layout);
}

namespace {
void appendDate(const LoggerStamp& t, char separator, std::string& out) {
    appendDigits(out, t.year, 4);
    out.push_back(separator);
    appendDigits(out, t.month, 2);
    out.push_back(separator);
    appendDigits(out, t.day, 2);
}
}  // namespace

void appendDateText(const LoggerStamp& t, std::string& out) { appendDate(t, '/', out); }

void appendTimeText(const LoggerStamp& t, std::string& out) {
    appendDigits(out, t.hour, 2);
    out.push_back(':');
    appendDigits(out, t.minute, 2);
    out.push_back(':');
    appendDigits(out, t.second, 2);
}

void appendFullDateText(const LoggerStamp& t, std::string& out) {
    appendDate(t, '-', out);
    out.push_back(' ');
    appendTimeText(t, out);
}

int intervalHours(const QString& text) {
    // Clamped before lround so the result always fits an int; halves round away from zero, so 7.5
    // gives 8 and -7.5 gives -8.
    const double v = leadingNumber(text);
    if (v >= 1e6)
        return 1000000;
    if (v <= -1e6)
        return -1000000;
    return static_cast<int>(std::lround(v));
}

QString dateLayoutCaption(DateLayout layout) {
    switch (layout) {
    case DateLayout::DayMonthYear:
        return QStringLiteral("DD/MM/YYYY");
    case DateLayout::MonthDayYear:
        return QStringLiteral("MM/DD/YYYY");
    case DateLayout::YearMonthDay:
        break;
    }
    return QStringLiteral("YYYY/MM/DD");
}

// Blanks around the marker are ignored; any other text must match it exactly.
bool isNoTimeMarker(std::string_view text) { return trimmed(text) == "2000/01/01 00:00:80"; }

int unreadableRows(const LoggerTable& rows, DateLayout layout) {
    // A row the logger itself marks as having no valid time is no reading in
    // any layout; it is not counted.
    int unreadable = 0;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const std::string_view text = rows.utf8(r, 0);
        // loggerStamp never reads a marker row, so the isNoTimeMarker test is what keeps it out of
        // the count.
        if (!loggerStamp(text, layout) && !isNoTimeMarker(text))
            ++unreadable;
    }
    return unreadable;
}

QString dateLayoutNote(const LoggerTable& rows, DateLayout chosen) {
    const int n = rows.rowCount();
    if (n == 0)
        return {};
    const QLocale locale;
    const int missed = unreadableRows(rows, chosen);
    // The other layout that reads the most rows (the first of equals).
    std::optional<DateLayout> best;
    int bestMissed = missed;
    bool otherReadsAll = false;
    for (const DateLayout other : {DateLayout::YearMonthDay, DateLayout::DayMonthYear, DateLayout::MonthDayYear}) {
        if (other == chosen)
            continue;
        const int m = unreadableRows(rows, other);
        otherReadsAll |= m == 0;
        // Strictly fewer misses are needed, so best stays empty unless another layout beats the
        // chosen one, and among equals the earlier one in the list wins.
        if (m < bestMissed) {
            best = other;
            bestMissed = m;
        }
    }
    if (missed == 0) {
        if (!otherReadsAll)
            return {};
        // Any date YearMonthDay reads starts with four digits, which both day-month layouts
        // reject, so only those two are searched for a layout that reads every row as well.
        for (const DateLayout other : {DateLayout::DayMonthYear, DateLayout::MonthDayYear})
            if (other != chosen && unreadableRows(rows, other) == 0)
                return QStringLiteral("Every row can be read as ") + dateLayoutCaption(chosen) +
                       QStringLiteral(" and also as ") + dateLayoutCaption(other) +
                       QStringLiteral(": check which layout the logger writes before appending.");
        return {};
    }
    // With DD/MM/YYYY chosen, 3 of 10 rows unread and MM/DD/YYYY reading them all, this gives "3
    // of 10 rows cannot be read as DD/MM/YYYY; MM/DD/YYYY reads them all." The counts are written
    // with the default locale's digit grouping.
    QString note = locale.toString(missed) + QStringLiteral(" of ") + locale.toString(n) +
                   (n == 1 ? QStringLiteral(" row cannot") : QStringLiteral(" rows cannot")) +
                   QStringLiteral(" be read as ") + dateLayoutCaption(chosen);
    if (!best)
        return note + QStringLiteral("; no other layout reads them, and they are not appended.");
    if (bestMissed == 0)
        return note + QStringLiteral("; ") + dateLayoutCaption(*best) + QStringLiteral(" reads them all.");
    return note + QStringLiteral("; ") + dateLayoutCaption(*best) + QStringLiteral(" reads all but ") +
           locale.toString(bestMissed) + QLatin1Char('.');
}

std::vector<char> intervalMarks(const LoggerTable& rows, DateLayout layout, int interval) {
    const int n = rows.rowCount();
    std::vector<char> marks(static_cast<std::size_t>(n), 0);
    bool any = false;
    qint64 last = 0;
    for (int r = 0; r < n; ++r) {
        const auto stamp = loggerStamp(rows.utf8(r, 0), layout);
        if (!stamp)
            continue;
        const qint64 hour = stamp->hourNumber();
        // hourNumber drops minutes, so hour boundaries are counted. With an interval of 24, a row
        // at 09:40 is marked; a row at 08:59 the next day is 23 hours on and is skipped, and one
        // at 09:05 that day is 24 on and is marked. An interval of 0 marks every readable row
        // whose hour is not before the last one marked.
        if (!any || hour - last >= interval) {
            marks[static_cast<std::size_t>(r)] = 1;
            last = hour;
            any = true;
        }
    }
    return marks;
}

void appendLoggerNumber(std::string_view t, int decimals, std::string& out) {
    // The leading number, as leadingNumber reads it.
    std::size_t p = 0;
    while (p < t.size() && isBlank(t[p]))
        ++p;
    const std::size_t start = p;
    bool negative = false;
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) {
        negative = t[p] == '-';
        ++p;
    }
    const std::size_t intStart = p;
    while (p < t.size() && isDigit(t[p]))
        ++p;
    const std::size_t intEnd = p;
    std::size_t fracStart = p, fracEnd = p;
    if (p < t.size() && t[p] == '.') {
        ++p;
        fracStart = p;
        while (p < t.size() && isDigit(t[p]))
            ++p;
        fracEnd = p;
    }
    // A lone sign or decimal point appends nothing, so the stored text stays empty.
    if (intEnd == intStart && fracEnd == fracStart)
        return;  // no number

    bool exponent = false;
    // An 'e' counts as an exponent only when a digit follows it, after an optional sign. With "1e"
    // or "1e+" the 'e' is ignored and the text path is used.
    if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
        std::size_t q = p + 1;
        if (q < t.size() && (t[q] == '+' || t[q] == '-'))
            ++q;
        exponent = q < t.size() && isDigit(t[q]);
    }

    // Significant digits: from the first non-zero one to the end.
    std::size_t firstSignificant = intStart;
    while (firstSignificant < intEnd && t[firstSignificant] == '0')
        ++firstSignificant;
    std::size_t significant = intEnd - firstSignificant;
    // Leading zeros are not significant but trailing ones are: "0.0045" has 2 significant digits
    // and "012.50" has 4.
    if (significant == 0) {
        std::size_t f = fracStart;
        while (f < fracEnd && t[f] == '0')
            ++f;
        significant = fracEnd - f;
    } else {
        significant += fracEnd - fracStart;
    }

    if (exponent || significant > 15) {
        // Beyond what a double keeps exactly: through the number itself.
        const QString text = QString::fromUtf8(t.data() + start, static_cast<qsizetype>(t.size() - start));
        out += fixedText(leadingNumber(text), decimals).toStdString();
        return;
    }

    // Up to 15 significant digits the decimal text is the number exactly as
    // formatNumber sees it, so it is rounded on the text: half away from zero.
    std::string digits;  // integer digits then `decimals` fraction digits
    // The integer digits go in without leading zeros, then exactly `decimals` fraction digits,
    // padded with '0' when the field has fewer.
    digits.append(t.data() + firstSignificant, intEnd - firstSignificant);
    const std::size_t fracLen = fracEnd - fracStart;
    for (int k = 0; k < decimals; ++k)
        digits.push_back(static_cast<std::size_t>(k) < fracLen ? t[fracStart + static_cast<std::size_t>(k)] : '0');
    const auto cut = static_cast<std::size_t>(decimals);
    // The first dropped digit decides. For "-0.045" with 2 decimals the kept digits are "04" and
    // the dropped '5' rounds them to "05", which gives "-0.05".
    const bool up = cut < fracLen && t[fracStart + cut] >= '5';
    if (up) {
        bool carry = true;
        for (std::size_t k = digits.size(); carry && k > 0; --k) {
            char& d = digits[k - 1];
            carry = d == '9';
            d = carry ? '0' : static_cast<char>(d + 1);
        }
        // A carry out of the top digit adds a new leading '1': "9.96" with 1 decimal goes from
        // "99" to "100" and is written as "10.0".
        if (carry)
            digits.insert(digits.begin(), '1');
    }
    const std::size_t intDigits = digits.size() - static_cast<std::size_t>(decimals);
    bool zero = true;
    for (const char c : digits)
        zero = zero && c == '0';
    // A result that is all zeros loses its minus sign, so "-0.004" with 2 decimals gives "0.00".
    if (negative && !zero)
        out.push_back('-');
    // With no integer digits left, a single '0' goes before the point.
    if (intDigits == 0)
        out.push_back('0');
    else
        out.append(digits, 0, intDigits);
    if (decimals > 0) {
        out.push_back('.');
        out.append(digits, intDigits, std::string::npos);
    }
}

QString loggerNumberText(const QString& field, int decimals) {
    const QByteArray utf8 = field.toUtf8();
    std::string out;
    appendLoggerNumber(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), decimals, out);
    return QString::fromStdString(out);
}

int loggerChannelCount(const QString& sensorType) {
    const QString t = sensorType.trimmed();
    if (t.isEmpty() || t[0] < QLatin1Char('0') || t[0] > QLatin1Char('9'))
        return 0;
    // Only the first character of the trimmed text counts: "61" gives 6 and " 3A" gives 3; text
    // without a leading digit gives 0.
    return std::min(10, t[0].unicode() - '0');
}

bool loggerFileNameMatches(const QString& path, const QString& instrumentId) {
    // Only the last path component is compared, case-sensitively; the folder does not matter.
    return QFileInfo(path).fileName() == instrumentId + QStringLiteral(".txt");
}

}  // namespace rv
