// Planning a wing panel against planning the same cut as a constant section:
// a 2,000-point panel (NACA 2412 root of 250 mm, NACA 0009 tip of 150 mm,
// 1,000 points per surface, three spar slots) and its root face cut as one
// section, both on a 600 x 300 mm G-code machine with four axes, each plan
// then written as the machine's program. The panel's overhead is reported as
// the ratio of the two plans' times ("vs_constant"; "vs_unthinned" against
// the same section planned without thinning, as many points as the panel).
#include <benchmark/benchmark.h>

#include <chrono>

#include "cutting/CutPlan.h"
#include "editor/PanelFaces.h"
#include "support/Panels.h"
#include "support/SimulatedMachine.h"

namespace {

using namespace plz;

// The G-code machine a plan is made for, behind the same context the window uses.
struct Machine {
    test::SimRig Rig{MachineTypeV12, false};

    Machine() {
        GcodeMachine gcode = test::PanelMachine("Bench XYZA", "XYZA");
        gcode.RapidFeed = 1200.0f;
        Rig.Context->ChooseGcodeMachine(gcode);
    }
    const Cutter& Planner() const { return Rig.Context->Machine(); }
};

WingPanel BenchPanel() {
    WingPanel panel = test::ExamplePanel();
    panel.Root = test::NacaPanelSection("2412", 1000);
    panel.Tip = test::NacaPanelSection("0009", 1000);
    panel.PointsPerSurface = 1000;
    panel.Spars = {{0.25f, 6.0f, 5.0f, PanelSurface::Upper},
                   {0.25f, 6.0f, 4.0f, PanelSurface::Lower},
                   {0.65f, 4.0f, 3.0f, PanelSurface::Upper}};
    return panel;
}

Project PanelProject() {
    Project project;
    project.BlockWidth = 400.0f;
    project.BlockHeight = 200.0f;
    project.Panel = BenchPanel();
    project.ProjectSequences = BuildPanelFaces(*project.Panel).Root;
    return project;
}

// The same root face, cut as a constant section.
Project ConstantProject() {
    Project project = PanelProject();
    project.Panel.reset();
    return project;
}

// A constant section is thinned as it is joined (to its size / 5000: 0.05 mm
// here); a panel keeps every point of both faces. The unthinned plan of the
// same section is the one with as many points as the panel.
constexpr float Unthinned = 1e9f;

PlanSettings Settings(float simplifyDivisor = 5000.0f) {
    PlanSettings settings;
    settings.SimplifyDivisor = simplifyDivisor;
    settings.SpeedMmPerS = 4.0f;
    settings.HeatPercent = 60.0f;
    settings.Offset = -0.5f;
    return settings;
}

double SecondsOf(const Project& project, const Cutter& machine, float simplifyDivisor, int runs) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < runs; ++k)
        benchmark::DoNotOptimize(PlanCut(project, Settings(simplifyDivisor), machine).Job.Wire.Points.size());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

void PlanConstantSection(benchmark::State& state, float simplifyDivisor) {
    const Machine machine;
    const Project project = ConstantProject();
    size_t points = 0;
    for (auto _ : state) {
        const CutPlan plan = PlanCut(project, Settings(simplifyDivisor), machine.Planner());
        points = plan.Job.Wire.Points.size();
        benchmark::DoNotOptimize(plan.Timing.MotionSeconds);
    }
    state.counters["wire_points"] = static_cast<double>(points);
}
BENCHMARK_CAPTURE(PlanConstantSection, Thinned, 5000.0f)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlanConstantSection, Unthinned, Unthinned)->Unit(benchmark::kMillisecond);

void PlanPanel(benchmark::State& state) {
    const Machine machine;
    const Project project = PanelProject();
    const double constant = SecondsOf(ConstantProject(), machine.Planner(), 5000.0f, 50);
    const double unthinned = SecondsOf(ConstantProject(), machine.Planner(), Unthinned, 10);
    size_t points = 0;
    double total = 0.0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const CutPlan plan = PlanCut(project, Settings(), machine.Planner());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        points = plan.Job.Wire.Points.size();
        benchmark::DoNotOptimize(plan.Timing.MotionSeconds);
    }
    state.counters["wire_points"] = static_cast<double>(points);
    const double mean = runs > 0 ? total / static_cast<double>(runs) : 0.0;
    state.counters["vs_constant"] = constant > 0.0 ? mean / constant : 0.0;
    state.counters["vs_unthinned"] = unthinned > 0.0 ? mean / unthinned : 0.0;
}
BENCHMARK(PlanPanel)->Unit(benchmark::kMillisecond);

// The faces alone: both sections matched, scaled, turned and notched.
void BuildFaces(benchmark::State& state) {
    const WingPanel panel = BenchPanel();
    size_t points = 0;
    for (auto _ : state) {
        const PanelFaces faces = BuildPanelFaces(panel);
        points = faces.Root.front().Points.size();
        benchmark::DoNotOptimize(faces.Tip.front().Points.data());
    }
    state.counters["face_points"] = static_cast<double>(points);
}
BENCHMARK(BuildFaces)->Unit(benchmark::kMillisecond);

// The machine's program of each plan (the panel's is written once the
// machine drives both towers; until then it may be empty).
void Program(benchmark::State& state, bool panel) {
    const Machine machine;
    const CutPlan plan = PlanCut(panel ? PanelProject() : ConstantProject(), Settings(), machine.Planner());
    size_t lines = 0;
    for (auto _ : state) {
        const std::vector<std::string> program = machine.Planner().Program(plan.Job);
        lines = program.size();
        benchmark::DoNotOptimize(program.data());
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK_CAPTURE(Program, ConstantSection, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Program, Panel, true)->Unit(benchmark::kMillisecond);

} // namespace
