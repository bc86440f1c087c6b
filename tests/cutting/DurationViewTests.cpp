/*
 * Checks the parts of the cut display that need no machine: the duration text, the frames of the
 * animation, the mapping from millimetres to the window, and the drawing of the cut and its
 * background. Text and frames are compared as plain return values. The view tests draw on a
 * recording canvas, which keeps the window that was set and the items in drawing order, so the
 * checks read them back by pen or by index. Entry and exit must be built from the path before a
 * cut is traced.
 */
#include <gtest/gtest.h>

#include "CutTestSupport.h"
#include "cutting/CutView.h"
#include "cutting/Duration.h"

namespace plz {
namespace {

using test::FrenchLabel;

TEST(DurationText, FormsOfTheFirstLine) {
    struct Case {
        float motion;
        int16_t warmUp;
        const char* firstLine;
    };
    // Motion and warm-up are added and the fraction is dropped: 57.9 + 2 = 59.9 gives 59 s. Units
    // appear only once reached; 90059 + 2 = 90061 s is 86400 + 3600 + 60 + 1, one of each.
    const Case cases[] = {
        {57.9f, 2, "Durée : 59 s."},
        {3598.0f, 2, "Durée : 1 h.  0 min.  0s."},
        {90059.0f, 2, "Durée : 1 j.  1 h.  1 min.  1 s."},
        {105.0f, 20, "Durée : 2 min.  5 s."},
        {0.0f, 0, "Durée : 0 s."},
    };
    for (const Case& c : cases) {
        const std::string text = FormatDurationText(c.motion, c.warmUp, 65.0f, 4.0f, "Normal", FrenchLabel);
        EXPECT_EQ(text.substr(0, text.find("\r\n")), c.firstLine) << c.motion;
    }
}

// The total already includes the warm-up: 105 + 20 = 125 s, or 2 min 5 s. Only Expert mode adds
// the speed to the heat line.
TEST(DurationText, WarmUpAndHeatLinesByMode) {
    EXPECT_EQ(FormatDurationText(105.0f, 20, 65.0f, 4.0f, "Normal", FrenchLabel),
              "Durée : 2 min.  5 s.\r\ndont  20 s. de mise en température.\r\n(Chauffe à 65 %).");
    EXPECT_EQ(FormatDurationText(105.0f, 20, 65.0f, 4.0f, "Expert", FrenchLabel),
              "Durée : 2 min.  5 s.\r\ndont  20 s. de mise en température.\r\n(Chauffe à 65 %, vitesse à 4.0 mm/s).");
    EXPECT_EQ(SignedNumberText(-3), "-3");
    // Positive numbers get a space where the minus sign would stand, which explains the double
    // spaces in the texts above.
    EXPECT_EQ(SignedNumberText(65.5), " 65.5");
}

// Gives the braced points a type, so they can be written in place as an argument.
std::vector<FramePoint> Line(std::initializer_list<FramePoint> points) { return points; }

// Frames are placed at multiples of the step from the start. A 10 mm line gives 0 to 10, six
// frames; a 9 mm line stops at 8, and its real end is not added.
TEST(Resample, FramesEveryTwoMillimetresWithTheEndOnlyOnAMultiple) {
    const auto ten = ResamplePolyline(Line({{0, 0}, {10, 0}}), 2.0f);
    ASSERT_EQ(ten.size(), 6u);
    EXPECT_FLOAT_EQ(ten.back().X, 10.0f);
    const auto nine = ResamplePolyline(Line({{0, 0}, {9, 0}}), 2.0f);
    ASSERT_EQ(nine.size(), 5u);
    EXPECT_FLOAT_EQ(nine.back().X, 8.0f);
}

TEST(Resample, FollowsCornersAndSkipsRepeatedPoints) {
    const auto frames = ResamplePolyline(Line({{0, 0}, {3, 0}, {3, 0}, {3, 0.5f}, {3, 5}}), 2.0f);
    ASSERT_EQ(frames.size(), 5u);  // 8 mm long: 0, 2, 4, 6, 8
    EXPECT_FLOAT_EQ(frames[1].X, 2.0f);
    // Frame 2 lies 4 mm along the path: 3 mm to the corner, then 1 mm up, beyond the short piece
    // that ends at Y = 0.5. Distance left over from one piece must therefore carry into the next,
    // and the repeated point must add none.
    EXPECT_FLOAT_EQ(frames[2].X, 3.0f);
    EXPECT_FLOAT_EQ(frames[2].Y, 1.0f);
    EXPECT_FLOAT_EQ(frames[4].Y, 5.0f);
    EXPECT_EQ(ResamplePolyline(Line({{4, 4}}), 2.0f).size(), 1u);
    EXPECT_TRUE(ResamplePolyline({}, 2.0f).empty());
}

TEST(CutViewMapping, ZoomOnTheBlockSpansFromOneMillimetre) {
    test::RecordingCanvas canvas;
    canvas.W = 1000;
    canvas.H = 800;  // the width limits: 800 / 100 >= 1000 / 202
    TableDrawing table;
    BuildTableDrawing("Plenzor_v1.2", table);
    ViewWindow window;
    // The window runs from X = 1 to 204, so it is 203 mm wide over 1000 pixels and one pixel is
    // worth 0.203 mm.
    const float pixel = CalculRepAffDecoupe(canvas, table, TravelZone{}, {1, 200.0f, 100.0f}, window);
    EXPECT_FLOAT_EQ(canvas.Window.Left, 1.0f);
    EXPECT_FLOAT_EQ(canvas.Window.Left + canvas.Window.Width, 204.0f);
    EXPECT_FLOAT_EQ(pixel, 203.0f / 1000.0f);
    // Centred vertically: as much above the block as below it.
    const double bottom = canvas.Window.Top - canvas.Window.Height;
    EXPECT_NEAR(canvas.Window.Top - 100.0, 0.0 - bottom, 1e-3);

    // The greyed state keeps the window as it was.
    canvas.Window = ViewWindow{};
    // The window was just reset to its default, which is one unit wide. Finding that width again
    // shows that state 2 did not touch it.
    CalculRepAffDecoupe(canvas, table, TravelZone{}, {2, 200.0f, 100.0f}, window);
    EXPECT_EQ(canvas.Window.Width, 1.0);
}

// The canvas is twice as high as it is wide, so the width of the table decides the scale.
TEST(CutViewMapping, WholeMachineFramesTheTableDrawing) {
    test::RecordingCanvas canvas;
    canvas.W = 400;
    canvas.H = 800;
    TableDrawing table;
    BuildTableDrawing("Plenzor_v1.0", table);
    ViewWindow window;
    CalculRepAffDecoupe(canvas, table, TravelZone{}, {0, 200.0f, 100.0f}, window);
    EXPECT_FLOAT_EQ(canvas.Window.Left, table.MinX + 1.0f);
    EXPECT_FLOAT_EQ(canvas.Window.Width, table.MaxX - table.MinX + 1.0f);
}

TEST(CutViewDrawing, EntryAndExitAreOnePixelApartAndOffsetOnlyWhenAsked) {
    test::RecordingCanvas canvas;
    CutPath cut;
    cut.Path.Points = {MakePoint(10, 50), MakePoint(60, 50)};
    CreationTrajetsEntreeSortie(cut, 0, 0, 200.0f, TravelZone{});
    cut.OffsetPath.Points = {MakePoint(10, 49.5f), MakePoint(60, 49.5f)};
    // Millimetres per pixel. With 0.25 the entry is drawn at X = 0.25 and the exit at X = -0.25,
    // so neither hides the other where both run along X = 0.
    const float p = 0.25f;
    TraceDecoupe(canvas, cut, p, {});
    const auto red = canvas.WithPen(cutcolours::Entry);
    const auto green = canvas.WithPen(cutcolours::Exit);
    ASSERT_GE(red.size(), 2u);
    ASSERT_GE(green.size(), 2u);
    EXPECT_FLOAT_EQ(red[0].A, 0.0f + p);   // the way down at X = 0, shifted right
    EXPECT_FLOAT_EQ(green[1].A, 0.0f - p); // the way up at X = 0, shifted left
    EXPECT_EQ(red[0].On, Layer::Temporary);
    EXPECT_TRUE(canvas.WithPen(cutcolours::Offset).empty());

    // The start mark: filled red, radius 3 pixels; the end mark: green outline, 4 pixels.
    const auto& startMark = red.back();
    EXPECT_EQ(startMark.What, test::RecordingCanvas::Item::Circle);
    EXPECT_TRUE(startMark.Filled);
    EXPECT_FLOAT_EQ(startMark.C, 3 * p);
    EXPECT_FALSE(green.back().Filled);

    TraceDecoupe(canvas, cut, p, {false, false, true});
    const auto orange = canvas.WithPen(cutcolours::Offset);
    // The offset path has two points and so a single line, drawn by this call alone as the third
    // flag was not set before.
    ASSERT_EQ(orange.size(), 1u);
    EXPECT_EQ(orange[0].Width, 2);

    TraceDecoupe(canvas, cut, p, {true, false, true});  // an empty project draws and clears nothing
    // The one orange item comes from the previous call. A count still at 1 shows that nothing was
    // added or removed.
    EXPECT_EQ(canvas.WithPen(cutcolours::Offset).size(), 1u);
}

TEST(CutViewDrawing, BackgroundHoldsFrameBlockZoneAndStart) {
    test::RecordingCanvas canvas;
    TableDrawing table;
    BuildTableDrawing("Plenzor_v1.2", table);
    TraceTableDecoupe(canvas, table);
    TraceBlocEtOrigine(canvas, TravelZone{}, 200.0f, 100.0f, 0.5f);
    // After the table's rectangles come exactly three items, in this order: the start circle, the
    // block and the travel zone. The lookups below depend on that order.
    ASSERT_EQ(canvas.Items.size(), table.Rects.size() + 3);
    for (const auto& item : canvas.Items) EXPECT_EQ(item.On, Layer::Persistent);
    const auto& start = canvas.Items[table.Rects.size()];
    EXPECT_EQ(start.What, test::RecordingCanvas::Item::Circle);
    EXPECT_FLOAT_EQ(start.B, 266.0f);
    EXPECT_FLOAT_EQ(start.C, 2.0f);
    const auto& zone = canvas.Items.back();
    EXPECT_EQ(zone.Style, PenStyle::Dot);
    EXPECT_FALSE(zone.Filled);
    EXPECT_FLOAT_EQ(zone.D, 264.0f);
    EXPECT_EQ(canvas.Items[table.Rects.size() + 1].Fill, cutcolours::BlockFill);
}

} // namespace
} // namespace plz
