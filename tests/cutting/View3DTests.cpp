// The 3D view's projection and what it draws, and a panel's marks on the cut
// view (its warnings and where a tower leaves the travel).
#include <gtest/gtest.h>

#include <cmath>

#include "CutTestSupport.h"
#include "cutting/CutView.h"
#include "cutting/View3D.h"

namespace plz {
namespace {

using test::RecordingCanvas;

// Points are added straight to the list, which does not touch the bounds, so these are worked out
// once at the end.
Sequence Path(std::initializer_list<std::pair<float, float>> points) {
    Sequence s;
    for (const auto& [x, y] : points) s.Points.push_back({x, y});
    RecomputeBounds(s);
    return s;
}

TEST(Projection3D, KeepsTheBoxInThePictureHoweverItIsTurned) {
    const Point3 low{0, 0, 0}, high{300, 200, 1000};
    // Each camera is yaw, pitch and zoom. The last one has the steepest pitch TurnCamera allows,
    // 1.5.
    const Camera3D cameras[] = {{0.0, 0.0, 1.0}, {-0.6, 0.35, 1.0}, {1.2, -0.8, 1.0}, {3.0, 1.5, 1.0}};
    for (const Camera3D& camera : cameras) {
        const Projection3D view(low, high, camera, 640, 400);
        // The middle of the box must land in the middle of the 640 by 400 picture at any turn, as
        // the camera turns about that point.
        const auto [cx, cy] = view.ToPixel({150, 100, 500});
        EXPECT_NEAR(cx, 320.0, 1e-9);
        EXPECT_NEAR(cy, 200.0, 1e-9);
        // The eight corners are enough: straight edges stay straight in the picture, so the rest
        // of the box lies between them.
        for (double x : {low.X, high.X})
            for (double y : {low.Y, high.Y})
                for (double z : {low.Z, high.Z}) {
                    const auto [px, py] = view.ToPixel({x, y, z});
                    EXPECT_GE(px, 0.0);
                    EXPECT_LE(px, 640.0);
                    EXPECT_GE(py, 0.0);
                    EXPECT_LE(py, 400.0);
                }
    }
}

TEST(Projection3D, SeenFromTheFrontXGoesRightYGoesUpAndZoomScalesFromTheCentre) {
    const Point3 low{0, 0, 0}, high{100, 100, 100};
    const Projection3D front(low, high, {0.0, 0.0, 1.0}, 400, 400);
    // Each of the three points is 10 or 40 mm off the box's centre along a single axis, so that a
    // pixel that moves can be put down to that axis.
    const auto [ax, ay] = front.ToPixel({60, 50, 50});
    const auto [bx, by] = front.ToPixel({50, 60, 50});
    const auto [zx, zy] = front.ToPixel({50, 50, 90});
    EXPECT_GT(ax, 200.0);
    EXPECT_NEAR(ay, 200.0, 1e-9);
    // Pixels count downwards, so a higher Y has to give a smaller number.
    EXPECT_LT(by, 200.0);
    EXPECT_NEAR(zx, 200.0, 1e-9);  // along the line of sight
    EXPECT_NEAR(zy, 200.0, 1e-9);
    const Projection3D closer(low, high, {0.0, 0.0, 2.0}, 400, 400);
    const auto [cx, cy] = closer.ToPixel({60, 50, 50});
    // Zoom stretches distances from the centre and not from the corner: a point at pixel 220 goes
    // to 240 at zoom 2, while one at 200 stays.
    EXPECT_NEAR(cx - 200.0, 2.0 * (ax - 200.0), 1e-9);
    EXPECT_NEAR(cy, 200.0, 1e-9);
}

TEST(Camera3D, ADragTurnsItAndTheWheelZoomsItWithinTheirLimits) {
    Camera3D camera{0.0, 0.0, 1.0};
    // A pixel of drag is 0.01 rad, so 100 across and -50 down give 1.0 and -0.5.
    TurnCamera(camera, 100, -50);
    EXPECT_NEAR(camera.Yaw, 1.0, 1e-12);
    EXPECT_NEAR(camera.Pitch, -0.5, 1e-12);
    TurnCamera(camera, 0, 10000);
    // The limit lies just short of a right angle, which is about 1.571.
    EXPECT_DOUBLE_EQ(camera.Pitch, 1.5);  // never over the top
    ZoomCamera(camera, 1);
    // One wheel step multiplies the zoom by 1.15. A hundred steps would go far beyond the limits,
    // so the next two checks hit the stops at 20 and 0.1.
    EXPECT_NEAR(camera.Zoom, 1.15, 1e-12);
    ZoomCamera(camera, 100);
    EXPECT_DOUBLE_EQ(camera.Zoom, 20.0);
    ZoomCamera(camera, -1000);
    EXPECT_DOUBLE_EQ(camera.Zoom, 0.1);
}

// Towers 1000 mm apart, the root at Z 200, the tip at Z 800 and a block from X 2 to 152, 100 mm
// high. The paths stay within the block, so the framed box is the block stretched from tower to
// tower. The tests write that box out by hand; a path that went outside it would shift all their
// expected pixels.
Scene3D PanelScene() {
    FacePlan faces;
    faces.Root = Path({{20, 20}, {120, 40}, {20, 60}});
    faces.Tip = Path({{40, 30}, {100, 40}, {40, 50}});
    faces.Left = Path({{10, 15}, {130, 40}, {10, 65}});
    faces.Right = Path({{50, 35}, {90, 40}, {50, 45}});
    return SceneOf(faces, 1000.0, 200.0, 800.0, 2.0, 150.0, 100.0);
}

std::vector<RecordingCanvas::Item> WithPen(const RecordingCanvas& canvas, Rgb pen) { return canvas.WithPen(pen); }

// The canvas holds one wire, a line from the left tower's point to the right one's as the view projects them.
void ExpectOneWire(const RecordingCanvas& canvas, const Projection3D& view, const Point3& left, const Point3& right) {
    const auto [lx, ly] = view.ToPixel(left);
    const auto [rx, ry] = view.ToPixel(right);
    std::vector<RecordingCanvas::Item> wire;
    // Only lines are kept, so anything else drawn in the wire's colour does not count as a second
    // wire.
    for (const auto& item : WithPen(canvas, view3dcolours::Wire))
        if (item.What == RecordingCanvas::Item::Line) wire.push_back(item);
    // Stops this helper before wire[0] is read from an empty list; the test that called it carries
    // on.
    ASSERT_EQ(wire.size(), 1u);
    EXPECT_NEAR(wire[0].A, lx, 1e-3);
    EXPECT_NEAR(wire[0].B, ly, 1e-3);
    EXPECT_NEAR(wire[0].C, rx, 1e-3);
    EXPECT_NEAR(wire[0].D, ry, 1e-3);
}

TEST(Scene3D, DrawsTheBlockBothFacesBothTowersAndTheWireWhereItIs) {
    Scene3D scene = PanelScene();
    // Positions count in points, so 1 is the second point of each path, (130,40) on the left and
    // (90,40) on the right.
    scene.WireAt = 1;
    RecordingCanvas canvas;
    const Camera3D camera;
    DrawScene3D(canvas, scene, camera);
    EXPECT_EQ(WithPen(canvas, view3dcolours::Block).size(), 12u);  // the block's edges
    // Each path is drawn segment by segment: two segments each.
    EXPECT_EQ(WithPen(canvas, view3dcolours::Tower).size(), 4u);
    const auto root = WithPen(canvas, view3dcolours::Root);
    ASSERT_EQ(root.size(), 2u);
    EXPECT_EQ(root[0].Style, PenStyle::Solid);
    const auto tip = WithPen(canvas, view3dcolours::Tip);
    ASSERT_EQ(tip.size(), 2u);
    EXPECT_EQ(tip[0].Style, PenStyle::Dash);
    // The wire joins the left tower's point at Z 0 to the right one's at the tower distance.
    const Projection3D view({2, 0, 0}, {152, 100, 1000}, camera, canvas.W, canvas.H);
    ExpectOneWire(canvas, view, {130, 40, 0}, {90, 40, 1000});
    // The root face lies at its Z: its first point projects there.
    const auto [fx, fy] = view.ToPixel({20, 20, 200});
    EXPECT_NEAR(root[0].A, fx, 1e-3);
    EXPECT_NEAR(root[0].B, fy, 1e-3);
}

TEST(Scene3D, DrawsNoWireWithoutAPointOrBeyondThePath) {
    // No position at all, one past the last point, which is 2 on these three points, and one
    // before the first. A position outside the path is left undrawn and not moved to its end.
    for (const std::optional<double> at : {std::optional<double>{}, std::optional<double>{2.5}, std::optional<double>{-1}}) {
        Scene3D scene = PanelScene();
        scene.WireAt = at;
        RecordingCanvas canvas;
        DrawScene3D(canvas, scene, {});
        EXPECT_TRUE(WithPen(canvas, view3dcolours::Wire).empty());
    }
}

TEST(PathPosition, IsFoundOnTheNearestSegmentAndGivesItsPointBack) {
    const Sequence path = Path({{0, 0}, {10, 0}, {10, 20}});
    const struct {
        // At is the index of the segment's first point plus the fraction along it. (12,10) is
        // nearest to the second segment, half way up its 20 mm, hence 1.5; (9,40) is past the end
        // and stops at 2.
        double X, Y, At;
    } cases[] = {{0, 0, 0.0}, {5, 3, 0.5}, {10, 0, 1.0}, {12, 10, 1.5}, {9, 40, 2.0}, {-5, 0, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << ", " << c.Y);
        const std::optional<double> at = NearestPathPosition(path, c.X, c.Y);
        ASSERT_TRUE(at.has_value());
        EXPECT_NEAR(*at, c.At, 1e-9);
    }
    // A path without points has no nearest one, so nothing is returned instead of 0.
    EXPECT_FALSE(NearestPathPosition(Sequence{}, 0, 0));
    // A quarter of the way up the second segment: X stays 10 and Y is 0.25 * 20 = 5.
    const SequencePoint half = PointAlong(path, 1.25);
    EXPECT_FLOAT_EQ(half.X, 10);
    EXPECT_FLOAT_EQ(half.Y, 5);
    EXPECT_FLOAT_EQ(PointAlong(path, 7).Y, 20);  // clamped to the end
}

TEST(Scene3D, TheWireBetweenTwoPointsLiesBetweenTheirTowerPoints) {
    Scene3D scene = PanelScene();
    scene.WireAt = 0.5;
    RecordingCanvas canvas;
    DrawScene3D(canvas, scene, {});
    const Projection3D view({2, 0, 0}, {152, 100, 1000}, {}, canvas.W, canvas.H);
    // Half way from (10,15) to (130,40) on the left, from (50,35) to (90,40) on the right.
    ExpectOneWire(canvas, view, {70, 27.5, 0}, {70, 37.5, 1000});
}

TEST(Scene3D, TheMachinesTowersPlaceTheWireOverThePathsPoint) {
    Scene3D scene = PanelScene();
    scene.WireAt = 1;
    // Left X and Y, then right X and Y. These take the place of the points WireAt would give,
    // although WireAt is still set.
    scene.WireTowers = std::array<double, 4>{0, 266, 5, 250};  // on the way back to rest
    RecordingCanvas canvas;
    DrawScene3D(canvas, scene, {});
    // The framing stays that of the paths and the block: the view never jumps as the wire goes.
    const Projection3D view({2, 0, 0}, {152, 100, 1000}, {}, canvas.W, canvas.H);
    ExpectOneWire(canvas, view, {0, 266, 0}, {5, 250, 1000});
}

TEST(Scene3D, AConstantSectionStandsTheSameWireOnBothFacesAndTowers) {
    Project project;
    project.BlockWidth = 200;
    project.BlockHeight = 100;
    CutPath cut;
    // Entry, path and exit share their joints: one ends where the next begins. The scene is
    // expected to string them together as they are, 2 + 2 + 2 = 6 points, with the joints in
    // twice.
    cut.Entry = Path({{0, 50}, {10, 50}});
    cut.Path = Path({{10, 50}, {50, 60}});
    cut.Exit = Path({{50, 60}, {0, 60}});
    TravelZone zone;
    // The null pointer means there is no planned panel, so the faces have to come from the cut
    // itself.
    const Scene3D scene = SceneOfCut(project, nullptr, cut, zone);
    EXPECT_EQ(scene.Root.Points.size(), 6u);
    EXPECT_EQ(scene.Left.Points.size(), scene.Right.Points.size());
    EXPECT_EQ(scene.Tip.Points.back().Y, 60.0f);
    EXPECT_LT(scene.RootZ, scene.TipZ);
    EXPECT_DOUBLE_EQ(scene.TowerDistance, zone.TowerDistance);
}

CutPlan PlanWithTowers() {
    CutPlan plan;
    plan.Faces.Root = Path({{20, 20}, {120, 40}, {20, 60}});
    plan.Faces.Tip = Path({{40, 30}, {100, 40}, {40, 50}});
    plan.Faces.Left = Path({{10, 15}, {130, 40}, {10, 65}});
    // Reaches out to 400 and 500 mm, so that in a narrow travel the right tower goes out while the
    // left one, at most 130 mm out, stays in.
    plan.Faces.Right = Path({{50, 35}, {400, 40}, {500, 45}});
    return plan;
}

struct MarkCase {
    const char* Name;
    PlanWarning Warning;
    float X, Y;
};

TEST(PanelMarks, AWarningIsMarkedAtThePointOfTheTowerItConcerns) {
    // The warnings are given as message, point and tower. Point 9 does not exist on a path of
    // three points and is expected to be brought back to the last one, (10,65).
    const MarkCase cases[] = {
        {"the left tower", {7, 1, 1}, 130, 40},
        {"the right tower", {7, 0, 2}, 50, 35},
        {"both: on the root face", {7, 2, 0}, 20, 60},
        {"beyond the path: its last point", {7, 9, 1}, 10, 65},
    };
    const TravelZone zone;
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.Name);
        CutPlan plan = PlanWithTowers();
        plan.Warnings = {c.Warning};
        const std::vector<PanelMark> marks = PanelMarks(plan, zone);
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(marks[0].What, PanelMark::Warning);
        EXPECT_EQ(marks[0].Message, 7);
        EXPECT_FLOAT_EQ(marks[0].X, c.X);
        EXPECT_FLOAT_EQ(marks[0].Y, c.Y);
    }
}

