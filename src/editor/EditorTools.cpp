// Selection (click, Ctrl-click, rubber band, Escape), the selection frame and
// its handles, and the move, rotate and stretch drags.
#include <algorithm>
#include <cmath>

#include "core/Labels.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "editor/Drawing.h"
#include "editor/Editor.h"

namespace plz {

namespace {

constexpr double Pi = 3.14159265358979;
constexpr double TwoPi = 6.28318530717958;

bool IsCorner(const std::string& handle) {
    return handle == "HG" || handle == "HD" || handle == "BD" || handle == "BG";
}

} // namespace

// Changing tool abandons a started measurement and puts the totals back to neutral: 1 for stretch
// factors, which are multiplied, and 0 for moves and turns, which are added. The selection is
// kept.
void Editor::ChooseTool(Tool tool) {
    tools_.CurrentTool = tool;
    const bool pointTool = tool == Tool::Measure || tool == Tool::Cut || tool == Tool::EntryPoint;
    viewState_.ShowPoints = pointTool;
    pointer_ = PointerShape::Tool;
    measureLabel_.Visible = false;
    points_.MeasureStarted = false;
    if (tool == Tool::Cut) viewState_.AlternateColours = true;
    RedrawViewOnly();
    tools_.StretchTotalX = tools_.StretchTotalY = 1.0f;
    tools_.MoveTotalX = tools_.MoveTotalY = 0.0f;
    tools_.RotationTotal = 0.0f;
    ShowToolFields(pointTool || project().SelectedCount > 0);
}

// Returns a position counted from 1, or 0 when nothing is hit. It tests bounding boxes, not
// outlines, so where boxes overlap the earliest profile in the list wins.
int16_t Editor::HitTestProject(float x, float y) const {
    const auto& list = seqs();
    for (size_t i = 0; i < list.size(); ++i) {
        const Sequence& s = list[i];
        if (s.Points.empty()) continue;
        // A box without width or height is widened by 4 on each side, or a lone point or a
        // straight upright or level line could hardly be hit. A vertical line at X 50 is hit from
        // 46 to 54.
        const float t = s.MinX == s.MaxX ? 4.0f : 0.0f;
        const float u = s.MinY == s.MaxY ? 4.0f : 0.0f;
        if (s.MinX - t <= x && x <= s.MaxX + t && s.MinY - u <= y && y <= s.MaxY + u)
            return static_cast<int16_t>(i + 1);
    }
    return 0;
}

// Each mark is lowered by one, mirroring the step up in ToggleSelection. SelectedCount must be
// zero before ResetToolState, which decides from it whether the fields show.
void Editor::DeselectAll() {
    for (Sequence& s : seqs())
        if (s.IsSelected()) s.Selected = static_cast<int16_t>(s.Selected - 1);
    project().SelectedCount = 0;
    ResetToolState();
}

// The fields follow the selection for the three transforming tools and stay on for Measure and
// Cut; for EntryPoint they are left as they were.
void Editor::ResetToolState() {
    tools_.StretchTotalX = tools_.StretchTotalY = 1.0f;
    tools_.MoveTotalX = tools_.MoveTotalY = 0.0f;
    tools_.RotationTotal = 0.0f;
    switch (tools_.CurrentTool) {
    case Tool::Move:
    case Tool::Rotate:
    case Tool::Stretch: ShowToolFields(project().SelectedCount > 0); break;
    case Tool::Measure:
    case Tool::Cut: ShowToolFields(true); break;
    case Tool::EntryPoint: break;
    }
}

// Keeps SelectedCount in step with the marks. The index counts from 0 and must be in range, so
// callers holding a hit position subtract 1 first.
void Editor::ToggleSelection(size_t index) {
    if (project().Panel) {
        // A panel's outlines are one piece: selected and deselected together.
        const bool select = !seqs()[index].IsSelected();
        for (Sequence& s : seqs()) s.Selected = select ? 1 : 0;
        project().SelectedCount = select ? project().ProjectCount() : 0;
        ResetToolState();
        return;
    }
    Sequence& s = seqs()[index];
    if (s.IsSelected()) {
        s.Selected = static_cast<int16_t>(s.Selected - 1);
        project().SelectedCount -= 1;
    } else {
        s.Selected = static_cast<int16_t>(s.Selected + 1);
        project().SelectedCount += 1;
    }
    ResetToolState();
}

// Joins the boxes of the selected profiles into the frame that the press tests, handles and fixed
// points read. It relies on those boxes, so RecomputeBounds has to run after points change.
void Editor::ComputeSelectionFrame() {
    if (project().SelectedCount <= 0) {
        selectionLabel_.Visible = false;
        return;
    }
    bool first = true;
    for (const Sequence& s : seqs()) {
        if (!s.IsSelected() || s.Points.empty()) continue;
        if (first) {
            tools_.SelMinX = s.MinX;
            tools_.SelMaxX = s.MaxX;
            tools_.SelMinY = s.MinY;
            tools_.SelMaxY = s.MaxY;
            first = false;
            continue;
        }
        if (s.MinX < tools_.SelMinX) tools_.SelMinX = s.MinX;
        if (s.MaxX > tools_.SelMaxX) tools_.SelMaxX = s.MaxX;
        if (s.MinY < tools_.SelMinY) tools_.SelMinY = s.MinY;
        if (s.MaxY > tools_.SelMaxY) tools_.SelMaxY = s.MaxY;
    }
    // The size is taken before the frame is enlarged below, so the label and the stretch text
    // start from the true one.
    tools_.SelWidth = std::abs(tools_.SelMaxX - tools_.SelMinX);
    tools_.SelHeight = std::abs(tools_.SelMaxY - tools_.SelMinY);
    selectionLabel_.Text =
        Label(Lbl::SelectionSize) + FormatOneDecimal(tools_.SelWidth) + " mm x " + FormatOneDecimal(tools_.SelHeight) + " mm";
    selectionLabel_.Visible = true;
    // A narrow selection gets a frame 10 wide around its own centre, which keeps the left and
    // right edges apart for grabbing and for the stretch ratios. X from 20 to 24 becomes 17 to 27,
    // while the label still gives a width of 4.
    if (tools_.SelWidth < 10.0f) {
        const float c = (tools_.SelMinX + tools_.SelMaxX) / 2.0f;
        tools_.SelMinX = c - 5.0f;
        tools_.SelMaxX = c + 5.0f;
    }
    if (tools_.SelHeight < 10.0f) {
        const float c = (tools_.SelMinY + tools_.SelMaxY) / 2.0f;
        tools_.SelMinY = c - 5.0f;
        tools_.SelMaxY = c + 5.0f;
    }
    if (tools_.CurrentTool == Tool::Rotate) {
        tools_.RotCentreX = (tools_.SelMinX + tools_.SelMaxX) / 2.0f;
        tools_.RotCentreY = (tools_.SelMinY + tools_.SelMaxY) / 2.0f;
        tools_.RotHalfWidth = std::abs(tools_.SelMaxX - tools_.SelMinX) / 2.0f;
        tools_.RotHalfHeight = std::abs(tools_.SelMaxY - tools_.SelMinY) / 2.0f;
    }
}

// The frame line stands 1 unit outside the stored limits, but the handles are centred on the
// limits themselves, where HandleUnderPointer looks for them with the same half size.
void Editor::DrawSelectionFrame(Canvas& c) {
    const ToolState& t = tools_;
    c.SetFill(false);
    c.SetDrawMode(DrawMode::CopyPen);
    c.SetPen(colours::Frame, 1);
    c.Rectangle(t.SelMinX - 1.0f, t.SelMinY - 1.0f, t.SelMaxX + 1.0f, t.SelMaxY + 1.0f);
    if (t.CurrentTool == Tool::Stretch) {
        const float h = 3.0f * viewState_.PixelSize;
        const float midX = (t.SelMinX + t.SelMaxX) / 2.0f;
        const float midY = (t.SelMinY + t.SelMaxY) / 2.0f;
        const float xs[3] = {t.SelMinX, midX, t.SelMaxX};
        const float ys[3] = {t.SelMinY, midY, t.SelMaxY};
        c.SetPen(colours::HandleOutline, 1);
        c.SetFill(true, colours::HandleFill);
        c.SetDrawMode(DrawMode::MaskPen);
        // The middle of the grid of nine is left out, leaving eight handles, because
        // HandleUnderPointer gives no code for the centre.
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row)
                if (!(col == 1 && row == 1)) c.Rectangle(xs[col] - h, ys[row] - h, xs[col] + h, ys[row] + h);
        c.SetDrawMode(DrawMode::CopyPen);
        c.SetFill(false);
    } else if (t.CurrentTool == Tool::Rotate) {
        c.SetPen(colours::Frame, 1, PenStyle::DashDot);
        c.Line(t.RotCentreX - t.RotHalfWidth, t.RotCentreY, t.RotCentreX + t.RotHalfWidth, t.RotCentreY);
        c.Line(t.RotCentreX, t.RotCentreY - t.RotHalfHeight, t.RotCentreX, t.RotCentreY + t.RotHalfHeight);
    }
}

