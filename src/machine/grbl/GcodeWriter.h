#pragma once
// The planned wire path as G-code for machines that read it: read the same
// way by GRBL 1.1 and by a standard RS274/NGC interpreter. Lines stay short
// enough for GRBL's line buffer and numbers have at most three decimals.
#include <string>
#include <vector>

#include "core/Sequence.h"
#include "machine/grbl/GrblMotionPlanner.h"
#include "settings/GcodeMachine.h"

namespace plz {

// The longest line GRBL's line buffer takes (its 80 bytes hold the ending too).
inline constexpr size_t GcodeMaxLineLength = 79;

struct GcodeJob {
    std::string Program = "Plenzor Software";
    std::string Project;        // the project's file name
    std::string Material;       // empty when the heat and speed were given by hand
    float HeatPercent = 0.0f;   // 1..100
    float SpeedMmPerS = 0.0f;   // the cutting speed
    int WarmUpSeconds = 0;      // dwell after the heat comes on
    double DurationSeconds = 0.0;  // motion and warm-up
};

// A number with at most three decimals, no trailing zeros, never "-0".
std::string GcodeNumber(double value);

// The S value of a heat percentage on a machine whose full heat is fullScale.
double GcodeHeatValue(float heatPercent, float fullScale);
// The wire's feed at a point in mm/min: its speed (or the rapid feed for a
// rapid point), never above the machine's highest cutting feed when it cuts.
double GcodeWireFeedOf(const SequencePoint& point, const GcodeMachine& machine);
// The F word of a point: the wire's feed, times sqrt(2) on a four-axis
// machine, whose controller measures the feed along all four axes.
double GcodeFeedOf(const SequencePoint& point, const GcodeMachine& machine);

// The controller's motion as the machine's settings give it: its
// acceleration and junction deviation, rates that never hold back the feeds
// the program asks for, and the firmware's 250 steps per mm.
GrblMotionLimits GcodeMotionLimits(const GcodeMachine& machine);
// The time from the first point at which the wire reaches each of its
// points (the first's is 0), as the controller runs the program's G1 lines
// from rest at the first point: accelerating, slowing at the junctions, and
// stopping at the last point. Empty when the wire has no point.
std::vector<double> GcodePointSeconds(const Sequence& wire, const GcodeMachine& machine);

// The program, one line per element, without line endings: header comments,
// modes, a cold move to the first point, heat on and warm-up dwell, one G1
// per further point, heat off and the move to the rest position (0, TravelY).
// Empty when the wire has no point or a point after the first has no feed.
std::vector<std::string> WriteGcode(const Sequence& wire, const GcodeMachine& machine, const GcodeJob& job);

// The lines joined with LF, as the file holds them.
std::string GcodeFileText(const std::vector<std::string>& lines);
// Writes the file through a temporary file beside it and a rename; false when
// it could not be written (an old file of that name is then left as it was).
bool SaveGcodeFile(const std::string& path, const std::vector<std::string>& lines);

} // namespace plz
