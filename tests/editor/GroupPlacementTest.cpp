// Placing the outlines of a typed text as one piece.
#include "EditorFixture.h"

namespace plz::test {
namespace {

using GroupPlacement = EditorTest;

TEST_F(GroupPlacement, OutlinesKeepTheirPlacesAndLandLikeOneProfile) {
    // A letter and its hole, far from the block.
    const std::vector<Sequence> letter = {Square(100, 100, 30), Square(110, 110, 10)};
    editor.AddProfileGroup(letter);
    ASSERT_EQ(project().ProjectCount(), 2);
    EXPECT_FLOAT_EQ(list()[0].MinX, 5.0f);  // 3 mm inside the block's corner at (2, 0)
    EXPECT_FLOAT_EQ(list()[0].MinY, 3.0f);
    EXPECT_FLOAT_EQ(list()[1].MinX, 15.0f);  // the hole stays 10 mm in
    EXPECT_FLOAT_EQ(list()[1].MinY, 13.0f);
    EXPECT_EQ(editor.GetHistory().Index(), 2);  // one undo entry for the whole text

    // A second text: 10 % of its width right of the project's right edge (the
    // letter's, not its hole's), its first point at the height of the last
    // profile's last point.
    editor.AddProfileGroup({Profile({{0, 0}, {20, 0}, {20, 10}, {0, 0}}), Square(30, 0, 10)});
    ASSERT_EQ(project().ProjectCount(), 4);
    EXPECT_FLOAT_EQ(list()[2].MinX, 35.0f + 4.0f);
    EXPECT_FLOAT_EQ(list()[2].P(1).Y, 13.0f);
    EXPECT_FLOAT_EQ(list()[3].MinX, 39.0f + 30.0f);
    EXPECT_EQ(list()[3].Selected, 0);
    EXPECT_EQ(project().SelectedCount, 0);
}

TEST_F(GroupPlacement, AGroupJoinedToALowEndStillStandsInTheBlock) {
    // The project ends on the block's bottom margin; the letter's outline
    // starts at its top, 40 mm above its bottom.
    editor.AddProfileGroup({Profile({{0, 0}, {50, 0}})});
    ASSERT_FLOAT_EQ(list()[0].Points.back().Y, 3.0f);
    editor.AddProfileGroup({Profile({{10, 40}, {0, 40}, {0, 0}, {10, 0}, {10, 40}}), Square(3, 5, 4)});
    ASSERT_EQ(project().ProjectCount(), 3);
    EXPECT_FLOAT_EQ(list()[1].MinY, 3.0f);  // on the margin, not 40 mm below it
    EXPECT_FLOAT_EQ(list()[2].MinY, 8.0f);  // the hole keeps its place in the letter
    EXPECT_FALSE(editor.ProjectExceedsBlock());
}

TEST_F(GroupPlacement, AnEmptyGroupChangesNothing) {
    editor.AddProfileGroup({});
    editor.AddProfileGroup({Sequence{}});
    EXPECT_EQ(project().ProjectCount(), 0);
    EXPECT_EQ(editor.GetHistory().Index(), 1);
}


// The whole drawing of the preview, at the preview's scale, goes in as one
// piece; an empty preview places nothing.
TEST_F(GroupPlacement, TheWholePreviewDrawingIsPlacedAsOnePiece) {
    EXPECT_EQ(editor.PlaceWholeDrawing(), 0);
    EXPECT_EQ(project().ProjectCount(), 0);
    app.PreviewSequences = {Square(100, 100, 30), Square(110, 110, 10), Sequence{}, Square(200, 100, 5)};
    app.SourceScale = 2.0f;
    editor.PlaceWholeDrawing();
    ASSERT_EQ(project().ProjectCount(), 3);  // the empty profile is left out
    EXPECT_FLOAT_EQ(list()[0].MinX, 5.0f);
    EXPECT_FLOAT_EQ(list()[0].Width, 60.0f);
    EXPECT_FLOAT_EQ(list()[1].MinX - list()[0].MinX, 20.0f);
    EXPECT_FLOAT_EQ(list()[2].MinX - list()[0].MinX, 200.0f);
    EXPECT_EQ(editor.GetHistory().Index(), 2);
    // The preview itself is left as it was.
    EXPECT_FLOAT_EQ(app.PreviewSequences[0].MinX, 100.0f);
}

} // namespace
} // namespace plz::test
