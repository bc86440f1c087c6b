#include "cutting/WireOffset.h"

#include "core/Messages.h"
#include <cmath>
#include <vector>

namespace plz {

Intersection IntersectSegments(float a, float b, float c, float d, float e, float f, float g, float h) {
    Intersection result;
    const double ca = static_cast<double>(c) - a, db = static_cast<double>(d) - b;
    const double fh = static_cast<double>(f) - h, eg = static_cast<double>(e) - g;
    const double ea = static_cast<double>(e) - a, fb = static_cast<double>(f) - b;
    const float den = static_cast<float>(ca * fh - db * eg);
    if (den == 0.0f) return result;
    const float u = static_cast<float>((fh * ea - eg * fb) / den);
    const float v = static_cast<float>((ca * fb - db * ea) / den);
    auto onP = [&] {
        result.X = a + (c - a) * u;
        result.Y = b + (d - b) * u;
    };
    if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f) {
        onP();
        result.Code = IntersectOutside;
    } else if (u == 0.0f) {
        result = {IntersectAtP1, a, b};
    } else if (u == 1.0f) {
        result = {IntersectAtP2, c, d};
    } else if (v == 0.0f) {
        result = {IntersectAtQ1, e, f};
    } else if (v == 1.0f) {
        result = {IntersectAtQ2, g, h};
    } else {
        onP();
        result.Code = IntersectProper;
    }
    return result;
}

OffsetResult ComputeWireOffset(const Sequence& path, float d) {
    OffsetResult result;
    const size_t n = path.Points.size();
    if (n < 2) {
        result.Message = Msg::CoincidentPoints;  // no segment to shift
        return result;
    }
    struct Shifted {
        float ax, ay, bx, by;
        float nx, ny;  // the unit normal the segment was shifted along
    };
    // Where the path goes back along the line it came (a 180-degree turn) the
    // two shifted lines are parallel, but rounding leaves a tiny determinant
    // and their "meeting point" far off the block, which the travel clip
    // would then turn into a run to the machine's edge and back. Opposite
    // normals (within the rounding of their single-precision components) are
    // taken as parallel lines: the point stays at the end of the first one.
    auto TurnsBack = [](const Shifted& s, const Shifted& t) {
        const double dot = static_cast<double>(s.nx) * t.nx + static_cast<double>(s.ny) * t.ny;
        const double cross = static_cast<double>(s.nx) * t.ny - static_cast<double>(s.ny) * t.nx;
        return dot < 0.0 && std::abs(cross) <= 1e-5;
    };
    std::vector<Shifted> segments(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        const SequencePoint& p = path.Points[i];
        const SequencePoint& q = path.Points[i + 1];
        const float dx = q.X - p.X;
        const float dy = q.Y - p.Y;
        if (std::abs(dx) < 0.01f && std::abs(dy) < 0.01f) {
            result.Message = Msg::CoincidentPoints;
            return result;
        }
        const double length = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
        const float nx = static_cast<float>(dy / length);
        const float ny = static_cast<float>(-dx / length);
        segments[i] = {p.X + d * nx, p.Y + d * ny, q.X + d * nx, q.Y + d * ny, nx, ny};
    }
    result.Path.Points.resize(n);
    result.Path.Points[0] = MakePoint(segments[0].ax, segments[0].ay);
    result.Path.Points[n - 1] = MakePoint(segments[n - 2].bx, segments[n - 2].by);
    for (size_t k = 1; k + 1 < n; ++k) {
        const Shifted& s = segments[k - 1];
        const Shifted& t = segments[k];
        if (TurnsBack(s, t)) {
            result.Path.Points[k] = MakePoint(s.bx, s.by);
            continue;
        }
        const Intersection x = IntersectSegments(s.ax, s.ay, s.bx, s.by, t.ax, t.ay, t.bx, t.by);
        result.Path.Points[k] = x.Code == IntersectParallel ? MakePoint(s.bx, s.by) : MakePoint(x.X, x.Y);
    }
    RecomputeBounds(result.Path);
    return result;
}

