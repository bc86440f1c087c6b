#include "core/Sequence.h"

#include <algorithm>
#include <cmath>

namespace plz {
namespace {

// The distance test exactly as the thinning rule states it, in 32-bit floats:
// distance to the segment A-E when it is longer than tol, else to A.
inline bool FailsFloat(const ExchangePoint& a, const ExchangePoint& e, const ExchangePoint& p, float tol2) {
    const float sx = e.X - a.X;
    const float sy = e.Y - a.Y;
    const float g = sx * sx + sy * sy;
    float d2;
    if (g > tol2) {
        float t = ((p.X - a.X) * sx + (p.Y - a.Y) * sy) / g;
        if (t < 0.0f) t = 0.0f;
        if (t > 1.0f) t = 1.0f;
        const float dx = a.X + t * sx - p.X;
        const float dy = a.Y + t * sy - p.Y;
        d2 = dx * dx + dy * dy;
    } else {
        const float dx = p.X - a.X;
        const float dy = p.Y - a.Y;
        d2 = dx * dx + dy * dy;
    }
    return tol2 < d2;
}

// The longest window re-tested point by point; see SimplifySequence.
constexpr size_t MaxRetestedWindow = 1000;

bool WindowFails(const std::vector<ExchangePoint>& pts, size_t a, size_t i, float tol2) {
    const ExchangePoint& e = pts[a + i + 1];
    for (size_t j = 1; j <= i; ++j)
        if (FailsFloat(pts[a], e, pts[a + j], tol2)) return true;
    return false;
}

void KeepOnly(std::vector<ExchangePoint>& pts, std::vector<size_t>& kept) {
    for (size_t k = 0; k < kept.size(); ++k) pts[k] = pts[kept[k]];
    pts.resize(kept.size());
    pts.shrink_to_fit();
}

// A box around the window's points in a frame turned along the current
// direction. The distance to a segment is convex, so no point of the box lies
// further from the segment than its farthest corner: when all four corners are
// clearly inside the tolerance, every window point is, without visiting them.
class WindowBox {
public:
    void Rebuild(const std::vector<ExchangePoint>& pts, size_t a, size_t i) {
        const double dx = double(pts[a + i + 1].X) - pts[a].X;
        const double dy = double(pts[a + i + 1].Y) - pts[a].Y;
        const double len = std::hypot(dx, dy);
        ux_ = len > 0 ? dx / len : 1.0;
        uy_ = len > 0 ? dy / len : 0.0;
        ax_ = pts[a].X;
        ay_ = pts[a].Y;
        empty_ = true;
        extent_ = 0;
        for (size_t j = 1; j <= i; ++j) Add(pts[a + j]);
        valid_ = true;
    }
    void Invalidate() { valid_ = false; }
    bool Valid() const { return valid_; }

    void Add(const ExchangePoint& p) {
        const double rx = p.X - ax_, ry = p.Y - ay_;
        const double u = rx * ux_ + ry * uy_;
        const double v = -rx * uy_ + ry * ux_;
        if (empty_) {
            umin_ = umax_ = u;
            vmin_ = vmax_ = v;
            empty_ = false;
        } else {
            umin_ = std::min(umin_, u);
            umax_ = std::max(umax_, u);
            vmin_ = std::min(vmin_, v);
            vmax_ = std::max(vmax_, v);
        }
        extent_ = std::max({extent_, std::fabs(double(p.X)), std::fabs(double(p.Y))});
    }

    // True only when every point of the box is certainly within tol of the
    // segment A-E under the float test, with room for its rounding.
    bool SurelyInside(const ExchangePoint& e, float tol, float tol2) const {
        const float sx = e.X - float(ax_);
        const float sy = e.Y - float(ay_);
        const bool segment = sx * sx + sy * sy > tol2;
        const double magnitude = std::max({extent_, std::fabs(double(e.X)), std::fabs(double(e.Y)),
                                           std::fabs(ax_), std::fabs(ay_)});
        const double limit = double(tol) - (4e-6 * magnitude + 1e-5 * double(tol));
        if (limit <= 0) return false;
        const double ex = double(e.X) - ax_, ey = double(e.Y) - ay_;
        const double g = ex * ex + ey * ey;
        const double us[2] = {umin_, umax_}, vs[2] = {vmin_, vmax_};
        for (double u : us)
            for (double v : vs) {
                const double px = u * ux_ - v * uy_, py = u * uy_ + v * ux_;
                double d2;
                if (segment && g > 0) {
                    double t = (px * ex + py * ey) / g;
                    t = std::clamp(t, 0.0, 1.0);
                    d2 = (t * ex - px) * (t * ex - px) + (t * ey - py) * (t * ey - py);
                } else {
                    d2 = px * px + py * py;
                }
                if (d2 > limit * limit) return false;
            }
        return true;
    }

private:
    double ux_ = 1, uy_ = 0, ax_ = 0, ay_ = 0;
    double umin_ = 0, umax_ = 0, vmin_ = 0, vmax_ = 0, extent_ = 0;
    bool empty_ = true, valid_ = false;
};

} // namespace

int32_t SimplifySequenceReference(std::vector<ExchangePoint>& pts, float tol) {
    const size_t n = pts.size();
    if (n < 4) return static_cast<int32_t>(n);
    const float tol2 = tol * tol;
    std::vector<size_t> kept{0};
    size_t a = 0;
    while (a + 3 <= n) {
        size_t i = 1;
        bool failed = false;
        for (;;) {
            if (WindowFails(pts, a, i, tol2)) {
                failed = true;
                break;
            }
            if (a + i + 2 > n - 1) break;
            ++i;
        }
        a += i;
        if (failed) kept.push_back(a);
    }
    kept.push_back(n - 1);
    KeepOnly(pts, kept);
    return static_cast<int32_t>(pts.size());
}

int32_t SimplifySequence(std::vector<ExchangePoint>& pts, float tol) {
    const size_t n = pts.size();
    if (n < 4) return static_cast<int32_t>(n);
    // No tolerance (a profile of one point repeated has no size) goes the same
    // way: the box never vouches for a window then, and the cut-short windows
    // keep the work linear where the direct form would grow every window to
    // the whole profile.
    const float tol2 = tol * tol;
    std::vector<size_t> kept{0};
    WindowBox box;
    size_t a = 0;
    while (a + 3 <= n) {
        size_t i = 1;
        bool failed = false;
        box.Invalidate();
        for (;;) {
            const ExchangePoint& e = pts[a + i + 1];
            if (!(box.Valid() && box.SurelyInside(e, tol, tol2))) {
                // The box cannot vouch for this window (points right at the
                // tolerance, or coordinates too large for a float to tell
                // them apart), so every step re-tests the whole window. A
                // window that long ends here, at a point already checked:
                // the result stays within tolerance and no drawing makes the
                // thinning quadratic.
                if (i >= MaxRetestedWindow || WindowFails(pts, a, i, tol2)) {
                    failed = true;
                    break;
                }
                box.Rebuild(pts, a, i);
            }
            if (a + i + 2 > n - 1) break;
            ++i;
            box.Add(pts[a + i]);
        }
        a += i;
        if (failed) kept.push_back(a);
    }
    kept.push_back(n - 1);
    KeepOnly(pts, kept);
    return static_cast<int32_t>(pts.size());
}

} // namespace plz
