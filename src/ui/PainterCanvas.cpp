/*
 * Draws shapes given in user units onto the persistent or the temporary image of a DrawingSurface.
 * Each shape gets its QPainter from Painter(), which opens one when needed and keeps it across
 * shapes until a flush, a change of layer or a clearing ends it. The setters for pen, fill and
 * mode only record their values and raise stateChanged_; Painter() applies them before the next
 * shape. Coordinates are mapped to pixels with y reversed, and shapes are mostly clipped or
 * rejected around the picture before Qt paints them.
 */
#include "ui/PainterCanvas.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "ui/DrawingSurface.h"

namespace plz::ui {

namespace {

// Beyond this many pixels from the picture, coordinates are clipped before
// painting: the raster engine works in fixed point and would wrap.
constexpr double SafeReach = 32768.0;

QColor ToColour(Rgb c) { return QColor(c.R, c.G, c.B); }

Qt::PenStyle ToStyle(PenStyle style) {
    switch (style) {
    case PenStyle::Dash: return Qt::DashLine;
    case PenStyle::Dot: return Qt::DotLine;
    case PenStyle::DashDot: return Qt::DashDotLine;
    case PenStyle::Solid: break;
    }
    return Qt::SolidLine;
}

// Liang-Barsky: clips a-b to the rectangle; false when nothing is left.
bool ClipSegment(QPointF& a, QPointF& b, double x0, double y0, double x1, double y1) {
    // A point of the segment is a + t * (b - a); t0 is the latest entry and t1 the earliest exit
    // over the four edges. From (-10, 5) to (10, 5) in a rectangle from 0 to 100, the left edge
    // gives t = -10 / -20 = 0.5, so a becomes (0, 5) and b stays.
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - x0, x1 - a.x(), a.y() - y0, y1 - a.y()};
    for (int k = 0; k < 4; ++k) {
        // Parallel to this edge: there is no crossing to divide for, and the segment is either
        // wholly outside it or not limited by it.
        if (p[k] == 0.0) {
            if (q[k] < 0.0) return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0.0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    // Both ends are computed from the original a, which the next line overwrites.
    const QPointF start = a;
    a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
    b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
    return true;
}

// Written as a negation so that NaN counts as huge too and never reaches the integer casts in
// Polyline.
bool Huge(QPointF p) { return !(std::abs(p.x()) < SafeReach && std::abs(p.y()) < SafeReach); }

} // namespace

// The callback holds this canvas, so the destructor removes it; the surface must outlive the
// canvas.
PainterCanvas::PainterCanvas(DrawingSurface* surface) : surface_(surface) {
    surface_->Flush = [this] { Flush(); };
    pen_ = QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    brush_ = Qt::NoBrush;
    UpdateMapping();
}

PainterCanvas::~PainterCanvas() {
    Flush();
    surface_->Flush = nullptr;
}

int PainterCanvas::PixelWidth() const { return surface_->PersistentLayer().width(); }
int PainterCanvas::PixelHeight() const { return surface_->PersistentLayer().height(); }

// The persistent layer's size sets the scale for both layers. 800 pixels across a window 400 wide
// give 2 pixels per unit; a window without extent falls back to 1.
void PainterCanvas::UpdateMapping() {
    scaleX_ = window_.Width != 0.0 ? PixelWidth() / window_.Width : 1.0;
    scaleY_ = window_.Height != 0.0 ? PixelHeight() / window_.Height : 1.0;
}

void PainterCanvas::SetWindow(const ViewWindow& window) {
    window_ = window;
    UpdateMapping();
}

// Top maps to pixel row 0 and y grows upwards: with Left 0, Top 300 and a scale of 2, (10, 290)
// lands on (20, 20).
QPointF PainterCanvas::ToPixel(double x, double y) const {
    return QPointF((x - window_.Left) * scaleX_, (window_.Top - y) * scaleY_);
}

std::pair<float, float> PainterCanvas::ToUser(QPointF pixel) const {
    return {static_cast<float>(window_.Left + pixel.x() / scaleX_), static_cast<float>(window_.Top - pixel.y() / scaleY_)};
}

void PainterCanvas::Flush() {
    if (!painter_) return;
    painter_->end();
    painter_.reset();
}

// The reference holds only until the next flush. At most one painter is open, so a change of layer
// ends the other first. The mapping is renewed on opening, since the image may have changed size
// since the last one.
QPainter& PainterCanvas::Painter() {
    if (painter_ && painterLayer_ != layer_) Flush();
    if (!painter_) {
        QImage& image = layer_ == Layer::Persistent ? surface_->PersistentLayer() : surface_->TemporaryLayer();
        UpdateMapping();
        painter_ = std::make_unique<QPainter>(&image);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painterLayer_ = layer_;
        if (layer_ == Layer::Temporary) temporaryDrawn_ = true;
        // A new QPainter starts with Qt's own pen and brush, so the recorded state has to be
        // applied again.
        stateChanged_ = true;
        // This only schedules a repaint, so it can be asked for before the shape is drawn.
        surface_->update();
    }
    if (stateChanged_) {
        painter_->setPen(pen_);
        painter_->setBrush(brush_);
        // The mask pen combines the colour with the picture below; over the
        // transparent temporary layer there is nothing below to combine with.
        const bool mask = mode_ == DrawMode::MaskPen && painterLayer_ == Layer::Persistent;
        painter_->setCompositionMode(mask ? QPainter::RasterOp_SourceAndDestination
                                          : QPainter::CompositionMode_SourceOver);
        stateChanged_ = false;
    }
    return *painter_;
}

void PainterCanvas::SetLayer(Layer layer) { layer_ = layer; }

void PainterCanvas::ClearLayer(Layer layer) {
    // Ending the painter also keeps temporaryDrawn_ right: the flag is raised only on opening, so
    // shapes drawn with a painter left open after a clearing would not be cleared the next time.
    if (painter_ && painterLayer_ == layer) Flush();
    if (layer == Layer::Persistent) {
        // A picture rebuilt from scratch shows nothing of the feedback drawn over the old one.
        if (painter_) Flush();
        surface_->ClearPersistent();
        if (temporaryDrawn_) surface_->ClearTemporary();
        temporaryDrawn_ = false;
    } else if (temporaryDrawn_) {
        // The temporary layer is cleared at every pointer move: only when something is on it.
        surface_->ClearTemporary();
        temporaryDrawn_ = false;
    }
}

void PainterCanvas::SetPen(Rgb colour, int width, PenStyle style) {
    pen_ = QPen(ToColour(colour), std::max(1, width), ToStyle(style), Qt::SquareCap, Qt::MiterJoin);
    stateChanged_ = true;
}

void PainterCanvas::SetFill(bool filled, Rgb colour) {
    brush_ = filled ? QBrush(ToColour(colour)) : QBrush(Qt::NoBrush);
    stateChanged_ = true;
}

void PainterCanvas::SetDrawMode(DrawMode mode) {
    mode_ = mode;
    stateChanged_ = true;
}

// Pixels around the picture that still count as visible: a pen of width 3 gives 5, enough to keep
// cut ends and their square caps out of sight.
double PainterCanvas::Margin() const { return pen_.widthF() + 2.0; }

void PainterCanvas::DrawClippedSegment(QPainter& painter, QPointF a, QPointF b) {
    const double m = Margin();
    if (!ClipSegment(a, b, -m, -m, PixelWidth() + m, PixelHeight() + m)) return;
    painter.drawLine(a, b);
}

// A single point makes no line and is dropped; the run is emptied in either case.
void PainterCanvas::DrawRun(QPainter& painter) {
    if (run_.size() >= 2) painter.drawPolyline(run_.data(), static_cast<int>(run_.size()));
    run_.clear();
}

void PainterCanvas::Line(float x1, float y1, float x2, float y2) {
    // Painter() comes before ToPixel, here and in the other shapes, because opening a painter may
    // change the scale.
    QPainter& painter = Painter();
    const QPointF a = ToPixel(x1, y1), b = ToPixel(x2, y2);
    if (a == b) {
        painter.drawPoint(a);
        return;
    }
    DrawClippedSegment(painter, a, b);
}

void PainterCanvas::Rectangle(float x1, float y1, float x2, float y2) {
    QPainter& painter = Painter();
    const QPointF a = ToPixel(x1, y1), b = ToPixel(x2, y2);
    const double m = Margin();
    const double w = PixelWidth(), h = PixelHeight();
    double left = std::min(a.x(), b.x()), right = std::max(a.x(), b.x());
    double top = std::min(a.y(), b.y()), bottom = std::max(a.y(), b.y());
    // The negated test also rejects NaN. With a pen of width 1 the margin is 3, so a left edge at
    // -5000 passes here and is then moved to -6.
    if (!(right >= -m && left <= w + m && bottom >= -m && top <= h + m)) return;
    // Edges far outside the picture are brought to just outside it: they are not seen either way.
    left = std::max(left, -2.0 * m);
    top = std::max(top, -2.0 * m);
    right = std::min(right, w + 2.0 * m);
    bottom = std::min(bottom, h + 2.0 * m);
    painter.drawRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
}

void PainterCanvas::Circle(float cx, float cy, float radius) {
    QPainter& painter = Painter();
    const QPointF c = ToPixel(cx, cy);
    // The two scales can differ, so a circle may come out as an ellipse in pixels.
    const double rx = std::abs(radius * scaleX_), ry = std::abs(radius * scaleY_);
    const double m = Margin();
    if (!(c.x() + rx >= -m && c.x() - rx <= PixelWidth() + m && c.y() + ry >= -m && c.y() - ry <= PixelHeight() + m))
        return;
    if (rx > SafeReach || ry > SafeReach) return;  // a circle larger than any picture around it
    painter.drawEllipse(c, rx, ry);
}

// Gathers neighbouring visible segments in run_ and draws them with one drawPolyline call; a
// segment outside the picture or with a huge end closes the run.
void PainterCanvas::Polyline(std::span<const SequencePoint> points, float dx, float dy) {
    if (points.size() < 2) return;
    QPainter& painter = Painter();
    const double m = Margin();
    const double x0 = -m, y0 = -m, x1 = PixelWidth() + m, y1 = PixelHeight() + m;
    // A point shifted by (dx, dy) is the point itself seen through a window shifted by (-dx, -dy).
    const double left = window_.Left - dx, top = window_.Top - dy;
    const double sx = scaleX_, sy = scaleY_;
    auto map = [&](const SequencePoint& p) { return QPointF((p.X - left) * sx, (top - p.Y) * sy); };

    run_.clear();
    QPointF previous = map(points[0]);
    bool previousHuge = Huge(previous);
    int cellX = previousHuge ? 0 : static_cast<int>(previous.x());
    int cellY = previousHuge ? 0 : static_cast<int>(previous.y());
    const size_t last = points.size() - 1;
    for (size_t k = 1; k <= last; ++k) {
        const QPointF current = map(points[k]);
        const bool huge = Huge(current);
        if (!huge) {
            // A point on the pixel of the point kept before adds nothing to the picture.
            const int x = static_cast<int>(current.x()), y = static_cast<int>(current.y());
            // Points at (10.2, 5.1) and (10.8, 5.9) share cell (10, 5), so the second is skipped.
            // previous stays at the kept point, so the next segment leaves no gap, and the last
            // point is always kept so that the line reaches its end.
            if (k < last && !previousHuge && x == cellX && y == cellY) continue;
            cellX = x;
            cellY = y;
        }
        const double minX = std::min(previous.x(), current.x()), maxX = std::max(previous.x(), current.x());
        const double minY = std::min(previous.y(), current.y()), maxY = std::max(previous.y(), current.y());
        // Compares bounding boxes only, so a segment passing a corner may still be drawn, but none
        // that crosses the picture is lost.
        if (maxX >= x0 && minX <= x1 && maxY >= y0 && minY <= y1) {
            // A huge end must not enter the run, which is painted unclipped, so this segment is
            // clipped and drawn alone.
            if (previousHuge || huge) {
                DrawRun(painter);
                DrawClippedSegment(painter, previous, current);
            } else {
                // A new run needs the start of its first segment as well; later segments add only
                // their end.
                if (run_.empty()) run_.push_back(previous);
                run_.push_back(current);
            }
        } else {
            DrawRun(painter);
        }
        previous = current;
        previousHuge = huge;
    }
    // Draws the run still open when the points end.
    DrawRun(painter);
}

} // namespace plz::ui
