#include "panels/ManualControl.h"

#include "core/Messages.h"
#include "core/Numbers.h"

namespace plz {

namespace {

HomeOption OtherAxis(HomeOption axis) { return axis == HomeOption::X ? HomeOption::Y : HomeOption::X; }

// The warning line tells how a homing of one axis ended, unless it shows the
// heat; an empty text takes it away when the next jog or homing starts.
void ShowHomingResult(ManualPanelState& panel, const std::string& text) {
    if (panel.HeatOnSelected) return;
    panel.WarningText = text;
    panel.WarningRed = false;
    panel.WarningShown = !text.empty();
}

// What the panel keeps of how a machine's procedure ended.
ManualOutcome OutcomeOf(const MachineResult& result) {
    switch (result.End) {
    case MachineEnd::Done: return ManualOutcome::Done;
    case MachineEnd::Refused:
    case MachineEnd::SwitchTest: return ManualOutcome::Refused;
    case MachineEnd::Stopped:
    case MachineEnd::StoppedBeforeMotion: return result.StopButton ? ManualOutcome::StopButton : ManualOutcome::Stopped;
    case MachineEnd::Fault:
        if (result.Message == Msg::HomeLoopOpen) return ManualOutcome::HomeLoop;
        if (result.Message == Msg::LimitLoopOpen) return ManualOutcome::LimitLoop;
        return ManualOutcome::Stopped;  // the controller's error stopped it
    case MachineEnd::LinkLost: return ManualOutcome::LinkLost;
    case MachineEnd::Failed: return ManualOutcome::HomingFailed;
    }
    return ManualOutcome::None;
}

} // namespace

JogVector ArrowSteps(int arrow, int32_t x, int32_t y) {
    switch (arrow) {
    case 0: return {-x, +y};
    case 1: return {0, +y};
    case 2: return {+x, +y};
    case 3: return {-x, 0};
    case 4: return {+x, 0};
    case 5: return {-x, -y};
    case 6: return {0, -y};
    case 7: return {+x, -y};
    default: return {};
    }
}

ManualControl::ManualControl(MachineContext& machine, ManualLabelText labels)
    : m_(machine), labels_(std::move(labels)) {}

void ManualControl::Changed() {
    ShowCapabilities();
    m_.Panels.Publish();
}

void ManualControl::ShowMachine() { Changed(); }

// What the chosen machine lacks is greyed, with the reason for its tooltip.
void ManualControl::ShowCapabilities() {
    const CutterCapabilities can = Machine().Capabilities();
    ManualPanelState& panel = Panel();
    if (!can.Homing) {
        panel.HomingTip = can.HomingMissingLabel != 0 ? can.HomingMissingLabel : Lbl::HomingNotEnabled;
        panel.HomeXEnabled = false;
        panel.HomeYEnabled = false;
    } else {
        panel.HomingTip = can.HomesAxesApart ? 0 : Lbl::HomesAxesTogether;
        // A homing that runs keeps the other option greyed until its end.
        if (!HomingRunning) panel.HomeXEnabled = panel.HomeYEnabled = true;
    }
    panel.ParkEnabled = can.Folding;
    panel.ParkTip = can.Folding ? 0 : Lbl::NoParkingPlace;
    // One tower alone needs a machine that drives them apart; elsewhere the
    // choice goes back to both.
    panel.TowersApartEnabled = can.Axes.FourAxes();
    if (!panel.TowersApartEnabled) panel.Towers = JogTowers::Both;
    panel.ResetSimulationShown = can.Simulated;
}

// The simulated machine switched off and on again, whatever state a try left
// it in: at rest, cold, nothing stuck. Not while a procedure drives it.
void ManualControl::ResetSimulation() {
    if (!MachineFree() || !Panel().ResetSimulationShown) {
        Changed();
        return;
    }
    if (!Machine().ResetSimulation()) {
        LastOutcome = ManualOutcome::Refused;
        Changed();
        return;
    }
    JogRunning = false;
    HomingRunning = false;
    ManualPanelState& panel = Panel();
    panel.HeatOnSelected = false;
    panel.GoSelected = false;
    panel.StopInFront = false;
    HeatOffControls();
    panel.Home = HomeOption::Cancel;
    ShowCapabilities();
    panel.WarningText = Label(Lbl::SimulationRestarted);
    panel.WarningShown = true;
    LastOutcome = ManualOutcome::Done;
    Changed();
}

// A panel command meets the machine as every guarded command does; false
// when it must not start (the person has been told why).
bool ManualControl::Ready(bool checkSwitches) {
    const MachineResult ready = Machine().ReadyForPanel(checkSwitches);
    if (ready.Ok()) return true;
    if (ready.Message) ShowResult(ready);
    LastOutcome = ManualOutcome::Refused;
    return false;
}

void ManualControl::ShowResult(const MachineResult& result) {
    MessageRequest box;
    box.Number = result.Message;
    box.Icon = result.Icon;
    box.Suffix = result.Detail;
    Person().Show(box);
}

// False, with the message, when another procedure holds the machine.
bool ManualControl::MachineFree() {
    if (!m_.Gate.Running()) return true;
    LastOutcome = ManualOutcome::Refused;
    Person().ShowMessage(Msg::ProcedureRunning, MessageIcon::Information);
    return false;
}

void ManualControl::EnableGo() {
    // GO waits for the end of a warm-up and of a homing.
    if (!Panel().WarmUpTimerRunning && !HomingRunning) Panel().GoEnabled = true;
}

// --- Opening the panel ---

bool ManualControl::OpenManualControl() {
    if (!Ready(true)) {
        Changed();
        return false;
    }
    ManualPanelState& panel = Panel();
    panel.ControlFramesShown = true;
    panel.ProcedureShown = false;
    panel.WarningShown = false;
    panel.Warning2Shown = false;
    m_.Panels.Cut.ValidationShown = false;
    m_.Panels.Cut.ResumeShown = false;
    panel.Shown = true;
    Changed();
    return true;
}

// --- Jog ---

void ManualControl::GoClicked(int index) {
    if (index != 0) {
        StopJog();
        return;
    }
    if (Panel().GoSelected || JogRunning || HomingRunning || !MachineFree() || !Ready(false)) {
        Changed();
        return;
    }
    const ProcedureScope procedure(m_.Gate, Procedure::Jog);
    Operator& person = Person();
    // Asked before the panel says the wire moves: nothing does until the
    // person has said where it stands.
    if (const MachineResult known = Machine().WirePositionKnown(); !known.Ok())
        return EndJog(OutcomeOf(known), known);
    person.JogStop = false;
    m_.App.WireAtRest = false;
    ShowHomingResult(Panel(), "");
    ShowJogRunning();

    for (;;) {
        person.JogDirectionChanged = false;
        const JogVector way = ArrowSteps(Panel().Arrow, 1, 1);
        const MachineResult jogged = Machine().Jog(way.Dx, way.Dy, m_.App.CutSpeed, Panel().Towers);
        const bool quietStop = jogged.End == MachineEnd::Stopped && !jogged.StopButton && jogged.Message == 0;
        if (!jogged.Ok() && !quietStop) return EndJog(OutcomeOf(jogged), jogged);
        // STOP ends the jog without a word; so does the edge of the travel.
        if (quietStop || person.JogStop) return JogEnded(ManualOutcome::Stopped);
        if (!person.JogDirectionChanged) return JogEnded(ManualOutcome::Done);
        // Stopped for a new direction: the next move goes the way selected now.
    }
}

void ManualControl::TowersChosen(JogTowers towers) {
    // Not while a jog runs: it keeps the towers it started with.
    if (!JogRunning && !Panel().GoSelected)
        Panel().Towers = Panel().TowersApartEnabled ? towers : JogTowers::Both;
    Changed();
}

void ManualControl::StopJog() {
    if (!Panel().GoSelected) {
        Changed();
        return;
    }
    Panel().GoSelected = false;
    Panel().ProcedureShown = false;
    Person().JogStop = true;
    Changed();
}

// The end of a jog without a message: the wire stands where it stopped, the
// heat stays as it is.
void ManualControl::JogEnded(ManualOutcome outcome) {
    JogRunning = false;
    Panel().GoSelected = false;
    Panel().ProcedureShown = false;
    Panel().Warning2Shown = false;
    Panel().Warning2Red = false;
    Panel().StopInFront = false;
    LastOutcome = outcome;
    FollowHeat();
    Changed();
}

// The end of a jog that the machine stopped: the heat goes off, and the
// panel says why.
void ManualControl::EndJog(ManualOutcome outcome, const MachineResult& why) {
    JogRunning = false;
    // A lost link has been reported already; its heat cannot be switched off
    // any better by trying again now.
    if (Panel().HeatOnSelected) HeatOff(outcome != ManualOutcome::LinkLost);
    if (Panel().GoSelected) StopJog();
    Panel().WarningShown = false;
    Panel().Warning2Shown = false;
    Panel().ProcedureShown = false;
    Panel().WarningText = "";
    Panel().WarningRed = false;
    Panel().Warning2Red = false;
    Panel().OffInFront = false;
    Panel().StopInFront = false;
    LastOutcome = outcome;
    Changed();
    if (why.Message != 0) ShowResult(why);
}

void ManualControl::ArrowClicked(int arrow) {
    if (arrow < 0 || arrow > 7 || arrow == Panel().Arrow) {
        Changed();
        return;
    }
    Panel().Arrow = arrow;
    if (Panel().GoSelected) Person().JogDirectionChanged = true;
    Changed();
}

// --- Heat ---

void ManualControl::HeatClicked(int index) {
    if (index == 0) HeatOn();
    else HeatOff(true);
}

void ManualControl::HeatOn() {
    if (Panel().HeatOnSelected || !Ready(false)) {
        Changed();
        return;
    }
    Panel().HeatOnSelected = true;
    Changed();
    if (Panel().GoSelected) StopJog();
    if (Panel().Home != HomeOption::Cancel) SelectCancelHome(true);
    Panel().GoEnabled = false;
    WarmUpSeconds = static_cast<int16_t>(Machine().WarmUpSeconds(m_.App.CutHeat));
    Panel().WarmUpMaximum = WarmUpSeconds;
    Panel().WarmUpValue = 0;
    Panel().WarmUpShown = true;
    Panel().WarningText = Label(Lbl::WarmingUp);
    Panel().WarningRed = true;
    Panel().WarningShown = true;
    Changed();
    const MachineResult heated = Machine().Heat(true, m_.App.CutHeat);
    if (!heated.Ok()) {
        // Never confirmed: the panel shows the heat off, and why.
        Panel().HeatOnSelected = false;
        HeatOffControls();
        LastOutcome = OutcomeOf(heated);
        Changed();
        if (heated.Message) ShowResult(heated);
        return;
    }
    Panel().WarmUpTimerRunning = true;
    Panel().OffInFront = true;
    Changed();
}

void ManualControl::HeatOff(bool retryLink) {
    if (!Panel().HeatOnSelected) {
        Changed();
        return;
    }
    Panel().HeatOnSelected = false;
    MachineResult off;
    // A link lost earlier gets a fresh try: switching the heat off matters most.
    if (retryLink) off = Machine().Heat(false, 0.0f);
    HeatOffControls();
    Changed();
    if (!off.Ok() && off.Message) ShowResult(off);
    // A heat the machine still holds stays offered to be switched off.
    FollowHeat();
}

void ManualControl::HeatOffControls() {
    Panel().WarmUpTimerRunning = false;
    EnableGo();
    Panel().WarmUpShown = false;
    Panel().WarningShown = false;
    Panel().WarningText = "";
    Panel().WarningRed = false;
    Panel().OffInFront = false;
}

// The ON/OFF pair shows the heat the machine holds: a command it refused, or
// a reset that took the heat away, changes what the pair offers.
void ManualControl::FollowHeat() {
    const bool hot = m_.Panels.Wire.Hot;
    ManualPanelState& panel = Panel();
    if (panel.HeatOnSelected && !hot) {
        panel.HeatOnSelected = false;
        HeatOffControls();
    } else if (!panel.HeatOnSelected && hot && Machine().State() != CutterState::Lost) {
        // Still on at the machine: OFF stays offered, without a new warm-up.
        panel.HeatOnSelected = true;
        panel.OffInFront = true;
        panel.WarningText = Label(Lbl::WireHot);
        panel.WarningRed = true;
        panel.WarningShown = true;
    } else {
        return;
    }
    Changed();
}

bool ManualControl::HeatSliderChanged(int value, bool cutViewVisible) {
    if (!cutViewVisible) return false;
    m_.App.CutHeat = static_cast<float>(value);
    Panel().HeatText = std::to_string(RoundHalfEven(m_.App.CutHeat)) + " %";
    Panel().WarmUpMaximum = Machine().WarmUpSeconds(m_.App.CutHeat);
    if (Panel().HeatOnSelected) {
        const MachineResult changed = Machine().Heat(true, m_.App.CutHeat);
        FollowHeat();
        Changed();
        if (!changed.Ok() && changed.Message) ShowResult(changed);
        return true;
    }
    Changed();
    return true;
}

void ManualControl::WarmUpTick() {
    if (!Panel().WarmUpTimerRunning) return;
    if (Panel().WarmUpValue < Panel().WarmUpMaximum) {
        const MachineResult held = Machine().WatchHeat();
        if (held.End == MachineEnd::LinkLost) {
            HeatOff(false);
            return;
        }
        if (!held.Ok()) {
            // The machine has dropped the heat itself.
            HeatOff(true);
            return;
        }
        ++Panel().WarmUpValue;
        Changed();
        return;
    }
    Panel().WarningText = Label(Lbl::WireHot);
    Panel().WarmUpShown = false;
    Panel().WarmUpTimerRunning = false;
    EnableGo();
    Changed();
}

// --- Homing of one axis ---

// The homing option of the other axis may not start while one homes; where
// the machine does not home, neither may start at all.
void ManualControl::EnableHomeOption(HomeOption axis, bool enabled) {
    enabled = enabled && Machine().Capabilities().Homing;
    if (axis == HomeOption::X) Panel().HomeXEnabled = enabled;
    if (axis == HomeOption::Y) Panel().HomeYEnabled = enabled;
}

void ManualControl::HomeClicked(HomeOption axis) {
    if (axis == HomeOption::Cancel) {
        CancelHomeClicked();
        return;
    }
    const CutterCapabilities can = Machine().Capabilities();
    // One homing at a time: a click while one runs changes nothing. A machine
    // that does not home has its options greyed.
    if (HomingRunning || Panel().Home == axis || !can.Homing || !MachineFree()) {
        if (!can.Homing) LastOutcome = ManualOutcome::Refused;
        Changed();
        return;
    }
    const ProcedureScope procedure(m_.Gate, Procedure::Homing);
    Operator& person = Person();
    Panel().Home = axis;
    EnableHomeOption(OtherAxis(axis), false);
    if (Panel().GoSelected) {
        StopJog();
        Panel().StopInFront = false;
    }
    Panel().GoEnabled = false;
    HomingRunning = true;
    Changed();
    if (!Ready(true)) {
        RestoreHoming(axis);
        return;
    }
    ShowHomingResult(Panel(), "");
    // A machine that homes its axes together says so rather than name one.
    ShowWireMoving(!can.HomesAxesApart      ? Lbl::CutHoming
                   : axis == HomeOption::X ? Lbl::HomingHorizontal
                                           : Lbl::HomingVertical);
    person.StopRequested = false;
    person.HomingCancelled = false;
    m_.App.WireAtRest = false;

    const MachineResult homed = Machine().HomeAxis(axis, m_.App.CutSpeed);
    LastOutcome = OutcomeOf(homed);
    switch (homed.End) {
    case MachineEnd::Done:
        RestoreHoming(axis);
        // A homing from near the switch is over in a blink: the panel says it happened.
        ShowHomingResult(Panel(),
                         Label(axis == HomeOption::X ? Lbl::HorizontalOriginReached : Lbl::VerticalOriginReached));
        Changed();
        return;
    case MachineEnd::Stopped:
        // STOP or the machine's button: the heat goes off and the panel says
        // so. A cancelled homing only ends.
        if (homed.Message != 0) {
            if (Panel().HeatOnSelected) HeatOff(true);
            ShowResult(homed);
        }
        FollowHeat();
        RestoreHoming(axis);
        return;
    case MachineEnd::Fault:
        ShowResult(homed);
        FollowHeat();
        RestoreHoming(axis);
        Panel().WarningShown = false;
        Changed();
        return;
    default:
        // Refused, failed or lost: the machine has said why.
        if (homed.Message != 0) ShowResult(homed);
        RestoreHoming(axis);
        return;
    }
}

void ManualControl::RestoreHoming(HomeOption axis) {
    HomingRunning = false;
    EnableHomeOption(OtherAxis(axis), true);
    SelectCancelHome(false);
    Panel().Warning2Shown = false;
    Panel().Warning2Red = false;
    EnableGo();
    Changed();
}

void ManualControl::CancelHomeClicked() { SelectCancelHome(true); }

// Selecting optAnnulerHome. Only a cancel of a homing that runs raises
// HomingCancelled: a flag left standing would stop the first move of the next
// return, parking or cut at once, without a word.
void ManualControl::SelectCancelHome(bool cancelsRunningHoming) {
    if (Panel().Home == HomeOption::Cancel) {
        Changed();
        return;
    }
    Operator& person = Person();
    Panel().Home = HomeOption::Cancel;
    Panel().ProcedureShown = false;
    if (cancelsRunningHoming && HomingRunning) person.HomingCancelled = true;
    EnableHomeOption(HomeOption::X, true);
    EnableHomeOption(HomeOption::Y, true);
    Changed();
}

// --- Return to the origin and parking ---

// The procedure line names what moves the wire; the red line says it moves.
void ManualControl::ShowWireMoving(int procedureLabel) {
    Panel().ProcedureText = Label(procedureLabel);
    Panel().ProcedureShown = true;
    Panel().Warning2Text = Label(Lbl::WireMoving);
    Panel().Warning2Red = true;
    Panel().Warning2Shown = true;
    Changed();
}

void ManualControl::ShowJogRunning() {
    Panel().GoSelected = true;
    Panel().StopInFront = true;
    JogRunning = true;
    ShowWireMoving(Lbl::Jogging);
}

void ManualControl::ShowProcedurePanel(int procedureLabel) {
    ManualPanelState& panel = Panel();
    panel.ProcedureText = Label(procedureLabel);
    panel.ProcedureShown = true;
    m_.Panels.Cut.ValidationShown = false;
    m_.Panels.Cut.ResumeShown = false;
    panel.WarningShown = false;
    panel.Warning2Shown = false;
    panel.WarningRed = false;
    panel.Warning2Red = false;
    panel.ControlFramesShown = false;
    panel.Shown = true;
    Changed();
}

void ManualControl::ShowRestStep(RestStep step) {
    const int label = step == RestStep::SeekingSwitches ? Lbl::SeekingSwitches
                      : step == RestStep::ToRest        ? Lbl::OffsetToRest
                                                        : Lbl::MovingToParking;
    Panel().WarningText = Label(label);
    Panel().WarningShown = true;
    Changed();
}

void ManualControl::ReturnToOrigin() { MoveToRest(false, false); }

void ManualControl::Park() {
    const bool closing = m_.App.QuitAfterParking;
    // The flag belongs to this one parking, whatever becomes of it.
    m_.App.QuitAfterParking = false;
    MoveToRest(true, closing);
}

// The return and the parking: the machine homes where it homes and brings the
// wire to rest, or to its parking place. Only a parking leaves the wire where
// it may rest when the program ends; the close sequence asks its own question.
void ManualControl::MoveToRest(bool parking, bool closing) {
    if (!MachineFree() || !Ready(true)) {
        Changed();
        return;
    }
    const ProcedureScope procedure(m_.Gate, Procedure::MoveToRest);
    Operator& person = Person();
    ShowProcedurePanel(parking ? Lbl::PreparingParking : Lbl::ReturnToRest);
    const int question = parking ? Msg::ParkingQuestion : Msg::ReturnQuestion;
    if (!closing && person.ShowMessage(question, MessageIcon::None, MessageButtons::YesNo) != MessageAnswer::Yes) {
        LastOutcome = ManualOutcome::Declined;
    } else {
        // Until this move ends well the wire is not where it may rest.
        m_.App.WireAtRest = false;
        person.StopRequested = false;
        person.HomingCancelled = false;
        const MachineResult moved = Machine().MoveToRest(parking, m_.App.CutSpeed,
                                                         [this](RestStep step) { ShowRestStep(step); });
        LastOutcome = OutcomeOf(moved);
        if (moved.Ok()) {
            Panel().WarningText = Label(parking ? Lbl::Parked : Lbl::AtRest);
            Changed();
            person.ShowMessage(parking ? Msg::Parked : Msg::AtRest, MessageIcon::Information);
            m_.App.WireAtRest = parking;
        } else if (moved.Message != 0) {
            ShowResult(moved);
        }
    }
    Panel().Shown = false;
    Changed();
}

// --- Quit ---

void ManualControl::QuitClicked() {
    Operator& person = Person();
    if (!Panel().ControlFramesShown) {
        // A return or a parking runs: its move stops and it reports Msg::Cancelled.
        person.StopRequested = true;
        return;
    }
    if (Panel().GoSelected) StopJog();
    if (Panel().HeatOnSelected) HeatOff(true);
    // Nothing goes on moving behind a closed panel.
    if (HomingRunning) SelectCancelHome(true);
    ArrowClicked(6);
    Panel().Shown = false;
    Panel().ControlFramesShown = false;
    Changed();
}

} // namespace plz
