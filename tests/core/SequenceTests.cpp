#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "core/Sequence.h"

namespace plz {
namespace {

// Leaves the bounds unset, so a test that reads them has to call RecomputeBounds first.
Sequence Make(std::initializer_list<std::pair<float, float>> pts) {
    Sequence s;
    for (auto [x, y] : pts) s.Points.push_back({x, y});
    return s;
}

TEST(RecomputeBounds, OnePointAndVerticalLine) {
    // Both Y limits are negative: a box started from zero instead of from the first point would
    // give MaxY 0.
    Sequence one = Make({{3, -2}});
    RecomputeBounds(one);
    EXPECT_EQ(one.MinX, 3);
    EXPECT_EQ(one.MaxX, 3);
    EXPECT_EQ(one.MinY, -2);
    EXPECT_EQ(one.MaxY, -2);
    EXPECT_EQ(one.Width, 0);
    EXPECT_EQ(one.Height, 0);

    Sequence vertical = Make({{5, 1}, {5, 9}, {5, -4}});
    RecomputeBounds(vertical);
    EXPECT_EQ(vertical.Width, 0);
    EXPECT_EQ(vertical.Height, 13);
    EXPECT_EQ(vertical.MinY, -4);
}

TEST(ReversePoints, WholePointsMoveAndBoxStays) {
    Sequence s = Make({{0, 0}, {10, 5}});
    // Marks one point, to show that reversal carries the whole point along and not just its
    // coordinates.
    s.Points[0].LimitCode = 3;
    RecomputeBounds(s);
    ReversePoints(s);
    EXPECT_EQ(s.Points[0].X, 10);
    EXPECT_EQ(s.Points[1].LimitCode, 3);
    EXPECT_EQ(s.MaxX, 10);
    EXPECT_EQ(s.Width, 10);

    Sequence single = Make({{1, 2}});
    ReversePoints(single);
    EXPECT_EQ(single.Points[0].Y, 2);
}

std::vector<ExchangePoint> Points(const std::vector<std::pair<float, float>>& xy) {
    std::vector<ExchangePoint> out;
    for (auto [x, y] : xy) out.push_back({x, y});
    return out;
}

TEST(SimplifySequence, SmallAndStraightAndZigzag) {
    auto three = Points({{0, 0}, {1, 5}, {2, 0}});
    EXPECT_EQ(SimplifySequence(three, 0.1f), 3);

    std::vector<std::pair<float, float>> line;
    // The points lie on y = 2x, so the 98 between the two ends can go.
    for (int k = 0; k < 100; ++k) line.push_back({float(k), float(2 * k)});
    auto straight = Points(line);
    ASSERT_EQ(SimplifySequence(straight, 0.01f), 2);
    EXPECT_EQ(straight[0].X, 0);
    EXPECT_EQ(straight[1].X, 99);

    std::vector<std::pair<float, float>> zig;
    for (int k = 0; k < 20; ++k) zig.push_back({float(k), k % 2 ? 1.0f : 0.0f});
    auto zigzag = Points(zig);
    // Each tooth is 1 high against a tolerance of 0.1, so nothing can be dropped.
    EXPECT_EQ(SimplifySequence(zigzag, 0.1f), 20);
}

// A profile of one point repeated has no size, so it is thinned with no
// tolerance: it once went the direct way, whose windows grew to the whole
// profile. What is kept is that point, from the first to the last.
TEST(SimplifySequence, OnePointRepeatedWithNoToleranceKeepsOnlyThatPoint) {
    for (const float tol : {0.0f, -1.0f}) {
        std::vector<ExchangePoint> pts(200000, ExchangePoint{12.5f, -3.0f});
        const int32_t kept = SimplifySequence(pts, tol);
        ASSERT_GE(kept, 2);
        ASSERT_EQ(pts.size(), size_t(kept));
        for (const ExchangePoint& p : pts) EXPECT_TRUE(p.X == 12.5f && p.Y == -3.0f);
    }
}

// The fast form must keep exactly the points the direct window-growing form keeps.
TEST(SimplifySequence, SameKeptPointsAsTheDirectForm) {
    // A fixed seed repeats the same shapes on each run, so a failing trial number can be found
    // again.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int trial = 0; trial < 3000; ++trial) {
        const int kind = trial % 6;
        const int n = 4 + static_cast<int>(rng() % 300);
        // The exponent runs from -3 to 1, giving tolerances from 0.001 to 10.
        const float tol = std::pow(10.0f, unit(rng) * 2.0f - 1.0f);
        std::vector<ExchangePoint> pts;
        float x = unit(rng) * 100, y = unit(rng) * 100, angle = unit(rng) * 3.14f;
        for (int k = 0; k < n; ++k) {
            switch (kind) {
            case 0:  // straight run
                pts.push_back({x + k * std::cos(angle), y + k * std::sin(angle)});
                break;
            case 1:  // zigzag
                pts.push_back({float(k), (k % 2 ? tol * 1.5f : 0.0f)});
                break;
            case 2:  // noise around a line, close to the tolerance
                pts.push_back({x + k * 0.3f, y + unit(rng) * tol * 1.2f});
                break;
            case 3:  // random walk
                x += unit(rng);
                y += unit(rng);
                pts.push_back({x, y});
                break;
            case 4:  // repeated points and back-tracking
                // Integer division holds X for three points and Y for five, so points 0, 1 and 2
                // coincide. After X reaches 6 it jumps back to 0.
                pts.push_back({float((k / 3) % 7), float((k / 5) % 4)});
                break;
            default:  // gentle arc
                pts.push_back({100 * std::cos(k * 0.01f), 100 * std::sin(k * 0.01f)});
                break;
            }
        }
        auto fast = pts;
        auto reference = pts;
        const int32_t keptFast = SimplifySequence(fast, tol);
        const int32_t keptReference = SimplifySequenceReference(reference, tol);
        ASSERT_EQ(keptFast, keptReference) << "trial " << trial << " kind " << kind;
        for (int32_t k = 0; k < keptFast; ++k) {
            // Exact comparison is right here, since kept points are original points and not
            // computed ones.
            ASSERT_EQ(fast[k].X, reference[k].X) << "trial " << trial;
            ASSERT_EQ(fast[k].Y, reference[k].Y) << "trial " << trial;
        }
    }
}

// Where the quick box cannot settle a window (coordinates metres out, where a
// float's rounding is as large as the tolerance), a long window is cut short
// instead of being re-tested point by point; every dropped point must still
// lie within the tolerance of the kept polyline. The arc bends so that windows
// of over a thousand points are near the tolerance.
TEST(SimplifySequence, LongUnsettledWindowsStillKeepEveryDroppedPointWithinTolerance) {
    const float tol = 0.01f;
    const double radius = 2000.0, step = 0.01;
    std::vector<ExchangePoint> original;
    // The arc is 200 long. A chord c bulges by c*c / (8 * 2000), which reaches 0.01 at about c =
    // 12.6, or some 1260 steps of 0.01.
    for (int k = 0; k < 20000; ++k) {
        const double angle = k * step / radius;
        original.push_back({float(3000.0 + radius * std::cos(angle)), float(3000.0 + radius * std::sin(angle))});
    }
    std::vector<ExchangePoint> pts = original;
    const int32_t kept = SimplifySequence(pts, tol);
    ASSERT_GE(kept, 2);
    EXPECT_EQ(pts.front().X, original.front().X);
    EXPECT_EQ(pts.back().Y, original.back().Y);
    // Walks the originals once, alongside the kept points. Index 0 is the first kept point, so the
    // search starts after it.
    size_t at = 1;
    for (int32_t k = 0; k + 1 < kept; ++k) {
        const ExchangePoint a = pts[size_t(k)], e = pts[size_t(k) + 1];
        for (; at < original.size() && !(original[at].X == e.X && original[at].Y == e.Y); ++at) {
            const ExchangePoint p = original[at];
            const double sx = double(e.X) - a.X, sy = double(e.Y) - a.Y;
            // Clamping the projection measures the distance to the segment, not to its endless
            // line. The 1 percent allowance below covers rounding.
            const double t = std::clamp(((p.X - a.X) * sx + (p.Y - a.Y) * sy) / (sx * sx + sy * sy), 0.0, 1.0);
            ASSERT_LE(std::hypot(a.X + t * sx - p.X, a.Y + t * sy - p.Y), tol * 1.01) << "point " << at;
        }
        ASSERT_LT(at, original.size()) << "kept point " << k + 1 << " is not among the originals in order";
        // Steps past the matched point, which starts the next segment.
        ++at;
    }
}

} // namespace
} // namespace plz
