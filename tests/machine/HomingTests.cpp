/*
 * Runs HomeAxes against a simulated cutter and checks where the wire ends, which messages the
 * person is shown and which result comes back. Each test builds a fresh SimRig, sets the wire's
 * position or a fault, then makes the call, which returns when the homing has ended. Whatever must
 * happen midway is therefore raised from inside it, by the OnPump and OnMessage callbacks or at a
 * time set on the virtual clock. Positions are in micro-steps, 1600 to the millimetre, in the
 * order left X, left Y, right X, right Y.
 */
#include <gtest/gtest.h>

#include <random>

#include "SimulatedMachine.h"
#include "core/Messages.h"
#include "machine/interpolator/Moves.h"

namespace plz {
namespace {

using test::SimRig;

// The offset move from the switches to the rest position.
MoveOutcome OffsetToRest(MachineContext& m) {
    // The signs are applied here: X moves right by its offset and Y moves down. With offsets of
    // 1600, a wire homed to -1600, 427200 comes to rest at 0, 425600.
    const auto& o = m.Type.HomeOffsetSteps;
    return MouvementUnique(m, static_cast<float>(o[0]), static_cast<float>(-o[1]), static_cast<float>(o[2]),
                           static_cast<float>(-o[3]), m.App.CutSpeed);
}

TEST(Homing, FromRandomPositionsEndsAtTheSwitchesAndTheOffsetReachesRest) {
    for (const char* model : {"Plenzor_v1.0", "Plenzor_v1.2"}) {
        // The fixed seed, restarted for each model, brings a failing start position back on the
        // next run.
        std::mt19937 random(1234);
        for (int k = 0; k < 20; ++k) {
            SimRig rig(model);
            MachineContext& m = rig.M();
            const int64_t travelX = m.Type.MmToSteps(1, m.Type.TravelX);
            const int64_t travelY = m.Type.MmToSteps(2, m.Type.TravelY);
            const int64_t x = std::uniform_int_distribution<int64_t>(0, travelX)(random);
            const int64_t y = std::uniform_int_distribution<int64_t>(0, travelY)(random);
            SCOPED_TRACE(std::string(model) + " from " + std::to_string(x) + ", " + std::to_string(y));
            rig.Machine->SetWirePosition(x, y);

            ASSERT_EQ(HomeAxes(m, "XetY", m.Type.RapidSpeed), HomeDone);
            EXPECT_TRUE(rig.Person.Messages.empty());
            EXPECT_FALSE(rig.Machine->OriginMode());
            const int64_t offset = m.Type.HomeOffsetSteps[0];
            // Homing ends one offset outside the travel on both axes, X below 0 and Y above its
            // end. The rest position takes the separate offset move that follows.
            EXPECT_EQ(rig.Machine->Position(),
                      (std::array<int64_t, 4>{-offset, travelY + offset, -offset, travelY + offset}));

            ASSERT_EQ(OffsetToRest(m), MoveOutcome::Ended);
            EXPECT_EQ(m.Buffer[12], MotionOver | MotionRanToEnd);
            EXPECT_EQ(rig.Machine->Position(), (std::array<int64_t, 4>{0, travelY, 0, travelY}));
        }
    }
}

TEST(Homing, OneAxisAtATime) {
    SimRig rig;
    MachineContext& m = rig.M();
    rig.Machine->SetWirePosition(200000, 100000);
    // Homing X must leave Y at 100000. Y then ends at its travel of 425600 plus the offset of
    // 1600.
    ASSERT_EQ(HomeAxes(m, "X", m.App.CutSpeed), HomeDone);
    EXPECT_EQ(rig.Machine->Position()[0], -1600);
    EXPECT_EQ(rig.Machine->Position()[1], 100000);
    ASSERT_EQ(HomeAxes(m, "Y", m.App.CutSpeed), HomeDone);
    EXPECT_EQ(rig.Machine->Position()[1], 425600 + 1600);
    EXPECT_EQ(rig.Machine->Position()[3], 425600 + 1600);
}

TEST(Homing, AStuckYSwitchWarnsOnTheThirdFailedPassAndAfter) {
    SimRig rig;
    MachineContext& m = rig.M();
    rig.Machine->SetWirePosition(200000, 200000);
    rig.Machine->SetSwitchFault(SwitchId::HomeYLeft, SwitchFault::StuckOpen);
    int failing = 0;
    // The first HomingFailing box is let pass so that a further failed pass can show the warning
    // again. The second one requests the stop that ends the homing.
    rig.Person.OnMessage = [&](test::ScriptedOperator& p, const MessageRequest& box) {
        if (box.Number == Msg::HomingFailing && ++failing == 2) p.StopRequested = true;
        return MessageAnswer::Ok;
    };
    EXPECT_EQ(HomeAxes(m, "XetY", m.Type.RapidSpeed), HomeAborted);
    EXPECT_EQ(rig.Person.Numbers(),
              (std::vector<int>{Msg::HomingThirdPass, Msg::HomingFailing, Msg::HomingFailing, Msg::Cancelled}));
    for (const auto& box : rig.Person.Messages) EXPECT_EQ(box.Icon, MessageIcon::Error);
    // The homing has consumed the stop request; left set, it would stop the next procedure at its
    // start.
    EXPECT_FALSE(rig.Person.StopRequested);
    EXPECT_FALSE(rig.Machine->OriginMode());
}

TEST(Homing, AChannelThatDoesNotCloseWithinTwoMillimetresWaitsForTheNextPass) {
    SimRig rig;
    MachineContext& m = rig.M();
    rig.Machine->SetWirePosition(200000, 200000);
    rig.Machine->SetSwitchFault(SwitchId::HomeYLeft, SwitchFault::StuckOpen);
    rig.Person.OnMessage = [](test::ScriptedOperator& p, const MessageRequest&) {
        p.StopRequested = true;
        return MessageAnswer::Ok;
    };
    rig.Machine->KeepPacketLog(true);
    HomeAxes(m, "Y", m.Type.RapidSpeed);
    // Count the back-off records of channel 2 in the first pass: 21 of 0.1 mm.
    int backOffs = 0;
    for (const CommandBuffer& b : rig.Machine->PacketLog()) {
        if (b[1] != CmdData || b[2] == RecordEnd) continue;
        const MoveRecord r = MoveRecord::FromWireBytes(&b[2]);
        // A record holds two counts per micro-step, so 0.1 mm is 160 micro-steps and 320 counts.
        // Zero on channels 1 and 4 picks out the moves of channel 2 alone. Twenty of them make 2.0
        // mm and the 21st reaches 2.1 mm, past the two millimetres, where the pass gives the
        // channel up.
        if (r.Counts[1] == 320 && r.Counts[0] == 0 && r.Counts[3] == 0) ++backOffs;
        if (r.Counts[3] != 0 && r.Counts[1] == 0) break;  // channel 4's turn
    }
    EXPECT_EQ(backOffs, 21);
}

TEST(Homing, AnApproachThatNeverMeetsASwitchCountsAsAFailedPass) {
    SimRig rig;
    MachineContext& m = rig.M();
    rig.Machine->SetWirePosition(200000, 100000);
    // Stuck closed, the switch gives the approach nothing to stop at. This differs from a switch
    // stuck open, which is met but does not close again during the back-off.
    rig.Machine->SetSwitchFault(SwitchId::HomeX, SwitchFault::StuckClosed);
    rig.Person.OnMessage = [](test::ScriptedOperator& p, const MessageRequest& box) {
        if (box.Number == Msg::HomingFailing) p.StopRequested = true;
        return MessageAnswer::Ok;
    };
    EXPECT_EQ(HomeAxes(m, "X", m.Type.RapidSpeed), HomeAborted);
    EXPECT_EQ(rig.Person.Numbers(), (std::vector<int>{Msg::HomingThirdPass, Msg::HomingFailing, Msg::Cancelled}));
}

TEST(Homing, StopButtonAbortsWithMessage25) {
    SimRig rig;
    MachineContext& m = rig.M();
    rig.Machine->SetWirePosition(200000, 100000);
    // The X switch is 125 mm away, over 15 s at 8 mm/s, so a press after 3 s falls within the
    // approach.
    rig.Machine->PressStopButtonAt(rig.Clock.Now() + 3.0);
    // Cleared first, so that the last check proves the homing sets it.
    m.Panels.Manual.HomeCancelEnabled = false;
    EXPECT_EQ(HomeAxes(m, "XetY", m.Type.RapidSpeed), HomeAborted);
    EXPECT_EQ(rig.Person.Numbers(), std::vector<int>{Msg::Cancelled});
    EXPECT_EQ(rig.Person.Messages[0].Icon, MessageIcon::Error);
    // The homing's cancel option is offered again.
    EXPECT_TRUE(m.Panels.Manual.HomeCancelEnabled);
}

TEST(Homing, StopRequestedDuringTheApproachAborts) {
    SimRig rig;
    rig.Machine->SetWirePosition(200000, 100000);
    rig.Person.OnPump = [](test::ScriptedOperator& p, int pumps) {
        if (pumps == 200) p.StopRequested = true;
    };
    EXPECT_EQ(HomeAxes(rig.M(), "XetY", 8.0f), HomeAborted);
    EXPECT_EQ(rig.Person.Numbers(), std::vector<int>{Msg::Cancelled});
    EXPECT_FALSE(rig.Person.StopRequested);
}

TEST(Homing, CancelReturnsThreeWithoutAMessage) {
    SimRig rig;
    rig.Machine->SetWirePosition(200000, 100000);
    rig.Person.OnPump = [](test::ScriptedOperator& p, int pumps) {
        if (pumps == 200) p.HomingCancelled = true;
    };
    EXPECT_EQ(HomeAxes(rig.M(), "X", 4.0f), HomeCancelled);
    EXPECT_TRUE(rig.Person.Messages.empty());
    EXPECT_FALSE(rig.Person.HomingCancelled);
    // 200 pumps take about 0.2 s of virtual time: at 4 mm/s that is 0.8 mm or 1280 micro-steps, so
    // the wire stops near 198720.
    EXPECT_NEAR(static_cast<double>(rig.Machine->Position()[0]), 200000 - 0.2 * 4 * 1600, 100);
}

TEST(Homing, LimitSwitchAbortsWithMessage27) {
    SimRig rig;
    MachineContext& m = rig.M();
    rig.Machine->SetWirePosition(200000, 100000);
    rig.Machine->SetSwitchFault(SwitchId::LimitX, SwitchFault::StuckOpen);
    EXPECT_EQ(HomeAxes(m, "X", m.Type.RapidSpeed), HomeLimitAborted);
    EXPECT_EQ(rig.Person.Numbers(), std::vector<int>{Msg::LimitLoopOpen});
}

TEST(Homing, PullingTheLinkEndsTheHomingWithinTheBound) {
    SimRig rig;
    MachineContext& m = rig.M();
    rig.Machine->SetWirePosition(200000, 100000);
    double pulledAt = 0;
    rig.Person.OnPump = [&](test::ScriptedOperator&, int pumps) {
        if (pumps == 500) {
            rig.Machine->Unplug();
            pulledAt = rig.Clock.Now();
        }
    };
    EXPECT_EQ(HomeAxes(m, "XetY", m.Type.RapidSpeed), HomeLinkLost);
    // Both sides of the bound matter: giving up sooner would turn a short disturbance into a lost
    // link, and giving up later would leave the person waiting.
    EXPECT_GT(rig.Clock.Now() - pulledAt, 2.0);
    EXPECT_LT(rig.Clock.Now() - pulledAt, 2.5);
    EXPECT_EQ(rig.Person.Numbers(), std::vector<int>{Msg::LinkLost});
    EXPECT_EQ(rig.Person.Messages[0].Icon, MessageIcon::Error);
    EXPECT_FALSE(rig.App.InterpolatorReady);
    EXPECT_TRUE(m.LinkLost());
}

TEST(Homing, BriefLinkFailuresAreRiddenOut) {
    SimRig rig;
    MachineContext& m = rig.M();
    rig.Machine->SetWirePosition(200000, 100000);
    rig.Person.OnPump = [&](test::ScriptedOperator&, int pumps) {
        // Each failure is shorter than the 2 s bound but the two add up to 3 s, so the homing
        // passes only if good exchanges in between start the measurement afresh.
        if (pumps == 1000 || pumps == 3000) rig.Machine->FailNextExchanges(1500, -203);  // 1.5 s each
    };
    EXPECT_EQ(HomeAxes(m, "XetY", m.Type.RapidSpeed), HomeDone);
    EXPECT_TRUE(rig.Person.Messages.empty());
    EXPECT_TRUE(rig.App.InterpolatorReady);
    EXPECT_EQ(rig.Machine->Position()[0], -1600);
}

} // namespace
} // namespace plz
