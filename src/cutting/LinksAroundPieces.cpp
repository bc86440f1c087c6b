#include "cutting/LinksAroundPieces.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "cutting/CutPath.h"

namespace plz {

namespace {

constexpr double Touch = 1e-3;  // mm: a move that starts on an outline meets it there

double Cross(PlanePoint o, PlanePoint a, PlanePoint b) {
    return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
}

bool Within(PlanePoint p, PlanePoint q, PlanePoint r) {
    constexpr double e = 1e-6;
    return r.X >= std::min(p.X, q.X) - e && r.X <= std::max(p.X, q.X) + e && r.Y >= std::min(p.Y, q.Y) - e &&
           r.Y <= std::max(p.Y, q.Y) + e;
}

// Whether the closed segments ab and cd meet: 0 not, 1 through each other,
// 2 touching (an end on the other, or along each other); at is one point where.
int Meet(PlanePoint a, PlanePoint b, PlanePoint c, PlanePoint d, PlanePoint& at) {
    const double lab = Distance(a, b), lcd = Distance(c, d);
    const double e1 = 1e-7 * lcd, e2 = 1e-7 * lab;
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    const bool apart12 = (d1 > e1 && d2 < -e1) || (d1 < -e1 && d2 > e1);
    const bool apart34 = (d3 > e2 && d4 < -e2) || (d3 < -e2 && d4 > e2);
    if (apart12 && apart34) {
        const double t = d1 / (d1 - d2);
        at = {a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y)};
        return 1;
    }
    if (std::abs(d1) <= e1 && Within(c, d, a)) return at = a, 2;
    if (std::abs(d2) <= e1 && Within(c, d, b)) return at = b, 2;
    if (std::abs(d3) <= e2 && Within(a, b, c)) return at = c, 2;
    if (std::abs(d4) <= e2 && Within(a, b, d)) return at = d, 2;
    return 0;
}

bool OnOutline(const std::vector<PlanePoint>& ring, PlanePoint p) {
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const PlanePoint a = ring[j], b = ring[i];
        const double dx = b.X - a.X, dy = b.Y - a.Y, l2 = dx * dx + dy * dy;
        const double t = l2 > 0.0 ? std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / l2, 0.0, 1.0) : 0.0;
        if (Distance({a.X + t * dx, a.Y + t * dy}, p) < Touch) return true;
    }
    return false;
}

bool Inside(const std::vector<PlanePoint>& polygon, PlanePoint p) {
    bool inside = false;
    const size_t n = polygon.size();
    if (n < 3) return false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const PlanePoint& a = polygon[i];
        const PlanePoint& b = polygon[j];
        if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < (b.X - a.X) * (p.Y - a.Y) / (b.Y - a.Y) + a.X) inside = !inside;
    }
    return inside;
}

// The points of an outline as a closed ring: a repeated last point dropped.
std::vector<PlanePoint> Ring(const std::vector<SequencePoint>& points) {
    std::vector<PlanePoint> ring;
    ring.reserve(points.size());
    for (const SequencePoint& p : points) ring.push_back(PointOf(p));
    if (ring.size() > 1 && Distance(ring.front(), ring.back()) < Touch) ring.pop_back();
    return ring;
}

double SignedArea(const std::vector<PlanePoint>& ring) {
    double twice = 0.0;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        twice += ring[j].X * ring[i].Y - ring[i].X * ring[j].Y;
    return twice / 2.0;
}

SequencePoint Fresh(PlanePoint p) { return MakePoint(static_cast<float>(p.X), static_cast<float>(p.Y)); }

// The wire's offset goes to the right of its way. Around the pieces, every
// closed outline is run so that its right is away from the foam it bounds:
// an outer outline counter-clockwise, an inner one clockwise. A positive
// offset (the material's kerf) then keeps every piece and every hole at its
// drawn size, whichever way the file drew them. The start stays where it is.
std::vector<SequencePoint> RunOuterWay(const std::vector<SequencePoint>& points) {
    const std::vector<PlanePoint> ring = Ring(points);
    if (ring.size() < 3 || ring.size() == points.size() || SignedArea(ring) >= 0.0) return points;
    return {points.rbegin(), points.rend()};
}
std::vector<PlanePoint> RunInnerWay(std::vector<PlanePoint> ring) {
    if (ring.size() >= 3 && SignedArea(ring) > 0.0) std::reverse(ring.begin(), ring.end());
    return ring;
}

