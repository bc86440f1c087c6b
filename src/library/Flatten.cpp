// Curves to points: every flattened point lies on the true curve, and every
// chord stays within the tolerance of it.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "library/Polylines.h"

namespace plz {
namespace {

constexpr double Pi = std::numbers::pi;

// Clamps the projection of p to the segment. When a and b coincide, t stays 0 and the result is
// the distance to a, which is what a closed curve needs, since its chord has no length.
double SegmentDistance(Point2 p, Point2 a, Point2 b) {
    const double sx = b.X - a.X, sy = b.Y - a.Y;
    const double g = sx * sx + sy * sy;
    double t = 0.0;
    if (g > 0.0) t = std::clamp(((p.X - a.X) * sx + (p.Y - a.Y) * sy) / g, 0.0, 1.0);
    return std::hypot(a.X + t * sx - p.X, a.Y + t * sy - p.Y);
}

// Adaptive flattening of a parametric curve on [t0, t1]: the interval is
// halved until three interior samples lie within half the tolerance of the
// chord, so the chord stays within the tolerance between the samples too.
template <class Curve>
bool FlattenAdaptive(PolylineSet& out, const Curve& curve, double t0, double t1, Point2 p0, Point2 p1, double tol,
                     int depth, int minDepth) {
    const double h = t1 - t0;
    const Point2 q1 = curve(t0 + 0.25 * h), qm = curve(t0 + 0.5 * h), q3 = curve(t0 + 0.75 * h);
    const bool flat = SegmentDistance(q1, p0, p1) <= 0.5 * tol && SegmentDistance(qm, p0, p1) <= 0.5 * tol &&
                      SegmentDistance(q3, p0, p1) <= 0.5 * tol;
    // Only the end point is added; the caller must already have put p0 in the output. Depth 18
    // ends the recursion even where the samples are not flat, so one call adds at most 2^18 =
    // 262144 points.
    if ((flat && depth >= minDepth) || depth >= 18) return out.Add(p1);
    const double tm = t0 + 0.5 * h;
    return FlattenAdaptive(out, curve, t0, tm, p0, qm, tol, depth + 1, minDepth) &&
           FlattenAdaptive(out, curve, tm, t1, qm, p1, tol, depth + 1, minDepth);
}

} // namespace

// A chord over an angle s leaves the arc by r(1 - cos(s/2)); setting that to tol gives s = 2
// acos(1 - tol/r). For r = 100, tol = 0.01 and a full turn, the step is about 0.02828 and 6.2832 /
// 0.02828 rounds up to 223 segments.
size_t ArcSegments(double radius, double sweep, double tol) {
    const double r = std::fabs(radius);
    const double a = std::fabs(sweep);
    if (!(r > 0.0) || !(a > 0.0) || !std::isfinite(r) || !std::isfinite(a)) return 1;
    double step = tol < r ? 2.0 * std::acos(1.0 - tol / r) : Pi;
    step = std::min(step, Pi / 8.0);  // small circles still look round
    const double n = std::ceil(a / step);
    // A zero tolerance makes the step 0 and n infinite. The negated test sends that, and NaN, to
    // the cap before the cast, which is undefined for values size_t cannot hold.
    if (!(n < static_cast<double>(MaxCurveSegments))) return MaxCurveSegments;
    return std::max<size_t>(1, static_cast<size_t>(n));
}

// Pass withFirst as false when the start is already the last point of the output, or it appears
// twice.
bool AppendArc(PolylineSet& out, Point2 c, double r, double a0, double sweep, double tol, bool withFirst) {
    const size_t n = ArcSegments(r, sweep, tol);
    if (withFirst && !out.Add({c.X + r * std::cos(a0), c.Y + r * std::sin(a0)})) return false;
    for (size_t k = 1; k <= n; ++k) {
        const double a = a0 + sweep * static_cast<double>(k) / static_cast<double>(n);
        if (!out.Add({c.X + r * std::cos(a), c.Y + r * std::sin(a)})) return false;
    }
    return true;
}

// Traces c + cos(t) u + sin(t) v; u and v need be neither perpendicular nor equally long. The
// count for a circle of the largest radius is enough, because the map stretches a unit circle's
// chord error by no more than that.
bool AppendConic(PolylineSet& out, Point2 c, Point2 u, Point2 v, double t0, double sweep, double tol,
                 bool withFirst) {
    // Largest singular value of the map [u v]: the largest radius.
    const double a = u.X * u.X + u.Y * u.Y + v.X * v.X + v.Y * v.Y;
    // For u = (3, 0) and v = (0, 2), a is 13 and det 6, so the inner root is sqrt(169 - 144) = 5
    // and the radius sqrt(18 / 2) = 3. For a circle the difference is zero, and rounding could
    // push it below, hence the inner max.
    const double det = u.X * v.Y - u.Y * v.X;
    const double radius = std::sqrt(std::max(0.0, (a + std::sqrt(std::max(0.0, a * a - 4.0 * det * det))) / 2.0));
    const size_t n = ArcSegments(radius, sweep, tol);
    for (size_t k = withFirst ? 0 : 1; k <= n; ++k) {
        const double t = t0 + sweep * static_cast<double>(k) / static_cast<double>(n);
        const double ct = std::cos(t), st = std::sin(t);
        if (!out.Add({c.X + ct * u.X + st * v.X, c.Y + ct * u.Y + st * v.Y})) return false;
    }
    return true;
}

// The bulge is the tangent of a quarter of the sweep. From (0, 0) to (2, 0) with bulge 1, the
// sweep is pi, r is 1, the centre (1, 0) and a0 pi, so the arc runs below the chord. Returns false
// for a straight or zero-length segment, before any output is assigned.
bool BulgeArc(Point2 a, Point2 b, double bulge, Point2& c, double& r, double& a0, double& sweep) {
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double chord = std::hypot(dx, dy);
    if (!(std::fabs(bulge) > 1e-12) || !(chord > 0.0) || !std::isfinite(bulge)) return false;
    sweep = 4.0 * std::atan(bulge);  // counter-clockwise when positive
    r = chord / (2.0 * std::sin(std::fabs(sweep) / 2.0));
    const double sagittaToCentre = r * std::cos(std::fabs(sweep) / 2.0);
    const double mx = (a.X + b.X) / 2.0, my = (a.Y + b.Y) / 2.0;
    const double nx = -dy / chord, ny = dx / chord;
    const double side = bulge > 0.0 ? 1.0 : -1.0;
    c = {mx + side * sagittaToCentre * nx, my + side * sagittaToCentre * ny};
    a0 = std::atan2(a.Y - c.Y, a.X - c.X);
    return true;
}

// Same geometry as BulgeArc, but a straight segment simply yields b. The point a is not added, so
// it must already be in the output.
bool AppendBulge(PolylineSet& out, Point2 a, Point2 b, double bulge, double tol) {
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double chord = std::hypot(dx, dy);
    if (!(std::fabs(bulge) > 1e-12) || !(chord > 0.0) || !std::isfinite(bulge)) return out.Add(b);
    const double sweep = 4.0 * std::atan(bulge);  // counter-clockwise when positive
    const double r = chord / (2.0 * std::sin(std::fabs(sweep) / 2.0));
    // Centre: from the chord's middle along its left normal for a
    // counter-clockwise arc, its right normal for a clockwise one.
    const double sagittaToCentre = r * std::cos(std::fabs(sweep) / 2.0);
    const double mx = (a.X + b.X) / 2.0, my = (a.Y + b.Y) / 2.0;
    const double nx = -dy / chord, ny = dx / chord;  // left normal
    const double side = bulge > 0.0 ? 1.0 : -1.0;  // past a half turn the cosine moves it across
    const Point2 c{mx + side * sagittaToCentre * nx, my + side * sagittaToCentre * ny};
    const double a0 = std::atan2(a.Y - c.Y, a.X - c.X);
    const size_t n = ArcSegments(r, sweep, tol);
    for (size_t k = 1; k < n; ++k) {
        const double ang = a0 + sweep * static_cast<double>(k) / static_cast<double>(n);
        if (!out.Add({c.X + r * std::cos(ang), c.Y + r * std::sin(ang)})) return false;
    }
    return out.Add(b);  // the exact vertex, not a recomputed one
}

bool AppendCubic(PolylineSet& out, Point2 p0, Point2 p1, Point2 p2, Point2 p3, double tol) {
    auto curve = [&](double t) {
        const double u = 1.0 - t;
        const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        return Point2{b0 * p0.X + b1 * p1.X + b2 * p2.X + b3 * p3.X, b0 * p0.Y + b1 * p1.Y + b2 * p2.Y + b3 * p3.Y};
    };
    // p0 is left to the caller, so cubics can be chained. With minDepth 1 even a straight cubic
    // gives two points, its middle and p3.
    return FlattenAdaptive(out, curve, 0.0, 1.0, p0, p3, tol, 0, 1);
}

// Checks degree, counts, knots and weights before adding a point, then flattens one knot span
// after another between knots[p] and knots[n].
bool AppendNurbs(PolylineSet& out, int degree, const std::vector<Point2>& control, const std::vector<double>& weights,
                 const std::vector<double>& knots, double tol, bool withFirst) {
    const size_t n = control.size();
    if (degree < 1 || degree > 31 || n < static_cast<size_t>(degree) + 1) return false;
    const size_t p = static_cast<size_t>(degree);
    if (knots.size() != n + p + 1 || weights.size() != n) return false;
    for (size_t k = 0; k + 1 < knots.size(); ++k)
        if (!(knots[k] <= knots[k + 1]) || !std::isfinite(knots[k + 1])) return false;
    // Positive weights keep hw[p] above zero, as it is a weighted mean of them; the division that
    // ends curve relies on it.
    for (double w : weights)
        if (!(w > 0.0) || !std::isfinite(w)) return false;
    if (!(knots[p] < knots[n])) return false;

    // The lambda shares these buffers and span by reference: span must be set to the interval
    // being drawn before curve is called.
    std::vector<double> hx(p + 1), hy(p + 1), hw(p + 1);
    size_t span = p;
    auto curve = [&](double u) {
        for (size_t j = 0; j <= p; ++j) {
            const size_t idx = span - p + j;
            hw[j] = weights[idx];
            hx[j] = control[idx].X * weights[idx];
            hy[j] = control[idx].Y * weights[idx];
        }
        // De Boor's scheme in homogeneous coordinates. j runs downwards because entry j needs
        // entry j - 1 from the previous round. With degree 1, knots 0, 0, 1, 1, equal weights and
        // u = 0.25, alpha is 0.25 and the result is 0.75 of the first point plus 0.25 of the
        // second.
        for (size_t r = 1; r <= p; ++r)
            for (size_t j = p; j >= r; --j) {
                const double lo = knots[span - p + j], hi = knots[span + 1 + j - r];
                const double alpha = hi > lo ? (u - lo) / (hi - lo) : 0.0;
                hx[j] = (1.0 - alpha) * hx[j - 1] + alpha * hx[j];
                hy[j] = (1.0 - alpha) * hy[j - 1] + alpha * hy[j];
                hw[j] = (1.0 - alpha) * hw[j - 1] + alpha * hw[j];
            }
        return Point2{hx[p] / hw[p], hy[p] / hw[p]};
    };
    bool first = true;
    for (span = p; span < n; ++span) {
        const double u0 = knots[span], u1 = knots[span + 1];
        if (!(u1 > u0)) continue;
        const Point2 a = curve(u0);
        const Point2 b = curve(u1);
        if (first) {
            if (withFirst && !out.Add(a)) return false;
            first = false;
        }
        if (!FlattenAdaptive(out, curve, u0, u1, a, b, tol, 0, 1)) return false;
    }
    return true;
}

bool AppendFitSpline(PolylineSet& out, const std::vector<Point2>& fitIn, Point2 startTangent, Point2 endTangent,
                     double tol, bool withFirst) {
    std::vector<Point2> fit;
    fit.reserve(fitIn.size());
    // Equal neighbours would give a zero h and a division by zero below.
    for (const Point2& p : fitIn)
        if (fit.empty() || p.X != fit.back().X || p.Y != fit.back().Y) fit.push_back(p);
    if (fit.size() < 2) return false;
    const size_t m = fit.size() - 1;
    std::vector<double> h(m);
    for (size_t i = 0; i < m; ++i) h[i] = std::hypot(fit[i + 1].X - fit[i].X, fit[i + 1].Y - fit[i].Y);

    // Derivatives at the fit points (unit-speed parameter), from the
    // tridiagonal system of a C2 cubic; natural ends unless a tangent is given.
    auto unit = [](Point2 t, bool& given) {
        const double len = std::hypot(t.X, t.Y);
        given = len > 0.0 && std::isfinite(len);
        return given ? Point2{t.X / len, t.Y / len} : Point2{};
    };
    bool startGiven = false, endGiven = false;
    const Point2 ts = unit(startTangent, startGiven), te = unit(endTangent, endGiven);
    const size_t n = m + 1;
    std::vector<double> a(n, 0.0), b(n, 0.0), c(n, 0.0), rx(n, 0.0), ry(n, 0.0);
    if (startGiven) {
        b[0] = 1.0;
        rx[0] = ts.X;
        ry[0] = ts.Y;
    } else {
        b[0] = 2.0;
        c[0] = 1.0;
        rx[0] = 3.0 * (fit[1].X - fit[0].X) / h[0];
        ry[0] = 3.0 * (fit[1].Y - fit[0].Y) / h[0];
    }
    // Each inner row makes the second derivatives of the two adjoining pieces agree at fit point
    // i. For points 0, 1, 2 on the x axis with natural ends the rows are 2 d0 + d1 = 3, d0 + 4 d1
    // + d2 = 6 and d1 + 2 d2 = 3, so the derivatives are all 1.
    for (size_t i = 1; i < m; ++i) {
        a[i] = h[i];
        b[i] = 2.0 * (h[i - 1] + h[i]);
        c[i] = h[i - 1];
        rx[i] = 3.0 * (h[i] * (fit[i].X - fit[i - 1].X) / h[i - 1] + h[i - 1] * (fit[i + 1].X - fit[i].X) / h[i]);
        ry[i] = 3.0 * (h[i] * (fit[i].Y - fit[i - 1].Y) / h[i - 1] + h[i - 1] * (fit[i + 1].Y - fit[i].Y) / h[i]);
    }
    if (endGiven) {
        b[m] = 1.0;
        rx[m] = te.X;
        ry[m] = te.Y;
    } else {
        a[m] = 1.0;
        b[m] = 2.0;
        rx[m] = 3.0 * (fit[m].X - fit[m - 1].X) / h[m - 1];
        ry[m] = 3.0 * (fit[m].Y - fit[m - 1].Y) / h[m - 1];
    }
    // Thomas algorithm; the system is diagonally dominant.
    for (size_t i = 1; i < n; ++i) {
        const double w = a[i] / b[i - 1];
        b[i] -= w * c[i - 1];
        rx[i] -= w * rx[i - 1];
        ry[i] -= w * ry[i - 1];
    }
    std::vector<Point2> d(n);
    d[m] = {rx[m] / b[m], ry[m] / b[m]};
    for (size_t i = m; i-- > 0;) d[i] = {(rx[i] - c[i] * d[i + 1].X) / b[i], (ry[i] - c[i] * d[i + 1].Y) / b[i]};

    if (withFirst && !out.Add(fit[0])) return false;
    for (size_t i = 0; i < m; ++i) {
        // The inner Bezier points lie a third of the piece's length along the end derivatives;
        // adjoining pieces share d[i], so the tangent is continuous.
        const Point2 p1{fit[i].X + d[i].X * h[i] / 3.0, fit[i].Y + d[i].Y * h[i] / 3.0};
        const Point2 p2{fit[i + 1].X - d[i + 1].X * h[i] / 3.0, fit[i + 1].Y - d[i + 1].Y * h[i] / 3.0};
        if (!AppendCubic(out, fit[i], p1, p2, fit[i + 1], tol)) return false;
    }
    return true;
}

} // namespace plz
