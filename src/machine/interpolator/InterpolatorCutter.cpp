// The interpolator's side of a cut: homing on its switches, the queue of move
// records loaded, started, fed while it runs and drained to its end, its
// replies turned into the run's progress; then the stop point from the last
// reply, the resume from there, the return by a route and abandoning.
#include "machine/interpolator/InterpolatorCutter.h"

#include <algorithm>
#include <cmath>

#include "core/Messages.h"
#include "core/Numbers.h"
#include "machine/interpolator/Bursts.h"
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

MachineResult End(MachineEnd end, int message = 0) {
    MachineResult result;
    result.End = end;
    result.Message = message;
    return result;
}

} // namespace

InterpolatorCutter::InterpolatorCutter(MachineContext& machine) : m_(machine) {}

CutterCapabilities InterpolatorCutter::Capabilities() const {
    CutterCapabilities c;
    c.Homing = true;
    c.HomesAxesApart = true;
    c.PauseResume = true;
    c.HeatOverride = true;
    c.VariableHeat = true;
    c.Folding = true;
    c.Simulated = m_.Simulated;
    c.ReadsGcode = false;
    c.Axes = MachineAxes::Four();  // channels 1-2 the left tower, 3-4 the right
    c.MaxTowerSpeedMmPerS = m_.Type.RapidSpeed;
    return c;
}

TravelZone InterpolatorCutter::Travel() const {
    return TravelZone{m_.Type.TravelX,      m_.Type.TravelY,          m_.Type.TravelMargin,
                      m_.Type.TravelBottom, m_.Type.PlacementMarginX, m_.Type.PlacementMarginY,
                      m_.TowerDistance};
}

CutterState InterpolatorCutter::State() const {
    if (m_.LinkLost()) return CutterState::Lost;
    return CutterState::Idle;
}

bool InterpolatorCutter::Connected() const { return m_.Link && m_.Link->IsConnected() == 1; }

int InterpolatorCutter::WarmUpSeconds(float heatPercent) const {
    return WarmUpTime(m_.App.MachineTypeName, heatPercent);
}

MachineTiming InterpolatorCutter::Time(const CutJob& job) const {
    MachineTiming timing;
    // A panel's segments keep their times: each runs at the speed of its longer tower.
    const CutBursts bursts =
        plz::PrepareCutBursts(m_.Type, m_.Ramp, job.Wire.Points, static_cast<int16_t>(job.WarmUpSeconds),
                              static_cast<int>(RoundHalfEven(job.HeatPercent)), job.SpeedMmPerS,
                              job.RightTower.Points, job.SegmentSeconds);
    const std::vector<MoveRecord>& records = bursts.BurstRecords;
    if (bursts.Seconds < 0.0f || records.size() < 2) return timing;
    timing.Valid = true;
    timing.MotionSeconds = bursts.Seconds;
    timing.WarmUpSeconds = records.front().Duration;
    timing.QueuedRecords = records.size();
    // Record k + 1 moves the wire along segment k; the last record ends the queue.
    for (size_t k = 1; k + 1 < records.size(); ++k) timing.SegmentSeconds.push_back(records[k].Duration);
    return timing;
}

// --- Heat ---

bool InterpolatorCutter::HeatOff() {
    const bool cold = SendPowerUntilConfirmed(m_, false, 0);
    if (cold) ShowHeat(false);
    return cold;
}

bool InterpolatorCutter::SendHeatChange() {
    if (!m_.Person->HeatChangedDuringCut) return true;
    const uint8_t output = HeatOutput(m_.Type, m_.App.CutHeat);
    const bool confirmed = SendPowerUntilConfirmed(m_, true, output, true);
    m_.Person->HeatChangedDuringCut = false;
    if (confirmed) ShowHeat(true);
    return confirmed;
}

void InterpolatorCutter::ShowHeat(bool hot) {
    m_.Panels.Wire.Hot = hot;
    if (hot) m_.HeatMayBeOn = true;
    if (hot) m_.Panels.Wire.HeatSent = static_cast<int>(RoundHalfEven(m_.App.CutHeat));
    m_.Panels.Publish();
}

void InterpolatorCutter::ShowPlain(const std::string& text) { m_.Person->ShowText(m_.SupportText(text)); }

