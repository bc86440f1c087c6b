/*
 * Carries each interpolator command through one exchange path and keeps the shared state in step
 * with the replies. The send helpers fill Buffer and call Exchange, which overwrites it with the
 * reply, so a caller reads its answer there before sending again. Exchange also feeds the wire
 * tracker and times runs of failures; the repeating commands add a time limit of their own for
 * replies that arrive but never confirm. Both limits end in ReportLinkLost, whose flag stands
 * until ResetLinkWatch.
 */
#include "machine/MachineContext.h"

#include <cmath>

#include "core/Messages.h"
#include "machine/Cutter.h"
#include "machine/LinkLoss.h"

namespace plz {

MachineContext::MachineContext(AppState& app, InterpolatorLink& link, Clock& clock, Operator& person)
    : App(app), Link(&link), Time(&clock), Person(&person), Gate(person) {
    BuildRampTable(Ramp);
}

bool MachineContext::LoadMachineType() {
    if (!plz::LoadMachineType(App.MachineTypeName, Type)) return false;
    App.CutSpeed = 4.0f;
    if (!Ramp.Built()) BuildRampTable(Ramp);
    Tracker.Start(0, Type.MmToSteps(2, Type.TravelY));
    return true;
}

int32_t MachineContext::Exchange() {
    // Send puts the reply in Buffer, so the command is copied first: the tracker needs both.
    const CommandBuffer sent = Buffer;
    // A Power on may reach the machine even when its reply does not come back.
    if (sent[1] == CmdPower && sent[2] == 1) HeatMayBeOn = true;
    LastLinkResult = Link->Send(Buffer);
    if (LastLinkResult == LinkDone) {
        failing_ = false;
        lastAnswer_ = std::time(nullptr);
        Tracker.Exchanged(sent, Buffer);
        ShowWire();
        return LastLinkResult;
    }
    // The clock runs from the first failure of an unbroken run. With a limit of 2.0 s, failures at
    // 10.0 and 12.1 report the loss, but a success between them starts the count afresh.
    const double now = Time->Now();
    if (!failing_) {
        failing_ = true;
        failingSince_ = now;
    } else if (now - failingSince_ > LinkLossSeconds) {
        ReportLinkLost();
    }
    return LastLinkResult;
}

void MachineContext::WireAtHomeSwitches(std::string_view axes) {
    // The program backs off each switch until it closes: the wire stands the
    // home offset beyond the rest position.
    // An axis homes on both towers.
    if (axes != "Y") {
        Tracker.Place(1, -int64_t{Type.HomeOffsetStepsOf(1)});
        Tracker.Place(3, -int64_t{Type.HomeOffsetStepsOf(3)});
    }
    // "XetY" is neither "X" nor "Y", so it passes both tests and places all four axes.
    if (axes != "X") {
        Tracker.Place(2, Type.MmToSteps(2, Type.TravelY) + Type.HomeOffsetStepsOf(2));
        Tracker.Place(4, Type.MmToSteps(4, Type.TravelY) + Type.HomeOffsetStepsOf(4));
    }
    ShowWire();
}

void MachineContext::ShowWire() {
    if (!Tracker.Followed()) return;
    WireState& wire = Panels.Wire;
    wire.X = Type.StepsToMm(1, Tracker.X());
    wire.Y = Type.StepsToMm(2, Tracker.Y());
    wire.RightX = Type.StepsToMm(3, Tracker.RightX());
    wire.RightY = Type.StepsToMm(4, Tracker.RightY());
    const long x = std::lround(wire.X * 10.0);
    const long y = std::lround(wire.Y * 10.0);
    const long rx = std::lround(wire.RightX * 10.0);
    const long ry = std::lround(wire.RightY * 10.0);
    // Positions are compared in tenths of a millimetre: 12.31 and 12.34 both give 123, so the
    // panels are not published again for a change nobody could read.
    if (wire.Known && x == shownX_ && y == shownY_ && rx == shownRightX_ && ry == shownRightY_) return;
    wire.Known = true;
    shownX_ = x;
    shownY_ = y;
    shownRightX_ = rx;
    shownRightY_ = ry;
    Panels.Publish();
}

void MachineContext::ResetLinkWatch() {
    failing_ = false;
    linkLost_ = false;
}

void MachineContext::ReportLinkLost() {
    if (linkLost_) return;
    linkLost_ = true;
    App.InterpolatorReady = false;
    // One last try at switching the heat off; its answer cannot be trusted.
    CommandBuffer off{};
    off[1] = CmdPower;
    // Sent directly with its own buffer, not through Exchange, so this try changes neither Buffer
    // nor the time of the last answer reported below.
    Link->Send(off);
    Person->Show(LinkLostMessage(Labels, lastAnswer_, Panels.Wire.Hot || HeatMayBeOn));
}

int32_t SendShortCommand(MachineContext& m, uint8_t letter, uint8_t p1, uint8_t p2) {
    // Buffer still holds the previous reply, which would otherwise go out in the bytes not set
    // here.
    ClearCommandBuffer(m.Buffer);
    m.Buffer[1] = letter;
    m.Buffer[2] = p1;
    m.Buffer[3] = p2;
    return m.Exchange();
}

int32_t SendRecord(MachineContext& m, const MoveRecord& record) {
    ClearCommandBuffer(m.Buffer);
    m.Buffer[1] = CmdData;
    const auto bytes = record.WireBytes();
    for (size_t k = 0; k < bytes.size(); ++k) m.Buffer[2 + k] = bytes[k];
    return m.Exchange();
}

namespace {

// Sends the command again until an exchange succeeds and its reply satisfies confirmed, which
// reads Buffer. If the link already counts as lost, one unconfirmed try ends it.
template <typename Confirmed>
bool RepeatUntil(MachineContext& m, uint8_t letter, uint8_t p1, uint8_t p2, Confirmed confirmed) {
    const double start = m.Time->Now();
    for (;;) {
        if (SendShortCommand(m, letter, p1, p2) == LinkDone && confirmed()) return true;
        if (m.LinkLost()) return false;
        // Reached when replies keep coming without the confirmation: Exchange sees no failure
        // then, so the loss is reported from here.
        if (m.Time->Now() - start > m.LinkLossSeconds) {
            m.ReportLinkLost();
            return false;
        }
    }
}

} // namespace

bool SendPowerUntilConfirmed(MachineContext& m, bool on, uint8_t output, bool waitForOutput) {
    const uint8_t state = on ? 1 : 0;
    const uint8_t sent = on ? output : 0;
    const bool confirmed = RepeatUntil(m, CmdPower, state, sent, [&] {
        return m.Buffer[2] == state && (!waitForOutput || m.Buffer[4] == sent);
    });
    // Only a confirmed off clears the flag; an unconfirmed one leaves the heat counted as possibly
    // on.
    if (confirmed && !on) m.HeatMayBeOn = false;
    return confirmed;
}

bool SendStopUntilConfirmed(MachineContext& m) {
    return RepeatUntil(m, CmdStop, 0, 0, [&] { return (m.Buffer[2] & MotionOver) != 0; });
}

float PrepareCutBursts(MachineContext& m, const std::vector<SequencePoint>& wire, int16_t warmUpSeconds,
                       int heatPercent, const std::vector<SequencePoint>& rightTower,
                       const std::vector<double>& segmentSeconds) {
    CutBursts bursts = plz::PrepareCutBursts(m.Type, m.Ramp, wire, warmUpSeconds, heatPercent, m.App.CutSpeed,
                                             rightTower, segmentSeconds);
    // Negative seconds mean the planning failed; an earlier queue is cleared too, so it cannot be
    // run in place of this one.
    if (bursts.Seconds < 0.0f) {
        m.StepPath.clear();
        m.BurstRecords.clear();
        return -1.0f;
    }
    m.StepPath = std::move(bursts.StepPath);
    m.BurstRecords = std::move(bursts.BurstRecords);
    return bursts.Seconds;
}

} // namespace plz
