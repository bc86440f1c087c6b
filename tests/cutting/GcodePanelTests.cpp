// A wing panel's G-code: both towers on the machine's four letters, its
// segments in inverse time (G93, each G1 with F = 60 / its seconds), G94
// again after it, read back the way a controller reads it, timed by the
// controller's planner and run on a simulated four-axis board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GcodeReader.h"
#include "Panels.h"
#include "SimulatedMachine.h"
#include "TestSupport.h"
#include "core/Messages.h"
#include "machine/grbl/GcodeWriter.h"
#include "machine/grbl/GrblLink.h"
#include "machine/sim/Clock.h"
#include "machine/sim/GrblSimulator.h"

namespace plz {
namespace {

GcodeMachine FourAxisMachine(const std::string& letters) { return test::PanelMachine("Panels " + letters, letters); }

SequencePoint Point(double x, double y, float speed) {
    SequencePoint p;
    p.X = static_cast<float>(x);
    p.Y = static_cast<float>(y);
    p.Speed = speed;
    return p;
}

// A tapered panel: the left tower round a 200 mm outline, the right tower
// round a smaller one set back and raised, from the rest position and back.
// No segment is of no length.
// The times go from a long segment of seconds to short ones of a few tenths,
// whose F words need their digits.
struct Panel {
    Sequence Left, Right;
    std::vector<double> Seconds;
    GcodeJob Job() const {
        GcodeJob job;
        job.Project = "panel.plz";
        job.HeatPercent = 60.0f;
        job.SpeedMmPerS = 4.0f;
        job.WarmUpSeconds = 2;
        job.RightTower = Right;
        job.SegmentSeconds = Seconds;
        return job;
    }
};

Panel MakePanel(double restY) {
    Panel p;
    p.Left.Points.push_back(Point(0, restY, 4));
    p.Right.Points.push_back(Point(0, restY, 4));
    const int n = 40;
    for (int k = 0; k <= n; ++k) {
        const double a = 2.0 * M_PI * k / n;
        p.Left.Points.push_back(Point(120 - 100 * std::cos(a), 100 + 30 * std::sin(a), 4));
        p.Right.Points.push_back(Point(130 - 70 * std::cos(a), 110 + 18 * std::sin(a), 4));
    }
    p.Left.Points.push_back(Point(0, restY, 4));
    p.Right.Points.push_back(Point(0, restY, 4));
    for (size_t k = 1; k < p.Left.Points.size(); ++k) {
        const auto& a = p.Left.Points[k - 1];
        const auto& b = p.Left.Points[k];
        const auto& ra = p.Right.Points[k - 1];
        const auto& rb = p.Right.Points[k];
        const double longer = std::max(std::hypot(b.X - a.X, b.Y - a.Y), std::hypot(rb.X - ra.X, rb.Y - ra.Y));
        // Every seventh segment slowed to a third, as where a tower would go too fast.
        p.Seconds.push_back(longer / 4.0 * (k % 7 == 0 ? 3.0 : 1.0));
    }
    return p;
}

class GcodePanel : public ::testing::TestWithParam<std::string> {};

TEST_P(GcodePanel, WritesBothTowersInInverseTimeAndReadsBack) {
    const std::string letters = GetParam();
    const GcodeMachine machine = FourAxisMachine(letters);
    const Panel panel = MakePanel(machine.TravelY);
    const std::vector<std::string> lines = WriteGcode(panel.Left, machine, panel.Job());
    ASSERT_FALSE(lines.empty());
    const test::GcodeRun run = test::ReadGcode(lines, letters);
    EXPECT_TRUE(run.Faults.empty()) << ::testing::PrintToString(run.Faults);
    EXPECT_TRUE(run.Metric && run.Absolute && run.FeedPerMinute && run.Ended);

    // Every point of both towers, then the rest move.
    const size_t n = panel.Left.Points.size();
    ASSERT_EQ(run.Moves.size(), n + 1);
    for (size_t k = 0; k < n; ++k) {
        SCOPED_TRACE("point " + std::to_string(k));
        const test::GcodeMove& m = run.Moves[k];
        EXPECT_NEAR(m.X, panel.Left.Points[k].X, 0.001);
        EXPECT_NEAR(m.Y, panel.Left.Points[k].Y, 0.001);
        EXPECT_NEAR(m.Z, panel.Right.Points[k].X, 0.001);
        EXPECT_NEAR(m.A, panel.Right.Points[k].Y, 0.001);
        EXPECT_EQ(m.Rapid, k == 0);
        EXPECT_EQ(m.InverseTime, k != 0);
        EXPECT_EQ(m.HeatOn, k != 0);
        if (k == 0) continue;
        // F is 1 / the segment's minutes, its time exact to 0.1 %.
        const double seconds = 60.0 / m.Feed;
        EXPECT_NEAR(seconds, panel.Seconds[k - 1], 0.001 * panel.Seconds[k - 1]);
    }
    const test::GcodeMove& rest = run.Moves.back();
    EXPECT_TRUE(rest.Rapid);
    EXPECT_FALSE(rest.InverseTime);
    EXPECT_EQ(rest.X, 0.0);
    EXPECT_EQ(rest.Z, 0.0);
    EXPECT_EQ(rest.A, machine.TravelY);

    // G93 once, before the first feed move; G94 once, right after the last.
    const auto g93 = std::count(lines.begin(), lines.end(), "G93");
    EXPECT_EQ(g93, 1);
    const size_t first = run.Moves[1].Line, last = run.Moves[n - 1].Line;
    EXPECT_EQ(lines[first - 1], "G93");
    EXPECT_EQ(lines[last + 1], "G94");
    for (const std::string& line : lines) EXPECT_LE(line.size(), GcodeMaxLineLength) << line;
    // The header names the machine's letters.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "(Machine: " + machine.Name + ", axes " + letters + ")"), lines.end());
}

// The controller's planner times the G93 program from its own lines: the
// duration shown is the one of the lines the board reads, and where the
// axes can follow at once, each segment lasts its own time.
TEST_P(GcodePanel, ThePlannerTimesEachSegmentAsItsInverseTimeSays) {
    const std::string letters = GetParam();
    GcodeMachine machine = FourAxisMachine(letters);
    const Panel panel = MakePanel(machine.TravelY);
    const std::vector<std::string> lines = WriteGcode(panel.Left, machine, panel.Job());
    std::vector<GrblProgramItem> items = GrblProgramOf(lines, letters, {});
    items.erase(items.begin(), std::find_if(items.begin(), items.end(), [](const auto& i) {
                    return i.What == GrblProgramItem::Dwell;
                }) + 1);
    items.erase(std::find_if(items.begin(), items.end(), [](const auto& i) { return i.What == GrblProgramItem::Sync; }),
                items.end());
    ASSERT_EQ(items.size(), panel.Seconds.size());
    const std::array<double, 4> first{0.0, machine.TravelY, 0.0, machine.TravelY};
    const std::vector<double> times = GcodePointSeconds(panel.Left, machine, panel.Job());
    ASSERT_EQ(times.size(), panel.Left.Points.size());
    EXPECT_NEAR(times.back(), GrblProgramSeconds(items, GcodeMotionLimits(machine), first), 1e-6 * times.back());

    // Accelerations the wire never waits for: each segment its own time.
    machine.AccelerationX = machine.AccelerationY = 100000.0f;
    machine.JunctionDeviation = 10.0f;
    const std::vector<double> quick = GcodePointSeconds(panel.Left, machine, panel.Job());
    for (size_t k = 1; k < quick.size(); ++k)
        EXPECT_NEAR(quick[k] - quick[k - 1], panel.Seconds[k - 1], 0.001 * panel.Seconds[k - 1]) << "segment " << k - 1;
}

// The lines on a simulated board that has these four letters, streamed
// through the link: both towers reach every point, and the run takes the
// time the planner gave, to 1 %.
TEST_P(GcodePanel, AFourAxisBoardRunsItAsPlanned) {
    const std::string letters = GetParam();
    const GcodeMachine machine = FourAxisMachine(letters);
    const Panel panel = MakePanel(machine.TravelY);
    const std::vector<std::string> lines = WriteGcode(panel.Left, machine, panel.Job());

    VirtualClock clock(0.005);
    GrblSimulator::Setup setup{4, 600, 300, false, 1200, 2};
    setup.Letters = letters;
    GrblSimulator board(clock, setup);
    board.Position = {0.0, machine.TravelY, 0.0, machine.TravelY};
    SimulatedGrblPort port(board);
    test::ScriptedOperator person;
    GrblLink link(port, clock, person);
    ASSERT_EQ(link.Connect(), GrblEnd::Completed);
    ASSERT_EQ(link.Stream(lines), GrblEnd::Completed);
    ASSERT_EQ(board.Visited.size(), panel.Left.Points.size() + 1);
    for (size_t k = 0; k < panel.Left.Points.size(); ++k) {
        SCOPED_TRACE("point " + std::to_string(k));
        EXPECT_NEAR(board.Visited[k][0], panel.Left.Points[k].X, 0.005);
        EXPECT_NEAR(board.Visited[k][1], panel.Left.Points[k].Y, 0.005);
        EXPECT_NEAR(board.Visited[k][2], panel.Right.Points[k].X, 0.005);
        EXPECT_NEAR(board.Visited[k][3], panel.Right.Points[k].Y, 0.005);
    }
    // From the end of the warm-up (the first cutting move's start) to the
    // end of the last cutting move.
    // (The panel starts and ends at the rest position: every motion is the cut's.)
    ASSERT_FALSE(board.MotionStarts.empty());
    ASSERT_FALSE(board.MotionStops.empty());
    const double ran = board.MotionStops.back() - board.MotionStarts.front();
    const double planned = GcodePointSeconds(panel.Left, machine, panel.Job()).back();
    EXPECT_NEAR(ran, planned, 0.01 * planned);
}

// A standard RS274/NGC interpreter reads the file where one is installed
// (LinuxCNC's rs274 takes XYZA and XYUV alike).
TEST_P(GcodePanel, AStandardInterpreterReadsTheFile) {
    if (std::system("command -v rs274 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no rs274 interpreter installed";
    const GcodeMachine machine = FourAxisMachine(GetParam());
    const Panel panel = MakePanel(machine.TravelY);
    test::ProgramFolder folder;
    const std::string path = folder.File("panel.ngc");
    ASSERT_TRUE(SaveGcodeFile(path, WriteGcode(panel.Left, machine, panel.Job())));
    const std::string out = folder.File("canon.txt");
    EXPECT_EQ(std::system(("rs274 -g '" + path + "' >'" + out + "' 2>&1 </dev/null").c_str()), 0)
        << test::ReadBytes(out);
}

INSTANTIATE_TEST_SUITE_P(Letters, GcodePanel, ::testing::Values("XYZA", "XYUV"),
                         [](const auto& info) { return info.param; });

// A constant section on a four-letter machine stays in feeds per minute,
// the second pair of letters repeating the first.
TEST(GcodeConstantOnFourLetters, StaysInFeedsPerMinute) {
    const GcodeMachine machine = FourAxisMachine("XYUV");
    Sequence wire;
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 300}, {0, 50}, {40, 50}, {40, 90}, {0, 300}})
        wire.Points.push_back(Point(x, y, 4));
    GcodeJob job;
    job.HeatPercent = 60.0f;
    const std::vector<std::string> lines = WriteGcode(wire, machine, job);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "G93"), 0);
    const test::GcodeRun run = test::ReadGcode(lines, "XYUV");
    EXPECT_TRUE(run.Faults.empty()) << ::testing::PrintToString(run.Faults);
    ASSERT_EQ(run.Moves.size(), wire.Points.size() + 1);
    for (const test::GcodeMove& m : run.Moves) {
        EXPECT_FALSE(m.InverseTime);
        EXPECT_EQ(m.Z, m.X);
        EXPECT_EQ(m.A, m.Y);
    }
    // The second tower repeats the first: F along all four is sqrt(2) times the wire's.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "G1 X0 Y50 U0 V50 F" + GcodeNumber(240.0 * std::sqrt(2.0))),
              lines.end());
}

