// The cutting run, the same on every machine: homing, warm-up and the wire
// along the planned path with its progress; then the stop hand-over, the
// resume from the stop point, the return to the rest position by one of
// three routes, and abandoning the cut. The machine does the moving; this
// file decides what the panel shows and says.
#include <algorithm>
#include <cmath>

#include "core/Labels.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "panels/CutSession.h"

namespace plz {

// The wire is a panel's as long as it is the one its plan gave: a path the
// tab builds again afterwards is a constant section's.
bool CutSession::PanelWire() const {
    const std::vector<SequencePoint>& a = Cut.Wire.Points;
    const std::vector<SequencePoint>& b = panelFace_.Points;
    if (panelRight_.Points.empty() || a.size() != b.size() || panelLeft_.Points.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].X != b[k].X || a[k].Y != b[k].Y) return false;
    return true;
}

CutJob CutSession::PlannedJob() const {
    CutJob job;
    job.Wire = Cut.Wire;
    if (PanelWire()) {
        job.Wire = panelLeft_;
        job.RightTower = panelRight_;
        job.SegmentSeconds = panelSeconds_;
    }
    job.HeatPercent = m_.App.CutHeat;
    job.SpeedMmPerS = m_.App.CutSpeed;
    job.WarmUpSeconds = WarmUpSeconds;
    job.Material = m_.App.CurrentMaterialName;
    return job;
}

MessageAnswer CutSession::ShowResult(const MachineResult& result) {
    MessagesShown.push_back(result.Message);
    MessageRequest box;
    box.Number = result.Message;
    box.Icon = result.Icon;
    box.Suffix = result.Detail;
    return Person().Show(box);
}

// --- Progress ---

// Seconds of the run at a point of the progress, warm-up included.
double CutSession::ElapsedAt(const CutProgress& p) const {
    const MachineTiming& t = timing_;
    if (p.WarmingUp) return std::clamp(p.WarmUpFraction, 0.0, 1.0) * t.WarmUpSeconds;
    double elapsed = t.WarmUpSeconds;
    const size_t s = std::min(p.Segment, t.SegmentSeconds.size());
    for (size_t k = 0; k < s; ++k) elapsed += t.SegmentSeconds[k];
    if (s < t.SegmentSeconds.size()) elapsed += std::clamp(p.Fraction, 0.0, 1.0) * t.SegmentSeconds[s];
    return elapsed;
}

void CutSession::ShowProgress(const CutProgress& p) {
    CutPanelState& panel = Panel();
    const std::vector<SequencePoint>& points = Cut.Wire.Points;
    if (p.WarmingUp) {
        panel.Phase = CutPhase::WarmingUp;
        panel.WarningText = Label(p.Approaching ? Lbl::CutApproach : Lbl::CutWarmUp);
        panel.WarningShown = true;
        panel.WarmUpShown = true;
        panel.WarmUpPercent = std::clamp(static_cast<int>(100.0 * p.WarmUpFraction), 0, 100);
    } else {
        const int count = static_cast<int>(points.size()) - 1;
        panel.Phase = CutPhase::Cutting;
        panel.HeatLockEnabled = true;
        panel.WarmUpShown = false;
        panel.WarmUpPercent = 0;
        panel.Segment = static_cast<int>(p.Segment) + 1;
        panel.SegmentCount = count;
        panel.WarningText =
            Label(Lbl::CutSegment) + SignedNumberText(panel.Segment) + "/" + SignedNumberText(panel.SegmentCount);
        if (p.Segment + 1 < points.size()) {
            const SequencePoint& a = points[p.Segment];
            const SequencePoint& b = points[p.Segment + 1];
            const double f = std::clamp(p.Fraction, 0.0, 1.0);
            DrawProgress(a, a.X + f * (b.X - a.X), a.Y + f * (b.Y - a.Y));
        }
    }
    const double total = timing_.WarmUpSeconds + timing_.MotionSeconds;
    panel.ElapsedSeconds = ElapsedAt(p);
    panel.RemainingSeconds = std::max(0.0, total - panel.ElapsedSeconds);
    panel.Progress = total > 0.0 ? panel.ElapsedSeconds / total : 0.0;
    Publish();
}

