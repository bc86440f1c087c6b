// Return to rest and parking from the manual panel on a G-code machine: they
// go through the GRBL link, not through the interpolator, which is unplugged
// here as it is on a workshop that has only the G-code machine.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "SimulatedMachine.h"
#include "core/Messages.h"
#include "machine/sim/GrblSimulator.h"
#include "panels/ManualControl.h"
#include "core/Labels.h"

#include "machine/grbl/GrblCutter.h"

namespace plz {
namespace {

// The command lines the program wrote to the controller, in order.
class RecordingPort : public SerialPort {
public:
    RecordingPort(GrblSimulator& sim, std::vector<std::string>& lines) : port_(sim), lines_(lines) {}
    bool Write(std::string_view bytes) override {
        if (!bytes.empty() && bytes.back() == '\n') {
            size_t from = 0;
            for (size_t end; (end = bytes.find('\n', from)) != std::string_view::npos; from = end + 1)
                if (end > from) lines_.emplace_back(bytes.substr(from, end - from));
        }
        return port_.Write(bytes);
    }
    std::string Read() override { return port_.Read(); }
    bool Lost() const override { return port_.Lost(); }

private:
    SimulatedGrblPort port_;
    std::vector<std::string>& lines_;
};

struct GrblManualRig {
    test::SimRig rig{"Plenzor_v1.2", false};
    GrblSimulator sim;
    GcodeMachine machine;
    std::unique_ptr<ManualControl> panel;
    std::vector<std::string> lines;  // what the controller was sent

