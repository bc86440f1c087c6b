// The panel dialog's two pictures: the planform between the towers and the
// sections overlaid, checked on what they draw.
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/PanelPreview.h"
#include "editor/RecordingCanvas.h"

namespace plz {
namespace {

// Runs two small hand-made faces through PlanformOf, DrawPanelPlanform and DrawPanelSections, and
// checks the numbers and strokes that come out. PlanformOf turns a panel, its faces and the
// distance between the towers into positions, and the draw functions put their strokes on a
// RecordingCanvas. Drawn then picks the strokes out by pen colour, so the checks need a separate
// colour for each part and a fixed drawing order wherever they index. Outline fills the points
// directly, so it has to recompute the bounds afterwards.
Sequence Outline(std::initializer_list<std::pair<float, float>> points) {
    Sequence s;
    for (const auto& [x, y] : points) s.Points.push_back({x, y});
    RecomputeBounds(s);
    return s;
}

// A root from x 10 to 260 and a tip from 50 to 200, as BuildPanelFaces would place them.
PanelFaces TwoFaces() {
    PanelFaces faces;
    // Both outlines repeat their first point to close. The chords are 260 - 10 = 250 and 200 - 50
    // = 150, the lengths the spar test multiplies.
    faces.Root = {Outline({{260, 50}, {135, 70}, {10, 50}, {135, 40}, {260, 50}})};
    faces.Tip = {Outline({{200, 60}, {125, 72}, {50, 60}, {125, 55}, {200, 60}})};
    return faces;
}

struct PlanformCase {
    const char* Name;
    TowerSide Side;
    // Without a value the panel is centred between the towers.
    std::optional<float> Gap;
    float RootAt, TipAt;
};

TEST(PanelPlanform, StandsTheFacesAtTheirGapFromTheRootsTower) {
    // The towers stand 1000 apart and the span is 600. From the left, a gap of 100 puts the root
    // at 100 and the tip at 100 + 600 = 700; from the right, the root is at 1000 - 100 = 900 and
    // the tip at 900 - 600 = 300. Without a gap, (1000 - 600) / 2 = 200 is left at either end.
    const PlanformCase cases[] = {
        {"root on the left, gap 100", TowerSide::Left, 100.0f, 100.0f, 700.0f},
        {"root on the right, gap 100", TowerSide::Right, 100.0f, 900.0f, 300.0f},
        {"no gap: centred", TowerSide::Left, std::nullopt, 200.0f, 800.0f},
        {"no gap, root on the right: centred", TowerSide::Right, std::nullopt, 800.0f, 200.0f},
    };
    for (const PlanformCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WingPanel panel;
        panel.Span = 600.0f;
        panel.RootSide = c.Side;
        panel.Gap = c.Gap;
        const PanelPlanform top = PlanformOf(panel, TwoFaces(), 1000.0f);
        EXPECT_TRUE(top.Ok);
        EXPECT_FLOAT_EQ(top.RootAt, c.RootAt);
        EXPECT_FLOAT_EQ(top.TipAt, c.TipAt);
        // Front and back are the outline's smallest and largest x, whichever tower the root faces.
        EXPECT_FLOAT_EQ(top.RootFront, 10.0f);
        EXPECT_FLOAT_EQ(top.RootBack, 260.0f);
        EXPECT_FLOAT_EQ(top.TipFront, 50.0f);
        EXPECT_FLOAT_EQ(top.TipBack, 200.0f);
    }
}

TEST(PanelPlanform, PutsEachSparAtItsChordFractionOfBothFaces) {
    WingPanel panel;
    panel.Spars = {{0.3f, 8.0f, 5.0f, PanelSurface::Upper}, {0.6f, 4.0f, 3.0f, PanelSurface::Lower}};
    const PanelPlanform top = PlanformOf(panel, TwoFaces(), 1000.0f);
    ASSERT_EQ(top.Spars.size(), 2u);
    // The fraction runs from the front of each face along its own chord: 10 + 75 = 85 at the root,
    // 50 + 45 = 95 at the tip, so a spar may run at a slant.
    EXPECT_FLOAT_EQ(top.Spars[0].RootX, 10.0f + 0.3f * 250.0f);
    EXPECT_FLOAT_EQ(top.Spars[0].TipX, 50.0f + 0.3f * 150.0f);
    EXPECT_FLOAT_EQ(top.Spars[0].Width, 8.0f);
    EXPECT_FLOAT_EQ(top.Spars[1].RootX, 10.0f + 0.6f * 250.0f);
}

std::vector<test::DrawOp> Drawn(const test::RecordingCanvas& canvas, Rgb pen) {
    return canvas.WithPen(Layer::Persistent, pen);
}

// Exact comparison works because the positions checked are whole numbers that a float holds
// exactly. Unequal y values rule out a stroke of no length.
bool VerticalAt(const test::DrawOp& op, float x) {
    return op.kind == test::DrawOp::Line && op.x1 == x && op.x2 == x && op.y1 != op.y2;
}

TEST(PanelPlanform, DrawsBothTowersBothFacesTheEdgesAndTheSpars) {
    // Span and RootSide keep their defaults, which must be 600 and the left tower for the faces to
    // stand at 100 and 700.
    WingPanel panel;
    panel.Gap = 100.0f;
    panel.Spars = {{0.3f, 8.0f, 5.0f, PanelSurface::Upper}};
    test::RecordingCanvas canvas(400, 200);
    DrawPanelPlanform(canvas, PlanformOf(panel, TwoFaces(), 1000.0f));

    const auto towers = Drawn(canvas, panelcolours::Tower);
    ASSERT_EQ(towers.size(), 2u);
    EXPECT_TRUE(VerticalAt(towers[0], 0.0f));
    EXPECT_TRUE(VerticalAt(towers[1], 1000.0f));
    const auto root = Drawn(canvas, panelcolours::Root);
    ASSERT_EQ(root.size(), 1u);
    EXPECT_TRUE(VerticalAt(root[0], 100.0f));
    EXPECT_EQ(root[0].style, PenStyle::Solid);
    const auto tip = Drawn(canvas, panelcolours::Tip);
    ASSERT_EQ(tip.size(), 1u);
    EXPECT_TRUE(VerticalAt(tip[0], 700.0f));
    EXPECT_EQ(tip[0].style, PenStyle::Dash);
    // Leading edge from the root's front to the tip's front, and the rest of the outline.
    const auto edges = Drawn(canvas, panelcolours::Planform);
    ASSERT_EQ(edges.size(), 4u);
    // Across the picture runs the distance from the left tower, down it the faces' own x, so 100
    // pairs with the root's front at 10.
    EXPECT_FLOAT_EQ(edges[0].x1, 100.0f);
    EXPECT_FLOAT_EQ(edges[0].y1, 10.0f);
    EXPECT_FLOAT_EQ(edges[0].x2, 700.0f);
    EXPECT_FLOAT_EQ(edges[0].y2, 50.0f);
    // A spar is its two sides, width apart.
    const auto spar = Drawn(canvas, panelcolours::Spar);
    ASSERT_EQ(spar.size(), 2u);
    EXPECT_FLOAT_EQ(spar[1].y1 - spar[0].y1, 8.0f);
    // The towers are in the picture.
    const ViewWindow& w = canvas.Window();
    // Strictly beyond 0 and 1000, so neither tower line lies on the picture's border.
    EXPECT_LT(w.Left, 0.0);
    EXPECT_GT(w.Left + w.Width, 1000.0);
    // The leading edges at the top: X grows down the picture.
    EXPECT_LT(w.Height, 0.0);
    // With a negative height Top is the smallest value shown, so it must be less than 10, the
    // root's front.
    EXPECT_LT(w.Top, 10.0);
}

TEST(PanelPlanform, WithoutFacesDrawsOnlyTheTowersAndTheFacesPlaces) {
    WingPanel panel;
    test::RecordingCanvas canvas(400, 200);
    // Where the faces stand follows from the panel and the tower distance alone, so the root's
    // line remains. The edges need a front and a back, which empty faces cannot give.
    DrawPanelPlanform(canvas, PlanformOf(panel, PanelFaces{}, 1000.0f));
    EXPECT_EQ(Drawn(canvas, panelcolours::Tower).size(), 2u);
    EXPECT_EQ(Drawn(canvas, panelcolours::Root).size(), 1u);
    EXPECT_TRUE(Drawn(canvas, panelcolours::Planform).empty());
}

TEST(PanelSections, DrawsTheRootSolidAndTheTipDashedAndFramesBoth) {
    test::RecordingCanvas canvas(300, 200);
    const PanelFaces faces = TwoFaces();
    DrawPanelSections(canvas, faces);
    const auto root = Drawn(canvas, panelcolours::Root);
    ASSERT_EQ(root.size(), 1u);
    EXPECT_EQ(root[0].kind, test::DrawOp::Polyline);
    EXPECT_EQ(root[0].style, PenStyle::Solid);
    EXPECT_EQ(root[0].points.size(), faces.Root[0].Points.size());
    const auto tip = Drawn(canvas, panelcolours::Tip);
    ASSERT_EQ(tip.size(), 1u);
    EXPECT_EQ(tip[0].style, PenStyle::Dash);
    // The recorded points are the outline's own coordinates, not pixels; the window does the
    // scaling.
    EXPECT_EQ(tip[0].points.front(), std::make_pair(200.0f, 60.0f));
    // Every point of both in the window, Y upwards, the same scale both ways.
    const ViewWindow& w = canvas.Window();
    EXPECT_GT(w.Height, 0.0);
    EXPECT_NEAR(w.Width / 300.0, w.Height / 200.0, 1e-9);
    for (const auto* op : {&root[0], &tip[0]})
        for (const auto& [x, y] : op->points) {
            // With a positive height Top is the upper limit, and y runs down from it to Top -
            // Height.
            EXPECT_GT(x, w.Left);
            EXPECT_LT(x, w.Left + w.Width);
            EXPECT_LT(y, w.Top);
            EXPECT_GT(y, w.Top - w.Height);
        }
}

TEST(PanelSections, AFailedPanelDrawsNothing) {
    test::RecordingCanvas canvas(300, 200);
    PanelFaces failed = TwoFaces();
    // The outlines stay valid, so only the non-zero message can be what keeps the canvas empty.
    failed.Message = 1;
    DrawPanelSections(canvas, failed);
    EXPECT_TRUE(canvas.Persistent().empty());
}

} // namespace
} // namespace plz
