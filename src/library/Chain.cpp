// Chaining loose pieces (a CAD outline exported as separate lines and arcs)
// into polylines, in time linear in the number of pieces.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "library/Polylines.h"

namespace plz {
namespace {

// Joins loose pieces end to end, greedily and in index order. ChainPolylines first sets aside
// degenerate pieces and copies closed ones as they are, then grows each remaining piece from its
// tail and afterwards from its head, asking EndIndex for an unused piece that touches. Both share
// the used flags: ChainPolylines sets them, and Find reads them to skip and unlink records, so a
// flag must never go back to 0. The collected links are written out only when both directions are
// finished.
struct EndRecord {
    Point2 At;  // kept here so a search touches one place in memory
    uint32_t Piece;
    uint8_t AtEnd;  // 0: the piece's first point, 1: its last
};

double Distance(Point2 a, Point2 b) { return std::hypot(a.X - b.X, a.Y - b.Y); }
bool Within(Point2 a, Point2 b, double tol) {
    const double dx = a.X - b.X, dy = a.Y - b.Y;
    return dx * dx + dy * dy <= tol * tol;
}

// Piece ends hashed by the grid cell that holds them, one chain of records
// per hash bucket. Cells are 16 tolerances wide, so a point needs the
// neighbouring cells only when it lies within the tolerance of a cell border.
// Records of used pieces are unlinked as searches meet them, so a point where
// many pieces meet is not rescanned.
class EndIndex {
public:
    // The bucket count is a power of two not below the number of ends, so masking can replace a
    // division: 3 open pieces have 6 ends and get 8 buckets, mask 7. With no open piece there is
    // still one empty bucket, which keeps Find valid.
    EndIndex(const PolylineSet& pieces, const std::vector<uint8_t>& open, double tol)
        : pieces_(pieces), tol_(tol), cell_(16.0 * tol) {
        size_t count = 0;
        for (size_t i = 0; i < pieces.Count(); ++i) count += open[i] ? 2 : 0;
        size_t buckets = 1;
        while (buckets < count) buckets <<= 1;
        mask_ = buckets - 1;
        head_.assign(buckets, None);
        records_.reserve(count);
        next_.reserve(count);
        for (size_t i = 0; i < pieces.Count(); ++i) {
            if (!open[i]) continue;
            for (uint8_t end = 0; end < 2; ++end) {
                const Point2 at = EndPoint(i, end);
                int64_t cx, cy;
                if (!CellOf(at, cx, cy)) continue;
                const uint32_t b = Bucket(cx, cy);
                // next_ and records_ grow in step, so one number addresses both; the new record
                // becomes the front of its bucket's chain.
                next_.push_back(head_[b]);
                head_[b] = static_cast<uint32_t>(records_.size());
                records_.push_back({at, static_cast<uint32_t>(i), end});
            }
        }
    }

    Point2 EndPoint(size_t piece, uint8_t end) const {
        return end ? pieces_.Points[pieces_.End(piece) - 1] : pieces_.Points[pieces_.Begin(piece)];
    }

