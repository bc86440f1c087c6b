#pragma once
// The one machine the cut tab, the manual panel, the close sequence and the
// command line talk to. Two kinds stand behind it: the USB interpolator (its
// real link or its simulator) and a controller that reads G-code (GRBL 1.1,
// on a serial port or its simulator). Nothing outside the implementations
// asks which kind it is: what differs between them is either in their own
// procedures or said by their capabilities, which the panels read to grey
// what a machine cannot do.
//
// Every procedure runs on the caller's thread and polls: it exchanges with
// the machine, lets the person's events run through the Operator (a STOP
// raises StopRequested, read at the next poll), and reports the wire's
// progress to its observer. Messages that only one kind of machine can give
// (a switch loop open, a controller's error code) are shown by the machine
// itself; what follows for the panels is the caller's, from the result.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/Axes.h"
#include "core/Sequence.h"
#include "machine/Operator.h"
#include "machine/PanelState.h"
#include "core/Travel.h"

namespace plz {

// What a machine can do, for the panels to offer or grey.
struct CutterCapabilities {
    bool Homing = true;          // finds its origin on switches
    bool HomesAxesApart = true;  // each axis can home on its own (else all home together)
    bool PauseResume = true;     // a stopped cut goes on from where it stopped
    bool HeatOverride = true;    // a heat moved during a cut reaches the machine
    bool VariableHeat = true;    // the heat has a power, not only on and off
    bool Folding = true;         // a parking place apart from the rest position
    bool Simulated = false;      // no real machine behind it
    bool ReadsGcode = false;     // its cut can be written as a G-code file
    MachineAxes Axes = MachineAxes::Four();  // the motors driven, named
    // The fastest a tower may move while it cuts (mm/s): a panel's segment
    // whose longer tower would go faster is slowed to it. 0: no limit known.
    float MaxTowerSpeedMmPerS = 0.0f;
    // Why a missing capability is missing (a language label number), for the
    // tooltip of the control it greys; 0 when the capability is there.
    int HomingMissingLabel = 0;
};

enum class CutterState { Idle, Moving, Holding, Alarm, Lost };

// How a machine procedure ended.
enum class MachineEnd {
    Done,                // ran to its end
    Refused,             // never started: the machine was not ready (its message shown)
    Stopped,             // STOP (or the machine's STOP push-button): the wire holds where it is
    StoppedBeforeMotion, // stopped while loading or warming up, before the wire moved
    SwitchTest,          // the switches' test before a cut failed (its message shown)
    Fault,               // the machine reported a fault: Message says which
    LinkLost,            // the machine cannot be reached; the heat may still be on
    Failed,              // the machine's replies could not be followed
};

struct MachineResult {
    MachineEnd End = MachineEnd::Done;
    // The message that says why, to be shown by the caller (0: none, or
    // shown already), with the text shown below it.
    int Message = 0;
    std::string Detail;
    // How the message is shown: an error unless the machine says otherwise
    // (a machine that is not set up yet only informs).
    MessageIcon Icon = MessageIcon::Error;
    bool StopButton = false;  // Stopped by the machine's own push-button, not by STOP
    bool Ok() const { return End == MachineEnd::Done; }
};

// Where a run is, reported at every poll.
struct CutProgress {
    bool Approaching = false;    // the wire goes cold to the first point
    bool WarmingUp = true;       // the wire heats at the first point
    double WarmUpFraction = 0.0; // 0..1 of the warm-up
    size_t Segment = 0;          // 0-based segment of the run's wire being cut
    double Fraction = 0.0;       // 0..1 along it
};
using CutObserver = std::function<void(const CutProgress&)>;

// Where a stopped cut holds the wire: on which segment of the job (0-based),
// at which point of each tower (mm). Both towers stand at the same point but
// on a panel.
struct StopPoint {
    size_t Segment = 0;
    double X = 0.0, Y = 0.0;            // the left tower (channels 1-2)
    double RightX = 0.0, RightY = 0.0;  // the right tower (channels 3-4)
};

// The steps of a move to the rest position, as each starts, for the manual
// panel to say what the wire does.
enum class RestStep { SeekingSwitches, ToRest, ToParking };
using RestObserver = std::function<void(RestStep)>;

// A wire path as this machine runs it: the warm-up and each segment's time.
struct MachineTiming {
    bool Valid = false;             // false: the path cannot be run by this machine
    // Why it cannot, where the machine can say more than Msg::DurationFailed
    // (a message number; 0: that one).
    int Problem = 0;
    double WarmUpSeconds = 0.0;
    double MotionSeconds = 0.0;     // every segment, from the first point to the last
    std::vector<double> SegmentSeconds;  // one per segment of the wire
    size_t QueuedRecords = 0;       // entries a machine with a queue of records loads for it
};

// One cut for the machine: the wire from its first point to its last, at
// the points' speeds, with the heat on after the cold move to the first point.
//
// A wing panel drives the towers apart: Wire then holds the left tower's
// points (channels 1-2, the first pair of axis letters) and RightTower the
// right tower's, one per point of Wire, and SegmentSeconds gives the time of
// every segment (the longer face at the material's speed, slowed where a
// tower would exceed the machine's feed), which both towers keep. A
// constant section leaves both empty: its right tower follows Wire at the
// points' speeds.
struct CutJob {
    Sequence Wire;
    Sequence RightTower;
    std::vector<double> SegmentSeconds;  // a panel: Wire.Points.size() - 1 of them
    float HeatPercent = 0.0f;
    float SpeedMmPerS = 0.0f;
    int WarmUpSeconds = 0;
    std::string Material;  // for a program's header
    std::string Project;
    bool Panel() const { return !RightTower.Points.empty(); }
};

class Cutter {
public:
    virtual ~Cutter() = default;

