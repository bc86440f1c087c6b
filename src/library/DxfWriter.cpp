// DXF output: AutoCAD R12 ASCII, the version every CAD program still opens.
// One POLYLINE per run of equal tags; a run that ends on its first point is
// written as a closed polyline without the repeated point.
#include <charconv>
#include <cmath>
#include <string>

#include "core/Numbers.h"
#include "library/ProfileFiles.h"
#include "settings/IniFile.h"

namespace plz {
namespace {

// Writes one group: the code on a line of its own, padded with blanks to three places (0 gets two
// blanks, 70 gets one), then the value on the next line. The value must hold no line break, or a
// reader would take the rest of it for the next code.
void Pair(std::string& out, int code, std::string_view value) {
    char buffer[16];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, code);
    const size_t width = static_cast<size_t>(r.ptr - buffer);
    if (width < 3) out.append(3 - width, ' ');
    out.append(buffer, r.ptr);
    out += "\r\n";
    out += value;
    out += "\r\n";
}

// A coordinate reads back as the same float, with one decimal at least ("40.0").
void Number(std::string& out, int code, float value) { Pair(out, code, FormatNumber(value, ShortestDecimals, 1)); }

} // namespace

std::string WriteDxf(const std::vector<ExchangePoint>& points, std::string_view comment) {
    std::string out;
    out.reserve(points.size() * 64 + 512);
    if (!comment.empty()) {
        // Only the first line of the comment is kept, since a break inside it would upset the
        // pairing of codes and values.
        std::string line(comment.substr(0, comment.find_first_of("\r\n")));
        Pair(out, 999, line);
    }
    Pair(out, 0, "SECTION");
    Pair(out, 2, "HEADER");
    Pair(out, 9, "$ACADVER");
    Pair(out, 1, "AC1009");
    Pair(out, 9, "$INSUNITS");
    Pair(out, 70, "4");  // millimetres
    Pair(out, 0, "ENDSEC");
    Pair(out, 0, "SECTION");
    Pair(out, 2, "ENTITIES");
    size_t start = 0;
    while (start < points.size()) {
        size_t end = start + 1;
        // A run ends where either tag changes; equal tags that come back later start a new entity.
        while (end < points.size() && points[end].Tag[0] == points[start].Tag[0] &&
               points[end].Tag[1] == points[start].Tag[1])
            ++end;
        size_t count = end - start;
        if (count == 1) {
            Pair(out, 0, "POINT");
            Pair(out, 8, "0");
            Number(out, 10, points[start].X);
            Number(out, 20, points[start].Y);
            Number(out, 30, 0.0f);
        } else {
            // Closing needs an exact repeat of the first point and at least four points: a
            // triangle given as A B C A becomes three vertices with flag 1, while A B A stays an
            // open line there and back.
            const bool closed = count >= 4 && points[start].X == points[end - 1].X && points[start].Y == points[end - 1].Y;
            if (closed) --count;
            Pair(out, 0, "POLYLINE");
            Pair(out, 8, "0");
            Pair(out, 66, "1");
            Number(out, 10, 0.0f);
            Number(out, 20, 0.0f);
            Number(out, 30, 0.0f);
            Pair(out, 70, closed ? "1" : "0");
            for (size_t k = start; k < start + count; ++k) {
                Pair(out, 0, "VERTEX");
                Pair(out, 8, "0");
                Number(out, 10, points[k].X);
                Number(out, 20, points[k].Y);
                Number(out, 30, 0.0f);
            }
            Pair(out, 0, "SEQEND");
            Pair(out, 8, "0");
        }
        start = end;
    }
    Pair(out, 0, "ENDSEC");
    Pair(out, 0, "EOF");
    return out;
}

// Returns 1 when the file was written and 0 otherwise. Empty input and coordinates that are not
// finite are refused before the text is built, so an existing file is not touched by them.
int32_t EcrireFichier(const std::vector<ExchangePoint>& points, const std::string& path, std::string_view comment) {
    if (points.empty() || path.empty()) return 0;
    for (const ExchangePoint& p : points)
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return 0;
    return WriteFileAtomically(path, WriteDxf(points, comment)) ? 1 : 0;
}

} // namespace plz
