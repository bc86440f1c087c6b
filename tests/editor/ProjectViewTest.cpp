// The project view: what the redraw draws, the view window and the zoom.
#include "EditorFixture.h"

namespace plz::test {
namespace {

using ProjectView = EditorTest;

constexpr Rgb Black{0, 0, 0}, Blue{0, 0, 255}, Red{255, 0, 0}, Green{0, 122, 11};

// Filtering by pen alone is not enough: black is used for both the wire zone and the profiles, and
// red for both the start mark and alternate profiles.
std::vector<DrawOp> OfKind(const std::vector<DrawOp>& ops, DrawOp::Kind kind) {
    std::vector<DrawOp> out;
    for (const DrawOp& op : ops)
        if (op.kind == kind) out.push_back(op);
    return out;
}

TEST_F(ProjectView, WholeTravelInAWideViewIsDecidedByTheHeight) {
    // 300 / 286 < 600 / 324: the window is 286 mm high and 572 mm wide.
    const ViewWindow& w = editor.View().Window;
    // The height sets the scale: 572 mm over 600 pixels. The spare width is shared on both sides
    // of the middle, 152, which gives 152 - 286 = -134. The reference w follows later changes of
    // the window.
    EXPECT_DOUBLE_EQ(w.Left, -134.0);
    EXPECT_DOUBLE_EQ(w.Width, 572.0);
    EXPECT_DOUBLE_EQ(w.Top, 276.0);
    EXPECT_DOUBLE_EQ(w.Height, 286.0);
    EXPECT_FLOAT_EQ(editor.View().PixelSize, 572.0f / 600.0f);
    EXPECT_DOUBLE_EQ(view.Window().Left, -134.0);

    // A tall view: the width decides and the rectangle is centred vertically.
    view.Resize(200, 400);
    // A margin of 10 mm on each side makes the width 120, or 0.6 mm a pixel, so 400 pixels are 240
    // mm high. The 120 mm to spare are split 60 above and 60 below.
    editor.SetViewWindow(0, 100, 0, 100);
    EXPECT_DOUBLE_EQ(w.Left, -10.0);
    EXPECT_DOUBLE_EQ(w.Width, 120.0);
    EXPECT_DOUBLE_EQ(w.Height, 240.0);
    EXPECT_DOUBLE_EQ(w.Top, 110.0 + 60.0);
    // The middle pixel gives the middle of the rectangle. Pixel rows count downwards and Y
    // upwards: 170 - 200 * 0.6 = 50.
    const auto [x, y] = editor.PixelToView(100, 200);
    EXPECT_FLOAT_EQ(x, 50.0f);
    EXPECT_FLOAT_EQ(y, 50.0f);
}

// A step of -1 multiplies the window by 0.9 and a step of +1 by 1.1, so one step in and one out
// give 0.99 of the size, not the original.
TEST_F(ProjectView, ZoomStepsAboutTheLastRightClick) {
    const int entries = editor.GetHistory().Index();
    editor.ZoomSlider(-1);
    editor.ZoomSlider(-1);
    const ViewWindow& w = editor.View().Window;
    EXPECT_NEAR(w.Width, 572.0 * 0.81, 1e-9);
    EXPECT_NEAR(w.Height, 286.0 * 0.81, 1e-9);
    EXPECT_NEAR(w.Left + w.Width / 2, 0.0, 1e-9);  // before any right-click: about the origin
    EXPECT_NEAR(w.Top - w.Height / 2, 0.0, 1e-9);
    EXPECT_FLOAT_EQ(editor.View().PixelSize, static_cast<float>(w.Width / 600.0));

    // The centre is kept in whole millimetres, and 50.5 goes to the even neighbour 50, not to 51.
    editor.ZoomPress(100.4f, 50.5f);  // rounded half to even: (100, 50)
    EXPECT_EQ(editor.View().ZoomCentreX, 100);
    EXPECT_EQ(editor.View().ZoomCentreY, 50);
    EXPECT_NEAR(w.Left + w.Width / 2, 100.0, 1e-9);
    EXPECT_NEAR(w.Width, 572.0 * 0.81, 1e-9);  // re-centred, same size
    editor.ZoomSlider(1);
    EXPECT_NEAR(w.Width, 572.0 * 0.81 * 1.1, 1e-9);
    EXPECT_NEAR(w.Top - w.Height / 2, 50.0, 1e-9);
    editor.ZoomSlider(0);  // only the pixel size
    EXPECT_NEAR(w.Width, 572.0 * 0.81 * 1.1, 1e-9);
    EXPECT_EQ(editor.GetHistory().Index(), entries);  // zooming saves no undo entry

    // A right press on the view is the same as ZoomPress.
    editor.ViewPress(20, 30, MouseButton::Right, {});
    EXPECT_EQ(editor.View().ZoomCentreX, 20);
}

// The profile extends the shown range to the left, from 0 to -20. With margins it is 344 mm wide,
// and the other 228 mm of the 572 are split in two: -30 - 114 = -144.
TEST_F(ProjectView, AutomaticViewTakesInProfilesOutsideTheTravel) {
    SetProject({Profile({{-20, 10}, {50, 10}})});
    editor.ZoomAutoToutVoir();
    const ViewWindow& w = editor.View().Window;
    EXPECT_DOUBLE_EQ(w.Left, -20.0 - 10.0 - (572.0 - 344.0) / 2.0);
    editor.SetZoomBloc(true);  // the block: 0..240 by 0..210
    // The block height of 210 plus the margin of 10.
    EXPECT_DOUBLE_EQ(w.Top, 220.0);
    editor.ZoomAutoToutVoir();  // nothing while "Zoom Bloc" is on
    EXPECT_DOUBLE_EQ(w.Top, 220.0);
}

TEST_F(ProjectView, RedrawDrawsTravelBlockProfilesAndMarks) {
    // The first profile ends where the second starts, so no transition is drawn there; the gap
    // from (60, 40) to (80, 40) needs one.
    SetProject({Profile({{10, 10}, {60, 10}}), Profile({{60, 10}, {60, 40}}), Profile({{80, 40}, {90, 50}})});
    const auto& ops = view.Persistent();
    // An assertion that stops the test, because the next lines index the first two operations.
    ASSERT_GE(ops.size(), 2u);
    EXPECT_EQ(ops[0].kind, DrawOp::Rectangle);  // the wire zone, dotted black
    EXPECT_EQ(ops[0].style, PenStyle::Dot);
    EXPECT_FLOAT_EQ(ops[0].y1, 2.0f);
    EXPECT_FLOAT_EQ(ops[0].y2, 264.0f);
    EXPECT_EQ(ops[1].pen, (Rgb{110, 110, 219}));  // the block from (2, 0) to (242, 210)
    EXPECT_FLOAT_EQ(ops[1].x1, 2.0f);
    EXPECT_FLOAT_EQ(ops[1].x2, 242.0f);
    EXPECT_FLOAT_EQ(ops[1].y2, 210.0f);

    EXPECT_EQ(OfKind(view.WithPen(Layer::Persistent, Black), DrawOp::Polyline).size(), 3u);
    // Green transitions only where the end and the next start differ.
    const auto transitions = view.WithPen(Layer::Persistent, Green);
    ASSERT_EQ(transitions.size(), 1u);
    EXPECT_FLOAT_EQ(transitions[0].x1, 60.0f);
    EXPECT_FLOAT_EQ(transitions[0].x2, 80.0f);

    // Mark sizes are set in pixels and multiplied by the millimetres in a pixel, so they look the
    // same at every zoom. For circles, x1 is the centre and x2 the radius.
    const float px = editor.View().PixelSize;
    const auto arrow = view.WithPen(Layer::Persistent, Rgb{230, 61, 61});
    ASSERT_EQ(arrow.size(), 1u);
    EXPECT_EQ(arrow[0].width, 2);
    EXPECT_NEAR(arrow[0].x2 - arrow[0].x1, 10 * px, 1e-4);
    const auto start = OfKind(view.WithPen(Layer::Persistent, Red), DrawOp::Circle);
    ASSERT_EQ(start.size(), 1u);
    EXPECT_TRUE(start[0].filled);
    EXPECT_FLOAT_EQ(start[0].x2, 3 * px);
    const auto end = view.WithPen(Layer::Persistent, Rgb{0, 144, 61});
    ASSERT_EQ(end.size(), 1u);
    EXPECT_FLOAT_EQ(end[0].x1, 90.0f);
    EXPECT_FLOAT_EQ(end[0].x2, 4.5f * px);
    EXPECT_FALSE(end[0].filled);
}

// The colour follows the place in the list, even or odd, and selection switches to a second pair
// with a width of 2. The selected squares span 50 to 80 and 10 to 20, hence 30 x 10 on the label.
TEST_F(ProjectView, AlternateColoursAndSelection) {
    SetProject({Square(10, 10, 10), Square(30, 10, 10), Square(50, 10, 10, 1), Square(70, 10, 10, 1)});
    editor.SetAlternateColours(true);
    std::vector<std::pair<Rgb, int>> pens;
    for (const DrawOp& op : OfKind(view.Persistent(), DrawOp::Polyline)) pens.emplace_back(op.pen, op.width);
    const std::vector<std::pair<Rgb, int>> expected = {{Black, 1}, {Red, 1}, {Blue, 2}, {Rgb{0, 169, 207}, 2}};
    EXPECT_EQ(pens, expected);
    EXPECT_EQ(view.WithPen(Layer::Persistent, Rgb{112, 0, 105}).size(), 1u);  // the selection frame
    EXPECT_TRUE(editor.SelectionLabel().Visible);
    EXPECT_EQ(editor.SelectionLabel().Text, "Sélection : 30.0 mm x 10.0 mm");

    // During a drag the selected profiles and what joins them are left out.
    editor.TraceTransf(-1);
    // The two unselected squares remain. The end mark goes too, because the last profile is one of
    // those being dragged.
    EXPECT_EQ(OfKind(view.Persistent(), DrawOp::Polyline).size(), 2u);
    EXPECT_EQ(view.WithPen(Layer::Persistent, Green).size(), 1u);  // 1 to 2 only
    EXPECT_TRUE(view.WithPen(Layer::Persistent, Rgb{0, 144, 61}).empty());
}

// A polyline of one point has no length to draw, so two crossing lines stand in for it. Each pass
// measures them, then zooms in, so their length in millimetres must shrink with the pixel size.
TEST_F(ProjectView, SinglePointIsAnXOfEightPixelsAtEveryZoom) {
    SetProject({Profile({{50, 50}})});
    for (int step = 0; step < 3; ++step) {
        const auto lines = OfKind(view.WithPen(Layer::Persistent, Black), DrawOp::Line);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NEAR(lines[0].x2 - lines[0].x1, 8 * editor.View().PixelSize, 1e-4);
        editor.ZoomSlider(-1);
    }
}

TEST_F(ProjectView, ShowPointsMarksEveryPointAndTheMeasureTargets) {
    SetProject({Profile({{10, 10}, {20, 10}, {20, 20}})});
    editor.SetShowPoints(true);
    EXPECT_EQ(view.WithPen(Layer::Persistent, Rgb{144, 0, 82}).size(), 3u);
    editor.ChooseTool(Tool::Measure);  // switches the option on as well
    // The three profile points keep their marks, and the tool adds eight targets of its own.
    EXPECT_EQ(view.WithPen(Layer::Persistent, Rgb{144, 0, 82}).size(), 3u + 8u);
}

// These calls change the view or the tool, not the project, so undo must not stop at them.
TEST_F(ProjectView, ViewOnlyRedrawsSaveNoUndoEntry) {
    SetProject({Square(10, 10, 10)});
    const int entries = editor.GetHistory().Index();
    editor.SetShowPoints(true);
    editor.SetAlternateColours(true);
    editor.SetZoomBloc(true);
    editor.SetZoomBloc(false);
    editor.ChooseTool(Tool::Rotate);
    EXPECT_TRUE(editor.ToggleEnlarged());
    // The layout hook runs after the toggle, and the view is resized before ViewLayoutChanged, so
    // that the editor reads the new size.
    editor.AfterEnlargeLayout();
    view.Resize(800, 300);
    editor.ViewLayoutChanged();
    EXPECT_EQ(editor.GetHistory().Index(), entries);
    EXPECT_TRUE(editor.View().Enlarged);
}

TEST_F(ProjectView, ResizedViewKeepsItsCentreAndScale) {
    // A copy is needed here, because the editor changes its window in place; the reference taken
    // further down shows the new state.
    const ViewWindow before = editor.View().Window;
    const float size = editor.View().PixelSize;
    view.Resize(900, 450);
    editor.ViewLayoutChanged();
    const ViewWindow& after = editor.View().Window;
    EXPECT_FLOAT_EQ(editor.View().PixelSize, size);
    EXPECT_NEAR(after.Left + after.Width / 2, before.Left + before.Width / 2, 1e-6);
    // The extra pixels show more of the drawing instead of enlarging it: 900 pixels at the old
    // scale are 858 mm, where 600 were 572.
    EXPECT_NEAR(after.Width, 900.0 * size, 1e-3);
}

// With no profiles there are no transitions, arrow, start or end marks either, which code that
// looks at the first and last profile has to allow for.
TEST_F(ProjectView, EmptyProjectShowsOnlyTravelAndBlock) {
    editor.TraceTransf(0);
    EXPECT_EQ(view.Persistent().size(), 2u);
    EXPECT_FALSE(editor.SelectionLabel().Visible);
}

} // namespace
} // namespace plz::test
