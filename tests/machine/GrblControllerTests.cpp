// The simulated controller behaves as a GRBL 1.1 board does, and the link
// copes with it: feed hold, soft reset and its alarm, the silence of a
// homing, a homing that is off, the banner after the port opens, the
// receive buffer, the planner's buffer, the spindle stop of a hold, and a
// stream that keeps the planner fed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/Messages.h"
#include "core/Labels.h"
#include "machine/grbl/GrblConnection.h"
#include "machine/grbl/GrblLink.h"
#include "machine/sim/GrblSimulator.h"

namespace plz {
namespace {

class PollingPerson : public Operator {
public:
    MessageAnswer Show(const MessageRequest& box) override {
        Shown.push_back(box.Number);
        if (OnShow) OnShow(box);
        return MessageAnswer::Ok;
    }
    void ShowCuttingDisabled() override {}
    void Pump() override {
        ++Pumps;
        if (OnPump) OnPump(Pumps);
    }
    std::function<void(int)> OnPump;
    std::function<void(const MessageRequest&)> OnShow;
    std::vector<int> Shown;
    int Pumps = 0;
};

GrblSimulator::Setup Board(bool homing = false) {
    GrblSimulator::Setup setup;
    setup.TravelX = 600;
    setup.TravelY = 300;
    setup.Homing = homing;
    return setup;
}

// The controller alone, talked to byte by byte, on a clock moved by hand.
struct Bench {
    VirtualClock clock{0.0};
    GrblSimulator sim;
    explicit Bench(GrblSimulator::Setup setup = Board()) : sim(clock, setup) { Run(1.0); }  // past the banner
    void Run(double seconds) {
        clock.Advance(seconds);
        sim.Advance();
    }
    std::string Say(std::string_view bytes) {
        sim.Receive(bytes);
        sim.Advance();
        return sim.TakeOutput();
    }
    std::string Report() { return Say("?"); }
    int Oks(const std::string& out) const {
        int n = 0;
        for (size_t at = out.find("ok\r\n"); at != std::string::npos; at = out.find("ok\r\n", at + 1)) ++n;
        return n;
    }
};

// The controller behind the link, on a virtual clock moved by every poll.
struct Rig {
    VirtualClock clock{0.005};
    GrblSimulator sim;
    SimulatedGrblPort port{sim};
    PollingPerson person;
    GrblLink link{port, clock, person};
    explicit Rig(GrblSimulator::Setup setup = Board()) : sim(clock, setup) {
        // A procedure that never ends fails instead of hanging the run.
        person.OnPump = [this](int) { Guard(); };
    }
    void Guard() {
        if (clock.Now() < 3600.0 || sim.PortLost) return;
        ADD_FAILURE() << "still running after an hour";
        sim.PortLost = true;
    }
    void Connected() {
        ASSERT_EQ(link.Connect(), GrblEnd::Completed);
        ASSERT_EQ(link.ReadSettings(), GrblEnd::Completed);
    }
};

TEST(GrblControllerTest, FeedHoldSlowsDownThenStandsAndTakesNothingMeanwhile) {
    Bench b;
    (void)b.sim.TakeOutput();
    b.Say("G1 X100 F600\n");
    b.Run(2.0);  // at 10 mm/s by now
    ASSERT_EQ(b.sim.State, "Run");
    b.Say("!");
    EXPECT_EQ(b.sim.State, "Hold:1");
    // A resume while it slows down is not taken.
    b.Say("~");
    b.Run(0.5);
    EXPECT_NE(b.Report().find("<Hold:1|"), std::string::npos);
    // No line is taken while held: no ok, the planner does not move on.
    const std::string during = b.Say("G1 X150\n");
    EXPECT_EQ(b.Oks(during), 0);
    b.Run(1.0);  // 10 mm/s slowed at 10 mm/s² stands after 1 s
    const std::string held = b.Report();
    EXPECT_NE(held.find("<Hold:0|"), std::string::npos);
    EXPECT_NE(held.find("|Bf:14,120|"), std::string::npos);  // one block, the new line still buffered
    const auto at = b.sim.Position;
    b.Run(10.0);
    EXPECT_EQ(b.sim.Position, at);
    EXPECT_EQ(b.Oks(b.sim.TakeOutput()), 0);
    // It slowed down over v²/2a = 5 mm past where the hold came.
    EXPECT_NEAR(at[0], 5.0 + 10.0 + 5.0, 0.05);  // 1 s of ramp, 1 s at 10 mm/s, then the hold
    // Resume: the buffered line is taken now, and both moves run to their end.
    const std::string resumed = b.Say("~");
    EXPECT_EQ(b.Oks(resumed), 1);
    EXPECT_EQ(b.sim.State, "Run");
    b.Run(30.0);
    EXPECT_EQ(b.sim.State, "Idle");
    EXPECT_EQ(b.sim.Position[0], 150.0);
}

// The link's resume right after a STOP: the controller would not take it
// while it slows down, so the link waits for the hold to be complete.
TEST(GrblControllerTest, TheLinkResumesOnceTheHoldIsComplete) {
    Rig r;
    r.Connected();
    r.person.OnPump = [&](int pump) {
        r.Guard();
        if (pump == 300) r.person.StopRequested = true;
    };
    ASSERT_EQ(r.link.Stream({"G21 G90 G94", "G1 X100 Y0 F600"}), GrblEnd::Held);
    r.sim.Advance();
    EXPECT_EQ(r.sim.State, "Hold:1");
    ASSERT_EQ(r.link.Resume(), GrblEnd::Completed);
    EXPECT_EQ(r.sim.Position[0], 100.0);
}

TEST(GrblControllerTest, SoftResetStopsMotionWithAnAlarmOnlyWhenTheAxesMove) {
    const struct {
        const char* name;
        std::function<void(Bench&)> before;
        bool alarm;
    } cases[] = {
        {"at rest", [](Bench&) {}, false},
        {"running", [](Bench& b) { b.Say("G1 X100 F600\n"), b.Run(1.0); }, true},
        {"slowing down in a hold", [](Bench& b) { b.Say("G1 X100 F600\n"), b.Run(2.0), b.Say("!"); }, true},
        {"held to a stop", [](Bench& b) { b.Say("G1 X100 F600\n"), b.Run(2.0), b.Say("!"), b.Run(2.0); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        c.before(b);
        (void)b.sim.TakeOutput();
        const auto at = b.sim.Position;
        const std::string out = b.Say(std::string(1, GrblSoftReset));
        EXPECT_EQ(b.sim.Position, at);
        if (c.alarm) {
            // The alarm first, then the banner and the lock message.
            EXPECT_EQ(out, "ALARM:3\r\n\r\nGrbl 1.1h ['$' for help]\r\n[MSG:'$H'|'$X' to unlock]\r\n");
            EXPECT_EQ(b.sim.State, "Alarm");
            EXPECT_EQ(b.Say("G1 X10 F600\n"), "error:9\r\n");
            b.Run(5.0);
            EXPECT_EQ(b.sim.Position, at);
            EXPECT_EQ(b.Say("$X\n"), "[MSG:Caution: Unlocked]\r\nok\r\n");
        } else {
            EXPECT_EQ(out, "\r\nGrbl 1.1h ['$' for help]\r\n");
        }
        EXPECT_EQ(b.sim.State, "Idle");
        EXPECT_EQ(b.Say("G1 X10 F600\n"), "ok\r\n");
    }
}

// The link's own reset that stops the axes in motion leaves the board
// locked: the person is told that the position may be lost, and only then
// does the link unlock it. Here an error mid-cut meets a controller whose
// acceleration was lowered after the link read it, so the hold is still
// slowing down when the link gives up waiting.
TEST(GrblControllerTest, TheLinkUnlocksAfterItsResetInMotionOnlyOnceThePersonKnows) {
    Rig r;
    r.Connected();
    r.sim.ChangeSetting(120, 0.2);
    r.sim.ChangeSetting(121, 0.2);
    r.sim.Faults.ErrorAtLine = 60;
    bool unlockedBeforeTold = true;
    r.person.OnShow = [&](const MessageRequest& box) {
        if (box.Number != Msg::GrblUnlocked) return;
        const auto& lines = r.sim.LinesReceived;
        unlockedBeforeTold = std::find(lines.begin(), lines.end(), "$X") != lines.end();
    };
    std::vector<std::string> program = {"G21 G90 G94", "M3 S500", "G1 X0 Y10 F600"};
    for (int k = 1; k < 100; ++k) program.push_back("G1 X" + std::to_string(k) + " Y10");
    ASSERT_EQ(r.link.Stream(program), GrblEnd::Error);
    EXPECT_EQ(r.person.Shown, std::vector<int>{Msg::GrblUnlocked});
    EXPECT_FALSE(unlockedBeforeTold);
    EXPECT_EQ(r.link.AlarmsAfterReset, 1);
    EXPECT_EQ(r.sim.State, "Idle");  // unlocked
    EXPECT_FALSE(r.sim.SpindleOn);
    EXPECT_EQ(r.sim.ProgrammedSpindle(), 0.0);  // and its M5, S0 taken
}

TEST(GrblControllerTest, AHomingIsSilentAndTheLinkWaitsThroughIt) {
    {
        Bench b(Board(true));
        (void)b.sim.TakeOutput();
        EXPECT_EQ(b.Say("$H\n"), "");
        b.Run(1.0);
        EXPECT_EQ(b.Report(), "");  // not even a status report
        EXPECT_EQ(b.Report(), "");
        b.Run(1.5);
        // Over: the status asked for comes now, then the homing's ok.
        const std::string out = b.sim.TakeOutput();
        EXPECT_EQ(out.rfind("<Idle|MPos:0.000,300.000,", 0), 0u) << out;
        EXPECT_NE(out.find(">\r\nok\r\n"), std::string::npos);
        EXPECT_EQ(b.sim.StatusUnanswered, 2);
    }
    const struct {
        double homing, timeout;
        GrblEnd end;
    } cases[] = {{10.0, 120.0, GrblEnd::Completed}, {30.0, 15.0, GrblEnd::LinkLost}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.homing);
        GrblSimulator::Setup setup = Board(true);
        setup.HomingSeconds = c.homing;  // much longer than the 2 s of silence that mean a lost board
        Rig r(setup);
        r.Connected();
        const double from = r.clock.Now();
        EXPECT_EQ(r.link.Home(c.timeout), c.end);
        EXPECT_GT(r.sim.StatusUnanswered, 10);
        EXPECT_NEAR(r.clock.Now() - from, std::min(c.homing, c.timeout), 0.3);
        if (c.end == GrblEnd::Completed) {
            EXPECT_EQ(r.sim.Position[1], 300.0);
            // And after it, silence means a lost board again.
            r.sim.Silent = true;
            EXPECT_EQ(r.link.Command("G4 P0"), GrblEnd::LinkLost);
        }
    }
}

TEST(GrblControllerTest, AHomingThatIsOffIsSaidAsSuch) {
    Rig r(Board(false));
    r.Connected();
    EXPECT_EQ(r.link.Settings.at(22), 0.0);
    EXPECT_EQ(r.link.Home(), GrblEnd::Error);
    EXPECT_EQ(r.link.Code, 5);
    EXPECT_EQ(GrblFailureMessage(GrblEnd::Error, r.link.Code), Msg::GrblHomingDisabled);
    EXPECT_EQ(GrblFailureMessage(GrblEnd::Error, 9), Msg::GrblError);
    EXPECT_EQ(GrblFailureMessage(GrblEnd::Alarm, 5), Msg::GrblAlarm);
}

TEST(GrblControllerTest, OpeningThePortRestartsTheBoardAndTheLinkWaitsForItsBanner) {
    {
        // What arrives before the banner is lost.
        Bench b;
        b.sim.PortOpened();
        EXPECT_EQ(b.Say("$$\n"), "");
        b.Run(0.6);
        EXPECT_EQ(b.sim.TakeOutput(), "\r\nGrbl 1.1h ['$' for help]\r\n");
        EXPECT_EQ(b.sim.BytesBeforeBanner, 3u);
        EXPECT_EQ(b.Say("$$\n").find("$0=10"), 0u);
    }
    {
        Rig r;
        const double from = r.clock.Now();
        ASSERT_EQ(r.link.Connect(), GrblEnd::Completed);
        EXPECT_GE(r.clock.Now() - from, 0.5);
        EXPECT_EQ(r.sim.BytesBeforeBanner, 0u);
        EXPECT_EQ(r.sim.Resets, 0);
    }
    {
        // A board that does not restart when the port opens is asked, once
        // the link has waited long enough for a banner.
        Rig r;
        r.clock.Advance(1.0);
        r.sim.Advance();
        (void)r.sim.TakeOutput();
        const double from = r.clock.Now();
        ASSERT_EQ(r.link.Connect(), GrblEnd::Completed);
        EXPECT_EQ(r.sim.Resets, 1);
        EXPECT_GE(r.clock.Now() - from, r.link.BootSeconds);
        EXPECT_EQ(r.sim.BytesBeforeBanner, 0u);
    }
}

TEST(GrblControllerTest, ALineSentIntoAFullReceiveBufferIsGarbledAndNeverRun) {
    Bench b;
    b.Say("G4 P5\n");  // busy: nothing is taken from the buffer for 5 s
    std::string burst;
    for (int k = 1; k <= 8; ++k) burst += "G1 X" + std::to_string(k) + " Y0 F600 (padding to forty bytes)\n";  // 39 bytes
    ASSERT_EQ(burst.size(), 8 * 39u);
    b.Say(burst);
    EXPECT_TRUE(b.sim.Overrun);
    EXPECT_EQ(b.sim.MostBufferedBytes, GrblReceiveBuffer);
    // Three whole lines fit; each later one ran into the full buffer.
    EXPECT_EQ(b.sim.DroppedLines, 5);
    b.Run(20.0);
    EXPECT_EQ(b.Oks(b.sim.TakeOutput()), 1 + 3);
    // Nothing of a garbled line runs, and the buffer holds no piece of one.
    EXPECT_EQ(b.Say("G1 X9\n"), "ok\r\n");
    b.Run(5.0);
    std::vector<double> xs;
    for (const auto& v : b.sim.Visited) xs.push_back(v[0]);
    EXPECT_EQ(xs, (std::vector<double>{1, 2, 3, 9}));
}

TEST(GrblControllerTest, TheLinkNeverOverrunsTheReceiveBuffer) {
    Rig r;
    r.Connected();
    // Long lines (near the 80-byte line buffer) make the count matter most.
    std::vector<std::string> program = {"G21 G90 G94", "M3 S400"};
    for (int k = 1; k <= 400; ++k)
        program.push_back("G1 X" + std::to_string(10 + k % 7) + ".123 Y" + std::to_string(20 + k % 5) +
                          ".456 F600 (a comment the link strips)");
    program.push_back("M5");
    ASSERT_EQ(r.link.Stream(program), GrblEnd::Completed);
    EXPECT_EQ(r.sim.DroppedLines, 0);
    EXPECT_FALSE(r.sim.Overrun);
    EXPECT_LE(r.sim.MostBufferedBytes, GrblReceiveBuffer);
    EXPECT_LE(r.link.MostUnacknowledged, GrblReceiveBuffer);
    EXPECT_EQ(r.sim.Visited.size(), 400u);
}

TEST(GrblControllerTest, LinesBeyondFifteenBlocksWaitUnacknowledged) {
    Bench b;
    (void)b.sim.TakeOutput();
    std::string out;
    for (int k = 1; k <= 20; ++k) out += b.Say("G1 X" + std::to_string(k) + " F60\n");
    EXPECT_EQ(b.Oks(out), 15);
    EXPECT_EQ(b.sim.PlannerBlocks(), 15u);
    EXPECT_NE(b.Report().find("|Bf:0,"), std::string::npos);
    // One block done at 1 mm/s (and some): one more line taken.
    b.Run(1.2);
    EXPECT_EQ(b.Oks(b.sim.TakeOutput()), 1);
    EXPECT_EQ(b.sim.PlannerBlocks(), 15u);
}

TEST(GrblControllerTest, InverseTimeAndFeedModesAreReadAsTheFirmwareReadsThem) {
    Bench b;
    (void)b.sim.TakeOutput();
    // G93: each move says its own duration; without F it has none.
    EXPECT_EQ(b.Say("G93 G1 X10 F6\n"), "ok\r\n");
    EXPECT_EQ(b.Say("G1 X20\n"), "error:22\r\n");
    b.Run(10.05);
    EXPECT_EQ(b.sim.State, "Run");  // a tenth of a minute, its ramps too
    b.Run(0.2);
    EXPECT_EQ(b.sim.State, "Idle");
    EXPECT_EQ(b.sim.Position[0], 10.0);
    // Back to per minute, the feed is unknown until given.
    EXPECT_EQ(b.Say("G94 G1 X20\n"), "error:22\r\n");
    EXPECT_EQ(b.Say("G94 G1 X20 F600\n"), "ok\r\n");
    EXPECT_EQ(b.Say("G1 X30\n"), "ok\r\n");
}

// Heat off during a hold: the spindle stop byte, taken only while held; the
// spindle stops once the axes stand, and the resume brings it back.
TEST(GrblControllerTest, TheSpindleStopsDuringAHoldAndComesBackWithTheResume) {
    Bench b;
    b.Say("M3 S500\nG1 X100 F600\n");
    b.Run(1.0);
    b.Say(std::string(1, GrblSpindleStop));  // not held: nothing
    EXPECT_TRUE(b.sim.SpindleOn);
    b.Say("!");
    b.Say(std::string(1, GrblSpindleStop));
    EXPECT_TRUE(b.sim.SpindleOn);  // still slowing down
    b.Run(2.0);
    EXPECT_FALSE(b.sim.SpindleOn);
    EXPECT_NE(b.Report().find("|FS:0,0"), std::string::npos);
    // A second byte brings it back while held, a third stops it again.
    b.Say(std::string(1, GrblSpindleStop));
    EXPECT_TRUE(b.sim.SpindleOn);
    b.Say(std::string(1, GrblSpindleStop));
    EXPECT_FALSE(b.sim.SpindleOn);
    b.Say("~");
    EXPECT_TRUE(b.sim.SpindleOn);
    EXPECT_EQ(b.sim.SpindleValue, 500.0);
    b.Run(1.0);
    EXPECT_NE(b.Report().find(",500"), std::string::npos);

    // Through the link: confirmed by the controller's report.
    Rig r;
    r.Connected();
    std::vector<std::string> program = {"G21 G90 G94", "M3 S500", "G1 X100 Y0 F600", "M5"};
    r.person.OnPump = [&](int pump) {
        r.Guard();
        if (pump == 200) r.person.StopRequested = true;
    };
    ASSERT_EQ(r.link.Stream(program), GrblEnd::Held);
    EXPECT_FALSE(r.link.SpindleConfirmedOff());
    ASSERT_TRUE(r.link.HeatWhileHeld(false));
    EXPECT_TRUE(r.link.SpindleConfirmedOff());
    EXPECT_FALSE(r.sim.SpindleOn);
    EXPECT_EQ(r.sim.State, "Hold:0");
    EXPECT_TRUE(r.link.HeatWhileHeld(false));  // already off: nothing more sent
    EXPECT_FALSE(r.sim.SpindleOn);
    ASSERT_EQ(r.link.Resume(), GrblEnd::Completed);
    EXPECT_EQ(r.sim.SpindleWhileMoving.back(), 500.0);  // hot again for the rest of the move
    EXPECT_FALSE(r.sim.SpindleOn);                      // and the program's M5 at its end
}

// A long cut of 0.2 mm segments at the top speed: the link keeps the
// planner fed, so the wire never stops between the first and the last.
TEST(GrblControllerTest, TheStreamKeepsThePlannerFedThroughThousandsOfShortSegments) {
    Rig r;
    r.Connected();
    std::vector<std::string> program = {"G21 G90 G94", "G0 X300 Y50", "M3 S500"};
    // 5000 chords of 0.2 mm on a circle of 100 mm radius, at the controller's highest rate.
    const double radius = 100.0, step = 0.2 / radius;
    for (int k = 1; k <= 5000; ++k) {
        char line[64];
        std::snprintf(line, sizeof line, "G1 X%.3f Y%.3f%s", 300 + radius * std::sin(k * step),
                      150 - radius * std::cos(k * step), k == 1 ? " F1200" : "");
        program.push_back(line);
    }
    program.push_back("M5");
    ASSERT_EQ(r.link.Stream(program), GrblEnd::Completed);
    // Two runs: the move to the start, then the whole cut without a stop.
    ASSERT_EQ(r.sim.MotionStarts.size(), 2u);
    EXPECT_EQ(r.sim.MotionStops.size(), 2u);
    EXPECT_EQ(r.sim.Visited.size(), 5001u);
    EXPECT_EQ(r.sim.DroppedLines, 0);
}

// What the controller's $$ says of its motion is offered, never taken: the
// machine comes back changed only when a value differs beyond the three
// decimals $$ gives, and only with values the machine may hold.
TEST(GrblControllerTest, TheControllersMotionIsOfferedOnlyWhenItDiffers) {
    GcodeMachine stored;
    stored.Name = "Atelier";
    stored.AccelerationX = 10.0f;
    stored.AccelerationY = 10.0f;
    stored.JunctionDeviation = 0.01f;
    const struct {
        const char* what;
        std::map<int, double> settings;
        bool offered;
        float x, y, deviation;  // when offered
    } cases[] = {
        {"the same", {{120, 10.0}, {121, 10.0}, {11, 0.010}}, false, 0, 0, 0},
        {"nothing read", {}, false, 0, 0, 0},
        {"within the three decimals", {{120, 10.0004}, {11, 0.0104}}, false, 0, 0, 0},
        {"a faster X", {{120, 250.0}, {121, 10.0}, {11, 0.010}}, true, 250.0f, 10.0f, 0.01f},
        {"Y and the deviation", {{120, 10.0}, {121, 35.5}, {11, 0.02}}, true, 10.0f, 35.5f, 0.02f},
        {"only the deviation reported", {{11, 0.005}}, true, 10.0f, 10.0f, 0.005f},
        {"a value the machine may not hold", {{120, 0.0}, {121, 30.0}}, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<GcodeMachine> taken = WithControllerMotion(stored, c.settings);
        ASSERT_EQ(taken.has_value(), c.offered);
        if (!taken) continue;
        EXPECT_EQ(taken->Name, stored.Name);
        EXPECT_EQ(taken->TravelX, stored.TravelX);
        EXPECT_FLOAT_EQ(taken->AccelerationX, c.x);
        EXPECT_FLOAT_EQ(taken->AccelerationY, c.y);
        EXPECT_FLOAT_EQ(taken->JunctionDeviation, c.deviation);
    }
    // A connection that has read nothing offers nothing.
    GrblConnection connection;
    connection.Chosen = stored;
    EXPECT_FALSE(connection.ControllerMotion());
}


// What the connection test takes from $$: travel, the feed both axes keep,
// acceleration, junction deviation and homing; nothing when all agree or a
// value is one the machine cannot hold.
TEST(GrblControllerTest, TheControllersSettingsGiveTheMachineItsValues) {
    GcodeMachine stored;
    stored.Name = "Atelier";
    const struct {
        const char* name;
        std::map<int, double> settings;
        bool offered;
        float travelX, maxFeed, accelerationY;
        bool homes;
    } cases[] = {
        {"all agree", {{130, 600}, {131, 300}, {110, 600}, {111, 600}, {120, 10}, {121, 10}, {11, 0.01}, {22, 1}},
         false, 600, 600, 10, true},
        {"travel and feeds", {{130, 480}, {110, 900}, {111, 700}}, true, 480, 700, 10, true},
        {"homing off", {{22, 0}}, true, 600, 600, 10, false},
        {"acceleration", {{121, 25}}, true, 600, 600, 25, true},
        {"a travel no machine has", {{130, 0}}, false, 600, 600, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<GcodeMachine> taken = WithControllerSettings(stored, c.settings);
        ASSERT_EQ(taken.has_value(), c.offered);
        if (!taken) continue;
        EXPECT_EQ(taken->Name, "Atelier");
        EXPECT_FLOAT_EQ(taken->TravelX, c.travelX);
        EXPECT_FLOAT_EQ(taken->MaxFeed, c.maxFeed);
        EXPECT_FLOAT_EQ(taken->AccelerationY, c.accelerationY);
        EXPECT_EQ(taken->Homes, c.homes);
    }
}

// The probe reads banner, $I and $$ from the simulated controller; a port
// that does not open, or a controller that never greets, says why.
TEST(GrblControllerTest, TheConnectionTestReadsBannerBuildAndSettings) {
    VirtualClock clock{0.005};
    GrblSimulator sim(clock, Board());
    PollingPerson person;
    const SerialPortOpener open = [&sim](const std::string& port, int) -> std::unique_ptr<SerialPort> {
        if (port != "/dev/ttyGRBL") return nullptr;
        return std::make_unique<SimulatedGrblPort>(sim);
    };
    const GrblProbe found = ProbeGrblPort(open, "/dev/ttyGRBL", 115200, clock, person);
    EXPECT_EQ(found.End, GrblEnd::Completed);
    EXPECT_EQ(found.ProblemLabel, 0);
    EXPECT_EQ(found.Version, "1.1h");
    EXPECT_EQ(found.BuildInfo.rfind("[VER:1.1h", 0), 0u) << found.BuildInfo;
    EXPECT_EQ(found.Settings.at(130), 600.0);
    EXPECT_EQ(found.Settings.count(22), 1u);

    const GrblProbe missing = ProbeGrblPort(open, "/dev/ttyNONE", 115200, clock, person);
    EXPECT_EQ(missing.End, GrblEnd::NoController);
    EXPECT_EQ(missing.ProblemLabel, Lbl::PortNotOpened);

    sim.Silent = true;
    const GrblProbe silent = ProbeGrblPort(open, "/dev/ttyGRBL", 115200, clock, person);
    EXPECT_NE(silent.End, GrblEnd::Completed);
    EXPECT_EQ(silent.ProblemLabel, Lbl::NoControllerAnswers);
}

// The simulated machine the window offers is a board built as that machine
// is: its axis letters in its reports, and the travel, acceleration and
// homing the connection test reads back from it, and the second tower's
// settings on four axes.
TEST(GrblControllerTest, ABoardBuiltForAMachineIsThatMachine) {
    GcodeMachine narrow = SimulatedGrblMachine("Banc");
    narrow.Axes = MachineAxes("XYUV");
    narrow.TravelX = 480;
    narrow.Homes = false;
    narrow.AccelerationX = narrow.AccelerationY = 25;
    GcodeMachine flat = SimulatedGrblMachine("Plat");
    flat.Axes = MachineAxes::Two();
    const struct {
        GcodeMachine machine;
        const char* letters;
        bool fourAxes;  // the second tower's axes have settings of their own
    } cases[] = {{SimulatedGrblMachine("Simulateur"), "XYZA", true}, {narrow, "XYUV", true}, {flat, "XYZ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine.Name);
        Rig rig(GrblSimulatorSetupFor(c.machine));
        EXPECT_EQ(rig.sim.Letters(), c.letters);
        const GrblProbe found = ProbeGrblPort(
            [&rig](const std::string&, int) { return std::make_unique<SimulatedGrblPort>(rig.sim); }, "sim", 115200,
            rig.clock, rig.person);
        ASSERT_EQ(found.End, GrblEnd::Completed);
        EXPECT_EQ(found.Settings.at(130), c.machine.TravelX);
        EXPECT_EQ(found.Settings.at(131), c.machine.TravelY);
        EXPECT_EQ(found.Settings.at(121), c.machine.AccelerationY);
        EXPECT_EQ(found.Settings.at(22), c.machine.Homes ? 1.0 : 0.0);
        EXPECT_EQ(found.Settings.count(133), c.fourAxes ? 1u : 0u);
    }
}

} // namespace
} // namespace plz