// Two axes move both towers as one: a panel cannot be written for them, and
// says why; lists that do not match the wire are refused too.
TEST(GcodePanelRefusal, NeedsFourAxesAndMatchingLists) {
    const Panel panel = MakePanel(300);
    GcodeMachine two = FourAxisMachine("XY");
    EXPECT_EQ(GcodePanelProblem(panel.Left, two, panel.Job()), Msg::PanelNeedsFourAxes);
    EXPECT_TRUE(WriteGcode(panel.Left, two, panel.Job()).empty());
    EXPECT_TRUE(GcodePointSeconds(panel.Left, two, panel.Job()).empty());

    const GcodeMachine four = FourAxisMachine("XYZA");
    GcodeJob shortRight = panel.Job();
    shortRight.RightTower.Points.pop_back();
    GcodeJob fewTimes = panel.Job();
    fewTimes.SegmentSeconds.pop_back();
    GcodeJob negative = panel.Job();
    negative.SegmentSeconds[3] = -1.0;
    for (const GcodeJob& bad : {shortRight, fewTimes, negative}) {
        EXPECT_EQ(GcodePanelProblem(panel.Left, four, bad), Msg::DurationFailed);
        EXPECT_TRUE(WriteGcode(panel.Left, four, bad).empty());
    }
    EXPECT_EQ(GcodePanelProblem(panel.Left, four, panel.Job()), 0);
}

// The F word of inverse time: six significant digits, so that a segment of
// any length from a millisecond to an hour keeps its time to 0.001 %.
TEST(GcodeInverseTime, KeepsSixSignificantDigits) {
    for (const double seconds : {0.0013, 0.05, 0.37, 1.0, 7.3, 61.0, 599.9, 3600.0}) {
        const std::string word = GcodeInverseTimeNumber(GcodeInverseTimeFeed(seconds));
        EXPECT_NEAR(60.0 / std::strtod(word.c_str(), nullptr), seconds, 1e-5 * seconds) << word;
        EXPECT_EQ(word.find('e'), std::string::npos) << word;
    }
    // A segment of no time is given one of a millisecond, never a division by zero.
    EXPECT_EQ(GcodeInverseTimeNumber(GcodeInverseTimeFeed(0.0)), "60000");
}

} // namespace
} // namespace plz
