// A wing panel from its parameters to the machines, as the command line
// takes it: planned, written as G-code for four-letter machines and run on a
// board of those letters, and cut on the simulated interpolator; every cut
// ends where it started, both towers at the rest position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "CutTestSupport.h"
#include "GcodeReader.h"
#include "HeadlessCut.h"
#include "Panels.h"
#include "SimulatedMachine.h"
#include "core/Messages.h"
#include "machine/grbl/GcodeWriter.h"
#include "machine/grbl/GrblLink.h"
#include "machine/sim/GrblSimulator.h"
#include "panels/GcodeExport.h"

namespace plz {
namespace {

Project PanelProject(const WingPanel& panel) { return test::PanelProject(panel, 300.0f, 150.0f); }

CutSettings PanelSettings() {
    CutSettings settings;
    settings.Heat = 60.0f;
    settings.Speed = 4.0f;
    settings.Towers = 1000.0f;
    return settings;
}

GcodeMachine Machine(const std::string& letters) { return test::PanelMachine("Wing " + letters, letters); }

// The two panels of the examples: NACA 2412 root of 250 mm and NACA 0009 tip
// of 150 mm, span 600, sweep 40, washout 2 degrees; a square root with a
// circular tip.
struct PanelCase {
    const char* Name;
    WingPanel (*Make)();
};
void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.Name; }
const PanelCase Panels[] = {{"Naca", test::ExamplePanel}, {"SquareCircle", test::SquareCirclePanel}};

class PanelOnGcode : public ::testing::TestWithParam<std::tuple<PanelCase, std::string>> {};

// Each panel on 1000 mm towers, written for XYZA and XYUV: read back, every
// tower point and segment time is the plan's; streamed to a board of those
// letters, both towers reach every point and come back to rest.
TEST_P(PanelOnGcode, IsWrittenAndRunAsPlanned) {
    const auto& [panel, letters] = GetParam();
    CutSettings settings = PanelSettings();
    settings.Gcode = Machine(letters);
    HeadlessCut cut(settings, test::FrenchLabel);
    ASSERT_TRUE(cut.Plan(PanelProject(panel.Make()))) << cut.Planned.RefusalDetail;
    const CutJob& job = cut.Planned.Job;
    ASSERT_TRUE(job.Panel());
    const std::vector<std::string> lines = GcodeOfPlannedCut(*cut.Session, cut.App, "wing.plz");
    ASSERT_FALSE(lines.empty());

    const test::GcodeRun run = test::ReadGcode(lines, letters);
    EXPECT_TRUE(run.Faults.empty()) << ::testing::PrintToString(run.Faults);
    const size_t n = job.Wire.Points.size();
    ASSERT_EQ(run.Moves.size(), n + 1);
    for (size_t k = 0; k < n; ++k) {
        SCOPED_TRACE("point " + std::to_string(k));
        EXPECT_NEAR(run.Moves[k].X, job.Wire.Points[k].X, 0.0006);
        EXPECT_NEAR(run.Moves[k].Y, job.Wire.Points[k].Y, 0.0006);
        EXPECT_NEAR(run.Moves[k].Z, job.RightTower.Points[k].X, 0.0006);
        EXPECT_NEAR(run.Moves[k].A, job.RightTower.Points[k].Y, 0.0006);
        if (k == 0) continue;
        ASSERT_TRUE(run.Moves[k].InverseTime);
        const double seconds = std::max(job.SegmentSeconds[k - 1], 0.001);
        EXPECT_NEAR(60.0 / run.Moves[k].Feed, seconds, 0.001 * seconds);
    }
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "G93"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "G94"), 1);

    VirtualClock clock(0.005);
    GrblSimulator::Setup setup{4, 600, 300, false, 1200, 2};
    setup.Letters = letters;
    GrblSimulator board(clock, setup);
    board.Position = {0.0, 300.0, 0.0, 300.0};
    SimulatedGrblPort port(board);
    test::ScriptedOperator person;
    GrblLink link(port, clock, person);
    ASSERT_EQ(link.Connect(), GrblEnd::Completed);
    ASSERT_EQ(link.Stream(lines), GrblEnd::Completed);
    ASSERT_EQ(board.Visited.size(), n + 1);
    for (size_t k = 0; k < n; ++k) {
        EXPECT_NEAR(board.Visited[k][0], job.Wire.Points[k].X, 0.005) << k;
        EXPECT_NEAR(board.Visited[k][2], job.RightTower.Points[k].X, 0.005) << k;
        EXPECT_NEAR(board.Visited[k][3], job.RightTower.Points[k].Y, 0.005) << k;
    }
    EXPECT_EQ(board.Position, (std::array<double, 4>{0.0, 300.0, 0.0, 300.0}));
    EXPECT_FALSE(board.SpindleOn);
    // The duration the plan shows is the board's, to 1 %.
    const double ran = board.MotionStops.back() - board.MotionStarts.front();
    EXPECT_NEAR(ran, cut.Session->MotionSeconds, 0.01 * ran);
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelOnGcode,
                         ::testing::Combine(::testing::ValuesIn(Panels), ::testing::Values("XYZA", "XYUV")),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param);
                         });

