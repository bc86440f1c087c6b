#include "cutting/PanelPlan.h"

#include <algorithm>
#include <cmath>

#include "core/Messages.h"
#include "core/Numbers.h"
#include "cutting/WireOffset.h"
#include "editor/PanelFaces.h"

namespace plz {
namespace {

// Closer than this on both axes, two points stop the wire offset
// (ComputeWireOffset's own test): such a point goes from both faces.
constexpr float SamePlace = 0.01f;

bool Coincide(const SequencePoint& a, const SequencePoint& b) {
    return std::fabs(a.X - b.X) < SamePlace && std::fabs(a.Y - b.Y) < SamePlace;
}

// Each face's outlines joined into one path, in order, as a constant
// section is joined, but without thinning, which would take different
// points from the two faces: a point goes only where it repeats the one
// before on either face, and then from both.
void JoinFaces(const PanelFaces& faces, Sequence& root, Sequence& tip) {
    root.Points.clear();
    tip.Points.clear();
    for (size_t k = 0; k < faces.Root.size(); ++k) {
        const std::vector<SequencePoint>& r = faces.Root[k].Points;
        const std::vector<SequencePoint>& t = faces.Tip[k].Points;
        for (size_t i = 0; i < r.size(); ++i) {
            if (!root.Points.empty() && (Coincide(root.Points.back(), r[i]) || Coincide(tip.Points.back(), t[i])))
                continue;
            root.Points.push_back(MakePoint(r[i].X, r[i].Y));
            tip.Points.push_back(MakePoint(t[i].X, t[i].Y));
        }
    }
    if (!root.Points.empty()) {
        RecomputeBounds(root);
        RecomputeBounds(tip);
    }
}

// Entry, path from its second point, exit from its second point.
Sequence WireOf(const Sequence& entry, const Sequence& path, const Sequence& exit) {
    Sequence wire;
    wire.Points.insert(wire.Points.end(), entry.Points.begin(), entry.Points.end());
    wire.Points.insert(wire.Points.end(), path.Points.begin() + 1, path.Points.end());
    wire.Points.insert(wire.Points.end(), exit.Points.begin() + 1, exit.Points.end());
    return wire;
}

double Distance(const SequencePoint& a, const SequencePoint& b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

std::string PointText(const SequencePoint& p) {
    return "(" + FormatNumber(p.X, 3, 0) + ", " + FormatNumber(p.Y, 3, 0) + ") mm";
}

// Runs of a condition along the wire's points: a warning from the first
// point of each to its last.
void WarnRuns(const std::vector<bool>& on, int message, int tower, std::vector<PlanWarning>& out) {
    for (size_t k = 0; k < on.size(); ++k) {
        if (!on[k] || (k > 0 && on[k - 1])) continue;
        size_t last = k;
        while (last + 1 < on.size() && on[last + 1]) ++last;
        out.push_back({message, k, tower, last});
    }
}

} // namespace

CutPlan PlanPanelCut(const Project& project, const WingPanel& panel, const PlanSettings& settings,
                     const Cutter& machine) {
    CutPlan plan;
    const TravelZone zone = machine.Travel();
    const float towers = PlanTowerDistance(settings, zone);
    const std::vector<PanelProblem> problems = CheckPanel(panel, towers);
    if (!problems.empty()) {
        plan.Refusal = problems.front().Message;
        plan.RefusalDetail = problems.front().Detail;
        return plan;
    }
    const PanelFaces faces = BuildPanelFaces(panel);
    Sequence rootPath, tipPath;
    JoinFaces(faces, rootPath, tipPath);
    CutPath& cut = plan.Path.Cut;
    cut.Path = rootPath;
    plan.Faces.RootSection = rootPath;
    plan.Faces.TipSection = tipPath;
    if (rootPath.Points.size() < 2) return plan;

    // Each face shifted by its own kerf; where either cannot be shifted, neither is.
    const float rootKerf = settings.Offset;
    const float tipKerf = panel.TipKerf ? *panel.TipKerf : settings.Offset;
    Sequence rootShifted = rootPath, tipShifted = tipPath;
    if (rootKerf != 0.0f || tipKerf != 0.0f) {
        auto shift = [](const Sequence& path, float kerf) {
            if (kerf != 0.0f) return ComputeWireOffset(path, kerf);
            OffsetResult same;
            same.Path = path;
            return same;
        };
        OffsetResult r = shift(rootPath, rootKerf);
        OffsetResult t = shift(tipPath, tipKerf);
        if (r.Message != 0 || t.Message != 0) {
            plan.Offset.FailureMessage = r.Message != 0 ? r.Message : t.Message;
        } else {
            rootShifted = std::move(r.Path);
            tipShifted = std::move(t.Path);
        }
    }
    cut.OffsetPath = rootShifted;
    BuildEntryExit(cut.Path, project.EntryType, project.ExitType, project.BlockWidth, zone, cut.Entry, cut.Exit);
    BuildEntryExit(cut.OffsetPath, project.EntryType, project.ExitType, project.BlockWidth, zone, cut.OffsetEntry,
                   cut.OffsetExit);
    // The same routes on both faces: as many points, from and back to the same start point.
    Sequence tipEntry, tipExit;
    BuildEntryExit(tipShifted, project.EntryType, project.ExitType, project.BlockWidth, zone, tipEntry, tipExit);
    Sequence root = WireOf(cut.OffsetEntry, cut.OffsetPath, cut.OffsetExit);
    Sequence tip = WireOf(tipEntry, tipShifted, tipExit);
    const size_t n = root.Points.size();
    const size_t pathFirst = cut.OffsetEntry.Points.size() - 1, pathLast = pathFirst + cut.OffsetPath.Points.size() - 1;

    // The wire through P1 on the root face and P2 on the tip face, carried
    // out to the root's tower (d1 before the root face) and the other (d2
    // beyond the tip face).
    const double w = panel.Span;
    const double d1 = PanelRootGap(panel, towers);
    Sequence rootTower, tipTower;
    rootTower.Points.resize(n);
    tipTower.Points.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const WireAtTowers ends = WireThroughFaces(root.Points[k], tip.Points[k], d1, w, towers);
        rootTower.Points[k] = MakePoint(ends.RootTower.X, ends.RootTower.Y);
        tipTower.Points[k] = MakePoint(ends.TipTower.X, ends.TipTower.Y);
    }
    const bool rootLeft = panel.RootSide == TowerSide::Left;
    Sequence& left = rootLeft ? rootTower : tipTower;
    Sequence& right = rootLeft ? tipTower : rootTower;
    const int rootTowerNumber = rootLeft ? 1 : 2, tipTowerNumber = rootLeft ? 2 : 1;

