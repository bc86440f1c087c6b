// One suite over both machines behind Cutter: the interpolator and a GRBL
// controller, each on its simulator and the virtual clock, driven through the
// Cutter calls and through the cut tab's session. The same cut reaches the
// same points; STOP holds the wire where it was; a resume finishes the cut
// once; every other end leaves the wire cold where the machine can still be
// reached and says so; the three returns end at the rest position; what
// cannot be cut is refused before anything moves. Where the two machines
// differ on purpose, each one's behaviour is pinned with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CutterRig.h"
#include "core/Messages.h"

namespace plz {
namespace {

using test::CutterRig;
using test::Distance;
using test::Distinct;
using test::MachineKind;
using test::Mm;

constexpr double Step = 0.01;  // mm: one micro-step of the interpolator, a G-code number's last digit

void ExpectSamePath(const std::vector<Mm>& ran, const std::vector<Mm>& planned) {
    ASSERT_EQ(ran.size(), planned.size());
    for (size_t k = 0; k < ran.size(); ++k) {
        EXPECT_NEAR(ran[k].X, planned[k].X, Step) << "point " << k;
        EXPECT_NEAR(ran[k].Y, planned[k].Y, Step) << "point " << k;
    }
}

// Distance from p to the segment a-b.
double ToSegment(Mm p, Mm a, Mm b) {
    const double dx = b.X - a.X, dy = b.Y - a.Y, length2 = dx * dx + dy * dy;
    const double t = length2 > 0.0 ? std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2, 0.0, 1.0) : 0.0;
    return Distance(p, {a.X + t * dx, a.Y + t * dy});
}

// The plan with the points where the wire stood still after each STOP, each
// on its segment: what a cut stopped and resumed runs through.
// right: the right tower's plan, with where that tower stood.
std::vector<Mm> WithStops(const std::vector<SequencePoint>& plan, const std::vector<CutterRig::Stop>& stops,
                          bool right = false) {
    std::vector<Mm> out;
    size_t next = 0;
    auto at = [&](size_t n) { return right ? stops[n].RightAt : stops[n].At; };
    for (size_t k = 0; k < plan.size(); ++k) {
        out.push_back(test::At(plan[k]));
        while (next < stops.size() && k + 1 < plan.size() && static_cast<int>(k) >= stops[next].FromSegment &&
               ToSegment(at(next), test::At(plan[k]), test::At(plan[k + 1])) < Step)
            out.push_back(at(next++));
    }
    EXPECT_EQ(next, stops.size()) << "a stop off the plan";
    return Distinct(out);
}

bool InsideTravel(Mm p, const TravelZone& zone) {
    return p.X >= -Step && p.X <= zone.TravelX + Step && p.Y >= -Step && p.Y <= zone.TravelY + Step;
}

int LastMessage(const CutterRig& rig) { return rig.Person.Messages.empty() ? 0 : rig.Person.Messages.back().Number; }

// Prepares and homes the rig, runs its cut with a STOP on each segment given
// and resumes it after each (once `atEachStop` has looked at the stopped cut):
// the cut ends complete with the end-of-cut message alone.
void RunStoppingAt(CutterRig& rig, const std::vector<int>& at, const std::function<void()>& atEachStop = {}) {
    ASSERT_TRUE(rig.PrepareAndHome());
    rig.Mark();
    for (int k : at) rig.StopAtSegment(k);
    rig.S().RunCut(false);
    for (size_t stop = 0; stop < at.size(); ++stop) {
        ASSERT_EQ(rig.S().Outcome, CutOutcome::Stopped) << "stop " << stop;
        if (atEachStop) {
            ASSERT_NO_FATAL_FAILURE(atEachStop());
        }
        rig.NoteStop();
        rig.S().RepriseDecoupe();
    }
    EXPECT_EQ(rig.S().Outcome, CutOutcome::Completed);
    ASSERT_EQ(rig.Person.Messages.size(), 1u);
    EXPECT_EQ(LastMessage(rig), Msg::EndOfCut);
}

class CutterConformance : public ::testing::TestWithParam<MachineKind> {
protected:
    // A fresh cut tab on the machine of the test, the airfoil planned.
    std::unique_ptr<CutterRig> Planned() {
        auto rig = std::make_unique<CutterRig>(GetParam());
        EXPECT_TRUE(rig->Plan());
        return rig;
    }
    // Segments of the plan at which a test stops: early, midway, on the exit move.
    static std::vector<int> StopSegments(const CutterRig& rig) {
        const int last = static_cast<int>(rig.Planned().size()) - 2;
        return {2, last / 2, last - 1};
    }
};

TEST_P(CutterConformance, TheSameCutReachesThePlannedPointsInOrder) {
    auto rig = Planned();
    ASSERT_TRUE(rig->PrepareAndHome());
    // Homed: the wire cold at the rest position, where the plan starts.
    EXPECT_LT(Distance(rig->Wire(), rig->Rest()), Step);
    EXPECT_LT(Distance(rig->Wire(), test::At(rig->Planned().front())), Step);
    EXPECT_FALSE(rig->Hot());
    rig->Mark();

    const MachineResult end = rig->Machine().RunCut(rig->Job(), rig->Observer());
    EXPECT_EQ(end.End, MachineEnd::Done);
    ExpectSamePath(rig->Path(), Distinct(rig->Planned()));
    // The progress went along the plan to its last segment, never back.
    EXPECT_FALSE(rig->SegmentWentBack);
    EXPECT_EQ(rig->Segment, static_cast<int>(rig->Planned().size()) - 2);
    EXPECT_TRUE(rig->HotWhileCutting);
    EXPECT_FALSE(rig->Hot());
    EXPECT_LT(Distance(rig->Wire(), rig->Rest()), Step);
}

// The interpolator's Stop leaves the heat to the program, which switches it
// off at once: a stopped wire there is cold. A GRBL feed hold keeps the
// spindle on, so the wire stays hot in the foam for the resume, and it is
// the resume, return or abandon that ends it.
TEST_P(CutterConformance, StopHoldsTheWireWithinOneSegmentOfWhereItWas) {
    for (const int k : StopSegments(*Planned())) {
        SCOPED_TRACE("STOP on segment " + std::to_string(k));
        auto rig = Planned();
        ASSERT_TRUE(rig->PrepareAndHome());
        rig->StopAtSegment(k);
        const MachineResult end = rig->Machine().RunCut(rig->Job(), rig->Observer());
        ASSERT_EQ(end.End, MachineEnd::Stopped);
        EXPECT_FALSE(end.StopButton);
        ASSERT_GE(rig->StopSegment, k);

        StopPoint at;
        ASSERT_EQ(rig->Machine().HoldAtStop(at).End, MachineEnd::Done);
        const size_t segment = at.Segment;
        const Mm held = rig->Wire();
        // Where the machine says the wire stands is where it stands, on
        // both towers of a constant section.
        EXPECT_NEAR(at.X, held.X, Step);
        EXPECT_NEAR(at.Y, held.Y, Step);
        EXPECT_NEAR(at.RightX, held.X, Step);
        EXPECT_NEAR(at.RightY, held.Y, Step);
        // On the segment STOP came in, or the one after it when the wire had
        // reached its end; further only as far as the machine needs to brake
        // (a controller slows down along the path at its acceleration).
        const int s = static_cast<int>(segment);
        const double brake = rig->BrakingDistance();
        EXPECT_GE(s, rig->StopSegment);
        if (s > rig->StopSegment + 1) {
            EXPECT_LE(Distance(held, rig->StopWire), brake + Step);
        }
        const auto& plan = rig->Planned();
        ASSERT_LT(segment + 1, plan.size());
        EXPECT_LT(ToSegment(held, test::At(plan[segment]), test::At(plan[segment + 1])), Step);
        double reach = 0.0;
        for (int j = rig->StopSegment; j <= s; ++j)
            reach += Distance(test::At(plan[static_cast<size_t>(j)]), test::At(plan[static_cast<size_t>(j) + 1]));
        EXPECT_LE(Distance(held, rig->StopWire), std::max(reach, brake) + Step);

        if (GetParam() == MachineKind::Interpolator) {
            EXPECT_FALSE(rig->Hot());
            EXPECT_FALSE(rig->Context->Panels.Wire.Hot);
        } else {
            EXPECT_TRUE(rig->Hot());
            EXPECT_EQ(rig->Grbl->State, "Hold:0");
        }
        // Held, the wire does not creep on.
        rig->RunOn(5.0);
        EXPECT_LT(Distance(rig->Wire(), held), Step);
    }
}

TEST_P(CutterConformance, PauseThenResumeFinishesTheCutOnce) {
    auto probe = Planned();
    const int last = static_cast<int>(probe->Planned().size()) - 2;
    const std::vector<std::vector<int>> stops = {{3}, {last / 2}, {3, last / 2}, {last - 1}};
    for (const std::vector<int>& at : stops) {
        SCOPED_TRACE("STOP " + std::to_string(at.size()) + " time(s), first on segment " + std::to_string(at[0]));
        auto rig = Planned();
        ASSERT_NO_FATAL_FAILURE(RunStoppingAt(*rig, at, [&] {
            ASSERT_TRUE(rig->S().StopPanelVisible);
            EXPECT_TRUE(rig->Person.Messages.empty());
        }));
        // Every point of the plan once, in order: nothing before a stop cut again.
        ExpectSamePath(rig->Path(), WithStops(rig->Planned(), rig->Stops()));
        EXPECT_FALSE(rig->Hot());
        EXPECT_FALSE(rig->Context->Panels.Wire.Hot);
        EXPECT_LT(Distance(rig->Wire(), rig->Rest()), Step);
        EXPECT_TRUE(rig->App.WireAtRest);
    }
}

TEST_P(CutterConformance, EachReturnRouteEndsColdAtTheRestPosition) {
    for (const int route : {0, 1, 2}) {
        SCOPED_TRACE("route " + std::to_string(route));
        auto rig = Planned();
        const int k = static_cast<int>(rig->Planned().size()) / 2;
        rig->StopAtSegment(k);
        rig->S().LancerDecoupe();
        ASSERT_EQ(rig->S().Outcome, CutOutcome::Stopped);
        rig->Person.Messages.clear();
        rig->Mark();
        const Mm stopped = rig->Wire();
        rig->HotSeen = false;

        rig->S().ReturnRoute = route;
        rig->S().LancerRetour();
        EXPECT_EQ(rig->S().Outcome, CutOutcome::Returned);
        ASSERT_EQ(rig->Person.Messages.size(), 1u);
        EXPECT_EQ(LastMessage(*rig), Msg::ReturnedAfterCut);
        // Out of the foam hot, along the route: diagonal, by the left edge, by the top.
        const Mm rest = rig->Rest();
        std::vector<Mm> expected = {stopped};
        if (route == 1) expected.push_back({0.0, stopped.Y});
        if (route == 2) expected.push_back({stopped.X, rest.Y});
        expected.push_back(rest);
        ExpectSamePath(rig->Path(), expected);
        EXPECT_TRUE(rig->HotSeen);
        EXPECT_FALSE(rig->Hot());
        EXPECT_FALSE(rig->Context->Panels.Wire.Hot);
        EXPECT_TRUE(rig->App.WireAtRest);
        EXPECT_FALSE(rig->S().StopPanelVisible);
    }
}

// --- Ends other than completion: the wire cold, the end said ---

struct EndCase {
    const char* Name;
    // Runs the cut to its end from the validation panel.
    std::function<void(CutterRig&)> Run;
    CutOutcome Outcome;
    int Message;     // LinkLostMessage: the one that says whether the heat may still be on
    bool Reachable;  // the machine can still be told to go cold
};
// A lost link warns that the heat may still be on only when it was on when
// the cable went: a stopped interpolator is cold, a held controller hot.
constexpr int LinkLostMessage = -1;
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.Name; }