// --- The cut ---

MachineResult InterpolatorCutter::PrepareCut(const CutJob& job) {
    if (!EnsureInterpolatorReady(m_)) return End(MachineEnd::Refused);
    if (SwitchCheck(m_) != 1) return End(MachineEnd::Refused);
    if (!Plan(job)) return End(MachineEnd::Refused, Msg::DurationFailed);
    queuePrepared_ = true;
    preparedHeat_ = job.HeatPercent;
    return End(MachineEnd::Done);
}

MachineResult InterpolatorCutter::HomeForCut() {
    // The queue prepared stays for the run only if the homing ends well.
    const bool prepared = queuePrepared_;
    queuePrepared_ = false;
    Operator& person = *m_.Person;
    if (m_.LinkLost()) m_.ResetLinkWatch();
    const int homed = HomeAxes(m_, "XetY", m_.Type.RapidSpeed);
    if (homed != HomeDone) return End(m_.LinkLost() ? MachineEnd::LinkLost : MachineEnd::Stopped);
    const MoveOutcome moved =
        MouvementUnique(m_, static_cast<float>(m_.Type.HomeOffsetStepsOf(1)),
                        static_cast<float>(-m_.Type.HomeOffsetStepsOf(2)),
                        static_cast<float>(m_.Type.HomeOffsetStepsOf(3)),
                        static_cast<float>(-m_.Type.HomeOffsetStepsOf(4)), m_.App.CutSpeed);
    if (moved == MoveOutcome::LinkLost) return End(MachineEnd::LinkLost);
    const uint8_t status = m_.ReplyStatus();
    if (moved == MoveOutcome::NotSent || person.StopRequested || Has(status, MotionStopButton)) {
        person.StopRequested = false;
        return End(MachineEnd::Stopped, Msg::Interrupted);
    }
    if (Has(status, MotionHomeLoopOpened)) return End(MachineEnd::Fault, Msg::HomeLoopOpen);
    if (Has(status, MotionLimitLoopOpened)) return End(MachineEnd::Fault, Msg::LimitLoopOpen);
    queuePrepared_ = prepared;
    return End(MachineEnd::Done);
}

// The queue is planned from the job itself, never left from an earlier run
// or a resume: every cut runs the whole job.
bool InterpolatorCutter::Plan(const CutJob& job) {
    const float seconds = plz::PrepareCutBursts(m_, job.Wire.Points, static_cast<int16_t>(job.WarmUpSeconds),
                                                static_cast<int>(RoundHalfEven(job.HeatPercent)),
                                                job.RightTower.Points, job.SegmentSeconds);
    return seconds >= 0.0f && m_.BurstRecords.size() >= 2 && !m_.StepPath.empty();
}

MachineResult InterpolatorCutter::RunCut(const CutJob& job, const CutObserver& observer) {
    if (m_.LinkLost()) m_.ResetLinkWatch();
    // The queue PrepareCut has just made for the job is streamed as it is
    // (homing runs no queue), unless the heat was moved meanwhile; a run
    // without it plans one now.
    const bool prepared = queuePrepared_ && preparedHeat_ == job.HeatPercent;
    queuePrepared_ = false;
    if (!prepared && !Plan(job)) return End(MachineEnd::Failed, Msg::DurationFailed);
    job_ = job;
    firstSegment_ = 0;
    return Stream(observer);
}

