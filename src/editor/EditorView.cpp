// The project view: what the redraw draws and in which order, the view window and zoom.
#include <algorithm>
#include <cmath>

#include "core/Numbers.h"
#include "editor/Drawing.h"
#include "editor/Editor.h"
#include "editor/PanelFaces.h"
#include "editor/PanelPreview.h"

namespace plz {

namespace {

// The fallback text behind Label. An unlisted number gives an empty string, so a missing label
// shows as nothing instead of failing.
const char* FrenchLabel(int number) {
    switch (number) {
    case 1: return "Cliquez sur un point d'un trajet pour le couper en deux trajets.";
    case 2: return "Cliquez sur le nouveau point d'entrée";
    case 3: return "Angle (°) :";
    case 4: return "Ctrl=centrer, Shift=proportion, Alt=miroir";
    case 5: return "Sélection : ";
    case 6: return " Pas de contour visible. Sélectionnez un fichier dans la bibliothèque. ";
    case 7: return " Pas de contour sous le pointeur. Double-cliquez \r\n  sur un contour ou faites le glisser dans le bloc.";
    case 8:
        return " Pas de contour transféré dans le bloc. Sélectionnez un fichier de la \r\n  bibliothèque puis "
               "double-cliquez sur un contour ou faites-le glisser ici.";
    case 9: return "Suivant X : ";
    case 10: return " mm - Suivant Y : ";
    case 52: return "Ce n'est pas un nombre";
    case 53: return "Doit dépasser 1 mm";
    case 54: return "Trop grand pour la machine";
    default: return "";
    }
}

} // namespace

std::string FormatOneDecimal(double value) { return FormatNumber(value, 1); }
std::string FormatNoDecimals(double value) { return FormatNumber(value, 0); }

Editor::Editor(AppState& app, MachineLimits machine) : app_(app), machine_(machine), preview_(app) {
    ResetToolState();
    RefreshBlockBoxes();
}

// An installed labelText_ answers for every number, and its result is used as it is. The French
// table serves only while no such function is set.
std::string Editor::Label(int number) const {
    if (labelText_) return labelText_(number);
    return FrenchLabel(number);
}

// The window must be set first, because the drawing sizes its marks from PixelSize. RecordHistory
// is on so that this first redraw stores the opening state, which later undo steps can return to.
void Editor::Start() {
    SetViewWindow(0.0f, machine_.TravelX, 0.0f, machine_.TravelY);
    RecordHistory = true;
    TraceTransf(0);
}

// Box 0 holds the height and box 1 the width, both shown without decimals.
void Editor::RefreshBlockBoxes() {
    blockBoxes_.Text[0] = FormatNoDecimals(project().BlockHeight);
    blockBoxes_.Text[1] = FormatNoDecimals(project().BlockWidth);
}

void Editor::ClearViewTemporary() {
    if (view_) view_->ClearLayer(Layer::Temporary);
}

// dx and dy shift only the drawing, not the stored points. A single point has no segment to draw,
// so it gets a cross, sized in pixels times PixelSize to look the same at any zoom.
void Editor::DrawProfileShape(Canvas& c, const Sequence& s, float dx, float dy) {
    if (s.Points.empty()) return;
    if (s.PointCount() == 1) {
        DrawCross(c, s.Points[0].X + dx, s.Points[0].Y + dy, 4.0f * viewState_.PixelSize);
    } else {
        c.Polyline(s.Points, dx, dy);
    }
}

// Redraws the persistent layer and, unless told otherwise, records the project in the history, so
// a finished edit becomes undoable simply by calling this. With omitSelected 0 everything is
// drawn. With -1 the selected profiles are left out, along with the transitions touching them and
// any start mark, end mark or tip face that depends on them. Without a canvas the history and the
// selection frame are still updated.
void Editor::TraceTransf(int omitSelected) {
    const float px = viewState_.PixelSize;
    const MachineLimits& m = machine_;
    Project& p = project();
    Canvas* c = view_;
    if (c) {
        c->SetLayer(Layer::Persistent);
        c->SetFill(false);
        c->SetDrawMode(DrawMode::CopyPen);
        c->SetPen(colours::Black, 1);
        c->ClearLayer(Layer::Persistent);
        c->SetPen(colours::Black, 1, PenStyle::Dot);
        c->Rectangle(0.0f, m.TravelBottom, m.TravelX, m.TravelY - m.TravelMargin);
        c->SetPen(colours::Block, 1);
        c->Rectangle(m.TravelMargin, 0.0f, p.BlockWidth + m.TravelMargin, p.BlockHeight);
    }

    // savedPending_ waits for the next recorded redraw, since only then does the saved state have
    // a revision number to remember.
    if (RecordHistory) {
        history_.Push(p, app_.SourceScale, fit_);
        if (savedPending_) savedRevision_ = history_.Revision();
        savedPending_ = false;
    }
    // Suppression lasts for one redraw only. Left off, later edits would never reach the history.
    RecordHistory = true;

    const auto& list = seqs();
    const size_t n = list.size();
    if (n > 0) {
        if (c) {
            for (size_t i = 0; i < n; ++i) {
                const Sequence& s = list[i];
                const bool selected = s.IsSelected();
                Rgb colour = selected ? colours::Blue : colours::Black;
                int width = selected ? 2 : 1;
                // Alternation recolours the second, fourth and following even-placed profiles. The
                // pen width still tells selected from unselected.
                if (viewState_.AlternateColours && i % 2 == 1) colour = selected ? colours::SelectedAlternate : colours::Red;
                if (omitSelected == -1 && selected) continue;
                c->SetPen(colour, width);
                DrawProfileShape(*c, s, 0.0f, 0.0f);
                // The arrow needs two points to have a direction, and only the first profile gets
                // one.
                if (i == 0 && s.PointCount() >= 2) DrawStartArrow(*c, s.Points[0], s.Points[1], 10.0f * px);
                if (viewState_.ShowPoints) {
                    c->SetPen(colours::PointMark, 1);
                    for (const SequencePoint& q : s.Points) c->Circle(q.X, q.Y, 3.0f * px);
                }
                // A transition joins the end of one profile to the start of the next. It is
                // dropped when the next one is left out; a left-out current profile has already
                // been skipped above.
                if (i + 1 < n && (omitSelected == 0 || !list[i + 1].IsSelected()) && !s.Points.empty() &&
                    !list[i + 1].Points.empty()) {
                    const SequencePoint& a = s.Points.back();
                    const SequencePoint& b = list[i + 1].Points.front();
                    // The comparison is exact, so profiles that truly meet get no line, while the
                    // smallest gap still does.
                    if (a.X != b.X || a.Y != b.Y) {
                        c->SetPen(colours::Transition, 1);
                        c->Line(a.X, a.Y, b.X, b.Y);
                    }
                }
            }
            // A wing panel's tip face, dashed over the root face the editor edits.
            if (p.Panel && (omitSelected == 0 || !list.front().IsSelected())) {
                const PanelFaces faces = BuildPanelFaces(*p.Panel);
                c->SetPen(panelcolours::Tip, 1, PenStyle::Dash);
                for (const Sequence& tip : faces.Tip) c->Polyline(tip.Points);
                c->SetPen(colours::Black, 1);
            }
            if ((omitSelected == 0 || !list.front().IsSelected()) && !list.front().Points.empty()) {
                const SequencePoint& f = list.front().Points.front();
                c->SetPen(colours::Red, 1);
                c->SetFill(true, colours::Red);
                c->Circle(f.X, f.Y, 3.0f * px);
                // Fill is switched off again so that the end mark and later shapes stay outlines.
                c->SetFill(false);
            }
            if ((omitSelected == 0 || !list.back().IsSelected()) && !list.back().Points.empty()) {
                const SequencePoint& l = list.back().Points.back();
                c->SetPen(colours::EndMark, 1);
                c->Circle(l.X, l.Y, 4.5f * px);
            }
        }
        if (p.SelectedCount > 0) {
            // The frame is computed even without a canvas, because only the drawing depends on
            // one.
            ComputeSelectionFrame();
            if (c) DrawSelectionFrame(*c);
        } else {
            selectionLabel_.Visible = false;
        }
    } else {
        selectionLabel_.Visible = false;
    }

    if (c && viewState_.ShowPoints && tools_.CurrentTool == Tool::Measure) {
        c->SetPen(colours::PointMark, 1);
        const float top = m.TravelY - m.TravelMargin;
        // The first four corners belong to the travel rectangle and the last four to the block,
        // matching the two rectangles drawn at the start.
        const float corners[8][2] = {{0.0f, m.TravelBottom},
                                     {m.TravelX, m.TravelBottom},
                                     {0.0f, top},
                                     {m.TravelX, top},
                                     {m.TravelMargin, 0.0f},
                                     {m.TravelMargin + p.BlockWidth, 0.0f},
                                     {m.TravelMargin, p.BlockHeight},
                                     {m.TravelMargin + p.BlockWidth, p.BlockHeight}};
        for (const auto& corner : corners) c->Circle(corner[0], corner[1], 3.0f * px);
    }
    // Leaves the temporary layer current, so drawing that follows can be cleared without touching
    // the project picture.
    if (c) c->SetLayer(Layer::Temporary);
}

void Editor::RedrawViewOnly() {
    RecordHistory = false;
    TraceTransf(0);
}

// Fits a range into the picture with 10 mm to spare on each side, keeping one scale for both axes
// and centring the range along the looser one. For 0 to 380 by 0 to 180 on 800 by 800 pixels, w is
// 400 and h is 200. The width decides, Height becomes 400, Top becomes 180 + 10 + 100 = 290, and
// PixelSize is 0.5.
void Editor::SetViewWindow(float left, float right, float bottom, float top) {
    // The minimum of 1 keeps the divisions below valid for a picture that has no size yet.
    const double W = view_ ? std::max(1, view_->PixelWidth()) : 1.0;
    const double H = view_ ? std::max(1, view_->PixelHeight()) : 1.0;
    const double w = std::abs(static_cast<double>(right) - left) + 20.0;
    const double h = std::abs(static_cast<double>(top) - bottom) + 20.0;
    ViewWindow& win = viewState_.Window;
    if (static_cast<float>(H / h) >= static_cast<float>(W / w)) {
        win.Left = left - 10.0;
        win.Width = w;
        win.Height = H * w / W;
        win.Top = top + 10.0 + (win.Height - h) / 2.0;
    } else {
        win.Height = h;
        win.Top = top + 10.0;
        win.Width = h * W / H;
        win.Left = left - 10.0 - (win.Width - w) / 2.0;
    }
    viewState_.PixelSize = static_cast<float>(win.Width / W);
    if (view_) view_->SetWindow(win);
}

// Shows the whole machine travel, widened to include profiles lying outside it. Does nothing
// during block zoom, and leaves the redraw to the caller.
void Editor::ZoomAutoToutVoir() {
    if (viewState_.ZoomBloc) return;
    ComputeProjectBounds();
    SetViewWindow(std::min(ProjMinX, 0.0f), std::max(ProjMaxX, machine_.TravelX), std::min(ProjMinY, 0.0f),
                  std::max(ProjMaxY, machine_.TravelY));
}

// -1 narrows the window to 0.9 of its size and 1 widens it to 1.1, around the centre kept by
// ZoomPress. Other values leave the window alone and just redraw. One step each way gives 0.99 of
// the starting size, not exactly the same view.
void Editor::ZoomSlider(int value) {
    ViewWindow& win = viewState_.Window;
    if (value == -1 || value == 1) {
        const double factor = value == -1 ? 0.9 : 1.1;
        win.Width *= factor;
        win.Height *= factor;
        win.Left = viewState_.ZoomCentreX - win.Width / 2.0;
        win.Top = viewState_.ZoomCentreY + win.Height / 2.0;
    }
    const double W = view_ ? std::max(1, view_->PixelWidth()) : 1.0;
    viewState_.PixelSize = static_cast<float>(win.Width / W);
    if (view_) view_->SetWindow(win);
    RedrawViewOnly();
}

// Slides the window so the pressed point becomes its centre, without changing the scale. The
// centre is kept in whole units and reused by ZoomSlider.
void Editor::ZoomPress(float x, float y) {
    viewState_.ZoomCentreX = static_cast<int32_t>(RoundHalfEven(x));
    viewState_.ZoomCentreY = static_cast<int32_t>(RoundHalfEven(y));
    ViewWindow& win = viewState_.Window;
    win.Left = viewState_.ZoomCentreX - win.Width / 2.0;
    win.Top = viewState_.ZoomCentreY + win.Height / 2.0;
    if (view_) view_->SetWindow(win);
    RedrawViewOnly();
}

void Editor::SetZoomBloc(bool on) {
    // The flag must change first: ZoomAutoToutVoir returns at once while it is set, so switching
    // off would otherwise keep the block window.
    viewState_.ZoomBloc = on;
    if (on) SetViewWindow(0.0f, project().BlockWidth, 0.0f, project().BlockHeight);
    else ZoomAutoToutVoir();
    RedrawViewOnly();
}

void Editor::SetShowPoints(bool on) {
    viewState_.ShowPoints = on;
    RedrawViewOnly();
}

void Editor::SetAlternateColours(bool on) {
    viewState_.AlternateColours = on;
    RedrawViewOnly();
}

// Only flips the state and reports the new one. Refitting waits for AfterEnlargeLayout, since the
// fit depends on the picture's new pixel size.
bool Editor::ToggleEnlarged() {
    measureLabel_.Visible = false;
    viewState_.Enlarged = !viewState_.Enlarged;
    return viewState_.Enlarged;
}

void Editor::AfterEnlargeLayout() {
    ZoomAutoToutVoir();
    RedrawViewOnly();
}

void Editor::ViewLayoutChanged() {
    if (viewState_.ZoomBloc) {
        SetViewWindow(0.0f, project().BlockWidth, 0.0f, project().BlockHeight);
    } else if (view_) {
        // Same centre and same millimetres per pixel on the new picture size.
        ViewWindow& win = viewState_.Window;
        // The centre is taken before the size changes. Y grows upwards, so it lies half a height
        // below Top.
        const double cx = win.Left + win.Width / 2.0;
        const double cy = win.Top - win.Height / 2.0;
        const double size = viewState_.PixelSize;
        // At 0.5 mm per pixel, a picture 1000 pixels wide shows 500 mm.
        win.Width = size * std::max(1, view_->PixelWidth());
        win.Height = size * std::max(1, view_->PixelHeight());
        win.Left = cx - win.Width / 2.0;
        win.Top = cy + win.Height / 2.0;
        view_->SetWindow(win);
    }
    RedrawViewOnly();
}

void Editor::PointerOutsidePictures() {
    if (preview_.GetCanvas()) preview_.GetCanvas()->ClearLayer(Layer::Temporary);
    ClearViewTemporary();
    if (addBox_) addBox_->ClearLayer(Layer::Temporary);
}

// Pixel rows count down from the top while Y grows upwards, hence the subtraction. With Left -10,
// Top 290 and a 400 by 400 window on 800 by 800 pixels, pixel (20, 580) maps to (0, 0).
std::pair<float, float> Editor::PixelToView(float px, float py) const {
    const ViewWindow& win = viewState_.Window;
    const double W = view_ ? std::max(1, view_->PixelWidth()) : 1.0;
    const double H = view_ ? std::max(1, view_->PixelHeight()) : 1.0;
    return {static_cast<float>(win.Left + px * win.Width / W), static_cast<float>(win.Top - py * win.Height / H)};
}

} // namespace plz
