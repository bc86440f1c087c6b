// The cutting run: homing, warm-up and the streaming of the queue of move
// records, with its progress display and heat changes; then the stop
// hand-over, the resume from the stop point, the return to the rest
// position by one of three routes, and abandoning the cut.
#include <algorithm>

#include "core/Labels.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "cutting/CutSession.h"
#include "cutting/WireOffset.h"
#include "machine/interpolator/Initialisation.h"
#include "machine/interpolator/Moves.h"

namespace plz {

namespace {


// Ticks of the running record done so far, less one, from the remaining ticks
// the machine reports. A count outside the record can only come from a
// garbled reply; it is taken as the record's start or end so that neither the
// subtraction nor the position derived from it overflows.
int64_t TicksDone(int32_t moveTicks, int32_t remaining) {
    return int64_t{moveTicks} - std::clamp<int64_t>(remaining, 0, moveTicks) - 1;
}

constexpr const char* WarmUpTicksError = "NBRt de la chauffe du fil égal à zéro, division impossible => ";
constexpr const char* TicksError = "Erreur, NBRt=0, division impossible => ";
constexpr const char* StopPositionError = "Erreur dans le calcul de la position du Stop => ";
constexpr const char* CancelledTitle = "Opération annulée";

bool Has(uint8_t status, uint8_t bit) { return (status & bit) != 0; }
} // namespace

// --- Streaming ---

bool CutSession::HeatOff() {
    const bool cold = SendPowerUntilConfirmed(m_, false, 0);
    if (cold) ShowHeat(false);
    return cold;
}

bool CutSession::SendHeatChange() {
    if (!Person().HeatChangedDuringCut) return true;
    const uint8_t output = HeatOutput(m_.Type, m_.App.CutHeat);
    const bool confirmed = SendPowerUntilConfirmed(m_, true, output, true);
    Person().HeatChangedDuringCut = false;
    if (confirmed) ShowHeat(true);
    return confirmed;
}

void CutSession::ShowHeat(bool hot) {
    m_.Panels.Wire.Hot = hot;
    if (hot) m_.Panels.Wire.HeatSent = static_cast<int>(RoundHalfEven(m_.App.CutHeat));
    Publish();
}

// The queue's records start at these times (seconds from the warm-up's
// start); the last entry is the end of the whole run.
void CutSession::PlanTimes() {
    recordStarts_.assign(1, 0.0);
    for (const MoveRecord& record : m_.BurstRecords) recordStarts_.push_back(recordStarts_.back() + record.Duration);
}

void CutSession::ShowTimes(int32_t record, double fraction) {
    if (record < 1 || static_cast<size_t>(record) >= recordStarts_.size()) return;
    const double start = recordStarts_[static_cast<size_t>(record - 1)];
    const double length = recordStarts_[static_cast<size_t>(record)] - start;
    const double total = recordStarts_.back();
    CutPanelState& panel = Panel();
    panel.ElapsedSeconds = start + std::clamp(fraction, 0.0, 1.0) * length;
    panel.RemainingSeconds = std::max(0.0, total - panel.ElapsedSeconds);
    panel.Progress = total > 0.0 ? panel.ElapsedSeconds / total : 0.0;
}

void CutSession::DrawProgress(int32_t record) {
    if (!view_ || record < 2 || static_cast<size_t>(record - 1) > Cut.Wire.Points.size()) return;
    if (PosX == drawnX_ && PosY == drawnY_) return;
    drawnX_ = PosX;
    drawnY_ = PosY;
    const SequencePoint& from = Cut.Wire.Points[static_cast<size_t>(record - 2)];
    view_->SetLayer(Layer::Temporary);
    view_->SetPen(cutcolours::Black, 2);
    view_->Line(from.X, from.Y, static_cast<float>(m_.Type.StepsToMm(1, PosX)),
                static_cast<float>(m_.Type.StepsToMm(2, PosY)));
    view_->SetPen(cutcolours::Black, 1);
    view_->SetLayer(Layer::Persistent);
}

// The warm-up bar or the segment being cut, from the latest reply. False when
// the running record has no ticks to divide by (the box has been shown).
bool CutSession::ShowProgress() {
    const int32_t c = CurrentRecord;
    if (c <= 0) return true;
    const int32_t n = static_cast<int32_t>(m_.BurstRecords.size()) - 1;
    if (c > n) return true;  // the end record: nothing left to show
    m_.RemainingTicks = m_.ReplyRemainingTicks();
    m_.MoveTicks = static_cast<int32_t>(m_.BurstRecords[static_cast<size_t>(c - 1)].Ticks);
    CutPanelState& panel = Panel();
    if (c == 1) {
        panel.Phase = CutPhase::WarmingUp;
        panel.WarningText = Label(Lbl::CutWarmUp);
        panel.WarningShown = true;
        if (m_.MoveTicks < 1) {
            Publish();
            ShowPlain(m_.SupportText(WarmUpTicksError), MessageIcon::Error, CancelledTitle);
            return false;
        }
        const double done = double(TicksDone(m_.MoveTicks, m_.RemainingTicks)) / m_.MoveTicks;
        panel.WarmUpPercent = std::clamp(static_cast<int>(100.0 * done), 0, 100);
        ShowTimes(c, done);
        Publish();
        return true;
    }
    panel.Phase = CutPhase::Cutting;
    panel.HeatLockEnabled = true;
    panel.WarmUpShown = false;
    panel.WarmUpPercent = 0;
    panel.Segment = c - 1;
    panel.SegmentCount = n - 1;
    panel.WarningText = Label(Lbl::CutSegment) + SignedNumberText(c - 1) + "/" + SignedNumberText(n - 1);
    // A segment of no length runs in no time: there is nothing to show for it.
    if (m_.MoveTicks < 1) {
        Publish();
        return true;
    }
    const float f = static_cast<float>(TicksDone(m_.MoveTicks, m_.RemainingTicks)) / static_cast<float>(m_.MoveTicks);
    const StepPoint& a = m_.StepPath[static_cast<size_t>(c - 1)];
    const StepPoint& b = m_.StepPath[static_cast<size_t>(c)];
    PosX = static_cast<int32_t>(RoundHalfEven(f * static_cast<float>(b.X - a.X))) + a.X;
    PosY = static_cast<int32_t>(RoundHalfEven(f * static_cast<float>(b.Y - a.Y))) + a.Y;
    ShowTimes(c, f);
    DrawProgress(c);
    Publish();
    return true;
}

CutSession::StreamEnd CutSession::StreamBursts() {
    Operator& person = Person();
    m_.MoveTicks = 0;
    m_.RemainingTicks = 0;
    CurrentRecord = 0;

    SendShortCommand(m_, CmdOrigin, 0, 0);
    if (m_.LinkLost()) return StreamEnd::LinkLost;
    if (!Has(m_.Buffer[2], SwitchesActiveBit)) {
        Show(Msg::SwitchesInactive);
        return StreamEnd::SwitchTest;
    }
    if (HomeSwitchOpen(m_) || LimitSwitchOpen(m_)) {
        if (m_.LinkLost()) return StreamEnd::LinkLost;
        Show(Msg::SwitchOpenAtStart);
        return StreamEnd::SwitchTest;
    }

    // Load what the queue takes. next is the first record not yet taken.
    SendShortCommand(m_, CmdBuffer, QueueEmpty, 0);
    SendShortCommand(m_, CmdBuffer, QueueOpen, 0);
    const size_t count = m_.BurstRecords.size();
    size_t next = 0;
    while (next < count) {
        SendRecord(m_, m_.BurstRecords[next]);
        if (m_.LinkLost()) return StreamEnd::LinkLost;
        if (m_.LastLinkResult != LinkDone || m_.Buffer[2] != 1) break;
        ++next;
    }

    person.Pump();
    if (person.StopRequested) {
        person.StopRequested = false;
        StoppedBeforeStart = true;
        return StreamEnd::StoppedBeforeStart;
    }

    SendShortCommand(m_, CmdBuffer, QueueStart, 0);
    if (m_.LinkLost()) return StreamEnd::LinkLost;
    Panel().Phase = CutPhase::WarmingUp;
    Panel().WarningText = Label(Lbl::CutWarmUp);
    Panel().WarningShown = true;
    Panel().WarmUpShown = true;
    PlanTimes();
    ShowTimes(1, 0.0);
    ShowHeat(true);

    // Feeding: keep the queue full while it runs. A stop goes to the draining
    // loop, which sends Stop until the machine reports the motion over.
    while (next < count) {
        person.Pump();
        if (person.StopRequested) break;
        if (!SendHeatChange()) return StreamEnd::LinkLost;
        SendRecord(m_, m_.BurstRecords[next]);
        if (m_.LinkLost()) return StreamEnd::LinkLost;
        if (m_.LastLinkResult != LinkDone) continue;  // a failed exchange counts as a refusal
        const bool taken = m_.Buffer[2] == 1;
        if (Has(m_.ReplyStatus(), MotionOver)) {
            CurrentRecord = m_.ReplyRecord();
            lastReply_ = m_.Buffer;
            return StreamEnd::MotionOver;
        }
        CurrentRecord = m_.ReplyRecord();
        if (taken) ++next;
        if (!ShowProgress()) return StreamEnd::TicksError;
    }

    // Draining: the whole queue is in the machine; follow it to its end.
    for (;;) {
        person.Pump();
        if (person.StopRequested) {
            SendShortCommand(m_, CmdStop, 0, 0);
            if (m_.LinkLost()) return StreamEnd::LinkLost;
        }
        if (!SendHeatChange()) return StreamEnd::LinkLost;
        SendShortCommand(m_, CmdInformation, 0, 0);
        if (m_.LinkLost()) return StreamEnd::LinkLost;
        if (m_.LastLinkResult != LinkDone) continue;
        if (Has(m_.ReplyStatus(), MotionOver)) {
            CurrentRecord = m_.ReplyRecord();
            lastReply_ = m_.Buffer;
            return StreamEnd::MotionOver;
        }
        CurrentRecord = m_.ReplyRecord();
        if (!ShowProgress()) return StreamEnd::TicksError;
    }
}

// --- Ends of a run ---

void CutSession::EndRunReady(CutOutcome outcome) {
    Outcome = outcome;
    SetCutPanelMode(0);
    Panel().DurationText = DurationText;
    Publish();
}

void CutSession::HeatOffEnd() {
    if (!HeatOff()) {
        EndRunReady(CutOutcome::LinkLost);
        return;
    }
    Show(Msg::StoppedBeforeMotion, MessageIcon::Error);
    EndRunReady(CutOutcome::StoppedBeforeMotion);
}

void CutSession::FaultEnd(int message) {
    HeatOff();
    Outcome = m_.LinkLost() ? CutOutcome::LinkLost : CutOutcome::Fault;
    Show(message, MessageIcon::Error);
    SetCutPanelMode(0);
    ValidationPanelVisible = false;
    Panel().ValidationShown = false;
    Publish();
    TraceDecoupe();
}

void CutSession::LancerDecoupe() {
    // A cut planned for a G-code machine streams as G-code through its own link.
    if (Gcode) return RunGrblCut();
    if (!EnsureInterpolatorReady(m_)) return;
    if (SwitchCheck(m_) != 1) return;
    if (m_.BurstRecords.size() < 2 || m_.StepPath.empty()) {
        // Nothing planned to stream (the duration could not be computed).
        Show(Msg::DurationFailed, MessageIcon::Error);
        return;
    }
    SetCutPanelMode(1);
    m_.App.WireAtRest = false;
    RunCut(true);
}

void CutSession::RunCut(bool withHoming) {
    Operator& person = Person();
    person.StopRequested = false;
    if (m_.LinkLost()) m_.ResetLinkWatch();
    Outcome = CutOutcome::None;

    if (withHoming) {
        Panel().Phase = CutPhase::Homing;
        Panel().WarningText = Label(Lbl::CutHoming);
        Panel().WarningShown = true;
        Publish();
        const int homed = HomeAxes(m_, "XetY", m_.Type.RapidSpeed);
        if (homed != HomeDone) {
            EndRunReady(m_.LinkLost() ? CutOutcome::LinkLost : CutOutcome::Interrupted);
            return;
        }
        const MoveOutcome moved =
            MouvementUnique(m_, static_cast<float>(m_.Type.HomeOffsetStepsOf(1)),
                            static_cast<float>(-m_.Type.HomeOffsetStepsOf(2)),
                            static_cast<float>(m_.Type.HomeOffsetStepsOf(3)),
                            static_cast<float>(-m_.Type.HomeOffsetStepsOf(4)), m_.App.CutSpeed);
        if (moved == MoveOutcome::LinkLost) {
            EndRunReady(CutOutcome::LinkLost);
            return;
        }
        const uint8_t status = m_.ReplyStatus();
        if (moved == MoveOutcome::NotSent || person.StopRequested || Has(status, MotionStopButton)) {
            person.StopRequested = false;
            Show(Msg::Interrupted, MessageIcon::Error);
            EndRunReady(CutOutcome::Interrupted);
            return;
        }
        if (Has(status, MotionHomeLoopOpened)) return FaultEnd(Msg::HomeLoopOpen);
        if (Has(status, MotionLimitLoopOpened)) return FaultEnd(Msg::LimitLoopOpen);
    }

    CurrentRecord = 0;
    person.HeatChangedDuringCut = false;
    const StreamEnd end = StreamBursts();
    switch (end) {
    case StreamEnd::LinkLost:
        // Msg::HeatNotSwitchedOff has been shown and the machine marked not ready.
        EndRunReady(CutOutcome::LinkLost);
        return;
    case StreamEnd::SwitchTest:
        // The switches stay open: streaming again would only repeat the message.
        EndRunReady(CutOutcome::SwitchTestFailed);
        return;
    case StreamEnd::StoppedBeforeStart:
        StoppedBeforeStart = false;
        SendShortCommand(m_, CmdBuffer, QueueEmpty, 0);
        HeatOffEnd();
        return;
    case StreamEnd::TicksError:
        // Nothing can be shown of the run: stop the machine and leave the wire cold.
        SendStopUntilConfirmed(m_);
        SendShortCommand(m_, CmdBuffer, QueueEmpty, 0);
        HeatOff();
        EndRunReady(m_.LinkLost() ? CutOutcome::LinkLost : CutOutcome::Failed);
        return;
    case StreamEnd::MotionOver: break;
    }

    const uint8_t status = lastReply_[12];
    if (CurrentRecord <= 1) {
        if (person.StopRequested) {
            person.StopRequested = false;
            SendShortCommand(m_, CmdBuffer, QueueEmpty, 0);
            HeatOffEnd();
            return;
        }
        if (Has(status, MotionStopButton)) return HeatOffEnd();
        if (Has(status, MotionHomeLoopOpened)) return FaultEnd(Msg::HomeLoopOpen);
        if (Has(status, MotionLimitLoopOpened)) return FaultEnd(Msg::LimitLoopOpen);
    } else if (!Has(status, MotionRanToEnd)) {
        if (Has(status, MotionStopButton) || Has(status, MotionStoppedByCommand)) {
            if (Has(status, MotionStoppedByCommand)) person.StopRequested = false;
            StopHandOver();
            return;
        }
        if (Has(status, MotionHomeLoopOpened)) return FaultEnd(Msg::HomeLoopOpen);
        if (Has(status, MotionLimitLoopOpened)) return FaultEnd(Msg::LimitLoopOpen);
    }

    if (Has(status, MotionRanToEnd)) {
        // The exit move has brought the wire back to its rest position. The
        // heat goes off too: a heat changed during the cut is no longer the
        // queue's own and would stay on.
        person.StopRequested = false;
        HeatOff();
        m_.App.WireAtRest = true;
        Show(Msg::EndOfCut, MessageIcon::Information);
        TraceDecoupe();
        EndRunReady(CutOutcome::Completed);
        return;
    }
    // The queue stopped for no reason the machine names: never stream the
    // whole path again from where the wire now stands. End with the wire cold.
    person.StopRequested = false;
    SendShortCommand(m_, CmdBuffer, QueueEmpty, 0);
    HeatOff();
    EndRunReady(m_.LinkLost() ? CutOutcome::LinkLost : CutOutcome::Failed);
}

// --- Stop hand-over ---

int CutSession::StopPosition() {
    m_.MoveTicks = 0;
    m_.RemainingTicks = 0;
    const int32_t k = static_cast<int32_t>(ReadLe(lastReply_, 4, 3));
    Panel().StopSegmentText = Label(Lbl::CutStoppedOnSegment) + SignedNumberText(k - 1);
    Publish();
    const int32_t c = CurrentRecord;
    if (k < 1 || static_cast<size_t>(k) >= m_.BurstRecords.size() || c < 1 ||
        static_cast<size_t>(c) >= m_.StepPath.size()) {
        ShowPlain(m_.SupportText(TicksError));
        return 0;
    }
    m_.RemainingTicks = static_cast<int32_t>(ReadLe(lastReply_, 13, 4));
    m_.MoveTicks = static_cast<int32_t>(m_.BurstRecords[static_cast<size_t>(k - 1)].Ticks);
    if (m_.MoveTicks <= 0) {
        ShowPlain(m_.SupportText(TicksError));
        return 0;
    }
    const float f = static_cast<float>(TicksDone(m_.MoveTicks, m_.RemainingTicks)) / static_cast<float>(m_.MoveTicks);
    const StepPoint& a = m_.StepPath[static_cast<size_t>(c - 1)];
    const StepPoint& b = m_.StepPath[static_cast<size_t>(c)];
    PosX = static_cast<int32_t>(RoundHalfEven(f * static_cast<float>(b.X - a.X))) + a.X;
    PosY = static_cast<int32_t>(RoundHalfEven(f * static_cast<float>(b.Y - a.Y))) + a.Y;
    return 1;
}

void CutSession::StopHandOver() {
    const int found = StopPosition();
    const bool cold = HeatOff();
    if (!cold) {
        EndRunReady(CutOutcome::LinkLost);
        return;
    }
    if (found == 1) {
        StopPanelVisible = true;
        Panel().Phase = CutPhase::Stopped;
        Panel().ResumeShown = true;
        Publish();
        Outcome = CutOutcome::Stopped;
        return;
    }
    ShowPlain(m_.SupportText(StopPositionError));
    // Without a stop position neither resume nor return can be planned.
    Outcome = CutOutcome::Failed;
    SetCutPanelMode(0);
    ValidationPanelVisible = false;
    Panel().ValidationShown = false;
    Publish();
    ClearPreparedCut();
    TraceDecoupe();
}

void CutSession::RepriseDecoupe() {
    if (Gcode) return GrblResume();
    const int32_t c = CurrentRecord;
    std::vector<SequencePoint>& wire = Cut.Wire.Points;
    if (c < 2 || static_cast<size_t>(c - 1) > wire.size()) return;
    SequencePoint& stop = wire[static_cast<size_t>(c - 2)];
    stop.X = static_cast<float>(m_.Type.StepsToMm(1, PosX));
    stop.Y = static_cast<float>(m_.Type.StepsToMm(2, PosY));
    if (c > 2) {
        wire.erase(wire.begin(), wire.begin() + (c - 2));
        wire.front().RapidMove = 0;
    }
    RecomputeBounds(Cut.Wire);
    if (!CalculDureeDecoupe()) return;
    StopPanelVisible = false;
    Panel().ResumeShown = false;
    ValidationPanelVisible = true;
    Panel().ValidationShown = true;
    Publish();
    RunCut(false);
}

void CutSession::LancerRetour() {
    if (Gcode) return GrblReturn();
    Operator& person = Person();
    ClearPreparedCut();
    Panel().StopReasonText.clear();
    Panel().Phase = CutPhase::Returning;
    Panel().ReturnRunning = true;
    Publish();
    if (m_.LinkLost()) m_.ResetLinkWatch();

    const int32_t restY = static_cast<int32_t>(m_.Type.MmToSteps(2, m_.Type.TravelY));
    const int32_t dY = restY - PosY;
    WarmUpSeconds = WarmUpTime(m_.App.MachineTypeName, m_.App.CutHeat);
    const float v = m_.App.CutSpeed;
    auto move = [&](int32_t dx, int32_t dy) { return CalculSalveData(m_.Type, m_.Ramp, v, v, v, dx, dy, dx, dy); };
    std::vector<MoveRecord> queue;
    queue.push_back(DwellRecord(m_.Type, m_.Ramp, v, WarmUpSeconds, static_cast<int>(RoundHalfEven(m_.App.CutHeat))));
    switch (ReturnRoute) {
    case 1:
        queue.push_back(move(-PosX, 0));
        queue.push_back(move(0, dY));
        break;
    case 2:
        queue.push_back(move(0, dY));
        queue.push_back(move(-PosX, 0));
        break;
    default: queue.push_back(move(-PosX, dY)); break;
    }
    queue.push_back(EndRecord());

    SendShortCommand(m_, CmdBuffer, QueueEmpty, 0);
    SendShortCommand(m_, CmdBuffer, QueueOpen, 0);
    for (const MoveRecord& record : queue) SendRecord(m_, record);
    SendShortCommand(m_, CmdBuffer, QueueStart, 0);
    if (m_.LinkLost()) return EndReturn(CutOutcome::LinkLost);

    Panel().StopSegmentText = Label(Lbl::CutWarmUp);
    Panel().ReturnPercent = 0;
    Panel().ReturnBarShown = true;
    // The queue's first record heats the wire for the way out of the foam.
    ShowHeat(true);

    for (;;) {
        person.Pump();
        if (person.StopRequested) SendShortCommand(m_, CmdStop, 0, 0);
        if (m_.LinkLost()) return EndReturn(CutOutcome::LinkLost);
        SendShortCommand(m_, CmdInformation, 0, 0);
        if (m_.LinkLost()) return EndReturn(CutOutcome::LinkLost);
        if (m_.LastLinkResult != LinkDone) continue;
        const uint8_t status = m_.ReplyStatus();
        if (Has(status, MotionOver)) {
            if (Has(status, MotionStopButton) || Has(status, MotionStoppedByCommand)) {
                if (Has(status, MotionStoppedByCommand)) person.StopRequested = false;
                Show(Msg::Interrupted, MessageIcon::Error);
                return EndReturn(CutOutcome::ReturnStopped);
            }
            if (Has(status, MotionHomeLoopOpened)) {
                Show(Msg::HomeLoopOpen, MessageIcon::Error);
                return EndReturn(CutOutcome::ReturnStopped);
            }
            if (Has(status, MotionLimitLoopOpened)) {
                Show(Msg::LimitLoopOpen, MessageIcon::Error);
                return EndReturn(CutOutcome::ReturnStopped);
            }
            if (Has(status, MotionRanToEnd)) {
                Panel().StopSegmentText = Label(Lbl::CutAtRest);
                Publish();
                m_.App.WireAtRest = true;
                Show(Msg::ReturnedAfterCut, MessageIcon::Information);
                return EndReturn(CutOutcome::Returned);
            }
        }
        const int32_t record = m_.ReplyRecord();
        if (record == 1) {
            Panel().StopSegmentText = Label(Lbl::CutWarmUp);
            m_.RemainingTicks = m_.ReplyRemainingTicks();
            m_.MoveTicks = static_cast<int32_t>(queue.front().Ticks);
            if (m_.MoveTicks < 1) {
                ShowPlain(m_.SupportText(WarmUpTicksError), MessageIcon::Error, CancelledTitle);
                SendStopUntilConfirmed(m_);
                return EndReturn(CutOutcome::ReturnStopped);
            }
            const int value = static_cast<int>(100.0 * double(TicksDone(m_.MoveTicks, m_.RemainingTicks)) / m_.MoveTicks);
            Panel().ReturnPercent = std::clamp(value, 0, 100);
            Publish();
        } else if (record >= 2) {
            Panel().ReturnBarShown = false;
            Panel().StopSegmentText = Label(Lbl::CutReturning);
            Publish();
        }
        if (Has(status, MotionOver)) {
            // Over without a reason: the queue is gone; the wire stands where it stopped.
            Show(Msg::Interrupted, MessageIcon::Error);
            return EndReturn(CutOutcome::ReturnStopped);
        }
    }
}

void CutSession::EndReturn(CutOutcome outcome) {
    Operator& person = Person();
    // The dwell heated the wire for the way out of the foam; it goes cold now
    // however the return ended.
    if (!Gcode) {
        if (!m_.LinkLost()) HeatOff();
        if (m_.LinkLost()) outcome = CutOutcome::LinkLost;
    }
    Outcome = outcome;
    person.StopRequested = false;
    CutPanelState& panel = Panel();
    panel.ReturnRunning = false;
    panel.ReturnBarShown = false;
    StopPanelVisible = false;
    panel.ResumeShown = false;
    ValidationPanelVisible = false;
    panel.ValidationShown = false;
    SetCutPanelMode(0);
    SelectZeroOffsets();
    TraceDecoupe();
}

void CutSession::StopRetour() {
    Person().StopRequested = true;
    SelectZeroOffsets();
    // The G-code machine's return ends cold when it sees the flag.
    if (!Gcode) HeatOff();
}

void CutSession::AnnulerReprise() {
    if (Gcode) {
        GrblAbandon();
    } else {
        HeatOff();
        SendShortCommand(m_, CmdBuffer, QueueEmpty, 0);
        Show(Msg::Abandoned, MessageIcon::Information);
        Outcome = m_.LinkLost() ? CutOutcome::LinkLost : CutOutcome::Abandoned;
    }
    CutPanelState& panel = Panel();
    panel.WarningText.clear();
    panel.WarningShown = false;
    panel.WarmUpShown = false;
    ValidationPanelVisible = false;
    panel.ValidationShown = false;
    StopPanelVisible = false;
    panel.ResumeShown = false;
    SetCutPanelMode(0);
    SelectZeroOffsets();
    ClearPreparedCut();
    TraceDecoupe();
}

} // namespace plz
