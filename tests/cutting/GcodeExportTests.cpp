// The G-code of a planned cut, read back the way a controller reads it: the
// wire goes through every planned point to 0.001 mm, at the planned feeds,
// hot only between the warm-up and the end, in lines GRBL 1.1 takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "CutTestSupport.h"
#include "GcodeReader.h"
#include "Profiles.h"
#include "core/Messages.h"
#include "panels/GcodeExport.h"
#include "machine/grbl/GcodeWriter.h"
#include "HeadlessCut.h"

namespace plz {
namespace {

Sequence Polyline(std::initializer_list<std::pair<float, float>> points, float speed = 0.0f) {
    Sequence s = test::Profile(points);
    for (SequencePoint& p : s.Points) p.Speed = speed;
    return s;
}

GcodeMachine Machine(float travelX, float travelY, const std::string& axes, float maxFeed, int warmUp = 2) {
    GcodeMachine m;
    m.WarmUpSeconds = warmUp;
    m.Name = "Test " + axes;
    m.TravelX = travelX;
    m.TravelY = travelY;
    m.TravelMargin = 2.0f;
    m.Axes = MachineAxes(axes);
    m.MaxFeed = maxFeed;
    m.HeatFullScale = 255.0f;
    return m;
}

// The profile is held as a function, so nothing is built while the static table is initialised;
// the shape is made inside the running test.
struct ExportCase {
    std::string name;
    GcodeMachine machine;
    std::function<Sequence()> profile;
    float offset;
    float speed;
    bool truncated;  // the plan clips the project to the machine's travel
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ExportCase.
void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

class GcodeExport : public ::testing::TestWithParam<ExportCase> {};

TEST_P(GcodeExport, ReadsBackAsThePlannedWire) {
    const ExportCase& c = GetParam();
    CutSettings settings;
    settings.Gcode = c.machine;
    settings.Offset = c.offset;
    settings.Speed = c.speed;
    settings.Heat = 65.0f;
    settings.Material = "Depron (bleu)";
    HeadlessCut cut(settings, test::FrenchLabel);
    Project project;
    project.BlockWidth = 280.0f;
    project.BlockHeight = 200.0f;
    project.EntryType = 0;
    project.ExitType = 2;
    project.ProjectSequences = {c.profile()};
    ASSERT_TRUE(cut.Plan(project));
    EXPECT_EQ(std::count(cut.Person.Messages.begin(), cut.Person.Messages.end(), Msg::Truncated), c.truncated ? 1 : 0);

    const Sequence& wire = cut.Session->Cut.Wire;
    for (const SequencePoint& p : wire.Points) {  // planned inside this machine's travel
        EXPECT_GE(p.X, 0.0f);
        EXPECT_LE(p.X, c.machine.TravelX);
        EXPECT_LE(p.Y, c.machine.TravelY);
    }
    const std::vector<std::string> lines = GcodeOfPlannedCut(*cut.Session, cut.App, "projet (essai).plz");
    const test::GcodeRun run = test::ReadGcode(lines);
    EXPECT_TRUE(run.Faults.empty()) << ::testing::PrintToString(run.Faults);
    EXPECT_TRUE(run.Metric && run.Absolute && run.FeedPerMinute && run.Ended);

    ASSERT_EQ(run.Moves.size(), wire.Points.size() + 1);  // every point, then the rest move
    const double heat = 65.0 * c.machine.HeatFullScale / 100.0;
    const double feed = std::min(c.speed * 60.0, static_cast<double>(c.machine.MaxFeed));
    // A four-axis controller measures F along all four axes: sqrt(2) times the wire's way.
    const double written = c.machine.Axes.FourAxes() ? feed * std::sqrt(2.0) : feed;
    double seconds = 0.0;
    for (size_t k = 0; k < wire.Points.size(); ++k) {
        SCOPED_TRACE("point " + std::to_string(k));
        const test::GcodeMove& m = run.Moves[k];
        EXPECT_NEAR(m.X, wire.Points[k].X, 0.001);
        EXPECT_NEAR(m.Y, wire.Points[k].Y, 0.001);
        if (c.machine.Axes.FourAxes()) {
            EXPECT_EQ(m.Z, m.X);
            EXPECT_EQ(m.A, m.Y);
        }
        EXPECT_EQ(m.Rapid, k == 0);    // only the way to the first point is rapid, cold
        EXPECT_EQ(m.HeatOn, k != 0);
        if (k == 0) continue;
        EXPECT_NEAR(m.Heat, heat, 0.001);
        EXPECT_NEAR(m.Feed, written, 0.001);
        seconds += std::hypot(m.X - run.Moves[k - 1].X, m.Y - run.Moves[k - 1].Y) / feed * 60.0;
    }
    // The machine's warm-up dwell comes with the heat on, before the first cutting move.
    ASSERT_EQ(run.Dwells.size(), 1u);
    EXPECT_EQ(run.Dwells[0], c.machine.WarmUpSeconds);
    EXPECT_EQ(cut.Session->WarmUpSeconds, c.machine.WarmUpSeconds);
    EXPECT_LT(run.FirstDwellLine, run.Moves[1].Line);
    EXPECT_GT(run.FirstDwellLine, run.Moves[0].Line);
    // Heat off, then back to the rest position.
    const test::GcodeMove& rest = run.Moves.back();
    EXPECT_TRUE(rest.Rapid);
    EXPECT_FALSE(rest.HeatOn);
    EXPECT_EQ(rest.X, 0.0);
    EXPECT_NEAR(rest.Y, c.machine.TravelY, 0.001);
    // The duration shown is the one of these lines as the controller runs
    // them, from rest at the first point after the dwell to rest at the last:
    // never shorter than at these feeds throughout, which its accelerations
    // and junction speeds add to.
    std::vector<GrblProgramItem> items = GrblProgramOf(lines, c.machine.Axes.FourAxes() ? 4 : 2, {});
    const auto dwell = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.What == GrblProgramItem::Dwell; });
    ASSERT_NE(dwell, items.end());
    items.erase(items.begin(), dwell + 1);
    const auto heatOff = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.What == GrblProgramItem::Sync; });
    ASSERT_NE(heatOff, items.end());
    items.erase(heatOff, items.end());
    const std::array<double, 4> first{run.Moves[0].X, run.Moves[0].Y, run.Moves[0].Z, run.Moves[0].A};
    const double controller = GrblProgramSeconds(items, GcodeMotionLimits(c.machine), first);
    EXPECT_NEAR(cut.Session->MotionSeconds, controller, 1e-5 * controller);
    EXPECT_GT(cut.Session->MotionSeconds, seconds);
}