// The queue's progress from the latest reply. False when the running record
// has no ticks to divide by (the box has been shown).
bool InterpolatorCutter::Progress(const CutObserver& observer) {
    const int32_t c = CurrentRecord;
    if (c <= 0) return true;
    const int32_t n = static_cast<int32_t>(m_.BurstRecords.size()) - 1;
    if (c > n) return true;  // the end record: nothing left to show
    m_.RemainingTicks = m_.ReplyRemainingTicks();
    m_.MoveTicks = static_cast<int32_t>(m_.BurstRecords[static_cast<size_t>(c - 1)].Ticks);
    CutProgress progress;
    if (c == 1) {
        if (m_.MoveTicks < 1) {
            m_.Person->ShowText(m_.SupportText(WarmUpTicksError), MessageIcon::Error, CancelledTitle);
            return false;
        }
        progress.WarmingUp = true;
        progress.WarmUpFraction = double(TicksDone(m_.MoveTicks, m_.RemainingTicks)) / m_.MoveTicks;
        if (observer) observer(progress);
        return true;
    }
    progress.WarmingUp = false;
    progress.Segment = firstSegment_ + static_cast<size_t>(c - 2);
    // A segment of no length runs in no time: the wire stands at its start.
    if (m_.MoveTicks >= 1) {
        const float f = static_cast<float>(TicksDone(m_.MoveTicks, m_.RemainingTicks)) / static_cast<float>(m_.MoveTicks);
        const StepPoint& a = m_.StepPath[static_cast<size_t>(c - 1)];
        const StepPoint& b = m_.StepPath[static_cast<size_t>(c)];
        Between(a, b, f);
        progress.Fraction = std::clamp(static_cast<double>(f), 0.0, 1.0);
    }
    if (observer) observer(progress);
    return true;
}

InterpolatorCutter::StreamEnd InterpolatorCutter::StreamBursts(const CutObserver& observer) {
    Operator& person = *m_.Person;
    m_.MoveTicks = 0;
    m_.RemainingTicks = 0;
    CurrentRecord = 0;

    // The switches' test reads the reply: a failed exchange has none, and is
    // asked again until the machine answers or the link is found lost.
    do {
        SendShortCommand(m_, CmdOrigin, 0, 0);
    } while (m_.LastLinkResult != LinkDone && !m_.LinkLost());
    if (m_.LinkLost()) return StreamEnd::LinkLost;
    if (!Has(m_.Buffer[2], SwitchesActiveBit)) {
        person.ShowMessage(Msg::SwitchesInactive);
        return StreamEnd::SwitchTest;
    }
    if (HomeSwitchOpen(m_) || LimitSwitchOpen(m_)) {
        if (m_.LinkLost()) return StreamEnd::LinkLost;
        person.ShowMessage(Msg::SwitchOpenAtStart);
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
        return StreamEnd::StoppedBeforeStart;
    }

    SendShortCommand(m_, CmdBuffer, QueueStart, 0);
    if (m_.LinkLost()) return StreamEnd::LinkLost;
    if (observer) observer(CutProgress{});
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
        CurrentRecord = m_.ReplyRecord();
        if (Has(m_.ReplyStatus(), MotionOver)) {
            lastReply_ = m_.Buffer;
            return StreamEnd::MotionOver;
        }
        if (taken) ++next;
        if (!Progress(observer)) return StreamEnd::TicksError;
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
        CurrentRecord = m_.ReplyRecord();
        if (Has(m_.ReplyStatus(), MotionOver)) {
            lastReply_ = m_.Buffer;
            return StreamEnd::MotionOver;
        }
        if (!Progress(observer)) return StreamEnd::TicksError;
    }
}

MachineResult InterpolatorCutter::Stream(const CutObserver& observer) {
    Operator& person = *m_.Person;
    CurrentRecord = 0;
    person.HeatChangedDuringCut = false;
    switch (StreamBursts(observer)) {
    case StreamEnd::LinkLost: return End(MachineEnd::LinkLost);  // reported, the machine marked not ready
    case StreamEnd::SwitchTest: return End(MachineEnd::SwitchTest);
    case StreamEnd::StoppedBeforeStart:
        SendShortCommand(m_, CmdBuffer, QueueEmpty, 0);
        return End(MachineEnd::StoppedBeforeMotion);
    case StreamEnd::TicksError:
        // Nothing can be shown of the run: stop the machine and leave the wire cold.
        SendStopUntilConfirmed(m_);
        SendShortCommand(m_, CmdBuffer, QueueEmpty, 0);
        HeatOff();
        return End(m_.LinkLost() ? MachineEnd::LinkLost : MachineEnd::Failed);
    case StreamEnd::MotionOver: break;
    }

    const uint8_t status = lastReply_[12];
    if (CurrentRecord <= 1) {
        if (person.StopRequested) {
            person.StopRequested = false;
            SendShortCommand(m_, CmdBuffer, QueueEmpty, 0);
            return End(MachineEnd::StoppedBeforeMotion);
        }
        if (Has(status, MotionStopButton)) return End(MachineEnd::StoppedBeforeMotion);
        if (Has(status, MotionHomeLoopOpened)) return End(MachineEnd::Fault, Msg::HomeLoopOpen);
        if (Has(status, MotionLimitLoopOpened)) return End(MachineEnd::Fault, Msg::LimitLoopOpen);
    } else if (!Has(status, MotionRanToEnd)) {
        if (Has(status, MotionStopButton) || Has(status, MotionStoppedByCommand)) {
            if (Has(status, MotionStoppedByCommand)) person.StopRequested = false;
            MachineResult stopped = End(MachineEnd::Stopped);
            stopped.StopButton = !Has(status, MotionStoppedByCommand);
            return stopped;
        }
        if (Has(status, MotionHomeLoopOpened)) return End(MachineEnd::Fault, Msg::HomeLoopOpen);
        if (Has(status, MotionLimitLoopOpened)) return End(MachineEnd::Fault, Msg::LimitLoopOpen);
    }
    if (Has(status, MotionRanToEnd)) {
        person.StopRequested = false;
        return End(MachineEnd::Done);
    }
    // The queue stopped for no reason the machine names: never stream the
    // whole path again from where the wire now stands. End with the wire cold.
    person.StopRequested = false;
    SendShortCommand(m_, CmdBuffer, QueueEmpty, 0);
    HeatOff();
    return End(m_.LinkLost() ? MachineEnd::LinkLost : MachineEnd::Failed);
}

