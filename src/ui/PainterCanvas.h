#pragma once
// The Canvas of the editor's and the cut's drawing routines, painted with
// QPainter on the two layers of a DrawingSurface. User coordinates are mapped
// to pixels by the view window (Y upwards when its Height is positive). Long
// polylines are mapped in one pass, points that fall on the pixel of the point
// before are skipped, and runs of segments wholly outside the picture are not
// handed to the painter at all, so a large project redraws at the speed of
// what is visible.
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include <QBrush>
#include <QPen>
#include <QPointF>

#include "editor/Canvas.h"

class QPainter;

namespace plz::ui {

class DrawingSurface;

class PainterCanvas : public Canvas {
public:
    explicit PainterCanvas(DrawingSurface* surface);
    ~PainterCanvas() override;
    PainterCanvas(const PainterCanvas&) = delete;
    PainterCanvas& operator=(const PainterCanvas&) = delete;

    int PixelWidth() const override;
    int PixelHeight() const override;
    void SetWindow(const ViewWindow& window) override;
    void SetLayer(Layer layer) override;
    void ClearLayer(Layer layer) override;
    void SetPen(Rgb colour, int width = 1, PenStyle style = PenStyle::Solid) override;
    void SetFill(bool filled, Rgb colour = {}) override;
    void SetDrawMode(DrawMode mode) override;
    void Line(float x1, float y1, float x2, float y2) override;
    void Rectangle(float x1, float y1, float x2, float y2) override;
    void Circle(float cx, float cy, float radius) override;
    void Polyline(std::span<const SequencePoint> points, float dx = 0.0f, float dy = 0.0f) override;

    // Ends the painting in progress so the layers can be shown or read.
    void Flush();

    DrawingSurface* Surface() const { return surface_; }
    const ViewWindow& Window() const { return window_; }
    // User coordinates of a pixel position and back.
    QPointF ToPixel(double x, double y) const;
    std::pair<float, float> ToUser(QPointF pixel) const;

private:
    QPainter& Painter();
    void UpdateMapping();
    // Draws the segment a-b (pixels) alone, clipped to the picture.
    void DrawClippedSegment(QPainter& painter, QPointF a, QPointF b);
    void DrawRun(QPainter& painter);
    double Margin() const;

    DrawingSurface* surface_;
    std::unique_ptr<QPainter> painter_;
    Layer painterLayer_ = Layer::Persistent;
    Layer layer_ = Layer::Persistent;
    bool temporaryDrawn_ = false;
    ViewWindow window_;
    double scaleX_ = 1.0, scaleY_ = 1.0;
    QPen pen_;
    QBrush brush_;
    DrawMode mode_ = DrawMode::CopyPen;
    bool stateChanged_ = true;
    std::vector<QPointF> run_;
};

} // namespace plz::ui
