/*
 * Builds the text that describes a cut's duration and the evenly spaced positions that play back
 * its movement. The text side passes its numbers, except the speed, through one sign-aware
 * formatter, which supplies the blank after a label. The playback side joins three sequences into
 * one polyline and then samples it by distance travelled. Nothing is kept between calls.
 */
#include "cutting/Duration.h"

#include <cmath>
#include <cstdio>

#include "core/Labels.h"
#include "core/Numbers.h"

namespace plz {

namespace {
constexpr const char* LineBreak = "\r\n";
} // namespace

std::string SignedNumberText(double value) {
    // Seven significant digits, as a single-precision value prints.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.7g", value);
    std::string text = buffer;
    // Negative zero prints as "-0"; without its sign it gets the leading blank like other
    // non-negative values.
    if (text == "-0") text = "0";
    return text[0] == '-' ? text : " " + text;
}

std::string FormatDurationText(float motionSeconds, int16_t warmUpSeconds, float cutHeat, float cutSpeed,
                               std::string_view operatingMode, const LabelText& labels) {
    float t = motionSeconds + static_cast<float>(warmUpSeconds);
    const int64_t days = Int(t / 86400.0f);
    // Each unit is taken off before the next is worked out: 90061 s leaves 3661 after 1 day, then
    // 61 after 1 hour, giving 1 min and 1 s.
    t = t - static_cast<float>(days) * 86400.0f;
    const int64_t hours = Int(t / 3600.0f);
    t = t - static_cast<float>(hours) * 3600.0f;
    const int64_t minutes = Int(t / 60.0f);
    const int64_t seconds = Int(t - static_cast<float>(minutes) * 60.0f);

    auto str = [](int64_t n) { return SignedNumberText(static_cast<double>(n)); };
    std::string text = labels(Lbl::Duration);
    // The largest non-zero unit picks the form, and smaller units stay even at zero.
    if (days > 0) {
        text += str(days) + " j. " + str(hours) + " h. " + str(minutes) + " min. " + str(seconds) + " s.";
    } else if (hours > 0) {
        text += str(hours) + " h. " + str(minutes) + " min. " + str(seconds) + "s.";
    } else if (minutes > 0) {
        text += str(minutes) + " min. " + str(seconds) + " s.";
    } else {
        text += str(seconds) + " s.";
    }
    // The warm-up is already counted in the total above; here it is repeated in plain seconds, not
    // split into minutes.
    text += LineBreak + labels(Lbl::DurationIncluding) + str(warmUpSeconds) + labels(Lbl::DurationWarmUp);
    text += LineBreak + labels(Lbl::HeatAt) + SignedNumberText(cutHeat);
    if (operatingMode == "Expert") {
        std::string speed = FormatNumber(cutSpeed, 1);
        text += " %, " + labels(Lbl::SpeedAt) + " " + PointDecimal(speed) + " mm/s).";
    } else {
        text += " %).";
    }
    return text;
}

std::vector<FramePoint> ResamplePolyline(const std::vector<FramePoint>& points, float step) {
    std::vector<FramePoint> samples;
    const size_t n = points.size();
    // Written as a negation so that a NaN step is refused too; with a zero step the loop below
    // could never get past the end.
    if (n == 0 || !(step > 0.0f)) return samples;
    if (n == 1) return points;
    // lengths[i] is the segment from point i to i + 1; starts[i] the distance to point i.
    std::vector<float> lengths(n - 1);
    std::vector<float> starts(n);
    starts[0] = 0.0f;
    for (size_t i = 0; i + 1 < n; ++i) {
        const float dx = points[i].X - points[i + 1].X;
        const float dy = points[i].Y - points[i + 1].Y;
        lengths[i] = std::sqrt(dx * dx + dy * dy);
        starts[i + 1] = starts[i] + lengths[i];
    }
    const float total = starts[n - 1];
    samples.reserve(static_cast<size_t>(total / step) + 2);
    size_t segment = 0;
    for (int64_t k = 0;; ++k) {
        // Multiplying instead of adding up steps keeps rounding errors from accumulating.
        const float d = step * static_cast<float>(k);
        if (d > total) break;
        // Also ends a polyline of zero length, which yields one point.
        if (d == total) {
            samples.push_back(points[n - 1]);
            break;
        }
        // The last segment that starts at or before d, searched from the previous one.
        size_t lower = segment, upper = n - 1;
        // Distances only grow, so the previous segment is a valid lower bound. Throughout,
        // starts[lower] <= d < starts[upper], which skips zero-length segments.
        while (upper - lower > 1) {
            const size_t middle = (upper + lower) / 2;
            if (d >= starts[middle]) lower = middle;
            else upper = middle;
        }
        segment = lower;
        // For (0,0), (3,0), (3,4) and d = 4, segment 1 starts at 3 and is 4 long, so t = 0.25
        // gives (3,1).
        const float t = lengths[segment] > 0.0f ? (d - starts[segment]) / lengths[segment] : 0.0f;
        const FramePoint& a = points[segment];
        const FramePoint& b = points[segment + 1];
        samples.push_back({a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y)});
    }
    return samples;
}

std::vector<FramePoint> AnimationFrames(const Sequence& entry, const Sequence& path, const Sequence& exit) {
    std::vector<FramePoint> points;
    points.reserve(entry.Points.size() + path.Points.size() + exit.Points.size());
    for (const SequencePoint& p : entry.Points) points.push_back({p.X, p.Y});
    for (size_t k = 1; k < path.Points.size(); ++k) points.push_back({path.Points[k].X, path.Points[k].Y});
    for (size_t k = 1; k < exit.Points.size(); ++k) points.push_back({exit.Points[k].X, exit.Points[k].Y});
    return ResamplePolyline(points, 2.0f);
}

} // namespace plz
