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
    // A wing panel: the right tower's points, one per point of the wire
    // (which then holds the left tower's), and each segment's time. Its
    // segments are written in inverse time (G93), each G1 with its own F.
    Sequence RightTower;
    std::vector<double> SegmentSeconds;
    bool Panel() const { return !RightTower.Points.empty(); }
};

// A number with at most three decimals, no trailing zeros, never "-0".
std::string GcodeNumber(double value);
// An inverse-time F word's number (1/min): six significant digits (at least
// three decimals), so that the time it gives is the segment's to 0.001 %.
std::string GcodeInverseTimeNumber(double value);
// The inverse-time F of a segment of that many seconds: 60 / seconds, a
// segment of no time written as one of a millisecond.
double GcodeInverseTimeFeed(double seconds);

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
// The same for a program written for the job (a panel's segments in inverse
// time); empty when the job cannot be written for the machine.
std::vector<double> GcodePointSeconds(const Sequence& wire, const GcodeMachine& machine, const GcodeJob& job);

// Why a job cannot be written for a machine (a message number), 0 when it
// can: a panel needs a machine with four axes, and lists that match its wire.
int GcodePanelProblem(const Sequence& wire, const GcodeMachine& machine, const GcodeJob& job);

// The program, one line per element, without line endings: header comments,
// modes, a cold move to the first point, heat on and warm-up dwell, one G1
// per further point, heat off and the move to the rest position (0, TravelY).
// Empty when the wire has no point or a point after the first has no feed,
// or for a panel the machine cannot cut (GcodePanelProblem). A panel's G1
// lines move both towers, in inverse time between G93 and G94.
std::vector<std::string> WriteGcode(const Sequence& wire, const GcodeMachine& machine, const GcodeJob& job);

// The lines joined with LF, as the file holds them.
std::string GcodeFileText(const std::vector<std::string>& lines);
// Writes the file through a temporary file beside it and a rename; false when
// it could not be written (an old file of that name is then left as it was).
bool SaveGcodeFile(const std::string& path, const std::vector<std::string>& lines);

} // namespace plz
