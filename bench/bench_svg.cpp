// Loading a large SVG the way a vector editor saves a sign: 5,000 closed
// paths of 32 relative cubics each in 50 transformed groups, every element
// with an id and a long style attribute (about 10 MB). Measured: the XML
// reading alone, the SVG reader (XML, path data, transforms, flattening), and
// the whole road of a library click into the preview.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Project.h"
#include "library/ProfileFiles.h"
#include "library/ProfileLoading.h"
#include "library/XmlDocument.h"

namespace {

const std::string& SignSvg() {
    // Built once and returned by reference, so the three benchmarks work on the same text and none
    // of them times its making.
    static const std::string text = [] {
        std::string out =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000mm\" height=\"1000mm\" viewBox=\"0 0 2000 1000\">\n";
        char buffer[256];
        int id = 0;
        for (int group = 0; group < 50; ++group) {
            // Groups stand on a grid of 10 columns and 5 rows, 190 apart. SVG applies the list
            // from right to left, so each group turns about its own origin and is then shifted:
            // group 23 gets translate(570,380) rotate(2).
            std::snprintf(buffer, sizeof buffer, "<g id=\"layer%d\" transform=\"translate(%d,%d) rotate(%d)\">\n", group,
                          (group % 10) * 190, (group / 10) * 190, group % 7);
            out += buffer;
            for (int k = 0; k < 100; ++k) {
                // Centres are 18 apart and the radius stays within 8.5, so neighbouring outlines
                // in a group keep clear of each other.
                const double cx = (k % 10) * 18.0 + 9.0, cy = (k / 10) * 18.0 + 9.0;
                std::snprintf(buffer, sizeof buffer,
                              "<path id=\"path%d\" style=\"fill:#000000;fill-opacity:1;stroke:none;stroke-width:0.26458"
                              "3;stroke-linecap:butt;stroke-linejoin:miter\" d=\"m %.4f,%.4f ",
                              id++, cx + 7.0, cy);
                out += buffer;
                // The current point, which must start where the "m" above puts it, since every
                // cubic below is written relative to it.
                double x = cx + 7.0, y = cy;
                for (int s = 1; s <= 32; ++s) {
                    // Step 32 comes back to angle 0, so the curve has already returned to its
                    // start, up to rounding, when "z" closes it.
                    const double a = 2 * M_PI * s / 32, r = 7.0 + 1.5 * std::sin(5 * a);
                    const double nx = cx + r * std::cos(a), ny = cy + r * std::sin(a);
                    const double dx = nx - x, dy = ny - y;
                    // Both control points lie a third of the way in from an end of the chord,
                    // pushed sideways by a sixth of its length. For a chord of (6, 0) they are (2,
                    // 1) and (4, 1), so the side bows by 0.75 and the flattening has a real curve
                    // to split.
                    std::snprintf(buffer, sizeof buffer, "c %.4f,%.4f %.4f,%.4f %.4f,%.4f ", dx / 3 - dy / 6,
                                  dy / 3 + dx / 6, 2 * dx / 3 - dy / 6, 2 * dy / 3 + dx / 6, dx, dy);
                    out += buffer;
                    // The exact point is carried on, not the printed one. Four decimals lose at
                    // most 0.00005 per step, so a reader adding up 32 steps drifts by no more than
                    // about 0.0016.
                    x = nx, y = ny;
                }
                out += "z\" />\n";
            }
            out += "</g>\n";
        }
        out += "</svg>\n";
        return out;
    }();
    return text;
}

std::string SignPath() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "plenzor_bench_sign.svg").string();
        // Binary mode makes the file byte for byte the text that the two in-memory benchmarks
        // parse.
        std::ofstream(p, std::ios::binary) << SignSvg();
        return p;
    }();
    return path;
}

void BM_SvgXmlOnly(benchmark::State& state) {
    const std::string& bytes = SignSvg();
    for (auto _ : state) {
        const plz::XmlDocument doc = plz::ParseXml(bytes, 1'000'000);
        benchmark::DoNotOptimize(doc.Elements.data());
    }
    state.SetLabel(std::to_string(bytes.size() / 1000) + " kB");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SvgXmlOnly)->Unit(benchmark::kMillisecond);

// Starts from the same bytes as BM_SvgXmlOnly, so the difference between the two times is roughly
// the cost of path data, transforms and flattening.
void BM_SvgReader(benchmark::State& state) {
    const std::string& bytes = SignSvg();
    size_t points = 0;
    for (auto _ : state) {
        // Declared inside the loop, so growing the vector from empty is measured each time.
        std::vector<plz::ExchangePoint> out;
        if (plz::ReadSvg(bytes, out) != plz::ReadSucceeded) state.SkipWithError("not read");
        points = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["points"] = static_cast<double>(points);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SvgReader)->Unit(benchmark::kMillisecond);

void BM_LoadSignSvgIntoPreview(benchmark::State& state) {
    const std::string path = SignPath();
    size_t profiles = 0;
    for (auto _ : state) {
        plz::AppState app;
        const plz::LoadResult r = plz::LoadPreview(app, path);
        if (!r.Ok()) state.SkipWithError(r.Detail.c_str());
        profiles = app.PreviewSequences.size();
        benchmark::DoNotOptimize(app.PreviewSequences.data());
    }
    state.counters["profiles"] = static_cast<double>(profiles);
}
BENCHMARK(BM_LoadSignSvgIntoPreview)->Unit(benchmark::kMillisecond);

} // namespace
