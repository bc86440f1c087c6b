#pragma once
// What the cut tab and the manual panel show, as plain values. The machine
// procedures change it and publish it; the window maps each panel onto its
// widgets in one function, and tests read it. Nothing here depends on the kind
// of machine behind the link: positions are in millimetres, progress is a
// fraction of the run and times are in seconds.
#include <functional>
#include <string>

namespace plz {

// The selected option of the manual panel's homing frame.
enum class HomeOption { Cancel, X, Y };

// The towers a jog moves: both as one, or one alone to square the wire.
enum class JogTowers { Both, Left, Right };

// Where the wire is and whether it is hot, for the marker on the cut view.
struct WireState {
    bool Known = false;  // a procedure follows the wire; the marker shows
    double X = 0.0;      // mm from the machine's origin: the left tower (channels 1-2)
    double Y = 0.0;
    // The right tower (channels 3-4): where X, Y are but on a panel, or
    // after one tower was jogged alone.
    double RightX = 0.0;
    double RightY = 0.0;
    bool Hot = false;    // heat is switched on at the machine
    int HeatSent = 0;    // the heat last sent, in %
    bool operator==(const WireState&) const = default;
};

// The step a cut is at, for its progress display.
enum class CutPhase { Idle, Homing, WarmingUp, Cutting, Stopped, Returning };

// The cut's queue runs at the machine (the warm-up or the path).
inline bool Streaming(CutPhase phase) { return phase == CutPhase::WarmingUp || phase == CutPhase::Cutting; }

struct CutPanelState {
    bool TabShown = false;         // the cut tab is the current one: the editor's own controls hide
    bool ViewShown = false;        // the cut view is shown in place of the project view
    std::string ExpertOffsetText;  // the value of the Expert offset chosen
    std::string DurationText;      // the duration estimate
    bool AnimationRunning = false; // the settings that change the path are locked meanwhile

    // The validation panel.
    bool ValidationShown = false;
    bool Running = false;          // a cut runs: STOP replaces the panel's choices
    bool HeatLocked = true;        // the heat slider of the panel is locked
    bool HeatLockEnabled = true;   // the lock may be opened (once the wire cuts)
    std::string HeatDuringCutText; // the heat the slider shows
    std::string WarningText;       // what the machine is doing now
    bool WarningShown = false;

    // Progress of the run.
    CutPhase Phase = CutPhase::Idle;
    bool WarmUpShown = false;      // the warm-up bar
    int WarmUpPercent = 0;
    int Segment = 0;               // the segment being cut, 1-based; 0 before the first
    int SegmentCount = 0;
    double Progress = 0.0;         // 0..1 of the whole run, warm-up included
    double ElapsedSeconds = 0.0;
    double RemainingSeconds = 0.0;

    // The stop/resume panel.
    bool ResumeShown = false;
    std::string StopSegmentText;   // where the cut stopped, then how the return goes
    std::string StopReasonText;
    bool ReturnRunning = false;    // a return runs: its STOP replaces the choices
    bool ReturnBarShown = false;
    int ReturnPercent = 0;
    std::string StopHeatText;      // the heat the return will use

    bool operator==(const CutPanelState&) const = default;
};

struct ManualPanelState {
    bool Shown = false;            // the panel stands over the cut tab
    bool ControlFramesShown = false; // the jog and heat frames (manual control, not a procedure)

    int Arrow = 6;                 // the selected direction, 0 top left .. 7 bottom right
    bool GoSelected = false;       // a jog runs
    bool StopInFront = false;      // the GO/STOP pair offers STOP
    bool GoEnabled = true;
    // The towers the jog moves; one alone only where the machine drives
    // them apart (TowersApartEnabled).
    JogTowers Towers = JogTowers::Both;
    bool TowersApartEnabled = false;

    bool HeatOnSelected = false;   // heat is on
    bool OffInFront = false;       // the ON/OFF pair offers OFF
    std::string HeatText;          // the heat the slider shows
    bool WarmUpShown = false;
    int WarmUpValue = 0;           // seconds of the warm-up gone
    int WarmUpMaximum = 0;
    bool WarmUpTimerRunning = false;

    HomeOption Home = HomeOption::Cancel;
    bool HomeXEnabled = true;
    bool HomeYEnabled = true;
    bool HomeCancelEnabled = true;
    // What the chosen machine lacks is greyed, and its tooltip says why: a
    // label number, 0 for the control's own tooltip. HomeXEnabled and
    // HomeYEnabled stay false where the machine does not home.
    int HomingTip = 0;             // the homing options
    bool ParkEnabled = true;       // cmdPlierLePortique
    int ParkTip = 0;
    bool ResetSimulationShown = false;  // cmdReinitialiserSimulation: only a simulated machine has it

    std::string ProcedureText;     // the procedure that runs
    bool ProcedureShown = false;
    std::string WarningText;       // the wire's state (warming up, hot, seeking the switches...)
    bool WarningShown = false;
    bool WarningRed = false;
    std::string Warning2Text;      // "the wire moves"
    bool Warning2Shown = false;
    bool Warning2Red = false;

    bool operator==(const ManualPanelState&) const = default;
};

// Both panels and the wire, with the window's hook. Procedures call Publish
// after a change; the window's mapping reads the whole state.
struct PanelState {
    CutPanelState Cut;
    ManualPanelState Manual;
    WireState Wire;
    std::function<void()> Published;

    void Publish() const {
        if (Published) Published();
    }
};

} // namespace plz