void Append(std::vector<SequencePoint>& out, const SequencePoint& p) {
    if (!out.empty() && std::abs(out.back().X - p.X) < 0.01f && std::abs(out.back().Y - p.Y) < 0.01f) return;
    out.push_back(p);
}

double MoveLength(const Sequence& move) {
    double total = 0.0;
    for (size_t k = 1; k < move.Points.size(); ++k)
        total += Distance(PointOf(move.Points[k - 1]), PointOf(move.Points[k]));
    return total;
}

} // namespace

// --- The obstacles ---

PieceObstacles::PieceObstacles(const std::vector<Sequence>& outlines, std::vector<Piece> pieces, float growth,
                               const TravelZone& zone)
    : pieces_(std::move(pieces)), pieceOf_(outlines.size(), 0), zx0_(zone.TravelMargin), zx1_(zone.TravelX),
      zy0_(zone.TravelBottom), zy1_(zone.TravelY - zone.TravelMargin) {
    const double r = std::max(0.05, static_cast<double>(growth));
    outer_.resize(pieces_.size());
    double sizes = 0.0;
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    std::vector<std::vector<int>> pieceNodes(pieces_.size());
    for (size_t k = 0; k < pieces_.size(); ++k) {
        pieceOf_[pieces_[k].Outer] = k;
        for (size_t inner : pieces_[k].Inner) pieceOf_[inner] = k;
        Outline& o = outer_[k];
        o.Points = Ring(outlines[pieces_[k].Outer].Points);
        o.MinX = o.MinY = std::numeric_limits<double>::max();
        o.MaxX = o.MaxY = std::numeric_limits<double>::lowest();
        for (const PlanePoint& p : o.Points) {
            o.MinX = std::min(o.MinX, p.X);
            o.MinY = std::min(o.MinY, p.Y);
            o.MaxX = std::max(o.MaxX, p.X);
            o.MaxY = std::max(o.MaxY, p.Y);
        }
        if (o.Points.empty()) o.MinX = o.MinY = o.MaxX = o.MaxY = 0.0;
        sizes += std::max(o.MaxX - o.MinX, o.MaxY - o.MinY);
        minX = std::min(minX, o.MinX);
        minY = std::min(minY, o.MinY);
        maxX = std::max(maxX, o.MaxX);
        maxY = std::max(maxY, o.MaxY);

        // The corners a link may turn at: the outward corners of the outline,
        // thinned to half the growth, moved out by the growth.
        if (o.Points.size() < 3) continue;
        std::vector<ExchangePoint> thin;
        thin.reserve(o.Points.size() + 1);
        for (const PlanePoint& p : o.Points) {
            ExchangePoint e;
            e.X = static_cast<float>(p.X);
            e.Y = static_cast<float>(p.Y);
            thin.push_back(e);
        }
        thin.push_back(thin.front());
        thin.resize(static_cast<size_t>(SimplifySequence(thin, static_cast<float>(r / 2.0))));
        if (thin.size() > 1) thin.pop_back();
        std::vector<PlanePoint> corners;
        for (const ExchangePoint& e : thin) corners.push_back({e.X, e.Y});
        if (corners.size() < 3) {
            // Too small to keep its shape: its box's corners.
            corners = {{o.MinX, o.MinY}, {o.MaxX, o.MinY}, {o.MaxX, o.MaxY}, {o.MinX, o.MaxY}};
        }
        const double turn = SignedArea(corners) >= 0.0 ? 1.0 : -1.0;
        const size_t m = corners.size();
        for (size_t i = 0; i < m; ++i) {
            const PlanePoint a = corners[(i + m - 1) % m], b = corners[i], c = corners[(i + 1) % m];
            if (turn * Cross(a, b, c) <= 0.0) continue;  // an inward corner: no shortest way turns there
            const double l1 = Distance(a, b), l2 = Distance(b, c);
            if (l1 <= 0.0 || l2 <= 0.0) continue;
            // Outward normals of the two sides.
            const PlanePoint n1{turn * (b.Y - a.Y) / l1, -turn * (b.X - a.X) / l1};
            const PlanePoint n2{turn * (c.Y - b.Y) / l2, -turn * (c.X - b.X) / l2};
            const PlanePoint sum{n1.X + n2.X, n1.Y + n2.Y};
            const double s2 = sum.X * sum.X + sum.Y * sum.Y;
            auto add = [&](PlanePoint p) {
                pieceNodes[k].push_back(static_cast<int>(nodes_.size()));
                nodes_.push_back(p);
                nodePiece_.push_back(static_cast<int>(k));
            };
            if (s2 > 0.5) {
                add({b.X + r * 2.0 * sum.X / s2, b.Y + r * 2.0 * sum.Y / s2});
            } else {
                // A sharp spike: a corner on each side of it instead of a far mitre.
                add({b.X + r * n1.X * 1.5, b.Y + r * n1.Y * 1.5});
                add({b.X + r * n2.X * 1.5, b.Y + r * n2.Y * 1.5});
                const double s = std::sqrt(s2);
                if (s > 1e-9) add({b.X + r * 1.5 * sum.X / s, b.Y + r * 1.5 * sum.Y / s});
            }
        }
    }
    if (pieces_.empty()) return;
    cell_ = std::max(sizes / static_cast<double>(pieces_.size()), 4.0 * r);
    gridX0_ = minX - cell_;
    gridY0_ = minY - cell_;
    columns_ = std::max(1, static_cast<int>((maxX - gridX0_) / cell_) + 2);
    rows_ = std::max(1, static_cast<int>((maxY - gridY0_) / cell_) + 2);
    // A project spread over a huge area with tiny pieces keeps a bounded grid.
    while (static_cast<double>(columns_) * rows_ > 1e6) {
        cell_ *= 2.0;
        columns_ = std::max(1, static_cast<int>((maxX - gridX0_) / cell_) + 2);
        rows_ = std::max(1, static_cast<int>((maxY - gridY0_) / cell_) + 2);
    }
    cells_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), {});
    for (size_t k = 0; k < outer_.size(); ++k) {
        const Outline& o = outer_[k];
        const int c0 = static_cast<int>((o.MinX - gridX0_) / cell_), c1 = static_cast<int>((o.MaxX - gridX0_) / cell_);
        const int r0 = static_cast<int>((o.MinY - gridY0_) / cell_), r1 = static_cast<int>((o.MaxY - gridY0_) / cell_);
        for (int row = r0; row <= r1; ++row)
            for (int col = c0; col <= c1; ++col)
                cells_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(col)].push_back(
                    static_cast<int>(k));
    }
    stamp_.assign(pieces_.size(), 0);

    // Corners inside a piece (where two pieces are closer than the growth) or
    // out of the wire's reach are no places to turn at.
    const double zx0 = zx0_, zx1 = zx1_, zy0 = zy0_, zy1 = zy1_;
    std::vector<PlanePoint> kept;
    std::vector<int> keptPiece;
    std::vector<int> near;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        // Beyond the travel's edge: on it instead.
        const PlanePoint p{std::clamp(nodes_[i].X, zx0, zx1), std::clamp(nodes_[i].Y, zy0, zy1)};
        PiecesNear(p.X, p.Y, p.X, p.Y, near);
        bool free = true;
        for (int k : near) {
            const Outline& o = outer_[static_cast<size_t>(k)];
            if (p.X < o.MinX || p.X > o.MaxX || p.Y < o.MinY || p.Y > o.MaxY) continue;
            if (Inside(o.Points, p) || OnOutline(o.Points, p)) {
                free = false;
                break;
            }
        }
        if (!free) continue;
        kept.push_back(p);
        keptPiece.push_back(nodePiece_[i]);
    }
    nodes_ = std::move(kept);
    nodePiece_ = std::move(keptPiece);
}

