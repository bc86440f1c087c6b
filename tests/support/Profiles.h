#pragma once
// Profiles written out point by point, their boxes computed, for the tests
// of the editor, the cut and the windows.
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "core/Sequence.h"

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

} // namespace plz::test
