/*
 * Checks the black or white decision for single pixels, then the same decision applied to whole
 * pictures. The picture tests cover both results of SeuillerImage, the bordered grid with its rows
 * counted from the bottom and the display picture with its rows counted from the top. They also
 * pin down the progress callback, whose return value decides whether work goes on, and what
 * happens on cancelling or on a malformed picture.
 */
#include <gtest/gtest.h>

#include "VectoriseTestSupport.h"
#include "vectorise/Threshold.h"

namespace plz {
namespace {

struct LuminanceCase {
    Pixel pixel;
    int threshold;
    bool white;
};

TEST(IsWhitePixel, FollowsTheLuminanceRule) {
    // The worked values follow 0.299 red + 0.587 green + 0.114 blue, and a pixel is white when the
    // sum reaches the threshold. For (0, 72, 24) that is 42.264 + 2.736 = 45, so rounding just
    // below 45 would turn it black.
    const LuminanceCase cases[] = {
        {MakePixel(100, 100, 100), 100, true},   // exactly at the threshold
        {MakePixel(99, 99, 99), 100, false},
        {MakePixel(200, 200, 200), 200, true},
        {MakePixel(199, 199, 199), 200, false},
        {MakePixel(1, 1, 1), 1, true},
        {MakePixel(0, 0, 0), 1, false},
        {MakePixel(0, 2, 0), 1, true},            // 1.174
        {MakePixel(0, 0, 8), 1, false},           // 0.912
        {MakePixel(255, 0, 0), 76, true},         // 76.245
        {MakePixel(255, 0, 0), 77, false},
        // Exactly 45 and 93, where a sum of doubles comes out a hair below.
        {MakePixel(0, 72, 24), 45, true},
        {MakePixel(0, 126, 167), 93, true},
        {MakePixel(255, 255, 255), 200, true},
    };
    for (const LuminanceCase& c : cases)
        EXPECT_EQ(IsWhitePixel(c.pixel, c.threshold), c.white)
            << std::hex << c.pixel << std::dec << " at " << c.threshold;
}

TEST(IsWhitePixel, TransparencyCountsAsWhite) {
    // Fully transparent black blends to 255 over white, well above 200.
    EXPECT_TRUE(IsWhitePixel(MakePixel(0, 0, 0, 0), 200));
    EXPECT_FALSE(IsWhitePixel(MakePixel(0, 0, 0, 255), 1));
    // Black at half cover over white is grey 127 or 128.
    EXPECT_TRUE(IsWhitePixel(MakePixel(0, 0, 0, 128), 127));
    // Thresholds 127 and 129 lie around the two possible greys, so the test holds whichever way
    // the blend rounds; 128 would depend on it.
    EXPECT_FALSE(IsWhitePixel(MakePixel(0, 0, 0, 128), 129));
}

TEST(SeuillerImage, GridHasTheTopRowHighestAndAWhiteRing) {
    const PixelImage picture = test::PictureFromText({
        "#..",
        "..#",
    });
    BlackWhiteGrid grid;
    ASSERT_EQ(SeuillerImage(picture, DefaultThreshold, grid), ThresholdStatus::Done);
    ASSERT_EQ(grid.Width, 3);
    ASSERT_EQ(grid.Height, 2);
    // One extra cell on each side: 3 + 2 columns by 2 + 2 rows.
    ASSERT_EQ(grid.Cells.size(), 5u * 4u);
    // Picture column c and row r land at grid (c + 1, Height - r), so (0, 0) goes to (1, 2) and
    // (2, 1) to (3, 1).
    EXPECT_EQ(grid.At(1, 2), 1);  // top-left pixel
    EXPECT_EQ(grid.At(3, 1), 1);  // bottom-right pixel
    EXPECT_EQ(grid.BlackCount(), 2);
}

TEST(SeuillerImage, SlicesReportProgressAndDisplayMatchesGrid) {
    PixelImage picture(700, 900);
    for (int32_t row = 0; row < picture.Height; ++row)
        for (int32_t column = 0; column < picture.Width; ++column)
            picture.At(column, row) = MakePixel(static_cast<uint8_t>((row * 7 + column * 3) % 256),
                                                static_cast<uint8_t>(column % 256), static_cast<uint8_t>(row % 256));
    std::vector<int32_t> reported;
    BlackWhiteGrid grid;
    ASSERT_EQ(SeuillerImage(picture, 120, grid,
                            [&](int32_t done, int32_t total) {
                                EXPECT_EQ(total, 900);
                                reported.push_back(done);
                                return true;
                            }),
              ThresholdStatus::Done);
    // More than one report shows that the work is sliced; it also keeps back() below from reading
    // an empty vector.
    ASSERT_GT(reported.size(), 1u);
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(reported.back(), 900);

    PixelImage blackWhite;
    ASSERT_EQ(SeuillerImage(picture, 120, blackWhite), ThresholdStatus::Done);
    for (int32_t row = 0; row < picture.Height; ++row)
        for (int32_t column = 0; column < picture.Width; ++column) {
            const bool black = grid.At(column + 1, picture.Height - row) == 1;
            ASSERT_EQ(black, !IsWhitePixel(picture.At(column, row), 120));
            ASSERT_EQ(blackWhite.At(column, row), black ? MakePixel(0, 0, 0) : MakePixel(255, 255, 255));
        }
}

TEST(SeuillerImage, StoppingLeavesTheGridAsItWas) {
    // An all-black picture would change the black count if any of it reached the old grid.
    PixelImage picture(1000, 1000, MakePixel(0, 0, 0));
    BlackWhiteGrid grid(2, 2);
    grid.At(1, 1) = 1;
    int calls = 0;
    // The first call returns true and the second false. A count of exactly 2 shows that no call
    // follows the refusal.
    EXPECT_EQ(SeuillerImage(picture, 100, grid, [&](int32_t, int32_t) { return ++calls < 2; }),
              ThresholdStatus::Cancelled);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(grid.Width, 2);
    EXPECT_EQ(grid.BlackCount(), 1);
}

TEST(SeuillerImage, RefusesAPixelBufferThatDoesNotMatchItsSize) {
    PixelImage picture(10, 10);
    // The size promises 100 pixels but only 50 exist, so looping by Width and Height would read
    // past the end.
    picture.Pixels.resize(50);
    BlackWhiteGrid grid;
    EXPECT_EQ(SeuillerImage(picture, 100, grid), ThresholdStatus::Refused);
}

} // namespace
} // namespace plz