bool PieceObstacles::OnTravelEdge(PlanePoint a, PlanePoint b) const {
    auto same = [](double p, double q) { return std::abs(p - q) < Touch; };
    return (same(a.X, zx0_) && same(b.X, zx0_)) || (same(a.X, zx1_) && same(b.X, zx1_)) ||
           (same(a.Y, zy0_) && same(b.Y, zy0_)) || (same(a.Y, zy1_) && same(b.Y, zy1_));
}

void PieceObstacles::PiecesNear(double minX, double minY, double maxX, double maxY, std::vector<int>& out) const {
    out.clear();
    if (cells_.empty()) return;
    ++stampNow_;
    auto column = [&](double x) { return std::clamp(static_cast<int>((x - gridX0_) / cell_), 0, columns_ - 1); };
    auto row = [&](double y) { return std::clamp(static_cast<int>((y - gridY0_) / cell_), 0, rows_ - 1); };
    const int c0 = column(minX), c1 = column(maxX), r0 = row(minY), r1 = row(maxY);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            for (int k : cells_[static_cast<size_t>(r) * static_cast<size_t>(columns_) + static_cast<size_t>(c)]) {
                if (stamp_[static_cast<size_t>(k)] == stampNow_) continue;
                stamp_[static_cast<size_t>(k)] = stampNow_;
                out.push_back(k);
            }
}

