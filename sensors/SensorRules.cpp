/*
 * Helpers for sensor records: they turn stored dates into the yyyy/MM/dd text the program shows,
 * check a nine-digit sensor number, complete typed text against a list, and parse filter dates and
 * type codes. filterPlan builds both a text expression and matching structured clauses from the
 * same ordered parts, using filterDate to turn the typed date bounds into QDate values.
 */
#include "sensors/SensorRules.h"

#include <QDateTime>
#include <QRegularExpression>

namespace rv {

// Each format is tried in turn on the first ten trimmed characters. The first one that parses is
// rewritten as yyyy/MM/dd; when none parse, the stored text comes back unchanged.
QString programDateText(const QString& stored) {
    for (const auto* fmt : {"yyyy/MM/dd", "yyyy-MM-dd", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(stored.trimmed().left(10), QLatin1String(fmt));
        if (d.isValid())
            return d.toString(QStringLiteral("yyyy/MM/dd"));
    }
    return stored;
}

QString programDateTimeText(const QString& fullDate) {
    // Only the first 19 characters are read, as yyyy-MM-dd HH:mm:ss. The result drops the seconds,
    // and text that does not parse is returned as given.
    const QDateTime t = QDateTime::fromString(fullDate.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return t.isValid() ? t.toString(QStringLiteral("yyyy/MM/dd HH:mm")) : fullDate;
}

SensorNumberCheck checkSensorNumber(const QString& text) {
    if (text.isEmpty())
        return SensorNumberCheck::NotNumeric;
    // Digits are checked before length, so "12a" is NotNumeric rather than NotNineDigits.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return SensorNumberCheck::NotNumeric;
    if (text.size() != 9)
        return SensorNumberCheck::NotNineDigits;
    // The sequence is the last three digits: "123456000" gives 0 and is SequenceOutOfRange.
    const int sequence = text.mid(6, 3).toInt();
    if (sequence < 1 || sequence > 999)
        return SensorNumberCheck::SequenceOutOfRange;
    return SensorNumberCheck::Ok;
}

int completionIndex(const QStringList& items, const QString& typed) {
    if (typed.isEmpty() || items.isEmpty())
        return -1;
    const int n = static_cast<int>(items.size());
    // The search starts after item 0 and wraps to it last. With three items it checks 1, 2, then
    // 0, matching prefixes case-insensitively.
    for (int k = 1; k <= n; ++k) {
        const int i = k % n;  // 1, 2, …, n−1, then 0
        if (items[i].startsWith(typed, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

std::optional<QDate> filterDate(const QString& text) {
    // Matches a four-digit year and a one- or two-digit month and day, with / or - separators in
    // any mix and optional surrounding spaces.
    static const QRegularExpression form(QStringLiteral(R"(^\s*(\d{4})[/-](\d{1,2})[/-](\d{1,2})\s*$)"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // QDate rejects impossible days such as month 13, so those give nullopt too.
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<QString> filterTypeCode(const QString& text) {
    const QString t = text.trimmed();
    // An empty string means no type filter; nullopt means the text was not recognised.
    if (t.isEmpty())
        return QString();
    static const QStringList listed = {QStringLiteral("21: r1 ZUVE or VANTO"), QStringLiteral("31: r2 ZUVE or VANTO"),
                                       QStringLiteral("41: r3 ZUVE or VANTO"), QStringLiteral("51: r4 ZUVE or VANTO"),
                                       QStringLiteral("61: r5SPLIT"),          QStringLiteral("71: r6 ZUVE or VANTO")};
    if (listed.contains(t))
        return t.left(2);
    // 81 and 91 are accepted when typed bare, though no listed label carries them.
    static const QStringList codes = {QStringLiteral("21"), QStringLiteral("31"), QStringLiteral("41"),
                                      QStringLiteral("51"), QStringLiteral("61"), QStringLiteral("71"),
                                      QStringLiteral("81"), QStringLiteral("91")};
    if (codes.contains(t))
        return t;
    return std::nullopt;
}

FilterPlan filterPlan(const FilterCriteria& c) {
    struct Part {
        QString text;
        std::vector<FilterClause> clauses;
    };
    auto quoted = [](const QString& column, const QString& value) {
        return Part{column + QStringLiteral(" ='") + value + QLatin1Char('\''), {{column, FilterOp::Equal, value}}};
    };
    std::vector<Part> parts;
    if (c.notDestroyed)
        parts.push_back({QStringLiteral("Destroyed = 'No'"),
                         {{QStringLiteral("Destroyed"), FilterOp::Equal, QStringLiteral("No")}}});
    if (!c.type.isEmpty())
        parts.push_back(quoted(QStringLiteral("SensorType"), c.type));
    // Location comes before Level only when both are set and neither the not-destroyed nor the
    // type filter is on. This changes both the expression text and the clause order.
    const bool locationFirst = !c.level.isEmpty() && !c.location.isEmpty() && !c.notDestroyed && c.type.isEmpty();
    if (locationFirst) {
        parts.push_back(quoted(QStringLiteral("Location"), c.location));
        parts.push_back(quoted(QStringLiteral("Level"), c.level));
    } else {
        if (!c.level.isEmpty())
            parts.push_back(quoted(QStringLiteral("Level"), c.level));
        if (!c.location.isEmpty())
            parts.push_back(quoted(QStringLiteral("Location"), c.location));
    }
    // The text uses the typed bounds as they stand. An end that filterDate rejects becomes a null
    // QDate in its clause.
    if (!c.startDate.isEmpty() && !c.endDate.isEmpty()) {
        // Installation dates compare as dates, both ends included.
        const QDate from = filterDate(c.startDate).value_or(QDate());
        const QDate to = filterDate(c.endDate).value_or(QDate());
        parts.push_back(
            {QStringLiteral("InstallDate >= ") + c.startDate + QStringLiteral(" AND InstallDate <= ") + c.endDate,
             {{QStringLiteral("InstallDate"), FilterOp::GreaterOrEqual, from},
              {QStringLiteral("InstallDate"), FilterOp::LessOrEqual, to}}});
    }
    FilterPlan plan;
    QStringList texts;
    // With no criteria set, the expression is empty and there are no clauses.
    for (auto& p : parts) {
        texts << p.text;
        for (auto& clause : p.clauses)
            plan.clauses.push_back(std::move(clause));
    }
    plan.expression = texts.join(QStringLiteral(" AND "));
    return plan;
}

}  // namespace rv
