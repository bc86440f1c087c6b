#include "machine/grbl/GrblCutter.h"

#include <algorithm>
#include <cmath>

#include "core/Messages.h"
#include "core/Numbers.h"
#include "machine/LinkLoss.h"
#include "machine/grbl/GcodeWriter.h"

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

MachineResult End(MachineEnd end, int message = 0, std::string detail = {}) {
    MachineResult result;
    result.End = end;
    result.Message = message;
    result.Detail = std::move(detail);
    return result;
}

GcodeJob JobOf(const CutJob& job) {
    GcodeJob out;
    out.Project = job.Project;
    out.Material = job.Material;
    out.HeatPercent = job.HeatPercent;
    out.SpeedMmPerS = job.SpeedMmPerS;
    out.WarmUpSeconds = job.WarmUpSeconds;
    out.RightTower = job.RightTower;
    out.SegmentSeconds = job.SegmentSeconds;
    return out;
}

} // namespace

GrblCutter::GrblCutter(MachineContext& machine, GrblConnection& connection) : m_(machine), grbl_(connection) {}

CutterCapabilities GrblCutter::Capabilities() const {
    CutterCapabilities c;
    const GcodeMachine& machine = Machine();
    c.Homing = machine.Homes;
    c.HomesAxesApart = false;
    c.PauseResume = true;
    c.HeatOverride = true;
    c.VariableHeat = true;
    c.Folding = false;
    c.Simulated = machine.Port == SimulatedGrblPortName;
    c.ReadsGcode = true;
    c.Axes = machine.Axes;
    c.MaxTowerSpeedMmPerS = machine.MaxFeed / 60.0f;
    return c;
}

// What the editor places lands a millimetre inside the margin, as on the
// built-in machine types: room for the kerf, which moves the wire outward,
// so that a piece placed against the margin is not clipped nor a panel's
// tower refused for it.
TravelZone GrblCutter::Travel() const {
    const GcodeMachine& machine = Machine();
    const float placement = machine.TravelMargin + 1.0f;
    return TravelZone{machine.TravelX, machine.TravelY, machine.TravelMargin, machine.TravelMargin,
                      placement,       placement,       machine.TowerDistance};
}

CutterState GrblCutter::State() const {
    if (lost_) return CutterState::Lost;
    if (streaming_) return CutterState::Moving;
    return CutterState::Idle;
}

bool GrblCutter::Connected() const { return grbl_.Connected(); }

// The dwell is the machine's own setting, whatever the heat.
int GrblCutter::WarmUpSeconds(float) const { return Machine().WarmUpSeconds; }

// The controller's planner from the machine's settings: what the cut tab,
// the command line's plan and the progress all go by.
MachineTiming GrblCutter::Time(const CutJob& job) const {
    MachineTiming timing;
    // A panel on a machine whose towers cannot move apart: no timing at all.
    timing.Problem = GcodePanelProblem(job.Wire, Machine(), JobOf(job));
    if (timing.Problem != 0) return timing;
    timing.Valid = true;
    timing.WarmUpSeconds = job.WarmUpSeconds;
    const std::vector<double> times = GcodePointSeconds(job.Wire, Machine(), JobOf(job));
    for (size_t k = 1; k < times.size(); ++k) timing.SegmentSeconds.push_back(times[k] - times[k - 1]);
    timing.MotionSeconds = times.empty() ? 0.0 : times.back();
    if (!(timing.MotionSeconds >= 0.0)) timing.Valid = false;
    return timing;
}

std::vector<std::string> GrblCutter::Program(const CutJob& job) const {
    GcodeJob header = JobOf(job);
    const std::vector<double> times = GcodePointSeconds(job.Wire, Machine(), header);
    header.DurationSeconds = (times.empty() ? 0.0 : times.back()) + job.WarmUpSeconds;
    return WriteGcode(job.Wire, Machine(), header);
}