bool PieceObstacles::SegmentMeets(const Outline& o, PlanePoint u, PlanePoint v, bool strict, PlanePoint& at) const {
    const double sx0 = std::min(u.X, v.X), sx1 = std::max(u.X, v.X);
    const double sy0 = std::min(u.Y, v.Y), sy1 = std::max(u.Y, v.Y);
    if (sx1 < o.MinX - Touch || sx0 > o.MaxX + Touch || sy1 < o.MinY - Touch || sy0 > o.MaxY + Touch) return false;
    const size_t n = o.Points.size();
    if (n < 3) return false;
    const double length = Distance(u, v);
    if (length <= 0.0) return false;
    // Where the move meets the outline without going through it (at a
    // vertex, along a side, at its own ends), as parts of its length.
    thread_local std::vector<double> touches;
    touches.clear();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const PlanePoint& a = o.Points[j];
        const PlanePoint& b = o.Points[i];
        if (std::max(a.X, b.X) < sx0 - Touch || std::min(a.X, b.X) > sx1 + Touch ||
            std::max(a.Y, b.Y) < sy0 - Touch || std::min(a.Y, b.Y) > sy1 + Touch)
            continue;
        PlanePoint p;
        const int met = Meet(u, v, a, b, p);
        if (met == 0) continue;
        if (met == 1) {
            at = p;
            return true;
        }
        auto along = [&](PlanePoint q) {
            return ((q.X - u.X) * (v.X - u.X) + (q.Y - u.Y) * (v.Y - u.Y)) / (length * length);
        };
        touches.push_back(std::clamp(along(p), 0.0, 1.0));
        if (std::abs(Cross(u, v, a)) <= 1e-7 * length && std::abs(Cross(u, v, b)) <= 1e-7 * length) {
            // Along a side: both ends of the overlap. A link keeps off the
            // outlines altogether (that side would be cut twice).
            const double ta = along(a), tb = along(b);
            const double overlap = std::min(std::max(ta, tb), 1.0) - std::max(std::min(ta, tb), 0.0);
            // Leaving or reaching a piece along its own side, at the move's
            // ends, is the only way out where it touches the travel's edge.
            const bool atEnd = std::min(ta, tb) <= 1e-9 || std::max(ta, tb) >= 1.0 - 1e-9;
            if (strict && overlap * length > Touch && !(atEnd && OnTravelEdge(a, b))) {
                at = p;
                return true;
            }
            touches.push_back(std::clamp(ta, 0.0, 1.0));
            touches.push_back(std::clamp(tb, 0.0, 1.0));
        }
    }
    // Between two touches the move is wholly inside or wholly outside.
    touches.push_back(0.0);
    touches.push_back(1.0);
    std::sort(touches.begin(), touches.end());
    for (size_t k = 0; k + 1 < touches.size(); ++k) {
        if (touches[k + 1] - touches[k] < 1e-9) continue;
        const double t = (touches[k] + touches[k + 1]) / 2.0;
        const PlanePoint middle{u.X + t * (v.X - u.X), u.Y + t * (v.Y - u.Y)};
        if (middle.X < o.MinX || middle.X > o.MaxX || middle.Y < o.MinY || middle.Y > o.MaxY) continue;
        if (Inside(o.Points, middle) && !OnOutline(o.Points, middle)) {
            at = {u.X + touches[k] * (v.X - u.X), u.Y + touches[k] * (v.Y - u.Y)};
            return true;
        }
    }
    return false;
}

