#pragma once
// The polyline record every profile is held in, and the operations every
// editing step uses on it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace plz {

struct SequencePoint {
    float X = 0.0f;
    float Y = 0.0f;
    int16_t LimitCode = 0;   // 1..4 on points the travel clip moved
    float Speed = 0.0f;      // mm/s, cut-path points only
    int16_t RapidMove = 0;   // cut-path points only: run at the rapid speed
};

// Points are stored 0-based; P(i) gives the 1-based access the algorithms use.
struct Sequence {
    std::vector<SequencePoint> Points;
    float MinX = 0.0f, MaxX = 0.0f, MinY = 0.0f, MaxY = 0.0f;
    float Width = 0.0f, Height = 0.0f;
    int16_t Selected = 0;

    int32_t PointCount() const { return static_cast<int32_t>(Points.size()); }
    SequencePoint& P(int32_t i) { return Points[static_cast<size_t>(i - 1)]; }
    const SequencePoint& P(int32_t i) const { return Points[static_cast<size_t>(i - 1)]; }
    bool IsSelected() const { return (Selected & 1) != 0; }
    bool IsClosed() const;
};

// Sets the box from the points; requires at least one point.
void RecomputeBounds(Sequence& sequence);
// Reverses the point order in place; the box stays valid.
void ReversePoints(Sequence& sequence);

// The box of every point added to it, over any number of outlines; empty
// (MinX > MaxX) until a point is added.
struct PointBox {
    float MinX = std::numeric_limits<float>::max(), MaxX = std::numeric_limits<float>::lowest();
    float MinY = std::numeric_limits<float>::max(), MaxY = std::numeric_limits<float>::lowest();
    bool Empty() const { return MinX > MaxX; }
    void Add(float x, float y) {
        MinX = std::min(MinX, x);
        MaxX = std::max(MaxX, x);
        MinY = std::min(MinY, y);
        MaxY = std::max(MaxY, y);
    }
    void Add(const SequencePoint& p) { Add(p.X, p.Y); }
    void Add(const std::vector<SequencePoint>& points) {
        for (const SequencePoint& p : points) Add(p.X, p.Y);
    }
    void Add(const Sequence& s) { Add(s.Points); }
    void Add(const std::vector<Sequence>& outlines) {
        for (const Sequence& s : outlines) Add(s.Points);
    }
};

// The 16-byte record exchanged with the profile-file readers and the simplifier.
struct ExchangePoint {
    float X = 0.0f;
    float Y = 0.0f;
    uint32_t Reserved = 0;
    char Tag[2] = {' ', ' '};
    uint16_t Padding = 0;
};
static_assert(sizeof(ExchangePoint) == 16);

// Thins points in place so that every dropped point lies within tol of the kept
// polyline; returns the number kept. Same kept points as the window-growing
// reference, without its quadratic cost on long straight runs; only where a
// window of over a thousand points cannot be settled without visiting every
// point again does it keep one point more, to stay linear.
int32_t SimplifySequence(std::vector<ExchangePoint>& points, float tol);
// The direct window-growing form, kept as the reference the fast one is checked against.
int32_t SimplifySequenceReference(std::vector<ExchangePoint>& points, float tol);

} // namespace plz
