#pragma once
// A small JSON writer for the command-line output.
#include <string>
#include <string_view>

namespace plz::cli {

std::string JsonString(std::string_view text);
// A number as JSON: shortest form that reads back to the same double.
std::string JsonNumber(double value);

} // namespace plz::cli
