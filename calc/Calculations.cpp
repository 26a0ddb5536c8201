/*
 * Per-row formulas of graph preparation. Channel texts become ChannelValues, SetZeros subtracts
 * the reference reading, and rowValues turns the first five zero readings into displacements and,
 * given a bolt, rounded strains and loads. changePerDay and boltArea serve the graphs and the load
 * settings.
 */
#include "calc/Calculations.h"

#include "platform/Errors.h"
#include "store/NumberFormat.h"

#include <cmath>
#include <limits>

namespace rv {

Offsets GetOffsets(const std::array<QString, 10>& referenceChannels) { return referenceChannels; }

ChannelValue readChannel(const QString& text) {
    ChannelValue v;
    if (text.isEmpty())
        return v;
    if (const auto number = parseNumber(text)) {
        v.kind = ChannelValue::Number;
        v.value = *number;
    } else {
        v.kind = ChannelValue::NotNumber;
    }
    return v;
}

ChannelValue readChannel(const char* utf8, std::size_t length) {
    ChannelValue v;
    if (length == 0)
        return v;
    // Plain numbers are parsed straight from the bytes; only other text pays for a QString and the
    // regional parse.
    if (const auto plain = parsePlainNumber(utf8, length)) {
        v.kind = ChannelValue::Number;
        v.value = *plain;
        return v;
    }
    return readChannel(QString::fromUtf8(utf8, static_cast<qsizetype>(length)));
}

ZeroRow SetZeros(const std::array<ChannelValue, 10>& channels, double temperature,
                 const std::array<ChannelValue, 10>& offsets) {
    ZeroRow row;
    for (std::size_t n = 0; n < 10; ++n) {
        if (channels[n].kind == ChannelValue::Empty) {
            row.zero[n] = 0.0;
            continue;
        }
        // A read channel with no reference value gets 0 and flags the row rather than stopping it.
        if (offsets[n].kind == ChannelValue::Empty) {
            row.zero[n] = 0.0;
            row.referenceMissing = true;
            continue;
        }
        // Stops at the first unusable channel: notANumber is 1-based, and the later zeros and
        // numTemp stay unset, so the graph pass fills them from the stored values.
        if (channels[n].kind != ChannelValue::Number || offsets[n].kind != ChannelValue::Number) {
            row.notANumber = static_cast<int>(n) + 1;
            return row;  // this and the later fields keep their values
        }
        row.zero[n] = channels[n].value - offsets[n].value;
    }
    row.numTemp = temperature;
    return row;
}

ZeroRow SetZeros(const std::array<QString, 10>& channels, const QString& channelT, const Offsets& offsets) {
    std::array<ChannelValue, 10> values, references;
    for (std::size_t n = 0; n < 10; ++n) {
        values[n] = readChannel(channels[n]);
        references[n] = readChannel(offsets[n]);
    }
    return SetZeros(values, channelT.isEmpty() ? 0.0 : leadingNumber(channelT), references);
}

std::array<double, 6> SetHeadlocs(const std::array<double, 6>& zero) {
    std::array<double, 6> disp{};
    disp[5] = 0.0;
    // Summed from the deepest anchor up: zero[4] 2 and zero[5] 3 give Disp4 1, and zero[3] 0.5
    // then gives Disp3 2.5.
    for (int i = 4; i >= 1; --i)
        disp[static_cast<std::size_t>(i)] =
            (zero[static_cast<std::size_t>(i) + 1] - zero[static_cast<std::size_t>(i)]) +
            disp[static_cast<std::size_t>(i) + 1];
    return disp;
}

std::array<double, 6> toeDisplacements(const std::array<double, 6>& zero) {
    std::array<double, 6> disp{};
    for (std::size_t i = 1; i <= 5; ++i)
        disp[i] = zero[i];
    return disp;
}

Strains SetStrains(const std::array<double, 6>& zero, const std::array<float, 6>& A, bool withText) {
    Strains s;
    for (std::size_t k = 1; k <= 5; ++k) {
        // The absolute value lets head-at-toe positions, which decrease along the bolt, give a
        // positive gauge length; A[0] 6.1 and A[1] 4.6 give about 1500 mm.
        const float length = std::fabs((A[k] - A[k - 1]) * 1000.0F);
        if (length == 0.0F)
            throw RvError(11, QStringLiteral("Division by zero"));
        // Segment 1 measures anchor 1 against the head, whose zero reading is taken as 0; zero[1]
        // 0.3 over 1500 mm gives 0.0002.
        const double below = k == 1 ? 0.0 : zero[k - 1];
        const double strain = (zero[k] - below) / static_cast<double>(length);
        // The strain is kept as written with five decimals.
        s.value[k] = roundedValue(strain, 5);
        if (withText)
            s.text[k] = formatNumber(strain, Picture::FiveDecimals);
    }
    return s;
}

std::array<double, 6> SetLoads(const std::array<double, 6>& strain, float E, int area) {
    // Strain 0.0002 with E 205 GPa and area 238 mm² gives 9.758 kN, since GPa times mm² is kN.
    std::array<double, 6> load{};
    for (std::size_t k = 1; k <= 5; ++k)
        load[k] = strain[k] * static_cast<double>(E) * static_cast<double>(area);
    return load;
}

RowValues rowValues(const std::array<double, 6>& zero, bool headAtCollar, const BoltForLoads* loads) {
    RowValues v;
    v.disp = headAtCollar ? SetHeadlocs(zero) : toeDisplacements(zero);
    // Without a bolt for loads, strain and load stay 0.
    if (loads) {
        v.strain = SetStrains(zero, loads->A, false).value;
        v.load = SetLoads(v.strain, loads->E, loads->area);
    }
    return v;
}

QVector<double> changePerDay(const QVector<double>& seconds, const QVector<double>& values) {
    const qsizetype n = std::min(seconds.size(), values.size());
    // Every entry starts as NaN, so the first reading and any skipped pair keep NaN.
    QVector<double> rate(n, std::numeric_limits<double>::quiet_NaN());
    for (qsizetype i = 1; i < n; ++i) {
        // Readings 43200 s apart with a change of 0.5 give 1.0 per day.
        const double days = (seconds[i] - seconds[i - 1]) / 86400.0;
        if (days > 0 && !std::isnan(values[i]) && !std::isnan(values[i - 1]))
            rate[i] = (values[i] - values[i - 1]) / days;
    }
    return rate;
}

std::optional<int> boltArea(const QString& size) {
    // Sizes must match exactly, case and spaces included.
    if (size == QStringLiteral("SS39"))
        return 238;
    if (size == QStringLiteral("SS47"))
        return 357;
    return std::nullopt;
}

}  // namespace rv
