// Calculations: head and anchor locations from the installation data.

#include "calc/AnchorLocations.h"
#include "calc/Calculations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rv;

namespace {

// A 2.4-long bolt with five nodes and five channels, and a recess of 0.30 unless another text is
// given. `collar` chooses where the head is.
AnchorInput bolt(bool collar, const QString& recess = QStringLiteral("0.30")) {
    AnchorInput in;
    in.recess = recess;
    in.length = QStringLiteral("2.4");
    in.nodes = {QStringLiteral("0.5"), QStringLiteral("1.0"), QStringLiteral("1.5"), QStringLiteral("2.0"),
                QStringLiteral("2.4")};
    in.headAtCollar = collar;
    in.channelCount = 5;
    return in;
}

// Compares all six positions within 1e-5 and names the array and the index of any mismatch.
void expectPositions(const std::array<float, 6>& actual, const std::array<float, 6>& expected, const char* what) {
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(actual[k], expected[k], 1e-5) << what << k;
}

// With the head at the collar, the head is the recess (0.30), and each anchor is recess + node:
// 0.3 + 0.5 = 0.80, up to 0.3 + 2.4 = 2.70. A[0] is 0. M[k] is the midpoint of segment k, for
// example (0.30 + 0.80) / 2 = 0.55 and (2.30 + 2.70) / 2 = 2.5.
TEST(AnchorLocations, HeadAtTheCollar) {
    const AnchorResult r = anchorLocations(bolt(true));
    EXPECT_EQ(r.head, QStringLiteral("0.30"));
    const std::array<QString, 5> anchors = {QStringLiteral("0.80"), QStringLiteral("1.30"), QStringLiteral("1.80"),
                                            QStringLiteral("2.30"), QStringLiteral("2.70")};
    EXPECT_EQ(r.anchors, anchors);
    expectPositions(r.A, {0.0F, 0.8F, 1.3F, 1.8F, 2.3F, 2.7F}, "A");  // segment 1 from the welded ring
    expectPositions(r.M, {0.0F, 0.55F, 1.05F, 1.55F, 2.05F, 2.5F}, "M");
}

// With the head at the toe, the head is recess + length = 0.3 + 2.4 = 2.70, and each anchor is
// head − node: 2.7 − 0.5 = 2.20, down to 2.7 − 2.4 = 0.30.
TEST(AnchorLocations, HeadAtTheToeKeepsThisBoltsOwnPositions) {
    const AnchorResult r = anchorLocations(bolt(false));
    EXPECT_EQ(r.head, QStringLiteral("2.70"));
    const std::array<QString, 5> anchors = {QStringLiteral("2.20"), QStringLiteral("1.70"), QStringLiteral("1.20"),
                                            QStringLiteral("0.70"), QStringLiteral("0.30")};
    EXPECT_EQ(r.anchors, anchors);
    // The head is A0, the anchors follow as shown; segments run head → anchor 1 → … .
    expectPositions(r.A, {2.7F, 2.2F, 1.7F, 1.2F, 0.7F, 0.3F}, "A");
    // M[1] = (2.7 + 2.2) / 2 = 2.45 and M[5] = (0.7 + 0.3) / 2 = 0.5, while M[0] stays 0.
    expectPositions(r.M, {0.0F, 2.45F, 1.95F, 1.45F, 0.95F, 0.5F}, "M");
}

// An empty node leaves its anchor text empty and its position at 0, and the midpoints on both
// sides use that 0. A recess that is not a number counts as 0, while the head text keeps "abc". A
// length that is not a number gives an empty head, and the anchors become 0 − node.
TEST(AnchorLocations, TextsThatAreNotNumbersSkipTheirStep) {
    AnchorInput in = bolt(true);
    in.nodes[2] = QString();
    AnchorResult r = anchorLocations(in);
    EXPECT_EQ(r.anchors[2], QString());
    EXPECT_FLOAT_EQ(r.A[3], 0.0F);
    EXPECT_NEAR(r.M[3], 1.3F / 2.0F, 1e-6);  // anchor 2 to "anchor 3" at 0
    EXPECT_NEAR(r.M[4], 2.3F / 2.0F, 1e-6);  // "anchor 3" at 0 to anchor 4

    r = anchorLocations(bolt(true, QStringLiteral("abc")));  // recess 0
    EXPECT_EQ(r.head, QStringLiteral("abc"));
    EXPECT_EQ(r.anchors[0], QStringLiteral("0.50"));
    EXPECT_EQ(r.anchors[4], QStringLiteral("2.40"));

    in = bolt(false);
    in.length = QStringLiteral("long");
    r = anchorLocations(in);
    EXPECT_EQ(r.head, QString());
    EXPECT_EQ(r.anchors[0], QStringLiteral("-0.50"));  // head 0 − node
}

}  // namespace