// --- Stop, resume, return, abandon ---

// The four channels a fraction f of the way from a to b, as the record runs them.
void InterpolatorCutter::Between(const StepPoint& a, const StepPoint& b, float f) {
    auto along = [f](int32_t from, int32_t to) {
        return static_cast<int32_t>(RoundHalfEven(f * static_cast<float>(to - from))) + from;
    };
    PosX = along(a.X, b.X);
    PosY = along(a.Y, b.Y);
    PosX2 = along(a.X2, b.X2);
    PosY2 = along(a.Y2, b.Y2);
}

int InterpolatorCutter::StopPosition() {
    m_.MoveTicks = 0;
    m_.RemainingTicks = 0;
    const int32_t k = static_cast<int32_t>(ReadLe(lastReply_, 4, 3));
    const int32_t c = CurrentRecord;
    if (k < 1 || static_cast<size_t>(k) >= m_.BurstRecords.size() || c < 1 ||
        static_cast<size_t>(c) >= m_.StepPath.size()) {
        ShowPlain(TicksError);
        return 0;
    }
    m_.RemainingTicks = static_cast<int32_t>(ReadLe(lastReply_, 13, 4));
    m_.MoveTicks = static_cast<int32_t>(m_.BurstRecords[static_cast<size_t>(k - 1)].Ticks);
    if (m_.MoveTicks <= 0) {
        ShowPlain(TicksError);
        return 0;
    }
    const float f = static_cast<float>(TicksDone(m_.MoveTicks, m_.RemainingTicks)) / static_cast<float>(m_.MoveTicks);
    Between(m_.StepPath[static_cast<size_t>(c - 1)], m_.StepPath[static_cast<size_t>(c)], f);
    return 1;
}

MachineResult InterpolatorCutter::HoldAtStop(StopPoint& at) {
    const int32_t k = static_cast<int32_t>(ReadLe(lastReply_, 4, 3));
    at.Segment = firstSegment_ + static_cast<size_t>(std::max(k - 2, 0));
    const int found = StopPosition();
    // The interpolator's Stop leaves the heat to the program: the wire goes cold.
    if (!HeatOff()) return End(MachineEnd::LinkLost);
    if (found != 1) {
        ShowPlain(StopPositionError);
        return End(MachineEnd::Failed);
    }
    at.X = m_.Type.StepsToMm(1, PosX);
    at.Y = m_.Type.StepsToMm(2, PosY);
    // A constant section drives channels 3-4 with the steps of 1-2.
    const bool panel = job_.Panel();
    at.RightX = panel ? m_.Type.StepsToMm(3, PosX2) : at.X;
    at.RightY = panel ? m_.Type.StepsToMm(4, PosY2) : at.Y;
    return End(MachineEnd::Done);
}

