// The manual panel on a G-code machine: jogging with $J= toward the edge of
// the travel until STOP (jog cancel) or another direction, homing with $H,
// the heat on and off (M3 S..., then M5 and S0). The panel's state and the
// wire's position are the same as on the interpolator.
#include <algorithm>
#include <cmath>

#include "core/Labels.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "machine/ManualControl.h"

namespace plz {

// The link, connected; null when it cannot be (its message has been shown).
GrblLink* ManualControl::GrblReady() {
    GrblConnection& grbl = m_.Grbl;
    const GrblEnd end = grbl.Connect(Person());
    if (end != GrblEnd::Completed) {
        if (end == GrblEnd::LinkLost) {
            Person().ShowMessage(Msg::HeatNotSwitchedOff, MessageIcon::Error);
        } else {
            MessageRequest box;
            box.Number = Msg::GrblNoController;
            box.Icon = MessageIcon::Error;
            box.Suffix = grbl.Problem;
            Person().Show(box);
        }
        return nullptr;
    }
    GrblLink* link = grbl.Link();
    link->StatusReceived = [this] { GrblFollowWire(); };
    return link;
}

void ManualControl::GrblFollowWire() {
    const GrblStatus& s = m_.Grbl.Link()->LastStatus;
    WireState& wire = m_.Panels.Wire;
    wire.Known = true;
    wire.X = s.Position[0];
    wire.Y = s.Position[1];
    Changed();
}

// False when the command failed: its message has been shown, the link
// dropped when it was lost.
bool ManualControl::GrblSucceeded(GrblEnd end) {
    if (end == GrblEnd::Completed) return true;
    Operator& person = Person();
    if (end == GrblEnd::Abandoned) {
        // A homing ended by STOP (said in a message) or by its cancel option.
        const bool stop = person.StopRequested;
        person.StopRequested = person.HomingCancelled = false;
        LastOutcome = ManualOutcome::Stopped;
        if (stop) person.ShowMessage(Msg::Cancelled, MessageIcon::Error);
        return false;
    }
    MessageRequest box;
    box.Icon = MessageIcon::Error;
    if (end == GrblEnd::Error || end == GrblEnd::Alarm) {
        box.Number = GrblFailureMessage(end, m_.Grbl.Link()->Code);
        box.Suffix = GrblCodeText(end, m_.Grbl.Link()->Code);
        LastOutcome = ManualOutcome::Stopped;
    } else {
        m_.Grbl.Drop();
        box.Number = Msg::HeatNotSwitchedOff;
        LastOutcome = ManualOutcome::LinkLost;
    }
    person.Show(box);
    return false;
}

void ManualControl::GrblGo() {
    Operator& person = Person();
    GrblLink* link = GrblReady();
    if (!link) {
        LastOutcome = ManualOutcome::Refused;
        Changed();
        return;
    }
    person.JogStop = false;
    m_.App.WireAtRest = false;
    ShowJogRunning();

    const GcodeMachine& machine = *m_.Grbl.Chosen;
    const bool fourAxes = machine.AxisLetters == "XYZA";
    ManualOutcome outcome = ManualOutcome::Done;
    for (;;) {
        person.JogDirectionChanged = false;
        // From where the wire stands to the edge of the travel, the arrow's way.
        if (!link->WaitHoldComplete(2.0)) {
            outcome = ManualOutcome::LinkLost;
            GrblSucceeded(GrblEnd::LinkLost);
            break;
        }
        const JogVector way = ArrowSteps(Panel().Arrow, 1, 1);
        const auto& at = link->LastStatus.Position;
        // The controller's own travel, where it is the smaller, is its edge.
        const double edgeX = std::min<double>(machine.TravelX, link->Travel(0).value_or(machine.TravelX));
        const double edgeY = std::min<double>(machine.TravelY, link->Travel(1).value_or(machine.TravelY));
        const double x = way.Dx > 0 ? edgeX : way.Dx < 0 ? 0.0 : at[0];
        const double y = way.Dy > 0 ? edgeY : way.Dy < 0 ? 0.0 : at[1];
        if (std::fabs(x - at[0]) < 0.001 && std::fabs(y - at[1]) < 0.001) break;  // at the edge already
        const double feed = std::max(1.0, m_.App.CutSpeed * 60.0) * (fourAxes ? std::sqrt(2.0) : 1.0);
        GrblEnd end = link->Jog(x - at[0], y - at[1], feed, fourAxes);
        if (end == GrblEnd::Completed)
            end = link->FollowJog([&person] { return person.JogStop || person.JogDirectionChanged; });
        if (!GrblSucceeded(end)) {
            outcome = LastOutcome;
            break;
        }
        if (person.JogStop) {
            outcome = ManualOutcome::Stopped;
            break;
        }
        if (!person.JogDirectionChanged) break;  // the edge reached
    }
    JogRunning = false;
    Panel().GoSelected = false;
    Panel().ProcedureShown = false;
    Panel().Warning2Shown = false;
    Panel().Warning2Red = false;
    Panel().StopInFront = false;
    person.JogStop = false;
    LastOutcome = outcome;
    Changed();
}

bool ManualControl::GrblHeat(bool on) {
    GrblLink* link = GrblReady();
    if (!link) return false;
    const GcodeMachine& machine = *m_.Grbl.Chosen;
    if (on) {
        const long s = std::lround(std::clamp(m_.App.CutHeat, 0.0f, 100.0f) / 100.0 * machine.HeatFullScale);
        if (!GrblSucceeded(link->Command("M3 S" + std::to_string(s)))) return false;
        m_.Panels.Wire.Hot = true;
        m_.Panels.Wire.HeatSent = static_cast<int>(RoundHalfEven(m_.App.CutHeat));
        return true;
    }
    const bool cold = GrblSucceeded(link->Command("M5")) && GrblSucceeded(link->Command("S0"));
    if (cold) m_.Panels.Wire.Hot = false;
    return cold;
}

void ManualControl::GrblHome(HomeOption axis) {
    // GRBL homes its axes together.
    Panel().Home = axis;
    Panel().GoEnabled = false;
    HomingRunning = true;
    ShowWireMoving(axis == HomeOption::X ? Lbl::HomingHorizontal : Lbl::HomingVertical);
    if (GrblLink* link = GrblReady()) {
        m_.App.WireAtRest = false;
        Person().StopRequested = Person().HomingCancelled = false;
        if (GrblSucceeded(link->Home())) LastOutcome = ManualOutcome::Done;
    } else {
        LastOutcome = ManualOutcome::Refused;
    }
    RestoreHoming(axis);
}

// Return and parking on a G-code machine: a homing where the machine homes,
// then one cold move to the rest position (0, travel Y); at the cutting speed
// for a return, as the wire may still be in the foam, at the rapid feed for a
// parking. A G-code machine has no folding position: it parks at rest.
void ManualControl::GrblMoveToRest(bool parking, bool closing) {
    GrblLink* link = GrblReady();
    if (!link) {
        LastOutcome = ManualOutcome::Refused;
        Changed();
        return;
    }
    Operator& person = Person();
    ShowProcedurePanel(parking ? Lbl::PreparingParking : Lbl::ReturnToRest);
    const int question = parking ? Msg::ParkingQuestion : Msg::ReturnQuestion;
    if (!closing && person.ShowMessage(question, MessageIcon::None, MessageButtons::YesNo) != MessageAnswer::Yes) {
        LastOutcome = ManualOutcome::Declined;
        Panel().Shown = false;
        Changed();
        return;
    }
    m_.App.WireAtRest = false;
    const GcodeMachine& machine = *m_.Grbl.Chosen;
    bool ok = true;
    if (machine.Homes) {
        person.StopRequested = person.HomingCancelled = false;
        Panel().WarningText = Label(Lbl::SeekingSwitches);
        Panel().WarningShown = true;
        Changed();
        ok = GrblSucceeded(link->Home());
    }
    if (ok) {
        Panel().WarningText = Label(parking ? Lbl::MovingToParking : Lbl::OffsetToRest);
        Panel().WarningShown = true;
        Changed();
        const double feed = parking ? machine.RapidFeed
                                    : std::min(static_cast<double>(m_.App.CutSpeed) * 60.0,
                                               static_cast<double>(machine.MaxFeed));
        const bool fourAxes = machine.AxisLetters == "XYZA";
        // The controller measures a four-axis feed along all its axes.
        const GrblEnd end = link->MoveTo(0.0, machine.TravelY, fourAxes ? feed * std::sqrt(2.0) : feed, fourAxes);
        if (end == GrblEnd::Held) {
            // STOP: the move is dropped where it stands.
            link->WaitHoldComplete();
            if (link->Abandon() == GrblEnd::LinkLost) {
                GrblSucceeded(GrblEnd::LinkLost);
            } else {
                LastOutcome = ManualOutcome::Stopped;
                person.ShowMessage(Msg::Cancelled, MessageIcon::Error);
            }
        } else if (GrblSucceeded(end)) {
            LastOutcome = ManualOutcome::Done;
            Panel().WarningText = Label(parking ? Lbl::Parked : Lbl::AtRest);
            person.ShowMessage(parking ? Msg::Parked : Msg::AtRest, MessageIcon::Information);
            m_.App.WireAtRest = parking;
        }
    }
    Panel().Shown = false;
    Changed();
}

} // namespace plz
