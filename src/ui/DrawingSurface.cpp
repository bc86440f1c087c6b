/*
 * Keeps two images the size of the widget and composes them on each paint: persistent, then
 * temporary, then the markers and a grey frame. Drawing goes into the images from outside, so a
 * repaint only copies pixels. Flush runs before the images are shown, cleared or replaced, because
 * strokes of a painter still open may not have reached them yet.
 */
#include "ui/DrawingSurface.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

namespace plz::ui {

DrawingSurface::DrawingSurface(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 80);
    // Moves without a button held drive the highlights, snaps and handles.
    setMouseTracking(true);
    MakeLayers(size());
}

void DrawingSurface::MakeLayers(QSize size) {
    if (Flush) Flush();
    // A widget of 0 by 50 gets layers of 1 by 50: a zero-sized QImage is null and no painter can
    // open on it.
    const QSize s(std::max(1, size.width()), std::max(1, size.height()));
    persistent_ = QImage(s, QImage::Format_RGB32);
    temporary_ = QImage(s, QImage::Format_ARGB32_Premultiplied);
    // New QImage pixels are uninitialised, so both layers must be filled before the first paint.
    ClearPersistent();
    ClearTemporary();
}

void DrawingSurface::ClearPersistent() {
    if (Flush) Flush();
    persistent_.fill(Qt::white);
    update();
}

void DrawingSurface::ClearTemporary() {
    if (Flush) Flush();
    temporary_.fill(Qt::transparent);
    update();
}

void DrawingSurface::paintEvent(QPaintEvent* event) {
    if (Flush) Flush();
    QPainter painter(this);
    const QRect area = event->rect();
    // The opaque layer must cover the whole exposed area, since WA_OpaquePaintEvent stops Qt from
    // erasing it first.
    painter.drawImage(area, persistent_, area);
    painter.drawImage(area, temporary_, area);
    if (marker_) {
        // A red ring with a cross: it stays visible over the black cut line.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(220, 0, 0), 2));
        painter.drawEllipse(*marker_, 6.0, 6.0);
        painter.drawLine(*marker_ - QPointF(10, 0), *marker_ + QPointF(10, 0));
        painter.drawLine(*marker_ - QPointF(0, 10), *marker_ + QPointF(0, 10));
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    if (second_) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(150, 110, 60), 2));
        painter.drawEllipse(*second_, 6.0, 6.0);
        painter.drawLine(*second_ - QPointF(7, 7), *second_ + QPointF(7, 7));
        painter.drawLine(*second_ - QPointF(7, -7), *second_ + QPointF(7, -7));
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    painter.setPen(QColor(160, 160, 160));
    // The one-pixel outline falls one pixel beyond the rectangle's width and height: at 120 by 80,
    // 119 by 79 keeps the right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void DrawingSurface::SetMarker(std::optional<QPointF> pixel) {
    if (pixel == marker_) return;
    marker_ = pixel;
    update();
}

void DrawingSurface::SetSecondMarker(std::optional<QPointF> pixel) {
    if (pixel == second_) return;
    second_ = pixel;
    update();
}

void DrawingSurface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (persistent_.size() != event->size()) MakeLayers(event->size());
    // Runs even when the size already matched and the layers kept their picture.
    if (OnResized) OnResized();
}

void DrawingSurface::mousePressEvent(QMouseEvent* event) { emit MousePressed(event); }
void DrawingSurface::mouseMoveEvent(QMouseEvent* event) { emit MouseMoved(event); }
void DrawingSurface::mouseReleaseEvent(QMouseEvent* event) { emit MouseReleased(event); }
// Without the base call, a double click's second press does not also emit MousePressed.
void DrawingSurface::mouseDoubleClickEvent(QMouseEvent* event) { emit MouseDoubleClicked(event); }

void DrawingSurface::wheelEvent(QWheelEvent* event) {
    emit WheelTurned(event);
    event->accept();
}

void DrawingSurface::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    emit PointerLeft();
}

} // namespace plz::ui
