// The cutting run on a G-code machine: the planned wire streamed through the
// GRBL link as G-code, its progress and the wire's position taken from the
// controller's status reports; STOP holds the feed, and the stop/resume
// panel resumes, returns or abandons from there. Every end but completion
// leaves the wire cold where the controller can still be reached.
#include <algorithm>
#include <cmath>

#include "core/Labels.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "cutting/CutSession.h"
#include "cutting/GcodeWriter.h"

namespace plz {
namespace {


// Fraction of segment a-b nearest to p, and the distance to it.
std::pair<double, double> Nearest(const SequencePoint& a, const SequencePoint& b, double px, double py) {
    const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((px - a.X) * dx + (py - a.Y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return {t, std::hypot(a.X + t * dx - px, a.Y + t * dy - py)};
}

} // namespace

MessageAnswer CutSession::ShowWithDetail(int number, MessageIcon icon, const std::string& detail,
                                         MessageButtons buttons) {
    MessagesShown.push_back(number);
    MessageRequest box;
    box.Number = number;
    box.Icon = icon;
    box.Buttons = buttons;
    box.Suffix = detail;
    return Person().Show(box);
}

// Connects (banner, settings, the travel warning) and homes when the machine
// does; null when the run must not start (its message has been shown and the
// panel is back to its choices).
GrblLink* CutSession::GrblConnectAndHome() {
    GrblConnection& grbl = m_.Grbl;
    grbl.Chosen = Gcode;
    const GrblEnd connected = grbl.Connect(Person());
    if (connected != GrblEnd::Completed) {
        if (connected == GrblEnd::LinkLost) GrblFailed(connected, 0);
        else ShowWithDetail(Msg::GrblNoController, MessageIcon::Error, grbl.Problem);
        EndRunReady(connected == GrblEnd::LinkLost ? CutOutcome::LinkLost : CutOutcome::Refused);
        return nullptr;
    }
    const std::string shortfall = grbl.TravelShortfall();
    if (!shortfall.empty() && ShowWithDetail(Msg::GrblTravelSmaller, MessageIcon::Warning, shortfall,
                                             MessageButtons::YesNo) != MessageAnswer::Yes) {
        EndRunReady(CutOutcome::Refused);
        return nullptr;
    }
    GrblLink* link = grbl.Link();
    link->StatusReceived = [this] { FollowGrblWire(); };
    if (Gcode->Homes) {
        Panel().Phase = CutPhase::Homing;
        Panel().WarningText = Label(Lbl::CutHoming);
        Panel().WarningShown = true;
        Publish();
        Person().HomingCancelled = false;
        const GrblEnd homed = link->Home();
        if (homed == GrblEnd::Abandoned) {
            // STOP during the homing: the controller was reset on the spot.
            Person().StopRequested = Person().HomingCancelled = false;
            Show(Msg::Interrupted, MessageIcon::Error);
            EndRunReady(CutOutcome::Interrupted);
            return nullptr;
        }
        if (homed != GrblEnd::Completed) {
            GrblFailed(homed, link->Code);
            return nullptr;
        }
    }
    // STOP while connecting or homing: the cut does not start.
    if (Person().StopRequested) {
        Person().StopRequested = false;
        Show(Msg::Interrupted, MessageIcon::Error);
        EndRunReady(CutOutcome::Interrupted);
        return nullptr;
    }
    return link;
}

void CutSession::RunGrblCut() {
    if (Gcode->Port.empty()) {
        Show(Msg::GcodeNoPort, MessageIcon::Information);
        return;
    }
    GcodeJob job;
    job.Material = m_.App.CurrentMaterialName;
    job.HeatPercent = m_.App.CutHeat;
    job.SpeedMmPerS = m_.App.CutSpeed;
    job.WarmUpSeconds = WarmUpSeconds;
    job.DurationSeconds = static_cast<double>(MotionSeconds) + WarmUpSeconds;
    const std::vector<std::string> program =
        MotionSeconds < 0.0f ? std::vector<std::string>{} : WriteGcode(Cut.Wire, *Gcode, job);
    if (program.empty() || Cut.Wire.Points.size() < 2) {
        Show(Msg::DurationFailed, MessageIcon::Error);
        return;
    }
    SetCutPanelMode(1);
    Person().StopRequested = false;
    Outcome = CutOutcome::None;
    GrblLink* link = GrblConnectAndHome();
    if (!link) return;

    // The time at which the wire reaches each point, for the progress.
    grbl_ = GrblProgress{};
    grbl_.ProgrammedHeat = job.HeatPercent;
    Person().HeatChangedDuringCut = false;
    grbl_.PointTimes.assign(1, 0.0);
    for (size_t k = 1; k < Cut.Wire.Points.size(); ++k) {
        Sequence step;
        step.Points = {Cut.Wire.Points[k - 1], Cut.Wire.Points[k]};
        grbl_.PointTimes.push_back(grbl_.PointTimes.back() + GcodeMotionSeconds(step, *Gcode));
    }
    grbl_.DrawnX = Cut.Wire.Points.front().X;
    grbl_.DrawnY = Cut.Wire.Points.front().Y;
    m_.App.WireAtRest = false;
    CutPanelState& panel = Panel();
    panel.Phase = CutPhase::WarmingUp;
    panel.WarningText = Label(Lbl::CutWarmUp);
    panel.WarningShown = true;
    panel.WarmUpShown = true;
    panel.WarmUpPercent = 0;
    panel.Progress = 0.0;
    panel.ElapsedSeconds = 0.0;
    panel.RemainingSeconds = grbl_.PointTimes.back() + WarmUpSeconds;
    Publish();
    link->StatusReceived = [this] { FollowGrbl(); };
    GrblEnded(link->Stream(program));
}

void CutSession::FollowGrblWire() {
    GrblLink& link = *m_.Grbl.Link();
    // A heat moved during the cut rides on the spindle override, as a
    // share of the heat the program was written with.
    const double programmed = grbl_.ProgrammedHeat > 0.0f ? grbl_.ProgrammedHeat : m_.App.CutHeat;
    if (Person().HeatChangedDuringCut) {
        Person().HeatChangedDuringCut = false;
        link.RequestSpindleOverride(static_cast<int>(std::lround(100.0 * m_.App.CutHeat / programmed)));
    }
    const GrblStatus& s = link.LastStatus;
    WireState& wire = m_.Panels.Wire;
    wire.Known = true;
    wire.X = s.Position[0];
    wire.Y = s.Position[1];
    wire.Hot = s.Spindle > 0.0;
    if (wire.Hot) wire.HeatSent = static_cast<int>(RoundHalfEven(programmed * link.SpindleOverride() / 100.0));
    Publish();
}

void CutSession::FollowGrbl() {
    GrblLink& link = *m_.Grbl.Link();
    const GrblStatus& s = link.LastStatus;
    const std::vector<SequencePoint>& points = Cut.Wire.Points;
    if (points.size() < 2 || grbl_.PointTimes.size() != points.size()) return FollowGrblWire();
    const double x = s.Position[0], y = s.Position[1];
    // The wire is on a segment at or after the last one seen, and no further
    // than the lines the controller has taken: a path that comes back near
    // itself is never mistaken for its later part.
    const size_t lastSegment = std::min(points.size() - 2, std::max(grbl_.Segment, link.LinesAcknowledged));
    size_t segment = grbl_.Segment;
    double fraction = 0.0, best = -1.0;
    for (size_t k = grbl_.Segment; k <= lastSegment; ++k) {
        const auto [t, distance] = Nearest(points[k], points[k + 1], x, y);
        if (best < 0.0 || distance < best - 1e-4) {
            best = distance;
            segment = k;
            fraction = t;
        }
    }
    grbl_.Segment = segment;
    const bool hot = s.Spindle > 0.0;
    CutPanelState& panel = Panel();
    const double warmUp = WarmUpSeconds;
    const double total = warmUp + grbl_.PointTimes.back();
    if (segment == 0 && fraction <= 0.0) {
        // On the way to the first point, or warming up there.
        if (hot && grbl_.WarmUpStart < 0.0) grbl_.WarmUpStart = m_.Grbl.Time->Now();
        const double warmed = grbl_.WarmUpStart < 0.0 ? 0.0 : m_.Grbl.Time->Now() - grbl_.WarmUpStart;
        panel.Phase = CutPhase::WarmingUp;
        panel.WarmUpPercent = warmUp > 0.0 ? std::clamp(static_cast<int>(100.0 * warmed / warmUp), 0, 100) : 100;
        panel.ElapsedSeconds = std::min(warmed, warmUp);
    } else {
        panel.Phase = CutPhase::Cutting;
        panel.HeatLockEnabled = true;
        panel.WarmUpShown = false;
        panel.WarmUpPercent = 0;
        panel.Segment = static_cast<int>(segment) + 1;
        panel.SegmentCount = static_cast<int>(points.size()) - 1;
        panel.WarningText = Label(Lbl::CutSegment) + SignedNumberText(panel.Segment) + "/" +
                            SignedNumberText(panel.SegmentCount);
        panel.ElapsedSeconds = warmUp + grbl_.PointTimes[segment] +
                               fraction * (grbl_.PointTimes[segment + 1] - grbl_.PointTimes[segment]);
        if (view_ && (x != grbl_.DrawnX || y != grbl_.DrawnY)) {
            // The part already cut, drawn over the path as the interpolator's run draws it.
            view_->SetLayer(Layer::Temporary);
            view_->SetPen(cutcolours::Black, 2);
            view_->Line(static_cast<float>(grbl_.DrawnX), static_cast<float>(grbl_.DrawnY), static_cast<float>(x),
                        static_cast<float>(y));
            view_->SetPen(cutcolours::Black, 1);
            view_->SetLayer(Layer::Persistent);
            grbl_.DrawnX = x;
            grbl_.DrawnY = y;
        }
    }
    panel.RemainingSeconds = std::max(0.0, total - panel.ElapsedSeconds);
    panel.Progress = total > 0.0 ? panel.ElapsedSeconds / total : 0.0;
    FollowGrblWire();
}

void CutSession::GrblFailed(GrblEnd end, int code) {
    Panel().WarningShown = false;
    if (end == GrblEnd::LinkLost || end == GrblEnd::NoController) {
        // As with the interpolator: the heat may still be on, nothing more can be said to it.
        m_.Grbl.Drop();
        Publish();
        Show(Msg::HeatNotSwitchedOff, MessageIcon::Error);
        EndRunReady(CutOutcome::LinkLost);
        return;
    }
    // The link has stopped the controller and made the wire cold.
    m_.Panels.Wire.Hot = false;
    Publish();
    ShowWithDetail(GrblFailureMessage(end, code), MessageIcon::Error, GrblCodeText(end, code));
    Outcome = CutOutcome::Fault;
    SetCutPanelMode(0);
    ValidationPanelVisible = false;
    Panel().ValidationShown = false;
    Publish();
    TraceDecoupe();
}

void CutSession::GrblEnded(GrblEnd end) {
    GrblLink* link = m_.Grbl.Link();
    Person().StopRequested = false;
    switch (end) {
    case GrblEnd::Completed:
        Panel().Progress = 1.0;
        Panel().RemainingSeconds = 0.0;
        m_.Panels.Wire.Hot = false;
        m_.App.WireAtRest = true;
        Publish();
        Show(Msg::EndOfCut, MessageIcon::Information);
        TraceDecoupe();
        EndRunReady(CutOutcome::Completed);
        return;
    case GrblEnd::Held: {
        // The controller slows down to a stop on the path: wait for it so the
        // panel shows where the wire stands.
        if (!link->WaitHoldComplete()) return GrblFailed(GrblEnd::LinkLost, 0);
        FollowGrbl();
        StopPanelVisible = true;
        Panel().Phase = CutPhase::Stopped;
        Panel().StopSegmentText = Label(Lbl::CutStoppedOnSegment) + SignedNumberText(Panel().Segment);
        Panel().ResumeShown = true;
        Publish();
        Outcome = CutOutcome::Stopped;
        return;
    }
    default: return GrblFailed(end, link ? link->Code : 0);
    }
}

void CutSession::GrblResume() {
    GrblLink* link = m_.Grbl.Link();
    if (!link) return GrblFailed(GrblEnd::LinkLost, 0);
    StopPanelVisible = false;
    Panel().ResumeShown = false;
    ValidationPanelVisible = true;
    Panel().ValidationShown = true;
    Publish();
    link->StatusReceived = [this] { FollowGrbl(); };
    GrblEnded(link->Resume());
}

void CutSession::GrblAbandon() {
    if (GrblLink* link = m_.Grbl.Link(); !link || link->Abandon() == GrblEnd::LinkLost) {
        m_.Grbl.Drop();
        Show(Msg::HeatNotSwitchedOff, MessageIcon::Error);
        Outcome = CutOutcome::LinkLost;
    } else {
        m_.Panels.Wire.Hot = false;
        Publish();
        Show(Msg::Abandoned, MessageIcon::Information);
        Outcome = CutOutcome::Abandoned;
    }
}

void CutSession::GrblReturn() {
    ClearPreparedCut();
    CutPanelState& panel = Panel();
    panel.StopReasonText.clear();
    panel.Phase = CutPhase::Returning;
    panel.ReturnRunning = true;
    panel.StopSegmentText = Label(Lbl::CutWarmUp);
    Publish();
    GrblLink* link = m_.Grbl.Link();
    if (!link || link->Abandon() == GrblEnd::LinkLost) {
        m_.Grbl.Drop();
        Show(Msg::HeatNotSwitchedOff, MessageIcon::Error);
        return EndReturn(CutOutcome::LinkLost);
    }
    // Out of the foam hot, along the chosen route, to the rest position.
    const GrblStatus& at = link->LastStatus;
    const double restY = Gcode->TravelY;
    auto point = [this](double x, double y) {
        SequencePoint p;
        p.X = static_cast<float>(x);
        p.Y = static_cast<float>(y);
        p.Speed = m_.App.CutSpeed;
        return p;
    };
    Sequence route;
    route.Points.push_back(point(at.Position[0], at.Position[1]));
    if (ReturnRoute == 1) route.Points.push_back(point(0.0, at.Position[1]));
    if (ReturnRoute == 2) route.Points.push_back(point(at.Position[0], restY));
    route.Points.push_back(point(0.0, restY));
    GcodeJob job;
    job.HeatPercent = m_.App.CutHeat;
    job.SpeedMmPerS = m_.App.CutSpeed;
    job.WarmUpSeconds = WarmUpTime(m_.App.MachineTypeName, m_.App.CutHeat);
    grbl_.ProgrammedHeat = job.HeatPercent;
    const double startX = at.Position[0], startY = at.Position[1];
    link->StatusReceived = [this, startX, startY] {
        const GrblStatus& s = m_.Grbl.Link()->LastStatus;
        const bool moving = s.Position[0] != startX || s.Position[1] != startY;
        if (moving && Panel().StopSegmentText != Label(Lbl::CutReturning)) Panel().StopSegmentText = Label(Lbl::CutReturning);
        FollowGrblWire();
    };
    const GrblEnd end = link->Stream(WriteGcode(route, *Gcode, job));
    switch (end) {
    case GrblEnd::Completed:
        Panel().StopSegmentText = Label(Lbl::CutAtRest);
        m_.Panels.Wire.Hot = false;
        m_.App.WireAtRest = true;
        Publish();
        Show(Msg::ReturnedAfterCut, MessageIcon::Information);
        return EndReturn(CutOutcome::Returned);
    case GrblEnd::Held:
        // STOP during the return: it ends there, cold.
        if (link->Abandon() == GrblEnd::LinkLost) break;
        m_.Panels.Wire.Hot = false;
        Show(Msg::Interrupted, MessageIcon::Error);
        return EndReturn(CutOutcome::ReturnStopped);
    case GrblEnd::Error:
    case GrblEnd::Alarm:
        m_.Panels.Wire.Hot = false;
        ShowWithDetail(GrblFailureMessage(end, link->Code), MessageIcon::Error, GrblCodeText(end, link->Code));
        return EndReturn(CutOutcome::ReturnStopped);
    default: break;
    }
    m_.Grbl.Drop();
    Show(Msg::HeatNotSwitchedOff, MessageIcon::Error);
    EndReturn(CutOutcome::LinkLost);
}

} // namespace plz
