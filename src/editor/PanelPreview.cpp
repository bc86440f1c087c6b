#include "editor/PanelPreview.h"

#include <algorithm>
#include <cmath>

namespace plz {
namespace {

// Frames the box in the canvas, the same scale both ways, Y upwards (or
// downwards), with a margin of a tenth around it; returns the size of a pixel.
float Frame(Canvas& canvas, const PointBox& box, bool yDown = false) {
    const double w = std::max(1, canvas.PixelWidth());
    const double h = std::max(1, canvas.PixelHeight());
    const double bw = std::max(1e-3, static_cast<double>(box.MaxX - box.MinX)) * 1.2;
    const double bh = std::max(1e-3, static_cast<double>(box.MaxY - box.MinY)) * 1.2;
    const double scale = std::min(w / bw, h / bh);  // pixels per mm
    const double cx = (box.MinX + box.MaxX) / 2.0, cy = (box.MinY + box.MaxY) / 2.0;
    if (yDown) canvas.SetWindow(ViewWindow{cx - w / scale / 2.0, cy - h / scale / 2.0, w / scale, -h / scale});
    else canvas.SetWindow(ViewWindow{cx - w / scale / 2.0, cy + h / scale / 2.0, w / scale, h / scale});
    return static_cast<float>(1.0 / scale);
}

void Outlines(Canvas& canvas, const std::vector<Sequence>& outlines) {
    for (const Sequence& s : outlines) canvas.Polyline(s.Points);
}

} // namespace

PanelPlanform PlanformOf(const WingPanel& panel, const PanelFaces& faces, float towerDistance) {
    PanelPlanform top;
    top.TowerDistance = towerDistance;
    const float gap = PanelRootGap(panel, towerDistance);
    const bool rootLeft = panel.RootSide == TowerSide::Left;
    top.RootAt = rootLeft ? gap : towerDistance - gap;
    top.TipAt = rootLeft ? gap + panel.Span : towerDistance - gap - panel.Span;
    if (!faces.Ok()) return top;
    PointBox root, tip;
    root.Add(faces.Root);
    tip.Add(faces.Tip);
    if (root.Empty() || tip.Empty()) return top;
    top.RootFront = root.MinX;
    top.RootBack = root.MaxX;
    top.TipFront = tip.MinX;
    top.TipBack = tip.MaxX;
    for (const SparSlot& spar : panel.Spars)
        top.Spars.push_back({root.MinX + spar.ChordFraction * (root.MaxX - root.MinX),
                             tip.MinX + spar.ChordFraction * (tip.MaxX - tip.MinX), spar.Width});
    top.Ok = true;
    return top;
}

void DrawPanelSections(Canvas& canvas, const PanelFaces& faces) {
    canvas.ClearLayer(Layer::Temporary);
    canvas.ClearLayer(Layer::Persistent);
    canvas.SetLayer(Layer::Persistent);
    canvas.SetDrawMode(DrawMode::CopyPen);
    canvas.SetFill(false);
    if (!faces.Ok()) return;
    PointBox box;
    box.Add(faces.Root);
    box.Add(faces.Tip);
    if (box.Empty()) return;
    Frame(canvas, box);
    // The chord line's level of the root, for the eye to see raise and washout against.
    canvas.SetPen(panelcolours::Axis, 1, PenStyle::Dot);
    const float y0 = faces.Root.front().Points.front().Y;
    canvas.Line(box.MinX - (box.MaxX - box.MinX), y0, box.MaxX + (box.MaxX - box.MinX), y0);
    canvas.SetPen(panelcolours::Root, 2, PenStyle::Solid);
    Outlines(canvas, faces.Root);
    canvas.SetPen(panelcolours::Tip, 1, PenStyle::Dash);
    Outlines(canvas, faces.Tip);
    canvas.SetPen(panelcolours::Root, 1, PenStyle::Solid);
}

void DrawPanelPlanform(Canvas& canvas, const PanelPlanform& top) {
    canvas.ClearLayer(Layer::Temporary);
    canvas.ClearLayer(Layer::Persistent);
    canvas.SetLayer(Layer::Persistent);
    canvas.SetDrawMode(DrawMode::CopyPen);
    canvas.SetFill(false);
    PointBox box;
    box.Add(0.0f, 0.0f);
    box.Add(top.TowerDistance, 0.0f);
    if (top.Ok) {
        box.Add(top.RootAt, top.RootFront);
        box.Add(top.RootAt, top.RootBack);
        box.Add(top.TipAt, top.TipFront);
        box.Add(top.TipAt, top.TipBack);
    } else {
        box.Add(top.TowerDistance, top.TowerDistance / 4.0f);
    }
    // The leading edges at the top, as a wing is drawn from above.
    const float pixel = Frame(canvas, box, true);
    const float low = box.MinY - (box.MaxY - box.MinY) * 0.08f, high = box.MaxY + (box.MaxY - box.MinY) * 0.08f;
    // The towers: the wire runs between these two lines.
    canvas.SetPen(panelcolours::Tower, 3, PenStyle::Solid);
    canvas.Line(0.0f, low, 0.0f, high);
    canvas.Line(top.TowerDistance, low, top.TowerDistance, high);
    // The faces of the block, where the sections lie.
    canvas.SetPen(panelcolours::Root, 2, PenStyle::Solid);
    canvas.Line(top.RootAt, low, top.RootAt, high);
    canvas.SetPen(panelcolours::Tip, 1, PenStyle::Dash);
    canvas.Line(top.TipAt, low, top.TipAt, high);
    if (!top.Ok) return;
    // The planform: leading edge, trailing edge and the two chords.
    canvas.SetPen(panelcolours::Planform, 2, PenStyle::Solid);
    canvas.Line(top.RootAt, top.RootFront, top.TipAt, top.TipFront);
    canvas.Line(top.RootAt, top.RootBack, top.TipAt, top.TipBack);
    canvas.Line(top.RootAt, top.RootFront, top.RootAt, top.RootBack);
    canvas.Line(top.TipAt, top.TipFront, top.TipAt, top.TipBack);
    canvas.SetPen(panelcolours::Spar, 1, PenStyle::Solid);
    for (const PanelPlanform::Spar& spar : top.Spars) {
        const float half = std::max(spar.Width / 2.0f, pixel);
        canvas.Line(top.RootAt, spar.RootX - half, top.TipAt, spar.TipX - half);
        canvas.Line(top.RootAt, spar.RootX + half, top.TipAt, spar.TipX + half);
    }
}

} // namespace plz
