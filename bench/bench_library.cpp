// Loading profile files all the way into the preview, against a bare DXF
// group-code tokenizer on the same file as the yardstick (goal: at most twice
// its time), and a 100,000-point airfoil (goal: under 100 ms).
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/Project.h"
#include "library/ProfileLoading.h"

namespace {

std::string TempPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// 300,000 LINE entities, written the way a CAD program of the 2000s writes
// them (handle, owner, subclass markers, layer), shuffled and half of them
// reversed, that chain into 1,000 closed outlines of 300 sides.
const std::string& LinesDxf() {
    // Built on the first call and then shared, so both LINE benchmarks read the same file. They
    // ask for the path before their loops, which keeps the building out of the measured time.
    static const std::string path = [] {
        struct Seg {
            double x1, y1, x2, y2;
        };
        std::vector<Seg> segs;
        segs.reserve(300000);
        for (int outline = 0; outline < 1000; ++outline) {
            // Centres sit 30 apart in 40 columns and 25 rows. The radius peaks at 12, so at least
            // 6 units stay free between outlines and no end point of one lies near another.
            const double cx = (outline % 40) * 30.0, cy = (outline / 40) * 30.0;
            for (int k = 0; k < 300; ++k) {
                // The modulo brings the end of side 299 back to angle 0. Neighbouring sides
                // compute their common corner with the same expression, so both print identical
                // digits and the ends meet exactly.
                const double a0 = 2 * M_PI * k / 300, a1 = 2 * M_PI * ((k + 1) % 300) / 300;
                const double r0 = 10 + 2 * std::sin(7 * a0), r1 = 10 + 2 * std::sin(7 * a1);
                segs.push_back({cx + r0 * std::cos(a0), cy + r0 * std::sin(a0), cx + r1 * std::cos(a1),
                                cy + r1 * std::sin(a1)});
            }
        }
        std::mt19937 random(12345);
        std::shuffle(segs.begin(), segs.end(), random);
        // $INSUNITS 4 declares the drawing to be in millimetres.
        std::string out = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$INSUNITS\n 70\n4\n  0\nENDSEC\n"
                          "  0\nSECTION\n  2\nENTITIES\n";
        char buffer[512];
        int handle = 0x100;
        for (size_t k = 0; k < segs.size(); ++k) {
            Seg s = segs[k];
            // Every second segment after the shuffle runs backwards, so chaining has to match ends
            // in either direction.
            if (k % 2) std::swap(s.x1, s.x2), std::swap(s.y1, s.y2);
            std::snprintf(buffer, sizeof buffer,
                          "  0\nLINE\n  5\n%X\n330\n1F\n100\nAcDbEntity\n  8\nOutlines\n100\nAcDbLine\n"
                          " 10\n%.12f\n 20\n%.12f\n 30\n0.0\n 11\n%.12f\n 21\n%.12f\n 31\n0.0\n",
                          handle++, s.x1, s.y1, s.x2, s.y2);
            out += buffer;
        }
        out += "  0\nENDSEC\n  0\nEOF\n";
        const std::string p = TempPath("plenzor_bench_lines.dxf");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed out.
        std::ofstream(p, std::ios::binary) << out;
        return p;
    }();
    return path;
}

const std::string& AirfoilDat() {
    static const std::string path = [] {
        std::string out = "BENCH 100000\n";
        char buffer[64];
        const int n = 100000;
        for (int k = 0; k < n; ++k) {
            // Dividing by n - 1 includes both ends of the turn: the first and last points both
            // fall on the trailing edge at x = 1. Between them the points run along the upper side
            // to x = 0 and back along the lower one, closest together in x at the two ends.
            const double t = 2 * M_PI * k / (n - 1);
            const double x = (1 + std::cos(t)) / 2, y = 0.06 * std::sin(t) * (1 - x * 0.5);
            std::snprintf(buffer, sizeof buffer, "  %.7f  %.7f\n", x, y);
            out += buffer;
        }
        const std::string p = TempPath("plenzor_bench_airfoil.dat");
        std::ofstream(p, std::ios::binary) << out;
        return p;
    }();
    return path;
}

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The yardstick: the whole file in memory, every group code read with
// from_chars, every coordinate value converted, nothing else.
void BM_BareGroupCodeTokenizer(benchmark::State& state) {
    const std::string& path = LinesDxf();
    for (auto _ : state) {
        // Read anew in each turn, because the preview load it is compared with also starts from
        // the path.
        const std::string bytes = ReadAll(path);
        const char* p = bytes.data();
        const char* end = p + bytes.size();
        double sum = 0;
        size_t pairs = 0;
        while (p < end) {
            // Each turn of the loop takes two lines, a group code and its value; a last line
            // without a newline ends it.
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            if (!nl) break;
            // Codes are padded with blanks, as in " 10", and from_chars does not skip leading
            // blanks itself.
            const char* c = p;
            while (c < nl && *c == ' ') ++c;
            int code = 0;
            std::from_chars(c, nl, code);
            p = nl + 1;
            nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            if (!nl) break;
            // Of the codes in this file, only 10 to 31 pass here; handles, layer names and
            // subclass markers are stepped over unconverted.
            if (code >= 10 && code < 40) {
                double v = 0;
                std::from_chars(p, nl, v);
                sum += v;
            }
            p = nl + 1;
            ++pairs;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(pairs);
    }
    state.SetLabel("24 MB, 300,000 LINE entities");
}
BENCHMARK(BM_BareGroupCodeTokenizer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The whole road of a library click: read, parse, chain, close, reverse,
// simplify, finishing steps.
void BM_LoadLinesDxfIntoPreview(benchmark::State& state) {
    const std::string& path = LinesDxf();
    size_t profiles = 0;
    for (auto _ : state) {
        // A fresh state per turn leaves no earlier preview behind; its construction and
        // destruction are part of the measured time.
        plz::AppState app;
        const plz::LoadResult r = plz::LoadPreview(app, path);
        if (!r.Ok()) state.SkipWithError(r.Detail.c_str());
        // To be compared with the 1,000 outlines written: another number means that the chaining
        // joined or split some.
        profiles = app.PreviewSequences.size();
        benchmark::DoNotOptimize(app.PreviewSequences.data());
    }
    state.counters["profiles"] = static_cast<double>(profiles);
}
BENCHMARK(BM_LoadLinesDxfIntoPreview)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The opposite load to the LINE file: the points already come in order as a single outline, so
// there are no loose segments to chain.
void BM_LoadAirfoil100k(benchmark::State& state) {
    const std::string& path = AirfoilDat();
    for (auto _ : state) {
        plz::AppState app;
        const plz::LoadResult r = plz::LoadPreview(app, path);
        if (!r.Ok()) state.SkipWithError(r.Detail.c_str());
        benchmark::DoNotOptimize(app.PreviewSequences.data());
    }
}
BENCHMARK(BM_LoadAirfoil100k)->Unit(benchmark::kMillisecond);

} // namespace