    for (Sequence* s : {&root, &tip, &left, &right}) RecomputeBounds(*s);
    cut.Wire = root;
    plan.Faces.Root = root;
    plan.Faces.Tip = tip;
    plan.Faces.Left = left;
    plan.Faces.Right = right;

    // A tower point out of the travel refuses the panel: clipping one tower
    // would cut another wing. The section runs within the zone the wire may
    // cut in; the entry and exit, which start at the travel's corner, within
    // the travel itself.
    for (size_t k = 0; k < n; ++k) {
        const bool path = k >= pathFirst && k <= pathLast;
        const float minX = path ? zone.TravelMargin : 0.0f, maxX = path ? zone.TravelX - zone.TravelMargin : zone.TravelX;
        const float minY = path ? zone.TravelBottom : 0.0f, maxY = path ? zone.TravelY - zone.TravelMargin : zone.TravelY;
        for (const Sequence* tower : {&left, &right}) {
            const SequencePoint& p = tower->Points[k];
            if (p.X >= minX && p.X <= maxX && p.Y >= minY && p.Y <= maxY) continue;
            plan.Refusal = Msg::PanelTowerLeavesTravel;
            plan.RefusalDetail = std::string(tower == &left ? "left" : "right") + " tower at point " +
                                 std::to_string(k + 1) + " of " + std::to_string(n) + ": " + PointText(p);
            return plan;
        }
    }