    GrblManualRig(bool homes, const std::string& axes)
        : sim(rig.Clock, GrblSimulator::Setup{axes == "XYZA" ? 4 : 2, 600, 300, homes, 1200, 2}) {
        rig.Machine->Unplug();
        rig.Clock.SetLinkTime(0.005);
        machine.Name = "Atelier";
        machine.Port = "/dev/ttyGRBL";
        machine.Homes = homes;
        machine.Axes = MachineAxes(axes);
        GrblConnection& grbl = rig.M().Grbl;
        grbl.Chosen = machine;
        grbl.Time = &rig.Clock;
        grbl.OpenPort = [this](const std::string&, int) { return std::make_unique<RecordingPort>(sim, lines); };
        rig.App.CutSpeed = 4.0f;
        rig.App.CutHeat = 40.0f;
        panel = std::make_unique<ManualControl>(rig.M(), nullptr);
    }
    const ManualPanelState& Shown() const { return rig.Context->Panels.Manual; }
    const WireState& Wire() const { return rig.Context->Panels.Wire; }
    // The lines sent from the first on, that start with prefix.
    std::vector<std::string> SentFrom(size_t first, const std::string& prefix = "") const {
        std::vector<std::string> out;
        for (size_t k = first; k < lines.size(); ++k)
            if (lines[k].rfind(prefix, 0) == 0) out.push_back(lines[k]);
        return out;
    }
    // Puts the wire at (x, y) through the controller, as a move would, where
    // the person knows it stands.
    void PlaceWire(double x, double y) {
        ASSERT_TRUE(panel->OpenManualControl());
        ASSERT_EQ(rig.M().Grbl.Link()->MoveTo(x, y, 1200, machine.Axes.FourAxes()), GrblEnd::Completed);
        dynamic_cast<GrblCutter&>(rig.M().Machine()).ConfirmPosition();
    }
};

struct RestCase {
    const char* name;
    bool parking;
    bool homes;
    const char* axes;
    bool answerNo;
    const char* stopIn;  // the controller's state in which STOP is pressed, or none
    std::vector<int> shown;
    ManualOutcome outcome;
};

class GrblManualRest : public ::testing::TestWithParam<RestCase> {};

TEST_P(GrblManualRest, MovesColdToTheRestPositionThroughTheController) {
    const RestCase& c = GetParam();
    GrblManualRig r(c.homes, c.axes);
    r.sim.Position = {100, 50, 100, 50};  // where a jog left the wire (the homing overrides it)
    r.rig.App.WireAtRest = false;
    if (c.answerNo)
        r.rig.Person.OnMessage = [](test::ScriptedOperator&, const MessageRequest&) { return MessageAnswer::No; };
    if (c.stopIn)
        r.rig.Person.OnPump = [&r, &c](test::ScriptedOperator& person, int) {
            if (r.sim.State == c.stopIn && r.rig.Clock.Now() > 1.0) {
                person.StopRequested = true;
                person.OnPump = nullptr;
            }
        };
    if (c.parking) r.panel->Park();
    else r.panel->ReturnToOrigin();

    EXPECT_EQ(r.rig.Person.Numbers(), c.shown);
    EXPECT_EQ(r.panel->LastOutcome, c.outcome);
    EXPECT_FALSE(r.sim.SpindleOn);
    EXPECT_NE(r.sim.State, "Run");
    EXPECT_FALSE(r.rig.M().Panels.Manual.Shown);
    const bool arrived = c.outcome == ManualOutcome::Done;
    if (arrived) {
        EXPECT_EQ(r.sim.Position[0], 0.0);
        EXPECT_EQ(r.sim.Position[1], 300.0);
        if (std::string(c.axes) == "XYZA") {
            EXPECT_EQ(r.sim.Position[2], 0.0);
            EXPECT_EQ(r.sim.Position[3], 300.0);
        }
        // The wire shown is where the controller said it is.
        EXPECT_NEAR(r.rig.M().Panels.Wire.Y, 300.0, 1e-3);
    } else if (c.stopIn) {
        EXPECT_GE(r.sim.Resets, 1);
        if (std::string(c.stopIn) == "Run") {
            EXPECT_GT(r.sim.Position[1], 50.0);
            EXPECT_LT(r.sim.Position[1], 300.0);
        } else {
            EXPECT_EQ(r.sim.State, "Alarm");  // a homing is only ended by a reset
            EXPECT_EQ(r.sim.GcodeLines, 0);
        }
    } else {
        EXPECT_EQ(r.sim.GcodeLines, 0);
    }
    // Only a parking leaves the wire where it may rest when the program ends.
    EXPECT_EQ(r.rig.App.WireAtRest, c.parking && arrived);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GrblManualRest,
    ::testing::Values(
        RestCase{"ReturnAfterHoming", false, true, "XY", false, nullptr, {Msg::ReturnQuestion, Msg::AtRest},
                 ManualOutcome::Done},
        // A controller that does not home asks first whether the wire stands where it says.
        RestCase{"ReturnWithoutHoming", false, false, "XY", false, nullptr,
                 {Msg::ReturnQuestion, Msg::GrblPositionUnknown, Msg::AtRest}, ManualOutcome::Done},
        RestCase{"ParkOnFourAxes", true, false, "XYZA", false, nullptr,
                 {Msg::ParkingQuestion, Msg::GrblPositionUnknown, Msg::Parked}, ManualOutcome::Done},
        RestCase{"ReturnDeclined", false, false, "XY", true, nullptr, {Msg::ReturnQuestion}, ManualOutcome::Declined},
        RestCase{"ReturnStopped", false, false, "XY", false, "Run",
                 {Msg::ReturnQuestion, Msg::GrblPositionUnknown, Msg::Cancelled}, ManualOutcome::Stopped},
        RestCase{"ParkStoppedWhileHoming", true, true, "XY", false, "Home", {Msg::ParkingQuestion, Msg::Cancelled},
                 ManualOutcome::Stopped}),
    [](const ::testing::TestParamInfo<RestCase>& info) { return std::string(info.param.name); });

// A return runs at the cutting speed, since the wire may still be in the foam.
TEST(GrblManualRestFeed, ReturnTakesTheTimeOfTheCuttingSpeed) {
    GrblManualRig r(false, "XY");
    r.sim.Position = {0, 60, 0, 0};
    r.panel->ReturnToOrigin();
    ASSERT_EQ(r.panel->LastOutcome, ManualOutcome::Done);
    // 240 mm at 4 mm/s: a minute, the controller's accelerations aside.
    EXPECT_NEAR(r.rig.Clock.Now(), 60.0, 3.0);
}

// A controller whose travel is smaller than the machine's: a jog stops at the
// controller's edge, where one to the machine's edge would be refused.
TEST(GrblManualJog, StopsAtTheSmallerTravelOfTheController) {
    GrblManualRig r(false, "XY");
    r.machine.TravelX = 800;  // the controller's is 600
    r.rig.M().Grbl.Chosen = r.machine;
    ASSERT_TRUE(r.panel->OpenManualControl());
    r.panel->ArrowClicked(4);  // right
    r.panel->GoClicked(0);
    EXPECT_EQ(r.panel->LastOutcome, ManualOutcome::Done);
    EXPECT_EQ(r.rig.Person.Numbers(), std::vector<int>{Msg::GrblPositionUnknown});  // asked once, before the move
    EXPECT_EQ(r.sim.Position[0], 600.0);
    EXPECT_EQ(r.sim.Position[1], 0.0);
}

// A machine that homes wakes locked in alarm until it is homed. A jog
// before the homing asks where the wire stands, as on any restarted board,
// while the panel does not yet say that the wire moves; once the person says
// it stands there, the board is unlocked ($X) and the jog runs, where the
// board used to refuse it with error:9.
TEST(GrblManualJog, AJogBeforeTheHomingUnlocksTheBoardOnceThePersonConfirms) {
    GrblManualRig r(true, "XY");
    r.sim.Position = {100, 50, 0, 0};
    ASSERT_TRUE(r.panel->OpenManualControl());
    bool saidMoving = true;
    r.rig.Person.OnMessage = [&r, &saidMoving](test::ScriptedOperator&, const MessageRequest&) {
        saidMoving = r.Shown().Warning2Shown || r.Shown().GoSelected;
        return MessageAnswer::Yes;
    };
    r.panel->ArrowClicked(4);  // right
    r.panel->GoClicked(0);
    EXPECT_EQ(r.panel->LastOutcome, ManualOutcome::Done);
    EXPECT_EQ(r.rig.Person.Numbers(), std::vector<int>{Msg::GrblPositionUnknown});
    const std::vector<std::string> unlock = r.SentFrom(0, "$X"), jogs = r.SentFrom(0, "$J=");
    ASSERT_EQ(unlock.size(), 1u);
    ASSERT_FALSE(jogs.empty());
    EXPECT_LT(std::find(r.lines.begin(), r.lines.end(), unlock[0]), std::find(r.lines.begin(), r.lines.end(), jogs[0]));
    EXPECT_GT(r.sim.Position[0], 100.0);
    EXPECT_EQ(r.sim.Position[1], 50.0);
    EXPECT_FALSE(saidMoving);
}

// A G-code machine chosen without its serial port: nothing of the panel
// reaches any machine, and each command says why. The interpolator is
// plugged in here, so a command that went to it would move its wire.
TEST(GrblManualNoPort, EveryCommandRefusesWithTheNoPortMessage) {
    const struct {
        const char* name;
        std::function<void(ManualControl&)> run;
    } cases[] = {
        {"open", [](ManualControl& c) { EXPECT_FALSE(c.OpenManualControl()); }},
        {"go", [](ManualControl& c) { c.GoClicked(0); }},
        {"heat on", [](ManualControl& c) { c.HeatClicked(0); }},
        {"homing", [](ManualControl& c) { c.HomeClicked(HomeOption::X); }},
        {"return", [](ManualControl& c) { c.ReturnToOrigin(); }},
        {"parking", [](ManualControl& c) { c.Park(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::SimRig rig;
        GcodeMachine machine;
        machine.Name = "Atelier";
        rig.M().ChooseGcodeMachine(machine);
        rig.Machine->KeepPacketLog(true);
        ManualControl panel(rig.M(), nullptr);
        rig.Person.OnPump = [&](test::ScriptedOperator&, int pump) {
            if (pump == 200) panel.GoClicked(1);  // a jog that started anyway ends
        };
        c.run(panel);
        EXPECT_EQ(rig.Person.Numbers(), std::vector<int>{Msg::GcodeNoPort});
        EXPECT_EQ(panel.LastOutcome, ManualOutcome::Refused);
        EXPECT_TRUE(rig.Machine->PacketLog().empty());
        EXPECT_FALSE(rig.M().Panels.Manual.GoSelected);
        EXPECT_FALSE(rig.M().Panels.Manual.HeatOnSelected);
        EXPECT_FALSE(rig.M().Panels.Wire.Hot);
    }
}

// The homing options follow the machine's homing setting: without it they are
// greyed, their tooltip says why, and a click sends no $H.
TEST(GrblManualHoming, OffersHomingOnlyWhereTheMachineHomes) {
    for (const bool homes : {true, false}) {
        SCOPED_TRACE(homes);
        GrblManualRig r(homes, "XY");
        ASSERT_TRUE(r.panel->OpenManualControl());
        EXPECT_EQ(r.Shown().HomeXEnabled, homes);
        EXPECT_EQ(r.Shown().HomeYEnabled, homes);
        EXPECT_EQ(r.Shown().HomingTip, homes ? Lbl::HomesAxesTogether : Lbl::HomingNotEnabled);
        // Parking and the return both end at the rest position here.
        EXPECT_FALSE(r.Shown().ParkEnabled);
        EXPECT_EQ(r.Shown().ParkTip, Lbl::NoParkingPlace);
        const size_t before = r.lines.size();
        r.panel->HomeClicked(HomeOption::X);
        EXPECT_EQ(r.SentFrom(before, "$H").size(), homes ? 1u : 0u);
        EXPECT_EQ(r.panel->LastOutcome, homes ? ManualOutcome::Done : ManualOutcome::Refused);
        EXPECT_TRUE(r.rig.Person.Messages.empty());
        EXPECT_EQ(r.Shown().HomeXEnabled, homes);
        EXPECT_TRUE(r.Shown().GoEnabled);
        EXPECT_EQ(r.Shown().Home, HomeOption::Cancel);
    }
}

// A jog goes the arrow's way, at 45 degrees on a diagonal, until it meets an
// edge of the travel.
TEST(GrblManualJog, GoesTheArrowsWayUntilAnEdge) {
    const struct {
        int arrow;
        double fromX, fromY, toX, toY;
    } cases[] = {
        {2, 100, 50, 350, 300},   // up right: the top comes first
        {5, 100, 50, 50, 0},      // down left: the bottom comes first
        {7, 500, 250, 600, 150},  // down right: the right edge
        {0, 500, 250, 450, 300},  // up left: the top
        {4, 100, 50, 600, 50},    // right
        {1, 100, 50, 100, 300},   // up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arrow);
        GrblManualRig r(false, "XY");
        r.PlaceWire(c.fromX, c.fromY);
        r.panel->ArrowClicked(c.arrow);
        r.panel->GoClicked(0);
        EXPECT_EQ(r.panel->LastOutcome, ManualOutcome::Done);
        EXPECT_TRUE(r.rig.Person.Messages.empty());
        EXPECT_NEAR(r.sim.Position[0], c.toX, 1e-3);
        EXPECT_NEAR(r.sim.Position[1], c.toY, 1e-3);
        EXPECT_FALSE(r.Shown().GoSelected);
        EXPECT_FALSE(r.Shown().StopInFront);
    }
}

// The controller measures F along all the axes it moves: a four-axis jog
// gives the wire's speed times the square root of two, so the wire moves at
// the speed chosen on both kinds of tower.
TEST(GrblManualJog, TheWireMovesAtTheSpeedChosenOnTwoAndFourAxes) {
    const struct {
        const char* axes;
        const char* line;
    } cases[] = {
        {"XY", "$J=G91 X100.000 Y0.000 F240.000"},
        {"XYZA", "$J=G91 X100.000 Y0.000 Z100.000 A0.000 F339.411"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axes);
        GrblManualRig r(false, c.axes);
        r.PlaceWire(500, 50);
        const size_t before = r.lines.size();
        const double start = r.rig.Clock.Now();
        r.panel->ArrowClicked(4);
        r.panel->GoClicked(0);
        EXPECT_EQ(r.SentFrom(before, "$J="), std::vector<std::string>{c.line});
        // 100 mm at 4 mm/s, the accelerations aside.
        EXPECT_NEAR(r.rig.Clock.Now() - start, 25.0, 1.0);
        EXPECT_NEAR(r.sim.Position[0], 600.0, 1e-3);
    }
}

// The heat: M3 with the S of the heat, again with a new heat, M5 and S0 to
// switch it off; the ON/OFF pair and the heat shown follow what the
// controller confirmed.
TEST(GrblManualHeat, TheSwitchFollowsTheHeatTheControllerConfirmed) {
    GrblManualRig r(false, "XY");
    ASSERT_TRUE(r.panel->OpenManualControl());
    size_t before = r.lines.size();
    r.panel->HeatClicked(0);
    EXPECT_EQ(r.SentFrom(before), std::vector<std::string>{"M3 S400"});
    EXPECT_TRUE(r.sim.SpindleOn);
    EXPECT_TRUE(r.Shown().HeatOnSelected);
    EXPECT_TRUE(r.Shown().OffInFront);
    EXPECT_TRUE(r.Wire().Hot);
    EXPECT_EQ(r.Wire().HeatSent, 40);

    before = r.lines.size();
    EXPECT_TRUE(r.panel->HeatSliderChanged(70, true));
    EXPECT_EQ(r.SentFrom(before), std::vector<std::string>{"M3 S700"});
    EXPECT_EQ(r.sim.SpindleValue, 700.0);
    EXPECT_TRUE(r.Shown().HeatOnSelected);
    EXPECT_TRUE(r.Shown().OffInFront);
    EXPECT_TRUE(r.Wire().Hot);
    EXPECT_EQ(r.Wire().HeatSent, 70);

    before = r.lines.size();
    r.panel->HeatClicked(1);
    EXPECT_EQ(r.SentFrom(before), (std::vector<std::string>{"M5", "S0"}));
    EXPECT_FALSE(r.sim.SpindleOn);
    EXPECT_EQ(r.sim.SpindleValue, 0.0);
    EXPECT_FALSE(r.Shown().HeatOnSelected);
    EXPECT_FALSE(r.Shown().OffInFront);
    EXPECT_FALSE(r.Wire().Hot);
    EXPECT_TRUE(r.rig.Person.Messages.empty());
}

// The controller takes no G-code while it jogs (error:9): a heat switched
// off or changed during a jog ends the jog first, so the heat is what the
// panel shows.
TEST(GrblManualHeat, AHeatCommandDuringAJogReachesTheController) {
    const struct {
        const char* name;
        std::function<void(ManualControl&)> command;
        bool hot;
        double spindle;
    } cases[] = {
        {"quit", [](ManualControl& c) { c.QuitClicked(); }, false, 0.0},
        {"heat off", [](ManualControl& c) { c.HeatClicked(1); }, false, 0.0},
        {"heat changed", [](ManualControl& c) { c.HeatSliderChanged(70, true); }, true, 700.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GrblManualRig r(false, "XY");
        r.PlaceWire(100, 50);
        r.panel->HeatClicked(0);
        for (int s = 0; s <= r.Shown().WarmUpMaximum; ++s) r.panel->WarmUpTick();
        ASSERT_TRUE(r.Shown().GoEnabled);
        r.panel->ArrowClicked(4);
        r.rig.Person.OnPump = [&](test::ScriptedOperator& person, int) {
            if (r.sim.State != "Jog" || r.sim.Position[0] < 120.0) return;
            person.OnPump = nullptr;
            c.command(*r.panel);
        };
        r.panel->GoClicked(0);
        EXPECT_TRUE(r.rig.Person.Messages.empty());
        EXPECT_EQ(r.sim.SpindleOn, c.hot);
        EXPECT_EQ(r.sim.SpindleValue, c.spindle);
        EXPECT_EQ(r.Shown().HeatOnSelected, c.hot);
        EXPECT_EQ(r.Shown().OffInFront, c.hot);
        EXPECT_EQ(r.Wire().Hot, c.hot);
        EXPECT_LT(r.sim.Position[0], 600.0);  // the jog ended where the command came
        EXPECT_NE(r.sim.State, "Jog");
        EXPECT_FALSE(r.Shown().GoSelected);
    }
}

} // namespace
} // namespace plz

namespace plz {
namespace {

// After a restart a controller that does not home counts from wherever it
// woke up: nothing moves until the person says the wire stands where the
// controller says; No moves nothing. A reconnection asks again.
TEST(GrblManualPosition, NoMoveBeforeThePersonConfirmsWhereTheWireStands) {
    GrblManualRig r(false, "XY");
    ASSERT_TRUE(r.panel->OpenManualControl());
    r.rig.Person.OnMessage = [](test::ScriptedOperator& person, const MessageRequest&) {
        person.OnMessage = nullptr;  // No once, then Yes
        return MessageAnswer::No;
    };
    r.panel->ArrowClicked(4);
    r.panel->GoClicked(0);
    EXPECT_EQ(r.rig.Person.Numbers(), std::vector<int>{Msg::GrblPositionUnknown});
    EXPECT_NE(r.rig.Person.Messages.back().Suffix.find("X 0"), std::string::npos) << r.rig.Person.Messages.back().Suffix;
    EXPECT_TRUE(r.SentFrom(0, "$J=").empty());
    EXPECT_EQ(r.sim.Position[0], 0.0);

    r.rig.Person.Messages.clear();
    r.panel->GoClicked(0);  // Yes this time: the jog runs, and is not asked again
    r.panel->GoClicked(0);
    EXPECT_EQ(r.rig.Person.Numbers(), std::vector<int>{Msg::GrblPositionUnknown});
    EXPECT_FALSE(r.SentFrom(0, "$J=").empty());

    // The link dropped and opened again: the controller restarted.
    r.rig.M().Grbl.Drop();
    r.rig.Person.Messages.clear();
    r.panel->GoClicked(0);
    EXPECT_EQ(r.rig.Person.Numbers(), std::vector<int>{Msg::GrblPositionUnknown});
}

} // namespace
} // namespace plz

namespace plz {
namespace {

// A homing the controller refuses ($22=0 while the machine says it homes)
// with the heat on: the refusal switches the heat off for real, and only once
// the controller reports its spindle at 0 do the panel and the message say so.
TEST(GrblManualHeat, ARefusedHomingLeavesTheWireColdAndSaysSoOnceConfirmed) {
    GrblManualRig r(false, "XY");
    r.machine.Homes = true;  // the controller's own homing is off
    r.rig.M().Grbl.Chosen = r.machine;
    r.PlaceWire(100, 100);
    r.panel->HeatClicked(0);
    ASSERT_TRUE(r.sim.SpindleOn);
    r.rig.Person.Messages.clear();
    r.panel->HomeClicked(HomeOption::X);
    EXPECT_EQ(r.rig.Person.Numbers(), std::vector<int>{Msg::GrblHomingDisabled});
    EXPECT_FALSE(r.sim.SpindleOn);
    EXPECT_EQ(r.sim.SpindleValue, 0.0);
    EXPECT_FALSE(r.Wire().Hot);
    EXPECT_FALSE(r.Shown().HeatOnSelected);
}

} // namespace
} // namespace plz
