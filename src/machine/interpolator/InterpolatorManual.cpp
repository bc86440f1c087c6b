// The interpolator's side of the manual panel: the guard and the switch test,
// jogging in bursts of 6000 mm until STOP, a new direction or a switch,
// the heat with its Power confirmations, homing of one axis on its switches
// with the offset move, and the moves to the rest and parking positions.
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "core/Messages.h"
#include "core/Numbers.h"
#include "machine/interpolator/Initialisation.h"
#include "machine/interpolator/InterpolatorCutter.h"

namespace plz {

namespace {

constexpr double JogBurstMm = 6000.0;
constexpr double ParkingShiftMm = 150.0;

int32_t ClampToInt32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

MachineResult End(MachineEnd end, int message = 0) {
    MachineResult result;
    result.End = end;
    result.Message = message;
    return result;
}

MachineResult StopButton(int message) {
    MachineResult result = End(MachineEnd::Stopped, message);
    result.StopButton = true;
    return result;
}

} // namespace

int32_t JogSteps(const MachineType& type, int axis) { return ClampToInt32(type.MmToSteps(axis, JogBurstMm)); }

MoveRecord PlanJogBurst(const MachineType& type, const RampTable& ramp, float speed, int32_t dx, int32_t dy) {
    return PlanJogBurst(type, ramp, speed, dx, dy, dx, dy);
}

MoveRecord PlanJogBurst(const MachineType& type, const RampTable& ramp, float speed, int32_t dx, int32_t dy,
                        int32_t dx2, int32_t dy2) {
    MoveRecord record = CalculSalveData(type, ramp, speed, speed, speed, dx, dy, dx2, dy2);
    // A record counts its ticks in 32 bits: 6000 mm at 0.1 mm/s do not fit.
    // Half the length is still hours of motion, and the jog plans the next
    // burst when one runs out.
    while (record.Status == RecordCalculationError &&
           (std::abs(dx) > 1 || std::abs(dy) > 1 || std::abs(dx2) > 1 || std::abs(dy2) > 1)) {
        dx /= 2;
        dy /= 2;
        dx2 /= 2;
        dy2 /= 2;
        record = CalculSalveData(type, ramp, speed, speed, speed, dx, dy, dx2, dy2);
    }
    return record;
}

// A panel command meets the machine as every guarded command does; after a
// lost link this also configures the machine again before anything moves,
// and the heat of before is not taken to be on any more.
MachineResult InterpolatorCutter::ReadyForPanel(bool checkSwitches) {
    if (m_.LinkLost()) panelHeat_ = 0;
    if (!EnsureInterpolatorReady(m_)) return End(MachineEnd::Refused);
    if (checkSwitches && SwitchCheck(m_) != 1) return End(MachineEnd::Refused);
    return End(MachineEnd::Done);
}

// Stop cuts the heat on this machine: the panel's heat comes back at once.
void InterpolatorCutter::RestoreHeatAfterStop() {
    if (panelHeat_ != 0) SendShortCommand(m_, CmdPower, 1, panelHeat_);
}

MachineResult InterpolatorCutter::Jog(int dx, int dy, float speed, JogTowers towers) {
    Operator& person = *m_.Person;
    // The tower left out stands: its channels get no steps.
    const int left = towers == JogTowers::Right ? 0 : 1;
    const int right = towers == JogTowers::Left ? 0 : 1;
    int32_t stepsX = left * JogSteps(m_.Type, 1);
    int32_t stepsY = left * JogSteps(m_.Type, 2);
    int32_t stepsX2 = right * JogSteps(m_.Type, 3);
    int32_t stepsY2 = right * JogSteps(m_.Type, 4);
    const bool alone = towers != JogTowers::Both;
    if (alone) {
        // One tower alone goes no further than the edge of the travel, as
        // far as the program knows where it stands: the right-hand X has no
        // switch of its own to stop it, and the other tower's switches stop
        // nothing that moves.
        const double x = left ? m_.Type.StepsToMm(1, m_.Tracker.X()) : m_.Type.StepsToMm(3, m_.Tracker.RightX());
        const double y = left ? m_.Type.StepsToMm(2, m_.Tracker.Y()) : m_.Type.StepsToMm(4, m_.Tracker.RightY());
        double room = JogBurstMm;
        if (dx > 0) room = std::min(room, m_.Type.TravelX - x);
        if (dx < 0) room = std::min(room, x);
        if (dy > 0) room = std::min(room, m_.Type.TravelY - y);
        if (dy < 0) room = std::min(room, y);
        if ((dx == 0 && dy == 0) || room < 0.01) return End(MachineEnd::Done);  // at the edge already
        const int axisX = left ? 1 : 3, axisY = left ? 2 : 4;
        const int32_t roomX = ClampToInt32(m_.Type.MmToSteps(axisX, room));
        const int32_t roomY = ClampToInt32(m_.Type.MmToSteps(axisY, room));
        (left ? stepsX : stepsX2) = roomX;
        (left ? stepsY : stepsY2) = roomY;
    }
    for (;;) {
        const MoveRecord record =
            PlanJogBurst(m_.Type, m_.Ramp, speed, dx * stepsX, dy * stepsY, dx * stepsX2, dy * stepsY2);
        // No speed to move at: nothing would ever move.
        if (record.Status != RecordPlanned) return End(MachineEnd::Refused);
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
                RestoreHeatAfterStop();
                return End(MachineEnd::Stopped);
            }
            if (person.JogDirectionChanged) {
                SendShortCommand(m_, CmdStop, 0, 0);
                RestoreHeatAfterStop();
            }
            const int32_t status = SendShortCommand(m_, CmdInformation, 0, 0);
            if (status == LinkDone && (m_.Buffer[12] & MotionOver) != 0) break;
        }
        if (m_.LinkLost()) return End(MachineEnd::LinkLost);
        const uint8_t motion = m_.Buffer[12];
        if (motion & MotionStopButton) return StopButton(Msg::MachineStopButton);
        if (motion & MotionHomeLoopOpened) return End(MachineEnd::Fault, Msg::HomeLoopOpen);
        if (motion & MotionLimitLoopOpened) return End(MachineEnd::Fault, Msg::LimitLoopOpen);
        if (person.JogDirectionChanged) return End(MachineEnd::Done);
        // One tower alone has reached the edge of the travel.
        if (alone) return End(MachineEnd::Done);
        // The burst ran its length: the next one goes on the same way.
    }
}