// A machine defined without its port: nothing can reach it yet.
MachineResult GrblCutter::NoPort() {
    MachineResult result = End(MachineEnd::Refused, Msg::GcodeNoPort);
    result.Icon = MessageIcon::Information;
    return result;
}

// --- The link ---

GrblLink* GrblCutter::Link(MachineResult& why) {
    const GrblEnd end = grbl_.Connect(*m_.Person);
    if (end == GrblEnd::Completed) {
        lost_ = false;
        return grbl_.Link();
    }
    if (end == GrblEnd::LinkLost) {
        why = Lost();
    } else {
        // Said in the person's language where the tables are at hand.
        const std::string problem = m_.Labels && grbl_.ProblemLabel
                                        ? grbl_.Chosen->Port + ": " + m_.Labels(grbl_.ProblemLabel)
                                        : grbl_.Problem;
        why = End(MachineEnd::Refused, Msg::GrblNoController, problem);
    }
    return nullptr;
}

bool GrblCutter::PositionConfirmed(GrblLink& link, MachineResult& why) {
    if (grbl_.Openings() != knownOpening_) {
        knownOpening_ = grbl_.Openings();
        positionKnown_ = false;
    }
    if (positionKnown_) return true;
    if (!link.WaitHoldComplete(2.0)) {
        why = Lost();
        return false;
    }
    MessageRequest box;
    box.Number = Msg::GrblPositionUnknown;
    box.Icon = MessageIcon::Question;
    box.Buttons = MessageButtons::YesNo;
    box.Suffix = "X " + FormatNumber(link.LastStatus.Position[0], 3) + "  Y " + FormatNumber(link.LastStatus.Position[1], 3);
    if (m_.Person->Show(box) != MessageAnswer::Yes) {
        why = End(MachineEnd::Refused);
        return false;
    }
    // A board that homes starts locked in alarm until it is homed or told
    // that its position may be trusted ($X); the person has just said so.
    // Left locked, it would refuse the move that follows with error:9.
    if (link.LastStatus.State.rfind("Alarm", 0) == 0) {
        const GrblEnd unlocked = link.Command("$X");
        if (unlocked != GrblEnd::Completed) {
            why = Failed(unlocked);
            return false;
        }
    }
    positionKnown_ = true;
    return true;
}

// A homing that ran to its end: the controller knows where the wire is.
void GrblCutter::Homed() {
    knownOpening_ = grbl_.Openings();
    positionKnown_ = true;
}

// As with the interpolator: the heat may still be on, nothing more can be said to it.
MachineResult GrblCutter::Lost() {
    grbl_.Drop();
    positionKnown_ = false;
    lost_ = true;
    streaming_ = false;
    m_.Panels.Cut.WarningShown = false;
    m_.Panels.Publish();
    m_.Person->Show(LinkLostMessage(m_.Labels, lastAnswer_, m_.Panels.Wire.Hot || heatMayBeOn_));
    return End(MachineEnd::LinkLost);
}

MachineResult GrblCutter::Failed(GrblEnd end) {
    streaming_ = false;
    if (end == GrblEnd::LinkLost || end == GrblEnd::NoController) return Lost();
    // An alarm stops the motors wherever they are: the position is lost.
    if (end == GrblEnd::Alarm) positionKnown_ = false;
    // The link has stopped the controller and made the wire cold.
    m_.Panels.Wire.Hot = heatMayBeOn_ = false;
    m_.Panels.Publish();
    GrblLink* link = grbl_.Link();
    const int code = link ? link->Code : 0;
    return End(MachineEnd::Fault, GrblFailureMessage(end, code), GrblCodeText(end, code));
}

// --- Following the wire ---