// The part already cut, drawn over the path: from the start of the segment
// the wire is on to where it is.
void CutSession::DrawProgress(const SequencePoint& from, double x, double y) {
    if (!view_ || (x == drawnX_ && y == drawnY_)) return;
    drawnX_ = x;
    drawnY_ = y;
    view_->SetLayer(Layer::Temporary);
    view_->SetPen(cutcolours::Black, 2);
    view_->Line(from.X, from.Y, static_cast<float>(x), static_cast<float>(y));
    view_->SetPen(cutcolours::Black, 1);
    view_->SetLayer(Layer::Persistent);
}

// --- Ends of a run ---

void CutSession::EndRunReady(CutOutcome outcome) {
    Outcome = outcome;
    SetCutPanelMode(0);
    Panel().DurationText = DurationText;
    Publish();
}

void CutSession::HeatOffEnd() {
    if (!Machine().HeatOff()) {
        EndRunReady(CutOutcome::LinkLost);
        return;
    }
    Show(Msg::StoppedBeforeMotion, MessageIcon::Error);
    EndRunReady(CutOutcome::StoppedBeforeMotion);
}

void CutSession::FaultEnd(const MachineResult& fault) {
    Machine().HeatOff();
    Outcome = Machine().State() == CutterState::Lost ? CutOutcome::LinkLost : CutOutcome::Fault;
    ShowResult(fault);
    SetCutPanelMode(0);
    ValidationPanelVisible = false;
    Panel().ValidationShown = false;
    Publish();
    TraceDecoupe();
}

// --- The run ---

// The gate for a procedure of the cut; false, with the message, when
// another procedure runs on the machine.
bool CutSession::MachineFree() {
    if (!m_.Gate.Running()) return true;
    Show(Msg::ProcedureRunning, MessageIcon::Information);
    return false;
}

void CutSession::LancerDecoupe() {
    if (!MachineFree()) return;
    const ProcedureScope procedure(m_.Gate, Procedure::Cut);
    Cutter& machine = Machine();
    job_ = PlannedJob();
    const int untimed = timing_.Problem != 0 ? timing_.Problem : Msg::DurationFailed;
    const MachineResult prepared = MotionSeconds < 0.0f ? MachineResult{MachineEnd::Refused, untimed, {}}
                                                        : machine.PrepareCut(job_);
    if (!prepared.Ok()) {
        // Nothing moved: the panel keeps its choices, and the cut is refused
        // as one refused by the homing is.
        Outcome = CutOutcome::Refused;
        if (prepared.Message) ShowResult(prepared);
        return;
    }
    SetCutPanelMode(1);
    m_.App.WireAtRest = false;
    RunCut(true);
}

void CutSession::RunCut(bool withHoming) {
    Cutter& machine = Machine();
    Person().StopRequested = false;
    Outcome = CutOutcome::None;
    job_ = PlannedJob();
    if (withHoming) {
        if (machine.Capabilities().Homing) {
            Panel().Phase = CutPhase::Homing;
            Panel().WarningText = Label(Lbl::CutHoming);
            Panel().WarningShown = true;
            Publish();
        }
        const MachineResult homed = machine.HomeForCut();
        if (!homed.Ok()) return HomingEnded(homed);
    }
    RunFromStart();
}

void CutSession::HomingEnded(const MachineResult& homed) {
    switch (homed.End) {
    case MachineEnd::LinkLost: return EndRunReady(CutOutcome::LinkLost);
    case MachineEnd::Fault: return FaultEnd(homed);
    case MachineEnd::Refused:
        if (homed.Message) ShowResult(homed);
        return EndRunReady(CutOutcome::Refused);
    default:
        if (homed.Message) ShowResult(homed);
        return EndRunReady(CutOutcome::Interrupted);
    }
}

