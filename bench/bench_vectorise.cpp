// Vectorising a 4000 x 3000 picture: threshold, contour tracing and
// smoothing, against Debian's potrace tracing the same bitmap (as a PBM,
// `potrace -t 0`) in the same run. Goal: our time at most potrace's, so the
// reported ratio (ours / potrace) at most 1.0. Two pictures: many clean
// shapes, and a noisy grey scan that thresholds into a great many specks.
// The stages are also timed one by one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "vectorise/Vectorise.h"

namespace {

using namespace plz;

// Shared by both generators and the PBM writer, so the bitmap given to potrace always has the size
// of the picture.
constexpr int32_t Width = 4000, Height = 3000;

// About 2,500 discs, rings, rectangles and tilted ellipses in dark colours on
// a light background.
PixelImage MakeShapes() {
    PixelImage picture(Width, Height, MakePixel(235, 230, 220));
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < 2500; ++k) {
        const double cx = unit(random) * Width, cy = unit(random) * Height;
        // The product of two draws favours small shapes: sizes run from 6 to 66 but average about
        // 21.
        const double size = 6.0 + 60.0 * unit(random) * unit(random);
        const double angle = unit(random) * M_PI, aspect = 0.3 + 0.7 * unit(random);
        // 0 is a disc, 1 a ring, 2 a rectangle and 3 an ellipse. Only the ellipse uses the angle;
        // rectangles stay parallel to the edges.
        const int kind = static_cast<int>(random() % 4);
        const Pixel colour = MakePixel(static_cast<uint8_t>(random() % 90), static_cast<uint8_t>(random() % 90),
                                       static_cast<uint8_t>(random() % 90));
        const double c = std::cos(angle), s = std::sin(angle);
        // No shape reaches further than size from its centre along x or y, so this box, cut to the
        // picture, covers it and keeps every write in range.
        const int32_t x0 = std::max(0, static_cast<int32_t>(cx - size)), x1 = std::min(Width - 1, static_cast<int32_t>(cx + size));
        const int32_t y0 = std::max(0, static_cast<int32_t>(cy - size)), y1 = std::min(Height - 1, static_cast<int32_t>(cy + size));
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) {
                const double dx = x - cx, dy = y - cy;
                // The offset is turned back into the ellipse's own axes and divided by its
                // half-lengths, so the rim is where u * u + v * v is 1. At an angle of 90 degrees,
                // a point size above the centre in y gives u = 1, v = 0.
                const double u = (dx * c + dy * s) / size, v = (-dx * s + dy * c) / (size * aspect);
                const double r = std::hypot(dx, dy) / size;
                bool inside = false;
                switch (kind) {
                case 0: inside = r < 1.0; break;
                case 1: inside = r < 1.0 && r > 0.55; break;
                case 2: inside = std::abs(dx) < size && std::abs(dy) < size * aspect; break;
                // A small patch around the centre is left out, so ellipses, like rings, also have
                // an inner outline to trace.
                default: inside = u * u + v * v < 1.0 && !(u * u + v * v < 0.2 && std::abs(u) < 0.3); break;
                }
                // Later shapes paint over earlier ones and a hole leaves what lies beneath, so
                // overlapping shapes merge and the number of outlines differs from 2,500.
                if (inside) picture.At(x, y) = colour;
            }
    }
    return picture;
}