MachineResult InterpolatorCutter::Heat(bool on, float heatPercent) {
    // Every heat command is the person's: it gets a fresh watch of the link.
    m_.ResetLinkWatch();
    const uint8_t output = on ? HeatOutput(m_.Type, heatPercent) : 0;
    if (!SendPowerUntilConfirmed(m_, on, output)) return End(MachineEnd::LinkLost);  // reported
    panelHeat_ = output;
    ShowHeat(on);
    return End(MachineEnd::Done);
}

MachineResult InterpolatorCutter::WatchHeat() {
    const int32_t status = SendShortCommand(m_, CmdInformation, 0, 0);
    if (m_.LinkLost()) return End(MachineEnd::LinkLost);
    // Only a reply read says the machine has dropped the heat.
    if (status == LinkDone && (m_.Buffer[7] & HeatOnBit) == 0) return End(MachineEnd::Stopped);
    return End(MachineEnd::Done);
}

// How a move that came after a homing ended, from the person's flags and the
// last reply.
MachineResult InterpolatorCutter::MoveEnd(MoveOutcome moved) {
    Operator& person = *m_.Person;
    if (moved == MoveOutcome::LinkLost) return End(MachineEnd::LinkLost);
    const uint8_t motion = m_.Buffer[12];
    if (person.StopRequested) {
        person.StopRequested = false;
        return End(MachineEnd::Stopped, Msg::Cancelled);
    }
    if (person.HomingCancelled) {
        person.HomingCancelled = false;
        RestoreHeatAfterStop();
        return End(MachineEnd::Stopped);
    }
    if (motion & MotionStopButton) return StopButton(Msg::Cancelled);
    if (motion & MotionHomeLoopOpened) return End(MachineEnd::Fault, Msg::HomeLoopOpen);
    if (motion & MotionLimitLoopOpened) return End(MachineEnd::Fault, Msg::LimitLoopOpen);
    return End(MachineEnd::Done);
}

