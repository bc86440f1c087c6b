// Chaining loose pieces (a CAD outline exported as separate lines and arcs)
// into polylines. Piece ends are sorted by the grid cell of side tol that holds
// them; the ends within tol of a point then lie in the 3 x 3 cells around it,
// found by binary search.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "library/Polylines.h"

namespace plz {
namespace {

struct EndRecord {
    int64_t CellX;
    int64_t CellY;
    uint32_t Piece;
    uint8_t AtEnd;  // 0: the piece's first point, 1: its last
    bool operator<(const EndRecord& o) const {
        if (CellX != o.CellX) return CellX < o.CellX;
        if (CellY != o.CellY) return CellY < o.CellY;
        if (Piece != o.Piece) return Piece < o.Piece;
        return AtEnd < o.AtEnd;
    }
};

bool CellOf(Point2 p, double tol, int64_t& cx, int64_t& cy) {
    const double fx = std::floor(p.X / tol), fy = std::floor(p.Y / tol);
    constexpr double limit = 4.0e18;
    if (!(std::fabs(fx) < limit) || !(std::fabs(fy) < limit)) return false;
    cx = static_cast<int64_t>(fx);
    cy = static_cast<int64_t>(fy);
    return true;
}

double Distance(Point2 a, Point2 b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

class EndIndex {
public:
    EndIndex(const PolylineSet& pieces, const std::vector<uint8_t>& open, double tol) : pieces_(pieces), tol_(tol) {
        for (size_t i = 0; i < pieces.Count(); ++i) {
            if (!open[i]) continue;
            for (uint8_t end = 0; end < 2; ++end) {
                const Point2 p = EndPoint(i, end);
                int64_t cx, cy;
                if (CellOf(p, tol, cx, cy)) records_.push_back({cx, cy, static_cast<uint32_t>(i), end});
            }
        }
        std::sort(records_.begin(), records_.end());
        cursor_.resize(records_.size());
        for (size_t k = 0; k < records_.size(); ++k) cursor_[k] = static_cast<uint32_t>(k);
    }

    Point2 EndPoint(size_t piece, uint8_t end) const {
        return end ? pieces_.Points[pieces_.End(piece) - 1] : pieces_.Points[pieces_.Begin(piece)];
    }

    // The unused piece of lowest index with an end within tol of p; false when none.
    bool Find(Point2 p, const std::vector<uint8_t>& used, uint32_t& piece, uint8_t& end) {
        int64_t cx, cy;
        if (!CellOf(p, tol_, cx, cy)) return false;
        bool found = false;
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy) {
                const EndRecord key{cx + dx, cy + dy, 0, 0};
                auto it = std::lower_bound(records_.begin(), records_.end(), key);
                if (it == records_.end() || it->CellX != key.CellX || it->CellY != key.CellY) continue;
                const size_t first = static_cast<size_t>(it - records_.begin());
                // Used records at the front of a cell are skipped once for all,
                // so a point where many pieces meet is not rescanned each time.
                size_t k = cursor_[first];
                while (k < records_.size() && records_[k].CellX == key.CellX && records_[k].CellY == key.CellY &&
                       used[records_[k].Piece])
                    ++k;
                cursor_[first] = static_cast<uint32_t>(k);
                for (; k < records_.size() && records_[k].CellX == key.CellX && records_[k].CellY == key.CellY; ++k) {
                    const EndRecord& r = records_[k];
                    if (used[r.Piece] || (found && r.Piece >= piece)) continue;
                    if (Distance(EndPoint(r.Piece, r.AtEnd), p) <= tol_) {
                        piece = r.Piece;
                        end = r.AtEnd;
                        found = true;
                    }
                }
            }
        return found;
    }

private:
    const PolylineSet& pieces_;
    double tol_;
    std::vector<EndRecord> records_;
    std::vector<uint32_t> cursor_;
};

struct Link {
    uint32_t Piece;
    bool Reversed;
};

} // namespace

PolylineSet ChainPolylines(const PolylineSet& pieces, double tol) {
    const size_t count = pieces.Count();
    std::vector<uint8_t> open(count, 0), used(count, 0);
    for (size_t i = 0; i < count; ++i) {
        if (pieces.Size(i) < 2) {
            used[i] = 1;
            continue;
        }
        const Point2 a = pieces.Points[pieces.Begin(i)], b = pieces.Points[pieces.End(i) - 1];
        const bool closed = pieces.Size(i) >= 3 && Distance(a, b) <= tol;
        const bool degenerate = pieces.Size(i) == 2 && Distance(a, b) <= tol;
        if (degenerate) used[i] = 1;
        open[i] = !closed && !degenerate;
    }
    EndIndex index(pieces, open, tol);

    PolylineSet out;
    out.Points.reserve(pieces.Points.size());
    std::vector<Link> forward, backward;
    for (size_t i = 0; i < count; ++i) {
        if (used[i]) continue;
        used[i] = 1;
        if (!open[i]) {
            out.StartPolyline();
            for (size_t k = pieces.Begin(i); k < pieces.End(i); ++k) out.Add(pieces.Points[k]);
            out.Points.back() = out.Points[out.Starts.back()];
            continue;
        }
        forward.assign(1, {static_cast<uint32_t>(i), false});
        backward.clear();
        Point2 tail = index.EndPoint(i, 1);
        Point2 head = index.EndPoint(i, 0);
        uint32_t piece;
        uint8_t end;
        while (Distance(tail, head) > tol && index.Find(tail, used, piece, end)) {
            used[piece] = 1;
            forward.push_back({piece, end == 1});
            tail = index.EndPoint(piece, end ? 0 : 1);
        }
        while (Distance(tail, head) > tol && index.Find(head, used, piece, end)) {
            used[piece] = 1;
            backward.push_back({piece, end == 0});
            head = index.EndPoint(piece, end ? 0 : 1);
        }
        out.StartPolyline();
        bool firstLink = true;
        auto emit = [&](const Link& link) {
            const size_t b = pieces.Begin(link.Piece), e = pieces.End(link.Piece);
            const size_t n = e - b;
            for (size_t k = firstLink ? 0 : 1; k < n; ++k) out.Add(pieces.Points[link.Reversed ? e - 1 - k : b + k]);
            firstLink = false;
        };
        for (size_t k = backward.size(); k-- > 0;) emit(backward[k]);
        for (const Link& link : forward) emit(link);
        const size_t start = out.Starts.back();
        if (out.Points.size() - start >= 3 && Distance(out.Points.back(), out.Points[start]) <= tol)
            out.Points.back() = out.Points[start];
    }
    if (pieces.Overflowed()) out.SetOverflow();
    return out;
}

} // namespace plz