    // Each segment as long as the longer face takes at the material's speed,
    // slowed where a tower would go faster than the machine lets it.
    const float maxTower = machine.Capabilities().MaxTowerSpeedMmPerS;
    const double speed = settings.SpeedMmPerS;
    std::vector<double> seconds(n - 1, 0.0);
    std::vector<bool> slowed(n - 1, false), leaning(n, false);
    std::vector<int> fasterTower(n - 1, 0);
    for (size_t k = 0; k + 1 < n; ++k) {
        const double face = std::max(Distance(root.Points[k], root.Points[k + 1]), Distance(tip.Points[k], tip.Points[k + 1]));
        const double l = Distance(left.Points[k], left.Points[k + 1]), r = Distance(right.Points[k], right.Points[k + 1]);
        const double tower = std::max(l, r);
        seconds[k] = speed > 0.0 ? face / speed : 0.0;
        if (maxTower > 0.0f && tower > static_cast<double>(maxTower) * seconds[k] * (1.0 + 1e-9)) {
            seconds[k] = tower / maxTower;
            slowed[k] = true;
            fasterTower[k] = l >= r ? 1 : 2;
        }
    }
    // A run of slowed segments goes from the first one's start to the last one's end.
    for (size_t k = 0; k + 1 < n; ++k) {
        if (!slowed[k] || (k > 0 && slowed[k - 1])) continue;
        size_t last = k;
        while (last + 2 < n && slowed[last + 1]) ++last;
        plan.Warnings.push_back({Msg::PanelTowerSpeedLimited, k, fasterTower[k], last + 1});
    }

    // A tower path turned over: the lines through two neighbouring pairs of
    // face points meet between a face and its tower, so the tower's segment
    // points against its face's. A run of such segments warns once it has
    // taken the tower back farther than a slot wall's step. Only the section
    // counts: the entry and exit run in the air, where the two faces go to
    // the same corners from different places and a tower may well run back.
    for (int side = 0; side < 2; ++side) {
        const Sequence& face = side == 0 ? root : tip;
        const Sequence& other = side == 0 ? tip : root;
        const Sequence& tower = side == 0 ? rootTower : tipTower;
        const int number = side == 0 ? rootTowerNumber : tipTowerNumber;
        double back = 0.0;
        size_t start = 0;
        bool warned = false;
        size_t warning = 0;  // the run's warning, which ends with the run
        for (size_t k = pathFirst; k < pathLast; ++k) {
            const double fx = face.Points[k + 1].X - face.Points[k].X, fy = face.Points[k + 1].Y - face.Points[k].Y;
            const double tx = tower.Points[k + 1].X - tower.Points[k].X, ty = tower.Points[k + 1].Y - tower.Points[k].Y;
            const double along = std::hypot(fx, fy);
            const bool reversed = along > 0.0 && Distance(other.Points[k], other.Points[k + 1]) > 0.0 &&
                                  fx * tx + fy * ty < 0.0;
            if (!reversed) {
                back = 0.0;
                warned = false;
                continue;
            }
            if (back == 0.0) start = k;
            back += -(fx * tx + fy * ty) / along;
            if (!warned && back > TurnedOverToleranceMm) {
                warned = true;
                warning = plan.Warnings.size();
                plan.Warnings.push_back({Msg::PanelTowerTurnedOver, start, number, k + 1});
            }
            if (warned) plan.Warnings[warning].Last = k + 1;
        }
    }
    // The wire leaning more than 45 degrees from the line across the towers.
    for (size_t k = 0; k < n; ++k) leaning[k] = Distance(root.Points[k], tip.Points[k]) > w;
    WarnRuns(leaning, Msg::PanelWireLeaning, 0, plan.Warnings);
    std::stable_sort(plan.Warnings.begin(), plan.Warnings.end(),
                     [](const PlanWarning& a, const PlanWarning& b) { return a.Point < b.Point; });

    // Both towers keep each segment's time; a point's speed is the faster
    // tower's along the segment it starts (the last point keeps the last's).
    for (size_t k = 0; k < n; ++k) {
        const size_t s = k + 1 < n ? k : k - 1;
        const double tower = std::max(Distance(left.Points[s], left.Points[s + 1]), Distance(right.Points[s], right.Points[s + 1]));
        const float v = seconds[s] > 0.0 ? static_cast<float>(tower / seconds[s]) : settings.SpeedMmPerS;
        left.Points[k].Speed = right.Points[k].Speed = v;
        left.Points[k].RapidMove = right.Points[k].RapidMove = 0;
    }
    plan.Job.Wire = left;
    plan.Job.RightTower = right;
    plan.Job.SegmentSeconds = std::move(seconds);
    plan.Job.HeatPercent = settings.HeatPercent;
    plan.Job.SpeedMmPerS = settings.SpeedMmPerS;
    plan.Job.WarmUpSeconds = machine.WarmUpSeconds(settings.HeatPercent);
    plan.Job.Material = settings.Material;
    plan.Timing = machine.Time(plan.Job);
    return plan;
}

} // namespace plz
