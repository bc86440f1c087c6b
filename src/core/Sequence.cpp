/*
 * Measures, tests and reverses one polyline; the stored box is only as fresh as the last
 * RecomputeBounds, so code that moves points must call it again.
 */
#include "core/Sequence.h"

#include <algorithm>
#include <cmath>

namespace plz {

bool Sequence::IsClosed() const {
    if (Points.size() < 2) return false;
    // Exact comparison: ends 0.001 apart count as open.
    return Points.front().X == Points.back().X && Points.front().Y == Points.back().Y;
}

void RecomputeBounds(Sequence& s) {
    // An empty sequence keeps its old box.
    if (s.Points.empty()) return;
    s.MinX = s.MaxX = s.Points.front().X;
    s.MinY = s.MaxY = s.Points.front().Y;
    for (const SequencePoint& p : s.Points) {
        if (p.X <= s.MinX) s.MinX = p.X;
        if (p.X >= s.MaxX) s.MaxX = p.X;
        if (p.Y <= s.MinY) s.MinY = p.Y;
        if (p.Y >= s.MaxY) s.MaxY = p.Y;
    }
    s.Width = std::abs(s.MaxX - s.MinX);
    s.Height = std::abs(s.MaxY - s.MinY);
}

void ReversePoints(Sequence& s) { std::reverse(s.Points.begin(), s.Points.end()); }

} // namespace plz
