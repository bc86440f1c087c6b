#pragma once
// From traced staircases to polygons of straight sides, the scaling to
// millimetres, and the hand-over of the outlines to the DXF writer and to
// the source preview.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Project.h"
#include "core/Sequence.h"
#include "vectorise/ContourTracing.h"

namespace plz {

// How far (pixels) a point may lie from the straight side that replaces it.
inline constexpr float SmoothingTolerance = 1.9f;
// The smoothing slider; the run's allowed sum of deviations is value / 10 x tolerance².
inline constexpr int DefaultSmoothing = 10;
inline constexpr int MinSmoothing = 3;
inline constexpr int MaxSmoothing = 20;
// Kept free at each end of the travel when scaling to millimetres.
inline constexpr float ScaleMargin = 14.0f;

struct SmoothingReport {
    // Runs whose points all coincide, where no line can be fitted
    // ("Erreur : varX et varY sont nulles"); never happens on traced outlines.
    int32_t DegenerateRuns = 0;
};

// Smooths the closed outline P0 .. Pn-1 (Pn-1 = P0) held in points: cuts it
// into runs that stay within tolerance of a chord, fits a line through each
// and puts the corners where consecutive lines meet. The points are replaced
// by the corners (closed again); returns their count. Fewer than 4 points are
// left as they are. smoothingFactor is the slider value / 10.
int32_t VectoriserContour(std::vector<ExchangePoint>& points, float tolerance, float smoothingFactor,
                          SmoothingReport* report = nullptr);

// The smoothing slider's value as the factor VectoriserContour takes.
float SmoothingFactor(int sliderValue);

// The traced outlines smoothed into VectorOutlines (pixel units): each
// smoothed, a point pair of one place reduced to one point, every polygon
// re-started at its leftmost point and turned to run clockwise.
std::vector<Sequence> SmoothOutlines(const std::vector<TracedContour>& contours, int smoothingSlider,
                                     SmoothingReport* report = nullptr);

// Scales every point (no translation) so that the drawing fits the travel
// less the margin: by its height when the travel's proportions leave room,
// else by its width. Does nothing once inMillimetres is set, and sets it.
// Outlines whose box is a single point are left unscaled. Returns the factor
// applied (1 when nothing was scaled).
float MettreAEchelle(std::vector<Sequence>& outlines, bool& inMillimetres, float travelX, float travelY);

// The 2-character tag of outline number n (1-based): "1 ", "12" up to 99;
// from 100 on a base-62 code, so that two consecutive outlines never share a
// tag (the DXF writer starts a new polyline only where the tag changes).
void OutlineTag(int32_t number, char tag[2]);

// Every point of every outline in order, tagged with its outline's number,
// for the DXF writer.
std::vector<ExchangePoint> OutlinesToExchangePoints(const std::vector<Sequence>& outlines);

// The vectorised outlines become the source preview's profiles, unselected,
// at scale 1.
void HandOverToPreview(AppState& state, const std::vector<Sequence>& outlines);

} // namespace plz
