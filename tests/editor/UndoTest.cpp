// The 20-state undo history and what a restore brings back.
#include "EditorFixture.h"

namespace plz::test {
namespace {

using Undo = EditorTest;

TEST_F(Undo, HistoryKeepsTheLastTwentyStates) {
    EXPECT_EQ(editor.GetHistory().Index(), 1);  // start-up: the empty project
    EXPECT_FALSE(editor.GetHistory().UndoEnabled());
    EXPECT_FALSE(editor.GetHistory().RedoEnabled());
    // Each round adds one profile and one entry. With the start-up state that makes 26 states, of
    // which the oldest six are dropped.
    for (int k = 1; k <= 25; ++k) DoubleClickPreview(Square(0, 0, 5));
    EXPECT_EQ(editor.GetHistory().Count(), 20);
    EXPECT_EQ(editor.GetHistory().Index(), 20);
    int undos = 0;
    while (editor.GetHistory().UndoEnabled()) {
        ASSERT_TRUE(editor.Undo());
        ++undos;
    }
    // Index counts from 1 and the oldest state cannot be undone, so twenty states allow 19 steps
    // back.
    EXPECT_EQ(undos, 19);
    EXPECT_FALSE(editor.Undo());
    EXPECT_EQ(project().ProjectCount(), 6);  // the state after the sixth placement
    EXPECT_TRUE(editor.GetHistory().RedoEnabled());
}

TEST_F(Undo, NewChangeDropsWhatCouldBeRedone) {
    for (int k = 1; k <= 4; ++k) DoubleClickPreview(Square(0, 0, 5));
    editor.Undo();
    editor.Undo();
    EXPECT_EQ(project().ProjectCount(), 2);
    DoubleClickPreview(Profile({{0, 0}, {1, 1}}));
    EXPECT_FALSE(editor.GetHistory().RedoEnabled());
    EXPECT_FALSE(editor.Redo());
    // Two undos left two states ahead of the current one. The new placement takes their place, so
    // the current state is the last again.
    EXPECT_EQ(editor.GetHistory().Count(), editor.GetHistory().Index());
    editor.Undo();
    EXPECT_EQ(project().ProjectCount(), 2);
    editor.Redo();
    EXPECT_EQ(project().ProjectCount(), 3);
    // Two points show that the redo brought back the new line and not the square that used to be
    // third.
    EXPECT_EQ(list()[2].PointCount(), 2);
}

TEST_F(Undo, FullHistoryWithThreeUndosThenAChange) {
    for (int k = 1; k <= 22; ++k) DoubleClickPreview(Square(0, 0, 5));
    ASSERT_EQ(editor.GetHistory().Index(), 20);
    for (int k = 0; k < 3; ++k) editor.Undo();
    EXPECT_EQ(editor.GetHistory().Index(), 17);
    DoubleClickPreview(Profile({{0, 0}, {1, 1}}));
    // States 18 to 20 are cut off first and the new one becomes number 18. The history is no
    // longer full at that point, so nothing is dropped at its old end.
    EXPECT_EQ(editor.GetHistory().Index(), 18);
    EXPECT_EQ(editor.GetHistory().Count(), 18);
    const int32_t count = project().ProjectCount();
    editor.Undo();
    EXPECT_EQ(editor.GetHistory().Index(), 17);
    EXPECT_EQ(project().ProjectCount(), count - 1);
}

TEST_F(Undo, UndoToTheEmptyStartBringsBackItsBlockAndFitOptions) {
    editor.SetFitOption(2, true);  // empty project: no redraw, no entry
    ASSERT_TRUE(editor.EnterBlockSize(1, "200"));
    DoubleClickPreview(Square(0, 0, 5));
    editor.SetFitOption(2, false);
    ASSERT_TRUE(editor.EnterBlockSize(1, "150"));
    while (editor.GetHistory().UndoEnabled()) editor.Undo();
    EXPECT_EQ(project().ProjectCount(), 0);
    EXPECT_FLOAT_EQ(project().BlockWidth, 240.0f);
    EXPECT_EQ(editor.BlockBoxTexts().Text[1], "240");
    // The last settings made were a width of 150 with centring off, so 200 and centring on can
    // only come from the entry itself. An entry holds the options as they were when it was made.
    editor.Redo();  // the block entry, made with centring on
    EXPECT_FLOAT_EQ(project().BlockWidth, 200.0f);
    EXPECT_TRUE(editor.FitOptions()[2]);
}

TEST_F(Undo, RestoringAProjectSwitchesTheFitOptionsOff) {
    SetProject({Profile({{10, 10}, {110, 60}})});
    editor.SetFitOption(0, true);
    // The profile is 100 mm wide and is fitted to 234 mm: 234 / 100 = 2.34.
    EXPECT_FLOAT_EQ(app.SourceScale, 2.34f);
    editor.Undo();
    // If the option stayed on, the next fitted edit would scale the restored profile again and
    // defeat the undo.
    EXPECT_FALSE(editor.FitOptions()[0]);
    EXPECT_FLOAT_EQ(list()[0].MaxX, 110.0f);
    EXPECT_FLOAT_EQ(app.SourceScale, 1.0f);
    editor.Redo();
    EXPECT_FALSE(editor.FitOptions()[0]);  // the fitted profile comes back, not refitted
    EXPECT_NEAR(list()[0].MaxX, 239.0f, 1e-4);  // fitted: 5 + 2.34 x 100
    EXPECT_FLOAT_EQ(app.SourceScale, 2.34f);
}

TEST_F(Undo, SelectionIsPartOfTheStateButNotTheTotals) {
    SetProject({Square(10, 10, 20)});
    Click(15, 15);
    editor.ApplyMoveEntry(0, "5", "0");
    // Goes back to the state after the click: the 5 mm are gone from the profile, but it is still
    // selected. The second undo below takes back the click.
    editor.Undo();
    EXPECT_FLOAT_EQ(list()[0].MinX, 10.0f);
    EXPECT_TRUE(list()[0].IsSelected());
    EXPECT_EQ(project().SelectedCount, 1);
    // The running total belongs to the tool and not to the recorded state, so it still shows the 5
    // mm.
    EXPECT_FLOAT_EQ(editor.Tools().MoveTotalX, 5.0f);
    editor.Undo();
    EXPECT_EQ(project().SelectedCount, 0);
}

TEST_F(Undo, UnchangedProfilesAreSharedBetweenStates) {
    std::vector<Sequence> profiles;
    for (int k = 0; k < 10; ++k) {
        Sequence s;
        for (int j = 0; j < 1000; ++j) s.Points.push_back(SequencePoint{static_cast<float>(j) / 10.0f, 10.0f * k});
        RecomputeBounds(s);
        profiles.push_back(std::move(s));
    }
    SetProject(profiles);
    // The size of all points in one full state: ten profiles of 1000 points.
    const size_t one = 10 * 1000 * sizeof(SequencePoint);
    for (int edit = 0; edit < 25; ++edit) {
        Sequence& s = list()[static_cast<size_t>(edit % 10)];
        s.Points[0].X += 1.0f;  // one profile changes
        // The points are changed directly in the list, so the state has to be recorded by hand.
        editor.TraceTransf(0);
    }
    const size_t held = editor.GetHistory().PointBytes();
    // An edit touches one profile, so it may add 1000 points at most. The bound is 10,000 + 25 x
    // 1000 = 35,000 points, or 3.5 times one state, where twenty full copies would take 20 times.
    EXPECT_LT(held, one + 25 * 1000 * sizeof(SequencePoint));
    EXPECT_LT(held, 4 * one);  // far from twenty copies

    // Inserting a profile in front moves every index: the others are found again.
    list().insert(list().begin(), Profile({{0, 0}, {1, 1}}));
    editor.TraceTransf(0);
    // Only the two points of the new profile may be added. Comparing profiles by index alone would
    // find all ten changed and store another 10,000 points.
    EXPECT_LT(editor.GetHistory().PointBytes(), held + 100);

    // Behaviour is unchanged: every undo gives back the exact points.
    const std::vector<SequencePoint> now = list()[5].Points;
    editor.Undo();
    editor.Redo();
    // The points were copied before the undo, so this does not compare the list with itself.
    EXPECT_TRUE(SamePoints(list()[5].Points, now));
}

TEST_F(Undo, EscapeAndPlacementsRecordButToolChoiceDoesNot) {
    SetProject({Square(10, 10, 20, 1)});
    const int entries = editor.GetHistory().Index();
    editor.ChooseTool(Tool::Stretch);
    editor.ChooseTool(Tool::Cut);
    // The tool is not part of a recorded state, so choosing one adds nothing, even with a profile
    // selected.
    EXPECT_EQ(editor.GetHistory().Index(), entries);
    // Escape clears the selection, which is part of the state, and so it gets an entry.
    editor.KeyEscape();
    EXPECT_EQ(editor.GetHistory().Index(), entries + 1);
    editor.Align(0);  // nothing selected: still an entry
    EXPECT_EQ(editor.GetHistory().Index(), entries + 2);
}

} // namespace
} // namespace plz::test
