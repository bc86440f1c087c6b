/*
 * Follows one small drawing from pixels to outlines, then through the two ways of delivering them:
 * a DXF file and the preview of the application state. VectorWork carries the outlines between
 * these steps. Vectorising yields pixel units, and both saving and handing over scale them to
 * millimetres to suit the given travel, so expected values must be taken on the right side of that
 * step.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "VectoriseTestSupport.h"
#include "library/ProfileFiles.h"
#include "vectorise/Vectorise.h"

namespace plz {
namespace {

// Two squares and a ring with a square hole, every side at least 20 pixels,
// on a 100 x 60 picture; the drawing spans x 5 .. 95 and y 4 .. 54 in pixel corners.
PixelImage Drawing() {
    PixelImage picture(100, 60);
    // Right and bottom are exclusive: the first call covers 25 x 25 pixels. Rows count downwards
    // here while outlines count upwards, so row 6 becomes y = 60 - 6 = 54.
    const auto fill = [&](int32_t left, int32_t top, int32_t right, int32_t bottom, Pixel colour) {
        for (int32_t row = top; row < bottom; ++row)
            for (int32_t column = left; column < right; ++column) picture.At(column, row) = colour;
    };
    const Pixel black = MakePixel(0, 0, 0), white = MakePixel(255, 255, 255);
    fill(5, 6, 30, 31, black);
    fill(40, 6, 95, 56, black);
    // The hole must be painted after the black square around it, or it would be filled in again.
    fill(55, 20, 75, 40, white);
    fill(10, 34, 35, 56, black);
    return picture;
}

TEST(VectoriseImage, RunsThresholdTraceAndSmoothing) {
    VectoriseOptions options;
    options.Inner = InnerOutlines::Keep;
    const VectoriseOutcome outcome = VectoriseImage(Drawing(), options);
    ASSERT_EQ(outcome.Status, VectoriseStatus::Done);
    ASSERT_EQ(outcome.Traced.size(), 4u);  // lower square, ring, hole, upper square
    ASSERT_EQ(outcome.Outlines.size(), 4u);
    for (const Sequence& outline : outcome.Outlines) {
        // The first corner is repeated as the last point.
        EXPECT_EQ(outline.PointCount(), 5);  // the four corners, closed
        EXPECT_TRUE(outline.IsClosed());
        // Holes run clockwise too, so direction does not tell them from outer outlines; nesting
        // does.
        EXPECT_LT(test::SignedArea(outline), 0.0);
    }
    options.Inner = InnerOutlines::Remove;
    EXPECT_EQ(VectoriseImage(Drawing(), options).Outlines.size(), 3u);
}

TEST(VectoriseImage, StopsWhenTheProgressSaysSo) {
    const VectoriseOutcome outcome =
        VectoriseImage(Drawing(), VectoriseOptions{}, [](int32_t, int32_t) { return false; });
    EXPECT_EQ(outcome.Status, VectoriseStatus::Cancelled);
    EXPECT_TRUE(outcome.Traced.empty());
}

TEST(SaveOutlinesDxf, WritesOnePolylinePerOutlineInMillimetres) {
    VectorWork work;
    work.Take(VectoriseImage(Drawing(), VectoriseOptions{}).Outlines);
    test::TempFolder folder;
    const std::string path = folder.File("contours.dxf");
    ASSERT_EQ(SaveOutlinesDxf(work, path, 304.0f, 266.0f), 1);
    // Saving scaled the outlines inside work itself, which is why the points read back can be
    // compared with them directly.
    EXPECT_TRUE(work.OutlinesInMillimetres);

    std::vector<ExchangePoint> read;
    ASSERT_EQ(LireFichier(read, path), ReadSucceeded);
    // Split the points where the tag changes.
    std::vector<std::vector<ExchangePoint>> polylines;
    for (size_t i = 0; i < read.size(); ++i) {
        // Either tag value changing starts a new polyline; the test for i == 0 opens the first
        // one, so back() always has an element.
        if (i == 0 || read[i].Tag[0] != read[i - 1].Tag[0] || read[i].Tag[1] != read[i - 1].Tag[1]) polylines.emplace_back();
        polylines.back().push_back(read[i]);
    }
    ASSERT_EQ(polylines.size(), work.VectorOutlines.size());
    for (size_t o = 0; o < polylines.size(); ++o) {
        const std::vector<SequencePoint>& expected = work.VectorOutlines[o].Points;
        ASSERT_EQ(polylines[o].size(), expected.size()) << o;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(polylines[o][i].X, expected[i].X, 1e-3) << o << ", " << i;
            EXPECT_NEAR(polylines[o][i].Y, expected[i].Y, 1e-3) << o << ", " << i;
        }
    }
    // 90 wide and 50 high, wider than the travel's proportions: the width decides.
    float minX = 1e9f, maxX = -1e9f;
    for (const Sequence& s : work.VectorOutlines) minX = std::min(minX, s.MinX), maxX = std::max(maxX, s.MaxX);
    // The scale is 290 / 90, about 3.222 mm per pixel, which makes the height about 161.1 mm,
    // within the 266 given.
    EXPECT_FLOAT_EQ(maxX - minX, 290.0f);

    // Nothing to save, or a folder that does not exist: a failure, nothing written.
    VectorWork empty;
    // The folder exists here, so the lack of outlines alone must cause the failure.
    EXPECT_NE(SaveOutlinesDxf(empty, folder.File("empty.dxf"), 304.0f, 266.0f), 1);
    EXPECT_NE(SaveOutlinesDxf(work, folder.File("missing/contours.dxf"), 304.0f, 266.0f), 1);
}

TEST(HandOverOnClose, GivesThePreviewTheOutlinesInMillimetresOnce) {
    AppState state;
    Sequence kept;
    kept.Points.resize(2);
    // One old outline and an unusual scale make it visible whether a hand-over replaced the state
    // or left it alone.
    state.PreviewSequences = {kept};
    state.SourceScale = 3.0f;

    VectorWork nothing;
    EXPECT_FALSE(HandOverOnClose(nothing, state, 304.0f, 266.0f));
    EXPECT_EQ(state.PreviewCount(), 1);
    EXPECT_EQ(state.SourceScale, 3.0f);

    VectorWork work;
    work.Take(VectoriseImage(Drawing(), VectoriseOptions{}).Outlines);
    // Copied first, because the hand-over empties work and the pixel values are needed for the
    // ratio.
    const std::vector<Sequence> pixels = work.VectorOutlines;
    EXPECT_TRUE(HandOverOnClose(work, state, 304.0f, 266.0f));
    ASSERT_EQ(state.PreviewCount(), 3);
    EXPECT_EQ(state.SourceScale, 1.0f);
    EXPECT_EQ(work.VectorOutlineCount(), 0);
    // The drawing starts at x = 5, so the divisor is not zero. The ratio matches only if points
    // are scaled without a shift.
    const float factor = state.PreviewSequences[0].Points[0].X / pixels[0].Points[0].X;
    EXPECT_FLOAT_EQ(factor, 290.0f / 90.0f);
    // The stored bounds must be scaled along with the points, down to the last outline.
    EXPECT_FLOAT_EQ(state.PreviewSequences[2].MaxY, pixels[2].MaxY * factor);
}

} // namespace
} // namespace plz
