#pragma once
// Everything the machine procedures share for one run of the program: the
// link, the clock, the person at the machine, the calibration, the packet
// buffer, the acceleration table and the planned queue. The window keeps one.
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Labels.h"
#include "core/Messages.h"
#include "core/Project.h"
#include "machine/interpolator/Bursts.h"
#include "machine/sim/Clock.h"
#include "machine/grbl/GrblConnection.h"
#include "machine/interpolator/InterpolatorLink.h"
#include "machine/Operator.h"
#include "machine/interpolator/Packets.h"
#include "machine/PanelState.h"
#include "machine/ProcedureGate.h"
#include "machine/WireTracker.h"
#include "settings/MachineType.h"

namespace plz {

class Cutter;

class MachineContext {
public:
    MachineContext(AppState& app, InterpolatorLink& link, Clock& clock, Operator& person);
    ~MachineContext();

    // The chosen machine, the one the cut tab, the manual panel and the close
    // sequence drive: the interpolator on Link, or the G-code machine chosen.
    Cutter& Machine();
    const Cutter& Machine() const { return const_cast<MachineContext*>(this)->Machine(); }
    // Chooses the G-code machine (none: the interpolator). A different port
    // drops the link to the one before.
    void ChooseGcodeMachine(std::optional<GcodeMachine> machine);
    const std::optional<GcodeMachine>& ChosenGcodeMachine() const { return Grbl.Chosen; }
    // The interpolator behind Link is the simulator (no real machine).
    bool Simulated = false;

    AppState& App;            // InterpolatorReady, CutSpeed, MachineTypeName live here
    InterpolatorLink* Link;   // the link of the run; may be replaced before a procedure starts
    Clock* Time;
    Operator* Person;
    // One procedure at a time on this machine, and its stop token.
    ProcedureGate Gate;

    MachineType Type;
    // The interpolator's distance between its towers (mm), from the settings
    // of its machine type (ReadTowerDistance): the calibration has none.
    float TowerDistance = DefaultTowerDistance;
    RampTable Ramp;
    CommandBuffer Buffer{};
    int32_t LastLinkResult = 0;
    int32_t MoveTicks = 0;       // ticks of the latest planned move
    int32_t RemainingTicks = 0;  // ticks still to run, from the latest reply read for it
    std::vector<StepPoint> StepPath;
    std::vector<MoveRecord> BurstRecords;
    std::string SupportEmail = "support@plenzor-software.fr";
    // What the cut tab and the manual panel show; the window maps it onto
    // its widgets each time a procedure publishes it.
    PanelState Panels;
    // Where the wire is, followed through every exchange; Panels.Wire shows it.
    WireTracker Tracker;
    // The link to the G-code machine chosen, kept open between procedures.
    GrblConnection Grbl;

    // The label texts of the language in use, for what procedures say.
    LabelText Labels;

    // How long exchanges may keep failing, or a Power command stay
    // unconfirmed, before the running procedure gives up.
    double LinkLossSeconds = 2.0;

    // Loads the calibration of App.MachineTypeName and the acceleration table.
    // A known type also resets the wire speed to 4.0 mm/s. False for a name
    // without a calibration (the record then stays as it was).
    bool LoadMachineType();

    // One exchange of Buffer; stores and returns the status. Failures are
    // watched: past LinkLossSeconds of nothing but failures the link counts as
    // lost (see LinkLost).
    int32_t Exchange();

    // True once the link was found lost during the current procedure: the
    // procedure must end. The loss has been reported by then
    // (Msg::HeatNotSwitchedOff, the machine marked not ready).
    bool LinkLost() const { return linkLost_; }
    // Forgets a loss and any failures so far; a guarded command starts with it.
    void ResetLinkWatch();
    // Reports the loss now (used by waits that cannot complete, like a Power
    // command never confirmed). Reports once per procedure.
    void ReportLinkLost();

    // A Power on was sent and no Power off has been confirmed since: the
    // heat may be on, whatever the panels last showed.
    bool HeatMayBeOn = false;

    // Reply fields.
    uint8_t ReplyStatus() const { return Buffer[12]; }
    int32_t ReplyRecord() const { return static_cast<int32_t>(ReadLe(Buffer, 4, 3)); }
    int32_t ReplyRemainingTicks() const { return static_cast<int32_t>(ReadLe(Buffer, 13, 4)); }

    // The text of a support-error box: the fixed text, then the address.
    std::string SupportText(std::string_view text) const { return std::string(text) + SupportEmail; }

    // A homing found the switches of an axis ("X", "Y" or "XetY"): the wire
    // stands there, whatever was estimated on the way.
    void WireAtHomeSwitches(std::string_view axes);

private:
    std::unique_ptr<Cutter> cutter_;
    bool cutterReadsGcode_ = false;
    // Panels.Wire from the tracker, published when its readout (0.1 mm) changes.
    void ShowWire();
    long shownX_ = 0;
    long shownY_ = 0;
    long shownRightX_ = 0;
    long shownRightY_ = 0;
    bool failing_ = false;
    double failingSince_ = 0.0;
    bool linkLost_ = false;
    std::time_t lastAnswer_ = 0;  // time of day of the last exchange that went through
};

// Clears the buffer, puts letter, p1 and p2 in bytes 1 to 3 and exchanges it.
int32_t SendShortCommand(MachineContext& m, uint8_t letter, uint8_t p1, uint8_t p2);

// Sends one move record as a Data packet; returns the status.
int32_t SendRecord(MachineContext& m, const MoveRecord& record);

// Repeats Power until the reply's byte 2 shows the requested state (and, when
// waitForOutput, byte 4 the requested output). Gives up after LinkLossSeconds
// of failing or unconfirmed exchanges: the loss is then reported and the result
// is false.
bool SendPowerUntilConfirmed(MachineContext& m, bool on, uint8_t output, bool waitForOutput = false);

// Repeats Stop until the reply's byte 2 shows the motion over, within the same bound.
bool SendStopUntilConfirmed(MachineContext& m);

// The queue of a cut: fills m.StepPath and m.BurstRecords; -1 on failure, and
// then the queue is left empty so nothing half-planned can be streamed. A
// panel gives its right tower and segment times (see plz::PrepareCutBursts).
float PrepareCutBursts(MachineContext& m, const std::vector<SequencePoint>& wire, int16_t warmUpSeconds,
                       int heatPercent, const std::vector<SequencePoint>& rightTower = {},
                       const std::vector<double>& segmentSeconds = {});

} // namespace plz