bool PieceObstacles::Clear(PlanePoint u, PlanePoint v, int* crossed, PlanePoint* at, bool strict) const {
    thread_local std::vector<int> near;
    PiecesNear(std::min(u.X, v.X), std::min(u.Y, v.Y), std::max(u.X, v.X), std::max(u.Y, v.Y), near);
    for (int k : near) {
        PlanePoint p;
        if (SegmentMeets(outer_[static_cast<size_t>(k)], u, v, strict, p)) {
            if (crossed) *crossed = k;
            if (at) *at = p;
            return false;
        }
    }
    return true;
}

void PieceObstacles::Crossed(PlanePoint u, PlanePoint v, std::vector<int>& pieces,
                             std::vector<PlanePoint>& where) const {
    std::vector<int> near;
    PiecesNear(std::min(u.X, v.X), std::min(u.Y, v.Y), std::max(u.X, v.X), std::max(u.Y, v.Y), near);
    std::sort(near.begin(), near.end());
    for (int k : near) {
        PlanePoint p;
        if (SegmentMeets(outer_[static_cast<size_t>(k)], u, v, false, p)) {
            pieces.push_back(k);
            where.push_back(p);
        }
    }
}

std::vector<PlanePoint> PieceObstacles::Search(PlanePoint u, PlanePoint v, const std::vector<int>& nodes) const {
    // Lazy A* over the corners: a corner's visibility is tested only when it
    // would shorten the way found to it so far.
    const size_t n = nodes.size() + 2;  // 0: u, 1: v
    auto at = [&](size_t i) { return i == 0 ? u : i == 1 ? v : nodes_[static_cast<size_t>(nodes[i - 2])]; };
    std::vector<double> g(n, std::numeric_limits<double>::infinity());
    std::vector<size_t> previous(n, SIZE_MAX);
    std::vector<char> done(n, 0);
    using Entry = std::pair<double, size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    g[0] = 0.0;
    open.push({Distance(u, v), 0});
    // A way around a few pieces turns at a few corners: a search that has
    // settled this many without reaching the end finds none worth its time.
    constexpr int MostSettled = 600;
    int settled = 0;
    while (!open.empty()) {
        const auto [f, i] = open.top();
        open.pop();
        if (done[i]) continue;
        done[i] = 1;
        if (i == 1 || ++settled > MostSettled) break;
        const PlanePoint p = at(i);
        for (size_t j = 1; j < n; ++j) {
            if (done[j] || j == i) continue;
            const PlanePoint q = at(j);
            const double through = g[i] + Distance(p, q);
            if (through >= g[j] || through + Distance(q, v) >= g[1]) continue;
            if (!Clear(p, q, nullptr, nullptr, true)) continue;
            g[j] = through;
            previous[j] = i;
            open.push({through + Distance(q, v), j});
        }
    }
    std::vector<PlanePoint> bends;
    if (previous[1] == SIZE_MAX) return bends;
    for (size_t i = previous[1]; i != 0; i = previous[i]) bends.push_back(at(i));
    std::reverse(bends.begin(), bends.end());
    return bends;
}

