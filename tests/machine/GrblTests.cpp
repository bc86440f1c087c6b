// The GRBL link against the simulated controller: the protocol's messages,
// connecting, settings, homing, jogging, and whole cuts streamed with the
// receive buffer never overrun; stop, resume and abandon; an error, an alarm,
// a lost port and a silent controller each end the cut with the wire cold
// where the controller can still be reached.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "machine/grbl/GrblLink.h"
#include "machine/grbl/GrblProtocol.h"
#include "machine/sim/GrblSimulator.h"

namespace plz {
namespace {

class PollingPerson : public Operator {
public:
    MessageAnswer Show(const MessageRequest&) override { return MessageAnswer::Ok; }
    void ShowCuttingDisabled() override {}
    void Pump() override {
        ++Pumps;
        if (OnPump) OnPump(Pumps);
    }
    std::function<void(int)> OnPump;
    int Pumps = 0;
};

TEST(GrblProtocolTest, ControllerLinesAreRecognised) {
    const struct {
        const char* line;
        GrblMessageKind kind;
        int code;
    } cases[] = {
        {"ok", GrblMessageKind::Ok, 0},
        {"error:22", GrblMessageKind::Error, 22},
        {"error:x", GrblMessageKind::Other, 0},
        {"ALARM:3", GrblMessageKind::Alarm, 3},
        {"Grbl 1.1h ['$' for help]", GrblMessageKind::Banner, 0},
        {"$130=600.000", GrblMessageKind::Setting, 130},
        {"$22=1 (homing cycle, bool)", GrblMessageKind::Setting, 22},
        {"$N0=", GrblMessageKind::Other, 0},
        {"[MSG:'$H'|'$X' to unlock]", GrblMessageKind::Feedback, 0},
        {"<Run|MPos:1.000,2.500,0.000|Bf:15,128|FS:240,650>", GrblMessageKind::Status, 0},
        {"<Hold:0|WPos:1,2,3,4|FS:0,0>", GrblMessageKind::Status, 0},
        {"<Idle|>", GrblMessageKind::Other, 0},
        {"<Run|MPos:1.0,abc,0>", GrblMessageKind::Other, 0},
        {"<Run|MPos:nan,1,0>", GrblMessageKind::Other, 0},
        {"<Run|MPos:1e300,1,0>", GrblMessageKind::Other, 0},
        {"$130=inf", GrblMessageKind::Other, 0},
        {"", GrblMessageKind::Other, 0},
    };
    for (const auto& c : cases) {
        const GrblMessage m = ParseGrblLine(c.line);
        EXPECT_EQ(m.Kind, c.kind) << c.line;
        EXPECT_EQ(m.Code, c.code) << c.line;
    }
    const GrblStatus run = ParseGrblLine("<Run|MPos:1.000,2.500,0.000|Bf:15,100|FS:240,650>").Status;
    EXPECT_EQ(run.State, "Run");
    EXPECT_EQ(run.Position[1], 2.5);
    EXPECT_EQ(run.Spindle, 650.0);
    EXPECT_EQ(run.ReceiveFree, 100);
    const GrblStatus hold = ParseGrblLine("<Hold:1|WPos:1,2,3,4|FS:0,0>").Status;
    EXPECT_EQ(hold.State, "Hold");
    EXPECT_EQ(hold.SubState, 1);
    EXPECT_EQ(hold.Axes, 4);
    EXPECT_EQ(ParseGrblLine("Grbl 1.1f ['$' for help]").Version, "1.1f");
    // The spindle override of the Ov: field; out of the controller's range it is not one.
    EXPECT_EQ(ParseGrblLine("<Run|MPos:1,2,0|FS:240,780|Ov:100,100,120>").Status.SpindleOverride, 120);
    EXPECT_EQ(ParseGrblLine("<Run|MPos:1,2,0|FS:240,780|Ov:100,100,500>").Status.SpindleOverride, -1);
    EXPECT_EQ(run.SpindleOverride, -1);

    EXPECT_NE(GrblErrorMeaning(22).find("feed rate"), std::string::npos);
    EXPECT_NE(GrblAlarmMeaning(1).find("Hard limit"), std::string::npos);
    EXPECT_EQ(GrblErrorMeaning(99), "Unknown error number.");
    EXPECT_EQ(GrblAlarmMeaning(0), "Unknown alarm number.");

    // Lines split across reads, either ending, an endless line bounded.
    GrblLineReader reader;
    std::vector<std::string> lines;
    auto keep = [&](std::string_view l) { lines.emplace_back(l); };
    reader.Feed("o", keep);
    reader.Feed("k\r\nerr", keep);
    reader.Feed("or:1\n\r\n", keep);
    reader.Feed(std::string(10000, 'x'), keep);
    reader.Feed("\n", keep);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "ok");
    EXPECT_EQ(lines[1], "error:1");
    EXPECT_EQ(lines[2].size(), 512u);
}

// A cut of n points in a zigzag, as G-code lines with heat, dwell and the
// rest move, the way the cut export writes them.
std::vector<std::string> ZigzagProgram(int n, std::vector<std::array<double, 2>>& points) {
    std::vector<std::string> lines = {"(a test cut)", "G21 G90 G94", "G0 X0 Y300", "M3 S650", "G4 P1"};
    points.clear();
    points.push_back({0, 300});
    for (int k = 1; k < n; ++k) {
        const double x = 10.0 + 0.25 * k, y = 50.0 + (k % 2 ? 0.125 : 0.0) + (k == n - 1 ? 250 : 0);
        points.push_back({x, y});
        char line[80];
        std::snprintf(line, sizeof line, "G1 X%.3f Y%.3f%s", x, y, k == 1 ? " F600" : "");
        lines.push_back(line);
    }
    lines.insert(lines.end(), {"M5", "G0 X0 Y300", "M2"});
    points.push_back({0, 300});
    return lines;
}

struct GrblRig {
    VirtualClock clock{0.005};
    GrblSimulator sim;
    SimulatedGrblPort port{sim};
    PollingPerson person;
    GrblLink link{port, clock, person};