MachineResult InterpolatorCutter::ResumeCut(const CutObserver& observer) {
    const int32_t c = CurrentRecord;
    const size_t stopped = firstSegment_ + static_cast<size_t>(std::max(c - 2, 0));
    const std::vector<SequencePoint>& planned = job_.Wire.Points;
    if (c < 2 || stopped + 1 >= planned.size()) return End(MachineEnd::Failed);
    // The rest of the job from the stop point: the job itself is kept whole,
    // so a new cut runs all of it again.
    std::vector<SequencePoint> rest(planned.begin() + static_cast<std::ptrdiff_t>(stopped), planned.end());
    rest.front().X = static_cast<float>(m_.Type.StepsToMm(1, PosX));
    rest.front().Y = static_cast<float>(m_.Type.StepsToMm(2, PosY));
    rest.front().RapidMove = 0;
    std::vector<SequencePoint> restRight;
    std::vector<double> restSeconds;
    if (job_.Panel()) {
        // Both towers from where they stand; the segment they stand on keeps
        // its speed over what is left of it.
        const std::vector<SequencePoint>& right = job_.RightTower.Points;
        if (right.size() != planned.size() || job_.SegmentSeconds.size() + 1 != planned.size())
            return End(MachineEnd::Failed);
        restRight.assign(right.begin() + static_cast<std::ptrdiff_t>(stopped), right.end());
        restRight.front().X = static_cast<float>(m_.Type.StepsToMm(3, PosX2));
        restRight.front().Y = static_cast<float>(m_.Type.StepsToMm(4, PosY2));
        restSeconds.assign(job_.SegmentSeconds.begin() + static_cast<std::ptrdiff_t>(stopped), job_.SegmentSeconds.end());
        const float speed = PanelSegmentSpeed(planned[stopped], planned[stopped + 1], right[stopped], right[stopped + 1],
                                              job_.SegmentSeconds[stopped], m_.App.CutSpeed);
        const double left = std::hypot(double(rest[1].X) - rest[0].X, double(rest[1].Y) - rest[0].Y);
        const double other = std::hypot(double(restRight[1].X) - restRight[0].X, double(restRight[1].Y) - restRight[0].Y);
        restSeconds.front() = std::max(left, other) / speed;
    }
    const float seconds = plz::PrepareCutBursts(m_, rest, static_cast<int16_t>(job_.WarmUpSeconds),
                                                static_cast<int>(RoundHalfEven(m_.App.CutHeat)), restRight,
                                                restSeconds);
    if (seconds < 0.0f || m_.BurstRecords.size() < 2) return End(MachineEnd::Failed, Msg::DurationFailed);
    if (m_.LinkLost()) m_.ResetLinkWatch();
    firstSegment_ = stopped;
    return Stream(observer);
}

