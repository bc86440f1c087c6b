// Numeric entry of moves, rotations and stretches; measure, cut, entry point
// and insert-point tools; the key filters.
#include "EditorFixture.h"
#include "core/Messages.h"

namespace plz::test {
namespace {

using PointTools = EditorTest;

// Each entry returns 0 when applied, or a message number when refused. The editor moves by the
// difference between the typed total and the total already applied: the first 12.5 moves MinX from
// 100 to 112.5, and the second finds a difference of 0. Adding the typed value each time would
// give 125 instead.
TEST_F(PointTools, TypedMoveIsTheTotalSinceTheSelection) {
    SetProject({Square(100, 100, 20, 1)});
    // A comma is read as the decimal mark, and the box is then rewritten with a point.
    EXPECT_EQ(editor.ApplyEntry(0, "12,5", "0.0"), 0);
    EXPECT_FLOAT_EQ(list()[0].MinX, 112.5f);
    EXPECT_EQ(editor.Strip().Boxes[0], "12.5");
    EXPECT_EQ(editor.ApplyEntry(0, "12.5", "0.0"), 0);  // the same total again: no further move
    EXPECT_FLOAT_EQ(list()[0].MinX, 112.5f);
    // Both texts come with every call, so x has to repeat its total of 12.5 while y is entered.
    // Only y then moves, from 100 to 96.
    EXPECT_EQ(editor.ApplyEntry(1, "12.5", "-4"), 0);
    EXPECT_FLOAT_EQ(list()[0].MinY, 96.0f);
    // A new selection starts a new total.
    editor.DeselectAll();
    // The click lands 1 mm inside the corner of the square where it now stands, at 112.5, so that
    // it picks the square again. The total restarts at 0, and the next entry of 1 gives 113.5.
    Click(list()[0].MinX + 1, list()[0].MinY + 1);
    EXPECT_EQ(editor.Strip().Boxes[0], "0.0");
    editor.ApplyEntry(0, "1", "0");
    EXPECT_FLOAT_EQ(list()[0].MinX, 113.5f);
}

// The key filter judges one key at a time, so "1-2" can be typed even though it is no number. The
// parser therefore has to refuse it, as well as an empty box, without moving anything or adding a
// history entry.
TEST_F(PointTools, TextThatIsNotANumberIsRefusedWithMessage15) {
    for (Tool tool : {Tool::Move, Tool::Rotate, Tool::Stretch}) {
        SetProject({Square(100, 100, 20, 1)});
        editor.ChooseTool(tool);
        // Taken after the tool is chosen, so the comparison below covers the entries alone.
        const int entries = editor.GetHistory().Index();
        EXPECT_EQ(editor.ApplyEntry(0, "1-2", "100"), 15);
        EXPECT_EQ(editor.ApplyEntry(0, "", "100"), 15);
        EXPECT_FLOAT_EQ(list()[0].MinX, 100.0f);
        EXPECT_EQ(editor.GetHistory().Index(), entries);
    }
    // Stretch is the last tool of the loop and is still active here. A factor of 0 would flatten
    // the shape, and no later factor could bring it back, so it is refused on either axis and the
    // total stays at 1.0, which is 100 in the box.
    EXPECT_EQ(editor.ApplyEntry(0, "0", "100"), 15);  // a zero stretch
    EXPECT_EQ(editor.ApplyEntry(1, "100", "0,0"), 15);
    EXPECT_FLOAT_EQ(list()[0].MaxX, 120.0f);
    EXPECT_FLOAT_EQ(editor.Tools().StretchTotalX, 1.0f);
}

// The segment turns about its middle, (100, 100). Point 1 lies 20 to the left, at offset (-20, 0),
// and a quarter turn takes that offset to (0, -20), hence (100, 80). The second text can stay
// empty because Rotate has a single box.
TEST_F(PointTools, TypedAngleIsTheTotalTurn) {
    SetProject({Profile({{80, 100}, {120, 100}}, 1)});
    editor.ChooseTool(Tool::Rotate);
    EXPECT_EQ(editor.ApplyEntry(0, "450", ""), 0);
    // The total is kept within one turn: 450 - 360 = 90.
    EXPECT_EQ(editor.Strip().Boxes[0], "90.0");
    EXPECT_NEAR(list()[0].P(1).X, 100.0f, 1e-4);
    EXPECT_NEAR(list()[0].P(1).Y, 80.0f, 1e-4);
    editor.ApplyEntry(0, "90", "");  // 90 is the same turn as 450
    EXPECT_NEAR(list()[0].P(1).Y, 80.0f, 1e-3);
    // A total of 0 turns back by the 90 already applied. The tolerance is wider than after the
    // first turn because rounding adds up over successive turns.
    editor.ApplyEntry(0, "0", "");
    EXPECT_NEAR(list()[0].P(1).X, 80.0f, 1e-3);
    EXPECT_NEAR(list()[0].P(1).Y, 100.0f, 1e-3);
}

// Boxes hold percentages of the size at selection, not of the current size. Going from 200 back to
// 100 therefore halves the shape and returns it to 100..120, where a relative reading would leave
// it doubled.
TEST_F(PointTools, TypedStretchIsTheTotalFactor) {
    SetProject({Square(100, 100, 20, 1)});
    editor.ChooseTool(Tool::Stretch);
    EXPECT_EQ(editor.Strip().MetreText, "Ctrl=centrer, Shift=proportion, Alt=miroir");
    EXPECT_TRUE(editor.Strip().MetreVisible);
    // One axis is entered at a time, with the other box repeating its current total, so the second
    // entry must pass 200 for x to keep it doubled.
    editor.ApplyEntry(0, "200", "100");
    editor.ApplyEntry(1, "200", "200");
    EXPECT_FLOAT_EQ(list()[0].MinX, 90.0f);  // doubled about the frame's centre (110, 110)
    EXPECT_FLOAT_EQ(list()[0].MaxY, 130.0f);
    EXPECT_EQ(editor.Strip().Boxes[1], "200.0");
    editor.ApplyEntry(0, "100", "200");
    editor.ApplyEntry(1, "100", "100");
    EXPECT_FLOAT_EQ(list()[0].MinX, 100.0f);
    EXPECT_FLOAT_EQ(list()[0].MaxY, 120.0f);
    editor.EntryLostFocus();
    EXPECT_EQ(editor.Strip().Boxes[0], "100.0");
}

// The square is centred on (110, 110) in a 304 x 266 travel.
TEST_F(PointTools, TypedStretchOutOfTheTravelAsksFirst) {
    SetProject({Square(100, 100, 20, 1)});
    editor.ChooseTool(Tool::Stretch);
    const int entries = editor.GetHistory().Index();
    // The half side is 10, so 2000 makes x run from -90 to 310, beyond 304, and 1300 makes y run
    // from -20 to 240, below 0. The mirror only swaps 100 and 120, and 1000 gives 10 to 210 on
    // both axes. The third case is out through y although it is entered in box 0, so both texts
    // count in the check.
    struct Case {
        const char* name;
        const char* x;
        const char* y;
        bool asks;
    } cases[] = {
        {"far out on both axes", "100000", "100000", true},
        {"out on the right only", "2000", "100", true},
        {"out at the top only", "100", "1300", true},
        {"a mirror that stays inside", "-100", "100", false},
        {"just inside", "1000", "1000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Sequence> before = list();
        // Read afresh for each case because the accepted ones change the totals and the next case
        // starts from them.
        const float totalX = editor.Tools().StretchTotalX, totalY = editor.Tools().StretchTotalY;
        const int history = editor.GetHistory().Index();
        const int answer = editor.ApplyEntry(0, c.x, c.y);
        if (c.asks) {
            // Until the person says Yes, nothing changes.
            EXPECT_EQ(answer, Msg::StretchLeavesTravel);
            EXPECT_EQ(editor.GetHistory().Index(), history);
            EXPECT_EQ(editor.Tools().StretchTotalX, totalX);
            EXPECT_EQ(editor.Tools().StretchTotalY, totalY);
            ASSERT_EQ(list().size(), before.size());
            // Compared exactly rather than with a tolerance: a stretch that was applied and then
            // undone could leave rounding in the points.
            for (size_t k = 0; k < before[0].Points.size(); ++k) {
                EXPECT_EQ(list()[0].Points[k].X, before[0].Points[k].X);
                EXPECT_EQ(list()[0].Points[k].Y, before[0].Points[k].Y);
            }
        } else {
            EXPECT_EQ(answer, 0);
        }
    }
    // The last case stretched ten times: back to the square before going on.
    ASSERT_EQ(editor.ApplyEntry(0, "100", "100"), 0);
    EXPECT_FLOAT_EQ(list()[0].MinX, 100.0f);
    EXPECT_FLOAT_EQ(list()[0].MaxY, 120.0f);

    // Yes stretches as typed.
    EXPECT_EQ(editor.ApplyEntry(0, "2000", "100", true), 0);
    EXPECT_FLOAT_EQ(list()[0].MinX, -90.0f);
    EXPECT_FLOAT_EQ(list()[0].MaxX, 310.0f);
    EXPECT_FLOAT_EQ(list()[0].MaxY, 120.0f);
    EXPECT_EQ(editor.Strip().Boxes[0], "2000.0");
    EXPECT_GT(editor.GetHistory().Index(), entries);
    // Already out: a stretch that brings it back in, or less far out, does not ask.
    EXPECT_EQ(editor.ApplyEntry(0, "1500", "100"), 0);
    EXPECT_FLOAT_EQ(list()[0].MinX, -40.0f);
    // Further out than it is asks again.
    EXPECT_EQ(editor.ApplyEntry(0, "1600", "100"), Msg::StretchLeavesTravel);
    EXPECT_FLOAT_EQ(list()[0].MinX, -40.0f);
}

// The strip and the view options follow the chosen tool, so a tool's settings must not outlive it:
// ShowPoints is on for Measure and off again once Move is chosen.
TEST_F(PointTools, StripShowsWhatEachToolNeeds) {
    editor.ChooseTool(Tool::Move);
    EXPECT_FALSE(editor.Strip().FieldsEnabled);  // nothing selected
    EXPECT_EQ(editor.Strip().Captions[0], "X (mm) :");
    editor.ChooseTool(Tool::Rotate);
    EXPECT_EQ(editor.Strip().Captions[0], "Angle (°) :");
    EXPECT_FALSE(editor.Strip().BoxVisible[1]);
    editor.ChooseTool(Tool::Cut);
    EXPECT_TRUE(editor.Strip().MetreVisible);
    EXPECT_EQ(editor.Strip().MetreText, "Cliquez sur un point d'un trajet pour le couper en deux trajets.");
    EXPECT_TRUE(editor.View().AlternateColours);
    editor.ChooseTool(Tool::Measure);
    EXPECT_EQ(editor.Strip().MetreText, "0.0 mm");
    EXPECT_TRUE(editor.View().ShowPoints);
    editor.ChooseTool(Tool::Move);
    EXPECT_FALSE(editor.View().ShowPoints);
}

// The point at 30 is the fourth, counting from 1. It is kept in both pieces, so 10 points become 4
// + 7 = 11 and the square moves from index 1 to index 2.
TEST_F(PointTools, CuttingATenPointProfileAtPointFour) {
    Sequence ten;
    for (int k = 0; k < 10; ++k) ten.Points.push_back(SequencePoint{10.0f * k, 50.0f});
    RecomputeBounds(ten);
    SetProject({ten, Square(150, 50, 10)});
    editor.ChooseTool(Tool::Cut);
    const int entries = editor.GetHistory().Index();
    // The move finds the nearby point, here about 0.7 mm away, and the release then cuts there.
    // Tests send the move first, as a real mouse would.
    editor.ViewMove(30.5f, 50.5f, false, {});
    EXPECT_TRUE(editor.PointTools().SnapFound);
    EXPECT_EQ(editor.PointTools().SnapPoint, 4);
    EXPECT_EQ(editor.ViewRelease(30.5f, 50.5f, MouseButton::Left, {}), 0);
    ASSERT_EQ(project().ProjectCount(), 3);
    EXPECT_EQ(list()[0].PointCount(), 4);
    EXPECT_EQ(list()[1].PointCount(), 7);
    EXPECT_FLOAT_EQ(list()[0].P(4).X, 30.0f);  // the shared point ends one and starts the other
    EXPECT_FLOAT_EQ(list()[1].P(1).X, 30.0f);
    EXPECT_FLOAT_EQ(list()[1].MaxX, 90.0f);
    EXPECT_EQ(list()[2].PointCount(), 5);
    // A cut is one history entry, so a single undo covers both pieces.
    EXPECT_EQ(editor.GetHistory().Index(), entries + 1);

    // Cutting at an outer end would leave a piece of one point, so it is refused, with a separate
    // message for the first point and the last. After the cut, 0 starts the first piece and 90
    // ends the second.
    struct Case {
        float x;
        int message;
    } ends[] = {{0.0f, 13}, {90.0f, 14}};
    for (const Case& c : ends) {
        editor.ViewMove(c.x, 50, false, {});
        EXPECT_EQ(editor.ViewRelease(c.x, 50, MouseButton::Left, {}), c.message);
    }
    EXPECT_EQ(project().ProjectCount(), 3);
    editor.ViewMove(300, 200, false, {});  // away from every point: nothing
    EXPECT_EQ(editor.ViewRelease(300, 200, MouseButton::Left, {}), 0);
    EXPECT_EQ(project().ProjectCount(), 3);
}

// A closed profile repeats its first point at the end. Making corner 3 the start rotates the four
// distinct corners by two places, and the closing point is rewritten to match the new start, so
// the count stays at 5.
TEST_F(PointTools, EntryPointTurnsTheOrderOfAClosedProfile) {
    Sequence square = Square(100, 100, 10);
    square.Points[2].LimitCode = 3;  // stays with its place, only X and Y move
    SetProject({square});
    editor.ChooseTool(Tool::EntryPoint);
    editor.ViewMove(110, 110, false, {});  // corner 3
    editor.ViewRelease(110, 110, MouseButton::Left, {});
    const std::vector<std::pair<float, float>> expected = {{110, 110}, {100, 110}, {100, 100}, {110, 100}, {110, 110}};
    ASSERT_EQ(list()[0].PointCount(), 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_FLOAT_EQ(list()[0].Points[static_cast<size_t>(k)].X, expected[static_cast<size_t>(k)].first);
        EXPECT_FLOAT_EQ(list()[0].Points[static_cast<size_t>(k)].Y, expected[static_cast<size_t>(k)].second);
    }
    // The code is still at index 2 although the corner there is now (100, 100) instead of (110,
    // 110).
    EXPECT_EQ(list()[0].Points[2].LimitCode, 3);

    // The start corner snaps to the last point, which is the first: nothing changes.
    const std::vector<SequencePoint> before = list()[0].Points;
    editor.ViewMove(110, 110, false, {});
    editor.ViewRelease(110, 110, MouseButton::Left, {});
    ASSERT_EQ(list()[0].PointCount(), 5);
    EXPECT_FLOAT_EQ(list()[0].Points[1].X, before[1].X);
}

// Starting from the middle point means running on to 40, jumping back to 0 and ending at 20 again.
// The repeated start makes four points out of three, and the profile is now closed.
TEST_F(PointTools, EntryPointClosesAnOpenProfile) {
    SetProject({Profile({{0, 50}, {20, 50}, {40, 50}})});
    editor.ChooseTool(Tool::EntryPoint);
    editor.ViewMove(20, 50, false, {});
    editor.ViewRelease(20, 50, MouseButton::Left, {});
    ASSERT_EQ(list()[0].PointCount(), 4);
    EXPECT_FLOAT_EQ(list()[0].P(1).X, 20.0f);
    EXPECT_FLOAT_EQ(list()[0].P(2).X, 40.0f);
    EXPECT_FLOAT_EQ(list()[0].P(3).X, 0.0f);
    EXPECT_FLOAT_EQ(list()[0].P(4).X, 20.0f);
}

// A single-point profile goes halfway between the end of one selected profile and the start of the
// next: 10 and 20 give 15, and (30, 0) and (40, 4) give (35, 2). The fourth profile is not
// selected, so the gap before it gets none and the total is 4 + 2 = 6.
TEST_F(PointTools, InsertPointsBetweenSelectedNeighbours) {
    SetProject({Profile({{0, 0}, {10, 0}}, 1), Profile({{20, 0}, {30, 0}}, 1), Profile({{40, 4}, {50, 0}}, 1),
                Profile({{60, 0}, {70, 0}})});
    editor.InsertPoints();
    ASSERT_EQ(project().ProjectCount(), 6);
    EXPECT_EQ(list()[1].PointCount(), 1);
    EXPECT_FLOAT_EQ(list()[1].P(1).X, 15.0f);
    EXPECT_FLOAT_EQ(list()[3].P(1).X, 35.0f);
    EXPECT_FLOAT_EQ(list()[3].P(1).Y, 2.0f);
    // The selection passes from the three original profiles to the two new points.
    EXPECT_EQ(project().SelectedCount, 2);
    for (size_t i = 0; i < list().size(); ++i) EXPECT_EQ(list()[i].Selected, (i == 1 || i == 3) ? 1 : 0) << i;
}

// The project has no profiles here: the tool snaps to the corners of the block itself, which is
// 240 wide and starts at x = 2, so its other corner is at 242.
TEST_F(PointTools, MeasureBetweenTwoBlockCorners) {
    editor.ChooseTool(Tool::Measure);
    editor.ViewMove(2.5f, 0.5f, false, {});
    EXPECT_TRUE(editor.PointTools().SnapFound);
    EXPECT_FLOAT_EQ(editor.PointTools().SnapX, 2.0f);
    EXPECT_EQ(view.WithPen(Layer::Temporary, Rgb{156, 86, 228}).size(), 1u);  // the snap mark
    editor.ViewRelease(2.5f, 0.5f, MouseButton::Left, {});
    // The first release fixes the starting corner, moves then update the label, and the second
    // release ends the measure while leaving the label in place.
    EXPECT_TRUE(editor.PointTools().MeasureStarted);
    editor.ViewMove(241.5f, 0.3f, false, {});
    EXPECT_TRUE(editor.MeasureLabel().Visible);
    EXPECT_EQ(editor.MeasureLabel().Text, "240.0");
    editor.ViewRelease(241.5f, 0.3f, MouseButton::Left, {});
    EXPECT_FALSE(editor.PointTools().MeasureStarted);
    EXPECT_EQ(editor.MeasureLabel().Text, "240.0");
    // The label sits at the middle of the measured line: (2 + 242) / 2 = 122.
    EXPECT_FLOAT_EQ(editor.MeasureLabel().X, 122.0f);
    EXPECT_EQ(editor.Strip().MetreText, "Suivant X : 240.0 mm - Suivant Y : 0.0 mm");
    // The measure stays drawn in red on the picture until the next redraw.
    EXPECT_EQ(view.WithPen(Layer::Persistent, Rgb{255, 0, 0}).size(), 5u);

    // Escape cancels a measure in progress instead of touching the selection.
    editor.ViewMove(2.5f, 0.5f, false, {});
    editor.ViewRelease(2.5f, 0.5f, MouseButton::Left, {});
    editor.KeyEscape();
    EXPECT_FALSE(editor.PointTools().MeasureStarted);
}

// A filter returns the key to let it through, or 0 to swallow it. The int{} wrappers are needed
// because a braced list in a range-for must hold a single type, and the plain 8, 9 and 13 are
// already int.
TEST_F(PointTools, KeyFilters) {
    for (int key : {int{'0'}, int{'9'}, int{','}, int{'-'}, int{'.'}, 8, 9, 13}) EXPECT_EQ(FilterDecimalKey(key), key);
    for (int key : {'a', '+', ' ', 'e', '/'}) EXPECT_EQ(FilterDecimalKey(key), 0);
    for (int key : {int{'0'}, int{'9'}, 8, 9, 13}) EXPECT_EQ(FilterDigitKey(key), key);
    for (int key : {',', '-', '.', 'x'}) EXPECT_EQ(FilterDigitKey(key), 0);
}

} // namespace
} // namespace plz::test
