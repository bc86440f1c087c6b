#pragma once
// The duration text of a cut and the playback of the wire's movement.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Labels.h"
#include "core/Sequence.h"

namespace plz {

// Entry n of the label table of the current language.

// Numbers as the duration and progress texts write them: a blank before a
// number that is not negative (" 5", "-2", " 65.5").
std::string SignedNumberText(double value);

// The three lines of the duration label: the total (motion and warm-up)
// in days, hours, minutes and seconds, the warm-up, and the heat (and speed
// in Expert mode). Lines end with CR LF.
std::string FormatDurationText(float motionSeconds, int16_t warmUpSeconds, float cutHeat, float cutSpeed,
                               std::string_view operatingMode, const LabelText& labels);

struct FramePoint {
    float X = 0.0f;
    float Y = 0.0f;
};

// Points spaced step mm apart along a polyline, from its first point; the
// last point is included only when the length is a multiple of the step.
std::vector<FramePoint> ResamplePolyline(const std::vector<FramePoint>& points, float step);

// The positions the animation shows: entry, path from its second point and
// exit from its second point (never the offset path), every 2 mm.
std::vector<FramePoint> AnimationFrames(const Sequence& entry, const Sequence& path, const Sequence& exit);

} // namespace plz