namespace {

using Channels = std::array<QString, 10>;

// Fills the first entries in order; the rest of the ten channels stay empty strings.
Channels channels(std::initializer_list<const char*> values) {
    Channels c;
    std::size_t i = 0;
    for (const char* v : values)
        c[i++] = QString::fromLatin1(v);
    return c;
}

// Each zero is the reading minus the reference: 13.75 − 12.50 = 1.25 and 2.50 − 3.00 = −0.5. A
// channel that is empty in the reading, or in both, gives 0. The temperature takes its leading
// number, so "21.5x" gives 21.5.
TEST(Zeros, ChangesSinceTheReferenceAndTheTemperature) {
    const Offsets offsets = GetOffsets(channels({"12.50", "3.00", "", "7.25", "1.00"}));
    ZeroRow z = SetZeros(channels({"13.75", "2.50", "", "", "1.00"}), QStringLiteral("21.5x"), offsets);
    EXPECT_DOUBLE_EQ(*z.zero[0], 1.25);
    EXPECT_DOUBLE_EQ(*z.zero[1], -0.5);
    EXPECT_DOUBLE_EQ(*z.zero[2], 0.0);  // not read: 0
    EXPECT_DOUBLE_EQ(*z.zero[3], 0.0);  // empty in this row: 0 whatever the reference
    EXPECT_DOUBLE_EQ(*z.zero[4], 0.0);
    for (std::size_t n = 5; n < 10; ++n)
        EXPECT_DOUBLE_EQ(*z.zero[n], 0.0);
    EXPECT_DOUBLE_EQ(*z.numTemp, 21.5);
    EXPECT_FALSE(z.referenceMissing);

    struct Temp {
        const char* text;
        double value;
    };
    // Empty text or "abc" gives 0, and leading spaces are skipped, so "  -3.5" gives −3.5. "21,4"
    // stops at the comma and gives 21.
    for (const Temp& t : {Temp{"", 0}, Temp{"abc", 0}, Temp{"  -3.5", -3.5}, Temp{"21,4", 21}})
        EXPECT_DOUBLE_EQ(*SetZeros(Channels{}, QString::fromLatin1(t.text), offsets).numTemp, t.value) << t.text;
}

// A channel that is empty in the reference gives 0 and sets referenceMissing, but the other
// channels are still computed: 12.75 − 12.50 = 0.25 and 5.50 − 5.00 = 0.5.
TEST(Zeros, AChannelEmptyInTheReferenceIsZeroAndTheRestOfTheRowIsComputed) {
    const Offsets offsets = GetOffsets(channels({"12.50", "", "5.00"}));
    const ZeroRow z = SetZeros(channels({"12.75", "4.00", "5.50"}), QStringLiteral("20"), offsets);
    EXPECT_TRUE(z.referenceMissing);
    EXPECT_DOUBLE_EQ(*z.zero[0], 0.25);
    EXPECT_DOUBLE_EQ(*z.zero[1], 0.0);
    EXPECT_DOUBLE_EQ(*z.zero[2], 0.5);
    EXPECT_DOUBLE_EQ(*z.numTemp, 20.0);

    // A value that is not a number stops the row: the later fields keep theirs.
    const ZeroRow bad = SetZeros(channels({"12.75", "", "x"}), QStringLiteral("20"), offsets);
    // notANumber holds the 1-based position of the failing channel, here the third. Channels
    // before it are set; that channel and the temperature are not.
    EXPECT_EQ(bad.notANumber, 3);
    EXPECT_TRUE(bad.zero[0].has_value());
    EXPECT_FALSE(bad.zero[2].has_value());
    EXPECT_FALSE(bad.numTemp.has_value());
}

// With the last (deepest) value at 0, each displacement is the input negated, for example 1.0 →
// −1.0.
TEST(Displacements, RelativeToTheDeepestAnchor) {
    const auto disp = SetHeadlocs({0, 1.0, 0.8, 0.5, 0.2, 0.0});
    const std::array<double, 6> expected = {0, -1.0, -0.8, -0.5, -0.2, 0};
    for (std::size_t i = 1; i <= 5; ++i)
        EXPECT_NEAR(disp[i], expected[i], 1e-12) << i;
}

TEST(StrainsAndLoads, TheWorkedExample) {
    const std::array<float, 6> A = {0.0F, 0.5F, 1.0F, 1.5F, 2.0F, 2.5F};
    const Strains s = SetStrains({0, 0.10, 0.35, 0.35, 0.30, 0.30}, A);
    EXPECT_EQ(s.text[1], QStringLiteral("0.00020"));
    EXPECT_EQ(s.text[2], QStringLiteral("0.00050"));
    EXPECT_EQ(s.text[3], QStringLiteral("0.00000"));
    EXPECT_EQ(s.text[4], QStringLiteral("-0.00010"));  // a shortening
    const auto ss39 = SetLoads(s.value, 205.0F, *boltArea(QStringLiteral("SS39")));
    EXPECT_NEAR(ss39[1], 9.758, 1e-9);
    EXPECT_NEAR(ss39[2], 24.395, 1e-9);
    EXPECT_DOUBLE_EQ(ss39[3], 0.0);
    EXPECT_LT(ss39[4], 0.0);
    std::array<double, 6> strain{};
    strain[1] = 0.001;
    EXPECT_NEAR(SetLoads(strain, 205.0F, *boltArea(QStringLiteral("SS47")))[1], 73.185, 1e-9);
    EXPECT_FALSE(boltArea(QStringLiteral("SS40")).has_value());

    // A strain below 0.000005 is stored as zero, and so is its load.
    const Strains tiny = SetStrains({0, 0.002, 0.002, 0.002, 0.002, 0.002}, A);
    EXPECT_EQ(tiny.text[1], QStringLiteral("0.00000"));
}

TEST(StrainsAndLoads, EqualAnchorsAreAnErrorAndTheToeRunsFromTheHead) {
    // A[1] equals A[2], so segment 2 has zero length, and SetStrains throws.
    EXPECT_THROW(SetStrains({0, 0.1, 0.2, 0.3, 0.4, 0.5}, {0.0F, 0.5F, 0.5F, 1.5F, 2.0F, 2.5F}), std::exception);
    // Head at the toe: segments run down from the head, lengths are distances.
    const Strains toe = SetStrains({0, 0.25, 0.25, 0.25, 0.25, 0.25}, {2.7F, 2.2F, 1.7F, 1.2F, 0.7F, 0.3F});
    // The segment length is a distance: |2.2 − 2.7| = 0.5, so 0.25 / 0.5 / 1000 = 0.00050.
    EXPECT_EQ(toe.text[1], QStringLiteral("0.00050"));
}

}  // namespace

// Times are in seconds, so each gap is divided by 86400 to get days. rate[i] = (v[i] − v[i−1]) /
// days, for example (5 − 6 → 6 − 5 =) 1 over 0.5 days = 2.0. Equal times or a NaN value give NaN.
TEST(ChangePerDay, IsTheChangeSinceTheReadingBeforeDividedByTheDaysBetween) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double day = 86400.0;
    const QVector<double> when = {0, day, 3 * day, 3 * day, 3.5 * day, 4.5 * day};
    const QVector<double> values = {1.0, 2.0, 1.0, 5.0, 6.0, nan};
    const QVector<double> rate = changePerDay(when, values);
    ASSERT_EQ(rate.size(), when.size());
    EXPECT_TRUE(std::isnan(rate[0]));  // the first reading has no reading before it
    EXPECT_DOUBLE_EQ(rate[1], 1.0);    // +1 mm in a day
    EXPECT_DOUBLE_EQ(rate[2], -0.5);   // −1 mm in two days
    EXPECT_TRUE(std::isnan(rate[3]));  // at the same time as the one before
    EXPECT_DOUBLE_EQ(rate[4], 2.0);    // +1 mm in half a day
    EXPECT_TRUE(std::isnan(rate[5]));  // a missing value
}