std::vector<PlanePoint> PieceObstacles::Route(PlanePoint u, int fromPiece, PlanePoint v, int toPiece) const {
    if (Clear(u, v, nullptr, nullptr, true)) return {};
    // First among the pieces around the two ends, then, when they leave no
    // way, among all of them.
    double reach = Distance(u, v) / 2.0;
    for (int k : {fromPiece, toPiece}) {
        if (k < 0) continue;
        const Outline& o = outer_[static_cast<size_t>(k)];
        reach = std::max(reach, std::max(o.MaxX - o.MinX, o.MaxY - o.MinY));
    }
    reach += 3.0 * cell_ / 4.0;
    std::vector<int> near;
    PiecesNear(std::min(u.X, v.X) - reach, std::min(u.Y, v.Y) - reach, std::max(u.X, v.X) + reach,
               std::max(u.Y, v.Y) + reach, near);
    std::vector<char> wanted(pieces_.size(), 0);
    for (int k : near) wanted[static_cast<size_t>(k)] = 1;
    std::vector<int> local;
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (wanted[static_cast<size_t>(nodePiece_[i])]) local.push_back(static_cast<int>(i));
    std::vector<PlanePoint> bends = Search(u, v, local);
    if (!bends.empty() || local.size() == nodes_.size()) return bends;
    constexpr size_t MostCorners = 3000;  // beyond this a full search costs more than the warning saves
    if (nodes_.size() > MostCorners) return {};
    std::vector<int> all(nodes_.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    return Search(u, v, all);
}

// --- Joining the project ---

namespace {

struct Slit {
    size_t Edge = 0;  // the inner ring's edge from point Edge to the next
    double T = 0.0;   // where on it
    PlanePoint At;
};

PlanePoint ClosestOn(PlanePoint a, PlanePoint b, PlanePoint p, double& t) {
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double l2 = dx * dx + dy * dy;
    t = l2 > 0.0 ? std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / l2, 0.0, 1.0) : 0.0;
    return {a.X + t * dx, a.Y + t * dy};
}

// Whether the slit from the piece's start to a point of one of its inner
// outlines meets no outline of the piece on the way.
bool SlitClear(PlanePoint from, PlanePoint to, const std::vector<std::vector<PlanePoint>>& rings, size_t target) {
    for (size_t r = 0; r < rings.size(); ++r) {
        const std::vector<PlanePoint>& ring = rings[r];
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            PlanePoint p;
            if (!Meet(from, to, ring[j], ring[i], p)) continue;
            if (r == 0 && Distance(p, from) < Touch) continue;       // leaving the outer outline at the start
            if (r == target && Distance(p, to) < Touch) continue;  // arriving on its own inner outline
            return false;
        }
    }
    // It runs inside the outer outline, not out of it and back.
    const PlanePoint middle{(from.X + to.X) / 2.0, (from.Y + to.Y) / 2.0};
    return Distance(from, to) < Touch || Inside(rings[0], middle);
}

// The shortest straight slit from the piece's start to its inner outline
// rings[target] that meets nothing else; the nearest point when none does.
Slit ChooseSlit(PlanePoint from, const std::vector<std::vector<PlanePoint>>& rings, size_t target) {
    const std::vector<PlanePoint>& ring = rings[target];
    std::vector<std::pair<double, Slit>> candidates;
    candidates.reserve(ring.size());
    for (size_t i = 0; i < ring.size(); ++i) {
        Slit s;
        s.Edge = i;
        s.At = ClosestOn(ring[i], ring[(i + 1) % ring.size()], from, s.T);
        candidates.push_back({Distance(from, s.At), s});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [length, slit] : candidates)
        if (SlitClear(from, slit.At, rings, target)) return slit;
    return candidates.front().second;
}

// The inner ring cut from the slit's end round to it again.
void AppendInner(std::vector<SequencePoint>& out, const std::vector<PlanePoint>& ring, const Slit& slit) {
    const size_t m = ring.size();
    size_t first = (slit.Edge + 1) % m;  // the first ring point after the slit's end
    PlanePoint start = slit.At;
    if (slit.T <= 1e-9) {
        start = ring[slit.Edge];
    } else if (slit.T >= 1.0 - 1e-9) {
        start = ring[first];
        first = (first + 1) % m;
    }
    Append(out, Fresh(start));
    const size_t startIndex = (first + m - 1) % m;
    for (size_t k = 0; k < m; ++k) {
        const size_t i = (first + k) % m;
        if (i == startIndex && (slit.T <= 1e-9 || slit.T >= 1.0 - 1e-9)) continue;
        Append(out, Fresh(ring[i]));
    }
    Append(out, Fresh(start));
}

} // namespace

