// A wing panel in the editor: put in the project as one piece, shown by its
// root face, moved, turned and mirrored through its placement.
#include <algorithm>
#include <cmath>

#include "core/Messages.h"
#include "editor/Editor.h"

namespace plz {

namespace {

// step after first: x -> step(first(x)).
PanelPlacement Compose(const PanelPlacement& step, const PanelPlacement& first) {
    PanelPlacement out;
    out.A = step.A * first.A + step.B * first.C;
    out.B = step.A * first.B + step.B * first.D;
    out.C = step.C * first.A + step.D * first.C;
    out.D = step.C * first.B + step.D * first.D;
    out.Tx = step.A * first.Tx + step.B * first.Ty + step.Tx;
    out.Ty = step.C * first.Tx + step.D * first.Ty + step.Ty;
    return out;
}

// The wire through each root point and its tip point, carried out to both
// towers: where the towers take it, so that a panel placed new keeps them in
// the travel as well as its faces.
void AddTowerPoints(PointBox& box, const PanelFaces& faces, const WingPanel& panel, float towerDistance) {
    if (!(panel.Span > 0.0f) || faces.Root.size() != faces.Tip.size()) return;
    const double gap = PanelRootGap(panel, towerDistance);
    for (size_t k = 0; k < faces.Root.size(); ++k) {
        const auto& root = faces.Root[k].Points;
        const auto& tip = faces.Tip[k].Points;
        if (root.size() != tip.size()) continue;
        for (size_t j = 0; j < root.size(); ++j) {
            const WireAtTowers ends = WireThroughFaces(root[j], tip[j], gap, panel.Span, towerDistance);
            box.Add(ends.RootTower);
            box.Add(ends.TipTower);
        }
    }
}

} // namespace

PanelPlacement PlacementMove(double dx, double dy) { return {1.0, 0.0, 0.0, 1.0, dx, dy}; }

PanelPlacement PlacementTurn(double cx, double cy, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {c, -s, s, c, cx - c * cx + s * cy, cy - s * cx - c * cy};
}

PanelPlacement PlacementMirror(double axis) { return {-1.0, 0.0, 0.0, 1.0, 2.0 * axis, 0.0}; }

bool Editor::PanelSelected() const {
    if (!project().Panel) return false;
    return std::any_of(seqs().begin(), seqs().end(), [](const Sequence& s) { return s.IsSelected(); });
}

bool Editor::PanelBounds(float& minX, float& maxX, float& minY, float& maxY) const {
    if (!project().Panel) return false;
    const PanelFaces faces = BuildPanelFaces(*project().Panel);
    if (!faces.Ok()) return false;
    PointBox box;
    box.Add(faces.Root);
    box.Add(faces.Tip);
    if (box.Empty()) return false;
    minX = box.MinX;
    maxX = box.MaxX;
    minY = box.MinY;
    maxY = box.MaxY;
    return true;
}

void Editor::ShowPanelFaces() {
    Project& p = project();
    if (!p.Panel) return;
    const bool selected = PanelSelected();
    PanelFaces faces = BuildPanelFaces(*p.Panel);
    // A panel that was built once is built again after a move: should it
    // fail all the same, the face stays as it was shown rather than vanish.
    if (!faces.Ok()) return;
    p.ProjectSequences = std::move(faces.Root);
    for (Sequence& s : p.ProjectSequences) {
        RecomputeBounds(s);
        s.Selected = selected ? 1 : 0;
    }
    p.SelectedCount = selected ? p.ProjectCount() : 0;
}

void Editor::TransformPanel(const PanelPlacement& step) {
    Project& p = project();
    if (!p.Panel) return;
    p.Panel->Placement = Compose(step, p.Panel->Placement);
    ShowPanelFaces();
}

int Editor::SetPanel(WingPanel panel) {
    panelProblems_ = CheckPanel(panel, machine_.TowerDistance);
    if (!panelProblems_.empty()) return panelProblems_.front().Message;
    Project& p = project();
    if (p.Panel) {
        // Edited, it stays where it stood, whatever placement it came with.
        panel.Placement = p.Panel->Placement;
    } else {
        // A new panel: both faces in the block from its lower-left corner,
        // as a first profile is placed, and raised or moved on where the
        // wire's ends at the towers would be lower or further left.
        panel.Placement = PanelPlacement{};
        const PanelFaces faces = BuildPanelFaces(panel);
        if (!faces.Ok()) return faces.Message ? faces.Message : Msg::OperationImpossible;
        PointBox box;
        box.Add(faces.Root);
        box.Add(faces.Tip);
        // Towers whose ends spread wider than the travel cannot be helped by
        // a move: the faces alone then decide, and the cut says which tower
        // leaves the travel.
        PointBox withTowers = box;
        AddTowerPoints(withTowers, faces, panel, machine_.TowerDistance);
        if (withTowers.MaxX - withTowers.MinX <= machine_.TravelX - 2.0f * machine_.PlacementMarginX &&
            withTowers.MaxY - withTowers.MinY <= machine_.TravelY - 2.0f * machine_.PlacementMarginY)
            box = withTowers;
        panel.Placement.Tx = machine_.TravelMargin + machine_.PlacementMarginX - box.MinX;
        panel.Placement.Ty = machine_.PlacementMarginY - box.MinY;
    }
    PanelFaces faces = BuildPanelFaces(panel);
    if (!faces.Ok()) return faces.Message ? faces.Message : Msg::OperationImpossible;
    p.Panel = std::move(panel);
    p.ProjectSequences = std::move(faces.Root);
    for (Sequence& s : p.ProjectSequences) {
        RecomputeBounds(s);
        s.Selected = 0;
    }
    p.SelectedCount = 0;
    drag_ = DragKind::None;
    tools_.BandActive = false;
    points_ = PointToolState{};
    ResetToolState();
    const int message = ApplyBlockFit();
    TraceTransf(0);
    return message;
}

} // namespace plz
