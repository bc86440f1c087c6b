#pragma once
// One cut tab over either kind of machine, each on its simulator and the
// virtual clock: the interpolator on the packet link, or a GRBL controller
// behind an in-memory serial port. What a test looks at is said the same way
// for both: where the simulated wire stands (mm), whether the simulator's heat
// is on, and the ends of the moves it ran, so one test reads both machines.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Profiles.h"
#include "SimulatedMachine.h"
#include "TestSupport.h"
#include "panels/CutSession.h"
#include "cutting/WireOffset.h"
#include "library/ProfileFiles.h"
#include "machine/Cutter.h"
#include "machine/MachineContext.h"
#include "machine/interpolator/Bursts.h"
#include "machine/interpolator/Initialisation.h"
#include "machine/sim/GrblSimulator.h"
#include "machine/sim/SimulatedInterpolator.h"
#include "settings/GcodeMachine.h"
#include "settings/MachineType.h"

namespace plz::test {

enum class MachineKind { Interpolator, Grbl };
inline const char* MachineKindName(MachineKind kind) { return kind == MachineKind::Grbl ? "Grbl" : "Interpolator"; }

struct Mm {
    double X = 0.0, Y = 0.0;
};
inline double Distance(Mm a, Mm b) { return std::hypot(a.X - b.X, a.Y - b.Y); }
inline Mm At(const SequencePoint& p) { return {p.X, p.Y}; }

// The points in order, each point that repeats the one before left out: a
// move shorter than half a hundredth of a millimetre (a G-code number rounding
// where a hold left the wire) is no place the wire went to.
inline std::vector<Mm> Distinct(const std::vector<Mm>& points) {
    std::vector<Mm> out;
    for (const Mm& p : points)
        if (out.empty() || Distance(out.back(), p) > 0.005) out.push_back(p);
    return out;
}
inline std::vector<Mm> Distinct(const std::vector<SequencePoint>& points) {
    std::vector<Mm> mm;
    for (const SequencePoint& p : points) mm.push_back(At(p));
    return Distinct(mm);
}

class CutterRig {
public:
    static constexpr const char* PortName = "/dev/ttySIM";
    // The G-code machine's travel differs from the interpolator's, so that a
    // zone taken from the wrong machine shows.
    static constexpr float GrblTravelX = 400.0f;
    static constexpr float GrblTravelY = 200.0f;

    // axes: the G-code machine's letters (XY, or four: the board then has them too).
    explicit CutterRig(MachineKind kind, std::string port = PortName, const std::string& axes = "XY") : Kind(kind) {
        App.MachineTypeName = MachineTypeV12;
        LoadMachineType(App.MachineTypeName, Type);
        Clock.SetLinkTime(0.002);
        Interpolator = std::make_unique<SimulatedInterpolator>(Clock, Type);
        Context = std::make_unique<MachineContext>(App, *Interpolator, Clock, Person);
        Context->LoadMachineType();
        Session = std::make_unique<CutSession>(*Context, [](int) { return std::string(); });
        App.CutHeat = 65.0f;
        App.CutSpeed = 8.0f;
        App.CurrentProject.BlockWidth = 150.0f;
        App.CurrentProject.BlockHeight = 100.0f;
        if (kind == MachineKind::Interpolator) {
            if (InitialiseInterpolator(*Context) == LinkDone) App.InterpolatorReady = true;
        } else {
            GrblSimulator::Setup setup{2, GrblTravelX, GrblTravelY, true, 1200, 1.0};
            if (axes != "XY") {
                setup.Axes = 4;
                setup.Letters = axes;
            }
            Grbl = std::make_unique<GrblSimulator>(Clock, setup);
            GcodeMachine machine;
            machine.Name = "Bench";
            machine.Axes = MachineAxes(axes);
            machine.TravelX = GrblTravelX;
            machine.TravelY = GrblTravelY;
            machine.Port = std::move(port);
            Context->Grbl.Time = &Clock;
            Context->Grbl.OpenPort = [this](const std::string&, int) -> std::unique_ptr<SerialPort> {
                ++PortsOpened;
                if (!PortOpens) return nullptr;
                return std::make_unique<SimulatedGrblPort>(*Grbl);
            };
            Context->ChooseGcodeMachine(machine);
        }
        Person.OnPump = [this](ScriptedOperator&, int) { Polled(); };
        Context->Panels.Published = [this] {
            const CutPanelState& cut = Context->Panels.Cut;
            if (cut.Phase == CutPhase::Cutting) Segment = cut.Segment - 1;
        };
    }

