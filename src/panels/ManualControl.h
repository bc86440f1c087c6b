#pragma once
// Driving the wire by hand outside a cut: the manual control panel (jog in
// eight directions, heat on and off with its warm-up, homing of one axis,
// homing stop, Quit), the return to the origin and the parking.
//
// Every handler runs on the window's thread and, while it polls the machine,
// lets pending events run through the Operator; the panel's other buttons then
// call their handlers in between and only set flags or change selections,
// which the running procedure reads at its next poll. Everything the panel
// shows is the ManualPanelState of the machine's panel state, published after
// every change.
//
// The procedures are written once, over the chosen machine (MachineContext::
// Machine): the machine moves the wire and heats it; this decides what the
// panel shows and says from what the machine reports, and greys what the
// machine cannot do.
#include <cstdint>
#include <functional>
#include <string>

#include "core/Labels.h"
#include "machine/Cutter.h"
#include "machine/MachineContext.h"

namespace plz {

using ManualLabelText = std::function<std::string(int number)>;

// How the latest jog, homing, return or parking ended (for tests and logs).
enum class ManualOutcome {
    None,
    Refused,      // the guard or the switch check stopped it before any move
    Declined,     // the person answered No
    Stopped,      // STOP, Quit or a cancelled homing
    StopButton,   // the machine's STOP push-button
    HomeLoop,     // Msg::HomeLoopOpen
    LimitLoop,    // Msg::LimitLoopOpen
    HomingFailed, // HomeAxes ended with another result than 1 (it reported)
    LinkLost,     // Msg::HeatNotSwitchedOff
    Done,         // the move ran to its end (homed, at rest, parked)
};

struct JogVector {
    int32_t Dx = 0;
    int32_t Dy = 0;
};
// Signed steps of an arrow (0 top left, 1 top, 2 top right, 3 left, 4 right,
// 5 bottom left, 6 bottom, 7 bottom right); X grows to the right, Y upwards.
JogVector ArrowSteps(int arrow, int32_t stepsX, int32_t stepsY);

class ManualControl {
public:
    ManualControl(MachineContext& machine, ManualLabelText labels);

    // What the panel shows lives in the machine's panel state.
    ManualPanelState& Panel() { return m_.Panels.Manual; }
    const ManualPanelState& Panel() const { return m_.Panels.Manual; }

    // --- State of the procedures ---
    int16_t WarmUpSeconds = 0;
    bool JogRunning = false;
    bool HomingRunning = false;
    ManualOutcome LastOutcome = ManualOutcome::None;

    // --- Handlers ---
    // cmdDeplacementsManuels: false when the guard or the switch check refused.
    bool OpenManualControl();
    // optGoManuel: 0 starts a jog that runs until it ends; 1 stops it.
    void GoClicked(int index);
    void ArrowClicked(int arrow);
    // The towers the next jog moves: both, or one alone to square the wire
    // (where the machine drives them apart; Panel().Towers says the choice).
    void TowersChosen(JogTowers towers);
    // optChauffe: 0 heat on with the warm-up, 1 heat off.
    void HeatClicked(int index);
    // hscChauffeFilManuel changed; acted on only while the cut view is shown.
    bool HeatSliderChanged(int value, bool cutViewVisible);
    // TimerTempoChauffeManu, every second while it runs.
    void WarmUpTick();
    // optHomeX / optHomeY: homing of one axis with its offset move.
    void HomeClicked(HomeOption axis);
    // optAnnulerHome clicked by the person.
    void CancelHomeClicked();
    // cmdRetourOrigine.
    void ReturnToOrigin();
    // cmdPlierLePortique (also pressed by the close sequence with QuitAfterParking set).
    void Park();
    // cmdReinitialiserSimulation: the simulated machine restarted.
    void ResetSimulation();
    // cmdAnnulerFil.
    void QuitClicked();

    // Another machine was chosen: the panel greys what it lacks.
    void ShowMachine();

private:
    bool MachineFree();
    Operator& Person() { return *m_.Person; }
    Cutter& Machine() { return m_.Machine(); }
    std::string Label(int number) const { return labels_ ? labels_(number) : std::string(); }
    void Changed();
    void ShowCapabilities();
    bool Ready(bool checkSwitches);
    void ShowResult(const MachineResult& result);
    void StopJog();
    void JogEnded(ManualOutcome outcome);
    void EndJog(ManualOutcome outcome, const MachineResult& why);
    void HeatOn();
    void HeatOff(bool retryLink);
    void HeatOffControls();
    void FollowHeat();
    void EnableHomeOption(HomeOption axis, bool enabled);
    void SelectCancelHome(bool cancelsRunningHoming);
    void RestoreHoming(HomeOption axis);
    void EnableGo();
    void ShowProcedurePanel(int procedureLabel);
    void ShowWireMoving(int procedureLabel);
    void ShowJogRunning();
    void ShowRestStep(RestStep step);
    void MoveToRest(bool parking, bool closing);

    MachineContext& m_;
    ManualLabelText labels_;
};

} // namespace plz
