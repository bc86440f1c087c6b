/*
 * Turns a cut into a scene of paths at fixed depths between the towers and draws it as projected
 * lines. SceneOfCut chooses between a panel's plan and a constant section and fills the scene
 * through SceneOf; DrawScene3D then frames it, builds a Projection3D from the camera and passes
 * each point through ToPixel. NearestPathPosition and PointAlong share one measure of position,
 * point index plus fraction, so what the first returns for a path can be given to the second. The
 * camera belongs to the caller and is changed only by TurnCamera and ZoomCamera.
 */
#include "cutting/View3D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace plz {

void TurnCamera(Camera3D& camera, double dxPixels, double dyPixels) {
    constexpr double RadiansPerPixel = 0.01;
    // The remainder keeps the yaw within half a turn either way, so long dragging does not let it
    // grow: 3.0 plus 50 pixels gives 3.5, stored as about -2.78, the same direction.
    camera.Yaw = std::remainder(camera.Yaw + dxPixels * RadiansPerPixel, 2.0 * M_PI);
    camera.Pitch = std::clamp(camera.Pitch + dyPixels * RadiansPerPixel, -1.5, 1.5);
}

void ZoomCamera(Camera3D& camera, double steps) {
    // Each step multiplies the zoom, so equal steps in and out cancel unless a limit was reached
    // between them. Two steps from 1.25 give about 1.65.
    camera.Zoom = std::clamp(camera.Zoom * std::pow(1.15, steps), 0.1, 20.0);
}

Projection3D::Projection3D(const Point3& low, const Point3& high, const Camera3D& camera, int pixelWidth,
                           int pixelHeight) {
    centre_ = {(low.X + high.X) / 2.0, (low.Y + high.Y) / 2.0, (low.Z + high.Z) / 2.0};
    const double dx = high.X - low.X, dy = high.Y - low.Y, dz = high.Z - low.Z;
    // The box's diagonal fits whichever way it is turned.
    const double diagonal = std::max(1e-3, std::sqrt(dx * dx + dy * dy + dz * dz));
    const double w = std::max(1, pixelWidth), h = std::max(1, pixelHeight);
    // At zoom 1 the diagonal takes the shorter side of the picture: a box of 300 by 400 by 1200
    // has a diagonal of 1300, which on 650 by 800 pixels gives 0.5 pixels per mm. The lower limits
    // above keep an empty box or picture from giving a division by zero or a scale of zero.
    scale_ = camera.Zoom * std::min(w, h) / diagonal;
    cy_ = std::cos(camera.Yaw);
    sy_ = std::sin(camera.Yaw);
    cp_ = std::cos(camera.Pitch);
    sp_ = std::sin(camera.Pitch);
    halfW_ = w / 2.0;
    halfH_ = h / 2.0;
}

std::pair<double, double> Projection3D::ToPixel(const Point3& p) const {
    const double x = p.X - centre_.X, y = p.Y - centre_.Y, z = p.Z - centre_.Z;
    // Turned about the vertical, then tilted about the picture's horizontal.
    const double sx = x * cy_ - z * sy_;
    // Depth moves a point up or down the picture once the view is tilted, but never changes its
    // size, as there is no perspective. At zero pitch it has no effect.
    const double depth = x * sy_ + z * cy_;
    const double sy = y * cp_ - depth * sp_;
    return {halfW_ + sx * scale_, halfH_ - sy * scale_};
}

// Leaves WireAt and WireTowers unset, so no wire is drawn until the caller sets one of them.
Scene3D SceneOf(const FacePlan& faces, double towerDistance, double rootZ, double tipZ, double blockLeft,
                double blockWidth, double blockHeight) {
    Scene3D scene;
    scene.Root = faces.Root;
    scene.Tip = faces.Tip;
    scene.Left = faces.Left;
    scene.Right = faces.Right;
    scene.TowerDistance = towerDistance;
    scene.RootZ = rootZ;
    scene.TipZ = tipZ;
    scene.BlockLeft = blockLeft;
    scene.BlockWidth = blockWidth;
    scene.BlockHeight = blockHeight;
    return scene;
}

