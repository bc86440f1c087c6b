#include "vectorise/ContourTracing.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace plz {

namespace {

// First non-zero cell at or after from, or n. Eight cells at a time: most of
// a drawing is white.
size_t FindBlack(const uint8_t* cells, size_t from, size_t n) {
    size_t i = from;
    while (i < n && (i & 7u) != 0) {
        if (cells[i]) return i;
        ++i;
    }
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, cells + i, sizeof word);
        if (word) break;
    }
    for (; i < n; ++i)
        if (cells[i]) return i;
    return n;
}

// Walks around the region whose first cell in scan order is (x0, y0), black
// kept on the left, from the corner (x0, y0) back to it.
void TraceOutline(const BlackWhiteGrid& grid, int32_t x0, int32_t y0, TracedContour& outline) {
    const std::ptrdiff_t w = grid.Stride();
    // Offsets from the cell whose lower-left corner is the current corner to
    // the two cells ahead (left of travel, right of travel), per direction.
    const std::ptrdiff_t leftAhead[4] = {0, -1, -w - 1, -w};
    const std::ptrdiff_t rightAhead[4] = {-w, 0, -1, -w - 1};
    const std::ptrdiff_t step[4] = {1, w, -1, -w};
    const int32_t stepX[4] = {1, 0, -1, 0};
    const int32_t stepY[4] = {0, 1, 0, -1};

    std::vector<TracedPoint>& points = outline.Points;
    points.clear();
    points.push_back({static_cast<float>(x0), static_cast<float>(y0), 0});
    points.push_back({static_cast<float>(x0 + 1), static_cast<float>(y0), 0});
    int32_t s = x0 + 1, c = y0, d = 0;
    const uint8_t* corner = grid.Cells.data() + grid.Index(s, c);
    while (s != x0 || c != y0) {
        if (!corner[leftAhead[d]])
            d = (d + 1) & 3;  // turn left
        else if (corner[rightAhead[d]])
            d = (d + 3) & 3;  // turn right
        corner += step[d];
        s += stepX[d];
        c += stepY[d];
        points.push_back({static_cast<float>(s), static_cast<float>(c), static_cast<int16_t>(d)});
    }
}

void ComputeBounds(TracedContour& outline) {
    outline.MinX = outline.MaxX = outline.Points.front().X;
    outline.MinY = outline.MaxY = outline.Points.front().Y;
    for (const TracedPoint& p : outline.Points) {
        outline.MinX = std::min(outline.MinX, p.X);
        outline.MaxX = std::max(outline.MaxX, p.X);
        outline.MinY = std::min(outline.MinY, p.Y);
        outline.MaxY = std::max(outline.MaxY, p.Y);
    }
}

// Last resort when an outline cannot be paired: clear its 4-connected region
// so that the scan moves on.
void ClearRegion(BlackWhiteGrid& grid, int32_t x0, int32_t y0) {
    const std::ptrdiff_t w = grid.Stride();
    std::vector<size_t> stack{grid.Index(x0, y0)};
    uint8_t* cells = grid.Cells.data();
    cells[stack.back()] = 0;
    while (!stack.empty()) {
        const size_t i = stack.back();
        stack.pop_back();
        for (std::ptrdiff_t offset : {std::ptrdiff_t{1}, std::ptrdiff_t{-1}, w, -w}) {
            const size_t j = static_cast<size_t>(static_cast<std::ptrdiff_t>(i) + offset);
            if (cells[j]) {
                cells[j] = 0;
                stack.push_back(j);
            }
        }
    }
}

void ClearRing(BlackWhiteGrid& grid) {
    for (int32_t x = 0; x < grid.Stride(); ++x) grid.At(x, 0) = grid.At(x, grid.Height + 1) = 0;
    for (int32_t y = 0; y < grid.Height + 2; ++y) grid.At(0, y) = grid.At(grid.Width + 1, y) = 0;
}

} // namespace

