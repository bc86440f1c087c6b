#pragma once
// The window frmVue3D: the cut in three dimensions (the block, both faces,
// both tower paths and the wire at its current point), drawn by the core on
// a picture of its own. A drag turns it, the wheel zooms it; the cut tab
// gives it the scene and the wire's point as the animation and the run go.
#include <memory>
#include <optional>

#include <QPoint>
#include <QWidget>

#include "cutting/View3D.h"

namespace plz::ui {

class DrawingSurface;
class PainterCanvas;

class PanelView3D : public QWidget {
    Q_OBJECT
public:
    explicit PanelView3D(QWidget* parent);
    ~PanelView3D() override;

    void SetScene(Scene3D scene);
    void SetWireAt(std::optional<double> position);
    // The towers where the machine says they are (left X, Y, right X, Y), or none.
    void SetWireTowers(std::optional<std::array<double, 4>> towers);
    const Scene3D& Scene() const { return scene_; }
    const Camera3D& Camera() const { return camera_; }
    DrawingSurface* Surface() const { return surface_; }
    void Redraw();

private:
    DrawingSurface* surface_ = nullptr;
    std::unique_ptr<PainterCanvas> canvas_;
    Scene3D scene_;
    Camera3D camera_;
    std::optional<QPoint> dragFrom_;
};

} // namespace plz::ui
