#pragma once
// A white picture surface of the main window: the source preview, the project
// view and the cut view draw on one each.
#include <functional>

#include <QPixmap>
#include <QWidget>

namespace plz::ui {

class DrawingSurface : public QWidget {
    Q_OBJECT
public:
    DrawingSurface(QWidget* parent, const QString& name);

    // The persistent layer; the owner redraws it and calls update().
    QPixmap& Layer() { return layer_; }
    // Called after a resize, before painting, so the owner can redraw.
    std::function<void()> OnResized;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPixmap layer_;
};

} // namespace plz::ui
