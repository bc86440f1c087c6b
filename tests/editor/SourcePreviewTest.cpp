// The source preview: fitting, drawing, hit test and highlight, rearranging
// the file's profiles, and its three buttons.
#include "EditorFixture.h"

namespace plz::test {
namespace {

using Preview = EditorTest;

TEST_F(Preview, SinglePointSitsInTheMiddleAtScaleOne) {
    // One point has no width or height to fit, so the scale stays at 1 and the point lands at
    // (200, 100), the centre of the preview, whatever its own coordinates are.
    LoadPreview({Profile({{37, -12}})});
    EXPECT_FLOAT_EQ(editor.Preview().PreviewScale, 1.0f);
    EXPECT_FLOAT_EQ(app.PreviewScreenSequences[0].P(1).X, 200.0f);
    EXPECT_FLOAT_EQ(app.PreviewScreenSequences[0].P(1).Y, 100.0f);
    // The point is drawn as two strokes, the first of them 8 pixels long.
    const auto cross = preview.WithPen(Layer::Persistent, Rgb{0, 0, 0});
    ASSERT_EQ(cross.size(), 2u);
    EXPECT_FLOAT_EQ(cross[0].x2 - cross[0].x1, 8.0f);
}

TEST_F(Preview, HorizontalLineFillsTheWidthAndIsHitThreePixelsAside) {
    LoadPreview({Profile({{0, 5}, {50, 5}})});
    // The width of 400 pixels less 8 on either side leaves 384 for 50 mm, a scale of 7.68, so the
    // line runs from 8 to 392.
    EXPECT_FLOAT_EQ(editor.Preview().PreviewScale, (400.0f - 16.0f) / 50.0f);
    const Sequence& screen = app.PreviewScreenSequences[0];
    EXPECT_FLOAT_EQ(screen.MinX, 8.0f);
    EXPECT_FLOAT_EQ(screen.MaxX, 392.0f);
    // The flat line is centred at y = 100. A pointer 3 pixels below still hits it, while 3.5
    // misses and also clears the highlight. HotIndex counts from 1, and 0 means no profile.
    editor.PreviewPointerMove(100, 103, false);
    EXPECT_EQ(editor.Preview().HotIndex(), 1);
    EXPECT_EQ(preview.WithPen(Layer::Temporary, Rgb{0, 0, 255}).size(), 1u);  // highlighted in blue
    editor.PreviewPointerMove(100, 103.5f, false);
    EXPECT_EQ(editor.Preview().HotIndex(), 0);
    EXPECT_TRUE(preview.Temporary().empty());
}

TEST_F(Preview, DirectionMarksFollowTheOption) {
    LoadPreview({Profile({{0, 0}, {10, 0}, {10, 10}})});
    EXPECT_EQ(preview.WithPen(Layer::Persistent, Rgb{230, 61, 61}).size(), 1u);
    EXPECT_EQ(preview.WithPen(Layer::Persistent, Rgb{255, 0, 0}).size(), 1u);  // the start dot
    editor.Preview().ToggleDirection();
    EXPECT_FALSE(app.ShowDirection);
    EXPECT_TRUE(preview.WithPen(Layer::Persistent, Rgb{230, 61, 61}).empty());
}

TEST_F(Preview, OverlappingBoxesHighlightTheLastAndStartNoCarry) {
    LoadPreview({Square(0, 0, 10), Square(5, 5, 10)});
    // Together the squares span 0 to 15 mm, so the centre (200, 100) shows 7.5 mm. Half a
    // millimetre back gives 7, inside the overlap from 5 to 10.
    const float scale = editor.Preview().PreviewScale;  // the point (7, 7) mm lies in both boxes
    editor.PreviewPointerMove(200 - 0.5f * scale, 100 - 0.5f * scale, false);
    EXPECT_EQ(editor.Preview().HitCount(), 2);
    EXPECT_EQ(editor.Preview().HotIndex(), 2);
    // With two boxes hit the press starts no carry, yet the double-click still adds the one
    // highlighted profile.
    EXPECT_FALSE(editor.PreviewLeftPress(200, 100));
    EXPECT_EQ(editor.Carrying(), CarrySource::None);
    editor.AddByDoubleClick();
    ASSERT_EQ(project().ProjectCount(), 1);
    EXPECT_FLOAT_EQ(list()[0].P(1).X - list()[0].MinX, 0.0f);
    EXPECT_FLOAT_EQ(list()[0].Width, 10.0f);
}

TEST_F(Preview, PressesAwayFromProfilesShowTheWarning) {
    // Label 6 answers a press with no file loaded, label 7 a press that misses the loaded
    // profiles.
    editor.PreviewLeftPress(50, 60);  // no file
    EXPECT_TRUE(editor.Preview().WarningLabel().Visible);
    EXPECT_EQ(editor.Preview().WarningLabel().LabelNumber, 6);
    LoadPreview({Square(0, 0, 10)});
    editor.PreviewPointerMove(5, 5, false);
    editor.PreviewLeftPress(5, 5);
    EXPECT_EQ(editor.Preview().WarningLabel().LabelNumber, 7);
    // For a press at (5, 5) the label stands 3 pixels to the right and 36 below.
    EXPECT_FLOAT_EQ(editor.Preview().WarningLabel().Left, 8.0f);
    EXPECT_FLOAT_EQ(editor.Preview().WarningLabel().Top, 41.0f);
    // A purely vertical move leaves the warning up; one pixel sideways hides it.
    editor.PreviewPointerMove(5, 9, false);
    EXPECT_TRUE(editor.Preview().WarningLabel().Visible);
    editor.PreviewPointerMove(6, 9, false);  // sideways
    EXPECT_FALSE(editor.Preview().WarningLabel().Visible);
    // Nothing under the pointer: the double-click takes the whole drawing.
    EXPECT_EQ(editor.AddByDoubleClick(), 0);
    EXPECT_EQ(project().ProjectCount(), 1);
}

TEST_F(Preview, DraggingInsideThePreviewMovesTheProfileInMillimetres) {
    // Two profiles 50 mm apart drawn at 2 pixels per mm... (400 - 16) / 192 = 2.
    LoadPreview({Profile({{0, 0}, {92, 0}}), Profile({{100, 0}, {192, 40}})});
    ASSERT_FLOAT_EQ(editor.Preview().PreviewScale, 2.0f);
    editor.PreviewPointerMove(30, 60, false);  // the first line is drawn at y = 60
    ASSERT_EQ(editor.Preview().HotIndex(), 1);
    ASSERT_TRUE(editor.PreviewLeftPress(30, 60));
    // The carry goes from x = 30 to 80, and 50 pixels at scale 2 are 25 mm, so 0..92 becomes
    // 25..117 while the second profile stays at 100.
    editor.CarryOverPreview(80, 60);
    EXPECT_EQ(preview.WithPen(Layer::Temporary, Rgb{0, 0, 255}).size(), 1u);
    editor.CarryDropOnPreview(80, 60);
    EXPECT_FLOAT_EQ(app.PreviewSequences[0].MinX, 25.0f);
    EXPECT_FLOAT_EQ(app.PreviewSequences[0].MaxX, 117.0f);
    EXPECT_FLOAT_EQ(app.PreviewSequences[1].MinX, 100.0f);
    EXPECT_EQ(editor.Preview().HotIndex(), 0);
    EXPECT_EQ(project().ProjectCount(), 0);  // only the preview's profiles change
    // The preview was fitted again: now 25..192 wide.
    EXPECT_FLOAT_EQ(editor.Preview().PreviewMinX, 25.0f);
}

TEST_F(Preview, MirrorKeepsBoxAndDirectionReverseOnlyTheDirection) {
    LoadPreview({Profile({{0, 0}, {10, 2}, {4, 8}})});
    editor.Preview().MirrorProfiles();
    // This reference is read again after ReverseProfiles, so both operations must change the
    // sequence in place.
    const Sequence& s = app.PreviewSequences[0];
    EXPECT_FLOAT_EQ(s.MinX, 0.0f);
    EXPECT_FLOAT_EQ(s.MaxX, 10.0f);
    // Mirrored (X = 10 - X) and reversed: (6, 8), (0, 2), (10, 0).
    EXPECT_FLOAT_EQ(s.P(1).X, 6.0f);
    EXPECT_FLOAT_EQ(s.P(3).X, 10.0f);
    EXPECT_FLOAT_EQ(s.P(3).Y, 0.0f);
    // Reversing again puts (10, 0), the last point until now, first, and the box does not change.
    editor.Preview().ReverseProfiles();
    EXPECT_FLOAT_EQ(s.P(1).X, 10.0f);
    EXPECT_FLOAT_EQ(s.MaxX, 10.0f);
}

} // namespace
} // namespace plz::test
