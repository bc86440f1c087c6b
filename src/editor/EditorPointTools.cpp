// The point tools: measure with snapping, cut a path, choose the entry point,
// and the insert-point command.
#include <cmath>

#include "core/Labels.h"
#include "core/Messages.h"
#include "editor/Drawing.h"
#include "editor/Editor.h"

namespace plz {

namespace {

// Fill and draw mode are put back at the end so that later drawing is not affected; the layer and
// pen stay changed, and callers set their own.
void DrawSnapMark(Canvas& c, float x, float y, float radius) {
    c.SetLayer(Layer::Temporary);
    c.SetPen(colours::HandleOutline, 2);
    c.SetFill(true, colours::HandleFill);
    c.SetDrawMode(DrawMode::MaskPen);
    c.Circle(x, y, radius);
    c.SetDrawMode(DrawMode::CopyPen);
    c.SetFill(false);
}

} // namespace

// Snaps in three passes, each tried only when the earlier ones found nothing: profile points, then
// the block's corners, then the corners of the travel range. MeasureClick reads the result from
// points_, so a click uses the snap of the last move.
void Editor::MeasureMove(float x, float y) {
    const float tol = 4.0f * viewState_.PixelSize;
    const float markRadius = 4.0f * viewState_.PixelSize;
    const MachineLimits& m = machine_;
    PointToolState& pt = points_;
    pt.SnapFound = false;
    // There is no early exit: of several points within the tolerance the last in list order wins,
    // not the nearest.
    for (const Sequence& s : seqs()) {
        for (const SequencePoint& p : s.Points) {
            if (std::abs(x - p.X) < tol && std::abs(y - p.Y) < tol) {
                pt.SnapX = p.X;
                pt.SnapY = p.Y;
                pt.SnapFound = true;
            }
        }
    }
    // The caller has already checked X, so only Y is tested. The first corner that fits is kept,
    // because SnapFound blocks later ones.
    auto tryCorner = [&](float cx, float cy) {
        if (!pt.SnapFound && std::abs(y - cy) < tol) {
            pt.SnapX = cx;
            pt.SnapY = cy;
            pt.SnapFound = true;
        }
    };
    if (!pt.SnapFound) {
        // The block starts at TravelMargin in X but at zero in Y. With a margin of 5 and a width
        // of 600, corners are looked for at X 5 and X 605.
        const float left = m.TravelMargin, right = project().BlockWidth + m.TravelMargin;
        if (std::abs(x - left) < tol) {
            tryCorner(left, 0.0f);
            tryCorner(left, project().BlockHeight);
        } else if (std::abs(x - right) < tol) {
            tryCorner(right, 0.0f);
            tryCorner(right, project().BlockHeight);
        }
    }
    if (!pt.SnapFound) {
        const float top = m.TravelY - m.TravelMargin;
        if (std::abs(x) < tol) {
            tryCorner(0.0f, m.TravelBottom);
            tryCorner(0.0f, top);
        } else if (std::abs(x - m.TravelX) < tol) {
            tryCorner(m.TravelX, m.TravelBottom);
            tryCorner(m.TravelX, top);
        }
    }
    if (view_) {
        view_->ClearLayer(Layer::Temporary);
        if (pt.SnapFound) DrawSnapMark(*view_, pt.SnapX, pt.SnapY, markRadius);
    }
    // The label shows only over a snap, since the distance is taken to the snapped point; the
    // dashed line follows the raw pointer.
    if (pt.MeasureStarted) {
        measureLabel_.Visible = pt.SnapFound;
        const double dx = std::abs(static_cast<double>(pt.SnapX) - pt.MeasureX1);
        const double dy = std::abs(static_cast<double>(pt.SnapY) - pt.MeasureY1);
        const double d = std::sqrt(dx * dx + dy * dy);
        if (view_) {
            view_->SetLayer(Layer::Temporary);
            view_->SetPen(colours::HandleOutline, 1);
            view_->Circle(pt.MeasureX1, pt.MeasureY1, 1.3f * markRadius);
            view_->SetPen(colours::Black, 1, PenStyle::Dash);
            view_->Line(pt.MeasureX1, pt.MeasureY1, x, y);
        }
        measureLabel_.Text = FormatOneDecimal(d);
        measureLabel_.X = (pt.SnapX + pt.MeasureX1) / 2.0f;
        measureLabel_.Y = (pt.SnapY + pt.MeasureY1) / 2.0f;
        strip_.MetreText = Label(Lbl::AlongX) + FormatOneDecimal(dx) + Label(Lbl::AlongY) + FormatOneDecimal(dy) + " mm";
    }
}

// The first click stores the start, the second completes the measurement. A click without a snap
// is ignored and leaves a started measurement running.
void Editor::MeasureClick() {
    PointToolState& pt = points_;
    if (!pt.SnapFound) return;
    if (!pt.MeasureStarted) {
        pt.MeasureStarted = true;
        pt.MeasureX1 = pt.SnapX;
        pt.MeasureY1 = pt.SnapY;
        return;
    }
    const double dx = std::abs(static_cast<double>(pt.SnapX) - pt.MeasureX1);
    const double dy = std::abs(static_cast<double>(pt.SnapY) - pt.MeasureY1);
    const double d = std::sqrt(dx * dx + dy * dy);
    measureLabel_.Text = FormatOneDecimal(d);
    measureLabel_.X = (pt.SnapX + pt.MeasureX1) / 2.0f;
    measureLabel_.Y = (pt.SnapY + pt.MeasureY1) / 2.0f;
    measureLabel_.Visible = true;
    pt.MeasureStarted = false;
    RedrawViewOnly();
    if (view_) {
        Canvas& c = *view_;
        // The persistent layer keeps the finished measurement on view, because MeasureMove clears
        // only the temporary one.
        c.SetLayer(Layer::Persistent);
        c.SetPen(colours::Red, 1, PenStyle::Dash);
        c.Line(pt.MeasureX1, pt.MeasureY1, pt.SnapX, pt.SnapY);
        c.SetPen(colours::Red, 1);
        DrawCross(c, pt.MeasureX1, pt.MeasureY1, 5.0f);
        DrawCross(c, pt.SnapX, pt.SnapY, 5.0f);
        c.SetLayer(Layer::Temporary);
    }
    strip_.MetreText = Label(Lbl::AlongX) + FormatOneDecimal(dx) + Label(Lbl::AlongY) + FormatOneDecimal(dy) + " mm";
}

// Records which profile and point were hit, since CutClick and EntryPointClick edit that point's
// list. Both indexes count from 1, and 0 means none.
void Editor::SnapMove(float x, float y) {
    if (project().ProjectCount() == 0) return;
    const float tol = 4.0f * viewState_.PixelSize;
    PointToolState& pt = points_;
    pt.SnapFound = false;
    pt.SnapSequence = 0;
    pt.SnapPoint = 0;
    const auto& list = seqs();
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& points = list[i].Points;
        for (size_t k = 0; k < points.size(); ++k) {
            if (std::abs(x - points[k].X) < tol && std::abs(y - points[k].Y) < tol) {
                pt.SnapFound = true;
                pt.SnapSequence = static_cast<int32_t>(i + 1);
                pt.SnapPoint = static_cast<int32_t>(k + 1);
            }
        }
    }
    if (view_) {
        view_->ClearLayer(Layer::Temporary);
        if (pt.SnapFound) {
            const SequencePoint& p = list[static_cast<size_t>(pt.SnapSequence - 1)].P(pt.SnapPoint);
            pt.SnapX = p.X;
            pt.SnapY = p.Y;
            DrawSnapMark(*view_, p.X, p.Y, 4.0f * viewState_.PixelSize);
        }
    }
}

