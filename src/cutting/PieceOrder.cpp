/*
 * Groups outlines into pieces by how deeply they lie inside one another, then finds a short order
 * to cut them in. FindPieces compares outlines in pairs by area, bounding box and one sample
 * point, and an even or odd depth decides which are outer. OrderPieces works on start and end
 * points alone, both indexed by piece: a nearest-first tour is improved by reversing runs until no
 * reversal helps or the rounds run out.
 */
#include "cutting/PieceOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plz {

double Distance(PlanePoint a, PlanePoint b) { return std::hypot(b.X - a.X, b.Y - a.Y); }

bool InsidePolygon(const std::vector<SequencePoint>& polygon, PlanePoint p) {
    bool inside = false;
    const size_t n = polygon.size();
    if (n < 3) return false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = polygon[i].X, yi = polygon[i].Y, xj = polygon[j].X, yj = polygon[j].Y;
        // Counts the edges crossed by a ray going right from p. An end is above only when strictly
        // greater, so a ray through a vertex keeps the right parity and a level edge never reaches
        // the division. In a square from 0 to 10, (5, 5) crosses only the edge at x = 10: inside.
        if ((yi > p.Y) != (yj > p.Y) && p.X < (xj - xi) * (p.Y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

namespace {

double Area(const std::vector<SequencePoint>& polygon) {
    double twice = 0.0;
    const size_t n = polygon.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++)
        twice += static_cast<double>(polygon[j].X) * polygon[i].Y - static_cast<double>(polygon[i].X) * polygon[j].Y;
    return std::abs(twice) / 2.0;
}

// A point of the outline well inside its own edges: the middle of its first
// edge (a vertex may be shared with the outline around it where they touch).
PlanePoint SamplePoint(const std::vector<SequencePoint>& points) {
    if (points.size() < 2) return points.empty() ? PlanePoint{} : PointOf(points.front());
    return {(static_cast<double>(points[0].X) + points[1].X) / 2.0,
            (static_cast<double>(points[0].Y) + points[1].Y) / 2.0};
}

} // namespace

std::vector<Piece> FindPieces(const std::vector<Sequence>& outlines) {
    const size_t n = outlines.size();
    std::vector<PointBox> boxes(n);
    std::vector<double> areas(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        if (outlines[i].Points.empty()) continue;
        boxes[i].Add(outlines[i].Points);
        if (outlines[i].Points.size() >= 3) areas[i] = Area(outlines[i].Points);
    }
    // For each outline: how many others hold it, and the smallest of them.
    std::vector<int> depth(n, 0);
    std::vector<size_t> parent(n, n);
    for (size_t i = 0; i < n; ++i) {
        if (outlines[i].Points.empty()) continue;
        const PlanePoint sample = SamplePoint(outlines[i].Points);
        for (size_t j = 0; j < n; ++j) {
            // Only a strictly larger outline can hold another, so two copies of equal area never
            // count as inside each other.
            if (j == i || areas[j] <= areas[i] || outlines[j].Points.size() < 3) continue;
            const PointBox& in = boxes[i];
            const PointBox& out = boxes[j];
            if (in.MinX < out.MinX || in.MaxX > out.MaxX || in.MinY < out.MinY || in.MaxY > out.MaxY) continue;
            if (!InsidePolygon(outlines[j].Points, sample)) continue;
            ++depth[i];
            // The smallest holder is the direct one: with nested areas 100, 50 and 10, the
            // innermost ends with depth 2 and the 50 as parent.
            if (parent[i] == n || areas[j] < areas[parent[i]]) parent[i] = j;
        }
    }
    std::vector<Piece> pieces;
    std::vector<size_t> pieceOfOuter(n, n);
    // Outer outlines get their piece numbers first, so that a hole listed before its outline still
    // finds the piece in the next loop.
    for (size_t i = 0; i < n; ++i) {
        if (depth[i] % 2 != 0) continue;
        pieceOfOuter[i] = pieces.size();
        pieces.push_back(Piece{i, {}});
    }
    for (size_t i = 0; i < n; ++i) {
        if (depth[i] % 2 == 0) continue;
        const size_t outer = parent[i];
        if (outer < n && pieceOfOuter[outer] < n) pieces[pieceOfOuter[outer]].Inner.push_back(i);
        else pieces.push_back(Piece{i, {}});  // cannot happen with nested outlines; kept whole
    }
    return pieces;
}

double OrderLength(const std::vector<size_t>& order, const std::vector<PlanePoint>& starts,
                   const std::vector<PlanePoint>& ends, const EndCost& entryCost, const EndCost& exitCost) {
    if (order.empty()) return 0.0;
    double total = entryCost(starts[order.front()]) + exitCost(ends[order.back()]);
    for (size_t k = 0; k + 1 < order.size(); ++k) total += Distance(ends[order[k]], starts[order[k + 1]]);
    return total;
}

std::vector<size_t> OrderPieces(const std::vector<PlanePoint>& starts, const std::vector<PlanePoint>& ends,
                                const EndCost& entryCost, const EndCost& exitCost) {
    const size_t n = starts.size();
    std::vector<size_t> order;
    if (n == 0) return order;
    order.reserve(n);
    // Nearest first.
    std::vector<char> taken(n, 0);
    size_t current = 0;
    double best = std::numeric_limits<double>::max();
    for (size_t j = 0; j < n; ++j) {
        const double c = entryCost(starts[j]);
        if (c < best) best = c, current = j;
    }
    taken[current] = 1;
    order.push_back(current);
    for (size_t k = 1; k < n; ++k) {
        best = std::numeric_limits<double>::max();
        size_t next = n;
        for (size_t j = 0; j < n; ++j) {
            if (taken[j]) continue;
            const double c = Distance(ends[current], starts[j]);
            if (c < best) best = c, next = j;
        }
        taken[next] = 1;
        order.push_back(next);
        current = next;
    }
    if (n < 2) return order;

    // Exchanging two links reverses the run of pieces between them; a piece
    // is still cut from its start to its end, so the links inside the run are
    // taken the other way round (the sums below keep both directions).
    std::vector<double> forward(n, 0.0), backward(n, 0.0);  // sums of links 0..k-1 each way
    // The difference of two sums gives the links within a run without walking it: forward[j] -
    // forward[i] covers positions i to j, backward the same run reversed. Both hold only for the
    // current order.
    auto recompute = [&] {
        for (size_t k = 1; k < n; ++k) {
            forward[k] = forward[k - 1] + Distance(ends[order[k - 1]], starts[order[k]]);
            backward[k] = backward[k - 1] + Distance(ends[order[k]], starts[order[k - 1]]);
        }
    };
    auto into = [&](size_t before, size_t piece) {  // the link that arrives at piece after position before
        return before == SIZE_MAX ? entryCost(starts[piece]) : Distance(ends[order[before]], starts[piece]);
    };
    auto outOf = [&](size_t piece, size_t after) {
        return after == n ? exitCost(ends[piece]) : Distance(ends[piece], starts[order[after]]);
    };
    recompute();
    constexpr int MaxRounds = 50;
    for (int round = 0; round < MaxRounds; ++round) {
        bool improved = false;
        for (size_t i = 0; i + 1 < n; ++i) {
            const size_t before = i == 0 ? SIZE_MAX : i - 1;
            for (size_t j = i + 1; j < n; ++j) {
                // With i = 1 and j = 3, now is the link 0 to 1, the links 1-2-3 and the link 3 to
                // 4; reversed is 0 to 3, 3-2-1 and 1 to 4, all by position. Links outside these
                // are the same either way and are left out.
                const double now = into(before, order[i]) + (forward[j] - forward[i]) + outOf(order[j], j + 1);
                const double reversed =
                    into(before, order[j]) + (backward[j] - backward[i]) + outOf(order[i], j + 1);
                // The margin keeps mere rounding from counting as a gain, which could turn the
                // same run back and forth until the rounds run out.
                if (reversed < now - 1e-9) {
                    std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                                 order.begin() + static_cast<std::ptrdiff_t>(j) + 1);
                    // The inner loop goes on with the new order, so the sums must be renewed
                    // before the next j.
                    recompute();
                    improved = true;
                }
            }
        }
        if (!improved) break;
    }
    return order;
}

} // namespace plz
