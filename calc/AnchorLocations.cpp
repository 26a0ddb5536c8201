/*
 * Turns a bolt's typed recess, length and node texts into two-decimal head and anchor locations,
 * and single-precision positions and segment midpoints, and checks whether that geometry can give
 * loads. anchorLocations reads A back from the formatted texts, so the positions carry the same
 * rounding as what is shown. geometryProblem reports the first bad box in a fixed order, and
 * unusualModulus flags an odd E.
 */
#include "calc/AnchorLocations.h"

#include "store/NumberFormat.h"

#include <algorithm>

namespace rv {

AnchorResult anchorLocations(const AnchorInput& in) {
    AnchorResult out;
    // Clamping keeps the loops within the five node texts; anchors past the channel count keep
    // empty text.
    const int channels = std::clamp(in.channelCount, 0, 5);
    const float recess = static_cast<float>(parseNumber(in.recess).value_or(0.0));

    if (in.headAtCollar) {
        // With the head at the collar, recess 0.1 and node 1.5 give anchor "1.60".
        out.head = formatPicture(in.recess, Picture::TwoDecimals);
        for (int i = 0; i < channels; ++i) {
            if (const auto node = parseNumber(in.nodes[static_cast<std::size_t>(i)]))
                out.anchors[static_cast<std::size_t>(i)] =
                    formatNumber(*node + static_cast<double>(recess), Picture::TwoDecimals);
        }
    } else {
        if (const auto length = parseNumber(in.length))
            out.head = formatNumber(*length + static_cast<double>(recess), Picture::TwoDecimals);
        // The head is read back from its two-decimal text, so length 6 and recess 0.1 give 6.1,
        // and node 1.5 then gives anchor "4.60".
        const double head = static_cast<float>(leadingNumber(out.head));
        for (int i = 0; i < channels; ++i) {
            if (const auto node = parseNumber(in.nodes[static_cast<std::size_t>(i)]))
                out.anchors[static_cast<std::size_t>(i)] = formatNumber(head - *node, Picture::TwoDecimals);
        }
        // Only at the toe does segment 1 begin at the head; with the head at the collar, A[0]
        // keeps 0, the welded ring.
        out.A[0] = static_cast<float>(head);
    }

    // Anchor positions and segment midpoints, read back from the texts shown.
    for (std::size_t k = 1; k <= 5; ++k)
        out.A[k] = static_cast<float>(leadingNumber(out.anchors[k - 1]));
    // Segment 1's midpoint starts from the head: the recess at the collar, A[0] at the toe.
    float previous = in.headAtCollar ? recess : out.A[0];
    for (std::size_t k = 1; k <= 5; ++k) {
        // Recess 0.1 and A[1] 1.6 give M[1] 0.85; A[2] 3.0 then gives M[2] 2.3.
        out.M[k] = previous + (out.A[k] - previous) / 2.0F;
        previous = out.A[k];
    }
    return out;
}

std::optional<GeometryProblem> geometryProblem(const AnchorInput& in) {
    const QString lengthCaption = QStringLiteral("Length of VIREVOZA (m)");
    const auto length = parseNumber(in.length);
    // An empty length is reported as empty before the number check, so it never reads as not a
    // number.
    if (in.length.trimmed().isEmpty())
        return GeometryProblem{QStringLiteral("txtLengthofCable"), lengthCaption,
                               QStringLiteral("the length of the VIREVOZA is empty")};
    if (!length)
        return GeometryProblem{QStringLiteral("txtLengthofCable"), lengthCaption,
                               QStringLiteral("the length \"") + in.length.trimmed() +
                                   QStringLiteral("\" is not a number")};
    if (*length <= 0)
        return GeometryProblem{QStringLiteral("txtLengthofCable"), lengthCaption,
                               QStringLiteral("the length of the VIREVOZA must be more than 0 m")};

    // All five boxes empty means an undescribed bolt, reported once on Node 1 rather than as Node
    // 1 being empty.
    const bool noneEntered =
        std::all_of(in.nodes.begin(), in.nodes.end(), [](const QString& t) { return t.trimmed().isEmpty(); });
    if (noneEntered)
        return GeometryProblem{QStringLiteral("txtNode_1"), QStringLiteral("Node 1"),
                               QStringLiteral("the anchor locations Node 1 to Node 5 have not been entered")};
    double previous = 0.0;
    for (std::size_t i = 0; i < in.nodes.size(); ++i) {
        const QString caption = QStringLiteral("Node %1").arg(i + 1);
        const QString box = QStringLiteral("txtNode_%1").arg(i + 1);
        const QString text = in.nodes[i].trimmed();
        if (text.isEmpty())
            return GeometryProblem{box, caption, caption + QStringLiteral(" is empty")};
        const auto node = parseNumber(text);
        if (!node)
            return GeometryProblem{box, caption,
                                   caption + QStringLiteral(" \"") + text + QStringLiteral("\" is not a number")};
        const QString shown = formatNumber(*node, Picture::TwoDecimals) + QStringLiteral(" m");
        if (i == 0 && *node <= 0)
            return GeometryProblem{box, caption,
                                   caption + QStringLiteral(" (") + shown +
                                       QStringLiteral(") must lie more than 0 m from the head")};
        // Locations must strictly increase: Node 2 at 1.50 after Node 1 at 1.50 is rejected, and
        // the message names Node 1's location.
        if (i > 0 && *node <= previous)
            return GeometryProblem{box, caption,
                                   caption + QStringLiteral(" (") + shown +
                                       QStringLiteral(") must lie deeper than Node ") + QString::number(i) +
                                       QStringLiteral(" (") + formatNumber(previous, Picture::TwoDecimals) +
                                       QStringLiteral(" m)")};
        // The 1e-9 margin lets a node placed exactly at the length pass despite floating-point
        // error in the parsed values.
        if (*node > *length + 1e-9)
            return GeometryProblem{box, caption,
                                   caption + QStringLiteral(" (") + shown +
                                       QStringLiteral(") lies beyond the length of the VIREVOZA (") +
                                       formatNumber(*length, Picture::TwoDecimals) + QStringLiteral(" m)")};
        previous = *node;
    }
    return std::nullopt;
}

// The bounds themselves, 150 and 250, count as usual.
bool unusualModulus(double e) { return e < 150.0 || e > 250.0; }

}  // namespace rv
