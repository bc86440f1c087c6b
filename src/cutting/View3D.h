#pragma once
// The 3D view of a cut: the foam block between its two faces, the wire's path
// on each face, the two tower paths and the wire at the current point, seen
// from a direction the person turns and at a scale the person zooms. An
// orthographic projection, drawn as lines on a Canvas in pixels, so that the
// window only turns mouse moves into camera changes and paints the result.
#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "core/Project.h"
#include "core/Sequence.h"
#include "cutting/CutPlan.h"
#include "editor/Canvas.h"

namespace plz {

namespace view3dcolours {
inline constexpr Rgb Block{124, 122, 124};
inline constexpr Rgb Root{0, 0, 255};
inline constexpr Rgb Tip{200, 0, 0};
inline constexpr Rgb Tower{110, 110, 110};
inline constexpr Rgb Wire{240, 136, 0};
} // namespace view3dcolours

// A point of the machine: X and Y as on a face (mm from the machine's
// origin), Z along the wire from the left tower (0) to the right one.
struct Point3 {
    double X = 0.0, Y = 0.0, Z = 0.0;
};

// The direction the view looks from (radians) and its zoom (1: all in view).
struct Camera3D {
    double Yaw = -0.6;    // about the vertical axis
    double Pitch = 0.35;  // above the horizontal
    double Zoom = 1.25;
};
// A drag of (dx, dy) pixels turns the view; the pitch stays short of straight up or down.
void TurnCamera(Camera3D& camera, double dxPixels, double dyPixels);
// A wheel turn of steps notches (positive: closer), within 0.1..20.
void ZoomCamera(Camera3D& camera, double steps);

// The projection of a box of the machine onto a picture of the given size.
class Projection3D {
public:
    Projection3D(const Point3& low, const Point3& high, const Camera3D& camera, int pixelWidth, int pixelHeight);
    // Pixel position (x right, y down) of a point.
    std::pair<double, double> ToPixel(const Point3& p) const;

private:
    Point3 centre_;
    double scale_ = 1.0, cy_ = 1.0, sy_ = 0.0, cp_ = 1.0, sp_ = 0.0, halfW_ = 0.0, halfH_ = 0.0;
};

// What the 3D view shows of a cut.
struct Scene3D {
    Sequence Root, Tip, Left, Right;  // one point each per point of the wire
    double RootZ = 0.0, TipZ = 0.0;   // the faces, mm from the left tower
    double TowerDistance = 1000.0;
    double BlockLeft = 0.0, BlockWidth = 0.0, BlockHeight = 0.0;
    // Where the wire is, when one is followed: a point of the paths, with the
    // fraction of the way to the next (2.5: half way from point 2 to point 3).
    std::optional<double> WireAt;
    // Or where the machine says its towers are (left X, Y, right X, Y), over
    // WireAt: a run's wire also off the path, on its way back or jogged.
    std::optional<std::array<double, 4>> WireTowers;
};
// The scene of a plan's faces: the root face at rootGap from its tower.
Scene3D SceneOf(const FacePlan& faces, double towerDistance, double rootZ, double tipZ, double blockLeft,
                double blockWidth, double blockHeight);
// The scene of the cut tab: a panel's plan where there is one (its faces at
// their gap from the towers), else the constant section's wire on both faces
// and both towers, its faces the middle half of the wire apart.
Scene3D SceneOfCut(const Project& project, const CutPlan* panelPlan, const CutPath& cut, const TravelZone& zone);
// Where along a path a position lies nearest: a point's index and the
// fraction towards the next, as Scene3D::WireAt; none for an empty path.
std::optional<double> NearestPathPosition(const Sequence& path, double x, double y);
// The point at such a position (clamped to the path, which must not be empty).
SequencePoint PointAlong(const Sequence& path, double position);

// Clears the canvas and draws the scene in pixels.
void DrawScene3D(Canvas& canvas, const Scene3D& scene, const Camera3D& camera);

} // namespace plz
