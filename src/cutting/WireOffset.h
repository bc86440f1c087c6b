#pragma once
// The sideways wire offset (the slot the hot wire melts is wider than the
// wire) and the clip of a path to the part of the travel the wire can reach.
#include <cstdint>

#include "core/Sequence.h"
#include "cutting/CutPath.h"

namespace plz {

// How two segments meet (P1 = (a, b) -> P2 = (c, d), Q1 = (e, f) -> Q2 = (g, h)).
enum IntersectCode : int {
    IntersectParallel = 0,  // no point
    IntersectProper = 1,    // strictly inside both segments
    IntersectOutside = 2,   // the lines meet outside a segment; the point is on line P
    IntersectAtP1 = 3,
    IntersectAtP2 = 4,
    IntersectAtQ1 = 5,
    IntersectAtQ2 = 6,
};

struct Intersection {
    int Code = IntersectParallel;
    float X = 0.0f;
    float Y = 0.0f;
};

Intersection IntersectSegments(float a, float b, float c, float d, float e, float f, float g, float h);

struct OffsetResult {
    Sequence Path;    // the shifted path; empty on failure
    int Message = 0;  // 1 when two consecutive points coincide (or there is no segment)
};

// Shifts the path sideways by d mm (positive: to the right of the direction of
// travel), each inner vertex to the meeting point of its two shifted segments.
OffsetResult ComputeWireOffset(const Sequence& path, float d);

// The usable zone's borders and their limit codes.
enum LimitEdge : int16_t { LimitLeft = 1, LimitTop = 2, LimitRight = 3, LimitBottom = 4 };

// Clips the path in place to the usable zone: a point where it crosses an
// edge, removal of the points outside, corner points between crossings on
// neighbouring edges. Returns true when points were removed (the plan says so). Linear in the number of points for each edge.
bool ClipToTravel(Sequence& path, const TravelZone& zone);

// The offsets of the two option groups: Normal buttons 1..3, Expert buttons 0..10.
float NormalOffsetOf(int index);
float ExpertOffsetOf(int index);
inline constexpr int NormalZeroOffsetIndex = 2;
inline constexpr int ExpertZeroOffsetIndex = 0;
inline constexpr int NormalOffsetFirst = 1;
inline constexpr int NormalOffsetLast = 3;
inline constexpr int ExpertOffsetLast = 10;
// The text of an Expert button, shown on lblDecalageExpert ("-0.55mm (S=1.1mm)").
const char* ExpertOffsetText(int index);

} // namespace plz