namespace {

struct Edge {
    float a, b, c, d;
    int16_t code;
};

// Inserts a point wherever a segment properly crosses the edge. Each segment
// is tested again from the point just inserted, as the in-place walk would;
// a few rounds at most, since the new segment starts on the edge.
void CrossingPass(std::vector<SequencePoint>& points, const Edge& edge) {
    if (points.size() < 2) return;
    std::vector<SequencePoint> out;
    out.reserve(points.size() + 16);
    out.push_back(points[0]);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const SequencePoint& next = points[i + 1];
        for (int round = 0; round < 4; ++round) {
            const SequencePoint& from = out.back();
            const Intersection x =
                IntersectSegments(edge.a, edge.b, edge.c, edge.d, from.X, from.Y, next.X, next.Y);
            if (x.Code != IntersectProper) break;
            SequencePoint crossing = MakePoint(x.X, x.Y);
            crossing.LimitCode = edge.code;
            out.push_back(crossing);
        }
        out.push_back(next);
    }
    points.swap(out);
}

} // namespace

bool ClipToTravel(Sequence& path, const TravelZone& zone) {
    const float left = zone.TravelMargin;
    const float right = zone.TravelX;
    const float top = zone.TravelY - zone.TravelMargin;
    const float bottom = zone.TravelBottom;
    // The removal test and the bottom corners use 1 mm, below the crossing line.
    const float floor = 1.0f;

    std::vector<SequencePoint>& points = path.Points;
    CrossingPass(points, {left, bottom, left, top, LimitLeft});
    CrossingPass(points, {right, bottom, right, top, LimitRight});
    CrossingPass(points, {left, bottom, right, bottom, LimitBottom});
    CrossingPass(points, {left, top, right, top, LimitTop});

    bool truncated = false;
    size_t kept = 0;
    for (size_t j = 0; j < points.size(); ++j) {
        const SequencePoint& p = points[j];
        if (left <= p.X && p.X <= right && floor <= p.Y && p.Y <= top) {
            points[kept++] = p;
        } else {
            truncated = true;
        }
    }
    points.resize(kept);

    if (points.size() >= 2) {
        std::vector<SequencePoint> out;
        out.reserve(points.size() + 8);
        out.push_back(points[0]);
        for (size_t j = 0; j + 1 < points.size(); ++j) {
            const int16_t c1 = points[j].LimitCode;
            const int16_t c2 = points[j + 1].LimitCode;
            auto pair = [&](int16_t x, int16_t y) { return (c1 == x && c2 == y) || (c1 == y && c2 == x); };
            bool corner = true;
            SequencePoint p;
            if (pair(LimitLeft, LimitTop)) p = MakePoint(left, top);
            else if (pair(LimitTop, LimitRight)) p = MakePoint(right, top);
            else if (pair(LimitRight, LimitBottom)) p = MakePoint(right, floor);
            else if (pair(LimitBottom, LimitLeft)) p = MakePoint(left, floor);
            else corner = false;
            if (corner) {
                p.LimitCode = c2;
                out.push_back(p);
            }
            out.push_back(points[j + 1]);
        }
        points.swap(out);
    }
    return truncated;
}

float NormalOffsetOf(int index) {
    switch (index) {
    case 1: return -0.5f;
    case 3: return 0.5f;
    default: return 0.0f;
    }
}

float ExpertOffsetOf(int index) {
    static constexpr float offsets[] = {0.0f, -0.5f, -0.55f, -0.6f, -0.65f, -0.7f, 0.5f, 0.55f, 0.6f, 0.65f, 0.7f};
    if (index < 0 || index > ExpertOffsetLast) return 0.0f;
    return offsets[index];
}

const char* ExpertOffsetText(int index) {
    static constexpr const char* texts[] = {
        "0mm",
        "-0.5mm (S=1mm)",  "-0.55mm (S=1.1mm)", "-0.6mm (S=1.2mm)", "-0.65mm (S=1.3mm)", "-0.7mm (S=1.4mm)",
        "+0.5mm (S=1mm)",  "+0.55mm (S=1.1mm)", "+0.6mm (S=1.2mm)", "+0.65mm (S=1.3mm)", "+0.7mm (S=1.4mm)",
    };
    if (index < 0 || index > ExpertOffsetLast) return "";
    return texts[index];
}

} // namespace plz
