#pragma once
// A typed line of text as profiles. The font engine of the platform gives the
// outlines of its glyphs (moves, lines and cubic curves, y downwards from the
// baseline, in its own units); this turns them into closed profiles in
// millimetres, Y upwards with the baseline at 0, flattened to the readers'
// tolerance and brought into the shape every loaded profile has.
#include <cstdint>
#include <vector>

#include "library/Polylines.h"
#include "library/ProfileLoading.h"

namespace plz {

struct OutlineStep {
    enum Kind : uint8_t { Move, Line, Cubic };
    Kind Type = Move;
    Point2 P[3];  // Move, Line: P[0]; Cubic: controls P[0], P[1], end P[2]
};

// capHeight: the height of the font's capital letters in the outline's units;
// heightMm: the height they get. Fails (Msg::ReadFailed with a detail) when the
// text has no outline (blanks only) or the sizes are not positive numbers.
ProfilesRead TextOutlineProfiles(const std::vector<OutlineStep>& steps, double capHeight, double heightMm,
                                 float simplifyDivisor);

} // namespace plz