Scene3D SceneOfCut(const Project& project, const CutPlan* panelPlan, const CutPath& cut, const TravelZone& zone) {
    const double d = zone.TowerDistance;
    if (panelPlan && project.Panel) {
        const WingPanel& panel = *project.Panel;
        const double gap = PanelRootGap(panel, zone.TowerDistance);
        const bool left = panel.RootSide == TowerSide::Left;
        // Z is counted from the left tower, so a root on the right is mirrored. With towers 1000
        // apart, a gap of 100 and a span of 600, a left root gives 100 and 700, a right root 900
        // and 300.
        const double rootZ = left ? gap : d - gap;
        const double tipZ = left ? gap + panel.Span : d - gap - panel.Span;
        return SceneOf(panelPlan->Faces, d, rootZ, tipZ, zone.TravelMargin, project.BlockWidth, project.BlockHeight);
    }
    Sequence wire = cut.Wire;
    if (wire.Points.empty())
        for (const Sequence* piece : {&cut.Entry, &cut.Path, &cut.Exit})
            wire.Points.insert(wire.Points.end(), piece->Points.begin(), piece->Points.end());
    FacePlan faces{wire, wire, wire, wire, cut.Path, cut.Path};
    return SceneOf(faces, d, d / 4.0, 3.0 * d / 4.0, zone.TravelMargin, project.BlockWidth, project.BlockHeight);
}

std::optional<double> NearestPathPosition(const Sequence& path, double x, double y) {
    const std::vector<SequencePoint>& p = path.Points;
    if (p.empty()) return std::nullopt;
    if (p.size() == 1) return 0.0;
    double best = 0.0, nearest = std::numeric_limits<double>::max();
    for (size_t k = 0; k + 1 < p.size(); ++k) {
        const double ax = p[k].X, ay = p[k].Y, dx = p[k + 1].X - ax, dy = p[k + 1].Y - ay;
        const double length = dx * dx + dy * dy;
        // The fraction is the foot of the perpendicular, held to the segment: from (0, 0) to (10,
        // 0), the point (4, 3) gives 0.4. A segment between two equal points has no direction and
        // takes 0 rather than dividing by zero.
        const double t = length > 0.0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length, 0.0, 1.0) : 0.0;
        const double ex = ax + t * dx - x, ey = ay + t * dy - y, d = ex * ex + ey * ey;
        // Squared distances are enough to compare. On a tie the earlier segment stays, so where
        // the path passes the same place twice the first pass is returned.
        if (d < nearest) {
            nearest = d;
            best = static_cast<double>(k) + t;
        }
    }
    return best;
}

SequencePoint PointAlong(const Sequence& path, double position) {
    const std::vector<SequencePoint>& p = path.Points;
    const double at = std::clamp(position, 0.0, static_cast<double>(p.size() - 1));
    const size_t k = std::min(static_cast<size_t>(at), p.size() - 1);
    // The last point has no next one to blend with. Of five points, position 4 or beyond ends
    // here, while 2.5 goes on with k = 2 and t = 0.5.
    if (k + 1 >= p.size()) return p.back();
    const double t = at - static_cast<double>(k);
    return {static_cast<float>(p[k].X + t * (p[k + 1].X - p[k].X)), static_cast<float>(p[k].Y + t * (p[k + 1].Y - p[k].Y))};
}

namespace {

// Draws a path of machine points at one Z, or along the points' own Z.
void Path3D(Canvas& canvas, const Projection3D& view, const Sequence& path, double z) {
    std::vector<SequencePoint> pixels;
    pixels.reserve(path.Points.size());
    for (const SequencePoint& p : path.Points) {
        const auto [px, py] = view.ToPixel({p.X, p.Y, z});
        pixels.push_back({static_cast<float>(px), static_cast<float>(py)});
    }
    canvas.Polyline(pixels);
}

void Line3D(Canvas& canvas, const Projection3D& view, const Point3& a, const Point3& b) {
    const auto [ax, ay] = view.ToPixel(a);
    const auto [bx, by] = view.ToPixel(b);
    canvas.Line(static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(bx), static_cast<float>(by));
}

} // namespace