void CutSession::RunFromStart() {
    drawnX_ = drawnY_ = -1e30;
    Person().HeatChangedDuringCut = false;
    CutPanelState& panel = Panel();
    panel.WarmUpPercent = 0;
    panel.Progress = 0.0;
    panel.ElapsedSeconds = 0.0;
    panel.RemainingSeconds = timing_.WarmUpSeconds + timing_.MotionSeconds;
    RunEnded(Machine().RunCut(job_, [this](const CutProgress& p) { ShowProgress(p); }));
}

void CutSession::RunEnded(const MachineResult& end) {
    switch (end.End) {
    case MachineEnd::Done:
        // The exit move has brought the wire back to its rest position. The
        // heat goes off too: a heat changed during the cut is no longer the
        // plan's own and would stay on.
        Person().StopRequested = false;
        Machine().HeatOff();
        Panel().Progress = 1.0;
        Panel().RemainingSeconds = 0.0;
        m_.App.WireAtRest = true;
        Publish();
        Show(Msg::EndOfCut, MessageIcon::Information);
        TraceDecoupe();
        return EndRunReady(CutOutcome::Completed);
    case MachineEnd::Stopped: return StopHandOver();
    case MachineEnd::StoppedBeforeMotion: return HeatOffEnd();
    case MachineEnd::SwitchTest:
        // The switches stay open: running again would only repeat the message.
        return EndRunReady(CutOutcome::SwitchTestFailed);
    case MachineEnd::Fault: return FaultEnd(end);
    case MachineEnd::LinkLost: return EndRunReady(CutOutcome::LinkLost);
    case MachineEnd::Refused:
        if (end.Message) ShowResult(end);
        return EndRunReady(CutOutcome::Refused);
    case MachineEnd::Failed:
        if (end.Message) ShowResult(end);
        return EndRunReady(Machine().State() == CutterState::Lost ? CutOutcome::LinkLost : CutOutcome::Failed);
    }
}

// --- Stop hand-over ---

void CutSession::StopHandOver() {
    stop_ = StopPoint{};
    const MachineResult held = Machine().HoldAtStop(stop_);
    Panel().StopSegmentText = Label(Lbl::CutStoppedOnSegment) + SignedNumberText(static_cast<int>(stop_.Segment) + 1);
    Publish();
    if (held.End == MachineEnd::LinkLost) return EndRunReady(CutOutcome::LinkLost);
    if (!held.Ok()) {
        // Without a stop position neither resume nor return can be planned.
        Outcome = CutOutcome::Failed;
        SetCutPanelMode(0);
        ValidationPanelVisible = false;
        Panel().ValidationShown = false;
        Publish();
        ClearPreparedCut();
        TraceDecoupe();
        return;
    }
    StopPanelVisible = true;
    Panel().Phase = CutPhase::Stopped;
    Panel().ResumeShown = true;
    Publish();
    Outcome = CutOutcome::Stopped;
}

void CutSession::RepriseDecoupe() {
    if (!StopPanelVisible || !MachineFree()) return;
    const ProcedureScope procedure(m_.Gate, Procedure::Cut);
    StopPanelVisible = false;
    Panel().ResumeShown = false;
    ValidationPanelVisible = true;
    Panel().ValidationShown = true;
    Person().StopRequested = false;
    Outcome = CutOutcome::None;
    Publish();
    RunEnded(Machine().ResumeCut([this](const CutProgress& p) { ShowProgress(p); }));
}

