/*
 * Holds one scene and one camera and draws the whole picture again when either changes. The
 * setters alter the scene, the pointer handlers alter the camera, and both end in Redraw, which
 * draws on the canvas and then asks the surface to repaint. The wire's point and towers sit inside
 * the scene but are set apart from its geometry.
 */
#include "ui/PanelView3D.h"

#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "ui/DrawingSurface.h"
#include "ui/PainterCanvas.h"
#include "ui/Widgets.h"

namespace plz::ui {

PanelView3D::PanelView3D(QWidget* parent) : QWidget(parent, Qt::Window | Qt::Tool) {
    setObjectName("frmVue3D");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    surface_ = new DrawingSurface(this, "pctVue3D");
    surface_->setMinimumSize(320, 240);
    column->addWidget(surface_, 1);
    column->addWidget(Label(this, "lblAideVue3D", "Glisser pour tourner, molette pour zoomer"));
    canvas_ = std::make_unique<PainterCanvas>(surface_);
    surface_->Flush = [this] { canvas_->Flush(); };
    surface_->OnResized = [this] { Redraw(); };
    connect(surface_, &DrawingSurface::MousePressed, this, [this](QMouseEvent* e) {
        if (e->button() == Qt::LeftButton) dragFrom_ = e->position().toPoint();
    });
    connect(surface_, &DrawingSurface::MouseMoved, this, [this](QMouseEvent* e) {
        if (!dragFrom_ || !(e->buttons() & Qt::LeftButton)) return;
        const QPoint at = e->position().toPoint();
        TurnCamera(camera_, at.x() - dragFrom_->x(), at.y() - dragFrom_->y());
        // Each move turns by the step since the last one: from x 100 to 110 to 115 turns by 10,
        // then 5.
        dragFrom_ = at;
        Redraw();
    });
    connect(surface_, &DrawingSurface::MouseReleased, this, [this](QMouseEvent*) { dragFrom_.reset(); });
    connect(surface_, &DrawingSurface::WheelTurned, this, [this](QWheelEvent* e) {
        // Qt reports 120 for one notch of a usual wheel, so a notch gives 1.0.
        ZoomCamera(camera_, e->angleDelta().y() / 120.0);
        Redraw();
    });
    resize(640, 460);
}

PanelView3D::~PanelView3D() {
    // The surface is a child widget, deleted after the canvas member, so a hook left set could
    // reach a destroyed canvas.
    surface_->Flush = nullptr;
    surface_->OnResized = nullptr;
}

void PanelView3D::SetScene(Scene3D scene) {
    // The wire's state outlives a change of scene; whatever the new scene carries in these two
    // fields is dropped.
    const std::optional<double> at = scene_.WireAt;
    const std::optional<std::array<double, 4>> towers = scene_.WireTowers;
    scene_ = std::move(scene);
    scene_.WireAt = at;
    scene_.WireTowers = towers;
    Redraw();
}

void PanelView3D::SetWireAt(std::optional<double> position) {
    if (position == scene_.WireAt) return;
    scene_.WireAt = position;
    Redraw();
}

void PanelView3D::SetWireTowers(std::optional<std::array<double, 4>> towers) {
    if (towers == scene_.WireTowers) return;
    scene_.WireTowers = towers;
    Redraw();
}

void PanelView3D::Redraw() {
    DrawScene3D(*canvas_, scene_, camera_);
    canvas_->Flush();
    surface_->update();
}

} // namespace plz::ui