void Editor::SetWarningLabel(bool visible, float x, float y) {
    warningLabel_.Visible = visible;
    if (visible) {
        warningLabel_.Text = Label(Lbl::NothingPlaced);
        warningLabel_.X = x + 3.0f;
        warningLabel_.Y = y + 34.0f;
    }
}

// The offset starts at zero because the first MoveDragStep subtracts the previous offset from the
// total. dragStepped_ stays false until a step comes, which lets DropDrag tell a click from a
// drag.
void Editor::StartMoveDrag(float x, float y) {
    tools_.DragStartX = x;
    tools_.DragStartY = y;
    tools_.DragDX = tools_.DragDY = 0.0f;
    drag_ = DragKind::Move;
    dragStepped_ = false;
}

// Gives the direction from the rotation centre, above 0 and up to a full turn. atan covers only
// the right half plane, so other quadrants are shifted: (1, 1) gives pi/4, (-1, 1) gives -pi/4 +
// pi = 3pi/4 and (1, -1) gives -pi/4 + 2pi = 7pi/4. Straight to the right gives 2pi, not 0.
double Editor::AngleOf(float x, float y, double previous) const {
    const float dx = x - tools_.RotCentreX;
    const float dy = y - tools_.RotCentreY;
    if (dx > 0.0f) return std::atan(static_cast<double>(dy) / dx) + (dy > 0.0f ? 0.0 : TwoPi);
    if (dx < 0.0f) return std::atan(static_cast<double>(dy) / dx) + Pi;
    // On the vertical through the centre: straight up or down; on the centre itself
    // the angle is undefined and the pointer keeps the one it had.
    if (dy > 0.0f) return Pi / 2.0;
    if (dy < 0.0f) return 3.0 * Pi / 2.0;
    return previous;
}