// On a G-code machine of two axes the panel cannot be cut: the plan says
// why (what the export and the cut refuse with), and writes nothing.
TEST(PanelOnTwoAxes, IsRefusedWithItsReason) {
    CutSettings settings = PanelSettings();
    settings.Gcode = Machine("XY");
    HeadlessCut cut(settings, test::FrenchLabel);
    EXPECT_FALSE(cut.Plan(PanelProject(test::ExamplePanel())));
    const std::vector<int>& shown = cut.Person.Messages;
    EXPECT_NE(std::find(shown.begin(), shown.end(), Msg::PanelNeedsFourAxes), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), Msg::DurationFailed), shown.end());
    EXPECT_TRUE(GcodeOfPlannedCut(*cut.Session, cut.App, "wing.plz").empty());
    cut.Run();
    EXPECT_EQ(cut.Session->Outcome, CutOutcome::Refused);
}

class PanelOnTheInterpolator : public ::testing::TestWithParam<PanelCase> {};

// The same panels on the simulated interpolator: channels 1-2 and 3-4 each
// along their tower, and all four back at the rest position.
TEST_P(PanelOnTheInterpolator, IsCutAndEndsWhereItStarted) {
    HeadlessCut cut(PanelSettings(), test::FrenchLabel);
    ASSERT_TRUE(cut.Valid());
    ASSERT_TRUE(cut.Plan(PanelProject(GetParam().Make()))) << cut.Planned.RefusalDetail;
    const CutJob& job = cut.Planned.Job;
    ASSERT_TRUE(job.Panel());
    const auto start = cut.Machine->Position();
    cut.Run();
    EXPECT_EQ(cut.Session->Outcome, CutOutcome::Completed) << CutOutcomeName(cut.Session->Outcome);
    EXPECT_EQ(cut.Machine->Position(), start);
    EXPECT_FALSE(cut.Machine->HeatOn());

    // Every tower point in order: the records' ends are the plan's points,
    // and the two towers apart where the plan has them apart.
    const MachineType& type = cut.Type;
    std::vector<std::array<int64_t, 4>> ends;
    for (const TracePoint& t : cut.Machine->Trace())
        if (t.What == TracePoint::RecordEnd && !(t.Flags & (RecordDwell | RecordEnd))) ends.push_back(t.Position);
    ASSERT_GE(ends.size(), job.Wire.Points.size() - 1);
    const std::vector<std::array<int64_t, 4>> cutEnds(ends.end() - static_cast<std::ptrdiff_t>(job.Wire.Points.size() - 1),
                                                      ends.end());
    double apart = 0.0;
    for (size_t k = 1; k < job.Wire.Points.size(); ++k) {
        SCOPED_TRACE("point " + std::to_string(k));
        const auto& p = cutEnds[k - 1];
        EXPECT_EQ(p[0], type.MmToSteps(1, job.Wire.Points[k].X));
        EXPECT_EQ(p[1], type.MmToSteps(2, job.Wire.Points[k].Y));
        EXPECT_EQ(p[2], type.MmToSteps(3, job.RightTower.Points[k].X));
        EXPECT_EQ(p[3], type.MmToSteps(4, job.RightTower.Points[k].Y));
        apart = std::max(apart, std::fabs(type.StepsToMm(1, p[0]) - type.StepsToMm(3, p[2])));
    }
    EXPECT_GT(apart, 10.0);
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelOnTheInterpolator, ::testing::ValuesIn(Panels),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace plz
