/*
 * Traces small grids, some drawn as text and some random, and checks the outlines, their row runs
 * and the grid left behind. An outline runs counter-clockwise along pixel edges, and its points
 * note the direction of the move that reached them; pairing up moves with down moves gives the
 * runs of pixels it encloses. Those runs are then erased or inverted in the grid, which decides
 * whether holes come back as outlines of their own. The last tests call pairing and erasing
 * directly on hand-made outlines.
 */
#include <gtest/gtest.h>

#include <random>

#include "VectoriseTestSupport.h"
#include "vectorise/ContourTracing.h"

namespace plz {
namespace {

using test::GridFromText;

std::vector<std::pair<float, float>> Corners(const TracedContour& outline) {
    std::vector<std::pair<float, float>> corners;
    for (const TracedPoint& p : outline.Points) corners.emplace_back(p.X, p.Y);
    return corners;
}

TEST(TrouverContours, OneBlackPixelGivesTheFivePointSquare) {
    BlackWhiteGrid grid(5, 4);
    grid.At(3, 2) = 1;
    const TraceResult result = TrouverContours(grid, InnerOutlines::Remove);
    ASSERT_EQ(result.TracedCount(), 1);
    const TracedContour& outline = result.Contours[0];
    const std::vector<std::pair<float, float>> expected{{3, 2}, {4, 2}, {4, 3}, {3, 3}, {3, 2}};
    EXPECT_EQ(Corners(outline), expected);
    std::vector<int> directions;
    for (const TracedPoint& p : outline.Points) directions.push_back(p.Direction);
    // Directions are 0 right, 1 up, 2 left and 3 down; the starting point has no move behind it
    // and carries 0.
    EXPECT_EQ(directions, (std::vector<int>{0, 0, 1, 2, 3}));
    // Row 2 from column 3 up to but not including 4, taken from the down move at x = 3 and the up
    // move at x = 4.
    EXPECT_EQ(outline.Runs, (std::vector<ContourRun>{{2, 3, 4}}));
    EXPECT_EQ(outline.MinX, 3.0f);
    EXPECT_EQ(outline.MaxX, 4.0f);
    EXPECT_EQ(outline.MinY, 2.0f);
    EXPECT_EQ(outline.MaxY, 3.0f);
    EXPECT_EQ(grid.BlackCount(), 0);
}

TEST(TrouverContours, AllWhiteGridGivesNothing) {
    BlackWhiteGrid grid(7, 3);
    EXPECT_EQ(TrouverContours(grid, InnerOutlines::Keep).TracedCount(), 0);
    BlackWhiteGrid empty;
    EXPECT_EQ(TrouverContours(empty, InnerOutlines::Remove).TracedCount(), 0);
}

TEST(TrouverContours, PixelsTouchingAtACornerAreTwoRegions) {
    // The last line of text is row 1 and the first character is column 1, so the lower pixel is at
    // (2, 1). Sharing only a corner does not join pixels, or there would be one outline.
    BlackWhiteGrid grid = GridFromText({
        "#.",
        ".#",
    });
    const TraceResult result = TrouverContours(grid, InnerOutlines::Remove);
    ASSERT_EQ(result.TracedCount(), 2);
    // Scan order: the bottom row first.
    EXPECT_EQ(result.Contours[0].Points.front().X, 2.0f);
    EXPECT_EQ(result.Contours[0].Points.front().Y, 1.0f);
    EXPECT_EQ(result.Contours[1].Points.front().X, 1.0f);
    EXPECT_EQ(result.Contours[1].Points.front().Y, 2.0f);
    for (const TracedContour& outline : result.Contours) EXPECT_EQ(outline.PointCount(), 5);
}

const std::vector<std::string> Ring{
    "#####",
    "#...#",
    "#...#",
    "#####",
};

TEST(TrouverContours, RingGivesOneOutlineWithoutInnerOutlines) {
    BlackWhiteGrid grid = GridFromText(Ring);
    const TraceResult result = TrouverContours(grid, InnerOutlines::Remove);
    ASSERT_EQ(result.TracedCount(), 1);
    EXPECT_EQ(test::SignedArea(result.Contours[0]), 20.0);  // counter-clockwise, hole included
    EXPECT_EQ(grid.BlackCount(), 0);
}

TEST(TrouverContours, RingGivesTheHoleAsASecondCounterClockwiseOutline) {
    BlackWhiteGrid grid = GridFromText(Ring);
    // Keeping inner outlines inverts the ring's filled area after tracing, so the hole's 3 by 2
    // pixels turn black and are traced next. The hole runs the same way round as the ring, so
    // direction does not tell the two apart.
    const TraceResult result = TrouverContours(grid, InnerOutlines::Keep);
    ASSERT_EQ(result.TracedCount(), 2);
    const TracedContour& hole = result.Contours[1];
    EXPECT_EQ(test::SignedArea(hole), 6.0);
    EXPECT_EQ(hole.MinX, 2.0f);
    EXPECT_EQ(hole.MaxX, 5.0f);
    EXPECT_EQ(hole.MinY, 2.0f);
    EXPECT_EQ(hole.MaxY, 4.0f);
    EXPECT_EQ(grid.BlackCount(), 0);
}

TEST(TrouverContours, IslandInAHoleComesBackWithInnerOutlines) {
    const std::vector<std::string> rows{
        "#######",
        "#.....#",
        "#.###.#",
        "#.#.#.#",
        "#.###.#",
        "#.....#",
        "#######",
    };
    BlackWhiteGrid removed = GridFromText(rows);
    EXPECT_EQ(TrouverContours(removed, InnerOutlines::Remove).TracedCount(), 1);

    BlackWhiteGrid kept = GridFromText(rows);
    const TraceResult result = TrouverContours(kept, InnerOutlines::Keep);
    ASSERT_EQ(result.TracedCount(), 4);  // ring, its hole, the inner ring, its hole
    // Areas alternate in sign with nesting depth: 49 - 25 + 9 - 1 = 32, the black pixels of both
    // rings.
    EXPECT_EQ(test::NestedArea(result.Contours, 7), 24.0 + 8.0);
}

TEST(TrouverContours, UShapeHasTwoRunsOnEveryRowThroughBothArms) {
    BlackWhiteGrid grid = GridFromText({
        "##..##",
        "##..##",
        "######",
    });
    const TraceResult result = TrouverContours(grid, InnerOutlines::Remove);
    ASSERT_EQ(result.TracedCount(), 1);
    // Runs come in the order of the outline, not by row, so a sorted copy is compared. In row 2
    // the up move at x = 7 must pair with the down move at 5, not 1, or the gap between the arms
    // would be taken into the run.
    std::vector<ContourRun> runs = result.Contours[0].Runs;
    std::sort(runs.begin(), runs.end(),
              [](const ContourRun& a, const ContourRun& b) { return std::tie(a.Row, a.First) < std::tie(b.Row, b.First); });
    EXPECT_EQ(runs, (std::vector<ContourRun>{{1, 1, 7}, {2, 1, 3}, {2, 5, 7}, {3, 1, 3}, {3, 5, 7}}));
}

// The direct form of the pairing: every up point against every down point.
std::vector<ContourRun> PairByComparingAll(const TracedContour& outline) {
    std::vector<ContourRun> runs;
    // Point 0 is the start, reached by no move of its own, so both loops begin at 1.
    for (size_t i = 1; i < outline.Points.size(); ++i) {
        const TracedPoint& up = outline.Points[i];
        if (up.Direction != 1) continue;
        const TracedPoint* best = nullptr;
        for (size_t k = 1; k < outline.Points.size(); ++k) {
            // A down move ends at the lower edge of its row and an up move at the upper edge, so
            // the two cross the same row when down.Y + 1 equals up.Y. The nearest one to the left
            // is the partner.
            const TracedPoint& down = outline.Points[k];
            if (down.Direction == 3 && down.Y + 1 == up.Y && down.X < up.X && (!best || down.X > best->X)) best = &down;
        }
        if (!best) return {};
        runs.push_back({static_cast<int32_t>(best->Y), static_cast<int32_t>(best->X), static_cast<int32_t>(up.X)});
    }
    return runs;
}

// Random blobs with holes, islands, pinches and corner contacts: the pairing
// gives the runs of the direct form, and with inner outlines the areas,
// counted with signs by nesting depth, add up to the black pixels exactly.
TEST(TrouverContours, RandomGridsPairAsTheDirectFormAndKeepTheBlackArea) {
    // A fixed seed and plain remainders, instead of library distributions, give the same grids on
    // every platform.
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        const int32_t width = 5 + static_cast<int32_t>(random() % 40), height = 5 + static_cast<int32_t>(random() % 30);
        const unsigned density = 30 + random() % 50;
        BlackWhiteGrid grid(width, height);
        for (int32_t y = 1; y <= height; ++y)
            for (int32_t x = 1; x <= width; ++x) grid.At(x, y) = (random() % 100) < density ? 1 : 0;
        const int64_t black = grid.BlackCount();
        // Tracing erases its grid, so each mode works on a copy and black is counted beforehand.
        BlackWhiteGrid keep = grid;

        const TraceResult result = TrouverContours(keep, InnerOutlines::Keep);
        EXPECT_EQ(result.SkippedCount, 0);
        EXPECT_EQ(keep.BlackCount(), 0);
        EXPECT_EQ(test::NestedArea(result.Contours, height), static_cast<double>(black)) << "round " << round;
        for (const TracedContour& outline : result.Contours) {
            // Vectors compare element by element, so the runs must also come in the order of the
            // up points.
            ASSERT_EQ(outline.Runs, PairByComparingAll(outline)) << "round " << round;
            EXPECT_GT(test::SignedArea(outline), 0.0);
            EXPECT_EQ(outline.Points.front().X, outline.Points.back().X);
            EXPECT_EQ(outline.Points.front().Y, outline.Points.back().Y);
        }

        BlackWhiteGrid remove = grid;
        const TraceResult outer = TrouverContours(remove, InnerOutlines::Remove);
        EXPECT_EQ(remove.BlackCount(), 0);
        EXPECT_LE(outer.TracedCount(), result.TracedCount());
        for (const int depth : test::NestingDepths(outer.Contours, height)) EXPECT_EQ(depth, 0);
    }
}

TEST(TrouverContours, BlackOnTheRingIsIgnored) {
    BlackWhiteGrid grid(3, 3);
    // Cells also holds the border round the 3 by 3 pixels; it is blackened too, yet the area must
    // stay 9.
    for (uint8_t& cell : grid.Cells) cell = 1;
    const TraceResult result = TrouverContours(grid, InnerOutlines::Remove);
    ASSERT_EQ(result.TracedCount(), 1);
    EXPECT_EQ(test::SignedArea(result.Contours[0]), 9.0);
}

TracedContour OutlineOf(const std::vector<TracedPoint>& points) {
    TracedContour outline;
    outline.Points = points;
    return outline;
}

TEST(ApparierVecteurs, ReportsUnbalancedAndUnpairableOutlines) {
    // One up move and no down move.
    TracedContour unbalanced = OutlineOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 2}});
    EXPECT_EQ(ApparierVecteurs(unbalanced), PairingResult::CountsDiffer);
    EXPECT_TRUE(unbalanced.Runs.empty());
    // Balanced, but the down point lies right of the up point.
    TracedContour crossed = OutlineOf({{5, 1, 0}, {5, 0, 3}, {2, 0, 2}, {2, 1, 1}, {5, 1, 0}});
    // The down move is at x = 5 and the up move at x = 2 in the same row; a run must start left of
    // its end, so the up move finds no partner.
    EXPECT_EQ(ApparierVecteurs(crossed), PairingResult::NoPartner);
}

TEST(EffacerContour, ClearsOrInvertsTheRuns) {
    TracedContour outline;
    // Columns 1 to 3 of row 2; column 4 is the excluded end. Inverting turns #.# into .#. and
    // leaves column 4 white, which would turn black if the end were included.
    outline.Runs = {{2, 1, 4}};
    BlackWhiteGrid grid = GridFromText({"....", "#.#.", "...."});
    BlackWhiteGrid inverted = grid;
    EffacerContour(outline, grid, InnerOutlines::Remove);
    EXPECT_EQ(grid.BlackCount(), 0);
    EffacerContour(outline, inverted, InnerOutlines::Keep);
    EXPECT_EQ(inverted.At(1, 2), 0);
    EXPECT_EQ(inverted.At(2, 2), 1);
    EXPECT_EQ(inverted.At(3, 2), 0);
    EXPECT_EQ(inverted.At(4, 2), 0);
}

} // namespace
} // namespace plz
