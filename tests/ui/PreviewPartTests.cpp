// The source preview on the real window: fitting, highlight, warning label,
// double-click, carrying inside the preview and the three buttons.
#include <gtest/gtest.h>

#include <QLabel>

#include "EditorTestsSupport.h"

namespace plz {
namespace {

using test::EditorGui;
using test::Profile;

// A lone point has a box of zero width and height, so no scale can be derived from it; 1 is the
// expected fallback. Its own coordinates drop out: (42, -7) lands at half the width and half the
// height.
TEST(Preview, ASinglePointIsCentredAtScaleOne) {
    EditorGui gui;
    gui.ShowInPreview({Profile({{42, -7}})});
    const SourcePreview& preview = gui.model().Preview();
    EXPECT_FLOAT_EQ(preview.PreviewScale, 1.0f);
    const SequencePoint& p = gui.window().App().PreviewScreenSequences[0].Points[0];
    EXPECT_FLOAT_EQ(p.X, gui.preview()->width() / 2.0f);
    EXPECT_FLOAT_EQ(p.Y, gui.preview()->height() / 2.0f);
}

TEST(Preview, AHorizontalLineFillsTheWidthAndIsHitThreePixelsAway) {
    EditorGui gui;
    gui.ShowInPreview({Profile({{0, 0}, {100, 0}})});
    const float w = static_cast<float>(gui.preview()->width());
    // The flat line has no height to fit, so the width alone sets the scale: 16 pixels stay free
    // and the rest covers 100 mm. A preview 416 pixels wide would give 4 pixels per mm.
    EXPECT_FLOAT_EQ(gui.model().Preview().PreviewScale, (w - 16.0f) / 100.0f);
    const float y = gui.window().App().PreviewScreenSequences[0].Points[0].Y;
    // Three pixels on either side still count as a hit and four no longer do. HotIndex counts
    // profiles from 1, so 0 means that none is under the pointer.
    const struct {
        float dy;
        int hot;
    } cases[] = {{0, 1}, {3, 1}, {-3, 1}, {4, 0}, {-4, 0}};
    for (const auto& c : cases) {
        // Preview screen coordinates grow upwards from the bottom edge, while pointer positions
        // grow downwards from the top, hence the subtraction from the height.
        gui.Move(gui.preview(), QPointF(w / 2, gui.preview()->height() - (y + c.dy)));
        EXPECT_EQ(gui.model().Preview().HotIndex(), c.hot) << c.dy;
    }
}

TEST(Preview, OverlappingProfilesHighlightTheLastAndOnlyADoubleClickAddsIt) {
    EditorGui gui;
    // Two closed squares of 40 mm that share the area from 20 to 40 on both axes.
    gui.ShowInPreview({Profile({{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}}),
                       Profile({{20, 20}, {60, 20}, {60, 60}, {20, 60}, {20, 20}})});
    const auto& screens = gui.window().App().PreviewScreenSequences;
    // Halfway between the second square's lower left corner and the first one's upper right
    // corner: (20 + 40) / 2 = 30 mm on both axes, inside both squares and 10 mm from the nearest
    // edge.
    const QPointF overlap = gui.PreviewPixel((screens[1].MinX + screens[0].MaxX) / 2, (screens[1].MinY + screens[0].MaxY) / 2);
    gui.Move(gui.preview(), overlap);
    EXPECT_EQ(gui.model().Preview().HotIndex(), 2);
    EXPECT_EQ(gui.model().Preview().HitCount(), 2);
    // With two profiles under the pointer, a drag into the project view must add nothing; the
    // count of 0 is checked before the double-click so that the later 1 can come from the
    // double-click alone.
    gui.Drag(gui.preview(), overlap, gui.view(), gui.ViewPixel(100, 100));
    EXPECT_EQ(gui.project().ProjectCount(), 0);
    gui.DoubleClick(gui.preview(), overlap);
    ASSERT_EQ(gui.project().ProjectCount(), 1);
    EXPECT_FLOAT_EQ(gui.project().ProjectSequences[0].MaxX - gui.project().ProjectSequences[0].MinX, 40.0f);
    // The profile keeps its size but not its place: the first point, at the left edge of its box,
    // comes in at X = 5 and not at its source position.
    EXPECT_FLOAT_EQ(gui.project().ProjectSequences[0].Points[0].X, 5.0f);
}

TEST(Preview, PressesAwayFromProfilesExplainWhatToDo) {
    EditorGui gui;
    auto* warning = gui.find<QLabel>("lblAvertissementSequ");
    // Nothing has been loaded yet, so this press must give the message for an empty preview, not
    // the one for a missed profile.
    gui.Press(gui.preview(), QPointF(40, 40));
    gui.Release(gui.preview(), QPointF(40, 40));
    EXPECT_TRUE(warning->isVisible());
    EXPECT_TRUE(warning->text().startsWith(QString::fromUtf8(" Pas de contour visible")));

    gui.ShowInPreview({Profile({{0, 0}, {10, 0}, {10, 10}})});
    // In the top left corner, inside the free border and beyond the 3 pixel reach of the profile,
    // which runs along the bottom and the right.
    const QPointF empty(3, 3);
    gui.Move(gui.preview(), empty);
    gui.Press(gui.preview(), empty);
    gui.Release(gui.preview(), empty);
    EXPECT_TRUE(warning->isVisible());
    EXPECT_TRUE(warning->text().startsWith(QString::fromUtf8(" Pas de contour sous le pointeur")));
    // Its top edge 36 pixels above the pointer, its left edge 3 pixels right of it.
    EXPECT_EQ(warning->pos(), gui.preview()->mapTo(&gui.window(), QPoint(6, 3 - 36)));
    // Both moves are measured from the press point: 2 pixels down leaves the label up, 2 right and
    // 2 down takes it away.
    gui.Move(gui.preview(), empty + QPointF(0, 2));
    EXPECT_TRUE(warning->isVisible());
    gui.Move(gui.preview(), empty + QPointF(2, 2));
    EXPECT_FALSE(warning->isVisible());
}

TEST(Preview, DraggingInsideThePreviewMovesTheProfileInMillimetres) {
    EditorGui gui;
    // Fitted by its width at exactly 2 pixels per mm.
    const float w = (gui.preview()->width() - 16.0f) / 2.0f;
    // The second profile raises the drawing to 10 mm, only 20 pixels at this scale, so the width
    // still decides the fit. The assertion below guards this, because the distances checked later
    // rely on the factor 2.
    gui.ShowInPreview({Profile({{0, 0}, {w, 0}}), Profile({{0, 10}, {5, 10}})});
    ASSERT_FLOAT_EQ(gui.model().Preview().PreviewScale, 2.0f);
    const Sequence& screen = gui.window().App().PreviewScreenSequences[1];
    // The middle of the short profile, a point on the line itself, so the press is sure to grab
    // it. It is worked out before the drag, as the screen outlines may change with the move.
    const QPointF start = gui.PreviewPixel((screen.MinX + screen.MaxX) / 2, screen.MinY);
    gui.Drag(gui.preview(), start, gui.preview(), start + QPointF(50, 0));
    // These are the millimetre outlines, not the pixel ones used for aiming: 50 pixels / 2 = 25
    // mm, so X goes from 0 and 5 to 25 and 30 while Y stays at 10.
    const Sequence& moved = gui.window().App().PreviewSequences[1];
    EXPECT_NEAR(moved.Points[0].X, 25.0f, 1e-4f);
    EXPECT_NEAR(moved.Points[1].X, 30.0f, 1e-4f);
    EXPECT_NEAR(moved.Points[0].Y, 10.0f, 1e-4f);
    EXPECT_EQ(gui.project().ProjectCount(), 0);
}

TEST(Preview, MirrorKeepsEachProfileInItsBoxAndReverseOnlyTurnsIt) {
    EditorGui gui;
    gui.ShowInPreview({Profile({{0, 0}, {10, 0}, {10, 5}}), Profile({{20, 0}, {30, 8}})});
    gui.click("cmdMiroirFichierSource");
    const auto& profiles = gui.window().App().PreviewSequences;
    // The first profile, mirrored in 0..10 and read backwards, keeps its sense of travel.
    const float mirrored[3][2] = {{0, 5}, {0, 0}, {10, 0}};
    // Worked through: x becomes 10 - x, giving (10,0), (0,0), (0,5); read from the end this is
    // (0,5), (0,0), (10,0).
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(profiles[0].Points[k].X, mirrored[k][0]) << k;
        EXPECT_FLOAT_EQ(profiles[0].Points[k].Y, mirrored[k][1]) << k;
    }
    // Mirrored about its own middle, the second profile stays in 20..30; mirrored about the whole
    // drawing's 0..30 it would have landed in 0..10.
    EXPECT_FLOAT_EQ(profiles[1].MinX, 20.0f);
    EXPECT_FLOAT_EQ(profiles[1].MaxX, 30.0f);

