// Streaming a long cut to the simulated GRBL controller: the G-code of a
// 100,000-point wire, written by the cut export and sent line by line with
// the character-counting protocol, status reports polled every 0.2 s, on a
// virtual clock that moves 5 ms per poll.
#include <benchmark/benchmark.h>

#include "machine/grbl/GcodeWriter.h"
#include "machine/grbl/GrblLink.h"
#include "machine/sim/GrblSimulator.h"

namespace {

class NobodyAtTheMachine : public plz::Operator {
public:
    plz::MessageAnswer Show(const plz::MessageRequest&) override { return plz::MessageAnswer::Ok; }
    void ShowCuttingDisabled() override {}
    void Pump() override {}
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

} // namespace