// Splits the snapped profile at the snapped point, which both halves keep. With 5 points cut at
// point 3, the first half keeps 1 to 3 and a new profile just after it gets 3 to 5. The end points
// are refused, as one half would be a single point.
int Editor::CutClick() {
    PointToolState& pt = points_;
    auto& list = seqs();
    if (list.empty() || !pt.SnapFound) return 0;
    if (project().Panel) return Msg::PanelPointsRefused;
    const int32_t s = pt.SnapSequence;
    if (s < 1 || s > static_cast<int32_t>(list.size())) return 0;
    const int32_t k = pt.SnapPoint;
    const int32_t n = list[static_cast<size_t>(s - 1)].PointCount();
    if (k < 1 || k > n) return 0;
    if (k == 1) return Msg::CutOnFirstPoint;
    if (k == n) return Msg::CutOnLastPoint;
    Sequence second;
    {
        // The tail is copied before the insert, which may move the list's elements and invalidate
        // this reference; hence the second lookup of first below.
        const Sequence& first = list[static_cast<size_t>(s - 1)];
        second.Points.assign(first.Points.begin() + (k - 1), first.Points.end());
    }
    list.insert(list.begin() + s, std::move(second));
    Sequence& first = list[static_cast<size_t>(s - 1)];
    first.Points.resize(static_cast<size_t>(k));
    RecomputeBounds(first);
    RecomputeBounds(list[static_cast<size_t>(s)]);
    pt.SnapFound = false;  // the indexes of the snap no longer name that point
    DeselectAll();
    viewState_.AlternateColours = true;
    TraceTransf(0);
    return 0;
}

