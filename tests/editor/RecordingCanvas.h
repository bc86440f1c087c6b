/*
 * Keeps the pen, fill, draw mode and current layer as state, and turns a drawing call into a
 * DrawOp that takes a copy of that state and goes to the end of the current layer's list. A test
 * drives the editor, then reads a layer's list in drawing order, whole or filtered by pen colour.
 * Coordinates are stored as they arrive, without clipping or conversion by the window. Clearing a
 * layer empties its list but leaves the pen, the fill and the layer choice as they were.
 */
#pragma once
// A canvas that lists what was drawn on each layer, for the editor's tests.
#include <algorithm>
#include <vector>

#include "editor/Canvas.h"

namespace plz::test {

struct DrawOp {
    enum Kind { Line, Rectangle, Circle, Polyline } kind = Line;
    Rgb pen;
    int width = 1;
    PenStyle style = PenStyle::Solid;
    bool filled = false;
    Rgb fill;
    DrawMode mode = DrawMode::CopyPen;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // Circle: centre in x1, y1 and radius in x2
    std::vector<std::pair<float, float>> points;  // Polyline
};

class RecordingCanvas : public Canvas {
public:
    RecordingCanvas(int width = 600, int height = 300) : width_(width), height_(height) {}

    int PixelWidth() const override { return width_; }
    int PixelHeight() const override { return height_; }
    void Resize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    void SetWindow(const ViewWindow& window) override { window_ = window; }
    void SetLayer(Layer layer) override { layer_ = layer; }
    void ClearLayer(Layer layer) override {
        Ops(layer).clear();
        // Counts a clear of an empty layer too, which the emptied list alone could not show.
        ++clears_[static_cast<int>(layer)];
    }
    void SetPen(Rgb colour, int width, PenStyle style) override {
        pen_ = colour;
        penWidth_ = width;
        style_ = style;
    }
    void SetFill(bool filled, Rgb colour) override {
        filled_ = filled;
        fill_ = colour;
    }
    void SetDrawMode(DrawMode mode) override { mode_ = mode; }
    void Line(float x1, float y1, float x2, float y2) override { Add(DrawOp::Line, x1, y1, x2, y2); }
    void Rectangle(float x1, float y1, float x2, float y2) override { Add(DrawOp::Rectangle, x1, y1, x2, y2); }
    void Circle(float cx, float cy, float radius) override { Add(DrawOp::Circle, cx, cy, radius, 0); }
    void Polyline(std::span<const SequencePoint> points, float dx, float dy) override {
        // The reference points into the layer's vector, so the points go straight into the
        // recorded operation. It holds only until the next operation is added to that layer; the
        // loop adds none.
        DrawOp& op = Add(DrawOp::Polyline, 0, 0, 0, 0);
        // The offset is already in the recorded points: X = 10 drawn with dx = 10 is stored as 20.
        for (const SequencePoint& p : points) op.points.emplace_back(p.X + dx, p.Y + dy);
    }

    const std::vector<DrawOp>& Persistent() const { return persistent_; }
    const std::vector<DrawOp>& Temporary() const { return temporary_; }
    const ViewWindow& Window() const { return window_; }
    int Clears(Layer layer) const { return clears_[static_cast<int>(layer)]; }

    // The operations of one layer drawn with a pen colour.
    std::vector<DrawOp> WithPen(Layer layer, Rgb colour) const {
        // Returns copies in drawing order, so a result kept by a test outlives a later clear,
        // unlike the references from Persistent() and Temporary().
        std::vector<DrawOp> out;
        for (const DrawOp& op : layer == Layer::Persistent ? persistent_ : temporary_)
            if (op.pen == colour) out.push_back(op);
        return out;
    }

private:
    std::vector<DrawOp>& Ops(Layer layer) { return layer == Layer::Persistent ? persistent_ : temporary_; }
    DrawOp& Add(DrawOp::Kind kind, float x1, float y1, float x2, float y2) {
        DrawOp op;
        op.kind = kind;
        op.pen = pen_;
        op.width = penWidth_;
        op.style = style_;
        op.filled = filled_;
        op.fill = fill_;
        op.mode = mode_;
        op.x1 = x1;
        op.y1 = y1;
        op.x2 = x2;
        op.y2 = y2;
        Ops(layer_).push_back(std::move(op));
        // op was moved from above, so the reference must come from the stored element.
        return Ops(layer_).back();
    }

    int width_, height_;
    ViewWindow window_;
    Layer layer_ = Layer::Persistent;
    Rgb pen_;
    int penWidth_ = 1;
    PenStyle style_ = PenStyle::Solid;
    bool filled_ = false;
    Rgb fill_;
    DrawMode mode_ = DrawMode::CopyPen;
    std::vector<DrawOp> persistent_, temporary_;
    int clears_[2] = {0, 0};
};

} // namespace plz::test