// Settles what a press starts, in this order: a stretch by a handle, a toggle or rubber band, a
// new selection outside the frame, a move or turn inside it. Drags are only set up here; ViewMove
// carries them on and ViewRelease ends them. The point tools act on release instead.
int Editor::ViewPress(float x, float y, MouseButton button, Modifiers mods) {
    if (button != MouseButton::Left) {
        ZoomPress(x, y);
        return 0;
    }
    const Tool tool = tools_.CurrentTool;
    if (tool != Tool::Move && tool != Tool::Rotate && tool != Tool::Stretch) return 0;
    Project& p = project();
    tools_.HitIndex = HitTestProject(x, y);
    tools_.PressX = x;
    measureLabel_.Visible = false;
    tools_.BandActive = false;

    if (p.ProjectCount() == 0) {
        SetWarningLabel(true, x, y);
        return 0;
    }
    // Handles come first because they reach past the frame's edge, where the press would otherwise
    // count as outside and drop the selection. ActiveHandle comes from the last pointer move.
    if (tool == Tool::Stretch && tools_.ActiveHandle != "00" && p.SelectedCount > 0) {
        if (PanelSelected()) return Msg::PanelKeepsItsSize;
        tools_.StretchFactorX = tools_.StretchFactorY = 1.0f;
        tools_.StretchStartX = x;
        tools_.StretchStartY = y;
        drag_ = DragKind::Stretch;
        dragStepped_ = false;
        return 0;
    }
    // Ctrl alone adds to or removes from the selection; without it this branch serves only while
    // nothing is selected. A miss starts a rubber band.
    if ((!mods.Any() && p.SelectedCount == 0) || mods.OnlyCtrl()) {
        if (tools_.HitIndex > 0) {
            const size_t index = static_cast<size_t>(tools_.HitIndex - 1);
            const bool wasSelected = seqs()[index].IsSelected();
            ToggleSelection(index);
            // Only a profile just selected starts to move; a Ctrl-click that deselects one must
            // not drag the rest.
            if (!wasSelected && tool == Tool::Move) StartMoveDrag(x, y);
            TraceTransf(0);
            return 0;
        }
        tools_.BandActive = true;
        tools_.BandStartX = x;
        tools_.BandStartY = y;
    }
    if (mods.Any() || p.SelectedCount <= 0) return 0;

    const bool inside = tools_.SelMinX <= x && x <= tools_.SelMaxX && tools_.SelMinY <= y && y <= tools_.SelMaxY;
    // Outside the frame the old selection goes first. ToggleSelection can then only select the
    // profile hit, even if it was selected before.
    if (!inside) {
        if (tools_.HitIndex > 0) {
            DeselectAll();
            ToggleSelection(static_cast<size_t>(tools_.HitIndex - 1));
            if (tool == Tool::Move) StartMoveDrag(x, y);
        } else {
            tools_.BandActive = true;
            DeselectAll();
            tools_.BandStartX = x;
            tools_.BandStartY = y;
        }
        TraceTransf(0);
        return 0;
    }
    if (tool == Tool::Move) {
        StartMoveDrag(x, y);
    } else if (tool == Tool::Rotate) {
        tools_.DragRotation = 0.0;
        tools_.RotCentreX = (tools_.SelMinX + tools_.SelMaxX) / 2.0f;
        tools_.RotCentreY = (tools_.SelMinY + tools_.SelMaxY) / 2.0f;
        // On the centre itself there is no earlier angle to keep, so 0 is used. StartAngle stays
        // fixed for the whole drag, while PointerAngle follows the pointer.
        tools_.PointerAngle = AngleOf(x, y, 0.0);
        tools_.StartAngle = tools_.PointerAngle;
        tools_.StepAngle = 0.0;
        drag_ = DragKind::Rotate;
        dragStepped_ = false;
    }
    return 0;
}

