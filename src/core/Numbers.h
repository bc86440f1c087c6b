#pragma once
// Numbers as users and files write them: a comma or a point as the decimal
// separator, spaces as grouping; and the one rounding rule of the program.
#include <cstdint>
#include <string>
#include <string_view>

namespace plz {

// Reads the leading number of a text; commas and points both separate
// decimals, spaces and no-break spaces are skipped, anything else ends the
// number. An empty or unreadable text gives 0.
double ParseNumber(std::string_view text);

// Replaces the first comma by a point, in place; returns the text too.
std::string& PointDecimal(std::string& text);

// True when the text is a plain decimal number (sign, digits, one separator,
// digits). A text ending in a separator gets a "0" appended first.
bool IsDecimalNumber(std::string& text);

// Half to even, as every float-to-integer conversion of the program rounds.
int64_t RoundHalfEven(double value);
// Towards minus infinity.
int64_t Int(double value);

// With FormatNumber: as few decimals as read the number back as the same
// value of its type (a float as a float).
inline constexpr int ShortestDecimals = -1;

// The one way the program writes a number into a file, a G-code program or
// the command line's output: a point before the decimals whatever the locale,
// never an exponent, never a sign on a value written as zero ("-0" is "0"),
// and 0 for a value that is not finite. The number has `decimals` decimals
// (the value rounded to them) or ShortestDecimals; trailing zeros are then
// dropped down to minDecimals, the point with the last one, or added up to
// it ("40" at one decimal at least is "40.0").
//   FormatNumber(12.5, 6)      "12.500000"   (project files)
//   FormatNumber(12.5, 3, 0)   "12.5"        (G-code)
//   FormatNumber(65.0f, ShortestDecimals, 0)   "65"   (settings)
std::string FormatNumber(double value, int decimals, int minDecimals);
std::string FormatNumber(float value, int decimals, int minDecimals);
inline std::string FormatNumber(double value, int decimals) { return FormatNumber(value, decimals, decimals); }

} // namespace plz