void DrawScene3D(Canvas& canvas, const Scene3D& scene, const Camera3D& camera) {
    canvas.ClearLayer(Layer::Temporary);
    canvas.ClearLayer(Layer::Persistent);
    canvas.SetLayer(Layer::Persistent);
    canvas.SetDrawMode(DrawMode::CopyPen);
    canvas.SetFill(false);
    const int w = canvas.PixelWidth(), h = canvas.PixelHeight();
    // The layers are already cleared here, so a canvas without size ends up empty rather than
    // keeping the old picture.
    if (w <= 0 || h <= 0) return;
    canvas.SetWindow(ViewWindow{0.0, 0.0, static_cast<double>(w), -static_cast<double>(h)});

    // What is framed: the block and every path, between the towers.
    Point3 low{scene.BlockLeft, 0.0, 0.0}, high{scene.BlockLeft + scene.BlockWidth, scene.BlockHeight,
                                                scene.TowerDistance};
    // Paths can run outside the block, so the box grows to hold them. The wire's own position is
    // left out, which keeps the picture from shifting or rescaling as the wire moves.
    for (const Sequence* s : {&scene.Root, &scene.Tip, &scene.Left, &scene.Right})
        for (const SequencePoint& p : s->Points) {
            low.X = std::min(low.X, static_cast<double>(p.X));
            low.Y = std::min(low.Y, static_cast<double>(p.Y));
            high.X = std::max(high.X, static_cast<double>(p.X));
            high.Y = std::max(high.Y, static_cast<double>(p.Y));
        }
    const Projection3D view(low, high, camera, w, h);

    // The block between its two faces.
    const double x0 = scene.BlockLeft, x1 = scene.BlockLeft + scene.BlockWidth, y1 = scene.BlockHeight;
    const double za = std::min(scene.RootZ, scene.TipZ), zb = std::max(scene.RootZ, scene.TipZ);
    canvas.SetPen(view3dcolours::Block, 1, PenStyle::Solid);
    for (double z : {za, zb}) {
        Line3D(canvas, view, {x0, 0, z}, {x1, 0, z});
        Line3D(canvas, view, {x1, 0, z}, {x1, y1, z});
        Line3D(canvas, view, {x1, y1, z}, {x0, y1, z});
        Line3D(canvas, view, {x0, y1, z}, {x0, 0, z});
    }
    for (double x : {x0, x1})
        for (double y : {0.0, y1}) Line3D(canvas, view, {x, y, za}, {x, y, zb});

    // The tower paths, thin, at each tower.
    canvas.SetPen(view3dcolours::Tower, 1, PenStyle::Dot);
    Path3D(canvas, view, scene.Left, 0.0);
    Path3D(canvas, view, scene.Right, scene.TowerDistance);
    // The faces: the root solid, the tip dashed.
    canvas.SetPen(view3dcolours::Root, 2, PenStyle::Solid);
    Path3D(canvas, view, scene.Root, scene.RootZ);
    canvas.SetPen(view3dcolours::Tip, 1, PenStyle::Dash);
    Path3D(canvas, view, scene.Tip, scene.TipZ);

    // The wire from tower to tower at the current point.
    const double last = static_cast<double>(std::min(scene.Left.Points.size(), scene.Right.Points.size())) - 1.0;
    // Stays empty when no wire is followed or WireAt is off the paths, and then nothing more is
    // drawn.
    std::optional<std::pair<Point3, Point3>> ends;
    if (scene.WireTowers) {
        const std::array<double, 4>& t = *scene.WireTowers;
        ends = std::pair{Point3{t[0], t[1], 0.0}, Point3{t[2], t[3], scene.TowerDistance}};
    } else if (scene.WireAt && *scene.WireAt >= 0.0 && *scene.WireAt <= last) {
        // Both paths have points here: last is the final index of the shorter one, and -1 if
        // either is empty, which no WireAt passes. It is worked out as a double because an
        // unsigned size of 0 would wrap.
        const SequencePoint l = PointAlong(scene.Left, *scene.WireAt);
        const SequencePoint r = PointAlong(scene.Right, *scene.WireAt);
        ends = std::pair{Point3{l.X, l.Y, 0.0}, Point3{r.X, r.Y, scene.TowerDistance}};
    }
    if (ends) {
        const auto& [l, r] = *ends;
        canvas.SetPen(view3dcolours::Wire, 2, PenStyle::Solid);
        Line3D(canvas, view, l, r);
        canvas.SetFill(true, view3dcolours::Wire);
        // The radius is in pixels, so the dots at the towers stay the same size at any zoom.
        for (const Point3& p : {l, r}) {
            const auto [px, py] = view.ToPixel(p);
            canvas.Circle(static_cast<float>(px), static_cast<float>(py), 4.0f);
        }
        canvas.SetFill(false);
    }
}

} // namespace plz
