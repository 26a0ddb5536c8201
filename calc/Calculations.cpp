#include "calc/Calculations.h"

#include "platform/Errors.h"
#include "store/NumberFormat.h"

#include <cmath>

namespace rv {

Offsets GetOffsets(const std::array<QString, 10>& referenceChannels) { return referenceChannels; }

ZeroRow SetZeros(const std::array<QString, 10>& channels, const QString& channelT, const Offsets& offsets) {
    ZeroRow row;
    for (std::size_t n = 0; n < 10; ++n) {
        if (channels[n].isEmpty()) {
            row.zero[n] = 0.0;
            continue;
        }
        if (offsets[n].isEmpty()) {
            row.zero[n] = 0.0;
            row.referenceMissing = true;
            continue;
        }
        const auto value = parseNumber(channels[n]);
        const auto offset = parseNumber(offsets[n]);
        if (!value || !offset) {
            row.notANumber = static_cast<int>(n) + 1;
            return row;  // this and the later fields keep their values
        }
        row.zero[n] = *value - *offset;
    }
    row.numTemp = channelT.isEmpty() ? 0.0 : leadingNumber(channelT);
    return row;
}

std::array<double, 6> SetHeadlocs(const std::array<double, 6>& zero) {
    std::array<double, 6> disp{};
    disp[5] = 0.0;
    for (int i = 4; i >= 1; --i)
        disp[static_cast<std::size_t>(i)] = (zero[static_cast<std::size_t>(i) + 1] - zero[static_cast<std::size_t>(i)]) +
                                            disp[static_cast<std::size_t>(i) + 1];
    return disp;
}

Strains SetStrains(const std::array<double, 6>& zero, const std::array<float, 6>& A) {
    Strains s;
    for (std::size_t k = 1; k <= 5; ++k) {
        const float length = std::fabs((A[k] - A[k - 1]) * 1000.0F);
        if (length == 0.0F)
            throw RvError(11, QStringLiteral("Division by zero"));
        const double below = k == 1 ? 0.0 : zero[k - 1];
        const double strain = (zero[k] - below) / static_cast<double>(length);
        s.text[k] = formatNumber(strain, Picture::FiveDecimals);
        s.value[k] = s.text[k].toDouble();
    }
    return s;
}

std::array<double, 6> SetLoads(const std::array<double, 6>& strain, float E, int area) {
    std::array<double, 6> load{};
    for (std::size_t k = 1; k <= 5; ++k)
        load[k] = strain[k] * static_cast<double>(E) * static_cast<double>(area);
    return load;
}

std::optional<int> boltArea(const QString& size) {
    if (size == QStringLiteral("SS39"))
        return 238;
    if (size == QStringLiteral("SS47"))
        return 357;
    return std::nullopt;
}

} // namespace rv
