#pragma once
// The profiles of the preview as the commands print them:
// {"profiles": [{"points": [[x, y], ...], "min_x", "max_x", "min_y", "max_y"}, ...]},
// with "note" when a note is given.
#include <string>
#include <vector>

#include "Json.h"
#include "core/Sequence.h"

namespace plz::cli {

inline std::string ProfilesJson(const std::vector<Sequence>& profiles, const std::string& note = {}) {
    std::string out = "{\"profiles\": [";
    for (size_t k = 0; k < profiles.size(); ++k) {
        const Sequence& s = profiles[k];
        out += k ? ",\n  {\"points\": [" : "\n  {\"points\": [";
        for (size_t j = 0; j < s.Points.size(); ++j) {
            if (j) out += ", ";
            out += '[' + JsonNumber(s.Points[j].X) + ", " + JsonNumber(s.Points[j].Y) + ']';
        }
        out += "], \"min_x\": " + JsonNumber(s.MinX) + ", \"max_x\": " + JsonNumber(s.MaxX) +
               ", \"min_y\": " + JsonNumber(s.MinY) + ", \"max_y\": " + JsonNumber(s.MaxY) + '}';
    }
    out += profiles.empty() ? "]" : "\n]";
    if (!note.empty()) out += ", \"note\": " + JsonString(note);
    return out + "}\n";
}

} // namespace plz::cli