AroundJoin JoinAroundPieces(const Project& project, const PieceObstacles& obstacles, const TravelZone& zone) {
    AroundJoin out;
    const std::vector<Sequence>& outlines = project.ProjectSequences;
    const std::vector<Piece>& all = obstacles.Pieces();
    // The pieces with something to cut, and their numbers among all.
    std::vector<Piece> pieces;
    std::vector<size_t> number;
    for (size_t k = 0; k < all.size(); ++k) {
        if (outlines[all[k].Outer].Points.empty()) continue;
        pieces.push_back(all[k]);
        number.push_back(k);
    }
    const size_t n = pieces.size();
    if (n == 0) return out;
    std::vector<PlanePoint> starts(n), ends(n);
    for (size_t k = 0; k < n; ++k) {
        const std::vector<SequencePoint>& points = outlines[pieces[k].Outer].Points;
        starts[k] = PointOf(points.front());
        ends[k] = PointOf(points.back());
    }
    // The first and last pieces are priced by the routes of the project's entry and exit.
    auto moveLengths = [&](PlanePoint p) {
        Sequence one, entry, exit;
        one.Points = {Fresh(p)};
        BuildEntryExit(one, project.EntryType, project.ExitType, project.BlockWidth, zone, entry, exit);
        return std::pair{MoveLength(entry), MoveLength(exit)};
    };
    const EndCost entryCost = [&](PlanePoint p) { return moveLengths(p).first; };
    const EndCost exitCost = [&](PlanePoint p) { return moveLengths(p).second; };
    std::vector<size_t> order = OrderPieces(starts, ends, entryCost, exitCost);

    std::vector<std::vector<PlanePoint>> routes(n > 0 ? n - 1 : 0);
    auto routeAll = [&](const std::vector<size_t>& o) {
        double total = entryCost(starts[o.front()]) + exitCost(ends[o.back()]);
        for (size_t k = 0; k + 1 < o.size(); ++k) {
            routes[k] = obstacles.Route(ends[o[k]], static_cast<int>(number[o[k]]), starts[o[k + 1]],
                                        static_cast<int>(number[o[k + 1]]));
            PlanePoint at = ends[o[k]];
            for (const PlanePoint& b : routes[k]) total += Distance(at, b), at = b;
            total += Distance(at, starts[o[k + 1]]);
        }
        return total;
    };
    const double routed = routeAll(order);
    // The project's own order, when its straight links already keep out of
    // every piece and are shorter, stays.
    std::vector<size_t> drawn(n);
    for (size_t k = 0; k < n; ++k) drawn[k] = k;
    if (drawn != order && OrderLength(drawn, starts, ends, entryCost, exitCost) < routed) {
        bool clear = true;
        for (size_t k = 0; clear && k + 1 < n; ++k)
            clear = obstacles.Clear(ends[k], starts[k + 1], nullptr, nullptr, true);
        if (clear) {
            order = drawn;
            for (auto& r : routes) r.clear();
        }
    }

    for (size_t step = 0; step < n; ++step) {
        const size_t k = order[step];
        const Piece& piece = pieces[k];
        const std::vector<SequencePoint> outer = RunOuterWay(outlines[piece.Outer].Points);
        const PlanePoint start = PointOf(outer.front());
        Append(out.Points, outer.front());
        if (!piece.Inner.empty()) {
            std::vector<std::vector<PlanePoint>> rings;
            rings.push_back(Ring(outer));
            for (size_t inner : piece.Inner) rings.push_back(RunInnerWay(Ring(outlines[inner].Points)));
            for (size_t r = 1; r < rings.size(); ++r) {
                if (rings[r].empty()) continue;
                if (rings[r].size() == 1) {
                    Append(out.Points, Fresh(rings[r][0]));
                } else {
                    AppendInner(out.Points, rings[r], ChooseSlit(start, rings, r));
                }
                Append(out.Points, outer.front());
            }
        }
        for (const SequencePoint& p : outer) Append(out.Points, MakePoint(p.X, p.Y));
        if (step + 1 < n) {
            PathLeg leg;
            leg.From = static_cast<int>(number[k]) + 1;
            leg.To = static_cast<int>(number[order[step + 1]]) + 1;
            leg.Points.push_back(MakePoint(outer.back().X, outer.back().Y));
            for (const PlanePoint& b : routes[step]) {
                leg.Points.push_back(Fresh(b));
                Append(out.Points, Fresh(b));
            }
            const std::vector<SequencePoint>& next = outlines[pieces[order[step + 1]].Outer].Points;
            leg.Points.push_back(MakePoint(next.front().X, next.front().Y));
            out.Links.push_back(std::move(leg));
        }
    }
    out.FirstPiece = static_cast<int>(number[order.front()]) + 1;
    out.LastPiece = static_cast<int>(number[order.back()]) + 1;
    return out;
}