// A scanned page: grainy grey paper whose darker grains fall below the
// threshold, uneven light, lines of blotchy text-like strokes.
PixelImage MakeNoisyScan() {
    PixelImage picture(Width, Height);
    std::mt19937 random(77);
    std::normal_distribution<double> grain(0.0, 28.0);
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width; ++x) {
            // The light drifts slowly between 150 and 200 across the page, so the share of grains
            // that turn black varies from place to place.
            const double light = 175.0 + 25.0 * std::sin(x * 0.0011) * std::cos(y * 0.0009);
            // The grain has no bounds, and converting a double outside 0 to 255 to uint8_t is
            // undefined, so the clamp must come first.
            const double level = std::clamp(light + grain(random), 0.0, 255.0);
            picture.At(x, y) = MakePixel(static_cast<uint8_t>(level), static_cast<uint8_t>(level), static_cast<uint8_t>(level));
        }
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Strokes reach at most 38 rows below line and 33 columns right of x, brush included. The two
    // loop limits therefore keep every write inside the picture without a test per pixel.
    for (int32_t line = 60; line + 40 < Height; line += 70)
        for (int32_t x = 80; x + 30 < Width - 80;) {
            const int32_t letter = 12 + static_cast<int32_t>(random() % 20);
            for (int stroke = 0; stroke < 3; ++stroke) {
                const double ax = x + unit(random) * letter, ay = line + unit(random) * 36;
                const double bx = x + unit(random) * letter, by = line + unit(random) * 36;
                // The longest stroke is under 48 pixels, so a step of 0.02 moves the 5 x 5 brush
                // by less than one pixel and leaves no gaps.
                for (double t = 0.0; t <= 1.0; t += 0.02) {
                    const int32_t px = static_cast<int32_t>(ax + t * (bx - ax)), py = static_cast<int32_t>(ay + t * (by - ay));
                    for (int32_t dy = -2; dy <= 2; ++dy)
                        for (int32_t dx = -2; dx <= 2; ++dx)
                            if (unit(random) < 0.8) picture.At(px + dx, py + dy) = MakePixel(30, 30, 40);
                }
            }
            // Letters stand 6 pixels apart, and about one time in thirty 46 apart.
            x += letter + 6 + static_cast<int32_t>(random() % 30 == 0 ? 40 : 0);
        }
    return picture;
}

// The first call builds both pictures, whichever is asked for, so a benchmark has to call this
// before its timed loop.
const PixelImage& Picture(int which) {
    static const PixelImage shapes = MakeShapes();
    static const PixelImage noisy = MakeNoisyScan();
    return which == 0 ? shapes : noisy;
}

// The thresholded bitmap as a PBM for potrace; empty when it cannot be written.
std::string WritePbm(int which) {
    BlackWhiteGrid grid;
    // The comparison is fair only while VectoriseImage, run with its default options apart from
    // Inner, thresholds at this same level.
    SeuillerImage(Picture(which), DefaultThreshold, grid);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("plenzor_bench_vectorise_" + std::to_string(which) + ".pbm")).string();
    std::string bytes = "P4\n" + std::to_string(Width) + " " + std::to_string(Height) + "\n";
    // A binary PBM packs eight pixels into a byte and pads each row to a whole byte: 4000 pixels
    // take 500 bytes.
    const size_t rowBytes = (Width + 7) / 8;
    std::string row(rowBytes, '\0');
    // PBM takes the first row as the top one, so the rows go out from Height down to 1; cells are
    // counted from 1 in both directions.
    for (int32_t y = Height; y >= 1; --y) {
        // Bits are only ever switched on below, so the previous row has to be wiped first.
        std::fill(row.begin(), row.end(), '\0');
        for (int32_t x = 1; x <= Width; ++x)
            if (grid.At(x, y)) row[static_cast<size_t>(x - 1) / 8] |= static_cast<char>(0x80 >> ((x - 1) % 8));
        bytes += row;
    }
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return out ? path : std::string();
}

bool PotraceAvailable() {
    // Asked once per run and remembered: the shell reports a non-zero status when the program is
    // not found.
    static const bool available = std::system("potrace --version >/dev/null 2>&1") == 0;
    return available;
}

// Seconds of one potrace run on the picture's bitmap; negative when it failed.
double PotraceSeconds(int which) {
    // Both bitmaps are written on the first call, before the clock starts.
    static const std::string paths[2] = {WritePbm(0), WritePbm(1)};
    const std::string& pbm = paths[which];
    if (pbm.empty()) return -1.0;
    const std::string command = "potrace -t 0 -o /dev/null '" + pbm + "'";
    // The time covers starting the shell and the program and reading the PBM as well as the
    // tracing itself.
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const auto end = std::chrono::steady_clock::now();
    return status == 0 ? std::chrono::duration<double>(end - start).count() : -1.0;
}