// Rotates the point order so that the snapped point comes first, then repeats it at the end. For a
// closed A B C D A with C chosen, n drops to 4, the order becomes C D A B and the result C D A B
// C. The same positions remain, so the bounds still hold.
int Editor::EntryPointClick() {
    PointToolState& pt = points_;
    auto& list = seqs();
    if (list.empty() || !pt.SnapFound) return 0;
    if (project().Panel) return Msg::PanelPointsRefused;
    const int32_t s = pt.SnapSequence;
    if (s < 1 || s > static_cast<int32_t>(list.size())) return 0;
    Sequence& seq = list[static_cast<size_t>(s - 1)];
    int32_t n = seq.PointCount();
    const int32_t k = pt.SnapPoint;
    if (k <= 1 || k > n) return 0;
    const SequencePoint& first = seq.Points.front();
    const SequencePoint& last = seq.Points.back();
    const bool closed = std::abs(first.X - last.X) < 0.001f && std::abs(first.Y - last.Y) < 0.001f;
    // The last point of a closed profile is its first point: choosing it changes nothing.
    if (closed && k == n) return 0;
    if (closed) n -= 1;
    // The rotation goes through a copy, because writing in place would overwrite points still to
    // be read. Only X and Y are moved.
    std::vector<std::pair<float, float>> xy(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j) {
        const SequencePoint& p = seq.Points[static_cast<size_t>((k - 1 + j) % n)];
        xy[static_cast<size_t>(j)] = {p.X, p.Y};
    }
    seq.Points.resize(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j) {
        seq.Points[static_cast<size_t>(j)].X = xy[static_cast<size_t>(j)].first;
        seq.Points[static_cast<size_t>(j)].Y = xy[static_cast<size_t>(j)].second;
    }
    // This closes an open profile as well: A B C with B chosen becomes B C A B.
    seq.Points.push_back(seq.Points.front());
    pt.SnapFound = false;
    TraceTransf(0);
    return 0;
}

// Puts a one-point profile halfway between the end of a selected profile and the start of the
// next, if that is selected too. The selection then passes to the new points; with no such
// neighbours it ends up empty.
int Editor::InsertPoints() {
    Project& p = project();
    if (PanelSelected()) return Msg::PanelPointsRefused;
    if (p.SelectedCount <= 1) return 0;
    auto& list = seqs();
    int32_t inserted = 0;
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        if (!list[i].IsSelected() || !list[i + 1].IsSelected()) continue;
        if (list[i].Points.empty() || list[i + 1].Points.empty()) continue;
        const SequencePoint& a = list[i].Points.back();
        const SequencePoint& b = list[i + 1].Points.front();
        Sequence point;
        point.Points.resize(1);
        // a and b refer into the list, so the midpoint is worked out before the insert, which may
        // move the elements.
        point.Points[0].X = (a.X + b.X) / 2.0f;
        point.Points[0].Y = (a.Y + b.Y) / 2.0f;
        // 99 marks the new points until the loop below, which sets them to 1 and lowers the marks
        // of the profiles selected before.
        point.Selected = 99;
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(i + 1), std::move(point));
        ++inserted;
        // With A B C selected, P goes in after A and the index moves on to B, giving A P B Q C.
        // Without the skip, P and B would be the next pair looked at.
        ++i;  // continue after the new profile
    }
    for (Sequence& s : list) {
        if (s.Selected == 99) s.Selected = 1;
        else if (s.IsSelected()) s.Selected = static_cast<int16_t>(s.Selected - 1);
        if (!s.Points.empty()) RecomputeBounds(s);
    }
    p.SelectedCount = inserted;
    ResetToolState();
    TraceTransf(0);
    return 0;
}

} // namespace plz
