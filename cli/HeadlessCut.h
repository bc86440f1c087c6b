#pragma once
// The command line's cut: the simulated interpolator of a model on a virtual
// clock, the G-code machine named on its serial port in real time, or the
// simulated GRBL machine the window offers, on the virtual clock; a
// person who answers Yes to every question and remembers what was shown; and
// a cut session over them. plan, cut and export --format gcode
// plan and run cuts with it; the fuzz target of machine replies drives it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Project.h"
#include "panels/CutSession.h"
#include "machine/sim/Clock.h"
#include "machine/MachineContext.h"
#include "machine/sim/GrblSimulator.h"
#include "machine/sim/SimulatedInterpolator.h"

namespace plz {

class HeadlessOperator : public Operator {
public:
    std::vector<int> Messages;        // numbers shown; 0 for a box with a fixed text
    std::vector<std::string> Texts;   // the fixed texts of those boxes
    std::vector<std::string> Details; // what boxes said below their text (which port, which code)
    std::function<void(HeadlessOperator&)> OnPump;
    // Raised from outside (Ctrl-C): the running procedure is asked to stop
    // through the machine's gate, and stops at its next poll.
    const volatile int* Interrupt = nullptr;
    ProcedureGate* Gate = nullptr;

    MessageAnswer Show(const MessageRequest& box) override;
    void ShowCuttingDisabled() override { Messages.push_back(-1); }
    void Pump() override {
        if (Interrupt && *Interrupt) {
            if (Gate) Gate->RequestStop(StopReason::Interrupt);
            else StopRequested = true;
        }
        if (OnPump) OnPump(*this);
    }
};

struct CutSettings {
    std::string Machine = MachineTypeV12;
    std::string Mode = "Normal";
    float Heat = 65.0f;
    float Speed = 4.0f;
    std::optional<int> Entry;  // else the project's choice
    std::optional<int> Exit;
    // One of the offsets the Normal buttons offer, or any of -3 to 3 mm in
    // Expert mode; else the project's own offset (none: 0).
    std::optional<float> Offset;
    std::optional<PieceLinks> Links;  // else the project's choice
    std::optional<GcodeMachine> Gcode;  // plan for this G-code machine instead
    std::string Material;      // the material named, if any
    float TowerDistance = DefaultTowerDistance;  // the machine type's, from the settings
    float Towers = 0.0f;       // --towers: the distance between the towers over the machine's; 0 none
};

class HeadlessCut {
public:
    // False in Valid() when the machine type has no calibration.
    HeadlessCut(const CutSettings& settings, LabelText labels);

    bool Valid() const { return valid_; }
    // Plans the cut with the offset asked for and hands the plan to the
    // session, whose validation panel then shows it. True when it is ready.
    bool Plan(const Project& project);
    // Launches the prepared cut: homing, warm-up, streaming.
    void Run() { Session->LancerDecoupe(); }

    CutPlan Planned;  // the plan the session was given
    AppState App;
    VirtualClock Clock;  // the simulated interpolator's, and the simulated GRBL board's
    WallClock Wall;      // a real port's
    // Behind the simulated GRBL machine's port, built as that machine, once opened.
    std::unique_ptr<GrblSimulator> GrblBoard;
    MachineType Type;
    std::unique_ptr<SimulatedInterpolator> Machine;
    HeadlessOperator Person;
    std::unique_ptr<MachineContext> Context;
    std::unique_ptr<CutSession> Session;

private:
    CutSettings settings_;
    bool valid_ = false;
};

// The button of the mode's offset group whose value is d, or -1.
int OffsetButtonFor(float d, std::string_view mode);

} // namespace plz
