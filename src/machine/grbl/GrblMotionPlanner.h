#pragma once
// How a GRBL 1.1 controller moves through the lines it is given: a buffer of
// 15 line blocks, each run on a trapezoid (accelerate, cruise, decelerate)
// at the acceleration its axes allow, with the speed at each junction
// limited by the junction deviation ($11) and by the blocks' own speeds, the
// whole buffer planned so that the axes can always stop at its end. The
// simulated controller runs its motion through this planner, and the
// duration of a G-code cut is estimated with it, so the two never disagree.
#include <array>
#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace plz {

inline constexpr size_t GrblPlannerBlocks = 15;

// The controller's settings the motion depends on.
struct GrblMotionLimits {
    int Axes = 2;                                        // X Y, or four: both towers
    std::array<double, 4> StepsPerMm{250, 250, 250, 250};  // $100..$103
    std::array<double, 4> MaxRate{500, 500, 500, 500};     // $110..$113, mm/min
    std::array<double, 4> Acceleration{10, 10, 10, 10};    // $120..$123, mm/s²
    double JunctionDeviation = 0.010;                      // $11, mm

    // From a controller's $$ (settings it lacks keep the values above).
    static GrblMotionLimits FromSettings(const std::map<int, double>& settings, int axes);
};

// One line of motion, as the G-code parser hands it over.
struct GrblMove {
    std::array<double, 4> Target{};  // mm, machine position
    double Feed = 0.0;               // mm/min; with InverseTime, 1/min: the move takes 1/Feed minutes
    bool Rapid = false;              // G0: at the axes' highest rate
    bool InverseTime = false;        // G93
    int Tag = 0;                     // handed back when the block is done
};

class GrblMotionPlanner {
public:
    explicit GrblMotionPlanner(const GrblMotionLimits& limits);

    // Blocks in the buffer, the one running included.
    size_t Blocks() const { return blocks_.size(); }
    bool Full() const { return blocks_.size() >= GrblPlannerBlocks; }
    bool Empty() const { return blocks_.empty(); }
    // Adds a block toward move.Target and plans the buffer again. False
    // (nothing added) when the move has no length in whole steps, as the
    // firmware drops such a line, or when the buffer is full.
    bool Add(const GrblMove& move);

    // Runs the motion for up to seconds, and stops early at the end of a
    // block (Done then holds its tag) or when the axes come to rest. Returns
    // the time run.
    double Run(double seconds);
    std::vector<int> Done;  // tags of the blocks finished, in order (the caller clears it)

    // Feed hold: the axes slow down to a stop along the path at the
    // acceleration of each block they pass; the rest stays in the buffer.
    void Hold();
    // Resume after a hold: the buffer is planned again from rest.
    void Resume();
    bool Holding() const { return holding_; }
    // Not moving: nothing to run, or held to a stop.
    bool AtRest() const { return blocks_.empty() || (holding_ && speed_ <= 0.0); }
    // Drops every block (a jog cancel, a reset); the planned position becomes
    // where the axes stand.
    void Clear();
    // Places the axes (a homing, a reset that keeps the position); only with
    // an empty buffer.
    void SetPosition(const std::array<double, 4>& position);

    const std::array<double, 4>& Position() const { return position_; }
    // Where the last block added ends.
    const std::array<double, 4>& PlannedPosition() const { return planned_; }
    double Speed() const { return speed_; }  // mm/s along the path
    // The running block's nominal feed, mm/min (0 at rest).
    double NominalFeed() const;
    const GrblMotionLimits& Limits() const { return limits_; }
    // The tag of the block running (or next to run), 0 when none.
    int FrontTag() const { return blocks_.empty() ? 0 : blocks_.front().Tag; }

private:
    struct Block {
        std::array<double, 4> Unit{};    // direction, unit length over the axes
        std::array<double, 4> From{};    // mm
        std::array<double, 4> To{};      // mm, in whole steps
        double Millimetres = 0.0;        // still to run (the running block shrinks)
        double Length = 0.0;             // the whole block
        double Acceleration = 0.0;       // mm/s²
        double Nominal = 0.0;            // mm/s
        double MaxEntrySquared = 0.0;
        double MaxJunctionSquared = 0.0;
        double EntrySquared = 0.0;
        int Tag = 0;
    };
    void Recalculate();
    double ExitSquared() const;  // of the running block

    GrblMotionLimits limits_;
    std::deque<Block> blocks_;
    size_t planned_index_ = 0;  // blocks before it are planned as well as they can be
    std::array<double, 4> position_{};
    std::array<double, 4> planned_{};
    std::array<long long, 4> plannedSteps_{};
    std::array<double, 4> previousUnit_{};
    double previousNominal_ = 0.0;
    double speed_ = 0.0;
    bool holding_ = false;
};

// The seconds of motion of a program as a controller with these limits runs
// it when it is streamed without pause: moves from start, with Dwell items
// and items that wait for the motion to end (spindle changes) in between.
struct GrblProgramItem {
    enum Kind { Move, Dwell, Sync } What = Move;
    GrblMove Motion;
    double Seconds = 0.0;  // a dwell
};
double GrblProgramSeconds(const std::vector<GrblProgramItem>& program, const GrblMotionLimits& limits,
                          const std::array<double, 4>& start);
// The same run, as the time from the start at which each Move item of the
// program ends, one per Move item in order (the last one is the motion's
// end when the program ends on a move). A move the controller drops, of no
// length in whole steps, ends when the one before it does.
std::vector<double> GrblProgramMoveEnds(const std::vector<GrblProgramItem>& program, const GrblMotionLimits& limits,
                                        const std::array<double, 4>& start);

// The items of G-code lines as the controller reads them (G0, G1, G4, G90,
// G91, G93, G94, F, S, M3, M5, M2 and the axis words; other lines add
// nothing), from start. Lines are taken as the controller would take them:
// a line it would refuse is left out.
std::vector<GrblProgramItem> GrblProgramOf(const std::vector<std::string>& lines, int axes,
                                           const std::array<double, 4>& start);
// The same on a board whose axes have these letters, in its order (XYZ, XYZA, XYUV).
std::vector<GrblProgramItem> GrblProgramOf(const std::vector<std::string>& lines, const std::string& letters,
                                           const std::array<double, 4>& start);

} // namespace plz
