#pragma once
// The readers' working form of a drawing: polylines in double precision
// millimetres, stored flat, and the curve flattening and chaining they share.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Sequence.h"

namespace plz {

struct Point2 {
    double X = 0.0;
    double Y = 0.0;
};

// Furthest a flattened curve may stray from the true curve, mm.
inline constexpr double CurveTolerance = 0.01;
// Ends closer than this are joined when loose pieces are chained, mm.
inline constexpr double ChainTolerance = 0.001;
// No drawing may hold more points than this; a file that would is refused
// rather than left to exhaust memory.
inline constexpr size_t MaxDrawingPoints = 4'000'000;
// Segments of one flattened curve at most.
inline constexpr size_t MaxCurveSegments = 1u << 16;

class PolylineSet {
public:
    std::vector<Point2> Points;
    std::vector<size_t> Starts;  // index in Points of each polyline's first point

    size_t Count() const { return Starts.size(); }
    size_t Begin(size_t i) const { return Starts[i]; }
    size_t End(size_t i) const { return i + 1 < Starts.size() ? Starts[i + 1] : Points.size(); }
    size_t Size(size_t i) const { return End(i) - Begin(i); }

    void StartPolyline() { Starts.push_back(Points.size()); }
    // False once the point budget is spent; the point is then not added.
    bool Add(Point2 p) {
        if (Points.size() >= MaxDrawingPoints) {
            overflow_ = true;
            return false;
        }
        Points.push_back(p);
        return true;
    }
    // Drops the last polyline when it has fewer than two points.
    void DropIfDegenerate() {
        if (!Starts.empty() && Points.size() - Starts.back() < 2) {
            Points.resize(Starts.back());
            Starts.pop_back();
        }
    }
    bool Overflowed() const { return overflow_; }
    void SetOverflow() { overflow_ = true; }
    void Clear() {
        Points.clear();
        Starts.clear();
        overflow_ = false;
    }

private:
    bool overflow_ = false;
};

// Number of equal segments that keep an arc of radius r and sweep (radians)
// within tol of the true arc; at least 1, at most MaxCurveSegments.
size_t ArcSegments(double radius, double sweep, double tol);

// Appends the points of a circular arc from angle a0 through a sweep (radians,
// counter-clockwise when positive). The first point is appended only when
// withFirst is set. Returns false when the point budget ran out.
bool AppendArc(PolylineSet& out, Point2 centre, double radius, double a0, double sweep, double tol, bool withFirst);

// Appends the points of centre + cos(t) u + sin(t) v for t from t0 through
// sweep: a circle, an ellipse, or either seen through an affine map. The step
// follows the largest radius of the curve so every chord stays within tol.
bool AppendConic(PolylineSet& out, Point2 centre, Point2 u, Point2 v, double t0, double sweep, double tol,
                 bool withFirst);

// The circle of a bulged polyline segment from a to b (bulge = tan of a
// quarter of the included angle, counter-clockwise when positive); false for a
// straight segment.
bool BulgeArc(Point2 a, Point2 b, double bulge, Point2& centre, double& radius, double& startAngle, double& sweep);

// Appends the arc of a bulged polyline segment from a to b, without a, with b.
bool AppendBulge(PolylineSet& out, Point2 a, Point2 b, double bulge, double tol);

// A cubic Bezier from the current last point p0, without p0, with p3.
bool AppendCubic(PolylineSet& out, Point2 p0, Point2 p1, Point2 p2, Point2 p3, double tol);

// A NURBS curve of the given degree (control points with weights, knot vector
// of size n + degree + 1), without the first point when withFirst is false.
// Returns false when the curve is not valid or the budget ran out.
bool AppendNurbs(PolylineSet& out, int degree, const std::vector<Point2>& control, const std::vector<double>& weights,
                 const std::vector<double>& knots, double tol, bool withFirst);

// An interpolating cubic through fit points (chord-length parameters), with
// optional end tangents (a zero vector means none).
bool AppendFitSpline(PolylineSet& out, const std::vector<Point2>& fit, Point2 startTangent, Point2 endTangent,
                     double tol, bool withFirst);

// Joins open polylines whose ends lie within tol into longer polylines,
// reversing pieces as needed; closed polylines (first point within tol of the
// last) stay as they are. A chain closes exactly on its first point when its
// two ends meet. Output order follows each chain's first piece in input order.
// Linear in the number of pieces on average (ends are hashed by grid cell).
PolylineSet ChainPolylines(const PolylineSet& pieces, double tol);

// Turns polylines into tagged ExchangePoints; polylines of fewer than two
// points are left out. Returns ReadSucceeded, ReadBadNumber for a coordinate
// that is not finite in 32-bit floats, or ReadNothingDrawn.
int32_t ToExchangePoints(const PolylineSet& set, std::vector<ExchangePoint>& out);

} // namespace plz