MachineResult InterpolatorCutter::ReturnAlong(const CutJob& route, const CutObserver& observer) {
    Operator& person = *m_.Person;
    if (m_.LinkLost()) m_.ResetLinkWatch();
    const float v = route.SpeedMmPerS;
    std::vector<MoveRecord> queue;
    queue.push_back(DwellRecord(m_.Type, m_.Ramp, v, static_cast<int16_t>(route.WarmUpSeconds),
                                static_cast<int>(RoundHalfEven(route.HeatPercent))));
    // From the stop point exactly, in steps: a point of the route that keeps
    // a coordinate of the one before keeps its steps too. A route that is a
    // panel takes the right tower along its own points, the longer tower at
    // the speed; else channels 3-4 repeat 1-2.
    const bool panel = route.Panel() && route.RightTower.Points.size() == route.Wire.Points.size();
    int32_t x = PosX, y = PosY, x2 = panel ? PosX2 : PosX, y2 = panel ? PosY2 : PosY;
    const std::vector<SequencePoint>& points = route.Wire.Points;
    const std::vector<SequencePoint>& right = panel ? route.RightTower.Points : points;
    auto steps = [this](int axis, float mm, float before, int32_t kept) {
        return mm == before ? kept : static_cast<int32_t>(m_.Type.MmToSteps(axis, mm));
    };
    for (size_t k = 1; k < points.size(); ++k) {
        const int32_t tx = steps(1, points[k].X, points[k - 1].X, x);
        const int32_t ty = steps(2, points[k].Y, points[k - 1].Y, y);
        const int32_t tx2 = panel ? steps(3, right[k].X, right[k - 1].X, x2) : tx;
        const int32_t ty2 = panel ? steps(4, right[k].Y, right[k - 1].Y, y2) : ty;
        queue.push_back(CalculSalveData(m_.Type, m_.Ramp, v, v, v, tx - x, ty - y, tx2 - x2, ty2 - y2));
        x = tx;
        y = ty;
        x2 = tx2;
        y2 = ty2;
    }
    queue.push_back(EndRecord());

    SendShortCommand(m_, CmdBuffer, QueueEmpty, 0);
    SendShortCommand(m_, CmdBuffer, QueueOpen, 0);
    for (const MoveRecord& record : queue) SendRecord(m_, record);
    SendShortCommand(m_, CmdBuffer, QueueStart, 0);
    if (m_.LinkLost()) return End(MachineEnd::LinkLost);
    if (observer) observer(CutProgress{});
    // The queue's first record heats the wire for the way out of the foam.
    ShowHeat(true);

    for (;;) {
        person.Pump();
        if (person.StopRequested) SendShortCommand(m_, CmdStop, 0, 0);
        if (m_.LinkLost()) return End(MachineEnd::LinkLost);
        SendShortCommand(m_, CmdInformation, 0, 0);
        if (m_.LinkLost()) return End(MachineEnd::LinkLost);
        if (m_.LastLinkResult != LinkDone) continue;
        const uint8_t status = m_.ReplyStatus();
        if (Has(status, MotionOver)) {
            if (Has(status, MotionStopButton) || Has(status, MotionStoppedByCommand)) {
                if (Has(status, MotionStoppedByCommand)) person.StopRequested = false;
                return End(MachineEnd::Stopped);
            }
            if (Has(status, MotionHomeLoopOpened)) return End(MachineEnd::Fault, Msg::HomeLoopOpen);
            if (Has(status, MotionLimitLoopOpened)) return End(MachineEnd::Fault, Msg::LimitLoopOpen);
            if (Has(status, MotionRanToEnd)) return End(MachineEnd::Done);
        }
        const int32_t record = m_.ReplyRecord();
        if (record == 1) {
            m_.RemainingTicks = m_.ReplyRemainingTicks();
            m_.MoveTicks = static_cast<int32_t>(queue.front().Ticks);
            if (m_.MoveTicks < 1) {
                m_.Person->ShowText(m_.SupportText(WarmUpTicksError), MessageIcon::Error, CancelledTitle);
                SendStopUntilConfirmed(m_);
                return End(MachineEnd::Failed);
            }
            CutProgress progress;
            progress.WarmUpFraction = double(TicksDone(m_.MoveTicks, m_.RemainingTicks)) / m_.MoveTicks;
            if (observer) observer(progress);
        } else if (record >= 2) {
            CutProgress progress;
            progress.WarmingUp = false;
            progress.Segment = static_cast<size_t>(record - 2);
            if (observer) observer(progress);
        }
        // Over without a reason: the queue is gone; the wire stands where it stopped.
        if (Has(status, MotionOver)) return End(MachineEnd::Stopped);
    }
}

MachineResult InterpolatorCutter::AbandonCut() {
    HeatOff();
    SendShortCommand(m_, CmdBuffer, QueueEmpty, 0);
    return End(m_.LinkLost() ? MachineEnd::LinkLost : MachineEnd::Done);
}

bool InterpolatorCutter::ResetSimulation() {
    if (!m_.Link || !m_.Link->PowerCycle()) return false;
    // The machine knows nothing of the program any more: it is configured
    // again before the next move, and stands at its rest position.
    m_.App.InterpolatorReady = false;
    m_.App.WireAtRest = true;
    m_.ResetLinkWatch();
    m_.HeatMayBeOn = false;
    m_.Tracker.Start(0, m_.Type.MmToSteps(2, m_.Type.TravelY));
    m_.Panels.Wire.Hot = false;
    m_.Panels.Publish();
    return true;
}

// --- Close ---

void InterpolatorCutter::MakeSafe() {
    if (!Connected()) return;
    m_.ResetLinkWatch();
    SendStopUntilConfirmed(m_);
    HeatOff();
}

} // namespace plz
