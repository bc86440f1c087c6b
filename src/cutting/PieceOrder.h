#pragma once
// The pieces of a project and the order they are cut in. A piece is an outer
// outline with the outlines directly inside it (the counter of an O, the
// holes of a frame); an outline inside a hole is a piece of its own. The
// order keeps the wire's moves from one piece to the next short: nearest
// first, then pairs of links exchanged (the run between them reversed) while
// that shortens the whole.
#include <cstddef>
#include <functional>
#include <vector>

#include "core/Sequence.h"

namespace plz {

struct PlanePoint {
    double X = 0.0;
    double Y = 0.0;
};

inline PlanePoint PointOf(const SequencePoint& p) { return {p.X, p.Y}; }
double Distance(PlanePoint a, PlanePoint b);

struct Piece {
    size_t Outer = 0;           // index of its outer outline among the outlines
    std::vector<size_t> Inner;  // indexes of the outlines directly inside it, in their order
};

// The pieces of the outlines, numbered by the place of their outer outline
// (piece k's Outer < piece k+1's Outer). An outline inside an even number of
// others is an outer outline; inside an odd number, it belongs to the piece of
// the smallest one around it. Outlines of fewer than three points enclose
// nothing and are pieces of their own.
std::vector<Piece> FindPieces(const std::vector<Sequence>& outlines);

// Whether the point lies inside the closed polygon of the points (the last
// point joined back to the first), by the even-odd rule.
bool InsidePolygon(const std::vector<SequencePoint>& polygon, PlanePoint p);

// The order of cutting: the wire comes in at entryCost(start of the first
// piece), goes from each piece's end to the next piece's start, and leaves at
// exitCost(end of the last piece). Returns the piece indexes in cutting order.
using EndCost = std::function<double(PlanePoint)>;
std::vector<size_t> OrderPieces(const std::vector<PlanePoint>& starts, const std::vector<PlanePoint>& ends,
                                const EndCost& entryCost, const EndCost& exitCost);

// The length of the links of an order, entry and exit included.
double OrderLength(const std::vector<size_t>& order, const std::vector<PlanePoint>& starts,
                   const std::vector<PlanePoint>& ends, const EndCost& entryCost, const EndCost& exitCost);

} // namespace plz