int Midway(const CutterRig& rig) { return static_cast<int>(rig.Planned().size()) / 2; }

void StopMidway(CutterRig& rig) {
    rig.StopAtSegment(Midway(rig));
    rig.S().LancerDecoupe();
    ASSERT_EQ(rig.S().Outcome, CutOutcome::Stopped);
}

const EndCase EndCases[] = {
    {"AbandonAfterStop",
     [](CutterRig& rig) {
         StopMidway(rig);
         rig.S().AnnulerReprise();
     },
     CutOutcome::Abandoned, Msg::Abandoned, true},
    {"CableUnpluggedMidCut",
     [](CutterRig& rig) {
         rig.AtSegment(Midway(rig), [&rig] { rig.Unplug(); });
         rig.S().LancerDecoupe();
     },
     CutOutcome::LinkLost, LinkLostMessage, false},
    {"CableUnpluggedWhileStoppedThenAbandon",
     [](CutterRig& rig) {
         StopMidway(rig);
         rig.Unplug();
         rig.S().AnnulerReprise();
     },
     CutOutcome::LinkLost, LinkLostMessage, false},
    {"CableUnpluggedWhileStoppedThenReturn",
     [](CutterRig& rig) {
         StopMidway(rig);
         rig.Unplug();
         rig.S().LancerRetour();
     },
     // The return's warm-up may have reached the machine before the loss was
     // known: the heat may be on, whatever it was at the stop.
     CutOutcome::LinkLost, Msg::HeatNotSwitchedOff, false},
    {"CableUnpluggedWhileStoppedThenResume",
     [](CutterRig& rig) {
         StopMidway(rig);
         rig.Unplug();
         rig.S().RepriseDecoupe();
     },
     CutOutcome::LinkLost, LinkLostMessage, false},
};

