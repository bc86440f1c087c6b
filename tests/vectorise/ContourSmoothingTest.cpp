/*
 * Checks what happens to an outline after tracing: smoothing it into few corners, scaling it to
 * millimetres, tagging its points for exchange, handing it to the preview and fitting it for
 * display. The smoothing tests blacken pixels in a grid and run the tracing first, while the later
 * ones start from hand-made boxes, so most expected coordinates can be worked out on paper.
 * Scaling depends on a flag that travels with the outlines: once it is set, a further call leaves
 * them alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Profiles.h"
#include "VectoriseTestSupport.h"
#include "vectorise/Vectorise.h"

namespace plz {
namespace {

// Reduces an outline to its coordinates, so that a whole outline, including its order and starting
// point, can be compared in one step.
std::vector<std::pair<float, float>> PointsOf(const Sequence& s) {
    std::vector<std::pair<float, float>> points;
    for (const SequencePoint& p : s.Points) points.emplace_back(p.X, p.Y);
    return points;
}

// Traces and then smooths. Inner outlines are removed, so each filled shape must give exactly one
// sequence, which the tests check before they look at its points.
std::vector<Sequence> Smoothed(BlackWhiteGrid grid, int smoothing = DefaultSmoothing) {
    const TraceResult traced = TrouverContours(grid, InnerOutlines::Remove);
    return SmoothOutlines(traced.Contours, smoothing);
}

TEST(SmoothOutlines, SquareBecomesItsCornersFromBottomLeftClockwise) {
    BlackWhiteGrid grid(30, 30);
    for (int32_t y = 4; y < 24; ++y)
        for (int32_t x = 3; x < 23; ++x) grid.At(x, y) = 1;
    const std::vector<Sequence> outlines = Smoothed(grid);
    ASSERT_EQ(outlines.size(), 1u);
    // Pixel x covers x to x + 1, so the black columns 3 to 22 have their edges at 3 and 23, and
    // rows 4 to 23 at 4 and 24. With y pointing up, the order is clockwise; the repeated first
    // point closes the outline.
    const std::vector<std::pair<float, float>> expected{{3, 4}, {3, 24}, {23, 24}, {23, 4}, {3, 4}};
    EXPECT_EQ(PointsOf(outlines[0]), expected);
    EXPECT_EQ(outlines[0].MinX, 3.0f);
    EXPECT_EQ(outlines[0].MaxY, 24.0f);
    EXPECT_EQ(outlines[0].Width, 20.0f);
}

TEST(SmoothOutlines, LongStraightSidesBecomeTheirCorners) {
    // Sides thousands of pixels long, where the chord test takes its shortcut,
    // and one beyond the coordinates it takes it for.
    const struct {
        int32_t x, y, width, height;
    } cases[] = {{5, 2, 2500, 700}, {1, 1, 40, 3000}, {8190, 3, 30, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.x << ", " << c.y);
        BlackWhiteGrid grid(c.x + c.width + 2, c.y + c.height + 2);
        // Fills a whole row at once, which relies on one byte per cell and on the cells of a row
        // lying side by side.
        for (int32_t y = c.y; y < c.y + c.height; ++y)
            std::memset(&grid.At(c.x, y), 1, static_cast<size_t>(c.width));
        const std::vector<Sequence> outlines = Smoothed(grid);
        ASSERT_EQ(outlines.size(), 1u);
        // The third case has to give 8190 to 8220 across and 3 to 23 up. A float holds whole
        // numbers of this size exactly, so the points can be compared without a tolerance.
        const float x0 = static_cast<float>(c.x), y0 = static_cast<float>(c.y);
        const float x1 = x0 + static_cast<float>(c.width), y1 = y0 + static_cast<float>(c.height);
        const std::vector<std::pair<float, float>> expected{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
        EXPECT_EQ(PointsOf(outlines[0]), expected);
    }
}

// A lone pixel must not vanish: it stays an outline, though without sides or area.
TEST(SmoothOutlines, SinglePixelBecomesOnePoint) {
    BlackWhiteGrid grid(4, 4);
    grid.At(2, 2) = 1;
    const std::vector<Sequence> outlines = Smoothed(grid);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0].PointCount(), 1);
}

// A disc: its outline runs clockwise and closed, keeps the disc's area, and
// more smoothing gives fewer, longer sides.
TEST(SmoothOutlines, MoreSmoothingGivesFewerSidesOnACurve) {
    const int32_t size = 160;
    BlackWhiteGrid grid(size, size);
    int64_t black = 0;
    // The centre 80.5 lies midway between 1 and 160, so the disc is symmetrical; it covers columns
    // 11 to 150 and stays clear of the border.
    for (int32_t y = 1; y <= size; ++y)
        for (int32_t x = 1; x <= size; ++x)
            if (std::hypot(x - 80.5, y - 80.5) < 70.0) {
                grid.At(x, y) = 1;
                ++black;
            }
    int32_t previous = 0;
    // The values must run from least to most smoothing, because each result is compared with the
    // one before; previous is 0 only in the first round.
    for (int smoothing : {MinSmoothing, DefaultSmoothing, MaxSmoothing}) {
        const std::vector<Sequence> outlines = Smoothed(grid, smoothing);
        ASSERT_EQ(outlines.size(), 1u);
        const Sequence& disc = outlines[0];
        EXPECT_TRUE(disc.IsClosed());
        EXPECT_LT(test::SignedArea(disc), 0.0);  // clockwise
        // A clockwise outline has a negative area, hence the minus sign. The disc has about 15,400
        // pixels, so 1 % allows a difference of about 154.
        EXPECT_NEAR(-test::SignedArea(disc), static_cast<double>(black), 0.01 * static_cast<double>(black));
        if (previous) {
            EXPECT_LT(disc.PointCount(), previous) << "smoothing " << smoothing;
        }
        previous = disc.PointCount();
    }
}

TEST(VectoriserContour, FewerThanFourPointsStayAsTheyAre) {
    std::vector<ExchangePoint> points(3);
    points[1].X = 5.0f;
    points[2].Y = 7.0f;
    EXPECT_EQ(VectoriserContour(points, SmoothingTolerance, 1.0f), 3);
    EXPECT_EQ(points[1].X, 5.0f);
    EXPECT_EQ(points[2].Y, 7.0f);
}

// A closed rectangle of five points, clockwise from the bottom left. Equal limits make it a line.
Sequence Box(float minX, float minY, float maxX, float maxY) {
    return test::Profile({{minX, minY}, {minX, maxY}, {maxX, maxY}, {maxX, minY}, {minX, minY}});
}

TEST(MettreAEchelle, FitsTheDrawingToTheTravelLessTheMargin) {
    struct Case {
        Sequence drawing;
        float width, height;
    };
    // The travel of 304 x 266 less 14 leaves 290 x 252, and the smaller factor wins. The first
    // box, 200 x 100, could grow by 1.45 or 2.52 and becomes 290 x 145; the second could grow by
    // 5.8 or 2.52 and becomes 126 x 252. A line has no extent on one axis, so the other one
    // decides alone.
    const Case cases[] = {
        {Box(10, 5, 210, 105), 290.0f, 145.0f},  // twice as wide as high: the width decides
        {Box(0, 0, 50, 100), 126.0f, 252.0f},    // higher than wide: the height decides
        {Box(0, 0, 0, 40), 0.0f, 252.0f},        // a vertical line
        {Box(0, 3, 40, 3), 290.0f, 0.0f},        // a horizontal line
    };
    for (const Case& c : cases) {
        std::vector<Sequence> outlines{c.drawing};
        bool inMillimetres = false;
        MettreAEchelle(outlines, inMillimetres, 304.0f, 266.0f);
        EXPECT_TRUE(inMillimetres);
        EXPECT_FLOAT_EQ(outlines[0].Width, c.width);
        EXPECT_FLOAT_EQ(outlines[0].Height, c.height);
    }
    // No translation: the factor applies to the coordinates themselves.
    std::vector<Sequence> outlines{Box(10, 5, 210, 105)};
    bool inMillimetres = false;
    EXPECT_FLOAT_EQ(MettreAEchelle(outlines, inMillimetres, 304.0f, 266.0f), 1.45f);
    EXPECT_FLOAT_EQ(outlines[0].MinX, 14.5f);
    // Once only.
    EXPECT_EQ(MettreAEchelle(outlines, inMillimetres, 304.0f, 266.0f), 1.0f);
    EXPECT_FLOAT_EQ(outlines[0].MinX, 14.5f);
}

TEST(MettreAEchelle, LeavesASinglePointUnscaled) {
    Sequence point;
    point.Points.resize(1);
    point.Points[0].X = 4.0f;
    point.Points[0].Y = 9.0f;
    RecomputeBounds(point);
    std::vector<Sequence> outlines{point, point};
    VectorWork work;
    work.Take(outlines);
    // Two points on the same spot have no extent on either axis, so no factor can be derived. It
    // stays 1, yet the outlines count as converted.
    EXPECT_EQ(work.ScaleToMillimetres(304.0f, 266.0f), 1.0f);
    EXPECT_TRUE(work.OutlinesInMillimetres);
    EXPECT_EQ(work.VectorOutlines[1].Points[0].X, 4.0f);
    EXPECT_EQ(work.VectorOutlines[1].Points[0].Y, 9.0f);
}

TEST(OutlineTag, IsTheNumberCutOrPaddedToTwoCharacters) {
    const std::pair<int32_t, const char*> cases[] = {{1, "1 "}, {9, "9 "}, {12, "12"}, {99, "99"}};
    for (const auto& [number, tag] : cases) {
        // The tag has no terminating zero, so its length of 2 must be given whenever a string is
        // made from it.
        char got[2];
        OutlineTag(number, got);
        EXPECT_EQ(std::string(got, 2), tag) << number;
    }
}

TEST(OutlineTag, NeverRepeatsThePreviousOutlinesTag) {
    char previous[2];
    OutlineTag(1, previous);
    // From 100 on, two characters cannot hold the whole number, so tags do come back. Only
    // neighbours have to differ, because a change of tag is what separates one outline from the
    // next.
    for (int32_t number = 2; number <= 20000; ++number) {
        char tag[2];
        OutlineTag(number, tag);
        ASSERT_NE(std::string(tag, 2), std::string(previous, 2)) << number;
        std::copy(tag, tag + 2, previous);
    }
}

TEST(OutlinesToExchangePoints, TagsEveryPointWithItsOutline) {
    const std::vector<Sequence> outlines{Box(0, 0, 1, 1), Box(5, 5, 6, 6)};
    const std::vector<ExchangePoint> points = OutlinesToExchangePoints(outlines);
    // Five points per box: indexes 0 to 4 belong to the first outline, 5 to 9 to the second.
    ASSERT_EQ(points.size(), 10u);
    EXPECT_EQ(std::string(points[0].Tag, 2), "1 ");
    EXPECT_EQ(std::string(points[4].Tag, 2), "1 ");
    EXPECT_EQ(std::string(points[5].Tag, 2), "2 ");
    EXPECT_EQ(points[5].X, 5.0f);
    EXPECT_EQ(points[6].Y, 6.0f);
    EXPECT_EQ(points[6].Reserved, 0u);
}

TEST(HandOverToPreview, OutlinesBecomeTheUnselectedPreviewAtScaleOne) {
    AppState state;
    // The scale and the selection below start with other values than expected, so the test fails
    // if the hand-over leaves either untouched.
    state.SourceScale = 2.5f;
    std::vector<Sequence> outlines{Box(0, 0, 1, 1), Box(5, 5, 6, 6)};
    outlines[1].Selected = 1;
    HandOverToPreview(state, outlines);
    ASSERT_EQ(state.PreviewCount(), 2);
    EXPECT_EQ(state.PreviewSequences[1].Selected, 0);
    EXPECT_EQ(state.PreviewSequences[1].MaxX, 6.0f);
    EXPECT_EQ(state.SourceScale, 1.0f);
}

TEST(DisplayOutlines, CentresAndFitsInsideAnEightPixelMargin) {
    // The margins leave 200 x 100 of the 216 x 116 area, so the 100 x 50 box is doubled and
    // reaches from 8 to 208 and from 8 to 108.
    const std::vector<Sequence> display = DisplayOutlines({Box(0, 0, 100, 50)}, 216, 116);
    ASSERT_EQ(display.size(), 1u);
    EXPECT_FLOAT_EQ(display[0].MinX, 8.0f);
    EXPECT_FLOAT_EQ(display[0].MaxX, 208.0f);
    EXPECT_FLOAT_EQ(display[0].MinY, 8.0f);
    EXPECT_FLOAT_EQ(display[0].MaxY, 108.0f);
    // A single point sits in the middle.
    Sequence point;
    point.Points.resize(1);
    point.Points[0].X = 7.0f;
    RecomputeBounds(point);
    const std::vector<Sequence> middle = DisplayOutlines({point}, 100, 60);
    EXPECT_FLOAT_EQ(middle[0].Points[0].X, 50.0f);
    EXPECT_FLOAT_EQ(middle[0].Points[0].Y, 30.0f);
}

TEST(FitPicture, ShowsSmallPicturesAsTheyAreAndFitsLargeOnes) {
    EXPECT_EQ(FitPicture(300, 200, 1000, 800), (DisplaySize{300, 200, false}));
    EXPECT_EQ(FitPicture(2000, 1000, 1000, 800), (DisplaySize{1000, 500, true}));
    // The height allows a factor of 0.4 and the width 1, so the smaller one gives 400 x 800.
    EXPECT_EQ(FitPicture(1000, 2000, 1000, 800), (DisplaySize{400, 800, true}));
    // A crop is enlarged as well, unlike a small picture: the width allows a factor of 10 and the
    // height 16, so 10 is used.
    EXPECT_EQ(FitCrop(100, 50, 1000, 800), (DisplaySize{1000, 500, true}));
    EXPECT_EQ(FitCrop(50, 100, 1000, 800), (DisplaySize{400, 800, true}));
}

TEST(VectoriseImage, ReportsAPictureWithoutBlack) {
    // A new PixelImage has no black pixels, so there is nothing to trace; this is reported as a
    // status with an empty list.
    const VectoriseOutcome outcome = VectoriseImage(PixelImage(20, 10), VectoriseOptions{});
    EXPECT_EQ(outcome.Status, VectoriseStatus::NoOutline);
    EXPECT_TRUE(outcome.Outlines.empty());
}

} // namespace
} // namespace plz
