/*
 * Moves the wire and homes it on its switches, one blocking exchange after another.
 * MouvementUnique queues a single record, starts it and polls until the motion is over; the last
 * reply stays in m.Buffer, where HomeAxes reads in bytes 8 and 12 why the motion ended. HomeAxes
 * repeats approach passes, backing axes off their switches, until its approach table holds only
 * zeros. Stop and cancel requests arrive as flags on the Operator: MouvementUnique turns them into
 * a Stop command but leaves them raised, so its caller has to clear them.
 */
#include "machine/interpolator/Moves.h"

#include <array>
#include <cmath>
#include <limits>

#include "core/Messages.h"
#include "core/Numbers.h"

namespace plz {

namespace {

// A value that is not finite becomes 0 steps. One beyond 32 bits is held at the edge, as casting
// it directly would be undefined: 3e9 gives 2147483647.
int32_t ToSteps(float value) {
    const double v = static_cast<double>(value);
    if (!std::isfinite(v)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(RoundHalfEven(v < lo ? lo : (v > hi ? hi : v)));
}

} // namespace

MoveOutcome MouvementUnique(MachineContext& m, float s1, float s2, float s3, float s4, float v) {
    Operator& person = *m.Person;
    // The end speeds never exceed v: with a StartSpeed of 2, v = 5 plans 2, 5, 2 and v = 1 plans
    // 1, 1, 1.
    const float e = v <= m.Type.StartSpeed ? v : m.Type.StartSpeed;
    person.Pump();
    // Nothing is sent here, so m.Buffer still holds an older reply: callers must test
    // StopRequested before they trust its motion bits.
    if (person.StopRequested) return MoveOutcome::NotSent;
    SendShortCommand(m, CmdBuffer, QueueEmpty, 0);
    SendShortCommand(m, CmdBuffer, QueueOpen, 0);
    const MoveRecord record =
        CalculSalveData(m.Type, m.Ramp, e, v, e, ToSteps(s1), ToSteps(s2), ToSteps(s3), ToSteps(s4));
    SendRecord(m, record);
    m.MoveTicks = static_cast<int32_t>(record.Ticks);
    SendShortCommand(m, CmdData, RecordEnd, 0);
    SendShortCommand(m, CmdBuffer, QueueStart, 0);
    for (;;) {
        if (m.LinkLost()) return MoveOutcome::LinkLost;
        person.Pump();
        // Sending Stop does not leave the loop. Polling goes on until the machine reports
        // MotionOver, so that the caller finds the final reply in the buffer.
        if (person.StopRequested || person.HomingCancelled) SendShortCommand(m, CmdStop, 0, 0);
        const int32_t status = SendShortCommand(m, CmdInformation, 0, 0);
        if (m.LinkLost()) return MoveOutcome::LinkLost;
        if (status == LinkDone && (m.Buffer[12] & MotionOver) != 0) return MoveOutcome::Ended;
    }
}

// False also stands for a reply that could not be read, which is why HomeAxes checks LinkLost
// after it.
bool HomeSwitchOpen(MachineContext& m) {
    if (SendShortCommand(m, CmdInformation, 0, 0) != LinkDone) return false;
    return (m.Buffer[8] & HomeSwitchOpenBit) != 0;
}

bool LimitSwitchOpen(MachineContext& m) {
    if (SendShortCommand(m, CmdInformation, 0, 0) != LinkDone) return false;
    return (m.Buffer[8] & LimitSwitchOpenBit) != 0;
}

// Returns 1 when the checks pass, otherwise a negative code once its message is shown. The limit
// switch is tested first: with both open the result is -2, not -3.
int SwitchCheck(MachineContext& m) {
    Operator& person = *m.Person;
    const int32_t status = SendShortCommand(m, CmdOrigin, 0, 0);
    if (status != LinkDone || (m.Buffer[2] & SwitchesActiveBit) == 0) {
        person.ShowMessage(Msg::SwitchesInactive);
        return -1;
    }
    if (LimitSwitchOpen(m)) {
        person.ShowMessage(Msg::LimitSwitchOpen);
        return -2;
    }
    if (HomeSwitchOpen(m)) {
        person.ShowMessage(Msg::HomeSwitchOpen);
        return -3;
    }
    return 1;
}

// HomeDone leaves the wire just off the switches; the move by the home offset is the caller's. A
// value of axes other than "X" or "Y" homes both, as "XetY" does.
int HomeAxes(MachineContext& m, std::string_view axes, float v) {
    Operator& person = *m.Person;
    const MachineType& t = m.Type;
    const bool trondal = m.App.MachineTypeName == MachineTypeTrondal;
    m.MoveTicks = 0;
    m.RemainingTicks = 0;

    auto steps = [&](int axis, double mm) {
        const double mmPerRev = t.MmPerRevOf(axis);
        return mmPerRev == 0.0 ? 0.0 : static_cast<double>(RoundHalfEven(t.MicrostepsPerRevOf(axis) * mm / mmPerRev));
    };
    const double backOffMm = trondal ? 0.2 : 0.1;
    // Indexed by axis number, slot 0 unused. A non-zero entry is an axis still to home, zero one
    // that is done or not asked for. The extra 200 mm let the approach outrun the travel: 1000 mm
    // of travel gives 1200.
    std::array<double, 5> approach = {0.0,
                                      -static_cast<double>(t.MmToSteps(1, static_cast<double>(t.TravelX) + 200.0)),
                                      +static_cast<double>(t.MmToSteps(2, static_cast<double>(t.TravelY) + 200.0)),
                                      -static_cast<double>(t.MmToSteps(3, static_cast<double>(t.TravelX) + 200.0)),
                                      +static_cast<double>(t.MmToSteps(4, static_cast<double>(t.TravelY) + 200.0))};
    std::array<double, 5> backOff = {0.0, steps(1, backOffMm), steps(2, backOffMm), steps(3, backOffMm),
                                     steps(4, backOffMm)};
    if (axes == "Y") approach[1] = approach[3] = 0.0;
    if (axes == "X") approach[2] = approach[4] = 0.0;

    ManualPanelState& panel = m.Panels.Manual;
    auto enableHomingStop = [&] {
        panel.HomeCancelEnabled = true;
        m.Panels.Publish();
    };
    auto abort = [&] {
        person.ShowMessage(Msg::Cancelled, MessageIcon::Error);
        SendShortCommand(m, CmdOrigin, 0, 0);
        enableHomingStop();
        return HomeAborted;
    };
    auto limitAbort = [&] {
        person.ShowMessage(Msg::LimitLoopOpen, MessageIcon::Error);
        enableHomingStop();
        return HomeLimitAborted;
    };
    auto linkLost = [&] {
        enableHomingStop();
        return HomeLinkLost;
    };
    // A pass may release a single axis. Axes 2, 4 and 1 can thus need three passes, the first two
    // ending unfinished without a message; the Trondal homes axis 3 by itself too, hence 4.
    const int lastQuietPass = trondal ? 4 : 3;

    // Without a switch of its own the right-hand X homes where the left one
    // does only if it stands where the left one stands: after a panel or a
    // jog of one tower, it first goes back over to the left one's place.
    if (axes != "Y" && !trondal) {
        // With the left X at 100 mm and the right at 80 mm, this is the steps of +20 mm on channel
        // 3.
        const int64_t square = t.MmToSteps(3, t.StepsToMm(1, m.Tracker.X())) - m.Tracker.RightX();
        if (square != 0 && MouvementUnique(m, 0.0f, 0.0f, static_cast<float>(square), 0.0f, v) == MoveOutcome::LinkLost)
            return linkLost();
        if (person.StopRequested) {
            person.StopRequested = false;
            return abort();
        }
    }

    int pass = 0;
    for (;;) {
        // The right-hand X has no switch of its own (but on the Trondal): it
        // goes as the left one does, pass after pass.
        const double rightX = trondal ? approach[3] : approach[1];
        if (MouvementUnique(m, static_cast<float>(approach[1]), static_cast<float>(approach[2]),
                            static_cast<float>(rightX), static_cast<float>(approach[4]),
                            v) == MoveOutcome::LinkLost)
            return linkLost();
        if (person.StopRequested) {
            // Cleared before returning, because a flag left up would keep the next MouvementUnique
            // from sending its move.
            person.StopRequested = false;
            return abort();
        }
        if (person.HomingCancelled) {
            person.HomingCancelled = false;
            SendShortCommand(m, CmdOrigin, 0, 0);
            if (m.LinkLost()) return linkLost();
            enableHomingStop();
            return HomeCancelled;
        }
        const uint8_t motion = m.Buffer[12];
        bool reached = (motion & MotionHomeLoopOpened) != 0;
        if (!reached) {
            if (motion & MotionStopButton) return abort();
            if (motion & MotionLimitLoopOpened) return limitAbort();
        }
        if (reached) {
            // Past the switches a manual homing can no longer be cancelled.
            if (panel.Home != HomeOption::Cancel) {
                panel.HomeCancelEnabled = false;
                m.Panels.Publish();
            }
            // Read before the next command, whose reply overwrites the buffer.
            m.RemainingTicks = m.ReplyRemainingTicks();
            if (m.MoveTicks < 1) {
                person.ShowText(m.SupportText("Erreur, NBRt=0, division impossible => "));
                return HomeError;
            }
            SendShortCommand(m, CmdOrigin, 1, 0);

            const std::array<int, 4> order = {2, 4, 1, 3};
            for (int axis : order) {
                if (axis == 3 && !trondal) {
                    approach[3] = 0.0;  // the right-hand X follows the left one
                    continue;
                }
                if (approach[static_cast<size_t>(axis)] == 0.0) continue;
                // One bit serves every axis, so the axis that opened the loop is found by trying:
                // those left back off in turn until it closes. The axes after that one are skipped
                // and keep their approach for the next pass.
                if (!HomeSwitchOpen(m)) {
                    if (m.LinkLost()) return linkLost();
                    continue;
                }
                const double b = backOff[static_cast<size_t>(axis)];
                // Opposite in sign to the approach, which runs towards negative X and positive Y.
                const double step = (axis == 2 || axis == 4) ? -b : +b;
                std::array<float, 5> move{};
                move[static_cast<size_t>(axis)] = static_cast<float>(step);
                // The right-hand X has no switch of its own: it backs off
                // with the left one, so that both towers stand square.
                if (axis == 1 && !trondal) move[3] = move[1];
                double sum = 0.0;
                bool released = false;
                for (;;) {
                    if (MouvementUnique(m, move[1], move[2], move[3], move[4], m.App.CutSpeed) ==
                        MoveOutcome::LinkLost)
                        return linkLost();
                    if (person.StopRequested) {
                        person.StopRequested = false;
                        return abort();
                    }
                    if (m.Buffer[12] & MotionStopButton) return abort();
                    sum += b;
                    const bool done = (m.Buffer[12] & MotionRanToEnd) != 0;
                    if (done && (m.Buffer[8] & HomeSwitchOpenBit) == 0) {
                        // The switch has just closed; a second step of the same length gives some
                        // margin from the point where it would open again.
                        if (MouvementUnique(m, move[1], move[2], move[3], move[4], m.App.CutSpeed) ==
                            MoveOutcome::LinkLost)
                            return linkLost();
                        if (person.StopRequested) {
                            person.StopRequested = false;
                            return abort();
                        }
                        if (m.Buffer[12] & MotionStopButton) return abort();
                        released = true;
                        break;
                    }
                    if (!done && (m.Buffer[8] & LimitSwitchOpenBit) != 0) return limitAbort();
                    // Gives this axis up after about 2 mm: at 200 steps per mm, b is 20 and the
                    // loop ends at 420, after 21 steps. Its approach stays set, so a later pass
                    // tries again.
                    if (sum > 2.0 * t.StepsPerMm(axis)) break;
                }
                if (released) approach[static_cast<size_t>(axis)] = 0.0;
            }

            SendShortCommand(m, CmdOrigin, 0, 0);
            if (m.LinkLost()) return linkLost();
            if (approach[1] == 0.0 && approach[2] == 0.0 && approach[3] == 0.0 && approach[4] == 0.0) {
                SendShortCommand(m, CmdOrigin, 0, 0);
                m.WireAtHomeSwitches(axes);
                enableHomingStop();
                return HomeDone;
            }
        }
        // A pass that did not release every axis, or an approach that ran its
        // whole length without meeting a switch, is a failed pass.
        ++pass;
        // These messages do not end the homing: the loop goes on with the axes still set until one
        // of the returns above is reached.
        if (pass == lastQuietPass) person.ShowMessage(Msg::HomingThirdPass, MessageIcon::Error);
        else if (pass > lastQuietPass) person.ShowMessage(Msg::HomingFailing, MessageIcon::Error);
    }
}

} // namespace plz
