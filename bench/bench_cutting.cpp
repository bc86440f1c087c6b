// Preparing a cut: assembly and thinning of the project, travel clip, wire
// offset, entry and exit moves, the final move list and its queue of records.
// Goal: under 300 ms for a project of 100,000 points.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/Project.h"
#include "cutting/CutPath.h"
#include "cutting/WireOffset.h"
#include "machine/interpolator/Bursts.h"
#include "settings/MachineType.h"

namespace {

using namespace plz;

// Wavy outlines of n points in all over the block, with a fine zigzag that
// thinning must keep; the crests of the top one leave the usable zone, so
// the clip has crossings to insert and points to drop.
Project WavyProject(int n, int profiles) {
    Project project;
    project.BlockWidth = 280.0f;
    project.BlockHeight = 250.0f;
    const int perProfile = n / profiles;
    for (int k = 0; k < profiles; ++k) {
        Sequence s;
        s.Points.reserve(static_cast<size_t>(perProfile));
        const float base = 40.0f + 200.0f * static_cast<float>(k) / static_cast<float>(profiles);
        for (int i = 0; i < perProfile; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(perProfile);
            SequencePoint p;
            p.X = 10.0f + 280.0f * t;
            p.Y = base + 30.0f * std::sin(t * 90.0f) + ((i % 2) != 0 ? 0.4f : -0.4f);
            s.Points.push_back(p);
        }
        RecomputeBounds(s);
        project.ProjectSequences.push_back(std::move(s));
    }
    return project;
}

void PrepareCut(benchmark::State& state) {
    const Project project = WavyProject(static_cast<int>(state.range(0)), 4);
    MachineType type;
    LoadMachineType(MachineTypeV12, type);
    RampTable ramp;
    BuildRampTable(ramp);
    const TravelZone zone{type.TravelX, type.TravelY, type.TravelMargin, type.TravelBottom};
    size_t records = 0, pathPoints = 0;
    for (auto _ : state) {
        CutPath cut;
        AssemblageSequencesPourDecoupe(project, 5000.0f, cut);
        ClipToTravel(cut.Path, zone);
        RecomputeBounds(cut.Path);
        CreationTrajetsEntreeSortie(cut, 0, 2, project.BlockWidth, zone);
        OffsetResult offset = ComputeWireOffset(cut.Path, 0.5f);
        cut.OffsetPath = std::move(offset.Path);
        ClipToTravel(cut.OffsetPath, zone);
        CreationTrajetsEntreeSortieDecalage(cut, 0, 2, project.BlockWidth, zone);
        AssemblageTrajetComplet(cut, false, 4.0f);
        const CutBursts bursts = PrepareCutBursts(type, ramp, cut.Wire.Points, 2, 65, 4.0f);
        benchmark::DoNotOptimize(bursts.Seconds);
        records = bursts.BurstRecords.size();
        pathPoints = cut.Path.Points.size();
    }
    state.counters["path_points"] = static_cast<double>(pathPoints);
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(PrepareCut)->Arg(100000)->Unit(benchmark::kMillisecond);

// A saw tooth crossing the top edge of the zone 2 * excursions times: the
// clip stays linear however often the path leaves the zone.
void ClipManyExcursions(benchmark::State& state) {
    const int excursions = static_cast<int>(state.range(0));
    Sequence saw;
    for (int k = 0; k < excursions; ++k) {
        SequencePoint a, b;
        a.X = 10.0f + 280.0f * static_cast<float>(k) / static_cast<float>(excursions);
        a.Y = 250.0f;
        b.X = a.X + 0.5f * 280.0f / static_cast<float>(excursions);
        b.Y = 275.0f;
        saw.Points.push_back(a);
        saw.Points.push_back(b);
    }
    const TravelZone zone;
    for (auto _ : state) {
        Sequence s = saw;
        benchmark::DoNotOptimize(ClipToTravel(s, zone));
    }
}
BENCHMARK(ClipManyExcursions)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
