#pragma once
// Contour tracing: the black regions of the grid become closed outlines that
// run along the pixel edges, black on their left (counter-clockwise).
#include <cstdint>
#include <vector>

#include "vectorise/Threshold.h"

namespace plz {

// One corner of an outline, in pixel-corner coordinates (the pixel at column
// x, row y is the square from (x, y) to (x + 1, y + 1)).
struct TracedPoint {
    float X = 0.0f;
    float Y = 0.0f;
    int16_t Direction = 0;  // the move that led here: 0 = +X, 1 = +Y, 2 = -X, 3 = -Y; 0 on the first point
};

// One horizontal run of pixels enclosed by an outline: the pixels First ..
// End - 1 of Row. Its down point is (First, Row), its up point (End, Row + 1).
struct ContourRun {
    int32_t Row = 0;
    int32_t First = 0;
    int32_t End = 0;
    bool operator==(const ContourRun&) const = default;
};

struct TracedContour {
    std::vector<TracedPoint> Points;  // the last point repeats the first
    std::vector<ContourRun> Runs;
    float MinX = 0.0f, MaxX = 0.0f, MinY = 0.0f, MaxY = 0.0f;

    int32_t PointCount() const { return static_cast<int32_t>(Points.size()); }
};

// The option group optInterieur: what happens to the holes of a region.
enum class InnerOutlines {
    Remove = 0,  // outer outlines only: a region is cleared with its holes
    Keep = 1,    // the region is inverted, so its holes are traced as outlines of their own
};

enum class PairingResult {
    Paired,
    CountsDiffer,  // "Erreur - le nombre de vecteurs vers le haut est différent du nombre de vecteurs vers le bas"
    NoPartner,     // "Erreur - impossible de former un couple"
};

// Pairs every up point (reached by a +Y move) with the down point (reached by
// a -Y move) of the row below that lies nearest on its left, and fills the
// outline's runs in the order of the up points. Per row, so O(n log n).
PairingResult ApparierVecteurs(TracedContour& outline);

// Clears (Remove) or inverts (Keep) the cells of the outline's runs.
void EffacerContour(const TracedContour& outline, BlackWhiteGrid& grid, InnerOutlines inner);

struct TraceResult {
    std::vector<TracedContour> Contours;  // TracedContours, in the order found
    // Outlines dropped because their runs could not be paired; a correctly
    // traced outline always pairs, so this stays 0 unless something is wrong.
    int32_t SkippedCount = 0;

    int32_t TracedCount() const { return static_cast<int32_t>(Contours.size()); }
};

// Finds the black regions in scan order (rows from the bottom, columns from
// the left), traces each and removes it from the grid. The grid is used up:
// with Remove it ends all white. Its outer ring must be white.
TraceResult TrouverContours(BlackWhiteGrid& grid, InnerOutlines inner);

} // namespace plz
