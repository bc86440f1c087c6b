// Every sample drawing from the wild: the reader's outcome, the number of
// outlines and of closed ones, and the true size (inch drawings converted),
// then the whole load into the preview. SVG sizes come from the page's units
// and viewBox (the cat is the same drawing as the DXF one, and as large).
#include <gtest/gtest.h>

#include <cmath>

#include "LibraryTestSupport.h"
#include "TestSupport.h"
#include "core/Messages.h"
#include "library/ProfileFiles.h"
#include "library/ProfileLoading.h"

namespace plz {
namespace {

// Checks each row of a table of sample drawings twice: once through the file reader alone, once
// through the full preview load. The first pass splits the reader's points into outlines, counts
// the closed ones and measures their common bounding box. The second loads the same file into a
// fresh application state and expects the same outline counts from the preview sequences. Rows
// fill the fields by position, so a new row must keep the order path, readable, outlines, closed,
// width, height; swapping the two counts would still compile.
struct Sample {
    // Path below library/samples/, used in failure messages too. Its folder prefix matters: rows
    // starting with "dat/" get an extra width check in the preview test.
    const char* file;
    // When false, both tests stop at the failed outcome and move on, so the zeros in the remaining
    // fields of such a row are not compared with anything.
    bool readable;
    // Compared with the polylines split from the reader's points and again with the preview's
    // count, so loading must neither drop, merge nor split an outline.
    size_t outlines;
    // How many of the outlines are closed, so it cannot exceed that number; the open ones are the
    // difference, such as 10 - 8 = 2 for the first row.
    size_t closed;
    // Extent of all outlines together as the reader returns them, before the preview rescales
    // anything: the airfoil rows hold 1.00 here although their preview is 100 wide.
    double width;   // mm
    double height;  // mm
};

// The raster-only EPS files hold nothing
// this program draws: they fail rather than show a wrong drawing.
const Sample Samples[] = {
        {"dxf/1_polylines.dxf", true, 10, 8, 223969.53, 199984.02},
        {"dxf/AC1003_LINE_Example.dxf", true, 2, 1, 3.62, 1.62},
        {"dxf/ASCII_R12.dxf", true, 1, 0, 6.92, 6.86},
        {"dxf/Ceco.NET-Architecture-Tm-53.dxf", true, 3054, 48, 43100.00, 32600.00},
        {"dxf/Leica_Disto_S910.dxf", true, 1, 0, 1.20, 0.90},
        {"dxf/POLI-ALL210_12.DXF", true, 30, 14, 16.25, 14.04},
        {"dxf/R12_with_trash_beyond_EOF.dxf", true, 1, 1, 3.00, 3.00},
        {"dxf/blocks1.dxf", true, 4, 4, 143.85, 102.94},
        {"dxf/cc_dxflib.dxf", true, 1, 1, 1.15, 1.22},
        {"dxf/circlesellipsesarcs.dxf", true, 5, 2, 212.72, 271.51},
        {"dxf/colors.dxf", true, 38, 38, 3428.58, 1574.98},
        {"dxf/ellipticalarcs.dxf", true, 9, 1, 619.99, 320.00},
        {"dxf/forms.dxf", true, 40, 40, 1016.00, 831.34},
        {"dxf/hatches_2.dxf", true, 2, 2, 3501.33, 811.12},
        {"dxf/houses_of_parliament_georeferenced.dxf", true, 1, 1, 235226.19, 283792.49},
        {"dxf/insert_bricscad_level_1.dxf", true, 222, 6, 17568.03, 11411.71},
        {"dxf/issue1106.dxf", true, 8, 3, 1124.98, 2870.02},
        {"dxf/issue21.dxf", true, 3, 3, 340.46, 314.71},
        {"dxf/issue29.dxf", true, 29, 29, 571.50, 317.50},
        {"dxf/issue39.dxf", true, 15, 15, 483.12, 189.69},
        {"dxf/issue53.dxf", true, 16, 16, 100.80, 24.13},
        {"dxf/jellyfish.dxf", true, 5, 5, 22.10, 43.15},
        {"dxf/lampshade_side.dxf", true, 22, 22, 140.00, 170.00},
        {"dxf/openscad_export.dxf", true, 10, 10, 40.00, 40.00},
        {"dxf/polylines_entities_only.dxf", true, 12, 12, 442.67, 60.98},
        {"dxf/rust-logo-gear-only.dxf", true, 7, 7, 83.78, 83.78},
        {"dxf/small_r13.dxf", true, 7, 4, 1.59, 2.60},
        {"dxf/splines.dxf", true, 2, 0, 80.00, 84.14},
        {"dxf/squircle2.dxf", true, 1, 1, 38.40, 38.40},
        {"dxf/stretching_cat.dxf", true, 1, 1, 93.58, 92.45},
        {"dxf/t-part.dxf", true, 15, 3, 240.00, 140.00},
        {"dxf/tux.dxf", true, 19, 0, 24.94, 29.74},
        {"dxf/usa.dxf", true, 59, 59, 15.85, 10.61},
        {"dxf/wt20.dxf", true, 3, 2, 23.30, 26.60},
        {"dat/HN-801.dat", true, 1, 1, 1.00, 0.08},
        {"dat/HS-147.dat", true, 1, 1, 1.00, 0.08},
        {"dat/MP F3f Vantage #2.DAT", true, 1, 0, 1.00, 0.07},
        {"dat/PW1211.dat", true, 1, 0, 1.00, 0.07},
        {"dat/RL1PY1.dat", true, 1, 0, 1.00, 0.07},
        {"dat/ag25.dat", true, 1, 0, 1.00, 0.08},
        {"dat/b737a_lednicer.dat", true, 1, 1, 1.00, 0.15},
        {"dat/clarky_Lednicer.dat", true, 1, 0, 1.00, 0.12},
        {"dat/clarky_noname.dat", true, 1, 1, 1.00, 0.12},
        {"dat/clarky_xc_header.dat", true, 1, 0, 1.00, 0.12},
        {"dat/dae31_lednicer.dat", true, 1, 1, 1.00, 0.14},
        {"dat/e205.dat", true, 1, 1, 1.00, 0.10},
        {"dat/e231.dat", true, 1, 1, 1.00, 0.13},
        {"dat/e387.dat", true, 1, 1, 1.00, 0.10},
        {"dat/e387_scientific.dat", true, 1, 1, 1.00, 0.10},
        {"dat/fx63137.dat", true, 1, 1, 1.00, 0.14},
        {"dat/hm1001.dat", true, 1, 1, 1.00, 0.08},
        {"dat/ht05.dat", true, 1, 0, 1.00, 0.04},
        {"dat/mg05.dat", true, 1, 1, 1.00, 0.08},
        {"dat/mh32.dat", true, 1, 1, 1.00, 0.09},
        {"dat/n0012.dat", true, 1, 0, 1.00, 0.12},
        {"dat/naca23021.dat", true, 1, 0, 1.00, 0.21},
        {"dat/naca4412_lednicer.dat", true, 1, 0, 1.00, 0.13},
        {"dat/naca63412_lednicer.dat", true, 1, 1, 1.00, 0.12},
        {"dat/phonix10.dat", true, 1, 0, 1.00, 0.10},
        {"dat/rg15.dat", true, 1, 1, 1.00, 0.09},
        {"dat/s1223.dat", true, 1, 1, 1.00, 0.16},
        {"dat/sd7037.dat", true, 1, 1, 1.00, 0.10},
        {"plt/Cassini.plt", true, 1487, 20, 354.90, 283.25},
        {"plt/DSN-antenna.plt", true, 2736, 18, 365.03, 272.45},
        {"plt/HP8595E-FM.plt", true, 22, 2, 361.65, 262.05},
        {"plt/acad.plt", true, 333, 36, 106.62, 91.48},
        {"plt/arcs.plt", true, 4, 4, 200.00, 180.00},
        {"plt/bird_by_brian_whitman_and_kelly_dobson.plt", true, 105, 1, 101.62, 127.21},
        {"plt/foal_by_douglas_repetto.plt", true, 135, 26, 95.49, 105.66},
        {"plt/hp.plt", true, 25, 0, 236.81, 47.44},
        {"plt/inter.plt", true, 919, 147, 186.72, 178.20},
        {"plt/randomLEDController_Pen3.plt", true, 78, 78, 70.15, 85.40},
        {"plt/randomLEDController_Pen5.plt", true, 5, 5, 71.12, 86.35},
        {"plt/space-shuttle.plt", true, 226, 42, 151.98, 177.90},
        {"plt/spectrum.plt", true, 382, 73, 271.00, 186.90},
        {"plt/tektronix.plt", true, 60, 0, 170.79, 169.02},
        {"plt/test-Model.PLT", true, 5, 1, 98.89, 98.89},
        {"plt/win_1.plt", true, 149, 10, 81.50, 156.50},
        {"eps/clj-kondo_logo.eps", true, 49, 48, 92.60, 33.07},
        {"eps/equadratures_logo.eps", false, 0, 0, 0.00, 0.00},
        {"eps/flexkube_logo.eps", false, 0, 0, 0.00, 0.00},
        {"eps/karma_logo.eps", true, 11, 11, 242.53, 56.55},
        {"eps/runn_logo.eps", true, 9, 9, 158.75, 42.08},
        {"eps/simplebar_logo.eps", true, 1, 1, 92.66, 69.37},
        {"eps/stxxl_logo.eps", true, 9, 5, 170.02, 149.68},
        {"eps/tiger.eps", true, 239, 226, 191.65, 197.58},
        {"svg/A4_Landscape_ISO5457_minimal.svg", true, 38, 20, 297.00, 210.00},
        {"svg/Desksign.svg", true, 16, 16, 251.00, 91.90},
        {"svg/M-A-s.svg", true, 2, 1, 52.39, 52.39},
        {"svg/MerryChristmas_1_Outline.svg", true, 34, 34, 505.66, 209.48},
        {"svg/Page-Size-Demo.svg", true, 514, 14, 295.73, 215.52},
        {"svg/arc_with_rotate.svg", true, 6, 0, 22.63, 26.81},
        {"svg/beam_illustration.svg", true, 101, 93, 76.20, 40.64},
        {"svg/circle.svg", true, 1, 1, 60.00, 60.00},
        {"svg/drela_opt6_90_dof.svg", true, 1, 1, 60.46, 8.48},
        {"svg/empire-silhouette.svg", true, 55, 55, 65.41, 102.99},
        {"svg/ferris-flat-noshadow.svg", true, 12, 12, 294.99, 194.35},
        {"svg/gears.svg", true, 6, 6, 855.96, 152.85},
        {"svg/grid_example_schema.svg", true, 22, 9, 95.17, 46.28},
        {"svg/nested-svg-with-rect-and-viewBox-1.svg", true, 2, 2, 52.39, 52.39},
        {"svg/nicubunu_Christmas_Candy.svg", true, 9, 8, 11.92, 25.13},
        {"svg/no-commawsp-between-and-after-arc-flags.svg", true, 3, 3, 52.39, 52.39},
        {"svg/none-on-rect.svg", true, 2, 2, 52.39, 52.39},
        {"svg/position-inheritance.svg", true, 2, 2, 52.39, 52.39},
        {"svg/preserveAspectRatio=xMidYMid.svg", true, 2, 2, 26.19, 12.96},
        {"svg/rotate-at-position.svg", true, 3, 3, 52.39, 52.39},
        {"svg/rust-logo.svg", true, 40, 40, 26.99, 26.99},
        {"svg/ryanlerch_Warning_Reindeer_Roadsign.svg", true, 6, 6, 135.07, 119.89},
        {"svg/safari-pinned-tab.svg", true, 1, 1, 94.02, 108.51},
        {"svg/skewX.svg", true, 3, 3, 52.39, 52.39},
        {"svg/stretching_cat.svg", true, 1, 1, 93.58, 92.44},
        {"svg/surfing-js.svg", true, 22, 16, 121.14, 85.21},
        {"svg/surgical_mask_strap.svg", true, 1, 1, 138.10, 22.46},
        {"svg/swept_wing_lifting_line_unsweep.svg", true, 135, 132, 101.60, 64.91},
        {"svg/wiresphere.svg", true, 80, 12, 182.13, 182.13},
};

TEST(SampleFiles, EachReadsAsItsDrawing) {
    for (const Sample& s : Samples) {
        std::vector<ExchangePoint> points;
        const int32_t r = LireFichier(points, test::DataFile(std::string("library/samples/") + s.file));
        // Compares both ways, so a file expected to fail must really fail. ASSERT leaves the whole
        // test, so the rows after a mismatch are not run; the reader's result text is added to
        // explain it.
        ASSERT_EQ(!IsReadFailure(r), s.readable) << s.file << ": " << ReadResultText(r);
        // Without points the box below would stay inverted and its size meaningless.
        if (!s.readable) continue;
        const auto lines = test::Polylines(points);
        size_t closed = 0;
        // The box starts inside out, so the first point sets both its minimum and maximum on each
        // axis.
        double x0 = 1e30, x1 = -1e30, y0 = 1e30, y1 = -1e30;
        for (const auto& line : lines) {
            closed += test::Closed(line) ? 1 : 0;
            for (const test::Pt& p : line) {
                // Must come before the box is updated: std::min and std::max called in this
                // argument order keep the old value when the new one is NaN, so a bad point would
                // otherwise slip through unnoticed.
                ASSERT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y)) << s.file;
                x0 = std::min(x0, p.X), x1 = std::max(x1, p.X), y0 = std::min(y0, p.Y), y1 = std::max(y1, p.Y);
            }
        }
        // From here on EXPECT is used, so one run reports every count and size that is off, for
        // this row and those after it.
        EXPECT_EQ(lines.size(), s.outlines) << s.file;
        EXPECT_EQ(closed, s.closed) << s.file;
        // The tolerance is a fixed 0.01 for the table's two decimals plus one part in ten
        // thousand: 60.00 may differ by 0.016, while 223969.53 may differ by about 22.4.
        EXPECT_NEAR(x1 - x0, s.width, 0.01 + 1e-4 * s.width) << s.file;
        EXPECT_NEAR(y1 - y0, s.height, 0.01 + 1e-4 * s.height) << s.file;
    }
}

