/*
 * Keeps two parallel lists of the loaded profiles, one in file units and one in preview pixels.
 * CalculAffichageInitial derives the second from the first and TraceSequ draws it, so a change to
 * the file profiles is followed by both, in that order. PointerMove finds the profile under the
 * pointer, LeftPress decides from that result whether a carry may start, and CarryOver and
 * CarryDrop show and apply the shift. Fitted scale and centre are shared state: the drop needs
 * them to turn pixels back into file units.
 */
#include "editor/SourcePreview.h"

#include <cmath>

#include "core/Labels.h"
#include "editor/Drawing.h"

namespace plz {

float SourcePreview::W() const { return canvas_ ? static_cast<float>(canvas_->PixelWidth()) : 0.0f; }
float SourcePreview::H() const { return canvas_ ? static_cast<float>(canvas_->PixelHeight()) : 0.0f; }

// Uses the smaller of the two axis scales so that everything fits. On a 216 by 116 picture the
// margins leave 200 by 100; profiles spanning 50 by 50 allow 4 and 2, so the scale is 2 and their
// centre lands on (108, 58).
void SourcePreview::CalculAffichageInitial() {
    if (app_.PreviewCount() <= 0) return;
    // The first point found seeds the limits, wherever it is, so empty profiles at the head of the
    // list do no harm.
    bool first = true;
    for (const Sequence& s : app_.PreviewSequences) {
        for (const SequencePoint& p : s.Points) {
            if (first) {
                PreviewMinX = PreviewMaxX = p.X;
                PreviewMinY = PreviewMaxY = p.Y;
                first = false;
                continue;
            }
            if (p.X < PreviewMinX) PreviewMinX = p.X;
            if (p.X > PreviewMaxX) PreviewMaxX = p.X;
            if (p.Y < PreviewMinY) PreviewMinY = p.Y;
            if (p.Y > PreviewMaxY) PreviewMaxY = p.Y;
        }
    }
    PreviewCentreX = (PreviewMinX + PreviewMaxX) / 2.0f;
    PreviewCentreY = (PreviewMinY + PreviewMaxY) / 2.0f;

    const float w = PreviewMaxX - PreviewMinX;
    const float h = PreviewMaxY - PreviewMinY;
    const double width = W(), height = H();
    const float byWidth = w != 0.0f ? static_cast<float>((width - 2.0 * PreviewMargin) / std::abs(w)) : 0.0f;
    const float byHeight = h != 0.0f ? static_cast<float>((height - 2.0 * PreviewMargin) / std::abs(h)) : 0.0f;
    // An axis without extent sets no limit. A single point has neither, and scale 1 then avoids
    // dividing by zero.
    if (w != 0.0f && h != 0.0f) PreviewScale = byWidth < byHeight ? byWidth : byHeight;
    else if (w != 0.0f) PreviewScale = byWidth;
    else if (h != 0.0f) PreviewScale = byHeight;
    else PreviewScale = 1.0f;

    // Copying the whole list keeps both lists in the same order, which lets one index address a
    // profile in either.
    app_.PreviewScreenSequences = app_.PreviewSequences;
    for (Sequence& s : app_.PreviewScreenSequences) {
        for (SequencePoint& p : s.Points) {
            p.X = static_cast<float>((p.X - PreviewCentreX) * PreviewScale + width / 2.0);
            p.Y = static_cast<float>((p.Y - PreviewCentreY) * PreviewScale + height / 2.0);
        }
        // PointerMove tests against these boxes, so they must be in pixels like the points.
        RecomputeBounds(s);
    }
    // One unit per pixel with the top at height, which puts the origin at the lower left.
    if (canvas_) canvas_->SetWindow(ViewWindow{0.0, height, width, height});
}

// Uses the canvas without a check and reads the points directly; callers make sure that a canvas
// is attached.
void SourcePreview::DrawProfile(const Sequence& s, float dx, float dy) {
    if (s.PointCount() == 1) {
        DrawCross(*canvas_, s.Points[0].X + dx, s.Points[0].Y + dy, 4.0f);
    } else {
        canvas_->Polyline(s.Points, dx, dy);
    }
}

void SourcePreview::TraceSequ() {
    if (app_.PreviewCount() <= 0 || !canvas_) return;
    Canvas& c = *canvas_;
    c.SetLayer(Layer::Persistent);
    c.ClearLayer(Layer::Persistent);
    c.SetDrawMode(DrawMode::CopyPen);
    c.SetFill(false);
    for (const Sequence& s : app_.PreviewScreenSequences) {
        if (s.Points.empty()) continue;
        c.SetPen(colours::Black, 1);
        DrawProfile(s, 0.0f, 0.0f);
        if (app_.ShowDirection && s.PointCount() >= 2) {
            DrawStartArrow(c, s.Points[0], s.Points[1], 10.0f);
            c.SetPen(colours::Red, 1);
            c.SetFill(true, colours::Red);
            c.Circle(s.Points[0].X, s.Points[0].Y, 2.0f);
            c.SetFill(false);
        }
    }
    c.SetLayer(Layer::Temporary);
}

// Hits are judged by bounding box, not by the outline itself. Where boxes overlap, the last one in
// the list stays hot and hitCount_ exceeds 1, which makes LeftPress refuse the carry.
void SourcePreview::PointerMove(float x, float y, bool /*buttonHeld*/) {
    if (x != lastPressX_) warning_.Visible = false;
    hitCount_ = 0;
    bool found = false;
    const auto& screens = app_.PreviewScreenSequences;
    for (size_t k = 0; k < screens.size(); ++k) {
        const Sequence& s = screens[k];
        if (s.Points.empty()) continue;
        // A box without width or height would be nearly impossible to hit, so it gets 3 pixels on
        // each side: a vertical line at X 50 responds from 47 to 53.
        const float tx = s.MinX == s.MaxX ? 3.0f : 0.0f;
        const float ty = s.MinY == s.MaxY ? 3.0f : 0.0f;
        if (s.MinY <= y + ty && y - ty <= s.MaxY && s.MinX <= x + tx && x - tx <= s.MaxX) {
            ++hitCount_;
            found = true;
            const int32_t index = static_cast<int32_t>(k) + 1;
            if (index != hotIndex_) {
                hotIndex_ = index;
                if (canvas_) {
                    canvas_->ClearLayer(Layer::Temporary);
                    canvas_->SetLayer(Layer::Temporary);
                    canvas_->SetDrawMode(DrawMode::CopyPen);
                    canvas_->SetPen(colours::Blue, 2);
                    DrawProfile(s, 0.0f, 0.0f);
                }
            }
        }
    }
    if (!found) {
        if (canvas_) canvas_->ClearLayer(Layer::Temporary);
        hotIndex_ = 0;
    }
}

// Relies on hitCount_ and hotIndex_ from the latest PointerMove and does no hit test of its own.
// Several overlapping hits return false without a warning.
bool SourcePreview::LeftPress(float x, float y) {
    lastPressX_ = x;
    if (app_.PreviewCount() == 0) {
        warning_ = PreviewLabel{true, Lbl::NoOutlineShown, x + 3.0f, y + 20.0f};
        return false;
    }
    if (hitCount_ == 0) {
        warning_ = PreviewLabel{true, Lbl::NoOutlineUnderPointer, x + 3.0f, y + 36.0f};
        return false;
    }
    if (hitCount_ == 1 && hotIndex_ >= 1 && hotIndex_ <= app_.PreviewCount()) {
        DragStartX = x;
        DragStartY = y;
        return true;
    }
    return false;
}

// The offset is always measured from the press position, not from the last move, so rounding does
// not build up during the drag.
void SourcePreview::CarryOver(float x, float y) {
    if (!canvas_) return;
    canvas_->ClearLayer(Layer::Temporary);
    if (hotIndex_ < 1 || hotIndex_ > static_cast<int32_t>(app_.PreviewScreenSequences.size())) return;
    canvas_->SetLayer(Layer::Temporary);
    canvas_->SetDrawMode(DrawMode::CopyPen);
    canvas_->SetPen(colours::Blue, 1);
    DrawProfile(app_.PreviewScreenSequences[static_cast<size_t>(hotIndex_ - 1)], x - DragStartX, y - DragStartY);
}

void SourcePreview::CarryDrop(float x, float y) {
    const float dx = x - DragStartX;
    const float dy = y - DragStartY;
    if (canvas_) canvas_->ClearLayer(Layer::Temporary);
    const int32_t count = app_.PreviewCount();
    if (hitCount_ > 0 && hotIndex_ >= 1 && hotIndex_ <= count &&
        app_.PreviewScreenSequences.size() == app_.PreviewSequences.size() && PreviewScale != 0.0f) {
        // Inverts the conversion of CalculAffichageInitial with the pointer shift added. At scale
        // 2, a move of 10 pixels shifts the profile by 5 file units.
        const size_t k = static_cast<size_t>(hotIndex_ - 1);
        Sequence& target = app_.PreviewSequences[k];
        const Sequence& screen = app_.PreviewScreenSequences[k];
        if (screen.Points.size() == target.Points.size()) {
            const double width = W(), height = H();
            for (size_t i = 0; i < target.Points.size(); ++i) {
                target.Points[i].X =
                    static_cast<float>(((screen.Points[i].X + dx) - width / 2.0) / PreviewScale + PreviewCentreX);
                target.Points[i].Y =
                    static_cast<float>(((screen.Points[i].Y + dy) - height / 2.0) / PreviewScale + PreviewCentreY);
            }
            RecomputeBounds(target);
            // Refits only after the last point is converted, because this call replaces the scale
            // and centre used above. The whole preview may therefore change scale after a drop.
            CalculAffichageInitial();
            TraceSequ();
        }
    }
    ClearHot();
}

void SourcePreview::MirrorProfiles() {
    if (app_.PreviewCount() <= 0) return;
    for (Sequence& s : app_.PreviewSequences) {
        if (s.Points.empty()) continue;
        RecomputeBounds(s);
        // Mirrors each profile within its own box, so it stays in place: with X from 10 to 30, a
        // point at 12 goes to 28. The box has to be current, hence the recompute before it.
        for (SequencePoint& p : s.Points) p.X = s.MinX + s.MaxX - p.X;
        // Mirroring flips the direction in which an outline turns; reversing the point order turns
        // it back.
        ReversePoints(s);
        RecomputeBounds(s);
    }
    ClearHot();
    CalculAffichageInitial();
    TraceSequ();
}

// Positions do not change, only the order of the points, so the start arrow and red dot move to
// the other end of an open profile.
void SourcePreview::ReverseProfiles() {
    if (app_.PreviewCount() <= 0) return;
    for (Sequence& s : app_.PreviewSequences) {
        if (s.Points.empty()) continue;
        ReversePoints(s);
        RecomputeBounds(s);
    }
    ClearHot();
    CalculAffichageInitial();
    TraceSequ();
}

void SourcePreview::ToggleDirection() {
    app_.ShowDirection = !app_.ShowDirection;
    // The profiles are refitted only when the marks are switched on; the redraw follows in both
    // cases and adds or removes them.
    if (app_.ShowDirection) CalculAffichageInitial();
    TraceSequ();
}

} // namespace plz
