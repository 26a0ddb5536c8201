// The text rules of sensor management: sensor numbers, completion in the
// sensor list, and the filter criteria. Links only the rules library.

#include "sensors/SensorRules.h"
#include "support/Printing.h"

#include <gtest/gtest.h>

using namespace rv;

namespace {

// Each row pairs a typed string with the verdict expected from checkSensorNumber. "12345678"
// (eight characters) and "1234567890" (ten) fail on length. "+15036100" and "1503610.1" are nine
// characters long, so their verdict comes from the characters: a sign or a decimal point does not
// count as numeric. "150361000" is nine digits, but its last three, "000", are out of range, while
// "999" is accepted.
TEST(SensorRules, SensorNumbers) {
    struct Case {
        const char* typed;
        SensorNumberCheck result;
    };
    const Case cases[] = {
        {"150361001", SensorNumberCheck::Ok},
        {"12345678", SensorNumberCheck::NotNineDigits},
        {"1234567890", SensorNumberCheck::NotNineDigits},
        {"1503A1001", SensorNumberCheck::NotNumeric},
        {"+15036100", SensorNumberCheck::NotNumeric},
        {"1503610.1", SensorNumberCheck::NotNumeric},
        {"150361000", SensorNumberCheck::SequenceOutOfRange},
        {"150361999", SensorNumberCheck::Ok},
    };
    // The typed string is streamed after the assertion so that a failure names the row that broke.
    for (const auto& c : cases)
        EXPECT_EQ(checkSensorNumber(QString::fromLatin1(c.typed)), c.result) << c.typed;
}

// The list is deliberately unsorted. Index 0 is "the top" and loses to a later match when one
// exists. "1503" matches indices 0, 2 and 3 and gives 2. The full "150361009" matches only index
// 0, so 0 is returned. "16" matches index 1 alone. No match and an empty prefix both give -1.
TEST(SensorRules, CompletionPrefersTheFirstMatchAfterTheTop) {
    const QStringList items = {QStringLiteral("150361009"), QStringLiteral("160361002"), QStringLiteral("150361003"),
                               QStringLiteral("150361001")};
    EXPECT_EQ(completionIndex(items, QStringLiteral("1503")), 2);
    EXPECT_EQ(completionIndex(items, QStringLiteral("150361009")), 0);  // only the top matches
    EXPECT_EQ(completionIndex(items, QStringLiteral("16")), 1);
    EXPECT_EQ(completionIndex(items, QStringLiteral("17")), -1);
    EXPECT_EQ(completionIndex(items, QString()), -1);
}

// A leading and trailing space is ignored, and the code is the number before the colon. A bare
// known code is accepted. An empty text gives a present but empty value, meaning no type
// criterion. "62" (unknown) and "61: r5" (a known code with a label that differs from the list's)
// both give no value, so the whole entry must match.
TEST(SensorRules, FilterTypes) {
    EXPECT_EQ(filterTypeCode(QStringLiteral(" 61: r5SPLIT ")), QStringLiteral("61"));
    EXPECT_EQ(filterTypeCode(QStringLiteral("21: r1 ZUVE or VANTO")), QStringLiteral("21"));
    EXPECT_EQ(filterTypeCode(QStringLiteral("81")), QStringLiteral("81"));
    EXPECT_EQ(filterTypeCode(QStringLiteral("91")), QStringLiteral("91"));
    EXPECT_EQ(filterTypeCode(QString()), QString());
    EXPECT_FALSE(filterTypeCode(QStringLiteral("62")).has_value());
    EXPECT_FALSE(filterTypeCode(QStringLiteral("61: r5")).has_value());
}

// FilterCriteria is filled in the order: hide-destroyed flag, type, level, location, start date,
// end date. The expected strings fix the clause order. With neither the flag nor a type, location
// comes before level. With either one present, level comes before location. Dates are written
// without quotes.
TEST(SensorRules, FilterClauseOrder) {
    struct Case {
        FilterCriteria c;
        const char* expression;
    };
    const Case cases[] = {
        {{true, {}, {}, {}, {}, {}}, "Destroyed = 'No'"},
        {{true, QStringLiteral("61"), QStringLiteral("2400"), {}, {}, {}},
         "Destroyed = 'No' AND SensorType ='61' AND Level ='2400'"},
        {{false, {}, QStringLiteral("2400"), QStringLiteral("North"), {}, {}}, "Location ='North' AND Level ='2400'"},
        {{true, {}, QStringLiteral("2400"), QStringLiteral("North"), {}, {}},
         "Destroyed = 'No' AND Level ='2400' AND Location ='North'"},
        {{false, QStringLiteral("61"), QStringLiteral("2400"), QStringLiteral("North"), {}, {}},
         "SensorType ='61' AND Level ='2400' AND Location ='North'"},
        {{false, {}, {}, {}, QStringLiteral("2013/01/01"), QStringLiteral("2013/12/31")},
         "InstallDate >= 2013/01/01 AND InstallDate <= 2013/12/31"},
        {{false, {}, {}, {}, {}, {}}, ""},
    };
    for (const auto& c : cases) {
        const FilterPlan plan = filterPlan(c.c);
        EXPECT_EQ(plan.expression, QString::fromLatin1(c.expression));
        // For every row, an empty expression must go with an empty clause list, and a non-empty
        // expression with at least one clause.
        EXPECT_EQ(plan.clauses.empty(), QString::fromLatin1(c.expression).isEmpty());
    }
}

}  // namespace
