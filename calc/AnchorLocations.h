#pragma once
// Head and anchor locations of a bolt, measured from its welded ring.

#include <QString>

#include <array>

namespace rv {

struct AnchorInput {
    QString recess;                // head recess inside the bolt, m (as typed)
    QString length;                // length of the bolt, m (as typed)
    std::array<QString, 5> nodes;  // anchor (node) locations along the bolt, m (as typed)
    bool headAtCollar = true;
    int channelCount = 5;
};

struct AnchorResult {
    QString head;                    // head location, "##0.00"
    std::array<QString, 5> anchors;  // anchor locations from the welded ring, "##0.00"; empty when unknown
    // Positions for the load calculations, single precision, metres from the
    // welded ring: A[1…5] are the anchors and A[0] where segment 1 begins — the
    // welded ring (0) with the head at the collar, the head with the head at
    // the toe. M[k] is the middle of segment k as drawn on the load graphs
    // (from the head to anchor 1, then anchor k−1 to anchor k); M[0] is unused.
    std::array<float, 6> A{};
    std::array<float, 6> M{};
};

// Head at the collar: the head sits at the recess and each anchor at its node
// location plus the recess. Head at the toe: the head sits at length + recess
// and each anchor at head − node location. A step whose text is not a number
// is skipped and leaves its result empty. The positions always belong to this
// bolt, whichever option it has.
AnchorResult anchorLocations(const AnchorInput& in);

} // namespace rv