void GrblCutter::FollowWire() {
    GrblLink& link = *grbl_.Link();
    // A heat moved during the cut rides on the spindle override, as a share
    // of the heat the program was written with.
    const double programmed = programmedHeat_ > 0.0f ? programmedHeat_ : m_.App.CutHeat;
    if (m_.Person->HeatChangedDuringCut) {
        m_.Person->HeatChangedDuringCut = false;
        link.RequestSpindleOverride(static_cast<int>(std::lround(100.0 * m_.App.CutHeat / programmed)));
    }
    const GrblStatus& s = link.LastStatus;
    lastAnswer_ = std::time(nullptr);
    TakeWirePosition(s);
    WireState& wire = m_.Panels.Wire;
    wire.Hot = s.Spindle > 0.0;
    if (wire.Hot) wire.HeatSent = static_cast<int>(RoundHalfEven(programmed * link.SpindleOverride() / 100.0));
    m_.Panels.Publish();
}

void GrblCutter::Follow(const CutObserver& observer) {
    GrblLink& link = *grbl_.Link();
    const GrblStatus& s = link.LastStatus;
    const std::vector<SequencePoint>& points = job_.Wire.Points;
    if (points.size() < 2 || pointTimes_.size() != points.size()) return FollowWire();
    const double x = s.Position[0], y = s.Position[1];
    // Until the heat comes on, the wire is on its cold way to the first point,
    // wherever it passes: it is cutting nothing yet.
    if (s.Spindle <= 0.0 && warmUpStart_ < 0.0) {
        CutProgress approach;
        approach.Approaching = true;
        if (observer) observer(approach);
        return FollowWire();
    }
    // The wire is on a segment at or after the last one seen, and no further
    // than the lines the controller has taken: a path that comes back near
    // itself is never mistaken for its later part.
    const size_t lastSegment = std::min(points.size() - 2, std::max(segment_, link.LinesAcknowledged));
    size_t segment = segment_;
    double fraction = 0.0, best = -1.0;
    for (size_t k = segment_; k <= lastSegment; ++k) {
        const auto [t, distance] = Nearest(points[k], points[k + 1], x, y);
        if (best < 0.0 || distance < best - 1e-4) {
            best = distance;
            segment = k;
            fraction = t;
        }
    }
    segment_ = segment;
    fraction_ = fraction;
    CutProgress progress;
    if (segment == 0 && fraction <= 0.0) {
        // Warming up at the first point.
        if (warmUpStart_ < 0.0) warmUpStart_ = grbl_.Time->Now();
        const double warmed = warmUpStart_ < 0.0 ? 0.0 : grbl_.Time->Now() - warmUpStart_;
        const double warmUp = job_.WarmUpSeconds;
        progress.WarmingUp = true;
        progress.WarmUpFraction = warmUp > 0.0 ? std::clamp(warmed / warmUp, 0.0, 1.0) : 1.0;
    } else {
        progress.WarmingUp = false;
        progress.Segment = segment;
        progress.Fraction = fraction;
    }
    if (observer) observer(progress);
    FollowWire();
}

// --- The cut ---

MachineResult GrblCutter::PrepareCut(const CutJob& job) {
    if (const int problem = GcodePanelProblem(job.Wire, Machine(), JobOf(job)); problem != 0)
        return End(MachineEnd::Refused, problem);
    if (Machine().Port.empty()) return NoPort();
    if (job.Wire.Points.size() < 2 || Program(job).empty()) return End(MachineEnd::Refused, Msg::DurationFailed);
    job_ = job;
    return End(MachineEnd::Done);
}

// Connects (banner, settings, the travel warning) and homes when the machine does.
MachineResult GrblCutter::HomeForCut() {
    MachineResult why;
    GrblLink* link = Link(why);
    if (!link) return why;
    const std::string shortfall = grbl_.TravelShortfall();
    if (!shortfall.empty()) {
        MessageRequest box;
        box.Number = Msg::GrblTravelSmaller;
        box.Icon = MessageIcon::Warning;
        box.Buttons = MessageButtons::YesNo;
        box.Suffix = shortfall;
        if (m_.Person->Show(box) != MessageAnswer::Yes) return End(MachineEnd::Refused);
    }
    link->StatusReceived = [this] { FollowWire(); };
    Operator& person = *m_.Person;
    if (Machine().Homes) {
        person.HomingCancelled = false;
        const GrblEnd homed = link->Home();
        if (homed == GrblEnd::Abandoned) {
            // STOP during the homing: the controller was reset on the spot.
            person.StopRequested = person.HomingCancelled = false;
            return End(MachineEnd::Stopped, Msg::Interrupted);
        }
        if (homed != GrblEnd::Completed) return Failed(homed);
        Homed();
    } else if (!PositionConfirmed(*link, why)) {
        return why;
    }
    // STOP while connecting or homing: the cut does not start.
    if (person.StopRequested) {
        person.StopRequested = false;
        return End(MachineEnd::Stopped, Msg::Interrupted);
    }
    return End(MachineEnd::Done);
}

