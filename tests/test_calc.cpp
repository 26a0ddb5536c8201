// Calculations: head and anchor locations from the installation data.

#include "calc/AnchorLocations.h"

#include <gtest/gtest.h>

using namespace rv;

namespace {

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

void expectPositions(const std::array<float, 6>& actual, const std::array<float, 6>& expected, const char* what) {
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(actual[k], expected[k], 1e-5) << what << k;
}

TEST(AnchorLocations, HeadAtTheCollar) {
    const AnchorResult r = anchorLocations(bolt(true));
    EXPECT_EQ(r.head, QStringLiteral("0.30"));
    const std::array<QString, 5> anchors = {QStringLiteral("0.80"), QStringLiteral("1.30"), QStringLiteral("1.80"),
                                            QStringLiteral("2.30"), QStringLiteral("2.70")};
    EXPECT_EQ(r.anchors, anchors);
    expectPositions(r.A, {0.0F, 0.8F, 1.3F, 1.8F, 2.3F, 2.7F}, "A");  // segment 1 from the welded ring
    expectPositions(r.M, {0.0F, 0.55F, 1.05F, 1.55F, 2.05F, 2.5F}, "M");
}

TEST(AnchorLocations, HeadAtTheToeKeepsThisBoltsOwnPositions) {
    const AnchorResult r = anchorLocations(bolt(false));
    EXPECT_EQ(r.head, QStringLiteral("2.70"));
    const std::array<QString, 5> anchors = {QStringLiteral("2.20"), QStringLiteral("1.70"), QStringLiteral("1.20"),
                                            QStringLiteral("0.70"), QStringLiteral("0.30")};
    EXPECT_EQ(r.anchors, anchors);
    // The head is A0, the anchors follow as shown; segments run head → anchor 1 → … .
    expectPositions(r.A, {2.7F, 2.2F, 1.7F, 1.2F, 0.7F, 0.3F}, "A");
    expectPositions(r.M, {0.0F, 2.45F, 1.95F, 1.45F, 0.95F, 0.5F}, "M");
}

TEST(AnchorLocations, TextsThatAreNotNumbersSkipTheirStep) {
    AnchorInput in = bolt(true);
    in.nodes[2] = QString();
    AnchorResult r = anchorLocations(in);
    EXPECT_EQ(r.anchors[2], QString());
    EXPECT_FLOAT_EQ(r.A[3], 0.0F);
    EXPECT_NEAR(r.M[3], 1.3F / 2.0F, 1e-6);         // anchor 2 to "anchor 3" at 0
    EXPECT_NEAR(r.M[4], 2.3F / 2.0F, 1e-6);         // "anchor 3" at 0 to anchor 4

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

} // namespace
