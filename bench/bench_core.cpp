// Thinning of long polylines: straight runs were the quadratic case.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/Sequence.h"

namespace {

enum class Shape { Straight, Noisy, FarOut, OnePoint };

// A 300 mm run; FarOut puts it 200 m from the origin, where floats are too
// coarse for the quick window check and every window is settled point by point.
// OnePoint repeats one point: a profile without size, thinned with no tolerance.
std::vector<plz::ExchangePoint> Polyline(int64_t n, Shape shape) {
    const bool noisy = shape == Shape::Noisy;
    const float origin = shape == Shape::FarOut ? 200000.0f : 0.0f;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    std::vector<plz::ExchangePoint> pts;
    pts.reserve(static_cast<size_t>(n));
    for (int64_t k = 0; k < n; ++k) {
        const float t = shape == Shape::OnePoint ? 0.0f : float(k) * 300.0f / float(n);
        pts.push_back({origin + t + (noisy ? noise(rng) : 0.0f), origin + 0.5f * t + (noisy ? noise(rng) : 0.0f)});
    }
    return pts;
}

void Simplify(benchmark::State& state, Shape shape) {
    const auto source = Polyline(state.range(0), shape);
    const float tol = shape == Shape::OnePoint ? 0.0f : 300.0f / 5000.0f;
    for (auto _ : state) {
        state.PauseTiming();
        auto pts = source;
        state.ResumeTiming();
        benchmark::DoNotOptimize(plz::SimplifySequence(pts, tol));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SimplifyStraight(benchmark::State& state) { Simplify(state, Shape::Straight); }
void BM_SimplifyNoisy(benchmark::State& state) { Simplify(state, Shape::Noisy); }
void BM_SimplifyFarOut(benchmark::State& state) { Simplify(state, Shape::FarOut); }
void BM_SimplifyOnePoint(benchmark::State& state) { Simplify(state, Shape::OnePoint); }

} // namespace

BENCHMARK(BM_SimplifyStraight)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimplifyNoisy)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimplifyFarOut)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimplifyOnePoint)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
