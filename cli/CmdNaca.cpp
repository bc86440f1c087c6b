// plenzor-cli naca DIGITS [--points N] [--closed] [-o FILE.dat]: a NACA 4- or
// 5-digit section at unit chord as an airfoil DAT file in Selig order, on
// standard output, or written to FILE.dat (through a temporary file and a
// rename) with {"written": FILE, "section": NAME, "points": n} printed.
// Unknown digits or a count of points out of range fail with the reason on
// standard error and exit code 1; FILE is then left as it was.
#include <charconv>
#include <iostream>
#include <optional>
#include <string>

#include "Commands.h"
#include "Json.h"
#include "library/Naca.h"
#include "settings/IniFile.h"

namespace plz::cli {
namespace {

constexpr int MinPoints = 10;
constexpr int MaxPoints = 2000;

int Naca(const std::vector<std::string>& args) {
    std::optional<std::string> digits, points, out;
    bool closed = false;
    for (size_t k = 0; k < args.size(); ++k) {
        if (args[k] == "--points" && k + 1 < args.size() && !points) points = args[++k];
        else if (args[k] == "-o" && k + 1 < args.size() && !out) out = args[++k];
        else if (args[k] == "--closed" && !closed) closed = true;
        else if (!digits && args[k].rfind("-", 0) != 0) digits = args[k];
        else return Fail(UsageText("naca"));
    }
    if (!digits) return Fail(UsageText("naca"));
    NacaOptions options;
    options.ClosedTrailingEdge = closed;
    if (points) {
        int n = 0;
        const auto [end, error] = std::from_chars(points->data(), points->data() + points->size(), n);
        if (error != std::errc() || end != points->data() + points->size() || n < MinPoints || n > MaxPoints)
            return Fail("the points per surface must be a whole number from " + std::to_string(MinPoints) + " to " +
                        std::to_string(MaxPoints) + ": " + *points);
        options.PointsPerSurface = n;
    }
    // "2412", or "naca:2412" as a panel's section names it.
    const std::string code = NacaDigitsOf(*digits).value_or(*digits);
    const std::optional<Sequence> section = NacaSection(code, options);
    if (!section)
        return Fail("not a NACA section: " + *digits +
                    " (4 digits: camber %, its place in tenths, thickness %; 5 digits: design lift, the camber's "
                    "place from 1 to 5, 0 or 1 for a reflexed line, thickness %)");
    const std::string name = "NACA " + code;
    const std::string text = SeligDatText(name, *section);
    if (!out) {
        std::cout << text;
        return 0;
    }
    const std::string path = ArgumentPath(*out);
    if (!WriteFileAtomically(path, text)) return Fail("cannot write " + *out);
    std::cout << "{\"written\": " << JsonString(path) << ", \"section\": " << JsonString(name)
              << ", \"points\": " << section->Points.size() << "}\n";
    return 0;
}

const CommandRegistration registration(
    "naca",
    {"writes a NACA 4- or 5-digit section at unit chord as an airfoil DAT file (Selig order), or prints it",
     {"DIGITS [--points N] [--closed] [-o FILE.dat]"},
     {{"DIGITS", "", "the section's digits: 2412, 0009, 23012, 23112 (naca:2412 too)"}},
     {
         {"--points", "N", "points per surface, cosine spaced, from 10 to 2000 (80 when not given)"},
         {"--closed", "", "close the trailing edge (else the published, slightly open one)"},
         {"-o", "FILE.dat", "write the file and print what was written; else the file is printed"},
     }},
    Naca);

} // namespace
} // namespace plz::cli
