#pragma once
// A small JSON writer for the command-line output.
#include <string>
#include <string_view>
#include <vector>

namespace plz::cli {

std::string JsonString(std::string_view text);
// A number as JSON: the shortest form that reads back to the same double,
// or float; null when it is not finite.
std::string JsonNumber(double value);
std::string JsonFloat(float value);
// Whole numbers as a JSON array.
std::string JsonIntegers(const std::vector<int>& numbers);

} // namespace plz::cli