TEST(PanelMarks, ARefusalIsMarkedWhereATowerFirstLeavesTheTravel) {
    CutPlan plan = PlanWithTowers();
    // A nonzero refusal is what asks for the mark; the place itself is looked up in the tower
    // paths.
    plan.Refusal = 9;
    TravelZone zone;
    // The right tower's first segment runs from 50 to 400 mm and crosses 304 on the way, so point
    // 1 is the first one outside.
    zone.TravelX = 304;
    const std::vector<PanelMark> marks = PanelMarks(plan, zone);
    ASSERT_EQ(marks.size(), 1u);  // the left tower stays inside
    EXPECT_EQ(marks[0].What, PanelMark::Refusal);
    EXPECT_EQ(marks[0].Tower, 2);
    EXPECT_EQ(marks[0].Point, 1u);
    // On the travel's edge, on the way from the last point inside.
    EXPECT_NEAR(marks[0].X, 304, 0.01);
    // The crossing lies 254 / 350 = 0.726 along that segment, which puts Y at 35 + 5 * 0.726 =
    // 38.63.
    EXPECT_NEAR(marks[0].Y, 35 + 5 * (304 - 50) / 350.0, 0.01);
}

TEST(TracePanel, DrawsTheTipDashedBothTowerPathsThinAndEachMarkOnTheCutLayer) {
    CutPlan plan = PlanWithTowers();
    // Refusal and warning are set together: one must not keep the other from being drawn.
    plan.Refusal = 9;
    plan.Warnings = {{7, 1, 1}};
    RecordingCanvas canvas;
    TracePanel(canvas, plan, TravelZone{}, 0.5f);
    // Everything goes on the temporary layer, so the marks can be wiped without redrawing what
    // lies beneath.
    for (const RecordingCanvas::Item& item : canvas.Items) EXPECT_EQ(item.On, Layer::Temporary);
    const auto tip = canvas.WithPen(cutcolours::Tip);
    ASSERT_EQ(tip.size(), 2u);
    EXPECT_EQ(tip[0].Style, PenStyle::Dash);
    for (Rgb tower : {cutcolours::LeftTower, cutcolours::RightTower}) {
        const auto path = canvas.WithPen(tower);
        ASSERT_EQ(path.size(), 2u);
        EXPECT_EQ(path[0].Width, 1);
    }
    const auto warning = canvas.WithPen(cutcolours::Warning);
    ASSERT_EQ(warning.size(), 1u);
    EXPECT_EQ(warning[0].What, RecordingCanvas::Item::Circle);
    EXPECT_FLOAT_EQ(warning[0].A, 130);
    EXPECT_FLOAT_EQ(warning[0].B, 40);
    const auto refusal = canvas.WithPen(cutcolours::Refusal);
    ASSERT_EQ(refusal.size(), 3u);  // a cross in a ring
    // The travel is left at its defaults here, and its edge in X is expected at 304 as well.
    EXPECT_NEAR(refusal[2].A, 304, 0.01);
}

} // namespace
} // namespace plz
