// Return to rest and parking from the manual panel on a G-code machine: they
// go through the GRBL link, not through the interpolator, which is unplugged
// here as it is on a workshop that has only the G-code machine.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SimulatedMachine.h"
#include "core/Messages.h"
#include "machine/sim/GrblSimulator.h"
#include "machine/ManualControl.h"

namespace plz {
namespace {

struct GrblManualRig {
    test::SimRig rig{"Plenzor_v1.2", false};
    GrblSimulator sim;
    GcodeMachine machine;
    std::unique_ptr<ManualControl> panel;

    GrblManualRig(bool homes, const std::string& axes)
        : sim(rig.Clock, GrblSimulator::Setup{axes == "XYZA" ? 4 : 2, 600, 300, homes, 1200, 2}) {
        rig.Machine->Unplug();
        rig.Clock.SetLinkTime(0.005);
        machine.Name = "Atelier";
        machine.Port = "/dev/ttyGRBL";
        machine.Homes = homes;
        machine.AxisLetters = axes;
        GrblConnection& grbl = rig.M().Grbl;
        grbl.Chosen = machine;
        grbl.Time = &rig.Clock;
        grbl.OpenPort = [this](const std::string&, int) { return std::make_unique<SimulatedGrblPort>(sim); };
        rig.App.CutSpeed = 4.0f;
        panel = std::make_unique<ManualControl>(rig.M(), nullptr);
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
        RestCase{"ReturnWithoutHoming", false, false, "XY", false, nullptr, {Msg::ReturnQuestion, Msg::AtRest},
                 ManualOutcome::Done},
        RestCase{"ParkOnFourAxes", true, false, "XYZA", false, nullptr, {Msg::ParkingQuestion, Msg::Parked},
                 ManualOutcome::Done},
        RestCase{"ReturnDeclined", false, false, "XY", true, nullptr, {Msg::ReturnQuestion}, ManualOutcome::Declined},
        RestCase{"ReturnStopped", false, false, "XY", false, "Run", {Msg::ReturnQuestion, Msg::Cancelled},
                 ManualOutcome::Stopped},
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
    EXPECT_TRUE(r.rig.Person.Messages.empty());
    EXPECT_EQ(r.sim.Position[0], 600.0);
    EXPECT_EQ(r.sim.Position[1], 0.0);
}

} // namespace
} // namespace plz
