#include "calc/AnchorLocations.h"

#include "store/NumberFormat.h"

#include <algorithm>

namespace rv {

AnchorResult anchorLocations(const AnchorInput& in) {
    AnchorResult out;
    const int channels = std::clamp(in.channelCount, 0, 5);
    const float recess = static_cast<float>(parseNumber(in.recess).value_or(0.0));

    if (in.headAtCollar) {
        out.head = formatPicture(in.recess, Picture::TwoDecimals);
        for (int i = 0; i < channels; ++i) {
            if (const auto node = parseNumber(in.nodes[static_cast<std::size_t>(i)]))
                out.anchors[static_cast<std::size_t>(i)] = formatNumber(*node + static_cast<double>(recess),
                                                                        Picture::TwoDecimals);
        }
    } else {
        if (const auto length = parseNumber(in.length))
            out.head = formatNumber(*length + static_cast<double>(recess), Picture::TwoDecimals);
        const double head = static_cast<float>(leadingNumber(out.head));
        for (int i = 0; i < channels; ++i) {
            if (const auto node = parseNumber(in.nodes[static_cast<std::size_t>(i)]))
                out.anchors[static_cast<std::size_t>(i)] = formatNumber(head - *node, Picture::TwoDecimals);
        }
        out.A[0] = static_cast<float>(head);
    }

    // Anchor positions and segment midpoints, read back from the texts shown.
    for (std::size_t k = 1; k <= 5; ++k)
        out.A[k] = static_cast<float>(leadingNumber(out.anchors[k - 1]));
    float previous = in.headAtCollar ? recess : out.A[0];
    for (std::size_t k = 1; k <= 5; ++k) {
        out.M[k] = previous + (out.A[k] - previous) / 2.0F;
        previous = out.A[k];
    }
    return out;
}

} // namespace rv
