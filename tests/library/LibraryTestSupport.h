#pragma once
// Helpers of the profile-file tests: a drawing's points grouped by tag, and
// small DXF texts built from group code pairs.
#include <cmath>
#include <string>
#include <vector>

#include "core/Sequence.h"

namespace plz::test {

struct Pt {
    double X, Y;
};
using Polyline = std::vector<Pt>;

inline std::vector<Polyline> Polylines(const std::vector<ExchangePoint>& points) {
    std::vector<Polyline> out;
    for (size_t k = 0; k < points.size(); ++k) {
        if (k == 0 || points[k].Tag[0] != points[k - 1].Tag[0] || points[k].Tag[1] != points[k - 1].Tag[1])
            out.emplace_back();
        out.back().push_back({points[k].X, points[k].Y});
    }
    return out;
}

inline bool Closed(const Polyline& p) {
    return p.size() >= 3 && p.front().X == p.back().X && p.front().Y == p.back().Y;
}

inline double Distance(Pt a, Pt b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// Largest distance of a polyline's points from a circle.
inline double RadialError(const Polyline& p, Pt centre, double radius) {
    double worst = 0.0;
    for (const Pt& q : p) worst = std::max(worst, std::fabs(Distance(q, centre) - radius));
    return worst;
}

// Largest sagitta of the chords of a polyline that follows a circle.
inline double ChordError(const Polyline& p, double radius) {
    double worst = 0.0;
    for (size_t k = 1; k < p.size(); ++k) {
        const double c = Distance(p[k - 1], p[k]);
        worst = std::max(worst, radius - std::sqrt(std::max(0.0, radius * radius - c * c / 4.0)));
    }
    return worst;
}

// A DXF text from "code value" pairs.
inline std::string Dxf(const std::vector<std::pair<int, std::string>>& pairs) {
    std::string out;
    for (const auto& [code, value] : pairs) out += std::to_string(code) + "\n" + value + "\n";
    return out;
}

// An ENTITIES section around entity pairs, with an optional header and blocks section.
inline std::string DxfDocument(const std::string& entities, const std::string& blocks = "", int insunits = -1) {
    std::string out;
    if (insunits >= 0)
        out += "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n" + std::to_string(insunits) + "\n0\nENDSEC\n";
    if (!blocks.empty()) out += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
    out += "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
    return out;
}

inline std::string Line(double x1, double y1, double x2, double y2) {
    return "0\nLINE\n8\n0\n10\n" + std::to_string(x1) + "\n20\n" + std::to_string(y1) + "\n11\n" + std::to_string(x2) +
           "\n21\n" + std::to_string(y2) + "\n";
}

} // namespace plz::test