    gui.click("cmdInverserSensSequ");
    // Reversing changes the order of the points and none of their positions: (0,5), (0,0), (10,0)
    // becomes (10,0), (0,0), (0,5).
    EXPECT_FLOAT_EQ(profiles[0].Points[0].X, 10.0f);
    EXPECT_FLOAT_EQ(profiles[0].Points[2].Y, 5.0f);

    EXPECT_TRUE(gui.window().App().ShowDirection);
    gui.click("cmdAfficherSensSequ");
    EXPECT_FALSE(gui.window().App().ShowDirection);
    // Without the direction marks nothing red is drawn.
    gui.part->Preview().Canvas().Flush();
    const QImage& picture = gui.preview()->PersistentLayer();
    // A pixel counts as red only with strong red and weak green, so a white or yellow one, whose
    // green is high too, does not. Both loops end at the first red pixel.
    bool red = false;
    for (int y = 0; y < picture.height() && !red; ++y)
        for (int x = 0; x < picture.width() && !red; ++x) red = qRed(picture.pixel(x, y)) > 200 && qGreen(picture.pixel(x, y)) < 100;
    EXPECT_FALSE(red);
}


// A drag from the preview's background carries the whole drawing, dropped
// with its box centred under the pointer; a drag from an outline still
// carries that outline alone.
TEST(Preview, DraggingTheBackgroundPlacesTheWholeDrawing) {
    EditorGui gui;
    gui.ShowInPreview({Profile({{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}}),
                       Profile({{60, 0}, {100, 0}, {100, 20}, {60, 20}, {60, 0}})});
    const auto& screens = gui.window().App().PreviewScreenSequences;
    // Above the middle of the second, lower rectangle and 2 pixels below the top of the first:
    // inside the drawing's common box but in neither profile.
    const QPointF background = gui.PreviewPixel((screens[1].MinX + screens[1].MaxX) / 2, screens[0].MaxY - 2);
    gui.Move(gui.preview(), background);
    ASSERT_EQ(gui.model().Preview().HitCount(), 0);
    gui.Drag(gui.preview(), background, gui.view(), gui.ViewPixel(150, 100));
    ASSERT_EQ(gui.project().ProjectCount(), 2);
    const auto& placed = gui.project().ProjectSequences;
    // The profiles must arrive as one piece, so the 60 mm between their left edges and their
    // common bottom edge are kept.
    EXPECT_NEAR(placed[1].MinX - placed[0].MinX, 60.0f, 1e-3);
    EXPECT_NEAR(placed[1].MinY - placed[0].MinY, 0.0f, 1e-3);
    const QPointF dropped = gui.ViewPixel(150, 100);
    // The drop pixel turned into project coordinates. The common box runs from the first profile's
    // left edge to the second's right edge, and the first alone gives its height, since 0..40
    // contains 0..20.
    const auto [x, y] = gui.model().PixelToView(static_cast<float>(dropped.x()), static_cast<float>(dropped.y()));
    EXPECT_NEAR((placed[0].MinX + placed[1].MaxX) / 2, x, 0.5);
    EXPECT_NEAR((placed[0].MinY + placed[0].MaxY) / 2, y, 0.5);

    // The middle of the first profile's left edge, on the outline itself: one hit, so the drag
    // adds one profile to the two already placed.
    const QPointF onFirst = gui.PreviewPixel(screens[0].MinX, (screens[0].MinY + screens[0].MaxY) / 2);
    gui.Move(gui.preview(), onFirst);
    ASSERT_EQ(gui.model().Preview().HitCount(), 1);
    gui.Drag(gui.preview(), onFirst, gui.view(), gui.ViewPixel(100, 200));
    EXPECT_EQ(gui.project().ProjectCount(), 3);
}

} // namespace
} // namespace plz
