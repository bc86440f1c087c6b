#pragma once
// A white picture surface of the main window: the source preview, the project
// view, the add-point box and the cut view draw on one each. It holds two
// layers the size of the widget: the persistent picture (opaque, white when
// cleared), which the redraw procedures rebuild, and a transparent temporary
// layer shown over it for the feedback of drags, snaps and rubber bands.
// Pointer and wheel events are passed on as signals, so the part that owns
// the drawing decides what they mean.
#include <functional>
#include <optional>

#include <QImage>
#include <QWidget>

class QMouseEvent;
class QWheelEvent;

namespace plz::ui {

class DrawingSurface : public QWidget {
    Q_OBJECT
public:
    DrawingSurface(QWidget* parent, const QString& name);

    QImage& PersistentLayer() { return persistent_; }
    QImage& TemporaryLayer() { return temporary_; }
    // Persistent layer white, temporary layer transparent.
    void ClearPersistent();
    void ClearTemporary();

    // Called before the layers are painted or replaced, so that a painter still
    // open on one of them can be ended first.
    std::function<void()> Flush;
    // Called after a resize (the layers are new and empty), so the owner can redraw.
    std::function<void()> OnResized;

    // A marker drawn over both layers (the wire's position), in pixels; none when empty.
    void SetMarker(std::optional<QPointF> pixel);
    std::optional<QPointF> Marker() const { return marker_; }
    // A panel's right tower, beside the left one: a ring of its own colour.
    void SetSecondMarker(std::optional<QPointF> pixel);
    std::optional<QPointF> SecondMarker() const { return second_; }

signals:
    void MousePressed(QMouseEvent* event);
    void MouseMoved(QMouseEvent* event);
    void MouseReleased(QMouseEvent* event);
    void MouseDoubleClicked(QMouseEvent* event);
    void WheelTurned(QWheelEvent* event);
    void PointerLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void MakeLayers(QSize size);

    QImage persistent_;
    QImage temporary_;
    std::optional<QPointF> marker_;
    std::optional<QPointF> second_;
};

} // namespace plz::ui