// Builds a two-letter code, row before column: B and H for the lower and upper Y limit, G and D
// for the lower and upper X limit, M for the middle. A pointer at SelMaxX and half height gives MD
// and the sideways arrow. Without a match the code stays 00.
void Editor::HandleUnderPointer(float x, float y) {
    tools_.ActiveHandle = "00";
    const float h = 3.0f * viewState_.PixelSize;
    const float midX = (tools_.SelMinX + tools_.SelMaxX) / 2.0f;
    const float midY = (tools_.SelMinY + tools_.SelMaxY) / 2.0f;
    char column = 0;
    if (std::abs(x - tools_.SelMinX) <= h) column = 'G';
    else if (std::abs(x - midX) <= h) column = 'M';
    else if (std::abs(x - tools_.SelMaxX) <= h) column = 'D';
    if (!column) return;
    char row = 0;
    // The middle column skips the middle row: the centre has no handle, and StretchDragStep has no
    // branch for a code MM.
    if (std::abs(y - tools_.SelMinY) <= h) row = 'B';
    else if (column != 'M' && std::abs(y - midY) <= h) row = 'M';
    else if (std::abs(y - tools_.SelMaxY) <= h) row = 'H';
    if (!row) return;
    tools_.ActiveHandle = std::string{row, column};
    const std::string& code = tools_.ActiveHandle;
    if (code == "HG" || code == "BD") pointer_ = PointerShape::SizeNWSE;
    else if (code == "HD" || code == "BG") pointer_ = PointerShape::SizeNESW;
    else if (code == "HM" || code == "BM") pointer_ = PointerShape::SizeNS;
    else pointer_ = PointerShape::SizeWE;
}

// A running drag takes the move first, so the hover behaviour below runs only when drag_ is None.
// The pointer shape is reset before the handles are tested, so the arrow goes away once the
// pointer leaves one.
int Editor::ViewMove(float x, float y, bool leftHeld, Modifiers mods) {
    if (x != tools_.PressX) warningLabel_.Visible = false;
    switch (drag_) {
    case DragKind::Move: MoveDragStep(x, y); return 0;
    case DragKind::Rotate: RotateDragStep(x, y); return 0;
    case DragKind::Stretch: StretchDragStep(x, y, mods); return 0;
    case DragKind::None: break;
    }
    pointer_ = PointerShape::Tool;
    const Tool tool = tools_.CurrentTool;
    if (tool == Tool::Measure) {
        MeasureMove(x, y);
        return 0;
    }
    if (tool == Tool::Cut || tool == Tool::EntryPoint) {
        SnapMove(x, y);
        return 0;
    }
    if (leftHeld && tools_.BandActive) {
        if (view_) {
            view_->ClearLayer(Layer::Temporary);
            view_->SetLayer(Layer::Temporary);
            view_->SetFill(false);
            view_->SetDrawMode(DrawMode::CopyPen);
            view_->SetPen(colours::Black, 1, PenStyle::Dash);
            view_->Rectangle(tools_.BandStartX, tools_.BandStartY, x, y);
        }
        return 0;
    }
    if (leftHeld) return 0;
    if (tool == Tool::Stretch && project().SelectedCount > 0) HandleUnderPointer(x, y);
    if (tool == Tool::Rotate && project().SelectedCount >= 1 && view_) {
        view_->ClearLayer(Layer::Temporary);
        if (tools_.SelMinX <= x && x <= tools_.SelMaxX && tools_.SelMinY <= y && y <= tools_.SelMaxY) {
            view_->SetLayer(Layer::Temporary);
            view_->SetDrawMode(DrawMode::CopyPen);
            view_->SetPen(colours::Blue, 1);
            view_->Line(tools_.RotCentreX, tools_.RotCentreY, x, y);
        }
    }
    return 0;
}