class CutterConformanceEnd : public ::testing::TestWithParam<std::tuple<MachineKind, EndCase>> {};

TEST_P(CutterConformanceEnd, EndsColdWhereReachableAndSaysHow) {
    const auto& [kind, c] = GetParam();
    CutterRig rig(kind);
    ASSERT_TRUE(rig.Plan());
    c.Run(rig);
    const Mm ended = rig.Wire();
    const int message =
        c.Message != LinkLostMessage ? c.Message : rig.HotWhenUnplugged ? Msg::HeatNotSwitchedOff : Msg::LinkLost;
    EXPECT_EQ(rig.S().Outcome, c.Outcome) << CutOutcomeName(rig.S().Outcome);
    EXPECT_EQ(LastMessage(rig), message);
    const std::vector<int> shown = rig.Person.Numbers();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), message), 1);  // said once
    EXPECT_EQ(std::count(shown.begin(), shown.end(), Msg::EndOfCut), 0);
    EXPECT_FALSE(rig.S().StopPanelVisible);
    EXPECT_FALSE(rig.Context->Panels.Cut.Running);
    if (c.Reachable) {
        EXPECT_FALSE(rig.Hot());
        EXPECT_FALSE(rig.Context->Panels.Wire.Hot);
        EXPECT_NE(rig.Machine().State(), CutterState::Lost);
    } else {
        EXPECT_EQ(rig.Machine().State(), CutterState::Lost);
    }
    // Nothing goes on moving the wire once the end is said.
    rig.RunOn(600.0);
    if (c.Reachable) {
        EXPECT_LT(Distance(rig.Wire(), ended), Step);
    }
}

