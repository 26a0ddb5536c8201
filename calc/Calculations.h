#pragma once
// The formulas of the graph preparation: zero readings, displacements
// relative to the deepest anchor, segment strains and loads. Plain functions
// over the values of one reading row.

#include <QString>
#include <QVector>

#include <array>
#include <optional>

namespace rv {

// Offsets: the channel texts of the reference (first plotted) reading,
// empty where a channel was not read.
using Offsets = std::array<QString, 10>;

// The channel values of a row as stored; a null value is an empty text.
Offsets GetOffsets(const std::array<QString, 10>& referenceChannels);

// A channel value as read for the calculations: not read (null or empty
// text), a number (read under the regional settings), or a text that is not
// a number.
struct ChannelValue {
    enum Kind { Empty, Number, NotNumber } kind = Empty;
    double value = 0;
};
ChannelValue readChannel(const QString& text);
// The same from stored UTF-8 bytes (the preparation passes read them so).
ChannelValue readChannel(const char* utf8, std::size_t length);

struct ZeroRow {
    // Change of each channel since the reference; nothing where the row keeps
    // the value it had (a channel value that is not a number stops the row).
    std::array<std::optional<double>, 10> zero;
    std::optional<double> numTemp;
    // A channel holds a value although the reference reading has none: its
    // zero reading is 0 in every row.
    bool referenceMissing = false;
    // The channel (1…10) whose value is not a number, or 0.
    int notANumber = 0;
};

// Zero readings of one row: an empty channel gives 0, otherwise channel −
// offset (both read under the regional settings), unrounded. NumTemp is the
// leading number of the temperature text ("." as decimal point), 0 when empty.
ZeroRow SetZeros(const std::array<QString, 10>& channels, const QString& channelT, const Offsets& offsets);
// The same over values already read; temperature is the leading number of ChannelT (0 when empty).
ZeroRow SetZeros(const std::array<ChannelValue, 10>& channels, double temperature,
                 const std::array<ChannelValue, 10>& offsets);

// Displacement of anchors 1…5 relative to the deepest anchor (index 1…5):
// Disp5 = 0 and Disp i = (zero i+1 − zero i) + Disp i+1.
std::array<double, 6> SetHeadlocs(const std::array<double, 6>& zero);
// Displacements of a head-at-toe bolt: the head sits at the toe, in the
// deepest ground, and each channel measures its anchor against the head, so
// each anchor's displacement relative to the deepest point is its own zero
// reading (Disp i = zero i, movement toward the opening positive).
std::array<double, 6> toeDisplacements(const std::array<double, 6>& zero);

// Mean strain of segments 1…5 (index 1…5) as stored: the text "####0.00000"
// and its value. Segment k runs from A[k−1] to A[k]; its gauge length in mm is
// the distance between them (single precision). A gauge length of 0 is an
// error (11, "Division by zero").
struct Strains {
    std::array<QString, 6> text;  // empty unless asked for
    std::array<double, 6> value{};
};
Strains SetStrains(const std::array<double, 6>& zero, const std::array<float, 6>& A, bool withText = true);

// Loads of segments 1…5 in kN from the stored (rounded) strains: strain × E × area.
std::array<double, 6> SetLoads(const std::array<double, 6>& strain, float E, int area);

// What the preparation stores for one reading from its zero readings
// (index 1…5): the displacements (relative to the deepest anchor with the
// head at the collar, each anchor's own with the head at the toe) and, for a
// bolt whose loads can be computed, the strains and loads.
struct BoltForLoads {
    std::array<float, 6> A{};  // anchor positions, see SetStrains
    float E = 0;               // GPa
    int area = 0;              // mm²
};
struct RowValues {
    std::array<double, 6> disp{};
    std::array<double, 6> strain{};
    std::array<double, 6> load{};
};
RowValues rowValues(const std::array<double, 6>& zero, bool headAtCollar, const BoltForLoads* loads);

// The change per day between consecutive readings: value i minus value i−1,
// divided by the days between them (`seconds` since 1970). The first reading,
// one at the same time as the one before and one next to a missing value
// (NaN) have none (NaN).
QVector<double> changePerDay(const QVector<double>& seconds, const QVector<double>& values);

// The steel area of a bolt size: "SS39" → 238, "SS47" → 357, nothing otherwise.
std::optional<int> boltArea(const QString& size);

}  // namespace rv