const ExportCase ExportCases[] = {
    {"Airfoil", Machine(600, 300, "XY", 600), [] { return test::AirfoilProfile("cutting/e387.dat", 250.0f, 15.0f, 80.0f); },
     0.0f, 4.0f, false},
    {"ClosedShapeWithOffset", Machine(400, 250, "XY", 600, 45),
     [] { return Polyline({{40, 20}, {60, 20}, {60, 40}, {40, 40}, {40, 20}}); }, 0.5f, 2.5f, false},
    {"ClippedToASmallerTravel", Machine(200, 150, "XY", 600),
     [] { return Polyline({{40, 20}, {250, 20}, {250, 60}, {40, 60}, {40, 20}}); }, 0.0f, 4.0f, true},
    {"FourAxesAtALowerFeedLimit", Machine(600, 300, "XYZA", 150),
     [] { return Polyline({{40, 20}, {60, 20}, {60, 40}, {40, 40}, {40, 20}}); }, -0.5f, 4.0f, false},
};

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Projects, GcodeExport, ::testing::ValuesIn(ExportCases),
                         [](const auto& info) { return info.param.name; });

// A value that rounds to zero must lose its minus sign, tiny values must not appear with an
// exponent, and trailing zeros go together with a bare point. The float products check that
// single-precision noise disappears in the rounding.
TEST(GcodeWriterTest, NumbersHaveAtMostThreeDecimalsAndAPoint) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.0, "0"},      {-0.0001, "0"},     {12.5, "12.5"},     {1.23456, "1.235"},
                 {-3.2, "-3.2"},  {100.0, "100"},     {266.0f, "266"},    {0.1f * 60.0f, "6"},
                 {1e-9, "0"},     {-1234.5678, "-1234.568"}};
    for (const auto& c : cases) EXPECT_EQ(GcodeNumber(c.value), c.text) << c.value;
}

// The reader does most of the checking here: an overlong line, a bracket inside a comment, a tab
// or a byte above ASCII each add a fault.
TEST(GcodeWriterTest, HeaderCommentsStayClosedAndShortWhateverTheNames) {
    GcodeMachine machine = Machine(600, 300, "XY", 600);
    machine.Name = "Découpe (atelier)";
    GcodeJob job;
    job.Project = std::string(200, 'p') + "(x)";
    job.Material = "Polystyrène\textrudé";
    job.HeatPercent = 70.0f;
    job.SpeedMmPerS = 3.0f;
    const std::vector<std::string> lines = WriteGcode(Polyline({{0, 300}, {0, 50}, {10, 50}}, 3.0f), machine, job);
    const test::GcodeRun run = test::ReadGcode(lines);
    EXPECT_TRUE(run.Faults.empty()) << ::testing::PrintToString(run.Faults);
    // Inner brackets turn square, and the accented letter becomes a single question mark although
    // UTF-8 stores it in two bytes.
    EXPECT_EQ(lines[2], "(Machine: D?coupe [atelier], axes XY)");
    EXPECT_TRUE(WriteGcode(Sequence{}, machine, job).empty());
    EXPECT_TRUE(WriteGcode(Polyline({{0, 300}, {0, 50}}, 0.0f), machine, job).empty());  // no feed: nothing
    // No warm-up: no dwell.
    EXPECT_TRUE(test::ReadGcode(WriteGcode(Polyline({{0, 300}, {0, 50}}, 3.0f), machine, job)).Dwells.empty());
}

TEST(GcodeWriterTest, FailedSaveLeavesTheOldFile) {
    test::TempFolder folder;
    const std::vector<std::string> lines = {"G21 G90 G94", "M2"};
    EXPECT_FALSE(SaveGcodeFile(folder.File("missing/cut.nc"), lines));
    // A name the system takes, beside which the save's temporary copy (the
    // name and a few more characters) cannot be made: the save fails before
    // anything is written, whatever the rights of the user.
    const std::string path = folder.File(std::string(252, 'c') + ".nc");
    test::WriteBytes(path, "old");
    ASSERT_EQ(test::ReadBytes(path), "old");
    EXPECT_FALSE(SaveGcodeFile(path, lines));
    EXPECT_EQ(test::ReadBytes(path), "old");
    // Where it can, the save replaces the file whole.
    const std::string shorter = folder.File("cut.nc");
    test::WriteBytes(shorter, "old");
    ASSERT_TRUE(SaveGcodeFile(shorter, lines));
    EXPECT_EQ(test::ReadBytes(shorter), "G21 G90 G94\nM2\n");
}

} // namespace
} // namespace plz
