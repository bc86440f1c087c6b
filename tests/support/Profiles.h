#pragma once
// Profiles written out point by point, their boxes computed, for the tests
// of the editor, the cut and the windows.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "core/Sequence.h"
#include "library/ProfileFiles.h"

namespace plz::test {

inline Sequence Profile(std::initializer_list<std::pair<float, float>> points, int16_t selected = 0) {
    Sequence s;
    for (const auto& [x, y] : points) {
        SequencePoint p;
        p.X = x;
        p.Y = y;
        s.Points.push_back(p);
    }
    if (!s.Points.empty()) RecomputeBounds(s);
    s.Selected = selected;
    return s;
}

// A square of side a with its lower-left corner at (x, y), closed (5 points).
inline Sequence Square(float x, float y, float a, int16_t selected = 0) {
    return Profile({{x, y}, {x + a, y}, {x + a, y + a}, {x, y + a}, {x, y}}, selected);
}

// A profile from a sample airfoil: chord scaled to chord mm, its trailing edge
// placed at (x, y) + chord along X.
inline Sequence AirfoilProfile(const std::string& file, float chord, float x, float y) {
    std::vector<ExchangePoint> points;
    const std::string bytes = ReadBytes(DataFile(file));
    Sequence s;
    if (ReadDat(bytes, points) != ReadSucceeded) return s;
    for (const ExchangePoint& p : points) {
        SequencePoint q;
        q.X = x + p.X * chord;
        q.Y = y + p.Y * chord;
        s.Points.push_back(q);
    }
    RecomputeBounds(s);
    return s;
}

} // namespace plz::test
