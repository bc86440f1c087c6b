#include "machine/ManualControl.h"

#include <cstdlib>
#include <limits>

#include "core/Messages.h"
#include "core/Numbers.h"
#include "machine/interpolator/Initialisation.h"
#include "machine/interpolator/Moves.h"

namespace plz {

namespace {

constexpr double JogBurstMm = 6000.0;
constexpr double ParkingShiftMm = 150.0;

int32_t ClampToInt32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The homing option of the other axis may not start while one homes.
void EnableHomeOption(ManualPanelState& panel, HomeOption axis, bool enabled) {
    if (axis == HomeOption::X) panel.HomeXEnabled = enabled;
    if (axis == HomeOption::Y) panel.HomeYEnabled = enabled;
}

HomeOption OtherAxis(HomeOption axis) { return axis == HomeOption::X ? HomeOption::Y : HomeOption::X; }

// The warning line tells how a homing of one axis ended, unless it shows the
// heat; an empty text takes it away when the next jog or homing starts.
void ShowHomingResult(ManualPanelState& panel, const std::string& text) {
    if (panel.HeatOnSelected) return;
    panel.WarningText = text;
    panel.WarningRed = false;
    panel.WarningShown = !text.empty();
}

} // namespace

int32_t JogSteps(const MachineType& type, int axis) { return ClampToInt32(type.MmToSteps(axis, JogBurstMm)); }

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

MoveRecord PlanJogBurst(const MachineType& type, const RampTable& ramp, float speed, int32_t dx, int32_t dy) {
    MoveRecord record = CalculSalveData(type, ramp, speed, speed, speed, dx, dy, dx, dy);
    // A record counts its ticks in 32 bits: 6000 mm at 0.1 mm/s do not fit.
    // Half the length is still hours of motion, and the jog plans the next
    // burst when one runs out.
    while (record.Status == RecordCalculationError && (std::abs(dx) > 1 || std::abs(dy) > 1)) {
        dx /= 2;
        dy /= 2;
        record = CalculSalveData(type, ramp, speed, speed, speed, dx, dy, dx, dy);
    }
    return record;
}

ManualControl::ManualControl(MachineContext& machine, ManualLabelText labels)
    : m_(machine), labels_(std::move(labels)) {}

void ManualControl::Changed() { m_.Panels.Publish(); }

// A panel command meets the machine as every guarded command does; after a
// lost link this also configures the machine again before anything moves.
bool ManualControl::LinkReady() {
    if (GrblActive()) return GrblReady() != nullptr;
    return EnsureInterpolatorReady(m_);
}

void ManualControl::SendHeatOnce() {
    SendShortCommand(m_, CmdPower, 1, HeatOutput(m_.Type, m_.App.CutHeat));
}

void ManualControl::EnableGo() {
    // GO waits for the end of a warm-up and of a homing.
    if (!Panel().WarmUpTimerRunning && !HomingRunning) Panel().GoEnabled = true;
}

// --- Opening the panel ---

bool ManualControl::OpenManualControl() {
    if (GrblActive() ? !GrblReady() : (!EnsureInterpolatorReady(m_) || SwitchCheck(m_) != 1)) {
        LastOutcome = ManualOutcome::Refused;
        return false;
    }
    JogStepsX = JogSteps(m_.Type, 1);
    JogStepsY = JogSteps(m_.Type, 2);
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
    if (Panel().GoSelected || JogRunning || HomingRunning) {
        Changed();
        return;
    }
    if (GrblActive()) return GrblGo();
    if (!LinkReady()) {
        LastOutcome = ManualOutcome::Refused;
        Changed();
        return;
    }
    Operator& person = Person();
    person.JogStop = false;
    m_.App.WireAtRest = false;
    ShowHomingResult(Panel(), "");
    ShowJogRunning();

    for (;;) {
        person.JogDirectionChanged = false;
        const JogVector steps = ArrowSteps(Panel().Arrow, JogStepsX, JogStepsY);
        const MoveRecord record = PlanJogBurst(m_.Type, m_.Ramp, m_.App.CutSpeed, steps.Dx, steps.Dy);
        if (record.Status != RecordPlanned) {
            // No speed to move at: nothing would ever move.
            EndJog(ManualOutcome::Refused, 0);
            return;
        }
        SendShortCommand(m_, CmdBuffer, QueueEmpty, 0);
        SendShortCommand(m_, CmdBuffer, QueueOpen, 0);
        SendRecord(m_, record);
        m_.MoveTicks = ClampToInt32(record.Ticks);
        SendShortCommand(m_, CmdData, RecordEnd, 0);
        SendShortCommand(m_, CmdBuffer, QueueStart, 0);

        while (!m_.LinkLost()) {
            person.Pump();
            if (person.JogStop) {
                SendShortCommand(m_, CmdStop, 0, 0);
                // Stop also cuts the heat on the machine.
                if (Panel().HeatOnSelected) SendHeatOnce();
                Panel().Warning2Shown = false;
                Panel().Warning2Red = false;
                Panel().StopInFront = false;
                JogRunning = false;
                LastOutcome = ManualOutcome::Stopped;
                Changed();
                return;
            }
            if (person.JogDirectionChanged) {
                SendShortCommand(m_, CmdStop, 0, 0);
                if (Panel().HeatOnSelected) SendHeatOnce();
            }
            const int32_t status = SendShortCommand(m_, CmdInformation, 0, 0);
            if (status == LinkDone && (m_.Buffer[12] & MotionOver) != 0) break;
        }
        if (m_.LinkLost()) {
            EndJog(ManualOutcome::LinkLost, 0);
            return;
        }
        const uint8_t motion = m_.Buffer[12];
        if (motion & MotionStopButton) {
            EndJog(ManualOutcome::StopButton, Msg::MachineStopButton);
            return;
        }
        if (motion & MotionHomeLoopOpened) {
            EndJog(ManualOutcome::HomeLoop, Msg::HomeLoopOpen);
            return;
        }
        if (motion & MotionLimitLoopOpened) {
            EndJog(ManualOutcome::LimitLoop, Msg::LimitLoopOpen);
            return;
        }
        // Stopped for a new direction, or the burst ran its length: the next
        // burst goes the way selected now.
    }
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

void ManualControl::EndJog(ManualOutcome outcome, int message) {
    Operator& person = Person();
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
    if (message != 0) person.ShowMessage(message, MessageIcon::Error);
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
    if (Panel().HeatOnSelected || !LinkReady()) {
        Changed();
        return;
    }
    Panel().HeatOnSelected = true;
    Changed();
    if (Panel().GoSelected) StopJog();
    if (Panel().Home != HomeOption::Cancel) SelectCancelHome(true);
    Panel().GoEnabled = false;
    WarmUpSeconds = WarmUpTime(m_.App.MachineTypeName, m_.App.CutHeat);
    Panel().WarmUpMaximum = WarmUpSeconds;
    Panel().WarmUpValue = 0;
    Panel().WarmUpShown = true;
    Panel().WarningText = Label(Lbl::WarmingUp);
    Panel().WarningRed = true;
    Panel().WarningShown = true;
    Changed();
    if (GrblActive() ? !GrblHeat(true) : !SendPowerUntilConfirmed(m_, true, HeatOutput(m_.Type, m_.App.CutHeat))) {
        // Never confirmed: the loss has been reported; the panel shows the heat off.
        Panel().HeatOnSelected = false;
        HeatOffControls();
        LastOutcome = ManualOutcome::LinkLost;
        Changed();
        return;
    }
    Panel().WarmUpTimerRunning = true;
    Panel().OffInFront = true;
    m_.Panels.Wire.Hot = true;
    m_.Panels.Wire.HeatSent = static_cast<int>(RoundHalfEven(m_.App.CutHeat));
    Changed();
}

void ManualControl::HeatOff(bool retryLink) {
    if (!Panel().HeatOnSelected) {
        Changed();
        return;
    }
    Panel().HeatOnSelected = false;
    // A link lost earlier gets a fresh try: switching the heat off matters most.
    if (GrblActive()) {
        GrblHeat(false);
    } else {
        if (retryLink) m_.ResetLinkWatch();
        if (SendPowerUntilConfirmed(m_, false, 0)) m_.Panels.Wire.Hot = false;
    }
    HeatOffControls();
    Changed();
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

bool ManualControl::HeatSliderChanged(int value, bool cutViewVisible) {
    if (!cutViewVisible) return false;
    m_.App.CutHeat = static_cast<float>(value);
    Panel().HeatText = std::to_string(RoundHalfEven(m_.App.CutHeat)) + " %";
    Panel().WarmUpMaximum = WarmUpTime(m_.App.MachineTypeName, m_.App.CutHeat);
    if (Panel().HeatOnSelected && GrblActive()) {
        GrblHeat(true);
    } else if (Panel().HeatOnSelected) {
        m_.ResetLinkWatch();
        if (SendPowerUntilConfirmed(m_, true, HeatOutput(m_.Type, m_.App.CutHeat)))
            m_.Panels.Wire.HeatSent = static_cast<int>(RoundHalfEven(m_.App.CutHeat));
    }
    Changed();
    return true;
}

void ManualControl::WarmUpTick() {
    if (!Panel().WarmUpTimerRunning) return;
    if (Panel().WarmUpValue < Panel().WarmUpMaximum && GrblActive()) {
        ++Panel().WarmUpValue;
        Changed();
        return;
    }
    if (Panel().WarmUpValue < Panel().WarmUpMaximum) {
        const int32_t status = SendShortCommand(m_, CmdInformation, 0, 0);
        if (m_.LinkLost()) {
            HeatOff(false);
            return;
        }
        // Only a reply read says the machine has dropped the heat.
        if (status == LinkDone && (m_.Buffer[7] & HeatOnBit) == 0) {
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

void ManualControl::HomeClicked(HomeOption axis) {
    if (axis == HomeOption::Cancel) {
        CancelHomeClicked();
        return;
    }
    // One homing at a time: a click while one runs changes nothing.
    if (HomingRunning || Panel().Home == axis) {
        Changed();
        return;
    }
    if (GrblActive()) return GrblHome(axis);
    Operator& person = Person();
    Panel().Home = axis;
    EnableHomeOption(Panel(), OtherAxis(axis), false);
    if (Panel().GoSelected) {
        StopJog();
        Panel().StopInFront = false;
    }
    Panel().GoEnabled = false;
    HomingRunning = true;
    Changed();
    if (!LinkReady() || SwitchCheck(m_) != 1) {
        LastOutcome = ManualOutcome::Refused;
        RestoreHoming(axis);
        return;
    }
    ShowHomingResult(Panel(), "");
    ShowWireMoving(axis == HomeOption::X ? Lbl::HomingHorizontal : Lbl::HomingVertical);
    person.StopRequested = false;
    person.HomingCancelled = false;
    m_.App.WireAtRest = false;

    const int homed = HomeAxes(m_, axis == HomeOption::X ? "X" : "Y", m_.App.CutSpeed);
    if (homed != HomeDone) {
        if (homed == HomeCancelled) {
            // The Stop that ended the approach cut the heat as well.
            if (Panel().HeatOnSelected) SendHeatOnce();
            LastOutcome = ManualOutcome::Stopped;
        } else {
            LastOutcome = homed == HomeLinkLost ? ManualOutcome::LinkLost : ManualOutcome::HomingFailed;
        }
        RestoreHoming(axis);
        return;
    }
    const auto& offset = m_.Type.HomeOffsetSteps;
    const MoveOutcome moved =
        axis == HomeOption::X
            ? MouvementUnique(m_, static_cast<float>(offset[0]), 0.0f, static_cast<float>(offset[2]), 0.0f,
                              m_.App.CutSpeed)
            : MouvementUnique(m_, 0.0f, -static_cast<float>(offset[1]), 0.0f, -static_cast<float>(offset[3]),
                              m_.App.CutSpeed);
    if (moved == MoveOutcome::LinkLost) {
        LastOutcome = ManualOutcome::LinkLost;
        RestoreHoming(axis);
        return;
    }
    const uint8_t motion = m_.Buffer[12];
    auto stopEnd = [&](ManualOutcome outcome) {
        if (Panel().HeatOnSelected) HeatOff(true);
        LastOutcome = outcome;
        person.ShowMessage(Msg::Cancelled, MessageIcon::Error);
        RestoreHoming(axis);
    };
    if (person.StopRequested) {
        person.StopRequested = false;
        stopEnd(ManualOutcome::Stopped);
    } else if (person.HomingCancelled) {
        person.HomingCancelled = false;
        if (Panel().HeatOnSelected) SendHeatOnce();
        LastOutcome = ManualOutcome::Stopped;
        RestoreHoming(axis);
    } else if (motion & MotionStopButton) {
        stopEnd(ManualOutcome::StopButton);
    } else if (motion & (MotionHomeLoopOpened | MotionLimitLoopOpened)) {
        const bool home = (motion & MotionHomeLoopOpened) != 0;
        LastOutcome = home ? ManualOutcome::HomeLoop : ManualOutcome::LimitLoop;
        person.ShowMessage(home ? Msg::HomeLoopOpen : Msg::LimitLoopOpen, MessageIcon::Error);
        RestoreHoming(axis);
        Panel().WarningShown = false;
    } else {
        LastOutcome = ManualOutcome::Done;
        RestoreHoming(axis);
        // A homing from near the switch is over in a blink: the panel says it happened.
        ShowHomingResult(Panel(),
                         Label(axis == HomeOption::X ? Lbl::HorizontalOriginReached : Lbl::VerticalOriginReached));
        Changed();
    }
}

void ManualControl::RestoreHoming(HomeOption axis) {
    HomingRunning = false;
    EnableHomeOption(Panel(), OtherAxis(axis), true);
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
    Panel().HomeXEnabled = true;
    Panel().HomeYEnabled = true;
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
    Panel().WarningRed = false;
    Panel().Warning2Red = false;
    Panel().ControlFramesShown = false;
    Panel().Shown = true;
    Changed();
}

// Why a move of a return or a parking ended; the message to show, 0 when it
// ran to its end.
int ManualControl::MoveEndMessage() {
    Operator& person = Person();
    const uint8_t motion = m_.Buffer[12];
    if (person.StopRequested) {
        person.StopRequested = false;
        LastOutcome = ManualOutcome::Stopped;
        return Msg::Cancelled;
    }
    if (motion & MotionStopButton) {
        LastOutcome = ManualOutcome::StopButton;
        return Msg::Cancelled;
    }
    if (motion & MotionHomeLoopOpened) {
        LastOutcome = ManualOutcome::HomeLoop;
        return Msg::HomeLoopOpen;
    }
    if (motion & MotionLimitLoopOpened) {
        LastOutcome = ManualOutcome::LimitLoop;
        return Msg::LimitLoopOpen;
    }
    LastOutcome = ManualOutcome::Done;
    return 0;
}

bool ManualControl::HomeForProcedure() {
    Operator& person = Person();
    person.StopRequested = false;
    person.HomingCancelled = false;
    Panel().WarningText = Label(Lbl::SeekingSwitches);
    Panel().WarningShown = true;
    const int homed = HomeAxes(m_, "XetY", m_.Type.RapidSpeed);
    if (homed == HomeDone) return true;
    LastOutcome = homed == HomeLinkLost ? ManualOutcome::LinkLost : ManualOutcome::HomingFailed;
    return false;
}

// Runs one move of a return or parking and tells whether it ran to its end;
// otherwise its message has been shown.
bool ManualControl::ProcedureMove(float s1, float s2, float s3, float s4, float speed) {
    if (MouvementUnique(m_, s1, s2, s3, s4, speed) == MoveOutcome::LinkLost) {
        LastOutcome = ManualOutcome::LinkLost;
        return false;
    }
    const int message = MoveEndMessage();
    if (message == 0) return true;
    Person().ShowMessage(message, MessageIcon::Error);
    return false;
}

void ManualControl::ReturnToOrigin() {
    if (GrblActive()) return GrblMoveToRest(false, false);
    if (!EnsureInterpolatorReady(m_) || SwitchCheck(m_) != 1) {
        LastOutcome = ManualOutcome::Refused;
        return;
    }
    Operator& person = Person();
    ShowProcedurePanel(Lbl::ReturnToRest);
    if (person.ShowMessage(Msg::ReturnQuestion, MessageIcon::None, MessageButtons::YesNo) !=
        MessageAnswer::Yes) {
        LastOutcome = ManualOutcome::Declined;
    } else {
        m_.App.WireAtRest = false;
        if (HomeForProcedure()) {
            Panel().WarningText = Label(Lbl::OffsetToRest);
            const auto& o = m_.Type.HomeOffsetSteps;
            if (ProcedureMove(static_cast<float>(o[0]), -static_cast<float>(o[1]), static_cast<float>(o[2]),
                              -static_cast<float>(o[3]), m_.App.CutSpeed)) {
                Panel().WarningText = Label(Lbl::AtRest);
                person.ShowMessage(Msg::AtRest, MessageIcon::Information);
            }
        }
    }
    // Only a parking leaves the wire where it may rest when the program ends.
    Panel().Shown = false;
    Changed();
}

void ManualControl::Park() {
    Operator& person = Person();
    const bool closing = m_.App.QuitAfterParking;
    // The flag belongs to this one parking, whatever becomes of it.
    m_.App.QuitAfterParking = false;
    if (GrblActive()) return GrblMoveToRest(true, closing);
    if (!EnsureInterpolatorReady(m_) || SwitchCheck(m_) != 1) {
        LastOutcome = ManualOutcome::Refused;
        return;
    }
    ShowProcedurePanel(Lbl::PreparingParking);
    if (!closing && person.ShowMessage(Msg::ParkingQuestion, MessageIcon::None, MessageButtons::YesNo) !=
                        MessageAnswer::Yes) {
        LastOutcome = ManualOutcome::Declined;
    } else {
        // Until this parking ends well the wire is not where it may rest.
        m_.App.WireAtRest = false;
        if (!HomeForProcedure()) {
            Panel().Shown = false;
            Changed();
            return;
        }
        Panel().WarningText = Label(Lbl::MovingToParking);
        const MachineType& t = m_.Type;
        const float rapid = t.RapidSpeed;
        auto shift = [&](int axis) {
            return static_cast<float>(static_cast<double>(t.MicrostepsPerRevOf(axis)) * ParkingShiftMm /
                                      static_cast<double>(t.MmPerRevOf(axis)));
        };
        // The wire drops by the home offset, then goes 150 mm to the right.
        if (ProcedureMove(0.0f, -static_cast<float>(t.HomeOffsetStepsOf(2)), 0.0f,
                          -static_cast<float>(t.HomeOffsetStepsOf(4)), rapid) &&
            ProcedureMove(shift(1), 0.0f, shift(3), 0.0f, rapid)) {
            Panel().WarningText = Label(Lbl::Parked);
            person.ShowMessage(Msg::Parked, MessageIcon::Information);
            m_.App.WireAtRest = true;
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