// Draws the selected profiles under X' = xx X + xy Y + x0, Y' = yx X + yy Y + y0 on the
// temporary layer in blue, with the transitions to their neighbours.
void Editor::DrawSelectionImage(double xx, double xy, double x0, double yx, double yy, double y0) {
    if (!view_) return;
    Canvas& c = *view_;
    c.SetLayer(Layer::Temporary);
    c.SetDrawMode(DrawMode::CopyPen);
    c.SetFill(false);
    c.SetPen(colours::Blue, 1);
    const auto& list = seqs();
    auto image = [&](const SequencePoint& p, bool moved) {
        if (!moved) return std::pair<float, float>{p.X, p.Y};
        return std::pair<float, float>{static_cast<float>(xx * p.X + xy * p.Y + x0),
                                       static_cast<float>(yx * p.X + yy * p.Y + y0)};
    };
    for (size_t j = 0; j < list.size(); ++j) {
        const Sequence& s = list[j];
        if (!s.IsSelected() || s.Points.empty()) continue;
        // The outgoing transition is drawn only towards an unselected neighbour, since a selected
        // one draws it as its own incoming line. With B and C selected between A and D, the lines
        // are A-B, B-C and C-D, once each.
        if (j > 0 && !list[j - 1].Points.empty()) {
            auto [x1, y1] = image(list[j - 1].Points.back(), list[j - 1].IsSelected());
            auto [x2, y2] = image(s.Points.front(), true);
            c.Line(x1, y1, x2, y2);
        }
        if (j + 1 < list.size() && !list[j + 1].IsSelected() && !list[j + 1].Points.empty()) {
            auto [x1, y1] = image(s.Points.back(), true);
            const SequencePoint& b = list[j + 1].Points.front();
            c.Line(x1, y1, b.X, b.Y);
        }
        if (s.PointCount() == 1) {
            auto [px, py] = image(s.Points[0], true);
            DrawCross(c, px, py, 4.0f);
        } else if (xx == 1.0 && xy == 0.0 && yx == 0.0 && yy == 1.0) {
            // A pure shift is passed to the canvas as an offset, so the points need not be copied
            // at each step of a move.
            c.Polyline(s.Points, static_cast<float>(x0), static_cast<float>(y0));
        } else {
            scratch_.resize(s.Points.size());
            for (size_t k = 0; k < s.Points.size(); ++k) {
                auto [px, py] = image(s.Points[k], true);
                scratch_[k].X = px;
                scratch_[k].Y = py;
            }
            c.Polyline(scratch_);
        }
    }
}

// Only the image moves; the points stay put until DropDrag. The offset is measured from the start
// of the drag, so the last one is taken out of the total before the new one goes in: a total of 13
// with an offset of 3, moved on to 5, becomes 13 - 3 + 5 = 15.
void Editor::MoveDragStep(float x, float y) {
    dragStepped_ = true;
    RecordHistory = false;
    TraceTransf(-1);
    ClearViewTemporary();
    tools_.MoveTotalX -= tools_.DragDX;
    tools_.MoveTotalY -= tools_.DragDY;
    tools_.DragDX = x - tools_.DragStartX;
    tools_.DragDY = y - tools_.DragStartY;
    DrawSelectionImage(1.0, 0.0, tools_.DragDX, 0.0, 1.0, tools_.DragDY);
    tools_.MoveTotalX += tools_.DragDX;
    tools_.MoveTotalY += tools_.DragDY;
    strip_.Boxes[0] = FormatOneDecimal(tools_.MoveTotalX);
    strip_.Boxes[1] = FormatOneDecimal(tools_.MoveTotalY);
}

