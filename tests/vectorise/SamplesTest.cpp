/*
 * Runs each PNG, JPG and BMP in the images data folder through the whole vectorisation and
 * compares the area inside the outlines with the number of black pixels. Each picture is read once
 * and then used three times: thresholded alone for the reference count, vectorised with inner
 * outlines kept, and vectorised again with them removed. The exact comparison needs the default
 * options to threshold at DefaultThreshold as well.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "TestSupport.h"
#include "VectoriseTestSupport.h"
#include "vectorise/ImageFiles.h"
#include "vectorise/Vectorise.h"

namespace plz {
namespace {

// Pictures whose shapes are all larger than a few pixels: smoothing keeps
// their area. Text scans and pencil sketches are left out, their specks and
// hair lines shrink to points and slivers.
const std::set<std::string> LargeShapes{
    "horse.png",       "card_suits.png", "rust-logo.png", "ferris-flat-noshadow.png", "three_lines.bmp",
    "trace01.bmp",     "trace02.bmp",    "K1_drawing.jpg", "JorgensenEta.jpg",        "polhamus_fig_12.jpg",
};

// Reads a sample; pictures the command line cannot read are turned into a
// BMP first (alpha kept).
ImageReadResult ReadSample(const std::filesystem::path& path, const test::TempFolder& folder) {
    if (path.extension() == ".bmp") return ReadPictureFile(path.string());
    // The copy takes the sample's stem, so horse.png becomes horse.bmp. A later sample with the
    // same stem may overwrite it, because each copy is read before the next conversion.
    const std::string bmp = folder.File(path.stem().string() + ".bmp");
    const std::string command = "convert '" + path.string() + "' '" + bmp + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {ImageReadError::CannotOpen, "convert failed", {}};
    return ReadPictureFile(bmp);
}

TEST(VectoriseSamples, EverySampleVectorisesAndKeepsItsBlackArea) {
    if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick convert is missing";
    test::TempFolder folder;
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(test::DataFile("images"))) {
        const std::string name = entry.path().filename().string();
        const std::string extension = entry.path().extension().string();
        if (extension != ".png" && extension != ".jpg" && extension != ".bmp") continue;
        ++pictures;
        SCOPED_TRACE(name);
        const ImageReadResult read = ReadSample(entry.path(), folder);
        ASSERT_TRUE(read.Ok()) << read.Detail;

        BlackWhiteGrid grid;
        ASSERT_EQ(SeuillerImage(read.Image, DefaultThreshold, grid), ThresholdStatus::Done);
        const double black = static_cast<double>(grid.BlackCount());

        VectoriseOptions options;
        options.Inner = InnerOutlines::Keep;
        const VectoriseOutcome kept = VectoriseImage(read.Image, options);
        ASSERT_EQ(kept.Status, VectoriseStatus::Done);
        EXPECT_EQ(kept.SkippedOutlines, 0);
        EXPECT_EQ(kept.Smoothing.DegenerateRuns, 0);
        // The loop below pairs traced and smoothed outlines by index.
        ASSERT_EQ(kept.Outlines.size(), kept.Traced.size());

        const std::vector<int> depths = test::NestingDepths(kept.Traced, read.Image.Height);
        double traced = 0.0, smoothed = 0.0;
        for (size_t i = 0; i < kept.Traced.size(); ++i) {
            // Odd depth means a hole, whose area is taken away; an island inside it has depth 2
            // and adds again. A 10 x 10 square with a 4 x 4 hole gives 100 - 16 = 84 black pixels.
            const double sign = depths[i] % 2 ? -1.0 : 1.0;
            traced += sign * test::SignedArea(kept.Traced[i]);
            smoothed -= sign * test::SignedArea(kept.Outlines[i]);  // smoothed outlines run clockwise
        }
        EXPECT_EQ(traced, black);
        if (LargeShapes.count(name)) {
            EXPECT_NEAR(smoothed, black, 0.01 * black);
        }

        options.Inner = InnerOutlines::Remove;
        const VectoriseOutcome outer = VectoriseImage(read.Image, options);
        ASSERT_EQ(outer.Status, VectoriseStatus::Done);
        // Equal counts are allowed, since a picture without holes loses nothing.
        EXPECT_LE(outer.Outlines.size(), kept.Outlines.size());
    }
    // Without this, an empty folder would pass with no picture checked.
    EXPECT_GE(pictures, 22);
}

} // namespace
} // namespace plz