// Picture 0 is the shapes, 1 the noisy scan.
// Ours (the iteration time) and potrace in the same iterations; the ratio
// is ours / potrace over the whole run.
void BM_VectoriseAgainstPotrace(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const PixelImage& picture = Picture(which);
    VectoriseOptions options;
    options.Inner = InnerOutlines::Keep;
    double ours = 0.0, theirs = 0.0;
    size_t outlines = 0;
    for (auto _ : state) {
        // Only this call is timed. UseManualTime makes the value given to SetIterationTime the
        // reported one, so the potrace run in the same turn does not count as ours.
        const auto start = std::chrono::steady_clock::now();
        VectoriseOutcome outcome = VectoriseImage(picture, options);
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        outlines = outcome.Outlines.size();
        benchmark::DoNotOptimize(outcome);
        state.SetIterationTime(seconds);
        ours += seconds;
        if (PotraceAvailable()) {
            const double p = PotraceSeconds(which);
            // Ends the whole benchmark before any counter is set, so no ratio is reported from a
            // partial run.
            if (p < 0.0) {
                state.SkipWithError("potrace failed");
                return;
            }
            theirs += p;
        }
    }
    state.SetLabel(which == 0 ? "shapes" : "noisy scan");
    const double n = static_cast<double>(state.iterations());
    state.counters["outlines"] = static_cast<double>(outlines);
    state.counters["ours_ms"] = 1000.0 * ours / n;
    // The sum stays 0 when potrace is not installed; the test then avoids dividing by zero, and
    // the label says why there is no ratio.
    if (theirs > 0.0) {
        state.counters["potrace_ms"] = 1000.0 * theirs / n;
        state.counters["ratio"] = ours / theirs;
    } else {
        state.SetLabel(std::string(which == 0 ? "shapes" : "noisy scan") + ", potrace not installed: no comparison");
    }
}
BENCHMARK(BM_VectoriseAgainstPotrace)->Arg(0)->Arg(1)->ArgName("picture")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Threshold(benchmark::State& state) {
    const PixelImage& picture = Picture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Declared inside the loop, so allocating the cells is part of the threshold time.
        BlackWhiteGrid grid;
        SeuillerImage(picture, DefaultThreshold, grid);
        benchmark::DoNotOptimize(grid.Cells.data());
    }
}
BENCHMARK(BM_Threshold)->Arg(0)->Arg(1)->ArgName("picture")->Unit(benchmark::kMillisecond);

void BM_Trace(benchmark::State& state) {
    BlackWhiteGrid grid;
    SeuillerImage(Picture(static_cast<int>(state.range(0))), DefaultThreshold, grid);
    for (auto _ : state) {
        state.PauseTiming();
        // Every turn traces its own copy, so whatever tracing does to the grid cannot reach the
        // next turn; the copying is left out of the time.
        BlackWhiteGrid work = grid;
        state.ResumeTiming();
        TraceResult traced = TrouverContours(work, InnerOutlines::Keep);
        benchmark::DoNotOptimize(traced.Contours.data());
    }
}
BENCHMARK(BM_Trace)->Arg(0)->Arg(1)->ArgName("picture")->Unit(benchmark::kMillisecond);

void BM_Smooth(benchmark::State& state) {
    BlackWhiteGrid grid;
    SeuillerImage(Picture(static_cast<int>(state.range(0))), DefaultThreshold, grid);
    // Traced once, ahead of the loop, so only the smoothing is timed. The grid is not needed
    // again, so no copy is made here.
    const TraceResult traced = TrouverContours(grid, InnerOutlines::Keep);
    for (auto _ : state) {
        std::vector<Sequence> outlines = SmoothOutlines(traced.Contours, DefaultSmoothing);
        benchmark::DoNotOptimize(outlines.data());
    }
}
BENCHMARK(BM_Smooth)->Arg(0)->Arg(1)->ArgName("picture")->Unit(benchmark::kMillisecond);

} // namespace