TEST(SampleFiles, EachLoadsIntoThePreview) {
    for (const Sample& s : Samples) {
        // A new state for each row, so sequences left by one drawing cannot count towards the
        // next.
        AppState state;
        const LoadResult r = LoadPreview(state, test::DataFile(std::string("library/samples/") + s.file));
        ASSERT_EQ(r.Ok(), s.readable) << s.file;
        if (!s.readable) {
            EXPECT_EQ(r.Message, Msg::ReadFailed) << s.file;
            continue;
        }
        // Stops the test on a mismatch, before the sequences are examined one by one.
        ASSERT_EQ(static_cast<size_t>(state.PreviewCount()), s.outlines) << s.file;
        size_t closed = 0;
        for (const Sequence& p : state.PreviewSequences) {
            ASSERT_GE(p.PointCount(), 1) << s.file;
            // The condition groups as (at least 3 points and closed), so a sequence of one or two
            // points is not counted even if IsClosed holds for it. The total must match the count
            // taken from the raw points in the test above.
            closed += p.PointCount() >= 3 && p.IsClosed() ? 1 : 0;
        }
        EXPECT_EQ(closed, s.closed) << s.file;
        // rfind with position 0 can match only at the start, which makes this a prefix test. Going
        // by folder rather than extension also covers the sample whose name ends in an upper-case
        // ".DAT".
        if (std::string(s.file).rfind("dat/", 0) == 0) {
            // The airfoil files have a width of 1.00 when read, and the preview brings them to
            // 100. Each of these rows lists a single outline, so checking the first sequence is
            // enough.
            EXPECT_FLOAT_EQ(state.PreviewSequences[0].Width, 100.0f) << s.file;
        }
    }
}

} // namespace
} // namespace plz
