// The arrange commands: align, duplicate, reverse, mirror, delete.
#include "EditorFixture.h"

namespace plz::test {
namespace {

using Arrange = EditorTest;

TEST_F(Arrange, AlignLeftUsesTheWidenedFrame) {
    // Left edges 3 mm apart, common box 6 mm wide: the frame runs from centre - 5.
    SetProject({Profile({{100, 10}, {103, 20}}, 1), Profile({{103, 30}, {106, 40}}, 1)});
    // The selected boxes span 100 to 106, so the centre is 103 and the frame starts at 98. Both
    // profiles move there, even the one that was already leftmost.
    editor.Align(3);
    EXPECT_FLOAT_EQ(list()[0].MinX, 98.0f);
    EXPECT_FLOAT_EQ(list()[1].MinX, 98.0f);
}

TEST_F(Arrange, AlignmentsOfEveryKind) {
    // Two selected boxes: (0..10, 0..10) and (30..50, 20..60); frame 0..50 by 0..60.
    struct Case {
        // 0 to 2 align along Y to the bottom, middle and top of the frame, 3 to 5 along X to its
        // left, centre and right. For button 1 the middle is Y 30: the box 10 high lands on
        // 25..35, the one 40 high on 10..50.
        int button;
        float box1[4], box2[4];  // MinX, MaxX, MinY, MaxY after
    } cases[] = {
        {0, {0, 10, 0, 10}, {30, 50, 0, 40}},    {1, {0, 10, 25, 35}, {30, 50, 10, 50}},
        {2, {0, 10, 50, 60}, {30, 50, 20, 60}},  {3, {0, 10, 0, 10}, {0, 20, 20, 60}},
        {4, {20, 30, 0, 10}, {15, 35, 20, 60}},  {5, {40, 50, 0, 10}, {30, 50, 20, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The project is set again for each button, so every case starts from the same boxes. The
        // unselected square at 200 would stretch the frame to 205 if it were counted.
        SetProject({Square(0, 0, 10, 1), Profile({{30, 20}, {50, 60}}, 1), Square(200, 200, 5)});
        editor.Align(c.button);
        const float* expected[2] = {c.box1, c.box2};
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_FLOAT_EQ(list()[i].MinX, expected[i][0]);
            EXPECT_FLOAT_EQ(list()[i].MaxX, expected[i][1]);
            EXPECT_FLOAT_EQ(list()[i].MinY, expected[i][2]);
            EXPECT_FLOAT_EQ(list()[i].MaxY, expected[i][3]);
        }
        EXPECT_FLOAT_EQ(list()[2].MinX, 200.0f);  // unselected profiles stay
    }
}

TEST_F(Arrange, DuplicateAppendsShiftedSelectedCopies) {
    SetProject({Square(0, 0, 5), Square(10, 0, 5, 1), Square(20, 0, 5), Square(30, 0, 5, 1), Square(40, 0, 5)});
    // Starting from another tool makes the switch to Move visible at the end.
    editor.ChooseTool(Tool::Rotate);
    editor.Duplicate();
    ASSERT_EQ(project().ProjectCount(), 7);
    // Copies land 30 mm to the right and 30 mm up, in the order of their originals: 10 becomes 40
    // and 30 becomes 60.
    EXPECT_FLOAT_EQ(list()[5].MinX, 40.0f);
    EXPECT_FLOAT_EQ(list()[5].MinY, 30.0f);
    EXPECT_FLOAT_EQ(list()[6].MinX, 60.0f);
    EXPECT_TRUE(list()[5].IsSelected());
    EXPECT_TRUE(list()[6].IsSelected());
    EXPECT_FALSE(list()[1].IsSelected());
    EXPECT_FALSE(list()[3].IsSelected());
    EXPECT_EQ(project().SelectedCount, 2);
    EXPECT_EQ(editor.Tools().CurrentTool, Tool::Move);  // so the copies can be dragged at once
}

TEST_F(Arrange, ReverseTurnsEachRunOfSelectedProfiles) {
    std::vector<Sequence> profiles;
    // Profiles start at X 10 to 60. Those at 20, 30 and 40 form one selected run, and the one at
    // 60 is a run by itself.
    for (int k = 1; k <= 6; ++k)
        profiles.push_back(Profile({{10.0f * k, 0}, {10.0f * k + 5, 1}}, (k >= 2 && k <= 4) || k == 6 ? 1 : 0));
    SetProject(profiles);
    editor.ReverseDirection();
    // The run 20, 30, 40 changes its order as well as the direction of each profile, so the wire
    // retraces the whole stretch backwards. A run of one keeps its place and only swaps its ends.
    const float order[6] = {10, 40, 30, 20, 50, 60};
    for (size_t i = 0; i < 6; ++i) {
        const bool reversed = i != 0 && i != 4;
        EXPECT_FLOAT_EQ(list()[i].MinX, order[i]) << i;
        EXPECT_FLOAT_EQ(list()[i].P(1).X, reversed ? order[i] + 5 : order[i]) << i;
    }
}

// X is reflected about the middle of the box, x becoming 10 + 20 - x, so 14 gives 16. Heights, the
// order of the points and the box itself stay the same.
TEST_F(Arrange, MirrorFlipsInsideTheSelectedProfilesOwnBox) {
    SetProject({Profile({{10, 0}, {20, 5}, {14, 9}}, 1)});
    editor.Mirror();
    EXPECT_FLOAT_EQ(list()[0].P(1).X, 20.0f);
    EXPECT_FLOAT_EQ(list()[0].P(2).X, 10.0f);
    EXPECT_FLOAT_EQ(list()[0].P(3).X, 16.0f);
    EXPECT_FLOAT_EQ(list()[0].P(3).Y, 9.0f);
    EXPECT_FLOAT_EQ(list()[0].MinX, 10.0f);
    EXPECT_FLOAT_EQ(list()[0].MaxX, 20.0f);
}

TEST_F(Arrange, DeleteSelectedOrEverything) {
    SetProject({Square(0, 0, 5), Square(10, 0, 5, 1), Square(20, 0, 5)});
    int entries = editor.GetHistory().Index();
    editor.DeselectAll();
    editor.KeyDelete();  // nothing selected: nothing removed, still an undo entry
    EXPECT_EQ(project().ProjectCount(), 3);
    EXPECT_EQ(editor.GetHistory().Index(), entries + 1);

    // The flag is set directly on the profile, so the project's count of selected profiles has to
    // be set by hand to match.
    list()[1].Selected = 1;
    project().SelectedCount = 1;
    editor.Delete();
    ASSERT_EQ(project().ProjectCount(), 2);
    // The profile behind the deleted one moves up into its index.
    EXPECT_FLOAT_EQ(list()[1].MinX, 20.0f);
    EXPECT_EQ(project().SelectedCount, 0);

    editor.ZoomSlider(-1);
    for (Sequence& s : list()) s.Selected = 1;
    project().SelectedCount = 2;
    entries = editor.GetHistory().Index();
    editor.Delete();
    EXPECT_EQ(project().ProjectCount(), 0);
    EXPECT_DOUBLE_EQ(editor.View().Window.Left, -134.0);  // the whole travel again
    EXPECT_FALSE(editor.Strip().FieldsEnabled);
    // Emptying the project costs one undo entry, and a single undo brings both profiles back.
    EXPECT_EQ(editor.GetHistory().Index(), entries + 1);
    editor.Undo();
    EXPECT_EQ(project().ProjectCount(), 2);
}

} // namespace
} // namespace plz::test