    explicit GrblRig(bool homing = true) : sim(clock, GrblSimulator::Setup{2, 600, 300, homing, 1200, 2}) {}
    void Connected() {
        ASSERT_EQ(link.Connect(), GrblEnd::Completed);
        if (sim.State == "Alarm") {
            ASSERT_EQ(link.Home(), GrblEnd::Completed);
        }
    }
    // Lets the controller run on for some seconds with nobody talking to it.
    void Wait(double seconds) {
        clock.Advance(seconds);
        sim.Advance();
        (void)sim.TakeOutput();
    }
};

TEST(GrblLinkTest, ConnectsReadsSettingsHomesAndJogs) {
    GrblRig rig;
    ASSERT_EQ(rig.link.Connect(), GrblEnd::Completed);
    EXPECT_EQ(rig.link.Version(), "1.1h");
    ASSERT_EQ(rig.link.ReadSettings(), GrblEnd::Completed);
    EXPECT_EQ(rig.link.Travel(0), 600.0);
    EXPECT_EQ(rig.link.Travel(1), 300.0);
    EXPECT_EQ(rig.link.Settings.at(22), 1.0);
    // Locked until homed: a jog is refused with its number.
    EXPECT_EQ(rig.link.Jog(10, 0, 300, false), GrblEnd::Error);
    EXPECT_EQ(rig.link.Code, 9);
    ASSERT_EQ(rig.link.Home(), GrblEnd::Completed);
    EXPECT_EQ(rig.sim.Position[1], 300.0);

    ASSERT_EQ(rig.link.Jog(10, -5, 300, false), GrblEnd::Completed);
    rig.Wait(1.0);  // 5 mm of the 11.2 mm
    EXPECT_EQ(rig.sim.State, "Jog");
    EXPECT_GT(rig.sim.Position[0], 3.0);
    rig.link.JogCancel();
    rig.sim.Advance();
    const double cancelledAt = rig.sim.Position[0];
    rig.Wait(1.0);  // it slows down to a stop first: 5 mm/s at 10 mm/s²
    EXPECT_EQ(rig.sim.State, "Idle");
    const double stoppedAt = rig.sim.Position[0];
    EXPECT_GT(stoppedAt, cancelledAt);
    EXPECT_LT(stoppedAt - cancelledAt, 1.25);  // no further than v²/2a
    rig.Wait(5.0);
    EXPECT_EQ(rig.sim.Position[0], stoppedAt);
    EXPECT_LT(stoppedAt, 10.0);
}

TEST(GrblLinkTest, NoBannerIsNoController) {
    GrblRig rig;
    rig.sim.Silent = true;
    EXPECT_EQ(rig.link.Connect(), GrblEnd::NoController);
    GrblRig gone;
    gone.sim.PortLost = true;
    EXPECT_EQ(gone.link.Connect(), GrblEnd::LinkLost);
}

TEST(GrblLinkTest, WholeCutStreamsWithinTheReceiveBufferToThePlannedEnd) {
    GrblRig rig;
    rig.Connected();
    std::vector<std::array<double, 2>> points;
    const std::vector<std::string> program = ZigzagProgram(2000, points);
    ASSERT_EQ(rig.link.Stream(program), GrblEnd::Completed);
    EXPECT_FALSE(rig.sim.Overrun);
    EXPECT_LE(rig.sim.MostBufferedBytes, GrblReceiveBuffer);
    EXPECT_LE(rig.link.MostUnacknowledged, GrblReceiveBuffer);
    EXPECT_GT(rig.link.MostUnacknowledged, GrblReceiveBuffer - 25);  // the buffer is kept full
    EXPECT_EQ(rig.link.LinesAcknowledged, program.size() - 1);       // the comment is not sent
    // Every planned point reached in order, hot while cutting, cold at the end.
    ASSERT_EQ(rig.sim.Visited.size(), points.size());
    for (size_t k = 0; k < points.size(); ++k) {
        EXPECT_NEAR(rig.sim.Visited[k][0], points[k][0], 1e-9) << k;
        EXPECT_NEAR(rig.sim.Visited[k][1], points[k][1], 1e-9) << k;
        EXPECT_EQ(rig.sim.SpindleWhileMoving[k], k == 0 || k + 1 == points.size() ? 0.0 : 650.0) << k;
    }
    EXPECT_FALSE(rig.sim.SpindleOn);
    EXPECT_EQ(rig.link.LastStatus.Position[1], 300.0);  // the panel's wire position is the rest position
}

TEST(GrblLinkTest, StopHoldsResumeFinishesAbandonResetsCold) {
    for (const bool resume : {true, false}) {
        SCOPED_TRACE(resume ? "resume" : "abandon");
        GrblRig rig;
        rig.Connected();
        std::vector<std::array<double, 2>> points;
        const int stopAt = rig.person.Pumps + 400;
        rig.person.OnPump = [&](int pump) {
            if (pump == stopAt) rig.person.StopRequested = true;
        };
        ASSERT_EQ(rig.link.Stream(ZigzagProgram(600, points)), GrblEnd::Held);
        ASSERT_TRUE(rig.link.WaitHoldComplete());
        rig.sim.Advance();
        EXPECT_EQ(rig.sim.State, "Hold:0");
        EXPECT_TRUE(rig.sim.SpindleOn);  // a hold keeps the heat: the cut goes on from there
        const auto heldAt = rig.sim.Position;
        rig.Wait(30.0);
        EXPECT_EQ(rig.sim.Position, heldAt);
        if (resume) {
            ASSERT_EQ(rig.link.Resume(), GrblEnd::Completed);
            EXPECT_EQ(rig.sim.Visited.size(), points.size());
            EXPECT_EQ(rig.sim.Position[1], 300.0);
        } else {
            ASSERT_EQ(rig.link.Abandon(), GrblEnd::Abandoned);
            EXPECT_FALSE(rig.sim.SpindleOn);
            EXPECT_EQ(rig.sim.Resets, 1);
            EXPECT_EQ(rig.sim.State, "Idle");  // reset after the hold: the position is kept, no alarm
            rig.Wait(30.0);
            EXPECT_EQ(rig.sim.Position, heldAt);
        }
    }
}

// The heat moved during a cut reaches the controller as a spindle override,
// one step per status report, and the next program starts at its own S.
TEST(GrblLinkTest, HeatChangesRideOnTheSpindleOverride) {
    GrblRig rig;
    rig.Connected();
    std::vector<std::array<double, 2>> points;
    const int first = rig.person.Pumps + 2000, second = rig.person.Pumps + 12000;
    rig.person.OnPump = [&](int pump) {
        if (pump == first) rig.link.RequestSpindleOverride(135);
        if (pump == second) rig.link.RequestSpindleOverride(5);  // below the controller's 10 %
    };
    ASSERT_EQ(rig.link.Stream(ZigzagProgram(3000, points)), GrblEnd::Completed);
    EXPECT_EQ(rig.sim.SpindleOverride, 10);
    EXPECT_EQ(rig.link.SpindleOverride(), 10);
    const std::vector<double>& s = rig.sim.SpindleWhileMoving;
    const double raised = 650.0 * 135 / 100;
    EXPECT_NE(std::find(s.begin(), s.end(), raised), s.end());
    EXPECT_EQ(s[s.size() - 2], 65.0);  // the last cutting move at 10 %
    // Steps of 10 then of 1 %, never past the value asked for.
    EXPECT_EQ(*std::max_element(s.begin(), s.end()), raised);

    rig.person.OnPump = nullptr;
    rig.sim.SpindleWhileMoving.clear();
    ASSERT_EQ(rig.link.Stream(ZigzagProgram(50, points)), GrblEnd::Completed);
    EXPECT_EQ(rig.sim.SpindleWhileMoving[1], 650.0);
    EXPECT_EQ(rig.link.SpindleOverride(), 100);
}

struct FaultCase {
    const char* name;
    std::function<void(GrblSimulatorFaults&)> inject;
    GrblEnd end;
    int code;
    bool reachable;  // the controller can still be told to cut the heat
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class GrblFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(GrblFault, EndsTheCutThereWithTheWireCold) {
    const FaultCase& c = GetParam();
    GrblRig rig;
    rig.Connected();
    c.inject(rig.sim.Faults);
    std::vector<std::array<double, 2>> points;
    const std::vector<std::string> program = ZigzagProgram(600, points);
    EXPECT_EQ(rig.link.Stream(program), c.end);
    EXPECT_EQ(rig.link.Code, c.code);
    EXPECT_LT(rig.link.LinesAcknowledged, program.size() - 1);
    if (c.reachable) {
        EXPECT_FALSE(rig.sim.SpindleOn);
        EXPECT_EQ(rig.sim.SpindleValue, 0.0);
        // Nothing more runs: the cut does not go on past the fault.
        const auto at = rig.sim.Position;
        const size_t moves = rig.sim.Visited.size();
        rig.Wait(60.0);
        EXPECT_EQ(rig.sim.Position, at);
        EXPECT_EQ(rig.sim.Visited.size(), moves);
        EXPECT_LT(moves, points.size() / 2);
    }
}

const FaultCase FaultCases[] = {
    {"ErrorReplyMidCut", [](GrblSimulatorFaults& f) { f.ErrorAtLine = 200, f.ErrorCode = 33; }, GrblEnd::Error, 33, true},
    {"AlarmMidCut", [](GrblSimulatorFaults& f) { f.AlarmAtLine = 150, f.AlarmCode = 1; }, GrblEnd::Alarm, 1, true},
    {"PortLostMidCut", [](GrblSimulatorFaults& f) { f.LostAfterLine = 150; }, GrblEnd::LinkLost, 0, false},
    {"ControllerFallsSilent", [](GrblSimulatorFaults& f) { f.SilentAfterLine = 150; }, GrblEnd::LinkLost, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Faults, GrblFault, ::testing::ValuesIn(FaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GrblLinkTest, SilenceIsNoticedAfterTwoSeconds) {
    GrblRig rig;
    rig.Connected();
    rig.sim.Faults.SilentAfterLine = 50;
    std::vector<std::array<double, 2>> points;
    double silentFrom = -1.0;
    rig.person.OnPump = [&](int) {
        if (silentFrom < 0.0 && rig.sim.Silent) silentFrom = rig.clock.Now();
    };
    ASSERT_EQ(rig.link.Stream(ZigzagProgram(600, points)), GrblEnd::LinkLost);
    EXPECT_NEAR(rig.clock.Now() - silentFrom, GrblSilenceSeconds, 0.25);
}

// The controller on the far side of a pseudo-terminal, served between two
// polls of the link: the same protocol through a real tty.
TEST(GrblLinkTest, StreamsThroughAPseudoTerminal) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave = ptsname(master);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    VirtualClock clock(0.005);
    GrblSimulator sim(clock, GrblSimulator::Setup{2, 600, 300, false, 1200, 2});
    FdSerialPort port(slave, 115200);
    ASSERT_FALSE(port.Lost());
    PollingPerson person;
    person.OnPump = [&](int) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(master, buffer, sizeof buffer)) > 0) sim.Receive(std::string_view(buffer, static_cast<size_t>(n)));
        sim.Advance();
        const std::string out = sim.TakeOutput();
        if (!out.empty()) {
            ASSERT_EQ(write(master, out.data(), out.size()), static_cast<ssize_t>(out.size()));
        }
    };
    GrblLink link(port, clock, person);
    ASSERT_EQ(link.Connect(), GrblEnd::Completed);
    ASSERT_EQ(link.ReadSettings(), GrblEnd::Completed);
    EXPECT_EQ(link.Travel(0), 600.0);
    std::vector<std::array<double, 2>> points;
    ASSERT_EQ(link.Stream(ZigzagProgram(300, points)), GrblEnd::Completed);
    EXPECT_FALSE(sim.Overrun);
    EXPECT_EQ(sim.Visited.size(), points.size());
    EXPECT_EQ(sim.Position[1], 300.0);