    MachineKind Kind;
    AppState App;
    VirtualClock Clock;
    MachineType Type;
    std::unique_ptr<SimulatedInterpolator> Interpolator;
    std::unique_ptr<GrblSimulator> Grbl;
    ScriptedOperator Person;
    std::unique_ptr<MachineContext> Context;
    std::unique_ptr<CutSession> Session;
    bool PortOpens = true;
    int PortsOpened = 0;

    Cutter& Machine() { return Context->Machine(); }
    CutSession& S() { return *Session; }
    TravelZone Zone() const { return Session->Zone(); }
    Mm Rest() const { return {0.0, Zone().TravelY}; }

    // --- The simulator, said the same way for both machines ---

    Mm Wire() const {
        if (Grbl) return {Grbl->Position[0], Grbl->Position[1]};
        const auto p = Interpolator->Position();
        return {Type.StepsToMm(1, p[0]), Type.StepsToMm(2, p[1])};
    }
    // The right tower: channels 3-4, or the board's third and fourth axes
    // (on a board of two, where the left tower is).
    Mm Right() const {
        if (Grbl) return Grbl->Letters().size() >= 4 ? Mm{Grbl->Position[2], Grbl->Position[3]} : Wire();
        const auto p = Interpolator->Position();
        return {Type.StepsToMm(3, p[2]), Type.StepsToMm(4, p[3])};
    }
    bool Hot() const { return Grbl ? Grbl->SpindleOn : Interpolator->HeatOn(); }
    // How far the wire runs on after STOP: the interpolator stops on the
    // spot; a controller brakes at its acceleration, v^2 / 2a.
    double BrakingDistance() {
        if (!Grbl || !Context->Grbl.Link()) return 0.0;
        const double v = App.CutSpeed;
        const double a = std::min(Context->Grbl.Link()->Settings[120], Context->Grbl.Link()->Settings[121]);
        return a > 0.0 ? v * v / (2.0 * a) : 0.0;
    }
    bool HotWhenUnplugged = false;
    // The cable pulled: nothing reaches the machine any more.
    void Unplug() {
        HotWhenUnplugged = Hot();
        if (Grbl) Grbl->PortLost = true;
        else Interpolator->Unplug();
    }
    // Lets the simulator run on by itself for some seconds (one poll of the
    // interpolator, which runs its queue only when spoken to).
    void RunOn(double seconds) {
        Clock.Advance(seconds);
        if (Grbl) {
            Grbl->Advance();
        } else {
            CommandBuffer poll{};
            poll[1] = CmdInformation;
            Interpolator->Send(poll);
        }
    }
    // From here on, Path() lists where the wire goes.
    void Mark() {
        markWire_ = Wire();
        markRight_ = Right();
        markMoves_ = Moves();
        stops_.clear();
    }
    // The wire stands still after a STOP: where it stands goes into Path() in
    // its place among the moves, so that a resume that went back along the
    // path before going on would show.
    struct Stop {
        Mm At;
        int FromSegment;  // the segment STOP was pressed on; the wire stands on it or a later one
        size_t Moves;     // moves run before it
        Mm RightAt;       // where the right tower stood
    };
    void NoteStop() { stops_.push_back({Wire(), StopSegment, Moves(), Right()}); }
    const std::vector<Stop>& Stops() const { return stops_; }
    // Where the wire stood at the mark, then the end of every move the
    // simulator ran since (the interpolator's warm-up and end records are no
    // moves), repeats left out.
    // right: the right tower's instead (RightPath).
    std::vector<Mm> Path(bool right = false) const {
        std::vector<Mm> out{right ? markRight_ : markWire_};
        size_t stop = 0;
        const size_t moves = Moves();
        const bool boardRight = right && Grbl && Grbl->Letters().size() >= 4;
        const size_t a = boardRight ? 2 : 0;
        for (size_t k = markMoves_; k <= moves; ++k) {
            for (; stop < stops_.size() && stops_[stop].Moves == k; ++stop)
                out.push_back(right ? stops_[stop].RightAt : stops_[stop].At);
            if (k == moves) break;
            if (Grbl) {
                out.push_back({Grbl->Visited[k][a], Grbl->Visited[k][a + 1]});
                continue;
            }
            const TracePoint& t = Interpolator->Trace()[k];
            if (t.What != TracePoint::RecordEnd || (t.Flags & (RecordDwell | RecordEnd))) continue;
            if (right)
                out.push_back({Type.StepsToMm(3, t.Position[2]), Type.StepsToMm(4, t.Position[3])});
            else
                out.push_back({Type.StepsToMm(1, t.Position[0]), Type.StepsToMm(2, t.Position[1])});
        }
        return Distinct(out);
    }
    std::vector<Mm> RightPath() const { return Path(true); }