// Unlike a move or a stretch, each step turns the stored points themselves, by the angle since the
// previous step. Pointer angles of 1.0, 1.2 and 1.5 give turns of 0.2 and 0.3 and a DragRotation
// of 0.5. The bounding boxes wait for DropDrag or CancelDrag.
void Editor::RotateDragStep(float x, float y) {
    dragStepped_ = true;
    RecordHistory = false;
    TraceTransf(-1);
    ClearViewTemporary();
    tools_.RotationTotal = static_cast<float>(tools_.RotationTotal - tools_.DragRotation);
    const double a = AngleOf(x, y, tools_.PointerAngle);
    // Crossing the direction straight to the right makes this jump by a full turn, which sine and
    // cosine ignore, so the points still turn by the small angle.
    tools_.StepAngle = a - tools_.PointerAngle;
    tools_.PointerAngle = a;
    const double cx = tools_.RotCentreX, cy = tools_.RotCentreY;
    const double cs = std::cos(tools_.StepAngle), sn = std::sin(tools_.StepAngle);
    if (tools_.StepAngle != 0.0) {
        for (Sequence& s : seqs()) {
            if (!s.IsSelected()) continue;
            for (SequencePoint& p : s.Points) {
                // Both differences are taken before X is written, because the new Y needs the old
                // X.
                const double dx = p.X - cx, dy = p.Y - cy;
                p.X = static_cast<float>(cx + dx * cs - dy * sn);
                p.Y = static_cast<float>(cy + dx * sn + dy * cs);
            }
        }
    }
    // The identity map is passed because the points are already turned.
    DrawSelectionImage(1.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    if (view_) {
        view_->SetPen(colours::Blue, 1, PenStyle::DashDot);
        view_->Line(tools_.RotCentreX - tools_.RotHalfWidth, tools_.RotCentreY, tools_.RotCentreX + tools_.RotHalfWidth,
                    tools_.RotCentreY);
        view_->Line(tools_.RotCentreX, tools_.RotCentreY - tools_.RotHalfHeight, tools_.RotCentreX,
                    tools_.RotCentreY + tools_.RotHalfHeight);
        view_->SetPen(colours::Blue, 1);
        view_->Line(tools_.RotCentreX, tools_.RotCentreY, x, y);
    }
    tools_.DragRotation = tools_.PointerAngle - tools_.StartAngle;
    tools_.RotationTotal = static_cast<float>(tools_.RotationTotal + tools_.DragRotation);
    strip_.Boxes[0] = AngleText();
}

// Finds the point that stays put: the corner or edge opposite the handle, or the frame's centre
// with Ctrl. An edge handle sets only one coordinate; the other stays 0 without effect, because
// the factor on that axis is 1.
void Editor::StretchFixedPoint(bool ctrl, float& rx, float& ry) const {
    const ToolState& t = tools_;
    const float midX = (t.SelMinX + t.SelMaxX) / 2.0f;
    const float midY = (t.SelMinY + t.SelMaxY) / 2.0f;
    const std::string& h = t.ActiveHandle;
    rx = 0.0f;
    ry = 0.0f;
    if (IsCorner(h)) {
        if (ctrl) {
            rx = midX;
            ry = midY;
        } else if (h == "HG") {
            rx = t.SelMaxX;
            ry = t.SelMinY;
        } else if (h == "HD") {
            rx = t.SelMinX;
            ry = t.SelMinY;
        } else if (h == "BD") {
            rx = t.SelMinX;
            ry = t.SelMaxY;
        } else {
            rx = t.SelMaxX;
            ry = t.SelMaxY;
        }
    } else if (h == "HM" || h == "BM") {
        ry = ctrl ? midY : (h == "HM" ? t.SelMinY : t.SelMaxY);
    } else if (h == "MD" || h == "MG") {
        rx = ctrl ? midX : (h == "MD" ? t.SelMinX : t.SelMaxX);
    }
}

// Shows the stretch and leaves the points to DropDrag. The totals already include the last step's
// factors, so these are divided out before the new ones go in, which is why a stored factor must
// not be zero.
void Editor::StretchDragStep(float x, float y, Modifiers mods) {
    dragStepped_ = true;
    ToolState& t = tools_;
    t.StretchTotalX /= t.StretchFactorX;
    t.StretchTotalY /= t.StretchFactorY;
    float rx, ry;
    StretchFixedPoint(mods.Ctrl, rx, ry);
    t.StretchRefX = rx;
    t.StretchRefY = ry;
    const std::string& h = t.ActiveHandle;
    // Compares the pointer's distance from the fixed point with the distance at the press. With
    // the fixed edge at 10 and the press at 110, a pointer at 160 gives 150 / 100 = 1.5, and one
    // at -90 gives -1, a mirror image. A press on the fixed line divides by zero, and the finite
    // test below rejects the result.
    const float fxRaw = (x - rx) / (t.StretchStartX - rx);
    const float fyRaw = (y - ry) / (t.StretchStartY - ry);
    float fx = 1.0f, fy = 1.0f;
    if (IsCorner(h)) {
        // Alt mirrors at the same size and wins over Shift. Shift keeps the proportions by giving
        // both axes the factor of the one along which the pointer has travelled further.
        if (mods.Alt) {
            fx = fy = -1.0f;
        } else if (mods.Shift) {
            fx = fy = std::abs(y - t.StretchStartY) < std::abs(x - t.StretchStartX) ? fxRaw : fyRaw;
        } else {
            fx = fxRaw;
            fy = fyRaw;
        }
    } else if (h == "HM" || h == "BM") {
        fy = mods.Alt ? -1.0f : fyRaw;
    } else if (h == "MD" || h == "MG") {
        fx = mods.Alt ? -1.0f : fxRaw;
    }
    // A factor of zero (the pointer on the fixed line) would flatten the selection and
    // make the next step divide by zero: such a step keeps the previous factors.
    if (fx == 0.0f || fy == 0.0f || !std::isfinite(fx) || !std::isfinite(fy)) {
        fx = t.StretchFactorX;
        fy = t.StretchFactorY;
    }
    t.StretchFactorX = fx;
    t.StretchFactorY = fy;
    t.StretchTotalX *= fx;
    t.StretchTotalY *= fy;
    strip_.Boxes[0] = FormatOneDecimal(t.StretchTotalX * 100.0);
    strip_.Boxes[1] = FormatOneDecimal(t.StretchTotalY * 100.0);
    selectionLabel_.Text = Label(Lbl::SelectionSize) + FormatOneDecimal(static_cast<double>(t.SelWidth) * fx) + " mm x " +
                           FormatOneDecimal(static_cast<double>(t.SelHeight) * fy) + " mm";
    ClearViewTemporary();
    // rx + fx * (X - rx) is rewritten as fx * X + (rx - fx * rx) to suit the map's form. With rx
    // 10 and fx 1.5 the offset is -5, so X 110 is drawn at 160.
    DrawSelectionImage(fx, 0.0, rx - static_cast<double>(fx) * rx, 0.0, fy, ry - static_cast<double>(fy) * ry);
}

// The transform uses the values left by the last drag step, not the release position. Boxes are
// recomputed with the points because hit tests and the frame read them. The result is
// ApplyBlockFit's message, or 0 for a click.
int Editor::DropDrag(float /*x*/, float /*y*/, Modifiers mods) {
    const DragKind kind = drag_;
    drag_ = DragKind::None;
    if (!dragStepped_) return 0;  // a click: nothing was dragged
    ClearViewTemporary();
    auto& list = seqs();
    if (PanelSelected() && (kind == DragKind::Move || kind == DragKind::Rotate)) {
        // The turned points were only shown: the panel's placement takes the step.
        TransformPanel(kind == DragKind::Move ? PlacementMove(tools_.DragDX, tools_.DragDY)
                                              : PlacementTurn(tools_.RotCentreX, tools_.RotCentreY, tools_.DragRotation));
    } else if (kind == DragKind::Move) {
        for (Sequence& s : list) {
            if (!s.IsSelected()) continue;
            for (SequencePoint& p : s.Points) {
                p.X += tools_.DragDX;
                p.Y += tools_.DragDY;
            }
            RecomputeBounds(s);
        }
    } else if (kind == DragKind::Rotate) {
        // RotateDragStep has already turned the points, so only the boxes are left to update.
        for (Sequence& s : list) RecomputeBounds(s);
    } else if (kind == DragKind::Stretch) {
        float rx, ry;
        StretchFixedPoint(mods.Ctrl, rx, ry);
        const float fx = tools_.StretchFactorX, fy = tools_.StretchFactorY;
        for (Sequence& s : list) {
            if (!s.IsSelected()) continue;
            for (SequencePoint& p : s.Points) {
                p.X = rx + fx * (p.X - rx);
                p.Y = ry + fy * (p.Y - ry);
            }
            RecomputeBounds(s);
        }
    }
    const int message = ApplyBlockFit();
    TraceTransf(0);
    return message;
}

// A move or stretch has touched no points yet, so clearing its image and redrawing is enough. A
// turn has already changed them and is carried through instead.
void Editor::CancelDrag() {
    const DragKind kind = drag_;
    drag_ = DragKind::None;
    tools_.BandActive = false;
    ClearViewTemporary();
    if (kind == DragKind::None || !dragStepped_) return;
    if (kind == DragKind::Rotate) {
        // The turned profiles stay turned; their boxes must follow them.
        if (PanelSelected()) TransformPanel(PlacementTurn(tools_.RotCentreX, tools_.RotCentreY, tools_.DragRotation));
        for (Sequence& s : seqs()) RecomputeBounds(s);
        TraceTransf(0);
        return;
    }
    RedrawViewOnly();
}

// Profiles are toggled, not just selected, so a band drawn with Ctrl takes out those already
// selected. Sorting the corners lets the band be drawn in any direction.
void Editor::BandRelease(float x, float y) {
    tools_.BandActive = false;
    ClearViewTemporary();
    const float minX = std::min(tools_.BandStartX, x), maxX = std::max(tools_.BandStartX, x);
    const float minY = std::min(tools_.BandStartY, y), maxY = std::max(tools_.BandStartY, y);
    auto& list = seqs();
    for (size_t i = 0; i < list.size(); ++i) {
        const Sequence& s = list[i];
        if (s.Points.empty()) continue;
        bool toggle;
        if (s.PointCount() == 1) {
            const SequencePoint& p = s.Points[0];
            // A lone point gets a margin of 5 on each side, so even the band without size left by
            // a click can take it.
            toggle = minX - 5.0f < p.X && p.X < maxX + 5.0f && minY - 5.0f < p.Y && p.Y < maxY + 5.0f;
        } else {
            // A partial overlap does not count. For a box from 10 to 20 on both axes, a band from
            // 0 to 30 or from 12 to 18 toggles it, one from 15 to 30 does not.
            const bool boxInBand = minX < s.MinX && s.MaxX < maxX && minY < s.MinY && s.MaxY < maxY;
            const bool bandInBox = s.MinX < minX && maxX < s.MaxX && s.MinY < minY && maxY < s.MaxY;
            toggle = boxInBand || bandInBox;
        }
        if (toggle) {
            ToggleSelection(i);
            if (project().Panel) break;  // the whole panel toggled at once
        }
    }
    TraceTransf(0);
}

// A drag comes before a band, and both before the point tools, whose clicks use the snap left by
// the last move.
int Editor::ViewRelease(float x, float y, MouseButton button, Modifiers mods) {
    if (button != MouseButton::Left) return 0;
    if (drag_ != DragKind::None) return DropDrag(x, y, mods);
    if (tools_.BandActive) {
        BandRelease(x, y);
        return 0;
    }
    switch (tools_.CurrentTool) {
    case Tool::Measure: MeasureClick(); return 0;
    case Tool::Cut: return CutClick();
    case Tool::EntryPoint: return EntryPointClick();
    default: return 0;
    }
}

// Changes only the pointer shape and the temporary layer; presses and drags read Ctrl from the
// modifiers passed to them.
void Editor::KeyCtrl(bool down) {
    const Tool tool = tools_.CurrentTool;
    if (tool != Tool::Move && tool != Tool::Rotate && tool != Tool::Stretch) return;
    if (down) {
        pointer_ = PointerShape::Ctrl;
    } else {
        ClearViewTemporary();
        pointer_ = PointerShape::Tool;
    }
}

// Works in stages: while a measurement is started, Escape drops that and keeps the selection, and
// only the next press clears the selection.
void Editor::KeyEscape() {
    if (points_.MeasureStarted) {
        points_.MeasureStarted = false;
        measureLabel_.Visible = false;
    } else {
        DeselectAll();
    }
    TraceTransf(0);
}

} // namespace plz
