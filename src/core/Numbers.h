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

// A number with a fixed count of decimals, always with a point.
std::string FormatFixed(double value, int decimals);
// A number the way the settings file stores whole and fractional values:
// no trailing zeros, a point as separator ("65", "65.5").
std::string FormatGeneral(double value);

} // namespace plz
