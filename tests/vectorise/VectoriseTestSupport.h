#pragma once
// Helpers for the vectorisation tests: grids drawn as text, pictures made of
// black and white pixels, and the nesting-aware area of traced outlines.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Sequence.h"
#include "vectorise/ContourTracing.h"
#include "vectorise/PixelImage.h"
#include "vectorise/Threshold.h"

namespace plz::test {

// A grid from rows of text, top row first; '#' is black.
inline BlackWhiteGrid GridFromText(const std::vector<std::string>& rows) {
    const int32_t height = static_cast<int32_t>(rows.size());
    int32_t width = 0;
    for (const std::string& r : rows) width = std::max(width, static_cast<int32_t>(r.size()));
    BlackWhiteGrid grid(width, height);
    for (int32_t i = 0; i < height; ++i)
        for (int32_t j = 0; j < static_cast<int32_t>(rows[static_cast<size_t>(i)].size()); ++j)
            if (rows[static_cast<size_t>(i)][static_cast<size_t>(j)] == '#') grid.At(j + 1, height - i) = 1;
    return grid;
}

// The same rows as an opaque picture.
inline PixelImage PictureFromText(const std::vector<std::string>& rows) {
    BlackWhiteGrid grid = GridFromText(rows);
    PixelImage picture(grid.Width, grid.Height);
    for (int32_t row = 0; row < grid.Height; ++row)
        for (int32_t column = 0; column < grid.Width; ++column)
            if (grid.At(column + 1, grid.Height - row)) picture.At(column, row) = MakePixel(0, 0, 0);
    return picture;
}

inline double ShoelaceArea(const std::vector<std::pair<double, double>>& points) {
    double twice = 0.0;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        twice += points[i].first * points[i + 1].second - points[i + 1].first * points[i].second;
    return twice / 2.0;
}

inline double SignedArea(const TracedContour& outline) {
    std::vector<std::pair<double, double>> points;
    for (const TracedPoint& p : outline.Points) points.emplace_back(p.X, p.Y);
    return ShoelaceArea(points);
}

inline double SignedArea(const Sequence& outline) {
    std::vector<std::pair<double, double>> points;
    for (const SequencePoint& p : outline.Points) points.emplace_back(p.X, p.Y);
    return ShoelaceArea(points);
}

// How many other outlines enclose each outline, found by counting the
// vertical edges left of the centre of its first pixel, outline by outline.
inline std::vector<int> NestingDepths(const std::vector<TracedContour>& outlines, int32_t gridHeight) {
    struct Edge {
        float X;
        uint32_t Outline;
    };
    std::vector<std::vector<Edge>> rows(static_cast<size_t>(gridHeight) + 2);
    for (size_t o = 0; o < outlines.size(); ++o) {
        const std::vector<TracedPoint>& p = outlines[o].Points;
        for (size_t i = 1; i < p.size(); ++i)
            if (p[i].X == p[i - 1].X) rows[static_cast<size_t>(std::min(p[i].Y, p[i - 1].Y))].push_back({p[i].X, static_cast<uint32_t>(o)});
    }
    std::vector<int> depths(outlines.size(), 0);
    std::vector<uint8_t> parity(outlines.size(), 0);
    for (size_t o = 0; o < outlines.size(); ++o) {
        const TracedPoint& first = outlines[o].Points.front();
        const std::vector<Edge>& edges = rows[static_cast<size_t>(first.Y)];
        std::vector<uint32_t> touched;
        for (const Edge& e : edges)
            if (e.X < first.X + 0.5f && e.Outline != o) {
                parity[e.Outline] ^= 1;
                touched.push_back(e.Outline);
            }
        for (uint32_t t : touched) {
            if (parity[t]) ++depths[o];
            parity[t] = 0;
            // An outline counted once; clear so that later duplicates do not count again.
        }
    }
    return depths;
}

// Sum of the traced areas with alternating signs by nesting depth.
inline double NestedArea(const std::vector<TracedContour>& outlines, int32_t gridHeight) {
    const std::vector<int> depths = NestingDepths(outlines, gridHeight);
    double sum = 0.0;
    for (size_t o = 0; o < outlines.size(); ++o) sum += (depths[o] % 2 ? -1.0 : 1.0) * SignedArea(outlines[o]);
    return sum;
}

} // namespace plz::test
