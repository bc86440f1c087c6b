// Selection by click, Ctrl-click and rubber band; the frame; the move, rotate
// and stretch drags.
#include <cmath>

#include "EditorFixture.h"

namespace plz::test {
namespace {

using Selection = EditorTest;
// Filled by position in the order Ctrl, Shift, Alt. The tests pass {} for a press with no key
// held.
const Modifiers Ctrl{true, false, false};
const Modifiers Shift{false, true, false};
const Modifiers Alt{false, false, true};
const Modifiers CtrlAlt{true, false, true};

TEST_F(Selection, NarrowSelectionGetsATenMillimetreFrame) {
    SetProject({Profile({{100, 50}, {104, 70}}, 1)});  // 4 x 20 mm
    const ToolState& t = editor.Tools();
    // The frame is widened about the middle: (100 + 104) / 2 = 102, and 5 mm to each side gives
    // 97..107. The height of 20 mm is above ten and stays as it is. SelWidth keeps the true 4 mm,
    // which is what the label shows.
    EXPECT_FLOAT_EQ(t.SelMinX, 97.0f);
    EXPECT_FLOAT_EQ(t.SelMaxX, 107.0f);
    EXPECT_FLOAT_EQ(t.SelMinY, 50.0f);
    EXPECT_FLOAT_EQ(t.SelMaxY, 70.0f);
    EXPECT_FLOAT_EQ(t.SelWidth, 4.0f);
    EXPECT_EQ(editor.SelectionLabel().Text, "Sélection : 4.0 mm x 20.0 mm");
    const auto frame = view.WithPen(Layer::Persistent, Rgb{112, 0, 105});
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_FLOAT_EQ(frame[0].x1, 96.0f);  // drawn 1 mm outside

    editor.ChooseTool(Tool::Rotate);
    // The rotation takes over the widened frame: its centre is 102 and its half width 5, not the 2
    // mm of the profile itself.
    EXPECT_FLOAT_EQ(t.RotCentreX, 102.0f);
    EXPECT_FLOAT_EQ(t.RotHalfWidth, 5.0f);
    editor.ChooseTool(Tool::Stretch);
    EXPECT_EQ(view.WithPen(Layer::Persistent, Rgb{156, 86, 228}).size(), 8u);  // the handles
}

TEST_F(Selection, VerticalLineIsHitUpToFourMillimetresAside) {
    SetProject({Profile({{100, 50}, {100, 70}})});
    // The hit test returns a number counted from 1, with 0 for no hit, while list() is indexed
    // from 0. The line's box has no width, so a margin of exactly 4 mm in X still counts and 4.5
    // mm does not. Lengthwise there is no such margin: Y = 71 is 1 mm past the end and misses.
    EXPECT_EQ(editor.HitTestProject(104, 60), 1);
    EXPECT_EQ(editor.HitTestProject(96, 60), 1);
    EXPECT_EQ(editor.HitTestProject(104.5f, 60), 0);
    EXPECT_EQ(editor.HitTestProject(100, 71), 0);
}

TEST_F(Selection, ClicksSelectAndCtrlClicksToggle) {
    SetProject({Square(10, 10, 20), Square(100, 10, 20)});
    Click(15, 15);
    EXPECT_TRUE(list()[0].IsSelected());
    EXPECT_EQ(project().SelectedCount, 1);
    Click(105, 15, Ctrl);
    EXPECT_EQ(project().SelectedCount, 2);
    Click(15, 15, Ctrl);  // Ctrl-click on a selected profile deselects it
    EXPECT_FALSE(list()[0].IsSelected());
    EXPECT_EQ(project().SelectedCount, 1);
    Click(15, 15, Shift);  // Shift alone changes nothing
    Click(15, 15, CtrlAlt);
    EXPECT_EQ(project().SelectedCount, 1);
    editor.KeyEscape();
    // The count and the flags in the profiles are checked separately, because Escape has to reset
    // both.
    EXPECT_EQ(project().SelectedCount, 0);
    EXPECT_FALSE(list()[1].IsSelected());
}

TEST_F(Selection, CtrlBandTogglesEveryEnclosedProfile) {
    SetProject({Square(10, 10, 20, 1), Square(50, 10, 20), Profile({{90, 12}}), Square(200, 10, 20)});
    // The press lands on empty space, so it opens a band instead of toggling a profile. Ctrl is
    // held through the press, the moves and the release, and the band flips what it meets instead
    // of replacing the selection.
    editor.ViewPress(5, 5, MouseButton::Left, Ctrl);
    editor.ViewMove(60, 30, true, Ctrl);
    const auto band = view.WithPen(Layer::Temporary, Rgb{0, 0, 0});
    ASSERT_EQ(band.size(), 1u);
    EXPECT_EQ(band[0].style, PenStyle::Dash);
    // The band now spans 5..86 by 5..35. The single point at X = 90 lies 90 - 86 = 4 mm beyond its
    // edge and is still caught, while the square starting at X = 200 is far outside.
    editor.ViewMove(86, 35, true, Ctrl);
    editor.ViewRelease(86, 35, MouseButton::Left, Ctrl);
    // Profile 1 toggled off, 2 on, the point within 5 mm of the band on; 4 untouched.
    EXPECT_FALSE(list()[0].IsSelected());
    EXPECT_TRUE(list()[1].IsSelected());
    EXPECT_TRUE(list()[2].IsSelected());
    EXPECT_FALSE(list()[3].IsSelected());
    // One was selected at the start: minus profile 1, plus profiles 2 and 3 gives two.
    EXPECT_EQ(project().SelectedCount, 2);
    EXPECT_TRUE(view.Temporary().empty());
}

TEST_F(Selection, BandAroundAProfileSelectsIt) {
    SetProject({Square(10, 10, 100)});
    Drag(150, 150, 160, 160);  // empty space: a band that encloses nothing
    EXPECT_EQ(project().SelectedCount, 0);
    // The band 0..120 holds the whole box 10..110 of the square.
    Drag(0, 0, 120, 120);
    EXPECT_EQ(project().SelectedCount, 1);
    Drag(150, 150, 160, 160);  // a plain press outside the frame starts afresh
    EXPECT_EQ(project().SelectedCount, 0);
}

TEST_F(Selection, ClickOutsideTheFrameReplacesTheSelectionAndDragsIt) {
    SetProject({Square(10, 10, 20, 1), Square(100, 10, 20)});
    const int entries = editor.GetHistory().Index();
    // One gesture does two jobs. The press at (110, 20) is outside the frame of profile 1 but on
    // profile 2, so it swaps the selection; the same drag then moves profile 2 by (20, 30). Its
    // corner goes from (100, 10) to (120, 40), and profile 1 stays in place.
    Drag(110, 20, 130, 50);
    EXPECT_FALSE(list()[0].IsSelected());
    EXPECT_TRUE(list()[1].IsSelected());
    EXPECT_FLOAT_EQ(list()[1].MinX, 120.0f);
    EXPECT_FLOAT_EQ(list()[1].MinY, 40.0f);
    EXPECT_FLOAT_EQ(list()[0].MinX, 10.0f);
    EXPECT_EQ(editor.GetHistory().Index(), entries + 2);  // the selection, then the drop
    EXPECT_EQ(editor.Strip().Boxes[0], "20.0");
    EXPECT_EQ(editor.Strip().Boxes[1], "30.0");
    EXPECT_FLOAT_EQ(editor.Tools().MoveTotalX, 20.0f);
}

TEST_F(Selection, ClickWithoutMovingRecordsOneEntry) {
    SetProject({Square(10, 10, 20), Square(100, 10, 20)});
    const int entries = editor.GetHistory().Index();
    // The first click changes the selection, which is worth an entry. The second finds the profile
    // already selected and moves it by nothing, so an entry for it would cost the user an undo
    // step without effect.
    Click(15, 15);
    EXPECT_EQ(editor.GetHistory().Index(), entries + 1);
    Click(15, 15);  // inside the frame: a move drag that never moved
    EXPECT_EQ(editor.GetHistory().Index(), entries + 1);
    EXPECT_FLOAT_EQ(list()[0].MinX, 10.0f);
}

TEST_F(Selection, MoveDragStepsDrawOnlyOnTheTemporaryLayer) {
    SetProject({Square(10, 10, 20, 1), Square(100, 10, 20)});
    editor.ViewPress(15, 15, MouseButton::Left, {});
    // The pointer has gone 25 - 15 = 10 mm in X, and that offset appears in both blue operations
    // below.
    editor.ViewMove(25, 15, true, {});
    EXPECT_FLOAT_EQ(list()[0].MinX, 10.0f);  // the profile itself waits for the drop
    const auto blue = view.WithPen(Layer::Temporary, Rgb{0, 0, 255});
    ASSERT_EQ(blue.size(), 2u);  // the transition to profile 2 and the shifted profile
    EXPECT_FLOAT_EQ(blue[0].x1, 20.0f);  // last point (10, 10) shifted by 10
    EXPECT_FLOAT_EQ(blue[1].points[0].first, 20.0f);
    // The persistent picture leaves the dragged profile out.
    EXPECT_EQ(view.WithPen(Layer::Persistent, Rgb{0, 0, 255}).size(), 0u);
    // Cancelling throws the pending 10 mm away instead of dropping the profile there, so MinX is
    // still the one from before the press.
    editor.CancelDrag();  // released outside the view
    EXPECT_FLOAT_EQ(list()[0].MinX, 10.0f);
    EXPECT_EQ(editor.Dragging(), DragKind::None);
}

TEST_F(Selection, RotatingAQuarterTurnShowsNinetyOrTwoSeventy) {
    struct Case {
        float endX, endY;
        const char* shown;
    } cases[] = {{100, 150, "90.0"}, {100, 50, "270.0"}};
    for (const Case& c : cases) {
        SetProject({Profile({{80, 100}, {120, 100}}, 1)});  // centre (100, 100)
        editor.ChooseTool(Tool::Rotate);
        // The press is 0.001 mm above the centre's height at a distance of 20 mm, an angle of
        // about 0.003 degrees. That disappears in the single decimal of the box.
        editor.ViewPress(120, 100.001f, MouseButton::Left, {});
        // A quarter circle in small steps, through the pointer straight above or below.
        const float sign = c.endY > 100 ? 1.0f : -1.0f;
        // Nine steps of 10 degrees on a circle of radius 20 about the centre. The last one has the
        // pointer straight above or below, where the X distance is practically zero and an angle
        // taken from a plain Y / X quotient would fail.
        for (int k = 1; k <= 9; ++k) {
            const double a = sign * k * 3.14159265358979 / 18.0;
            editor.ViewMove(static_cast<float>(100 + 20 * std::cos(a)), static_cast<float>(100 + 20 * std::sin(a)), true,
                            {});
        }
        // The angle is shown in the range from 0 up to 360, so a quarter turn downwards reads 360
        // - 90 = 270 and not -90.
        EXPECT_EQ(editor.Strip().Boxes[0], c.shown);
        // The release is 50 mm from the centre instead of 20, but in the same direction as the
        // last step, so the angle does not change. The 40 mm line now stands upright at X = 100.
        editor.ViewRelease(c.endX, c.endY, MouseButton::Left, {});
        EXPECT_NEAR(list()[0].MinX, 100.0f, 1e-3);
        EXPECT_NEAR(list()[0].MaxY - list()[0].MinY, 40.0f, 1e-3);
        // Both cases share one editor, so the tool goes back to Move before the next project is
        // set.
        editor.ChooseTool(Tool::Move);
    }
}

TEST_F(Selection, PointerOnTheCentreKeepsItsAngle) {
    SetProject({Profile({{80, 100}, {120, 100}}, 1)});
    editor.ChooseTool(Tool::Rotate);
    editor.ViewPress(110, 100.0001f, MouseButton::Left, {});
    // On the centre there is no direction to measure, so the angle of the previous position has to
    // stand.
    editor.ViewMove(100, 100, true, {});  // exactly on the centre: no turn
    EXPECT_NEAR(list()[0].P(1).Y, 100.0f, 1e-3);
    editor.ViewMove(100, 110, true, {});  // straight above: a quarter turn, no jump
    // Unlike a move drag, a turn reaches the profile before the release: the first point (80, 100)
    // is now near (100, 80).
    EXPECT_NEAR(list()[0].P(1).X, 100.0f, 0.2f);
    editor.ViewRelease(100, 110, MouseButton::Left, {});
}

TEST_F(Selection, ShiftOnACornerGivesEqualFactors) {
    SetProject({Square(100, 100, 20, 1)});  // frame 100..120
    editor.ChooseTool(Tool::Stretch);
    // A move with no button held is enough to make the handle under the pointer the active one.
    editor.ViewMove(120, 120, false, {});  // over the top-right handle
    EXPECT_EQ(editor.Tools().ActiveHandle, "HD");
    EXPECT_EQ(editor.Pointer(), PointerShape::SizeNESW);
    // The factors are measured from the fixed corner (100, 100): X gives 30 / 20 = 1.5 and Y gives
    // 22 / 20 = 1.1. With Shift the larger change wins for both, so the top goes to 100 + 1.5 x 20
    // = 130 and not to the pointer's 122. The box shows the factor as a percentage.
    Drag(120, 120, 130, 122, Shift, 1);  // mostly horizontal: both factors from X
    EXPECT_FLOAT_EQ(list()[0].MaxX, 130.0f);
    EXPECT_FLOAT_EQ(list()[0].MaxY, 130.0f);
    EXPECT_FLOAT_EQ(list()[0].MinX, 100.0f);  // the opposite corner stays
    EXPECT_FLOAT_EQ(list()[0].MinY, 100.0f);
    EXPECT_EQ(editor.Strip().Boxes[0], "150.0");
}

TEST_F(Selection, AltOnAnEdgeHandleMirrors) {
    for (bool ctrl : {false, true}) {
        SetProject({Profile({{100, 100}, {110, 100}, {120, 120}}, 1)});
        editor.ChooseTool(Tool::Stretch);
        editor.ViewMove(120, 110, false, {});
        ASSERT_EQ(editor.Tools().ActiveHandle, "MD");
        // With Alt the drag of 5 mm sets no size: the result is a pure mirror image, X = 2 x axis
        // - X. The third point at X = 120 lands on 80 about the left edge and on 100 about the
        // middle. Heights and the order of the points stay.
        Drag(120, 110, 125, 110, ctrl ? CtrlAlt : Alt, 2);
        // About the left edge X = 100, or about the middle X = 110 with Ctrl.
        const float axis = ctrl ? 110.0f : 100.0f;
        EXPECT_FLOAT_EQ(list()[0].P(1).X, 2 * axis - 100.0f);
        EXPECT_FLOAT_EQ(list()[0].P(3).X, 2 * axis - 120.0f);
        EXPECT_FLOAT_EQ(list()[0].P(3).Y, 120.0f);
        editor.ChooseTool(Tool::Move);
    }
}

TEST_F(Selection, StretchOntoTheFixedLineKeepsThePreviousFactors) {
    SetProject({Square(100, 100, 20, 1)});
    editor.ChooseTool(Tool::Stretch);
    editor.ViewMove(120, 110, false, {});
    ASSERT_EQ(editor.Tools().ActiveHandle, "MD");
    editor.ViewPress(120, 110, MouseButton::Left, {});
    // (140 - 100) / 20 = 2, measured from the fixed left edge.
    editor.ViewMove(140, 110, true, {});
    EXPECT_FLOAT_EQ(editor.Tools().StretchFactorX, 2.0f);
    // A factor of zero would press the profile flat, and no later factor could widen it again. The
    // step is therefore skipped and the 2.0 stays in force.
    editor.ViewMove(100, 110, true, {});  // onto the fixed edge: a zero factor
    EXPECT_FLOAT_EQ(editor.Tools().StretchFactorX, 2.0f);
    editor.ViewMove(130, 110, true, {});
    // (130 - 100) / 20 = 1.5, taken from the width at the press. If the steps were multiplied up,
    // the total would be 2 x 1.5 = 3.
    EXPECT_FLOAT_EQ(editor.Tools().StretchFactorX, 1.5f);
    EXPECT_FLOAT_EQ(editor.Tools().StretchTotalX, 1.5f);
    editor.ViewRelease(130, 110, MouseButton::Left, {});
    EXPECT_FLOAT_EQ(list()[0].MaxX, 130.0f);
    EXPECT_TRUE(std::isfinite(editor.Tools().StretchTotalX));
}

TEST_F(Selection, DragEditsAreFittedAgainAtTheDrop) {
    SetProject({Profile({{10, 10}, {110, 60}}), Square(150, 100, 10)});
    editor.SetFitOption(0, true);
    const float width = list()[1].MaxX - list()[0].MinX;
    Click(list()[1].MinX + 1, list()[1].MinY + 1);
    // Both ends are worked out before the drag starts, so the square moves by 30 - 1 = 29 mm. The
    // project would then be about 234 + 29 = 263 mm wide, and the fit at the drop brings it back
    // to 234.
    Drag(list()[1].MinX + 1, list()[1].MinY + 1, list()[1].MinX + 30, list()[1].MinY + 1);
    // The project grew wider, so the fit shrank it back to the block's width.
    EXPECT_LE(list()[1].MaxX - list()[0].MinX, width + 1e-3f);
    EXPECT_NEAR(list()[1].MaxX - list()[0].MinX, 234.0f, 1e-2);
}

TEST_F(Selection, PressOnAnEmptyProjectShowsTheWarning) {
    editor.ViewPress(50, 60, MouseButton::Left, {});
    EXPECT_TRUE(editor.WarningLabel().Visible);
    // The label sits at a fixed offset of (3, 34) from the press: 50 + 3 and 60 + 34. Only a
    // change in X hides it; the move from Y = 60 to 70 leaves it up.
    EXPECT_FLOAT_EQ(editor.WarningLabel().X, 53.0f);
    EXPECT_FLOAT_EQ(editor.WarningLabel().Y, 94.0f);
    editor.ViewMove(50, 70, false, {});
    EXPECT_TRUE(editor.WarningLabel().Visible);  // same X
    editor.ViewMove(51, 70, false, {});
    EXPECT_FALSE(editor.WarningLabel().Visible);
}

TEST_F(Selection, CtrlKeyShowsItsPointer) {
    // The shape changes with the key alone, without a mouse move in between.
    editor.KeyCtrl(true);
    EXPECT_EQ(editor.Pointer(), PointerShape::Ctrl);
    editor.KeyCtrl(false);
    EXPECT_EQ(editor.Pointer(), PointerShape::Tool);
}

} // namespace
} // namespace plz::test
