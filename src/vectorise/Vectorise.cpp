/*
 * Turns a picture into smoothed outlines and carries them on to a DXF file, the preview or the
 * window's view. VectoriseImage thresholds into a grid and passes it to VectoriseGrid, which
 * traces and smooths; a caller that already has a grid enters there. Export and closing share one
 * VectorWork, whose flag goes into the scaling along with the outlines. The remaining functions
 * are display arithmetic and leave their inputs unchanged.
 */
#include "vectorise/Vectorise.h"

#include <algorithm>

#include "core/Numbers.h"
#include "library/ProfileFiles.h"

namespace plz {

VectoriseOutcome VectoriseImage(const PixelImage& picture, const VectoriseOptions& options,
                                const ThresholdProgress& progress) {
    VectoriseOutcome outcome;
    BlackWhiteGrid grid;
    const ThresholdStatus threshold = SeuillerImage(picture, options.Threshold, grid, progress);
    if (threshold == ThresholdStatus::Cancelled) {
        outcome.Status = VectoriseStatus::Cancelled;
        return outcome;
    }
    if (threshold == ThresholdStatus::Refused) {
        outcome.Status = VectoriseStatus::Refused;
        return outcome;
    }
    return VectoriseGrid(grid, options);
}

VectoriseOutcome VectoriseGrid(BlackWhiteGrid& grid, const VectoriseOptions& options) {
    VectoriseOutcome outcome;
    TraceResult traced = TrouverContours(grid, options.Inner);
    // Stored before the empty check, so a NoOutline outcome still tells how many outlines were
    // skipped.
    outcome.SkippedOutlines = traced.SkippedCount;
    outcome.Traced = std::move(traced.Contours);
    if (outcome.Traced.empty()) {
        outcome.Status = VectoriseStatus::NoOutline;
        return outcome;
    }
    outcome.Outlines = SmoothOutlines(outcome.Traced, options.Smoothing, &outcome.Smoothing);
    return outcome;
}

int32_t SaveOutlinesDxf(VectorWork& work, const std::string& path, float travelX, float travelY) {
    if (work.VectorOutlines.empty()) return 0;
    // This changes work itself, so the outlines stay scaled even if the write then fails.
    work.ScaleToMillimetres(travelX, travelY);
    return EcrireFichier(OutlinesToExchangePoints(work.VectorOutlines), path, "");
}

bool HandOverOnClose(VectorWork& work, AppState& state, float travelX, float travelY) {
    const bool any = work.VectorOutlineCount() > 0;
    if (any) {
        work.ScaleToMillimetres(travelX, travelY);
        HandOverToPreview(state, work.VectorOutlines);
    }
    // Emptied only after the handover has read the outlines; this also resets the millimetre flag.
    work.Clear();
    return any;
}

DisplaySize FitPicture(int32_t pictureWidth, int32_t pictureHeight, int32_t roomWidth, int32_t roomHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || roomWidth <= 0 || roomHeight <= 0) return {};
    if (pictureHeight <= roomHeight && pictureWidth <= roomWidth) return {pictureWidth, pictureHeight, false};
    const double r = static_cast<double>(pictureWidth) / pictureHeight;
    // The tighter side decides: 2000 x 1000 in a room of 800 x 600 has r = 2 against 1.33, so the
    // width fills the room and the result is 800 x 400.
    if (static_cast<double>(roomWidth) / roomHeight > r)
        return {static_cast<int32_t>(RoundHalfEven(roomHeight * r)), roomHeight, true};
    return {roomWidth, static_cast<int32_t>(RoundHalfEven(roomWidth / r)), true};
}

DisplaySize FitCrop(int32_t cropWidth, int32_t cropHeight, int32_t roomWidth, int32_t roomHeight) {
    if (cropWidth <= 0 || cropHeight <= 0 || roomWidth <= 0 || roomHeight <= 0) return {};
    // Unlike FitPicture, a crop smaller than the room is enlarged: 100 x 50 in 800 x 600 becomes
    // 800 x 400.
    if (static_cast<double>(roomWidth) / roomHeight >= static_cast<double>(cropWidth) / cropHeight)
        return {static_cast<int32_t>(RoundHalfEven(static_cast<double>(cropWidth) * roomHeight / cropHeight)), roomHeight,
                true};
    return {roomWidth, static_cast<int32_t>(RoundHalfEven(static_cast<double>(cropHeight) * roomWidth / cropWidth)), true};
}

std::vector<Sequence> DisplayOutlines(const std::vector<Sequence>& outlines, int32_t viewWidth, int32_t viewHeight) {
    std::vector<Sequence> display = outlines;
    bool any = false;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const Sequence& s : outlines) {
        if (s.Points.empty()) continue;
        // The first outline with points seeds the box; starting from the zeros would pull the
        // origin into it.
        if (!any) {
            minX = s.MinX, maxX = s.MaxX, minY = s.MinY, maxY = s.MaxY;
            any = true;
        } else {
            minX = std::min(minX, s.MinX), maxX = std::max(maxX, s.MaxX);
            minY = std::min(minY, s.MinY), maxY = std::max(maxY, s.MaxY);
        }
    }
    if (!any) return display;
    const float cx = (minX + maxX) / 2.0f, cy = (minY + maxY) / 2.0f;
    const float w = maxX - minX, h = maxY - minY;
    const float kx = (static_cast<float>(viewWidth) - 16.0f) / w;
    const float ky = (static_cast<float>(viewHeight) - 16.0f) / h;
    // An axis without extent is left out of the choice, as its quotient divides by zero; a single
    // point keeps scale 1. Outlines of 100 x 100 in a view of 216 x 116 give kx = 2 and ky = 1, so
    // k = 1.
    const float k = (w != 0.0f && h != 0.0f) ? std::min(kx, ky) : w != 0.0f ? kx : h != 0.0f ? ky : 1.0f;
    const float halfW = static_cast<float>(viewWidth) / 2.0f, halfH = static_cast<float>(viewHeight) / 2.0f;
    for (Sequence& s : display) {
        for (SequencePoint& p : s.Points) {
            p.X = (p.X - cx) * k + halfW;
            p.Y = (p.Y - cy) * k + halfH;
        }
        // The copied bounds still describe the outline before it was moved and scaled.
        if (!s.Points.empty()) RecomputeBounds(s);
    }
    return display;
}

} // namespace plz