INSTANTIATE_TEST_SUITE_P(BothMachines, CutterConformanceEnd,
                         ::testing::Combine(::testing::Values(MachineKind::Interpolator, MachineKind::Grbl),
                                            ::testing::ValuesIn(EndCases)),
                         [](const auto& info) {
                             return std::string(test::MachineKindName(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).Name;
                         });

// Each machine's own faults: a switch loop that opens under the interpolator,
// an alarm or an error line from the controller.
struct FaultCase {
    const char* Name;
    MachineKind Kind;
    std::function<void(CutterRig&)> Inject;
    int Message;
    std::string Detail;  // the start of the text shown below the message
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.Name; }

class CutterFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(CutterFault, EndsTheCutColdWithItsMessage) {
    const FaultCase& c = GetParam();
    CutterRig rig(c.Kind);
    ASSERT_TRUE(rig.Plan());
    c.Inject(rig);
    rig.S().LancerDecoupe();
    EXPECT_EQ(rig.S().Outcome, CutOutcome::Fault) << CutOutcomeName(rig.S().Outcome);
    ASSERT_FALSE(rig.Person.Messages.empty());
    EXPECT_EQ(rig.Person.Messages.back().Number, c.Message);
    EXPECT_EQ(rig.Person.Messages.back().Suffix.rfind(c.Detail, 0), 0u) << rig.Person.Messages.back().Suffix;
    EXPECT_FALSE(rig.Hot());
    EXPECT_FALSE(rig.Context->Panels.Wire.Hot);
    EXPECT_FALSE(rig.Context->Panels.Cut.Running);
    EXPECT_FALSE(rig.S().StopPanelVisible);
    EXPECT_GE(rig.Segment, 0);  // it happened while cutting
}

// The airfoil's upper surface runs towards the home switch (X falling), its
// lower surface towards the far limit (X rising): a loop opened early in the
// cut stops the wire as soon as it drives into that switch.
void OpenSwitchAtSegment(CutterRig& rig, SwitchId which, int k) {
    rig.AtSegment(k, [&rig, which] { rig.Interpolator->SetSwitchFault(which, SwitchFault::StuckOpen); });
}

const FaultCase FaultCases[] = {
    {"InterpolatorHomeLoopOpens", MachineKind::Interpolator,
     [](CutterRig& rig) { OpenSwitchAtSegment(rig, SwitchId::HomeX, 3); }, Msg::HomeLoopOpen, ""},
    {"InterpolatorLimitLoopOpens", MachineKind::Interpolator,
     [](CutterRig& rig) { OpenSwitchAtSegment(rig, SwitchId::LimitX, 3); }, Msg::LimitLoopOpen, ""},
    {"GrblAlarm", MachineKind::Grbl,
     [](CutterRig& rig) { rig.Grbl->Faults.AlarmAtLine = 20, rig.Grbl->Faults.AlarmCode = 1; }, Msg::GrblAlarm,
     "ALARM:1  Hard limit"},
    {"GrblErrorLine", MachineKind::Grbl,
     // The controller answers a line as it reads it, some fifteen blocks
     // ahead of the wire: a line far enough in is refused while the wire cuts.
     [](CutterRig& rig) { rig.Grbl->Faults.ErrorAtLine = 40, rig.Grbl->Faults.ErrorCode = 33; }, Msg::GrblError,
     "error:33  The motion target"},
};
INSTANTIATE_TEST_SUITE_P(EachMachine, CutterFault, ::testing::ValuesIn(FaultCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A stopped cut, held where it stands, through the Cutter calls.
std::unique_ptr<CutterRig> StoppedMidway(MachineKind kind) {
    auto rig = std::make_unique<CutterRig>(kind);
    EXPECT_TRUE(rig->Plan());
    EXPECT_TRUE(rig->PrepareAndHome());
    rig->Mark();
    rig->StopAtSegment(Midway(*rig));
    EXPECT_EQ(rig->Machine().RunCut(rig->Job(), rig->Observer()).End, MachineEnd::Stopped);
    StopPoint at;
    EXPECT_EQ(rig->Machine().HoldAtStop(at).End, MachineEnd::Done);
    rig->NoteStop();
    return rig;
}

TEST_P(CutterConformance, MakeSafeAndAbandonLeaveAStoppedWireColdWhereItStands) {
    const std::vector<std::pair<const char*, std::function<bool(Cutter&)>>> calls = {
        {"MakeSafe", [](Cutter& c) { return c.MakeSafe(), true; }},
        {"AbandonCut", [](Cutter& c) { return c.AbandonCut().Ok(); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        auto rig = StoppedMidway(GetParam());
        const Mm held = rig->Wire();
        EXPECT_TRUE(call(rig->Machine()));
        EXPECT_FALSE(rig->Hot());
        EXPECT_FALSE(rig->Context->Panels.Wire.Hot);
        rig->RunOn(600.0);
        EXPECT_LT(Distance(rig->Wire(), held), Step);
        EXPECT_FALSE(rig->Hot());
    }
}

// HeatOff on a stopped cut makes the wire cold on both machines, and the cut
// can still be resumed whole. The interpolator's wire is cold already. A GRBL
// controller holding the cut takes no line until the resume (one sent would
// wait behind the held program and run mid-cut): its spindle stop switches
// the heat off apart from the hold, and the resume brings it back.
TEST_P(CutterConformance, HeatOffOnAStoppedCutLeavesItResumable) {
    auto rig = StoppedMidway(GetParam());
    const double before = rig->Clock.Now();
    EXPECT_TRUE(rig->Machine().HeatOff());
    EXPECT_LT(rig->Clock.Now() - before, 1.0);
    EXPECT_FALSE(rig->Hot());
    EXPECT_FALSE(rig->Context->Panels.Wire.Hot);
    rig->HotWhileCutting = false;
    EXPECT_EQ(rig->Machine().ResumeCut(rig->Observer()).End, MachineEnd::Done);
    ExpectSamePath(rig->Path(), WithStops(rig->Planned(), rig->Stops()));
    EXPECT_TRUE(rig->HotWhileCutting);  // the rest of the cut is cut hot
    EXPECT_FALSE(rig->Hot());
    if (rig->Grbl) {
        EXPECT_FALSE(rig->Grbl->Overrun);
    }
}

// --- What cannot be cut ---

struct RefusalCase {
    const char* Name;
    MachineKind Kind;
    std::string Port;                      // of the G-code machine
    std::function<void(CutterRig&)> Spoil;  // after the plan, before the launch
    int Message;                           // -1: the "cutting disabled" notice
    std::string Detail;                    // a part of the text below the message
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.Name; }

class CutterRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CutterRefusal, IsSaidAndMovesNothing) {
    const RefusalCase& c = GetParam();
    CutterRig rig(c.Kind, c.Port);
    ASSERT_TRUE(rig.Plan());
    c.Spoil(rig);
    rig.Mark();
    const Mm before = rig.Wire();
    rig.S().LancerDecoupe();
    if (c.Message < 0) {
        EXPECT_EQ(rig.Person.CuttingDisabledShown, 1);
        EXPECT_TRUE(rig.Person.Messages.empty());
    } else {
        ASSERT_EQ(rig.Person.Messages.size(), 1u);
        EXPECT_EQ(rig.Person.Messages[0].Number, c.Message);
        EXPECT_NE(rig.Person.Messages[0].Suffix.find(c.Detail), std::string::npos) << rig.Person.Messages[0].Suffix;
    }
    EXPECT_EQ(rig.S().Outcome, CutOutcome::Refused) << CutOutcomeName(rig.S().Outcome);
    EXPECT_FALSE(rig.Context->Panels.Cut.Running);
    EXPECT_EQ(rig.Path().size(), 1u);
    EXPECT_LT(Distance(rig.Wire(), before), Step);
    EXPECT_FALSE(rig.Hot());
    if (rig.Grbl) {
        EXPECT_EQ(rig.Grbl->GcodeLines, 0);
    }
}

const RefusalCase RefusalCases[] = {
    {"InterpolatorNotConnected", MachineKind::Interpolator, "", [](CutterRig& rig) { rig.Unplug(); }, -1, ""},
    {"GrblPortCannotBeOpened", MachineKind::Grbl, CutterRig::PortName, [](CutterRig& rig) { rig.PortOpens = false; },
     Msg::GrblNoController, std::string(CutterRig::PortName) + ": the port could not be opened."},
    {"GrblMachineWithoutAPort", MachineKind::Grbl, "", [](CutterRig&) {}, Msg::GcodeNoPort, ""},
};
INSTANTIATE_TEST_SUITE_P(EachMachine, CutterRefusal, ::testing::ValuesIn(RefusalCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A profile wider than either machine's travel: the plan clips it to the
// zone of the machine chosen, and the machine cuts the clipped wire, never
// beyond its travel.
TEST_P(CutterConformance, ACutBeyondTheTravelIsClippedToTheMachinesZone) {
    CutterRig rig(GetParam());
    const TravelZone zone = rig.Zone();
    if (GetParam() == MachineKind::Grbl) {
        EXPECT_EQ(zone.TravelX, CutterRig::GrblTravelX);
        EXPECT_EQ(zone.TravelY, CutterRig::GrblTravelY);
    } else {
        EXPECT_EQ(zone.TravelX, rig.Type.TravelX);
        EXPECT_EQ(zone.TravelY, rig.Type.TravelY);
    }
    ASSERT_TRUE(rig.Plan(test::AirfoilProfile("cutting/e387.dat", 600.0f, 20.0f, 60.0f)));
    const std::vector<int> shown = rig.Person.Numbers();
    EXPECT_NE(std::find(shown.begin(), shown.end(), Msg::Truncated), shown.end());
    float mostX = 0.0f;
    for (const SequencePoint& p : rig.S().Cut.Path.Points) {
        EXPECT_GE(p.X, zone.TravelMargin - Step);
        EXPECT_LE(p.X, zone.TravelX + Step);
        EXPECT_GE(p.Y, 0.0f);
        EXPECT_LE(p.Y, zone.TravelY - zone.TravelMargin + Step);
        mostX = std::max(mostX, p.X);
    }
    EXPECT_NEAR(mostX, zone.TravelX, Step);  // cut along the edge, not dropped
    for (const SequencePoint& p : rig.Planned()) EXPECT_TRUE(InsideTravel(test::At(p), zone)) << p.X << " " << p.Y;

    ASSERT_TRUE(rig.PrepareAndHome());
    rig.Mark();
    EXPECT_EQ(rig.Machine().RunCut(rig.Job(), rig.Observer()).End, MachineEnd::Done);
    const std::vector<Mm> ran = rig.Path();
    ExpectSamePath(ran, Distinct(rig.Planned()));
    for (const Mm& p : ran) EXPECT_TRUE(InsideTravel(p, zone)) << p.X << " " << p.Y;
}

// --- Wing panels: the towers apart ---

// A panel on the machine's rest height R: from the rest position down into
// the block, round a tapered outline whose right tower's is smaller and
// further back, and back to rest. Each segment lasts as long as its longer
// tower takes at the cutting speed; the fourth is slowed to twice that.
CutJob PanelJob(const CutterRig& rig) {
    const float r = static_cast<float>(rig.Rest().Y);
    const float speed = rig.App.CutSpeed;
    const std::vector<std::pair<float, float>> left = {{0, r},        {0, r - 100}, {20, r - 100}, {60, r - 130},
                                                       {100, r - 100}, {100, r - 60}, {50, r - 50},  {20, r - 60},
                                                       {0, r}};
    const std::vector<std::pair<float, float>> right = {{0, r},       {0, r - 95},  {25, r - 95}, {55, r - 118},
                                                        {85, r - 95}, {85, r - 65}, {48, r - 58}, {25, r - 65},
                                                        {0, r}};
    CutJob job;
    auto into = [speed](const std::vector<std::pair<float, float>>& from, Sequence& to) {
        for (const auto& [x, y] : from) {
            SequencePoint p;
            p.X = x;
            p.Y = y;
            p.Speed = speed;
            to.Points.push_back(p);
        }
    };
    into(left, job.Wire);
    into(right, job.RightTower);
    for (size_t k = 1; k < left.size(); ++k) {
        const double l = std::hypot(left[k].first - left[k - 1].first, left[k].second - left[k - 1].second);
        const double t = std::hypot(right[k].first - right[k - 1].first, right[k].second - right[k - 1].second);
        job.SegmentSeconds.push_back(std::max(l, t) / speed * (k == 4 ? 2.0 : 1.0));
    }
    return job;
}

struct PanelMachine {
    MachineKind Kind;
    const char* Axes;  // a G-code machine's letters
};
void PrintTo(const PanelMachine& m, std::ostream* os) { *os << test::MachineKindName(m.Kind) << " " << m.Axes; }

class CutterPanel : public ::testing::TestWithParam<PanelMachine> {
protected:
    std::unique_ptr<CutterRig> Planned() {
        auto rig = std::make_unique<CutterRig>(GetParam().Kind, CutterRig::PortName, GetParam().Axes);
        EXPECT_TRUE(rig->PlanPanel(PanelJob(*rig)));
        return rig;
    }
    static void ExpectBothAtRest(const CutterRig& rig) {
        EXPECT_LT(Distance(rig.Wire(), rig.Rest()), Step);
        EXPECT_LT(Distance(rig.Right(), rig.Rest()), Step);
    }
};

TEST_P(CutterPanel, TheSamePanelReachesEachTowersPointsInOrder) {
    auto rig = Planned();
    ASSERT_TRUE(rig->PrepareAndHome());
    EXPECT_TRUE(rig->Job().Panel());
    ExpectBothAtRest(*rig);
    rig->Mark();
    EXPECT_EQ(rig->Machine().RunCut(rig->Job(), rig->Observer()).End, MachineEnd::Done);
    const CutJob job = PanelJob(*rig);
    ExpectSamePath(rig->Path(), Distinct(job.Wire.Points));
    ExpectSamePath(rig->RightPath(), Distinct(job.RightTower.Points));
    EXPECT_FALSE(rig->SegmentWentBack);
    EXPECT_EQ(rig->Segment, static_cast<int>(job.Wire.Points.size()) - 2);
    EXPECT_TRUE(rig->HotWhileCutting);
    EXPECT_FALSE(rig->Hot());
    ExpectBothAtRest(*rig);
}

TEST_P(CutterPanel, PauseThenResumeFinishesThePanelOnce) {
    for (const std::vector<int>& at : std::vector<std::vector<int>>{{3}, {4}, {2, 6}}) {
        SCOPED_TRACE("STOP " + std::to_string(at.size()) + " time(s), first on segment " + std::to_string(at[0]));
        auto rig = Planned();
        ASSERT_NO_FATAL_FAILURE(RunStoppingAt(*rig, at));
        const CutJob job = PanelJob(*rig);
        ExpectSamePath(rig->Path(), WithStops(job.Wire.Points, rig->Stops()));
        ExpectSamePath(rig->RightPath(), WithStops(job.RightTower.Points, rig->Stops(), true));
        EXPECT_FALSE(rig->Hot());
        ExpectBothAtRest(*rig);
    }
}

TEST_P(CutterPanel, EachReturnRouteTakesBothTowersToTheRestPosition) {
    for (const int route : {0, 1, 2}) {
        SCOPED_TRACE("route " + std::to_string(route));
        auto rig = Planned();
        rig->StopAtSegment(4);
        rig->S().LancerDecoupe();
        ASSERT_EQ(rig->S().Outcome, CutOutcome::Stopped);
        rig->Person.Messages.clear();
        rig->Mark();
        const Mm left = rig->Wire(), right = rig->Right();
        ASSERT_GT(Distance(left, right), 1.0);  // the towers stand apart

        rig->S().ReturnRoute = route;
        rig->S().LancerRetour();
        EXPECT_EQ(rig->S().Outcome, CutOutcome::Returned);
        EXPECT_EQ(LastMessage(*rig), Msg::ReturnedAfterCut);
        const Mm rest = rig->Rest();
        // Each tower along the route from where it stood.
        for (const bool isRight : {false, true}) {
            SCOPED_TRACE(isRight ? "right tower" : "left tower");
            const Mm from = isRight ? right : left;
            std::vector<Mm> expected = {from};
            if (route == 1) expected.push_back({0.0, from.Y});
            if (route == 2) expected.push_back({from.X, rest.Y});
            expected.push_back(rest);
            ExpectSamePath(rig->Path(isRight), expected);
        }
        EXPECT_FALSE(rig->Hot());
        ExpectBothAtRest(*rig);
    }
}

// One tower jogged alone: the wire squared on the machine, the other tower
// stands where it was; the move to rest brings both back.
TEST_P(CutterPanel, OneTowersJogMovesThatTowerOnly) {
    for (const JogTowers towers : {JogTowers::Left, JogTowers::Right}) {
        SCOPED_TRACE(towers == JogTowers::Left ? "left" : "right");
        CutterRig rig(GetParam().Kind, CutterRig::PortName, GetParam().Axes);
        ASSERT_TRUE(rig.Machine().HomeForCut().Ok());
        ASSERT_TRUE(rig.Machine().ReadyForPanel(false).Ok());
        const Mm left = rig.Wire(), right = rig.Right();
        const double start = rig.Clock.Now();
        rig.Person.OnPump = [&rig, start](test::ScriptedOperator& person, int) {
            if (rig.Clock.Now() - start > 3.0) person.JogStop = true;
        };
        EXPECT_EQ(rig.Machine().Jog(1, -1, 4.0f, towers).End, MachineEnd::Stopped);
        rig.Person.JogStop = false;
        rig.Person.OnPump = nullptr;
        rig.RunOn(1.0);
        const Mm moved = towers == JogTowers::Left ? rig.Wire() : rig.Right();
        const Mm still = towers == JogTowers::Left ? rig.Right() : rig.Wire();
        const Mm movedFrom = towers == JogTowers::Left ? left : right;
        EXPECT_GT(moved.X - movedFrom.X, 2.0);
        EXPECT_LT(moved.Y - movedFrom.Y, -2.0);
        EXPECT_LT(Distance(still, towers == JogTowers::Left ? right : left), Step);
        // The panel shows both towers where they are.
        const WireState& shown = rig.Context->Panels.Wire;
        EXPECT_NEAR(shown.RightX, rig.Right().X, 0.1);
        EXPECT_NEAR(shown.X, rig.Wire().X, 0.1);

        EXPECT_TRUE(rig.Machine().MoveToRest(false, 8.0f, nullptr).Ok());
        ExpectBothAtRest(rig);
    }
}

// A tower jogged alone and never stopped goes as far as the edge of the
// travel and no further: the right-hand X of the interpolator has no switch
// of its own to stop it.
TEST_P(CutterPanel, OneTowerAloneStopsAtTheEdgeOfTheTravel) {
    CutterRig rig(GetParam().Kind, CutterRig::PortName, GetParam().Axes);
    ASSERT_TRUE(rig.Machine().HomeForCut().Ok());
    ASSERT_TRUE(rig.Machine().ReadyForPanel(false).Ok());
    const Mm left = rig.Wire();
    EXPECT_EQ(rig.Machine().Jog(1, 0, 8.0f, JogTowers::Right).End, MachineEnd::Done);
    rig.RunOn(1.0);
    EXPECT_NEAR(rig.Right().X, rig.Zone().TravelX, 0.05);
    EXPECT_NEAR(rig.Right().Y, rig.Rest().Y, Step);
    EXPECT_LT(Distance(rig.Wire(), left), Step);
}

INSTANTIATE_TEST_SUITE_P(FourAxes, CutterPanel,
                         ::testing::Values(PanelMachine{MachineKind::Interpolator, "XYZA"},
                                           PanelMachine{MachineKind::Grbl, "XYZA"},
                                           PanelMachine{MachineKind::Grbl, "XYUV"}),
                         [](const auto& info) {
                             return std::string(test::MachineKindName(info.param.Kind)) + "_" + info.param.Axes;
                         });

// Each machine names the distance between its towers in its travel: the
// interpolator's from the settings of its type, a G-code machine's its own.
TEST_P(CutterConformance, TheTravelNamesTheTowersDistance) {
    CutterRig rig(GetParam());
    EXPECT_EQ(rig.Machine().Travel().TowerDistance, DefaultTowerDistance);
    if (GetParam() == MachineKind::Interpolator) {
        rig.Context->TowerDistance = 1234.0f;
    } else {
        GcodeMachine machine = *rig.Context->ChosenGcodeMachine();
        machine.TowerDistance = 1234.0f;
        rig.Context->ChooseGcodeMachine(machine);
    }
    EXPECT_EQ(rig.Machine().Travel().TowerDistance, 1234.0f);
}

// Choosing another machine keeps the link to a real board on the same port
// (it is the same board, whatever it is called), and drops it where the port
// or its rate changes, or where the simulated board must be built anew.
TEST(CutterMachineChoice, TheLinkIsKeptOnlyWhileTheBoardStaysTheSame) {
    GcodeMachine bench;
    bench.Name = "Bench";
    bench.Port = CutterRig::PortName;
    GcodeMachine renamed = bench;
    renamed.Name = "Workshop";
    GcodeMachine faster = bench;
    faster.Baud = 250000;
    GcodeMachine simulated = SimulatedGrblMachine("Simulator");
    GcodeMachine simulatedUV = simulated;
    simulatedUV.Axes = MachineAxes("XYUV");
    const struct {
        const char* name;
        GcodeMachine from, to;
        bool kept;
    } cases[] = {
        {"a real board renamed", bench, renamed, true},
        {"the same real board", bench, bench, true},
        {"another baud rate", bench, faster, false},
        {"the simulated board again", simulated, simulated, true},
        {"the simulated board with other axes", simulated, simulatedUV, false},
        {"from a real board to the simulated one", bench, simulated, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CutterRig rig(MachineKind::Grbl);
        rig.Context->ChooseGcodeMachine(c.from);
        ASSERT_EQ(rig.Context->Grbl.Connect(rig.Person), GrblEnd::Completed);
        rig.Context->ChooseGcodeMachine(c.to);
        EXPECT_EQ(rig.Context->Grbl.Connected(), c.kept);
    }
}

// A controller of two axes moves both towers as one: a panel on it is
// refused before anything moves, with the reason, and the tab says so too.
TEST(CutterPanelRefusal, APanelOnATwoAxisMachineIsRefusedBeforeAnythingMoves) {
    CutterRig rig(MachineKind::Grbl);
    const CutJob job = PanelJob(rig);
    const MachineTiming timing = rig.Machine().Time(job);
    EXPECT_FALSE(timing.Valid);
    EXPECT_EQ(timing.Problem, Msg::PanelNeedsFourAxes);
    EXPECT_TRUE(rig.Machine().Program(job).empty());
    const MachineResult prepared = rig.Machine().PrepareCut(job);
    EXPECT_EQ(prepared.End, MachineEnd::Refused);
    EXPECT_EQ(prepared.Message, Msg::PanelNeedsFourAxes);

    EXPECT_FALSE(rig.PlanPanel(job));
    rig.S().LancerDecoupe();
    EXPECT_EQ(rig.S().Outcome, CutOutcome::Refused);
    EXPECT_EQ(LastMessage(rig), Msg::PanelNeedsFourAxes);
    EXPECT_EQ(rig.Grbl->GcodeLines, 0);
    EXPECT_EQ(rig.PortsOpened, 0);
}

INSTANTIATE_TEST_SUITE_P(BothMachines, CutterConformance,
                         ::testing::Values(MachineKind::Interpolator, MachineKind::Grbl),
                         [](const auto& info) { return std::string(test::MachineKindName(info.param)); });

} // namespace
} // namespace plz
