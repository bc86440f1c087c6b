#pragma once
// What the fuzz targets share: the input as text, a check that stops the run
// when a reader breaks a promise of its own, and the loader's steps after a
// read, so that whatever a reader lets through is also taken through them.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Project.h"
#include "core/Sequence.h"
#include "library/ProfileFiles.h"
#include "library/ProfileLoading.h"

namespace plz::fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A finding: libFuzzer keeps the input that led here.
inline void Require(bool condition, const char* promise) {
    if (condition) return;
    std::fprintf(stderr, "promise broken: %s\n", promise);
    std::abort();
}

inline void RequireFinite(const std::vector<Sequence>& profiles, const char* promise) {
    for (const Sequence& s : profiles)
        for (const SequencePoint& p : s.Points) Require(std::isfinite(p.X) && std::isfinite(p.Y), promise);
}

// A 50 mm square in a 100 mm block: the project the fuzzed cuts are planned on.
inline Project SquareProject() {
    Project project;
    Sequence square;
    for (const auto& [x, y] : {std::pair{10.f, 10.f}, {60.f, 10.f}, {60.f, 60.f}, {10.f, 60.f}, {10.f, 10.f}}) {
        SequencePoint point;
        point.X = x;
        point.Y = y;
        square.Points.push_back(point);
    }
    RecomputeBounds(square);
    project.ProjectSequences.push_back(square);
    project.BlockWidth = 100.0f;
    project.BlockHeight = 100.0f;
    return project;
}

// The finishing steps every load ends with, on the profiles a read gave.
inline void FinishLoad(std::vector<Sequence> profiles) {
    AppState state;
    state.PreviewSequences = std::move(profiles);
    FinishPreview(state);
}

// A drawing read as the preview reads it, then written as DXF and read back.
inline void CheckDrawing(DrawingFormat format, std::string_view bytes) {
    std::vector<ExchangePoint> points;
    std::string comment;
    const int32_t result = ReadDrawing(format, bytes, points, &comment);
    if (IsReadFailure(result)) return;
    // A file cut short still gives what came before its break.
    Require(result == ReadSucceeded || result == ReadIncomplete,
            "a reader returns success, a partial read or a failure code");
    Require(!points.empty(), "a drawing read without failure has points");
    for (const ExchangePoint& p : points)
        Require(std::isfinite(p.X) && std::isfinite(p.Y), "a drawing read holds finite coordinates");

    std::vector<Sequence> profiles = SplitByTag(points, AppState{}.SimplifyDivisor);
    for (Sequence& s : profiles) {
        if (format == DrawingFormat::Dat && !ScaleDatProfile(s)) return;
        CloseAndReverse(s);
    }
    FinishLoad(std::move(profiles));

    // The round trip is left to smaller drawings: it would otherwise take most
    // of the time of every large one.
    if (points.size() > 5000) return;
    std::vector<ExchangePoint> again;
    const int32_t reread = ReadDxf(WriteDxf(points, comment), again);
    Require(reread != ReadBadFormat && reread != ReadBadNumber, "the DXF written from a drawing reads back");
}

} // namespace plz::fuzz
