#pragma once
// The drawing seam of every view of the program: a picture in millimetres
// (or in the view's own units) with two layers. The persistent layer is rebuilt
// by the redraw procedures; the temporary layer lies over it and carries the
// feedback of drags, snaps and rubber bands. The windows implement it with a
// painter on pixmaps; tests implement it with a recording canvas.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/Sequence.h"

namespace plz {

struct Rgb {
    uint8_t R = 0, G = 0, B = 0;
    constexpr bool operator==(const Rgb&) const = default;
};

enum class PenStyle : uint8_t { Solid, Dash, Dot, DashDot };

// MaskPen combines the drawn colour with what lies below (AND of the colours),
// as the handles and snap marks are drawn.
enum class DrawMode : uint8_t { CopyPen, MaskPen };

enum class Layer : uint8_t { Persistent, Temporary };

// The part of the user plane the canvas shows. Left and Top are the user
// coordinates of the upper-left pixel corner; Width and Height its extent.
// A pixel (px, py) shows the point (Left + px * Width / W, Top - py * Height / H),
// so a positive Height makes Y grow upwards and a negative one downwards.
struct ViewWindow {
    double Left = 0.0;
    double Top = 1.0;
    double Width = 1.0;
    double Height = 1.0;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    // Size of the picture in device pixels.
    virtual int PixelWidth() const = 0;
    virtual int PixelHeight() const = 0;

    virtual void SetWindow(const ViewWindow& window) = 0;

    // Where the following drawing goes.
    virtual void SetLayer(Layer layer) = 0;
    // Clears one layer; clearing the temporary layer shows the persistent picture again.
    virtual void ClearLayer(Layer layer) = 0;

    // Pen colour, width in pixels and style of the following lines and outlines.
    virtual void SetPen(Rgb colour, int width = 1, PenStyle style = PenStyle::Solid) = 0;
    // Fill of the following circles and rectangles; unfilled draws the outline only.
    virtual void SetFill(bool filled, Rgb colour = {}) = 0;
    virtual void SetDrawMode(DrawMode mode) = 0;

    virtual void Line(float x1, float y1, float x2, float y2) = 0;
    // Axis-aligned rectangle between two opposite corners.
    virtual void Rectangle(float x1, float y1, float x2, float y2) = 0;
    // Radius in user units.
    virtual void Circle(float cx, float cy, float radius) = 0;

    // The lines joining consecutive points, each shifted by (dx, dy). Views of
    // long profiles call this once per profile; the default draws line by line.
    virtual void Polyline(std::span<const SequencePoint> points, float dx = 0.0f, float dy = 0.0f) {
        for (size_t k = 1; k < points.size(); ++k)
            Line(points[k - 1].X + dx, points[k - 1].Y + dy, points[k].X + dx, points[k].Y + dy);
    }
};

} // namespace plz