    // The far side closes: the port is lost.
    close(master);
    EXPECT_EQ(link.Command("G0 X1"), GrblEnd::LinkLost);
    EXPECT_TRUE(port.Lost());
}

} // namespace
} // namespace plz

namespace plz {
namespace {

// A board reads the axis words of the motors it was built with and no
// other, as GRBL 1.1 answers a word it has no axis for with error:20: a
// stock 3-axis board refuses A, a fork named XYUV refuses Z and moves U V
// as its third and fourth motors, reported in that order.
TEST(GrblSimulatorAxes, ABoardReadsOnlyTheLettersItHas) {
    const struct {
        const char* Name;
        int Axes;
        const char* Letters;
        const char* Line;
        bool Taken;
        std::array<double, 4> Then;  // where the axes stand afterwards
    } cases[] = {
        {"stock board, A", 2, "", "G1 X5 A5 F600", false, {0, 0, 0, 0}},
        {"stock board, Z", 2, "", "G1 X5 Z5 F600", true, {5, 0, 5, 0}},
        {"XYZA fork, A", 4, "", "G1 X5 A3 F600", true, {5, 0, 0, 3}},
        {"XYUV fork, Z", 4, "XYUV", "G1 X5 Z5 F600", false, {0, 0, 0, 0}},
        {"XYUV fork, U V", 4, "XYUV", "G1 X5 U4 V3 F600", true, {5, 0, 4, 3}},
        {"XYUV fork, inverse time", 4, "XYUV", "G93 G1 X5 U4 V3 F60", true, {5, 0, 4, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        VirtualClock clock(0.005);
        GrblSimulator::Setup setup{c.Axes, 600, 300, false, 1200, 2};
        setup.Letters = c.Letters;
        GrblSimulator board(clock, setup);
        clock.Advance(1.0);
        board.Advance();
        (void)board.TakeOutput();
        board.Receive(std::string(c.Line) + "\n");
        board.Advance();
        const std::string reply = board.TakeOutput();
        EXPECT_NE(reply.find(c.Taken ? "ok" : "error:20"), std::string::npos) << reply;
        clock.Advance(10.0);
        board.Advance();
        for (size_t a = 0; a < 4; ++a) EXPECT_NEAR(board.Position[a], c.Then[a], 1e-9) << "axis " << a;
        // Its report lists as many positions as it has motors.
        board.Receive("?");
        const std::string report = board.TakeOutput();
        const size_t from = report.find("MPos:"), to = report.find('|', from);
        ASSERT_NE(from, std::string::npos) << report;
        const std::string positions = report.substr(from, to - from);
        EXPECT_EQ(std::count(positions.begin(), positions.end(), ','), c.Axes == 4 ? 3 : 2) << report;
    }
}

// In inverse time a move lasts 1/F minutes whatever its length, and every
// move gives its own F; back in feeds per minute, a move needs a fresh F.
TEST(GrblSimulatorAxes, InverseTimeLastsItsFAndAsksForItsOwn) {
    VirtualClock clock(0.005);
    GrblSimulator::Setup setup{4, 600, 300, false, 1200, 2};
    setup.Letters = "XYUV";
    setup.Acceleration = 100000.0;
    GrblSimulator board(clock, setup);
    clock.Advance(1.0);
    board.Advance();
    (void)board.TakeOutput();
    const struct {
        const char* Line;
        const char* Reply;
    } lines[] = {
        {"G93 G1 X20 U10 F6", "ok"},   // 10 s
        {"G1 X30", "error:22"},        // no F of its own
        {"G1 X30 V10 F12", "ok"},      // 5 s
        {"G94", "ok"},
        {"G1 X40", "error:22"},        // no feed per minute given since
        {"G1 X40 F600", "ok"},
    };
    for (const auto& l : lines) {
        board.Receive(std::string(l.Line) + "\n");
        board.Advance();
        EXPECT_NE(board.TakeOutput().find(l.Reply), std::string::npos) << l.Line;
    }
    clock.Advance(30.0);
    board.Advance();
    ASSERT_EQ(board.MotionStarts.size(), 1u);
    ASSERT_EQ(board.MotionStops.size(), 1u);
    // 10 s, 5 s, then 10 mm at 10 mm/s.
    EXPECT_NEAR(board.MotionStops[0] - board.MotionStarts[0], 16.0, 0.05);
    EXPECT_EQ(board.Position, (std::array<double, 4>{40, 0, 10, 10}));
}

} // namespace
} // namespace plz
