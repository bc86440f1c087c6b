// The editor's heavy paths: redrawing a large project, one step of a move drag
// over a large selection, and the memory the undo history holds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "editor/Editor.h"

namespace {

using namespace plz;

// Does what a painter canvas does with each line: maps it to pixels, drops what
// lies wholly outside the picture and keeps the rest to paint.
class PixelCanvas : public Canvas {
public:
    // Room is taken up front so the vectors seldom grow inside a timed loop: 1 << 20 segments of
    // four floats are 16 MiB for the persistent layer, and clear() keeps that capacity.
    PixelCanvas(int width, int height) : width_(width), height_(height) {
        persistent_.reserve(1 << 20);
        temporary_.reserve(1 << 18);
    }
    int PixelWidth() const override { return width_; }
    int PixelHeight() const override { return height_; }
    // Top maps to pixel row 0 and y is flipped, so Keep can test against 0 and the pixel size
    // alone. A window 240 wide on 1600 pixels gives sx_ of about 6.67.
    void SetWindow(const ViewWindow& w) override {
        left_ = static_cast<float>(w.Left);
        top_ = static_cast<float>(w.Top);
        sx_ = static_cast<float>(width_ / w.Width);
        sy_ = static_cast<float>(height_ / w.Height);
    }
    // The choice holds until the next call; whatever is drawn in between lands in that layer.
    // ClearLayer empties a layer without changing the choice.
    void SetLayer(Layer layer) override { current_ = layer == Layer::Persistent ? &persistent_ : &temporary_; }
    void ClearLayer(Layer layer) override { (layer == Layer::Persistent ? persistent_ : temporary_).clear(); }
    void SetPen(Rgb, int, PenStyle) override {}
    void SetFill(bool, Rgb) override {}
    void SetDrawMode(DrawMode) override {}
    void Line(float x1, float y1, float x2, float y2) override { Add(x1, y1, x2, y2); }
    void Rectangle(float x1, float y1, float x2, float y2) override {
        Add(x1, y1, x2, y1);
        Add(x2, y1, x2, y2);
        Add(x2, y2, x1, y2);
        Add(x1, y2, x1, y1);
    }
    // One horizontal diameter stands for the whole circle, so each circle costs a single segment.
    void Circle(float cx, float cy, float r) override { Add(cx - r, cy, cx + r, cy); }
    // Each vertex is mapped once and carried over as the start of the next segment, so n points
    // cost n mappings and give at most n - 1 segments. The offset is in drawing units and is added
    // before scaling; dy is subtracted because y is flipped.
    void Polyline(std::span<const SequencePoint> points, float dx, float dy) override {
        if (points.size() < 2) return;
        float px = (points[0].X + dx - left_) * sx_, py = (top_ - points[0].Y - dy) * sy_;
        for (size_t k = 1; k < points.size(); ++k) {
            const float qx = (points[k].X + dx - left_) * sx_, qy = (top_ - points[k].Y - dy) * sy_;
            Keep(px, py, qx, qy);
            px = qx;
            py = qy;
        }
    }
    size_t Kept() const { return persistent_.size() + temporary_.size(); }

private:
    struct Segment {
        float x1, y1, x2, y2;
    };
    void Add(float x1, float y1, float x2, float y2) {
        Keep((x1 - left_) * sx_, (top_ - y1) * sy_, (x2 - left_) * sx_, (top_ - y2) * sy_);
    }
    // A segment is dropped only when both ends lie beyond the same edge. One that passes outside a
    // corner, such as (-10, 5) to (5, -10), is still kept: the test is cheap and never loses a
    // visible line.
    void Keep(float x1, float y1, float x2, float y2) {
        const float w = static_cast<float>(width_), h = static_cast<float>(height_);
        if ((x1 < 0 && x2 < 0) || (x1 > w && x2 > w) || (y1 < 0 && y2 < 0) || (y1 > h && y2 > h)) return;
        current_->push_back({x1, y1, x2, y2});
    }
    int width_, height_;
    float left_ = 0, top_ = 0, sx_ = 1, sy_ = 1;
    std::vector<Segment> persistent_, temporary_;
    // Points into this very object, so a copied canvas would go on drawing into the vectors of its
    // source. Setup holds the canvas in place and does not copy it.
    std::vector<Segment>* current_ = &persistent_;
};

// profiles wavy outlines of points each, spread over the block.
std::vector<Sequence> MakeProfiles(int profiles, int points) {
    std::vector<Sequence> list(static_cast<size_t>(profiles));
    for (int i = 0; i < profiles; ++i) {
        Sequence& s = list[static_cast<size_t>(i)];
        s.Points.resize(static_cast<size_t>(points));
        // Centres form 20 columns 11 apart and 16 rows 12 apart; with a radius of at most 5.5
        // neighbours do not cross, and all fit the 240 x 210 block of Setup. From i = 320 on,
        // outlines land on top of earlier ones.
        const float cx = 20.0f + static_cast<float>(i % 20) * 11.0f, cy = 20.0f + static_cast<float>(i / 20 % 16) * 12.0f;
        for (int k = 0; k < points; ++k) {
            // The last point stops one step short of the first: of 1000 points, the last is at
            // 999/1000 of the turn.
            const double a = 6.283185307 * k / points;
            const double r = 5.0 + 0.5 * std::sin(17.0 * a);
            s.Points[static_cast<size_t>(k)].X = static_cast<float>(cx + r * std::cos(a));
            s.Points[static_cast<size_t>(k)].Y = static_cast<float>(cy + r * std::sin(a));
        }
        RecomputeBounds(s);
    }
    return list;
}

// Member order matters: the editor is built on app and given a pointer to view, so it is declared
// last and destroyed first. The constructor attaches the view before Start, then installs the
// profiles, fits the zoom and draws once, so a benchmark begins with a drawn project.
struct Setup {
    AppState app;
    PixelCanvas view{1600, 1000};
    Editor editor{app};
    Setup(std::vector<Sequence> profiles) {
        app.CurrentProject.BlockWidth = 240;
        app.CurrentProject.BlockHeight = 210;
        editor.AttachView(&view);
        editor.Start();
        // SelectedCount has to agree with the flags of the sequences, and it is counted here
        // because the list is moved away just below.
        int32_t selected = 0;
        for (const Sequence& s : profiles) selected += s.IsSelected() ? 1 : 0;
        app.CurrentProject.ProjectSequences = std::move(profiles);
        app.CurrentProject.SelectedCount = selected;
        editor.ZoomAutoToutVoir();
        editor.TraceTransf(0);
    }
};

// 200,000 points into a 1600 x 1000 view, as zooming and the options redraw it.
void BM_TraceTransf200k(benchmark::State& state) {
    Setup s(MakeProfiles(200, 1000));
    for (auto _ : state) {
        s.editor.RedrawViewOnly();
        benchmark::DoNotOptimize(s.view.Kept());
    }
    state.counters["points"] = 200000;
}
BENCHMARK(BM_TraceTransf200k)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same after an edit: the redraw also saves the undo state.
void BM_TraceTransf200kRecorded(benchmark::State& state) {
    Setup s(MakeProfiles(200, 1000));
    for (auto _ : state) {
        s.editor.TraceTransf(0);
        benchmark::DoNotOptimize(s.view.Kept());
    }
}
BENCHMARK(BM_TraceTransf200kRecorded)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One step of a move drag: 50,000 selected points in a project of 200,000.
void BM_MoveDragStep50k(benchmark::State& state) {
    std::vector<Sequence> profiles = MakeProfiles(200, 1000);
    // Fifty profiles of 1000 points, at indices 0, 4 and so on to 196, so the selection is spread
    // through the list. Index 0 must be among them, since the drag below starts on it.
    for (size_t i = 0; i < 50; ++i) profiles[i * 4].Selected = 1;
    Setup s(std::move(profiles));
    const Sequence& first = s.app.CurrentProject.ProjectSequences[0];
    const float x = (first.MinX + first.MaxX) / 2, y = (first.MinY + first.MaxY) / 2;
    s.editor.ViewPress(x, y, MouseButton::Left, {});
    float step = 0.0f;
    for (auto _ : state) {
        // The offset grows every turn, so no two moves go to the same place; it is measured from
        // the press point, not from the previous move.
        step += 0.1f;
        s.editor.ViewMove(x + step, y + step, true, {});
        benchmark::DoNotOptimize(s.view.Kept());
    }
    s.editor.CancelDrag();
    state.counters["selected_points"] = 50000;
}
BENCHMARK(BM_MoveDragStep50k)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// 1,000,000 points and 25 edits that each turn one profile: what the history holds.
void BM_UndoMemory1M(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that both building and deleting the million points can happen while
        // the timer is paused.
        auto* s = new Setup(MakeProfiles(1000, 1000));
        auto& list = s->app.CurrentProject.ProjectSequences;
        state.ResumeTiming();
        for (int edit = 0; edit < 25; ++edit) {
            // The step of 37 spreads the edits: they touch profiles 0, 37, 74 up to 888, and since
            // 24 * 37 is below 1000 no profile comes up twice.
            Sequence& p = list[static_cast<size_t>(edit * 37 % 1000)];
            p.Selected = 1;
            // The flag is set directly, past the editor, so the count has to be set along with it.
            s->app.CurrentProject.SelectedCount = 1;
            s->editor.ResetToolState();
            s->editor.TraceTransf(0);
            s->editor.ApplyMoveEntry(0, "3", "0");
            s->editor.DeselectAll();
        }
        state.PauseTiming();
        const double held = static_cast<double>(s->editor.GetHistory().PointBytes());
        const double project = 1000.0 * 1000.0 * sizeof(SequencePoint);
        state.counters["history_MB"] = held / 1e6;
        state.counters["project_MB"] = project / 1e6;
        // The yardstick for history_MB: what the same number of entries would take if each held a
        // full copy of the project's points.
        state.counters["full_copies_MB"] = project * s->editor.GetHistory().Count() / 1e6;
        state.counters["entries"] = s->editor.GetHistory().Count();
        delete s;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoMemory1M)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