std::vector<PathLeg> AsDrawnLinks(const Project& project, const PieceObstacles& obstacles) {
    std::vector<PathLeg> legs;
    const std::vector<Sequence>& outlines = project.ProjectSequences;
    const std::vector<size_t>& pieceOf = obstacles.PieceOfOutline();
    size_t previous = outlines.size();
    for (size_t k = 0; k < outlines.size(); ++k) {
        if (outlines[k].Points.empty()) continue;
        if (previous < outlines.size() && pieceOf[previous] != pieceOf[k]) {
            PathLeg leg;
            leg.From = static_cast<int>(pieceOf[previous]) + 1;
            leg.To = static_cast<int>(pieceOf[k]) + 1;
            const SequencePoint& a = outlines[previous].Points.back();
            const SequencePoint& b = outlines[k].Points.front();
            leg.Points = {MakePoint(a.X, a.Y), MakePoint(b.X, b.Y)};
            legs.push_back(std::move(leg));
        }
        previous = k;
    }
    return legs;
}

void BendAroundPieces(Sequence& move, int fromPiece, int toPiece, const PieceObstacles& obstacles) {
    if (move.Points.size() < 2) return;
    std::vector<SequencePoint> bent;
    bent.push_back(move.Points.front());
    const size_t last = move.Points.size() - 1;
    for (size_t i = 0; i < last; ++i) {
        const PlanePoint a = PointOf(move.Points[i]), b = PointOf(move.Points[i + 1]);
        const int from = i == 0 ? fromPiece : -1;
        const int to = i + 1 == last ? toPiece : -1;
        for (const PlanePoint& p : obstacles.Route(a, from, b, to)) Append(bent, Fresh(p));
        bent.push_back(move.Points[i + 1]);
    }
    if (bent.size() == move.Points.size()) return;
    move.Points = std::move(bent);
    RecomputeBounds(move);
}

std::vector<LinkCrossing> FindCrossings(const std::vector<PathLeg>& legs, const PieceObstacles& obstacles) {
    std::vector<LinkCrossing> out;
    std::vector<int> crossed;
    std::vector<PlanePoint> where;
    for (const PathLeg& leg : legs) {
        if (leg.From != 0 && leg.From == leg.To) continue;
        std::vector<char> seen(obstacles.Pieces().size(), 0);
        for (size_t i = 0; i + 1 < leg.Points.size(); ++i) {
            crossed.clear();
            where.clear();
            obstacles.Crossed(PointOf(leg.Points[i]), PointOf(leg.Points[i + 1]), crossed, where);
            for (size_t c = 0; c < crossed.size(); ++c) {
                if (seen[static_cast<size_t>(crossed[c])]) continue;
                seen[static_cast<size_t>(crossed[c])] = 1;
                LinkCrossing x;
                x.From = leg.From;
                x.To = leg.To;
                x.Crosses = crossed[c] + 1;
                x.Leg = leg.Points;
                x.X = static_cast<float>(where[c].X);
                x.Y = static_cast<float>(where[c].Y);
                out.push_back(std::move(x));
            }
        }
    }
    return out;
}

} // namespace plz
