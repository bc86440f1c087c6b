// Streaming a long cut to the simulated GRBL controller: the G-code of a
// 100,000-point wire, written by the cut export and sent line by line with
// the character-counting protocol, status reports polled every 0.2 s, on a
// virtual clock that moves 5 ms per poll. And a cut of 5,000 segments of
// 0.2 mm at the controller's top rate through a pseudo-terminal, whose
// stream must keep the planner fed: its time on the clock against the
// motion's own.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "machine/grbl/GcodeWriter.h"
#include "machine/grbl/GrblLink.h"
#include "machine/grbl/GrblMotionPlanner.h"
#include "machine/sim/GrblSimulator.h"

namespace {

class NobodyAtTheMachine : public plz::Operator {
public:
    plz::MessageAnswer Show(const plz::MessageRequest&) override { return plz::MessageAnswer::Ok; }
    void ShowCuttingDisabled() override {}
    void Pump() override {
        if (OnPump) OnPump();
    }
    std::function<void()> OnPump;
};

// A wire of n points zigzagging across a 500 mm wide block in 0.2 mm steps.
plz::Sequence LongWire(int64_t n) {
    plz::Sequence wire;
    for (int64_t k = 0; k < n; ++k) {
        const int64_t row = k / 2500, column = k % 2500;
        plz::SequencePoint p;
        p.X = 10.0f + 0.2f * static_cast<float>(row % 2 ? 2499 - column : column);
        p.Y = 10.0f + 0.5f * static_cast<float>(row) + (column % 2 ? 0.05f : 0.0f);
        p.Speed = 10.0f;
        wire.Points.push_back(p);
    }
    return wire;
}

// A panel's program and its timing through the planner (G93, both towers
// on XYUV) against the same wire as a constant section on the same machine.
void PanelProgram(benchmark::State& state) {
    plz::GcodeMachine machine;
    machine.Name = "Bench XYUV";
    machine.Axes = plz::MachineAxes("XYUV");
    machine.MaxFeed = 600.0f;
    const plz::Sequence left = LongWire(state.range(0));
    plz::GcodeJob job;
    job.HeatPercent = 60.0f;
    job.SpeedMmPerS = 10.0f;
    const bool panel = state.range(1) != 0;
    if (panel) {
        job.RightTower = left;
        for (plz::SequencePoint& p : job.RightTower.Points) p.X = 30.0f + 0.9f * p.X;
        for (size_t k = 1; k < left.Points.size(); ++k) {
            const auto &a = left.Points[k - 1], &b = left.Points[k];
            job.SegmentSeconds.push_back(std::hypot(b.X - a.X, b.Y - a.Y) / 10.0);
        }
    }
    for (auto _ : state) {
        const std::vector<std::string> lines = plz::WriteGcode(left, machine, job);
        const std::vector<double> seconds = plz::GcodePointSeconds(left, machine, job);
        benchmark::DoNotOptimize(lines.size());
        benchmark::DoNotOptimize(seconds.back());
    }
    state.SetLabel(panel ? "panel G93" : "constant G94");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PanelProgram)->Args({2000, 0})->Args({2000, 1})->Unit(benchmark::kMillisecond);

void StreamToSimulatedGrbl(benchmark::State& state) {
    plz::GcodeMachine machine;
    machine.Name = "Bench";
    machine.MaxFeed = 600.0f;
    plz::GcodeJob job;
    job.HeatPercent = 60.0f;
    job.SpeedMmPerS = 10.0f;
    const std::vector<std::string> program = plz::WriteGcode(LongWire(state.range(0)), machine, job);
    double virtualSeconds = 0.0;
    size_t mostUnacknowledged = 0;
    for (auto _ : state) {
        plz::VirtualClock clock(0.005);
        plz::GrblSimulator controller(clock, {2, 600, 300, false, 1200, 2});
        plz::SimulatedGrblPort port(controller);
        NobodyAtTheMachine person;
        plz::GrblLink link(port, clock, person);
        if (link.Connect() != plz::GrblEnd::Completed || link.Stream(program) != plz::GrblEnd::Completed ||
            controller.Overrun)
            state.SkipWithError("the cut did not stream to its end");
        virtualSeconds = clock.Now();
        mostUnacknowledged = link.MostUnacknowledged;
    }
    state.counters["lines"] = static_cast<double>(program.size());
    state.counters["cut_seconds"] = virtualSeconds;
    state.counters["most_unacked_bytes"] = static_cast<double>(mostUnacknowledged);
}
BENCHMARK(StreamToSimulatedGrbl)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// 5,000 chords of 0.2 mm on a circle of 100 mm radius, at 20 mm/s.
plz::Sequence ShortSegments() {
    plz::Sequence wire;
    for (int k = 0; k <= 5000; ++k) {
        plz::SequencePoint p;
        p.X = static_cast<float>(300.0 + 100.0 * std::sin(k * 0.002));
        p.Y = static_cast<float>(150.0 - 100.0 * std::cos(k * 0.002));
        p.Speed = 20.0f;
        wire.Points.push_back(p);
    }
    return wire;
}

void StreamShortSegmentsThroughAPseudoTerminal(benchmark::State& state) {
    plz::GcodeMachine machine;
    machine.Name = "Bench";
    machine.MaxFeed = 1200.0f;
    plz::GcodeJob job;
    job.HeatPercent = 60.0f;
    job.SpeedMmPerS = 20.0f;
    // The cut alone: the wire starts on its first point and stays on its last.
    const plz::Sequence wire = ShortSegments();
    std::vector<std::string> program = plz::WriteGcode(wire, machine, job);
    std::erase_if(program, [](const std::string& line) { return line.rfind("G0 X0 ", 0) == 0; });
    double streamSeconds = 0.0, motionSeconds = 0.0, stops = 0.0;
    for (auto _ : state) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
            state.SkipWithError("no pseudo-terminal");
            break;
        }
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        plz::VirtualClock clock(0.005);
        plz::GrblSimulator controller(clock, {2, 600, 300, false, 1200, 2});
        plz::FdSerialPort port(ptsname(master), 115200);
        controller.Position = {wire.Points[0].X, wire.Points[0].Y, 0.0, 0.0};
        controller.PortOpened();
        NobodyAtTheMachine person;
        // The controller's side of the line, served between two polls.
        person.OnPump = [&] {
            char buffer[4096];
            ssize_t n;
            while ((n = read(master, buffer, sizeof buffer)) > 0)
                controller.Receive(std::string_view(buffer, static_cast<size_t>(n)));
            controller.Advance();
            const std::string out = controller.TakeOutput();
            if (!out.empty() && write(master, out.data(), out.size()) != static_cast<ssize_t>(out.size()))
                state.SkipWithError("the pseudo-terminal did not take the reply");
        };
        plz::GrblLink link(port, clock, person);
        const bool connected = link.Connect() == plz::GrblEnd::Completed;
        const double from = clock.Now();
        if (!connected || link.Stream(program) != plz::GrblEnd::Completed || controller.DroppedLines != 0 ||
            controller.MotionStarts.empty()) {
            state.SkipWithError("the cut did not stream to its end");
        } else {
            streamSeconds = clock.Now() - from;
            // From the first segment to the last, unless the axes ever stopped on the way.
            motionSeconds = controller.MotionStops.back() - controller.MotionStarts.front();
            stops = static_cast<double>(controller.MotionStops.size()) - 1.0;
        }
        close(master);
    }
    // What the planner alone says the cut takes, as a duration estimate would.
    const std::array<double, 4> start{wire.Points[0].X, wire.Points[0].Y, 0.0, 0.0};
    state.counters["estimate_seconds"] = plz::GrblProgramSeconds(
        plz::GrblProgramOf(program, 2, start), plz::GrblMotionLimits::FromSettings({{110, 1200}, {111, 1200}}, 3), start);
    state.counters["segments"] = 5000;
    state.counters["stream_seconds"] = streamSeconds;
    state.counters["motion_seconds"] = motionSeconds;
    state.counters["stream_over_motion"] = motionSeconds > 0.0 ? streamSeconds / motionSeconds : 0.0;
    state.counters["stops_mid_cut"] = stops;
}
BENCHMARK(StreamShortSegmentsThroughAPseudoTerminal)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