    // --- The cut ---

    // The small airfoil in the block, the tab opened and the cut asked for:
    // the validation panel is shown with the planned wire.
    bool Plan(const Sequence& profile) {
        App.CurrentProject.ProjectSequences = {profile};
        Person.Messages.clear();
        S().SelectTab(1);
        S().Decouper();
        return S().ValidationPanelVisible && S().Cut.Wire.Points.size() >= 2;
    }
    bool Plan() { return Plan(AirfoilProfile("cutting/e387.dat", 80.0f, 20.0f, 120.0f)); }
    // A wing panel's plan handed to the tab as the command line hands one:
    // the job's towers, the face shown being the left tower's path.
    bool PlanPanel(const CutJob& panel) {
        App.CurrentProject.ProjectSequences = {panel.Wire};
        Person.Messages.clear();
        CutPlan plan;
        plan.Path.Cut.Path = panel.Wire;
        plan.Path.Cut.Entry.Points = {panel.Wire.Points.front()};
        plan.Path.Cut.Exit.Points = {panel.Wire.Points.back()};
        plan.Path.Cut.Wire = panel.Wire;
        plan.Job = panel;
        plan.Job.HeatPercent = App.CutHeat;
        plan.Job.SpeedMmPerS = App.CutSpeed;
        plan.Job.WarmUpSeconds = Machine().WarmUpSeconds(App.CutHeat);
        plan.Timing = Machine().Time(plan.Job);
        S().TakePlan(plan, NormalZeroOffsetIndex, ExpertZeroOffsetIndex);
        job_ = plan.Job;
        return S().ValidationPanelVisible && plan.Ready();
    }
    const std::vector<SequencePoint>& Planned() const { return Session->Cut.Wire.Points; }

    // The observer a test gives the machine: the segment being cut is kept,
    // and whether the reported segments ever went back.
    CutObserver Observer() {
        return [this](const CutProgress& p) {
            if (p.WarmingUp) return;
            const int segment = static_cast<int>(p.Segment);
            if (segment < Segment) SegmentWentBack = true;
            Segment = segment;
        };
    }
    int Segment = -1;  // segment of the plan being cut (0-based), -1 before the wire moves
    bool SegmentWentBack = false;
    bool HotWhileCutting = false;
    bool HotSeen = false;  // at any poll since the test last cleared it

    // Runs action once, at the first poll where the wire cuts segment k or beyond.
    void AtSegment(int k, std::function<void()> action) { pending_.push_back({k, std::move(action)}); }
    // STOP pressed there: where the wire stood and which segment it cut are kept.
    void StopAtSegment(int k) {
        AtSegment(k, [this] {
            StopWire = Wire();
            StopSegment = Segment;
            Person.StopRequested = true;
        });
    }
    Mm StopWire;
    int StopSegment = -1;

    // The job planned, homed and ready to run (the Cutter's own order).
    bool PrepareAndHome() {
        job_ = S().PlannedJob();
        if (!Machine().PrepareCut(job_).Ok()) return false;
        return Machine().HomeForCut().Ok();
    }
    const CutJob& Job() const { return job_; }

private:
    void Polled() {
        if (Hot()) HotSeen = true;
        if (Segment >= 0 && Hot()) HotWhileCutting = true;
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (Segment < it->Segment) continue;
            const std::function<void()> action = std::move(it->Action);
            pending_.erase(it);
            action();
            return;
        }
    }
    struct Pending {
        int Segment;
        std::function<void()> Action;
    };
    std::vector<Pending> pending_;
    // Moves the simulator has run (entries of its trace).
    size_t Moves() const { return Grbl ? Grbl->Visited.size() : Interpolator->Trace().size(); }
    Mm markWire_;
    Mm markRight_;
    size_t markMoves_ = 0;
    std::vector<Stop> stops_;
    CutJob job_;
};

} // namespace plz::test