MachineResult GrblCutter::RunCut(const CutJob& job, const CutObserver& observer) {
    MachineResult why;
    GrblLink* link = Link(why);
    if (!link) return why;
    if (&job != &job_) job_ = job;
    const std::vector<std::string> program = Program(job_);
    if (program.empty()) return End(MachineEnd::Refused, Msg::DurationFailed);
    // The time at which the wire reaches each point, for the progress.
    pointTimes_ = GcodePointSeconds(job_.Wire, Machine(), JobOf(job_));
    segment_ = 0;
    fraction_ = 0.0;
    warmUpStart_ = -1.0;
    programmedHeat_ = job_.HeatPercent;
    m_.Person->HeatChangedDuringCut = false;
    if (observer) observer(CutProgress{});
    link->StatusReceived = [this, &observer] { Follow(observer); };
    streaming_ = heatMayBeOn_ = true;
    return Ended(link->Stream(program));
}

MachineResult GrblCutter::Ended(GrblEnd end) {
    streaming_ = false;
    held_ = end == GrblEnd::Held;
    GrblLink* link = grbl_.Link();
    if (link) link->StatusReceived = [this] { FollowWire(); };
    m_.Person->StopRequested = false;
    switch (end) {
    case GrblEnd::Completed:
        m_.Panels.Wire.Hot = heatMayBeOn_ = false;
        return End(MachineEnd::Done);
    case GrblEnd::Held: return End(MachineEnd::Stopped);
    default: return Failed(end);
    }
}

MachineResult GrblCutter::HoldAtStop(StopPoint& at) {
    GrblLink* link = grbl_.Link();
    // The controller slows down to a stop on the path: wait for it so the
    // panel shows where the wire stands.
    if (!link || !link->WaitHoldComplete()) return Failed(GrblEnd::LinkLost);
    Follow(nullptr);
    at.Segment = segment_;
    const std::array<double, 4>& p = link->LastStatus.Position;
    at.X = p[0];
    at.Y = p[1];
    at.RightX = FourAxes() ? p[2] : p[0];
    at.RightY = FourAxes() ? p[3] : p[1];
    return End(MachineEnd::Done);
}

MachineResult GrblCutter::ResumeCut(const CutObserver& observer) {
    GrblLink* link = grbl_.Link();
    if (!link) return Failed(GrblEnd::LinkLost);
    // Only a held cut goes on: after a return or an abandon there is nothing to release.
    if (!held_) return End(MachineEnd::Failed);
    link->StatusReceived = [this, &observer] { Follow(observer); };
    streaming_ = heatMayBeOn_ = true;
    return Ended(link->Resume());
}