    // The unused piece of lowest index with an end within tol of p; false when none.
    bool Find(Point2 p, const std::vector<uint8_t>& used, uint32_t& piece, uint8_t& end) {
        int64_t cx, cy;
        if (!CellOf(p, cx, cy)) return false;
        // Offset of p inside its cell. With a tolerance of 0.1 the cells are 1.6 wide: X = 1.65
        // lies in cell 1 at offset 0.05, which is under 0.1, so cell 0 is searched as well.
        const double fx = p.X - static_cast<double>(cx) * cell_, fy = p.Y - static_cast<double>(cy) * cell_;
        const int dxs = fx < tol_ ? -1 : (fx > cell_ - tol_ ? 1 : 0);
        const int dys = fy < tol_ ? -1 : (fy > cell_ - tol_ ? 1 : 0);
        uint32_t seen[4];
        int nseen = 0;
        bool found = false;
        for (int dx = 0; dx <= 1; ++dx)
            for (int dy = 0; dy <= 1; ++dy) {
                if ((dx && !dxs) || (dy && !dys)) continue;
                const uint32_t b = Bucket(cx + (dx ? dxs : 0), cy + (dy ? dys : 0));
                // Different cells can hash to the same bucket; its chain is then walked once.
                bool again = false;
                for (int k = 0; k < nseen; ++k) again = again || seen[k] == b;
                if (again) continue;
                seen[nseen++] = b;
                uint32_t previous = None;
                for (uint32_t k = head_[b]; k != None;) {
                    const EndRecord& r = records_[k];
                    const uint32_t following = next_[k];
                    // previous stays where it is, because the record before the removed one now
                    // leads to the following one.
                    if (used[r.Piece]) {
                        (previous == None ? head_[b] : next_[previous]) = following;
                        k = following;
                        continue;
                    }
                    // A bucket can mix records of distant cells, hence the distance test. Taking
                    // the lowest piece number makes the result independent of the order within the
                    // chains.
                    if ((!found || r.Piece < piece) && Within(r.At, p, tol_)) {
                        piece = r.Piece;
                        end = r.AtEnd;
                        found = true;
                    }
                    previous = k;
                    k = following;
                }
            }
        return found;
    }

private:
    bool CellOf(Point2 p, int64_t& cx, int64_t& cy) const {
        const double fx = std::floor(p.X / cell_), fy = std::floor(p.Y / cell_);
        constexpr double limit = 4.0e18;
        // Written as negated comparisons so that NaN is refused too. The limit leaves room below
        // the int64_t maximum for the cast and for the step to a neighbouring cell.
        if (!(std::fabs(fx) < limit) || !(std::fabs(fy) < limit)) return false;
        cx = static_cast<int64_t>(fx);
        cy = static_cast<int64_t>(fy);
        return true;
    }
    uint32_t Bucket(int64_t cx, int64_t cy) const {
        uint64_t h = static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(cy) * 0xC2B2AE3D27D4EB4Full;
        // The mask keeps only low bits, so high bits are folded into them first.
        h ^= h >> 29;
        return static_cast<uint32_t>(h & mask_);
    }

    const PolylineSet& pieces_;
    double tol_, cell_;
    uint64_t mask_ = 0;
    static constexpr uint32_t None = 0xFFFFFFFFu;
    std::vector<EndRecord> records_;
    std::vector<uint32_t> next_, head_;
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
        // Closing takes at least three points; a two-point piece with its ends within the
        // tolerance has no usable length and is dropped instead.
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
            // The end may be off by up to the tolerance; copying the first point makes the loop
            // close exactly.
            out.Points.back() = out.Points[out.Starts.back()];
            continue;
        }
        forward.assign(1, {static_cast<uint32_t>(i), false});
        backward.clear();
        Point2 tail = index.EndPoint(i, 1);
        Point2 head = index.EndPoint(i, 0);
        uint32_t piece = 0;
        uint8_t end = 0;
        // Growth stops as soon as the chain closes on itself, or when nothing touches the tail.
        while (!Within(tail, head, tol) && index.Find(tail, used, piece, end)) {
            used[piece] = 1;
            // A piece met at its last point has to be walked backwards, and the new tail is then
            // its first point.
            forward.push_back({piece, end == 1});
            tail = index.EndPoint(piece, end ? 0 : 1);
        }
        while (!Within(tail, head, tol) && index.Find(head, used, piece, end)) {
            used[piece] = 1;
            // The reverse of the forward case: a piece before the head must end there, so one that
            // touches with its first point is turned round.
            backward.push_back({piece, end == 0});
            head = index.EndPoint(piece, end ? 0 : 1);
        }
        out.StartPolyline();
        bool firstLink = true;
        auto emit = [&](const Link& link) {
            const size_t b = pieces.Begin(link.Piece), e = pieces.End(link.Piece);
            const size_t n = e - b;
            // Later links leave out their first point, which lies within the tolerance of the
            // point already written: two lines give 3 points, not 4.
            for (size_t k = firstLink ? 0 : 1; k < n; ++k) out.Add(pieces.Points[link.Reversed ? e - 1 - k : b + k]);
            firstLink = false;
        };
        // The piece found last lies farthest from the start, so the backward links are written in
        // reverse.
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
