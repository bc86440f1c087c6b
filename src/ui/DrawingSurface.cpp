#include "ui/DrawingSurface.h"

#include <QPainter>
#include <QResizeEvent>

namespace plz::ui {

DrawingSurface::DrawingSurface(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    setAutoFillBackground(false);
    setMinimumSize(120, 80);
}

void DrawingSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!layer_.isNull()) painter.drawPixmap(0, 0, layer_);
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void DrawingSurface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (layer_.size() != event->size()) {
        layer_ = QPixmap(event->size());
        layer_.fill(Qt::transparent);
    }
    if (OnResized) OnResized();
}

} // namespace plz::ui