MachineResult GrblCutter::ReturnAlong(const CutJob& route, const CutObserver& observer) {
    GrblLink* link = grbl_.Link();
    held_ = false;
    if (!link || link->Abandon() == GrblEnd::LinkLost) return Lost();
    // Out of the foam hot, along the route, from where the wire stands.
    CutJob from = route;
    if (!from.Wire.Points.empty()) {
        from.Wire.Points.front().X = static_cast<float>(link->LastStatus.Position[0]);
        from.Wire.Points.front().Y = static_cast<float>(link->LastStatus.Position[1]);
    }
    if (from.Panel() && FourAxes()) {
        from.RightTower.Points.front().X = static_cast<float>(link->LastStatus.Position[2]);
        from.RightTower.Points.front().Y = static_cast<float>(link->LastStatus.Position[3]);
    } else if (from.Panel()) {
        // Two axes: the towers never stood apart.
        from.RightTower.Points.clear();
        from.SegmentSeconds.clear();
    }
    programmedHeat_ = route.HeatPercent;
    const double startX = link->LastStatus.Position[0], startY = link->LastStatus.Position[1];
    bool moving = false;
    link->StatusReceived = [this, link, startX, startY, &moving, &observer] {
        const GrblStatus& s = link->LastStatus;
        if (!moving && (s.Position[0] != startX || s.Position[1] != startY)) moving = true;
        CutProgress progress;
        progress.WarmingUp = !moving;
        if (moving && observer) observer(progress);
        FollowWire();
    };
    streaming_ = heatMayBeOn_ = true;
    const GrblEnd end = link->Stream(WriteGcode(from.Wire, Machine(), JobOf(from)));
    streaming_ = false;
    link->StatusReceived = [this] { FollowWire(); };
    switch (end) {
    case GrblEnd::Completed:
        m_.Panels.Wire.Hot = heatMayBeOn_ = false;
        return End(MachineEnd::Done);
    case GrblEnd::Held:
        // STOP during the return: it ends there, cold.
        if (link->Abandon() == GrblEnd::LinkLost) return Lost();
        m_.Panels.Wire.Hot = heatMayBeOn_ = false;
        return End(MachineEnd::Stopped);
    case GrblEnd::Error:
    case GrblEnd::Alarm: return Failed(end);
    default: return Lost();
    }
}

MachineResult GrblCutter::AbandonCut() {
    GrblLink* link = grbl_.Link();
    held_ = false;
    if (!link || link->Abandon() == GrblEnd::LinkLost) return Lost();
    m_.Panels.Wire.Hot = heatMayBeOn_ = false;
    m_.Panels.Publish();
    return End(MachineEnd::Done);
}

bool GrblCutter::HeatOff() {
    // Every end of a stream but completion has made the controller cold
    // already; while one runs, it sees the STOP and ends cold itself.
    if (streaming_) return true;
    if (!grbl_.Link()) return !lost_;
    // A held cut takes no line (one sent now would wait behind the held
    // program and run in the middle of the cut once resumed): its heat goes
    // off through the controller's spindle stop, which the resume undoes.
    if (held_) {
        const bool cold = grbl_.Link()->HeatWhileHeld(false);
        if (cold) {
            m_.Panels.Wire.Hot = false;
            m_.Panels.Publish();
        }
        return cold;
    }
    if (!m_.Panels.Wire.Hot) return true;
    GrblLink* link = grbl_.Link();
    const bool cold = link->Command("M5") == GrblEnd::Completed && link->Command("S0") == GrblEnd::Completed;
    if (cold) {
        m_.Panels.Wire.Hot = heatMayBeOn_ = false;
        m_.Panels.Publish();
    }
    return cold;
}

// The simulated controller restarts as a board does when its port opens
// again: the next command reopens it, and its position is asked for then.
bool GrblCutter::ResetSimulation() {
    if (Machine().Port != SimulatedGrblPortName) return false;
    grbl_.Drop();
    lost_ = held_ = streaming_ = heatMayBeOn_ = false;
    positionKnown_ = false;
    m_.Panels.Wire.Hot = false;
    m_.Panels.Publish();
    return true;
}

// --- Close ---

void GrblCutter::MakeSafe() {
    held_ = false;
    // A G-code controller keeps its heat on when its port closes: leave it
    // stopped and cold whatever it was doing.
    if (GrblLink* link = grbl_.Link()) {
        if (link->Abandon() == GrblEnd::LinkLost) grbl_.Drop();
        m_.Panels.Wire.Hot = heatMayBeOn_ = false;
        m_.Panels.Publish();
    }
}

} // namespace plz