void CutSession::LancerRetour() {
    if (!MachineFree()) return;
    const ProcedureScope procedure(m_.Gate, Procedure::MoveToRest);
    Cutter& machine = Machine();
    ClearPreparedCut();
    CutPanelState& panel = Panel();
    panel.StopReasonText.clear();
    panel.Phase = CutPhase::Returning;
    panel.ReturnRunning = true;
    panel.StopSegmentText = Label(Lbl::CutWarmUp);
    panel.ReturnPercent = 0;
    panel.ReturnBarShown = true;
    Publish();

    // Out of the foam hot, along the chosen route, to the rest position.
    const float restY = machine.Travel().TravelY;
    auto point = [this](double x, double y) {
        SequencePoint p;
        p.X = static_cast<float>(x);
        p.Y = static_cast<float>(y);
        p.Speed = m_.App.CutSpeed;
        return p;
    };
    CutJob route;
    route.HeatPercent = m_.App.CutHeat;
    route.SpeedMmPerS = m_.App.CutSpeed;
    route.WarmUpSeconds = machine.WarmUpSeconds(m_.App.CutHeat);
    WarmUpSeconds = static_cast<int16_t>(route.WarmUpSeconds);
    // Each tower takes the route from where it stands: by the left, along
    // its own height; by the top, straight up from its own place.
    auto routeOf = [&](double x, double y, Sequence& into) {
        into.Points.push_back(point(x, y));
        if (ReturnRoute == 1) into.Points.push_back(point(0.0, y));
        if (ReturnRoute == 2) into.Points.push_back(point(x, restY));
        into.Points.push_back(point(0.0, restY));
    };
    routeOf(stop_.X, stop_.Y, route.Wire);
    if (stop_.RightX != stop_.X || stop_.RightY != stop_.Y) {
        // The towers stand apart: a panel's route, each segment as long as
        // its longer tower takes at the cutting speed.
        routeOf(stop_.RightX, stop_.RightY, route.RightTower);
        const std::vector<SequencePoint>& l = route.Wire.Points;
        const std::vector<SequencePoint>& r = route.RightTower.Points;
        const double speed = std::max(0.1f, m_.App.CutSpeed);
        for (size_t k = 1; k < l.size(); ++k) {
            const double left = std::hypot(double(l[k].X) - l[k - 1].X, double(l[k].Y) - l[k - 1].Y);
            const double right = std::hypot(double(r[k].X) - r[k - 1].X, double(r[k].Y) - r[k - 1].Y);
            route.SegmentSeconds.push_back(std::max(left, right) / speed);
        }
    }

    const MachineResult end = machine.ReturnAlong(route, [this](const CutProgress& p) {
        if (p.WarmingUp) {
            Panel().StopSegmentText = Label(Lbl::CutWarmUp);
            Panel().ReturnPercent = std::clamp(static_cast<int>(100.0 * p.WarmUpFraction), 0, 100);
        } else {
            Panel().ReturnBarShown = false;
            Panel().StopSegmentText = Label(Lbl::CutReturning);
        }
        Publish();
    });
    switch (end.End) {
    case MachineEnd::Done:
        Panel().StopSegmentText = Label(Lbl::CutAtRest);
        m_.App.WireAtRest = true;
        Publish();
        Show(Msg::ReturnedAfterCut, MessageIcon::Information);
        return EndReturn(CutOutcome::Returned);
    case MachineEnd::Stopped:
        Show(Msg::Interrupted, MessageIcon::Error);
        return EndReturn(CutOutcome::ReturnStopped);
    case MachineEnd::Fault:
        ShowResult(end);
        return EndReturn(CutOutcome::ReturnStopped);
    case MachineEnd::LinkLost: return EndReturn(CutOutcome::LinkLost);
    default: return EndReturn(CutOutcome::ReturnStopped);
    }
}

void CutSession::EndReturn(CutOutcome outcome) {
    // The return heated the wire for the way out of the foam; it goes cold
    // now however the return ended.
    if (Machine().State() != CutterState::Lost) Machine().HeatOff();
    if (Machine().State() == CutterState::Lost) outcome = CutOutcome::LinkLost;
    Outcome = outcome;
    Person().StopRequested = false;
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
    m_.Gate.RequestStop(StopReason::Button);
    SelectZeroOffsets();
    Machine().HeatOff();
}

void CutSession::AnnulerReprise() {
    if (Machine().AbandonCut().End == MachineEnd::LinkLost) {
        Outcome = CutOutcome::LinkLost;
    } else {
        Show(Msg::Abandoned, MessageIcon::Information);
        Outcome = CutOutcome::Abandoned;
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
