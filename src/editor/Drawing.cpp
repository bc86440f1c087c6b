/*
 * Draws small marks on a Canvas: the cross uses the pen already set, the arrow sets its own and
 * leaves it set.
 */
#include "editor/Drawing.h"

#include <cmath>

namespace plz {

void DrawCross(Canvas& canvas, float x, float y, float half) {
    canvas.Line(x - half, y - half, x + half, y + half);
    canvas.Line(x - half, y + half, x + half, y - half);
}

void DrawStartArrow(Canvas& canvas, const SequencePoint& first, const SequencePoint& second, float length) {
    const double dx = static_cast<double>(second.X) - first.X;
    const double dy = static_cast<double>(second.Y) - first.Y;
    const double d = std::sqrt(dx * dx + dy * dy);
    // Returns before the division by zero, with the caller's pen unchanged.
    if (d == 0.0) return;
    canvas.SetPen(colours::StartArrow, 2);
    // From (0, 0) towards (3, 4) with length 10, d is 5 and the line ends at (6, 8).
    canvas.Line(first.X, first.Y, static_cast<float>(first.X + dx / d * length),
                static_cast<float>(first.Y + dy / d * length));
}

} // namespace plz
