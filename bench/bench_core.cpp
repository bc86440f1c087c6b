// Thinning of long polylines: straight runs were the quadratic case.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/Sequence.h"

namespace {

std::vector<plz::ExchangePoint> Polyline(int64_t n, bool noisy) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    std::vector<plz::ExchangePoint> pts;
    pts.reserve(static_cast<size_t>(n));
    for (int64_t k = 0; k < n; ++k) {
        const float t = float(k) * 300.0f / float(n);
        pts.push_back({t + (noisy ? noise(rng) : 0.0f), 0.5f * t + (noisy ? noise(rng) : 0.0f)});
    }
    return pts;
}

void Simplify(benchmark::State& state, bool noisy) {
    const auto source = Polyline(state.range(0), noisy);
    const float tol = 300.0f / 5000.0f;
    for (auto _ : state) {
        state.PauseTiming();
        auto pts = source;
        state.ResumeTiming();
        benchmark::DoNotOptimize(plz::SimplifySequence(pts, tol));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SimplifyStraight(benchmark::State& state) { Simplify(state, false); }
void BM_SimplifyNoisy(benchmark::State& state) { Simplify(state, true); }

} // namespace

BENCHMARK(BM_SimplifyStraight)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimplifyNoisy)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
