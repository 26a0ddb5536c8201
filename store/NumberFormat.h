#pragma once
// How typed numbers become stored text, and how text becomes a number.
//
// Stored numeric text always uses "." as its decimal point, whatever the
// user's regional settings, so that a database reads the same on every
// machine; what the user types is read under the regional settings first.

#include <QString>

#include <cstddef>
#include <optional>

namespace rv {

enum class Picture {
    TwoDecimals,       // "##0.00": at least one integer digit, exactly two decimals
    OneOrTwoDecimals,  // "##0.0#": at least one integer digit, one or two decimals
    OneDecimal,        // "##0.0"
    FiveDecimals,      // "####0.00000"
};

// A number typed by the user: read under the regional settings (no group
// separators), else with "." as decimal point. Leading and trailing blanks
// are allowed; anything else makes it not a number.
std::optional<double> parseNumber(const QString& text);

// A number written plainly: optional blanks, an optional sign, digits with an
// optional "." and decimals, optional blanks. Such a text means the same
// number under every regional setting (a point is never taken for a group
// separator), so it is read without consulting them.
std::optional<double> parsePlainNumber(const char* text, std::size_t length);

// The value rounded half away from zero to `decimals` (halves judged on the
// value as written with 15 significant digits, so 2.345 rounds up).
double roundedValue(double value, int decimals);

// The one rule for a number typed into a box of the program (channels,
// temperature, E, length, recess, node locations): the regional decimal
// separator or ".", no group separators, blanks around allowed, and within
// what a bolt can have (less than a million in size). Nothing otherwise.
std::optional<double> boxNumber(const QString& text);
constexpr double kLargestBoxNumber = 1e6;

// Whether the text is a number by parseNumber.
bool isNumeric(const QString& text);

// The value rounded half away from zero to `decimals`, as text with ".".
QString fixedText(double value, int decimals);

// A number written with a picture.
QString formatNumber(double value, Picture picture);

// A typed text written with a picture; a text that is not a number (an empty
// one included) passes through unchanged.
QString formatPicture(const QString& text, Picture picture);

// The leading number of a text: leading blanks skipped, an optional sign,
// digits with "." as decimal point and an optional exponent; 0 when the text
// does not begin with a number ("205x" → 205, "abc" → 0).
double leadingNumber(const QString& text);
double leadingNumber(const char* text, std::size_t length);

}  // namespace rv
