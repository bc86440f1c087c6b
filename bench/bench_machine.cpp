// Cut planning and the cost of one poll of the machine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "core/Project.h"
#include "machine/interpolator/Bursts.h"
#include "machine/sim/Clock.h"
#include "machine/MachineContext.h"
#include "machine/interpolator/Initialisation.h"
#include "machine/interpolator/Moves.h"
#include "machine/Operator.h"
#include "machine/sim/SimulatedInterpolator.h"

namespace {

using namespace plz;

// A wire path of n points winding through the block like a traced outline,
// with a rapid move now and then.
std::vector<SequencePoint> WirePath(size_t n) {
    std::vector<SequencePoint> points(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n) * 2.0 * std::numbers::pi * 40.0;
        points[i].X = static_cast<float>(150.0 + 100.0 * std::cos(t / 40.0) + 10.0 * std::cos(t));
        points[i].Y = static_cast<float>(130.0 + 100.0 * std::sin(t / 40.0) + 10.0 * std::sin(t));
        points[i].Speed = 4.0f;
        points[i].RapidMove = (i % 500 == 0) ? 1 : 0;
    }
    return points;
}

// The v1.2 machine and its ramp table, which the bursts are prepared for.
struct BurstMachine {
    MachineType Type;
    RampTable Ramp;
    BurstMachine() {
        LoadMachineType(MachineTypeV12, Type);
        BuildRampTable(Ramp);
    }
};

void BM_PrepareCutBursts(benchmark::State& state) {
    const BurstMachine machine;
    const auto wire = WirePath(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        CutBursts bursts = PrepareCutBursts(machine.Type, machine.Ramp, wire, 2, 70, 4.0f);
        benchmark::DoNotOptimize(bursts.Seconds);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PrepareCutBursts)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same path as a wing panel's left tower, the right tower a smaller copy
// of it, each segment's time given: against the constant section above.
void BM_PrepareCutBurstsPanel(benchmark::State& state) {
    const BurstMachine machine;
    const auto wire = WirePath(static_cast<size_t>(state.range(0)));
    std::vector<SequencePoint> right = wire;
    for (SequencePoint& p : right) p.X = 20.0f + 0.8f * p.X, p.Y = 30.0f + 0.8f * p.Y;
    std::vector<double> seconds;
    for (size_t k = 1; k < wire.size(); ++k)
        seconds.push_back(std::hypot(wire[k].X - wire[k - 1].X, wire[k].Y - wire[k - 1].Y) / 4.0);
    for (auto _ : state) {
        CutBursts bursts = PrepareCutBursts(machine.Type, machine.Ramp, wire, 2, 70, 4.0f, right, seconds);
        benchmark::DoNotOptimize(bursts.Seconds);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PrepareCutBurstsPanel)->Arg(100000)->Unit(benchmark::kMillisecond);

struct NoOperator : Operator {
    MessageAnswer Show(const MessageRequest&) override { return MessageAnswer::Ok; }
    void ShowCuttingDisabled() override {}
    void Pump() override {}
};

// One poll as the procedures make it: let events run, send Information, read
// the reply, while the simulated machine runs a long move.
void BM_PollingExchange(benchmark::State& state) {
    AppState app;
    VirtualClock clock;
    NoOperator person;
    MachineType type;
    LoadMachineType(MachineTypeV12, type);
    SimulatedInterpolator machine(clock, type);
    MachineContext m(app, machine, clock, person);
    m.LoadMachineType();
    InitialiseInterpolator(m);
    machine.SetWirePosition(0, 0);
    SendShortCommand(m, CmdBuffer, QueueEmpty, 0);
    SendShortCommand(m, CmdBuffer, QueueOpen, 0);
    SendRecord(m, CalculSalveData(m.Type, m.Ramp, 0.1f, 0.1f, 0.1f, 400000, 400000, 400000, 400000));
    SendRecord(m, EndRecord());
    SendShortCommand(m, CmdBuffer, QueueStart, 0);
    int64_t record = 0;
    for (auto _ : state) {
        person.Pump();
        SendShortCommand(m, CmdInformation, 0, 0);
        record += m.ReplyRecord() + (m.Buffer[12] & MotionOver);
    }
    benchmark::DoNotOptimize(record);
    state.counters["exchanges_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PollingExchange);

} // namespace
