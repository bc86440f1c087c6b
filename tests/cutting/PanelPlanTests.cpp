// A wing panel's plan: the wire on both faces carried out to the towers on
// one straight line, each face with its own kerf and the same entry and
// exit, each segment timed by the longer face and slowed to the machine's
// tower speed, a tower out of the travel refused, a turned-over tower path
// and a leaning wire warned about; a constant section planned as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "Panels.h"
#include "Profiles.h"
#include "core/Messages.h"
#include "cutting/CutPlan.h"
#include "cutting/WireOffset.h"
#include "editor/PanelFaces.h"

namespace plz {
namespace {

// A machine that only plans: its travel and tower speed as a test sets
// them, every job timed by the segment times it carries (or its speeds).
class PlanningCutter : public Cutter {
public:
    // Other tests lean on these numbers. The last one, 1000 mm between the towers, is written out
    // again as a literal where the line test works out its gaps, so changing it here means
    // changing it there too.
    TravelZone Zone{600.0f, 300.0f, 2.0f, 2.0f, 3.0f, 3.0f, 1000.0f};
    // Zero stands for no limit: with it the timing test expects each segment to last exactly as
    // long as its longer face needs at the set speed.
    float MaxTowerSpeed = 0.0f;

    // Built anew on each call, so a test may change MaxTowerSpeed between two plans on the same
    // machine, as the timing test does.
    CutterCapabilities Capabilities() const override {
        CutterCapabilities c;
        c.MaxTowerSpeedMmPerS = MaxTowerSpeed;
        return c;
    }
    TravelZone Travel() const override { return Zone; }
    CutterState State() const override { return CutterState::Idle; }
    int WarmUpSeconds(float) const override { return 3; }
    // A job without points comes back with Valid false, no segments and a motion time of zero.
    MachineTiming Time(const CutJob& job) const override {
        MachineTiming t;
        t.Valid = !job.Wire.Points.empty();
        // A panel's times cannot be worked out from the wire path alone, since that is just one
        // tower's path; the job brings them along and they are passed on unchanged.
        if (job.Panel()) {
            t.SegmentSeconds = job.SegmentSeconds;
        } else {
            // Starts at 1 so that each turn has a point before it; a single point gives no
            // segment. The speed is taken from the segment's end point b, whereas a panel's point
            // carries the speed of the segment it starts.
            for (size_t k = 1; k < job.Wire.Points.size(); ++k) {
                const SequencePoint &a = job.Wire.Points[k - 1], &b = job.Wire.Points[k];
                t.SegmentSeconds.push_back(std::hypot(b.X - a.X, b.Y - a.Y) / b.Speed);
            }
        }
        // The 0.0 makes the sum run in double; an integer 0 would cut the fraction off after every
        // addition.
        t.MotionSeconds = std::accumulate(t.SegmentSeconds.begin(), t.SegmentSeconds.end(), 0.0);
        return t;
    }
    // From here down the overrides only satisfy the interface: they move nothing and return
    // default or false values, HeatOff alone answering true.
    std::vector<std::string> Program(const CutJob&) const override { return {}; }
    MachineResult PrepareCut(const CutJob&) override { return {}; }
    MachineResult HomeForCut() override { return {}; }
    MachineResult RunCut(const CutJob&, const CutObserver&) override { return {}; }
    MachineResult HoldAtStop(StopPoint&) override { return {}; }
    MachineResult ResumeCut(const CutObserver&) override { return {}; }
    MachineResult ReturnAlong(const CutJob&, const CutObserver&) override { return {}; }
    MachineResult AbandonCut() override { return {}; }
    bool HeatOff() override { return true; }
    MachineResult ReadyForPanel(bool) override { return {}; }
    MachineResult WirePositionKnown() override { return {}; }
    MachineResult Jog(int, int, float, JogTowers) override { return {}; }
    MachineResult Heat(bool, float) override { return {}; }
    MachineResult WatchHeat() override { return {}; }
    MachineResult HomeAxis(HomeOption, float) override { return {}; }
    MachineResult MoveToRest(bool, float, const RestObserver&) override { return {}; }
    bool ResetSimulation() override { return false; }
    void MakeSafe() override {}
    bool Connected() const override { return false; }
};

// Puts each panel into a project of the same size, so that expected positions can be compared
// between tests; a test that needs another block changes the project it gets back.
Project PanelProject(const WingPanel& panel) { return test::PanelProject(panel, 400.0f, 200.0f); }

// With the default offset of 0 the planned faces are the sections themselves. The 4 mm/s here is
// the 4.0 the timing test divides by. The tower distance is left unset, so the machine's own
// counts.
PlanSettings Settings(float offset = 0.0f) {
    PlanSettings settings;
    settings.Offset = offset;
    settings.SpeedMmPerS = 4.0f;
    settings.HeatPercent = 60.0f;
    return settings;
}

// X and Y are floats, so the differences and the root are taken in float and just the result is
// widened. That is why comparisons between lengths in different places allow a tolerance.
double Length(const SequencePoint& a, const SequencePoint& b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// How far p lies from the line through a and b.
double OffLine(const SequencePoint& p, const SequencePoint& a, const SequencePoint& b) {
    // The cross product divided by the length of a to b. For a (0,0), b (10,0) and p (3,2) it is
    // |10*2 - 0*3| / 10 = 2. Points a and b must differ, or this divides by zero; the caller sorts
    // out coinciding points first.
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    return std::fabs(dx * (p.Y - a.Y) - dy * (p.X - a.X)) / std::hypot(dx, dy);
}

// Counts instead of just looking the message up, so that a test can demand exactly one where
// several warnings share it.
int Count(const std::vector<int>& messages, int message) {
    return static_cast<int>(std::count(messages.begin(), messages.end(), message));
}

// Two squares at the root and two circles at the tip, joined in order on each face.
WingPanel TwoOutlinePanel() {
    WingPanel panel = test::SquareCirclePanel();
    // Outlines pair up by their place in the list: root and tip each have two, and the second lies
    // 20 mm further along X on both faces. A list longer on one face is what the SectionsUnmatched
    // case gets refused for.
    panel.Root.Outlines = {test::Square(0.0f, 0.0f, 10.0f), test::Square(20.0f, 0.0f, 10.0f)};
    panel.Tip.Outlines = {test::Circle(5.0f, 5.0f, 10.0f), test::Circle(25.0f, 5.0f, 10.0f)};
    return panel;
}

// Gap is the distance from the root's tower to the root face; left empty, the panel stands midway
// between the towers. Name becomes part of the test's name, so it may hold letters, digits and
// underscores only.
struct LineCase {
    const char* Name;
    WingPanel (*Make)();
    TowerSide RootSide;
    std::optional<float> Gap;
};

// Holds no state; it ties the parameter type to the tests, and each run builds its own panel and
// machine.
class PanelWire : public ::testing::TestWithParam<LineCase> {};

// Works from similar triangles: the wire is straight, so the two face points fix where it must be
// at each tower. The towers are checked point by point against that line, first for lying on it
// and then for their distance along it.
TEST_P(PanelWire, BothTowersAndBothFacePointsLieOnOneLine) {
    const LineCase& c = GetParam();
    WingPanel panel = c.Make();
    panel.RootSide = c.RootSide;
    panel.Gap = c.Gap;
    PlanningCutter machine;
    const CutPlan plan = PlanCut(PanelProject(panel), Settings(), machine);
    ASSERT_EQ(plan.Refusal, 0) << plan.RefusalDetail;
    ASSERT_TRUE(plan.Ready());
    const FacePlan& f = plan.Faces;
    const size_t n = f.Root.Points.size();
    // Keeps the loop below from passing on a plan with hardly any points in it.
    ASSERT_GT(n, 80u);
    ASSERT_EQ(f.Tip.Points.size(), n);
    ASSERT_EQ(f.Left.Points.size(), n);
    ASSERT_EQ(f.Right.Points.size(), n);
    ASSERT_EQ(plan.Job.Wire.Points.size(), n);
    ASSERT_EQ(plan.Job.RightTower.Points.size(), n);
    // One time for each pair of neighbouring points, hence one fewer than the points.
    ASSERT_EQ(plan.Job.SegmentSeconds.size(), n - 1);
    EXPECT_TRUE(plan.Job.Panel());
    // For a span of 600 mm the centred gap is (1000 - 600) / 2 = 200 mm on each side. With a gap
    // given, the rest of the 1000 mm falls on the tip's side.
    const double gap = c.Gap ? *c.Gap : (1000.0 - panel.Span) / 2.0;
    for (size_t k = 0; k < n; ++k) {
        const SequencePoint& p1 = f.Root.Points[k];
        const SequencePoint& p2 = f.Tip.Points[k];
        // Left and Right are fixed to the machine, Root and Tip to the panel; RootSide decides
        // which tower stands next to which face.
        const SequencePoint& rootTower = c.RootSide == TowerSide::Left ? f.Left.Points[k] : f.Right.Points[k];
        const SequencePoint& tipTower = c.RootSide == TowerSide::Left ? f.Right.Points[k] : f.Left.Points[k];
        // In a panel's job Wire is the left tower's path and RightTower the right one's, whichever
        // side the root is on. The values are the same ones, so they are compared without a
        // tolerance.
        EXPECT_EQ(plan.Job.Wire.Points[k].X, f.Left.Points[k].X);
        EXPECT_EQ(plan.Job.RightTower.Points[k].Y, f.Right.Points[k].Y);
        // Two points that coincide give no direction, and OffLine would divide by zero. The wire
        // is then square to the faces and the towers have to stand at the same X and Y.
        if (Length(p1, p2) < 1e-3) {
            // A wire across the towers: all four points together.
            EXPECT_LT(Length(rootTower, p1), 1e-3);
            EXPECT_LT(Length(tipTower, p2), 1e-3);
            continue;
        }
        EXPECT_LT(OffLine(rootTower, p1, p2), 1e-3) << k;
        EXPECT_LT(OffLine(tipTower, p1, p2), 1e-3) << k;
        // At their distances along the wire: d1 before the root face, d2 beyond the tip face.
        const double along = Length(p1, p2);
        // Offsets grow in step with the distance from the face. If the face points lie 40 mm apart
        // over a span of 600 mm, a tower 200 mm before the root is 40 * 200 / 600 = 13.3 mm from
        // the root's point. The tolerance grows with the same length.
        EXPECT_NEAR(Length(rootTower, p1), along * gap / panel.Span, 1e-3 * std::max(1.0, along)) << k;
        EXPECT_NEAR(Length(tipTower, p2), along * (1000.0 - gap - panel.Span) / panel.Span,
                    1e-3 * std::max(1.0, along)) << k;
    }
    // Entry and exit on both faces from and back to the start point, the towers too.
    for (const Sequence* s : {&f.Root, &f.Tip, &f.Left, &f.Right}) {
        EXPECT_EQ(s->Points.front().X, 0.0f);
        EXPECT_EQ(s->Points.front().Y, 300.0f);
        EXPECT_EQ(s->Points.back().X, 0.0f);
        EXPECT_EQ(s->Points.back().Y, 300.0f);
    }
    // The sections are the faces as built, before any kerf, without entry or exit.
    const PanelFaces faces = BuildPanelFaces(panel);
    size_t facePoints = 0;
    for (const Sequence& s : faces.Root) facePoints += s.Points.size();
    EXPECT_LE(f.RootSection.Points.size(), facePoints);  // less only the points repeating their neighbour
    // Up to 40 points may go as repeats of their neighbour; a greater loss would mean that real
    // points of the outline went missing.
    EXPECT_GE(f.RootSection.Points.size() + 40, facePoints);
    ASSERT_EQ(f.TipSection.Points.size(), f.RootSection.Points.size());
    // The same index is used on both sides, so this also relies on no repeated point being dropped
    // before it.
    EXPECT_EQ(f.TipSection.Points[7].X, faces.Tip[0].Points[7].X);
    EXPECT_EQ(f.RootSection.Points.back().Y, faces.Root.back().Points.back().Y);
    EXPECT_EQ(plan.Path.Cut.Wire.Points.size(), n);  // what the editor's cut view shows: the root face
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelWire,
                         ::testing::Values(LineCase{"Example", test::ExamplePanel, TowerSide::Left, std::nullopt},
                                           LineCase{"ExampleRootRight", test::ExamplePanel, TowerSide::Right, std::nullopt},
                                           LineCase{"ExampleNearTheLeftTower", test::ExamplePanel, TowerSide::Left, 50.0f},
                                           LineCase{"SquareToCircle", test::SquareCirclePanel, TowerSide::Left, std::nullopt},
                                           LineCase{"SquareToCircleRootRight", test::SquareCirclePanel, TowerSide::Right,
                                                    120.0f},
                                           LineCase{"TwoOutlines", TwoOutlinePanel, TowerSide::Left, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PanelPlan, ExamplePanelWarnsOfNothing) {
    PlanningCutter machine;
    // With a block that ends just past the root's trailing edge, the exit
    // takes the root face a few millimetres on and the swept tip a long way:
    // its tower runs back there, in the air, which is no turned-over path.
    for (const float blockWidth : {400.0f, 275.0f}) {
        for (const int exitType : {0, 1, 2}) {
            // Both loops share the same expectations, so the trace is what tells which block and
            // exit failed.
            SCOPED_TRACE(testing::Message() << "block " << blockWidth << ", exit " << exitType);
            Project project = PanelProject(test::ExamplePanel());
            project.BlockWidth = blockWidth;
            project.ExitType = exitType;
            const CutPlan plan = PlanCut(project, Settings(), machine);
            // Being ready is not enough here, since a plan with warnings is ready as well; the two
            // lists are checked separately.
            EXPECT_TRUE(plan.Ready());
            EXPECT_TRUE(plan.Warnings.empty());
            EXPECT_TRUE(plan.Messages().empty());
        }
    }
}

TEST(PanelPlan, TipEqualToTheRootCutsTheFacesOnTheTowers) {
    // Everything that could set the tip apart from the root is levelled: outline, chord, sweep and
    // twist. One difference left over would show at the towers: 6 mm across a 600 mm span moves a
    // tower 200 mm further out by another 2 mm.
    WingPanel panel = test::ExamplePanel();
    panel.Tip = panel.Root;
    panel.TipChord = panel.RootChord;
    panel.Sweep = 0.0f;
    panel.WashoutDegrees = 0.0f;
    PlanningCutter machine;
    const CutPlan plan = PlanCut(PanelProject(panel), Settings(), machine);
    ASSERT_TRUE(plan.Ready());
    for (size_t k = 0; k < plan.Faces.Root.Points.size(); ++k) {
        // One coordinate is checked on each tower, X on the left and Y on the right.
        EXPECT_NEAR(plan.Faces.Left.Points[k].X, plan.Faces.Root.Points[k].X, 1e-4);
        EXPECT_NEAR(plan.Faces.Right.Points[k].Y, plan.Faces.Root.Points[k].Y, 1e-4);
    }
}

TEST(PanelPlan, SegmentsLastAsTheLongerFaceAtTheSpeedSlowedToTheTowerSpeed) {
    PlanningCutter machine;
    const Project project = PanelProject(test::ExamplePanel());
    // The plan without a limit is the yardstick for the limited one. The limit changes times and
    // not paths, so f serves for the lengths in both halves of the test.
    const CutPlan free = PlanCut(project, Settings(), machine);
    ASSERT_TRUE(free.Ready());
    const FacePlan& f = free.Faces;
    for (size_t k = 0; k + 1 < f.Root.Points.size(); ++k) {
        // The longer face sets the time, so neither face is cut faster than asked. With 8 mm on
        // the root, 6 mm on the tip and 4 mm/s, the segment lasts 2 s and the tip goes at 3 mm/s.
        const double face = std::max(Length(f.Root.Points[k], f.Root.Points[k + 1]), Length(f.Tip.Points[k], f.Tip.Points[k + 1]));
        EXPECT_NEAR(free.Job.SegmentSeconds[k], face / 4.0, 1e-9) << k;
        // A point's speed: the faster tower's along the segment it starts.
        const double tower = std::max(Length(f.Left.Points[k], f.Left.Points[k + 1]), Length(f.Right.Points[k], f.Right.Points[k + 1]));
        // A segment without length on either face takes no time, and the division below would have
        // nothing to divide by.
        if (free.Job.SegmentSeconds[k] > 0.0) {
            EXPECT_NEAR(free.Job.Wire.Points[k].Speed, tower / free.Job.SegmentSeconds[k], 1e-4) << k;
        }
    }
    EXPECT_NEAR(free.Timing.MotionSeconds,
                std::accumulate(free.Job.SegmentSeconds.begin(), free.Job.SegmentSeconds.end(), 0.0), 1e-9);
    EXPECT_TRUE(free.Warnings.empty());

    // The towers travel farther than the faces: at 4.2 mm/s some would go too fast.
    machine.MaxTowerSpeed = 4.2f;
    // A tower that travels 10 mm in a 2 s segment goes at 5 mm/s. Under the 4.2 limit that segment
    // is stretched to 10 / 4.2 = 2.38 s, and both faces slow down with it.
    const CutPlan limited = PlanCut(project, Settings(), machine);
    ASSERT_TRUE(limited.Ready());
    size_t slowed = 0;
    for (size_t k = 0; k < limited.Job.SegmentSeconds.size(); ++k) {
        const double tower = std::max(Length(f.Left.Points[k], f.Left.Points[k + 1]), Length(f.Right.Points[k], f.Right.Points[k + 1]));
        const double seconds = limited.Job.SegmentSeconds[k];
        // The limit may lengthen a segment but not shorten it.
        EXPECT_GE(seconds, free.Job.SegmentSeconds[k] - 1e-12);
        EXPECT_LE(tower / seconds, 4.2 * (1.0 + 1e-6)) << k;
        if (seconds > free.Job.SegmentSeconds[k]) {
            ++slowed;
            // A stretched segment runs right at the limit; anything slower would waste time and
            // burn a wider kerf than needed.
            EXPECT_NEAR(tower / seconds, 4.2, 1e-6);
        }
    }
    // Without at least one slowed segment the check inside the branch would not have run at all.
    EXPECT_GT(slowed, 0u);
    EXPECT_GT(limited.Timing.MotionSeconds, free.Timing.MotionSeconds);
    ASSERT_FALSE(limited.Warnings.empty());
    EXPECT_EQ(limited.Warnings.front().Message, Msg::PanelTowerSpeedLimited);
    // Zero would mean the whole wire; a speed warning has to name the tower that is too fast.
    EXPECT_NE(limited.Warnings.front().Tower, 0);
    // Messages gives a message once, however many places along the path the warnings list.
    EXPECT_EQ(Count(limited.Messages(), Msg::PanelTowerSpeedLimited), 1);
}

TEST(PanelPlan, EachFaceIsShiftedByItsOwnKerfBeforeTheProjection) {
    struct Case {
        std::optional<float> TipKerf;
        float Root, Tip;
    };
    // The three cases are a tip without a kerf of its own, which takes the root's offset; a tip
    // with a wider one; and a root at 0 beside a tip that still has to be shifted.
    for (const Case& c : {Case{std::nullopt, -0.5f, -0.5f}, Case{-0.8f, -0.5f, -0.8f}, Case{-0.3f, 0.0f, -0.3f}}) {
        WingPanel panel = test::ExamplePanel();
        panel.TipKerf = c.TipKerf;
        PlanningCutter machine;
        const CutPlan plan = PlanCut(PanelProject(panel), Settings(c.Root), machine);
        ASSERT_TRUE(plan.Ready());
        EXPECT_EQ(plan.Offset.FailureMessage, 0);
        // The tuples hold pointers, so the sequences are not copied and the same checks run for
        // the root and then the tip.
        for (const auto& [section, face, kerf] : {std::tuple{&plan.Faces.RootSection, &plan.Faces.Root, c.Root},
                                                  std::tuple{&plan.Faces.TipSection, &plan.Faces.Tip, c.Tip}}) {
            // Redoes the shift from the unshifted section with the same function, so the planned
            // face has to match to the last bit.
            const OffsetResult shifted = ComputeWireOffset(*section, kerf);
            // At a kerf of 0 the face is expected to be the section itself, point for point, and
            // the result of the shift is left aside.
            const Sequence expected = kerf == 0.0f ? *section : shifted.Path;
            // The entry's last point is the path's first.
            const size_t first = 2;
            // Runs over the shifted path only; the exit's points that follow it on the face are
            // not compared.
            for (size_t k = 0; k < expected.Points.size(); ++k) {
                EXPECT_EQ(face->Points[first + k].X, expected.Points[k].X) << k;
                EXPECT_EQ(face->Points[first + k].Y, expected.Points[k].Y) << k;
            }
        }
    }
}

// Change gets the panel, the settings and the machine before planning, so a case can upset any of
// the three. It is a plain function pointer, which means its lambda cannot capture anything.
struct RefusalCase {
    const char* Name;
    void (*Change)(WingPanel&, PlanSettings&, PlanningCutter&);
    int Message;
    const char* Says;  // a piece of the detail
};

class PanelRefusal : public ::testing::TestWithParam<RefusalCase> {};

// A refusal is all or nothing. The plan names the reason and a detail but carries no job, neither
// whole nor shortened to the travel, so there is nothing a caller could start by mistake.
TEST_P(PanelRefusal, NeverClipsAndNamesWhatStopsIt) {
    const RefusalCase& c = GetParam();
    WingPanel panel = test::ExamplePanel();
    PlanSettings settings = Settings();
    PlanningCutter machine;
    c.Change(panel, settings, machine);
    const CutPlan plan = PlanCut(PanelProject(panel), settings, machine);
    EXPECT_EQ(plan.Refusal, c.Message);
    // Looks for a piece of the detail only, so the rest of the wording may change without breaking
    // the test.
    EXPECT_NE(plan.RefusalDetail.find(c.Says), std::string::npos) << plan.RefusalDetail;
    EXPECT_TRUE(plan.Job.Wire.Points.empty());
    EXPECT_TRUE(plan.Job.RightTower.Points.empty());
    EXPECT_FALSE(plan.Ready());
    EXPECT_FALSE(plan.Path.Truncated);
    // Exactly the one message: no warning may stand beside the refusal.
    EXPECT_EQ(plan.Messages(), std::vector<int>{c.Message});
}

INSTANTIATE_TEST_SUITE_P(
    Panels, PanelRefusal,
    ::testing::Values(
        // The root's leading edge 5 mm in: its tower, 40/3 mm farther out, leaves the travel.
        RefusalCase{"LeftTowerPastTheMargin",
                    [](WingPanel& p, PlanSettings&, PlanningCutter&) { p.Placement.Tx = 5.0; }, Msg::PanelTowerLeavesTravel,
                    "left tower"},
        RefusalCase{"RightTowerPastTheMargin",
                    [](WingPanel& p, PlanSettings&, PlanningCutter&) {
                        // The same 5 mm with the sides swapped: the tower next to the root still
                        // goes out, but now it is the right one that must be named.
                        p.Placement.Tx = 5.0;
                        p.RootSide = TowerSide::Right;
                    },
                    Msg::PanelTowerLeavesTravel, "right tower"},
        RefusalCase{"TowerBelowTheBottom",
                    [](WingPanel& p, PlanSettings&, PlanningCutter&) {
                        // A tip 40 mm higher over a 600 mm span puts the root's tower, 200 mm
                        // before the root, 40/3 mm lower. Starting from 12 mm it ends up near
                        // -1.3, below the bottom.
                        p.Placement.Ty = 12.0;
                        p.Raise = 40.0f;
                    },
                    Msg::PanelTowerLeavesTravel, "tower at point"},
        RefusalCase{"MachineTooSmall",
                    [](WingPanel&, PlanSettings&, PlanningCutter& m) {
                        // The root's trailing edge lies just short of 275 mm, as the narrow block
                        // in the exit test shows, so a travel of 240 mm cannot take it in.
                        m.Zone.TravelX = 240.0f;
                    },
                    Msg::PanelTowerLeavesTravel, "tower at point"},
        RefusalCase{"SpanBeyondTheTowersGiven",
                    [](WingPanel&, PlanSettings& s, PlanningCutter&) { s.TowerDistance = 550.0f; },
                    Msg::PanelBeyondTowers, "550 mm"},
        RefusalCase{"SpanBeyondTheMachinesTowers",
                    [](WingPanel&, PlanSettings&, PlanningCutter& m) { m.Zone.TowerDistance = 590.0f; },
                    Msg::PanelBeyondTowers, "590 mm"},
        RefusalCase{"NoChord", [](WingPanel& p, PlanSettings&, PlanningCutter&) { p.TipChord = 0.0f; },
                    Msg::PanelChordNotPositive, "tip chord"},
        RefusalCase{"SlotTooDeep",
                    [](WingPanel& p, PlanSettings&, PlanningCutter&) { p.Spars = {{0.3f, 6.0f, 20.0f, PanelSurface::Lower}}; },
                    Msg::PanelSlotTooDeep, "spar 1"},
        RefusalCase{"SectionsUnmatched",
                    [](WingPanel& p, PlanSettings&, PlanningCutter&) {
                        p = test::SquareCirclePanel();
                        // The extra circle has no partner on the root. The detail is expected to
                        // name the tip's section.
                        p.Tip.Outlines.push_back(test::Circle(20, 0, 5));
                    },
                    Msg::PanelSectionsUnmatched, "circle.dxf"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(PanelPlan, ARefusedTowerPointIsNamedWhereItIs) {
    WingPanel panel = test::ExamplePanel();
    // The root's leading edge is at 5 mm and its tower about 13.3 mm further out, near -8.3, well
    // past the 2 mm checked below.
    panel.Placement.Tx = 5.0;
    PlanningCutter machine;
    const CutPlan plan = PlanCut(PanelProject(panel), Settings(), machine);
    // Asserted before the towers are looked at: the job is empty after a refusal, but Faces must
    // stay filled so that a view can show the spot.
    ASSERT_EQ(plan.Refusal, Msg::PanelTowerLeavesTravel);
    // The faces are still there to show where it goes out.
    ASSERT_FALSE(plan.Faces.Left.Points.empty());
    float minX = 1e9f;
    for (const SequencePoint& p : plan.Faces.Left.Points) minX = std::min(minX, p.X);
    EXPECT_LT(minX, 2.0f);
}

// Tower is 1 for the left, 2 for the right and 0 for a warning about the whole wire.
struct WarningCase {
    const char* Name;
    void (*Change)(WingPanel&);
    int Message;
    int Tower;
};

class PanelWarning : public ::testing::TestWithParam<WarningCase> {};

// Checks a warning against the planned geometry and not just its number: the point it names must
// be where the fault begins, and Last where it ends.
TEST_P(PanelWarning, IsGivenWhereItStartsAndOnceInTheMessages) {
    const WarningCase& c = GetParam();
    WingPanel panel = test::ExamplePanel();
    c.Change(panel);
    PlanningCutter machine;
    // The changed panels throw their towers far out. The travel is made large enough that they are
    // warned about and not refused, since a refused plan would leave no warning to look at.
    machine.Zone.TravelX = 3000.0f;
    machine.Zone.TravelY = 1500.0f;
    const CutPlan plan = PlanCut(PanelProject(panel), Settings(), machine);
    ASSERT_EQ(plan.Refusal, 0) << plan.RefusalDetail;
    ASSERT_TRUE(plan.Ready());
    // Other warnings may come first in the list, so the first one with the wanted message is
    // taken.
    const auto found = std::find_if(plan.Warnings.begin(), plan.Warnings.end(),
                                    [&](const PlanWarning& w) { return w.Message == c.Message; });
    ASSERT_NE(found, plan.Warnings.end());
    EXPECT_EQ(found->Tower, c.Tower);
    EXPECT_EQ(Count(plan.Messages(), c.Message), 1);
    const FacePlan& f = plan.Faces;
    const size_t k = found->Point;
    // The checks below read the point after k, so it has to exist.
    ASSERT_LT(k + 1, f.Root.Points.size());
    // The run it names ends on the wire, at or after where it starts.
    EXPECT_GE(found->Last, k);
    EXPECT_LT(found->Last, f.Root.Points.size());
    if (c.Message == Msg::PanelWireLeaning) {
        // Where a leaning run ends, the wire leans there and no further.
        EXPECT_GT(Length(f.Root.Points[found->Last], f.Tip.Points[found->Last]), panel.Span);
        // A run that lasts to the end of the path has no point after it to compare.
        if (found->Last + 1 < f.Root.Points.size()) {
            EXPECT_LE(Length(f.Root.Points[found->Last + 1], f.Tip.Points[found->Last + 1]), panel.Span);
        }
    }
    if (c.Message == Msg::PanelWireLeaning) {
        // The wire counts as leaning once its face points lie further apart than the span, which
        // is more than 45 degrees. Point 0 is the shared start of both faces, with no distance
        // between them, so k is at least 1 and k - 1 can be read.
        EXPECT_GT(Length(f.Root.Points[k], f.Tip.Points[k]), panel.Span);
        EXPECT_LE(Length(f.Root.Points[k - 1], f.Tip.Points[k - 1]), panel.Span);
    } else {
        // The tower's segment there runs against its face's.
        const Sequence& tower = c.Tower == 1 ? f.Left : f.Right;
        // Picks the face next to the tower named. For tower 2 with the root on the right both
        // comparisons are false, hence equal, and the root is taken.
        const Sequence& face = (c.Tower == 1) == (panel.RootSide == TowerSide::Left) ? f.Root : f.Tip;
        // The dot product of the two steps is negative when they point more than 90 degrees apart.
        // A face step of (1, 0) against a tower step of (-0.5, 0.1) gives -0.5.
        const double dot = (tower.Points[k + 1].X - tower.Points[k].X) * (face.Points[k + 1].X - face.Points[k].X) +
                           (tower.Points[k + 1].Y - tower.Points[k].Y) * (face.Points[k + 1].Y - face.Points[k].Y);
        EXPECT_LT(dot, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Panels, PanelWarning,
    ::testing::Values(
        // A tip of 20 mm with 400 mm to its tower: the lines meet 652 mm past the root, before that tower.
        WarningCase{"TipTowerTurnedOver",
                    [](WingPanel& p) {
                        // The chord shrinks from 250 to 20 mm over 600 mm. Carried on to the far
                        // tower, 1000 mm from the root, it would be 250 - 230 * 1000 / 600 = -133
                        // mm, and a negative chord is a path turned over.
                        p.TipChord = 20.0f;
                        p.Gap = 0.0f;
                        p.Placement.Tx = 400.0;
                    },
                    Msg::PanelTowerTurnedOver, 2},
        WarningCase{"RootTowerTurnedOverOnTheRight",
                    [](WingPanel& p) {
                        // The mirror of the case before: the small section is now the root, and
                        // its tower stands 400 mm away on the right. 20 - 230 * 400 / 600 gives
                        // the same -133 mm, again at tower 2 but next to the other face.
                        std::swap(p.Root, p.Tip);
                        p.RootChord = 20.0f;
                        p.TipChord = 250.0f;
                        p.Sweep = -10.0f;
                        p.Gap = 400.0f;
                        p.RootSide = TowerSide::Right;
                        p.Placement.Tx = 400.0;
                        p.Placement.Ty = 300.0;
                    },
                    Msg::PanelTowerTurnedOver, 2},
        WarningCase{"WireLeaning",
                    [](WingPanel& p) {
                        // Just over the 600 mm span, so the leading edges alone are already too
                        // far apart. The left tower lies another 620 * 200 / 600 = 207 mm out,
                        // which the shift to 400 mm leaves room for.
                        p.Sweep = 620.0f;
                        p.Placement.Tx = 400.0;
                    },
                    Msg::PanelWireLeaning, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// Without a panel there is one wire, yet Faces is filled all the same, so a view can read faces
// and towers without asking which kind of plan it has.
TEST(ConstantSectionPlan, FillsBothFacesAndTowersWithItsOneWire) {
    PlanningCutter machine;
    Project project;
    project.BlockWidth = 200.0f;
    project.BlockHeight = 100.0f;
    project.ProjectSequences = {test::Square(40.0f, 20.0f, 30.0f)};
    // Run without and with a kerf, since the shift makes a different wire and the copies have to
    // follow it.
    for (const float offset : {0.0f, -0.5f}) {
        const CutPlan plan = PlanCut(project, Settings(offset), machine);
        ASSERT_TRUE(plan.Ready());
        EXPECT_FALSE(plan.Job.Panel());
        // No times are carried here; the machine works them out from the speeds of the points.
        EXPECT_TRUE(plan.Job.SegmentSeconds.empty());
        EXPECT_EQ(plan.Refusal, 0);
        EXPECT_TRUE(plan.Warnings.empty());
        const Sequence& wire = plan.Job.Wire;
        ASSERT_EQ(wire.Points.size(), plan.Path.Cut.Wire.Points.size());
        for (const Sequence* s : {&plan.Faces.Root, &plan.Faces.Tip, &plan.Faces.Left, &plan.Faces.Right}) {
            ASSERT_EQ(s->Points.size(), wire.Points.size());
            for (size_t k = 0; k < wire.Points.size(); ++k) {
                EXPECT_EQ(s->Points[k].X, wire.Points[k].X);
                EXPECT_EQ(s->Points[k].Y, wire.Points[k].Y);
                // The speeds have to be the same too, not only the positions.
                EXPECT_EQ(s->Points[k].Speed, wire.Points[k].Speed);
            }
        }
        for (const Sequence* s : {&plan.Faces.RootSection, &plan.Faces.TipSection}) {
            // The sections leave out entry and exit, so they are measured against the cut path and
            // not the whole wire.
            ASSERT_EQ(s->Points.size(), plan.Path.Cut.Path.Points.size());
            EXPECT_EQ(s->Points[2].X, plan.Path.Cut.Path.Points[2].X);
        }
    }
}

} // namespace
} // namespace plz