PairingResult ApparierVecteurs(TracedContour& outline) {
    outline.Runs.clear();
    // Down points keyed by (row, x), with their place in the outline so that
    // equal keys keep outline order.
    struct Down {
        uint64_t Key;
        uint32_t Order;
    };
    std::vector<Down> downs;
    size_t upCount = 0;
    const auto key = [](int64_t row, int64_t x) {
        return (static_cast<uint64_t>(row) << 32) | static_cast<uint32_t>(x);
    };
    for (size_t i = 1; i < outline.Points.size(); ++i) {
        const TracedPoint& p = outline.Points[i];
        if (p.Direction == 1) ++upCount;
        if (p.Direction == 3)
            downs.push_back({key(static_cast<int64_t>(p.Y), static_cast<int64_t>(p.X)), static_cast<uint32_t>(i)});
    }
    if (upCount != downs.size()) return PairingResult::CountsDiffer;
    std::sort(downs.begin(), downs.end(),
              [](const Down& a, const Down& b) { return a.Key != b.Key ? a.Key < b.Key : a.Order < b.Order; });
    outline.Runs.reserve(upCount);
    for (size_t i = 1; i < outline.Points.size(); ++i) {
        const TracedPoint& up = outline.Points[i];
        if (up.Direction != 1) continue;
        const int64_t row = static_cast<int64_t>(up.Y) - 1;
        const int64_t xu = static_cast<int64_t>(up.X);
        if (row < 0) return PairingResult::NoPartner;
        // The last down point of this row left of xu: the one just before the
        // first key at or after (row, xu).
        auto it = std::lower_bound(downs.begin(), downs.end(), key(row, xu),
                                   [](const Down& d, uint64_t k) { return d.Key < k; });
        if (it == downs.begin() || ((it - 1)->Key >> 32) != static_cast<uint64_t>(row))
            return PairingResult::NoPartner;
        --it;
        while (it != downs.begin() && (it - 1)->Key == it->Key) --it;
        const int32_t xd = static_cast<int32_t>(it->Key & 0xffffffffu);
        outline.Runs.push_back({static_cast<int32_t>(row), xd, static_cast<int32_t>(xu)});
    }
    return PairingResult::Paired;
}

void EffacerContour(const TracedContour& outline, BlackWhiteGrid& grid, InnerOutlines inner) {
    for (const ContourRun& run : outline.Runs) {
        if (run.Row < 0 || run.Row > grid.Height + 1) continue;
        const int32_t first = std::max(run.First, 0);
        const int32_t end = std::min(run.End, grid.Width + 2);
        if (first >= end) continue;
        uint8_t* cells = &grid.At(first, run.Row);
        if (inner == InnerOutlines::Remove) {
            std::memset(cells, 0, static_cast<size_t>(end - first));
        } else {
            for (int32_t i = 0; i < end - first; ++i) cells[i] ^= 1;
        }
    }
}

TraceResult TrouverContours(BlackWhiteGrid& grid, InnerOutlines inner) {
    TraceResult result;
    if (grid.Width <= 0 || grid.Height <= 0 ||
        grid.Cells.size() != static_cast<size_t>(grid.Stride()) * static_cast<size_t>(grid.Height + 2))
        return result;
    ClearRing(grid);
    // Tracing and clearing take any non-zero cell as black; inverting needs
    // plain 0 and 1, which a caller's grid might not hold.
    if (inner == InnerOutlines::Keep)
        for (uint8_t& cell : grid.Cells) cell = cell ? 1 : 0;

    const size_t n = grid.Cells.size();
    const uint8_t* cells = grid.Cells.data();
    size_t position = 0;
    for (;;) {
        position = FindBlack(cells, position, n);
        if (position == n) break;
        const int32_t x0 = static_cast<int32_t>(position % static_cast<size_t>(grid.Stride()));
        const int32_t y0 = static_cast<int32_t>(position / static_cast<size_t>(grid.Stride()));
        TracedContour outline;
        TraceOutline(grid, x0, y0, outline);
        if (ApparierVecteurs(outline) != PairingResult::Paired) {
            ++result.SkippedCount;
            ClearRegion(grid, x0, y0);
            continue;
        }
        EffacerContour(outline, grid, inner);
        // The first cell always lies in the runs; should it not, the scan
        // would find it again for ever.
        if (grid.Cells[position]) ClearRegion(grid, x0, y0);
        ComputeBounds(outline);
        result.Contours.push_back(std::move(outline));
    }
    return result;
}

} // namespace plz