    virtual CutterCapabilities Capabilities() const = 0;
    virtual TravelZone Travel() const = 0;
    virtual CutterState State() const = 0;

    // --- Planning: what a plan needs of this machine ---
    virtual int WarmUpSeconds(float heatPercent) const = 0;
    // How this machine would run the job; Valid false when it cannot.
    virtual MachineTiming Time(const CutJob& job) const = 0;
    // The job as the G-code program this machine reads; empty for a machine
    // that reads none, or a job it cannot run.
    virtual std::vector<std::string> Program(const CutJob& job) const = 0;

    // --- The cut ---
    // Everything a cut needs before anything moves (the link, the switches,
    // the controller's own limits). Refused or LinkLost, with the message
    // shown, when the cut must not start.
    virtual MachineResult PrepareCut(const CutJob& job) = 0;
    // Homes where the machine homes and brings the wire to its rest position.
    virtual MachineResult HomeForCut() = 0;
    // Runs the job from its first point: warm-up, then every segment.
    virtual MachineResult RunCut(const CutJob& job, const CutObserver& observer) = 0;
    // After Stopped: waits for the wire to stand, leaves it as this machine's
    // stopped cut does (the heat off, or held for the resume), and says where
    // it stands: on which segment of the job, at which point of each tower.
    // LinkLost (reported) or Failed (its texts shown) when it cannot be known.
    virtual MachineResult HoldAtStop(StopPoint& at) = 0;
    // After Stopped: the rest of the job, from the stop point on.
    virtual MachineResult ResumeCut(const CutObserver& observer) = 0;
    // After Stopped: out of the foam hot along the route (from where the wire
    // stands to the rest position), with a warm-up first. A route that is a
    // panel takes each tower along its own points.
    virtual MachineResult ReturnAlong(const CutJob& route, const CutObserver& observer) = 0;
    // After Stopped: the cut is dropped, the wire cold where it stands.
    virtual MachineResult AbandonCut() = 0;
    // The heat switched off and confirmed; false when it could not be.
    virtual bool HeatOff() = 0;

    // --- The manual panel ---
    // What a person does at the panel. The panel decides what it shows and
    // says from the results; the machine follows the wire and the heat it
    // holds in Panels.Wire (Hot, HeatSent) itself. Moves read the person's
    // flags (JogStop, JogDirectionChanged, StopRequested, HomingCancelled)
    // at every poll and clear those they acted on, but JogStop.

    // Before a command of the panel: the link made ready (after a loss,
    // configured again; a controller connected). checkSwitches adds the test
    // of the switches a homing or a move to rest starts with. Refused, with a
    // message for the caller or one shown already, when nothing may start.
    virtual MachineResult ReadyForPanel(bool checkSwitches) = 0;
    // Before a jog, which moves the wire from where it stands: a machine that
    // may have lost that place (a controller restarted without homing) asks
    // the person, before the panel says the wire moves. Refused when the
    // person says it is not there; Done at once where the place is known.
    virtual MachineResult WirePositionKnown() = 0;
    // Moves the wire the way of an arrow (dx, dy each -1, 0 or +1) at the
    // speed until the person's JogStop (Stopped), a JogDirectionChanged or the
    // edge of the travel (Done for both): both towers, or one alone (the
    // other stands). The machine's own STOP push-button: Stopped with
    // StopButton and its message; a switch or a controller's error: Fault
    // with its message; no speed to move at, or one tower on a machine whose
    // towers cannot move apart: Refused.
    virtual MachineResult Jog(int dx, int dy, float speedMmPerS, JogTowers towers = JogTowers::Both) = 0;
    // The heat on at a power (percent of full heat), a new power, or off, as
    // the machine confirms it; switching off gives a link lost earlier a
    // fresh try. Panels.Wire says the heat the machine holds afterwards.
    virtual MachineResult Heat(bool on, float heatPercent) = 0;
    // Once a second during a warm-up: Done while the machine holds the heat,
    // Stopped when it has dropped it on its own, LinkLost (reported).
    virtual MachineResult WatchHeat() = 0;
    // Homes one axis and backs it off its switch at the speed; where the
    // machine homes its axes together (HomesAxesApart false), all of them.
    // STOP or the machine's push-button: Stopped with Msg::Cancelled, the
    // wire where it stopped; the homing cancelled: Stopped without a
    // message; Failed when the homing reported why it failed.
    virtual MachineResult HomeAxis(HomeOption axis, float speedMmPerS) = 0;
    // Homes where the machine homes, then brings the wire to its rest
    // position (speed: the person's, as the wire may be in the foam) or, for
    // a parking, to the parking place where the machine has one (Folding;
    // the rest position elsewhere). STOP: Stopped with Msg::Cancelled.
    virtual MachineResult MoveToRest(bool parking, float speedMmPerS, const RestObserver& observer) = 0;

    // A simulated machine back as switched on (at rest, cold, no fault); false,
    // doing nothing, for a real one.
    virtual bool ResetSimulation() = 0;

    // --- Close ---
    // Whatever moves stops and the wire goes cold, before the program ends.
    virtual void MakeSafe() = 0;
    // A link to a machine is open (something could still be hot).
    virtual bool Connected() const = 0;
};

} // namespace plz
