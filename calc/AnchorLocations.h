#pragma once
// Head and anchor locations of a bolt, measured from its welded ring.

#include <QString>

#include <array>
#include <optional>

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

// Why a bolt's geometry cannot give loads: the box to correct (its object
// name, e.g. "txtNode_5", and its caption, e.g. "Node 5") and what is wrong.
struct GeometryProblem {
    QString box;
    QString caption;
    QString reason;
};

// The geometry of a bolt is usable when its length is a number above 0 and
// its five node locations are numbers that increase along the bolt, the
// first above 0 and the last within the length. The first fault found, in
// the order length, Node 1 … Node 5; nothing when the geometry is usable.
// A bolt whose node boxes are all empty has not been described yet, which is
// a fault too (the loads cannot be computed), reported on Node 1.
std::optional<GeometryProblem> geometryProblem(const AnchorInput& in);

// E outside 150–250 GPa is unusual for bolt steel and asks for confirmation.
bool unusualModulus(double e);

}  // namespace rv