MachineResult InterpolatorCutter::HomeAxis(HomeOption axis, float speed) {
    if (axis == HomeOption::Cancel) return End(MachineEnd::Refused);
    const int homed = HomeAxes(m_, axis == HomeOption::X ? "X" : "Y", speed);
    if (homed == HomeCancelled) {
        // The Stop that ended the approach cut the heat as well.
        RestoreHeatAfterStop();
        return End(MachineEnd::Stopped);
    }
    if (homed == HomeLinkLost) return End(MachineEnd::LinkLost);
    if (homed != HomeDone) {
        PanelHeatLost();
        return End(MachineEnd::Failed);  // HomeAxes has said why
    }
    const auto& offset = m_.Type.HomeOffsetSteps;
    const MoveOutcome moved =
        axis == HomeOption::X
            ? MouvementUnique(m_, static_cast<float>(offset[0]), 0.0f, static_cast<float>(offset[2]), 0.0f, speed)
            : MouvementUnique(m_, 0.0f, -static_cast<float>(offset[1]), 0.0f, -static_cast<float>(offset[3]), speed);
    const MachineResult end = MoveEnd(moved);
    // The switches stopped the axes on the way in, and every stop cuts the
    // heat on this machine: a homing that ended well gives it back.
    if (end.Ok()) RestoreHeatAfterStop();
    if (end.End == MachineEnd::Fault) PanelHeatLost();
    return end;
}

// A move the machine stopped on its own has cut the heat for good.
void InterpolatorCutter::PanelHeatLost() {
    if (panelHeat_ == 0) return;
    panelHeat_ = 0;
    ShowHeat(false);
}

MachineResult InterpolatorCutter::MoveToRest(bool parking, float speed, const RestObserver& observer) {
    auto step = [&observer](RestStep s) {
        if (observer) observer(s);
    };
    step(RestStep::SeekingSwitches);
    const MachineType& t = m_.Type;
    const int homed = HomeAxes(m_, "XetY", t.RapidSpeed);
    if (homed == HomeLinkLost) return End(MachineEnd::LinkLost);
    if (homed != HomeDone) return End(MachineEnd::Failed);  // HomeAxes has said why
    if (!parking) {
        step(RestStep::ToRest);
        const auto& o = t.HomeOffsetSteps;
        return MoveEnd(MouvementUnique(m_, static_cast<float>(o[0]), -static_cast<float>(o[1]),
                                       static_cast<float>(o[2]), -static_cast<float>(o[3]), speed));
    }
    step(RestStep::ToParking);
    const float rapid = t.RapidSpeed;
    auto shift = [&](int axis) {
        return static_cast<float>(static_cast<double>(t.MicrostepsPerRevOf(axis)) * ParkingShiftMm /
                                  static_cast<double>(t.MmPerRevOf(axis)));
    };
    // The wire drops by the home offset, then goes 150 mm to the right.
    const MachineResult dropped = MoveEnd(MouvementUnique(m_, 0.0f, -static_cast<float>(t.HomeOffsetStepsOf(2)), 0.0f,
                                                          -static_cast<float>(t.HomeOffsetStepsOf(4)), rapid));
    if (!dropped.Ok()) return dropped;
    return MoveEnd(MouvementUnique(m_, shift(1), 0.0f, shift(3), 0.0f, rapid));
}

} // namespace plz
