// The manual panel on a GRBL controller: jogging with $J= toward the edge of
// the travel until STOP (jog cancel), another direction or the edge; homing
// with $H where the machine homes (all its axes together); the heat with
// M3 S..., off with M5 and S0; the rest position by one move. The wire shown
// is where the controller's status reports put it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Messages.h"
#include "core/Numbers.h"
#include "machine/grbl/GrblCutter.h"

namespace plz {
namespace {

MachineResult End(MachineEnd end, int message = 0) {
    MachineResult result;
    result.End = end;
    result.Message = message;
    return result;
}

// The controller measures F along every axis it moves: with the second tower
// on Z and A, the same wire speed needs a feed √2 as high.
double TowerFeed(double feed, bool fourAxes) { return fourAxes ? feed * std::sqrt(2.0) : feed; }

} // namespace

// The link, connected, with the panel following the wire; null when it
// cannot be (why says so). The controller takes no G-code while it jogs: a
// command of the panel that comes during a jog (the heat switched off, Quit)
// ends the jog first.
GrblLink* GrblCutter::PanelLink(MachineResult& why) {
    if (Machine().Port.empty()) {
        why = NoPort();
        return nullptr;
    }
    // A new connection restarts the controller: nothing of its heat is left.
    if (lost_ || !grbl_.Connected()) panelHeat_ = 0.0f;
    GrblLink* link = Link(why);
    if (!link) return nullptr;
    link->StatusReceived = [this] { FollowPanelWire(); };
    if (jogging_) {
        link->JogCancel();
        if (!link->WaitHoldComplete(2.0)) {
            why = Lost();
            return nullptr;
        }
    }
    return link;
}

void GrblCutter::TakeWirePosition(const GrblStatus& s) {
    WireState& wire = m_.Panels.Wire;
    wire.Known = true;
    wire.X = s.Position[0];
    wire.Y = s.Position[1];
    // A controller of two axes moves both towers as one.
    wire.RightX = FourAxes() ? s.Position[2] : wire.X;
    wire.RightY = FourAxes() ? s.Position[3] : wire.Y;
}

void GrblCutter::FollowPanelWire() {
    TakeWirePosition(grbl_.Link()->LastStatus);
    m_.Panels.Publish();
}

// A command the controller answered with an error or an alarm. An alarm
// stops it and cuts the heat; an error leaves it as it was.
// Every refusal and alarm leaves the wire cold for real: the heat is switched
// off (an alarm has stopped the spindle already), and the panel and the
// message say it is off only once the controller's report confirms it.
MachineResult GrblCutter::CommandFailed(GrblEnd end, bool madeCold) {
    if (end == GrblEnd::LinkLost || end == GrblEnd::NoController) return Lost();
    GrblLink* link = grbl_.Link();
    const int code = link ? link->Code : 0;
    bool cold = madeCold;
    if (link && !cold) {
        if (end != GrblEnd::Alarm) {
            link->Command("M5");
            link->Command("S0");
        }
        cold = link->WaitHoldComplete(2.0) && link->SpindleConfirmedOff();
    }
    if (cold) {
        panelHeat_ = 0.0f;
        m_.Panels.Wire.Hot = heatMayBeOn_ = false;
        m_.Panels.Publish();
    }
    MachineResult result = End(MachineEnd::Fault, cold ? GrblFailureMessage(end, code) : Msg::HeatNotSwitchedOff);
    result.Detail = GrblCodeText(end, code);
    return result;
}

MachineResult GrblCutter::SendHeat(GrblLink& link, bool on, float heatPercent) {
    WireState& wire = m_.Panels.Wire;
    if (on) {
        const float heat = std::clamp(heatPercent, 0.0f, 100.0f);
        const long s = std::lround(heat / 100.0 * Machine().HeatFullScale);
        const GrblEnd end = link.Command("M3 S" + std::to_string(s));
        if (end != GrblEnd::Completed) return CommandFailed(end, false);
        panelHeat_ = heat;
        wire.Hot = true;
        wire.HeatSent = static_cast<int>(RoundHalfEven(heat));
        m_.Panels.Publish();
        return End(MachineEnd::Done);
    }
    // A controller reset (a cancelled homing, a stop) left it cold already;
    // in its alarm it would refuse both lines.
    if (!wire.Hot) {
        panelHeat_ = 0.0f;
        return End(MachineEnd::Done);
    }
    // Both, whatever the first one got: either one alone leaves the wire cold.
    const GrblEnd spindleOff = link.Command("M5");
    if (spindleOff == GrblEnd::LinkLost) return Lost();
    const GrblEnd noPower = link.Command("S0");
    if (noPower == GrblEnd::LinkLost) return Lost();
    if (spindleOff == GrblEnd::Completed || noPower == GrblEnd::Completed) {
        panelHeat_ = 0.0f;
        wire.Hot = false;
        m_.Panels.Publish();
    }
    if (spindleOff != GrblEnd::Completed) return CommandFailed(spindleOff, false);
    if (noPower != GrblEnd::Completed) return CommandFailed(noPower, false);
    return End(MachineEnd::Done);
}

MachineResult GrblCutter::ReadyForPanel(bool) {
    MachineResult why;
    if (!PanelLink(why)) return why;
    return End(MachineEnd::Done);
}

MachineResult GrblCutter::WirePositionKnown() {
    MachineResult why;
    GrblLink* link = PanelLink(why);
    if (!link) return why;
    if (!PositionConfirmed(*link, why)) return why;
    return End(MachineEnd::Done);
}

MachineResult GrblCutter::Jog(int dx, int dy, float speedMmPerS, JogTowers towers) {
    // One tower alone needs axes of its own for the second tower.
    if (towers != JogTowers::Both && !FourAxes()) return End(MachineEnd::Refused);
    MachineResult why;
    GrblLink* link = PanelLink(why);
    if (!link) return why;
    Operator& person = *m_.Person;
    if (!PositionConfirmed(*link, why)) return why;
    // From where the wire stands, read once it stands.
    if (!link->WaitHoldComplete(2.0)) return Lost();
    const GcodeMachine& machine = Machine();
    const auto& at = link->LastStatus.Position;
    // The controller's own travel, where it is the smaller, is its edge.
    // As far as the first edge the way meets, on each tower that moves: a
    // diagonal goes at 45 degrees.
    const bool left = towers != JogTowers::Right;
    const bool right = FourAxes() && towers != JogTowers::Left;
    double room = std::numeric_limits<double>::infinity();
    auto roomOf = [&](int axisX, double x, double y) {
        const double edgeX = std::min<double>(machine.TravelX, link->Travel(axisX).value_or(machine.TravelX));
        const double edgeY = std::min<double>(machine.TravelY, link->Travel(axisX + 1).value_or(machine.TravelY));
        if (dx > 0) room = std::min(room, edgeX - x);
        if (dx < 0) room = std::min(room, x);
        if (dy > 0) room = std::min(room, edgeY - y);
        if (dy < 0) room = std::min(room, y);
    };
    if (left) roomOf(0, at[0], at[1]);
    if (right) roomOf(2, at[2], at[3]);
    if ((dx == 0 && dy == 0) || room < 0.001) return End(MachineEnd::Done);  // at the edge already
    const double feed = TowerFeed(std::max(1.0, speedMmPerS * 60.0), left && right);
    const double l = left ? room : 0.0, r = right ? room : 0.0;
    GrblEnd end = link->Jog(dx * l, dy * l, dx * r, dy * r, feed, Machine().Axes);
    if (end == GrblEnd::Completed) {
        jogging_ = true;
        end = link->FollowJog([&person] { return person.JogStop || person.JogDirectionChanged; });
        jogging_ = false;
    }
    if (end != GrblEnd::Completed) return CommandFailed(end, false);
    return End(person.JogStop ? MachineEnd::Stopped : MachineEnd::Done);
}

MachineResult GrblCutter::Heat(bool on, float heatPercent) {
    MachineResult why;
    GrblLink* link = PanelLink(why);
    if (!link) return why;
    return SendHeat(*link, on, heatPercent);
}

// The controller says nothing of a heat it dropped but through an alarm,
// which the next command meets.
MachineResult GrblCutter::WatchHeat() { return End(lost_ ? MachineEnd::LinkLost : MachineEnd::Done); }

MachineResult GrblCutter::HomeAxis(HomeOption axis, float) {
    // GRBL homes its axes together, whichever option was chosen.
    if (axis == HomeOption::Cancel || !Machine().Homes) return End(MachineEnd::Refused);
    MachineResult why;
    GrblLink* link = PanelLink(why);
    if (!link) return why;
    Operator& person = *m_.Person;
    const GrblEnd homed = link->Home();
    if (homed == GrblEnd::Completed) {
        Homed();
        return End(MachineEnd::Done);
    }
    if (homed != GrblEnd::Abandoned) return CommandFailed(homed, false);
    // Only a reset ends a homing cycle, and it takes the heat with it: a
    // homing cancelled by the heat switched on gives it back.
    const bool stop = person.StopRequested;
    person.StopRequested = person.HomingCancelled = false;
    const float heat = m_.Panels.Wire.Hot ? panelHeat_ : 0.0f;
    panelHeat_ = 0.0f;
    m_.Panels.Wire.Hot = false;
    m_.Panels.Publish();
    // Where the reset left the controller in its alarm, the heat cannot come
    // back: the panel then shows it off.
    if (!stop && heat > 0.0f) SendHeat(*link, true, heat);
    return End(MachineEnd::Stopped, stop ? Msg::Cancelled : 0);
}

MachineResult GrblCutter::MoveToRest(bool parking, float speedMmPerS, const RestObserver& observer) {
    MachineResult why;
    GrblLink* link = PanelLink(why);
    if (!link) return why;
    Operator& person = *m_.Person;
    const GcodeMachine& machine = Machine();
    if (machine.Homes) {
        if (observer) observer(RestStep::SeekingSwitches);
        const GrblEnd homed = link->Home();
        if (homed == GrblEnd::Abandoned) {
            const bool stop = person.StopRequested;
            person.StopRequested = person.HomingCancelled = false;
            panelHeat_ = 0.0f;
            m_.Panels.Wire.Hot = false;
            m_.Panels.Publish();
            return End(MachineEnd::Stopped, stop ? Msg::Cancelled : 0);
        }
        if (homed != GrblEnd::Completed) return CommandFailed(homed, false);
        Homed();
    } else if (!PositionConfirmed(*link, why)) {
        return why;
    }
    // No parking place apart from the rest position: a parking ends there too.
    if (observer) observer(RestStep::ToRest);
    // A return runs at the cutting speed, as the wire may still be in the
    // foam; a parking at the rapid feed.
    const double feed = parking ? machine.RapidFeed
                                : std::min(static_cast<double>(speedMmPerS) * 60.0, static_cast<double>(machine.MaxFeed));
    const GrblEnd end = link->MoveTo(0.0, machine.TravelY, TowerFeed(feed, FourAxes()), machine.Axes);
    if (end == GrblEnd::Held) {
        // STOP: the move is dropped where it stands.
        link->WaitHoldComplete();
        if (link->Abandon() == GrblEnd::LinkLost) return Lost();
        panelHeat_ = 0.0f;
        m_.Panels.Wire.Hot = false;
        m_.Panels.Publish();
        return End(MachineEnd::Stopped, Msg::Cancelled);
    }
    if (end != GrblEnd::Completed) return CommandFailed(end, true);
    return End(MachineEnd::Done);
}

} // namespace plz
