// The motion planner of a GRBL controller: trapezoids at the axes'
// accelerations, junction speeds from the junction deviation, the look-ahead
// of 15 blocks, inverse time; and the reference cut timed on the firmware,
// which the estimate and the simulated controller both reproduce.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "TestSupport.h"
#include "machine/grbl/GcodeWriter.h"
#include "machine/grbl/GrblLink.h"
#include "machine/grbl/GrblMotionPlanner.h"
#include "machine/sim/GrblSimulator.h"

namespace plz {
namespace {

GrblProgramItem Move(double x, double y, double feed, bool rapid = false, bool inverse = false) {
    GrblProgramItem item;
    item.Motion.Target = {x, y, 0, 0};
    item.Motion.Feed = feed;
    item.Motion.Rapid = rapid;
    item.Motion.InverseTime = inverse;
    return item;
}

GrblMotionLimits Stock() { return GrblMotionLimits{}; }  // 250 steps/mm, 500 mm/min, 10 mm/s², 0.010 mm

// A move from rest to rest on a trapezoid, or a triangle when it is too
// short to reach its feed: the time from the textbook formulas.
double Trapezoid(double length, double speed, double acceleration) {
    const double ramp = speed * speed / acceleration;  // both ramps' length
    if (ramp >= length) return 2.0 * std::sqrt(length / acceleration);
    return (length - ramp) / speed + 2.0 * speed / acceleration;
}

TEST(GrblPlannerTest, OneMoveRunsOnItsTrapezoid) {
    const struct {
        const char* name;
        double x, y, feed;
        bool rapid;
        double expected;
    } cases[] = {
        {"long, reaches its feed", 100, 0, 300, false, Trapezoid(100, 5, 10)},
        {"short, a triangle", 1, 0, 300, false, Trapezoid(1, 5, 10)},
        {"feed above the axes' rate", 100, 0, 9000, false, Trapezoid(100, 500.0 / 60, 10)},
        {"rapid at the axes' rate", 0, 100, 0, true, Trapezoid(100, 500.0 / 60, 10)},
        // Along a diagonal each axis takes its share: the path gets sqrt(2)
        // times the rate and the acceleration of one axis.
        {"rapid diagonal", 100, 100, 0, true, Trapezoid(100 * std::sqrt(2.0), 500.0 / 60 * std::sqrt(2.0), 10 * std::sqrt(2.0))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(GrblProgramSeconds({Move(c.x, c.y, c.feed, c.rapid)}, Stock(), {}), c.expected, 1e-6);
    }
}

TEST(GrblPlannerTest, EachAxisHasItsOwnAcceleration) {
    GrblMotionLimits limits = Stock();
    limits.Acceleration = {10, 40, 10, 10};
    EXPECT_NEAR(GrblProgramSeconds({Move(100, 0, 300)}, limits, {}), Trapezoid(100, 5, 10), 1e-6);
    EXPECT_NEAR(GrblProgramSeconds({Move(0, 100, 300)}, limits, {}), Trapezoid(100, 5, 40), 1e-6);
    // On a diagonal the slower axis rules: 10 / cos 45° along the path.
    EXPECT_NEAR(GrblProgramSeconds({Move(10, 10, 300)}, limits, {}), Trapezoid(10 * std::sqrt(2.0), 5, 10 * std::sqrt(2.0)),
                1e-6);
}

// Two moves at 300 mm/min with a turn between them: the corner is taken at
// the junction-deviation speed, v² = a δ sin(θ/2) / (1 - sin(θ/2)), a being
// the acceleration along the corner's bisector (X and Y share it at a right
// angle: sqrt(2) times one axis's).
TEST(GrblPlannerTest, CornersSlowDownAsTheJunctionDeviationSays) {
    const double a = 10, v = 5, length = 50;
    auto cornerTime = [&](double cornerSpeed) {
        // Each move: from rest or from the corner, to the corner or to rest.
        const double ramp = (v * v - cornerSpeed * cornerSpeed) / (2 * a);
        const double oneMove = (length - v * v / (2 * a) - ramp) / v + v / a + (v - cornerSpeed) / a;
        return 2 * oneMove;
    };
    const struct {
        const char* name;
        double x2, y2;     // the second move's end, from (50, 0)
        double junction;   // mm/s
    } cases[] = {
        {"straight on: no slowing", 100, 0, v},
        {"right angle", 50, 50, std::sqrt(a * std::sqrt(2.0) * 0.010 * std::sin(M_PI / 4) / (1 - std::sin(M_PI / 4)))},
        {"turning back: a stop", 0, 0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double seconds = GrblProgramSeconds({Move(50, 0, 300), Move(c.x2, c.y2, 300)}, Stock(), {});
        EXPECT_NEAR(seconds, cornerTime(std::min(v, c.junction)), 1e-6);
    }
    // A larger deviation takes the corner faster.
    GrblMotionLimits loose = Stock();
    loose.JunctionDeviation = 0.5;
    EXPECT_LT(GrblProgramSeconds({Move(50, 0, 300), Move(50, 50, 300)}, loose, {}),
              GrblProgramSeconds({Move(50, 0, 300), Move(50, 50, 300)}, Stock(), {}));
}

// Short moves in a row: the planner only sees 15 of them, and must always
// be able to stop at the end of what it sees, which caps the speed.
TEST(GrblPlannerTest, ShortMovesAreCappedByTheLookAheadOfFifteenBlocks) {
    GrblMotionPlanner planner(Stock());
    int added = 0;
    double fastest = 0.0;
    for (int k = 1; k <= 200; ++k) {
        while (planner.Full()) {
            planner.Run(1e9);
            fastest = std::max(fastest, planner.Speed());
        }
        GrblMove move;
        move.Target = {0.2 * k, 0, 0, 0};
        move.Feed = 500;
        ASSERT_TRUE(planner.Add(move));
        ++added;
    }
    EXPECT_EQ(added, 200);
    const double cap = std::sqrt(2 * 10 * 15 * 0.2);  // stop within 15 blocks of 0.2 mm
    EXPECT_GT(fastest, 0.9 * cap);
    EXPECT_LE(fastest, cap + 1e-9);
    EXPECT_LT(cap, 500.0 / 60);
}

TEST(GrblPlannerTest, InverseTimeGivesEachMoveItsDuration) {
    // F6 in inverse time: the move takes a tenth of a minute whatever its length.
    for (const double length : {5.0, 20.0}) {
        SCOPED_TRACE(length);
        const double speed = length / 10.0;
        EXPECT_NEAR(GrblProgramSeconds({Move(length, 0, 6, false, true)}, Stock(), {}), Trapezoid(length, speed, 10), 1e-6);
    }
    const auto items = GrblProgramOf({"G93 G1 X10 F6", "G1 X20 F12", "G94 G1 X30 F60", "G1 X40"}, 2, {});
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[1].Motion.InverseTime);
    EXPECT_EQ(items[1].Motion.Feed, 12);
    EXPECT_FALSE(items[3].Motion.InverseTime);
    EXPECT_EQ(items[3].Motion.Feed, 60);  // per minute again, and it stays
}

TEST(GrblPlannerTest, ProgramItemsKeepTheControllersOrder) {
    const auto items = GrblProgramOf({"(a comment)", "G21 G90 G94", "G0 X0 Y190", "M3 S600", "G4 P2", "G1 X0 Y90 F360",
                                      "G91 G1 X10", "M5", "G90 G0 X0 Y190", "M2"},
                                     2, {0, 190, 0, 0});
    std::vector<GrblProgramItem::Kind> kinds;
    for (const auto& i : items) kinds.push_back(i.What);
    using K = GrblProgramItem::Kind;
    EXPECT_EQ(kinds, (std::vector<K>{K::Move, K::Sync, K::Dwell, K::Move, K::Move, K::Sync, K::Move, K::Sync}));
    EXPECT_EQ(items[4].Motion.Target[0], 10.0);  // relative to where the last move ended
    EXPECT_EQ(items[2].Seconds, 2.0);
}

// The reference: the cut the firmware itself ran in 131.58 s from leaving
// the start point after the dwell until back at it (the plan at constant
// feed says 129.02 s).
class GrblReferenceCircle : public ::testing::Test {
protected:
    void SetUp() override {
        std::istringstream in(test::ReadBytes(test::DataFile("machine/grbl-circle.ngc")));
        for (std::string line; std::getline(in, line);) program.push_back(line);
        std::istringstream settingsText(test::ReadBytes(test::DataFile("machine/grbl-circle-settings.txt")));
        for (std::string line; std::getline(settingsText, line);) {
            const GrblMessage m = ParseGrblLine(line);
            if (m.Kind == GrblMessageKind::Setting) settings[m.Code] = m.Value;
        }
        ASSERT_GT(program.size(), 100u);
        ASSERT_EQ(settings.at(120), 10.0);
    }
    std::vector<std::string> program;
    std::map<int, double> settings;
    static constexpr double Firmware = 131.58;
};

TEST_F(GrblReferenceCircle, TheEstimateLandsWithinOnePercentOfTheFirmware) {
    const std::array<double, 4> start{0, 190, 0, 0};
    auto items = GrblProgramOf(program, 2, start);
    // From the dwell's end on.
    const auto dwell = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.What == GrblProgramItem::Dwell; });
    ASSERT_NE(dwell, items.end());
    items.erase(items.begin(), dwell + 1);
    const double seconds = GrblProgramSeconds(items, GrblMotionLimits::FromSettings(settings, 3), start);
    RecordProperty("estimate_seconds", std::to_string(seconds));
    EXPECT_NEAR(seconds, Firmware, 0.01 * Firmware);
    EXPECT_GT(seconds, 129.02 + 1.5);  // the accelerations are in it
}

// The time at each point of a wire, from the machine's settings: a wire
// that turns back at every point stops there, so each of its segments runs
// on its own trapezoid; a point on a straight line is passed at speed.
TEST(GcodeDurationTest, EachPointIsReachedWhenTheControllerGetsThere) {
    const struct {
        const char* what;
        const char* axes;
        float accelerationX, accelerationY;
        bool alongY;
    } cases[] = {
        {"GRBL's defaults", "XY", 10.0f, 10.0f, false},
        {"a faster X", "XY", 40.0f, 10.0f, false},
        {"a slower Y", "XY", 40.0f, 2.5f, true},
        {"the second tower with the first", "XYZA", 25.0f, 10.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GcodeMachine machine;
        machine.Name = "M";
        machine.Axes = MachineAxes(c.axes);
        machine.AccelerationX = c.accelerationX;
        machine.AccelerationY = c.accelerationY;
        const double acceleration = c.alongY ? c.accelerationY : c.accelerationX;
        auto at = [&](float along) {
            SequencePoint p;
            p.X = c.alongY ? 50.0f : 50.0f + along;
            p.Y = c.alongY ? 50.0f + along : 50.0f;
            p.Speed = 6.0f;
            return p;
        };
        Sequence back;  // 20 mm there, 20 mm back, 20 mm there again
        back.Points = {at(0), at(20), at(0), at(20)};
        const std::vector<double> times = GcodePointSeconds(back, machine);
        ASSERT_EQ(times.size(), 4u);
        const double one = Trapezoid(20.0, 6.0, acceleration);
        for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(times[k], static_cast<double>(k) * one, 1e-5) << k;

        Sequence straight;  // 20 mm in one line through a point half-way
        straight.Points = {at(0), at(10), at(20)};
        const std::vector<double> through = GcodePointSeconds(straight, machine);
        ASSERT_EQ(through.size(), 3u);
        EXPECT_NEAR(through[2], one, 1e-5);
        EXPECT_NEAR(through[1], one / 2.0, 1e-5);  // the trapezoid is symmetric
    }
    EXPECT_TRUE(GcodePointSeconds(Sequence{}, GcodeMachine{}).empty());
}

class NobodyThere : public Operator {
public:
    MessageAnswer Show(const MessageRequest&) override { return MessageAnswer::Ok; }
    void ShowCuttingDisabled() override {}
    void Pump() override {}
};

TEST_F(GrblReferenceCircle, TheSimulatedControllerRunsItAsTheFirmwareDid) {
    VirtualClock clock(0.005);
    GrblSimulator::Setup setup;
    setup.TravelX = setup.TravelY = 190;
    setup.Homing = false;
    setup.MaxRate = 500;
    GrblSimulator sim(clock, setup);
    for (const auto& [n, v] : settings) sim.ChangeSetting(n, v);
    sim.Position = {0, 190, 0, 0};
    SimulatedGrblPort port(sim);
    NobodyThere person;
    GrblLink link(port, clock, person);
    ASSERT_EQ(link.Connect(), GrblEnd::Completed);
    ASSERT_EQ(link.Stream(program), GrblEnd::Completed);
    // Moving once, from the end of the dwell until back at rest at (0, 190).
    ASSERT_EQ(sim.MotionStarts.size(), 1u);
    ASSERT_EQ(sim.MotionStops.size(), 1u);
    const double seconds = sim.MotionStops[0] - sim.MotionStarts[0];
    RecordProperty("simulated_seconds", std::to_string(seconds));
    EXPECT_NEAR(seconds, Firmware, 0.01 * Firmware);
    EXPECT_EQ(sim.Position[0], 0.0);
    EXPECT_EQ(sim.Position[1], 190.0);
    // The estimate and the controller are the same planner.
    auto items = GrblProgramOf(program, 2, {0, 190, 0, 0});
    items.erase(items.begin(), std::find_if(items.begin(), items.end(),
                                            [](const auto& i) { return i.What == GrblProgramItem::Dwell; }) + 1);
    EXPECT_NEAR(GrblProgramSeconds(items, GrblMotionLimits::FromSettings(settings, 3), {0, 190, 0, 0}), seconds, 0.05);
}

} // namespace
} // namespace plz
