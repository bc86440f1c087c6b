// Planning a cut of many letters: the wire's links between pieces around the
// pieces against the straight joins of the project order.
// Goal: 200 letters (a 40-character line in five rows) well under a second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/Project.h"
#include "cutting/CutPlan.h"
#include "library/TextOutlines.h"

namespace {

using namespace plz;

OutlineStep Move(double x, double y) { return {OutlineStep::Move, {{x, y}}}; }
OutlineStep Line(double x, double y) { return {OutlineStep::Line, {{x, y}}}; }
OutlineStep Cubic(Point2 a, Point2 b, Point2 end) { return {OutlineStep::Cubic, {a, b, end}}; }

// An ellipse of four cubic quarters, y downwards as the font engine gives it.
void Ellipse(std::vector<OutlineStep>& out, double cx, double cy, double rx, double ry, bool clockwise) {
    constexpr double K = 0.5523;
    const double s = clockwise ? -1.0 : 1.0;
    out.push_back(Move(cx + rx, cy));
    out.push_back(Cubic({cx + rx, cy + s * K * ry}, {cx + K * rx, cy + s * ry}, {cx, cy + s * ry}));
    out.push_back(Cubic({cx - K * rx, cy + s * ry}, {cx - rx, cy + s * K * ry}, {cx - rx, cy}));
    out.push_back(Cubic({cx - rx, cy - s * K * ry}, {cx - K * rx, cy - s * ry}, {cx, cy - s * ry}));
    out.push_back(Cubic({cx + K * rx, cy - s * ry}, {cx + rx, cy - s * K * ry}, {cx + rx, cy}));
}

// A few glyphs of a 700-unit font, 500 units wide, at the pen position x, baseline y:
// an O (a counter), an A (a counter), an L, a C of curves, an I.
void Glyph(std::vector<OutlineStep>& out, int which, double x, double y) {
    switch (which % 5) {
    case 0:
        Ellipse(out, x + 250, y - 350, 240, 350, false);
        Ellipse(out, x + 250, y - 350, 150, 260, true);
        break;
    case 1:
        out.insert(out.end(), {Move(x, y), Line(x + 200, y - 700), Line(x + 300, y - 700), Line(x + 500, y),
                               Line(x + 400, y), Line(x + 350, y - 180), Line(x + 150, y - 180), Line(x + 100, y),
                               Line(x, y)});
        out.insert(out.end(), {Move(x + 180, y - 280), Line(x + 320, y - 280), Line(x + 250, y - 550), Line(x + 180, y - 280)});
        break;
    case 2:
        out.insert(out.end(), {Move(x, y), Line(x + 450, y), Line(x + 450, y - 100), Line(x + 110, y - 100),
                               Line(x + 110, y - 700), Line(x, y - 700), Line(x, y)});
        break;
    case 3:
        out.push_back(Move(x + 480, y - 120));
        out.push_back(Cubic({x + 400, y + 20}, {x, y + 20}, {x, y - 350}));
        out.push_back(Cubic({x, y - 720}, {x + 400, y - 720}, {x + 480, y - 580}));
        out.push_back(Line(x + 390, y - 540));
        out.push_back(Cubic({x + 330, y - 630}, {x + 100, y - 630}, {x + 100, y - 350}));
        out.push_back(Cubic({x + 100, y - 70}, {x + 330, y - 70}, {x + 390, y - 160}));
        out.push_back(Line(x + 480, y - 120));
        break;
    default:
        out.insert(out.end(), {Move(x + 200, y), Line(x + 300, y), Line(x + 300, y - 700), Line(x + 200, y - 700),
                               Line(x + 200, y)});
        break;
    }
}

// Five rows of forty letters, 7 mm tall, on a 290 x 250 mm block; advance
// in font units (500 is a glyph's width: 650 leaves 1.5 mm between letters).
Project Letters(PieceLinks links, double advance = 650.0) {
    std::vector<OutlineStep> steps;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 40; ++column)
            Glyph(steps, row * 7 + column * 3, column * advance, row * 2300.0);
    Project project;
    project.BlockWidth = 290.0f;
    project.BlockHeight = 250.0f;
    project.Links = links;
    ProfilesRead read = TextOutlineProfiles(steps, 700.0, 7.0, 5000.0f);
    // Into the block, the first row on top.
    for (Sequence& s : read.Profiles) {
        for (SequencePoint& p : s.Points) {
            p.X += 10.0f;
            p.Y += 120.0f;
        }
        RecomputeBounds(s);
    }
    project.ProjectSequences = std::move(read.Profiles);
    return project;
}

void PlanLetters(benchmark::State& state, PieceLinks links, double advance = 650.0) {
    const Project project = Letters(links, advance);
    const TravelZone zone;
    size_t crossings = 0, points = 0;
    for (auto _ : state) {
        PathPlan plan = PlanPath(project, 5000.0f, zone);
        crossings = plan.Crossings.size();
        points = plan.Cut.Path.Points.size();
        benchmark::DoNotOptimize(plan);
    }
    state.counters["outlines"] = static_cast<double>(project.ProjectSequences.size());
    state.counters["path_points"] = static_cast<double>(points);
    state.counters["crossings"] = static_cast<double>(crossings);
}

void PlanLettersAsDrawn(benchmark::State& state) { PlanLetters(state, PieceLinks::AsDrawn); }
void PlanLettersAround(benchmark::State& state) { PlanLetters(state, PieceLinks::Around); }
// Letters closer than the links keep from them: the corners between them are
// inside the neighbours, and many links find their way only around a row.
void PlanTightLettersAround(benchmark::State& state) { PlanLetters(state, PieceLinks::Around, 520.0); }

} // namespace

BENCHMARK(PlanLettersAsDrawn)->Unit(benchmark::kMillisecond);
BENCHMARK(PlanLettersAround)->Unit(benchmark::kMillisecond);
BENCHMARK(PlanTightLettersAround)->Unit(benchmark::kMillisecond);
