/*
 * Drives the simulated interpolator through the same commands and move functions the program uses,
 * then checks reply bytes, positions and trace. Motion goes through a queue that is emptied,
 * opened, loaded with records ending in an end record, and started. Time is the rig's simulated
 * clock, moved on by explicit advances and by the exchanges themselves, so durations and tick
 * counts can be checked closely. Positions are in steps, 1600 to the millimetre.
 */
#include <gtest/gtest.h>

#include "SimulatedMachine.h"
#include "core/Messages.h"
#include "machine/interpolator/Moves.h"

namespace plz {
namespace {

using test::SimRig;

// Byte 2 of the reply tells whether the queue took the record: 1 for taken, 0 for refused. It must
// be read before the next exchange overwrites the buffer.
int32_t Load(MachineContext& m, const MoveRecord& r) {
    SendRecord(m, r);
    return m.Buffer[2];
}

TEST(Simulator, RefusesMotionUntilConfigured) {
    SimRig rig("Plenzor_v1.2", false);
    MachineContext& m = rig.M();
    const auto before = rig.Machine->Position();
    SendShortCommand(m, CmdBuffer, QueueEmpty, 0);
    SendShortCommand(m, CmdBuffer, QueueOpen, 0);
    EXPECT_EQ(Load(m, CalculSalveData(m.Type, m.Ramp, 4, 4, 4, 1600, 0, 1600, 0)), 0);
    SendShortCommand(m, CmdBuffer, QueueStart, 0);
    SendShortCommand(m, CmdInformation, 0, 0);
    // With nothing loaded the start has nothing to run, so the reply reports the motion as over
    // and the wire stays put.
    EXPECT_TRUE(m.Buffer[12] & MotionOver);
    EXPECT_EQ(rig.Machine->Position(), before);
}

TEST(Simulator, QueueTakesRecordsWhileThereIsRoom) {
    SimRig rig;
    MachineContext& m = rig.M();
    rig.Machine->SetQueueCapacity(3);
    // 640 steps are 0.4 mm, which takes 0.1 s at 4 mm/s.
    const MoveRecord r = CalculSalveData(m.Type, m.Ramp, 4, 4, 4, 640, 0, 640, 0);  // 0.1 s
    SendShortCommand(m, CmdBuffer, QueueEmpty, 0);
    EXPECT_EQ(Load(m, r), 0);  // not opened yet
    SendShortCommand(m, CmdBuffer, QueueOpen, 0);
    EXPECT_EQ(Load(m, r), 1);
    EXPECT_EQ(Load(m, r), 1);
    EXPECT_EQ(Load(m, r), 1);
    EXPECT_EQ(Load(m, r), 0);  // full
    SendShortCommand(m, CmdBuffer, QueueStart, 0);
    // Room again once the first record has run, a hundred 1 ms exchanges later.
    int polls = 0;
    while (Load(m, r) != 1 && polls < 1000) ++polls;
    // Each refused load costs one exchange of about 1 ms, so the 0.1 s record frees its place
    // after roughly 100 polls. The cap of 1000 keeps a queue that never frees from hanging the
    // loop.
    EXPECT_GT(polls, 90);
    EXPECT_LT(polls, 110);
    // Records count from 1, so the second one is now executing.
    EXPECT_EQ(m.ReplyRecord(), 2);
}

TEST(Simulator, MovesEachChannelByHalfItsCountAndEndsExactly) {
    SimRig rig;
    MachineContext& m = rig.M();
    rig.Machine->SetWirePosition(100000, 200000);
    // Untied, or the right X would copy the left one and 104321 could not be reached.
    rig.Machine->SetRightXFollowsLeft(false);
    ASSERT_EQ(MouvementUnique(m, 1234, -5678, 4321, -8765, 4.0f), MoveOutcome::Ended);
    EXPECT_EQ(rig.Machine->Position(), (std::array<int64_t, 4>{101234, 194322, 104321, 191235}));
    EXPECT_EQ(m.Buffer[12], MotionOver | MotionRanToEnd);
    EXPECT_EQ(m.ReplyRecord(), 2);  // the end record
    ASSERT_GE(rig.Machine->Trace().size(), 2u);
    EXPECT_EQ(rig.Machine->Trace()[0].Position, rig.Machine->Position());
}

TEST(Simulator, RightXFollowsTheLeftOneOnATiedFrame) {
    SimRig rig;
    rig.Machine->SetRightXFollowsLeft(true);
    rig.Machine->SetWirePosition(100000, 200000);
    MouvementUnique(rig.M(), 1600, 0, 0, 0, 4.0f);
    // The right X was asked for 0 steps, yet it ends 1600 further on, like the left.
    EXPECT_EQ(rig.Machine->Position()[2], 101600);
}

TEST(Simulator, RecordTakesItsTicksOnTheClock) {
    SimRig rig;
    const double start = rig.Clock.Now();
    MouvementUnique(rig.M(), 16000, 0, 16000, 0, 4.0f);  // 10 mm at 4 mm/s
    EXPECT_NEAR(rig.Clock.Now() - start, 2.5, 0.01);
    // Ramped: over the duration the program itself estimates.
    const MoveRecord r = CalculSalveData(rig.M().Type, rig.M().Ramp, 5, 8, 5, 16000, 0, 16000, 0);
    // The record above is only computed, not sent. Its speeds 5, 8, 5 have to match the ramp the
    // move uses at 8 mm/s for the durations to agree.
    const double rampedStart = rig.Clock.Now();
    MouvementUnique(rig.M(), 16000, 0, 16000, 0, 8.0f);
    EXPECT_NEAR(rig.Clock.Now() - rampedStart, r.Duration, 0.01);
}

TEST(Simulator, RepliesCarryTheExecutingRecordAndItsRemainingTicks) {
    SimRig rig;
    MachineContext& m = rig.M();
    SendShortCommand(m, CmdBuffer, QueueEmpty, 0);
    SendShortCommand(m, CmdBuffer, QueueOpen, 0);
    SendRecord(m, CalculSalveData(m.Type, m.Ramp, 4, 4, 4, 1600, 0, 1600, 0));   // 0.25 s
    SendRecord(m, CalculSalveData(m.Type, m.Ramp, 4, 4, 4, 0, -1600, 0, -1600));  // 0.25 s
    SendRecord(m, EndRecord());
    SendShortCommand(m, CmdBuffer, QueueStart, 0);
    rig.Clock.Advance(0.1);
    SendShortCommand(m, CmdInformation, 0, 0);
    EXPECT_EQ(m.ReplyRecord(), 1);
    // 0.25 s is 12500 ticks, or 50 per millisecond. The 0.1 s advance plus the 1 ms exchange uses
    // 5050, leaving 7450.
    EXPECT_NEAR(m.ReplyRemainingTicks(), 12500 - 5050, 60);
    // About 0.35 s in, which is inside the second record (0.25 s to 0.5 s).
    rig.Clock.Advance(0.25);
    SendShortCommand(m, CmdInformation, 0, 0);
    EXPECT_EQ(m.ReplyRecord(), 2);
    EXPECT_EQ(m.Buffer[12] & MotionOver, 0);
    // Past 0.5 s both moves are done and the reply names the end record, number 3.
    rig.Clock.Advance(0.25);
    SendShortCommand(m, CmdInformation, 0, 0);
    EXPECT_EQ(m.Buffer[12], MotionOver | MotionRanToEnd);
    EXPECT_EQ(m.ReplyRecord(), 3);
}

TEST(Simulator, StopCommandAndStopButtonEndTheMotionAndTheHeat) {
    for (bool button : {false, true}) {
        SCOPED_TRACE(button ? "button" : "command");
        SimRig rig;
        MachineContext& m = rig.M();
        // Starting at X 0 makes the final X equal to the distance travelled.
        rig.Machine->SetWirePosition(0, 200000);
        SendShortCommand(m, CmdPower, 1, 100);
        EXPECT_TRUE(rig.Machine->HeatOn());
        if (button) {
            rig.Machine->PressStopButtonAt(rig.Clock.Now() + 1.0);
        } else {
            // The operator is pumped about once per millisecond, so pump 1000 falls near 1 s, like
            // the button press.
            rig.Person.OnPump = [](test::ScriptedOperator& p, int pumps) {
                if (pumps == 1000) p.StopRequested = true;
            };
        }
        MouvementUnique(m, 16000, 0, 16000, 0, 4.0f);
        const uint8_t why = button ? MotionStopButton : MotionStoppedByCommand;
        // Comparing with the whole mask demands every bit of the reason, not just one.
        EXPECT_EQ(m.Buffer[12] & why, why);
        EXPECT_FALSE(m.Buffer[12] & MotionRanToEnd);
        EXPECT_FALSE(rig.Machine->HeatOn());
        EXPECT_EQ(m.Buffer[7] & HeatOnBit, 0);
        const int64_t x = rig.Machine->Position()[0];
        EXPECT_NEAR(static_cast<double>(x), 6400.0, 60.0);  // about 1 s at 4 mm/s
        const TracePoint& last = rig.Machine->Trace().back();
        EXPECT_EQ(last.What, TracePoint::Stop);
        EXPECT_EQ(last.Position[0], x);
        // The program's own estimate of the stop position agrees with the machine.
        const int32_t ticks = m.MoveTicks;
        // The share of ticks already run gives the share of the distance, which holds because this
        // move keeps a constant speed. Stopped after about 1 s of 2.5 s, f is near 0.4, and 0.4 *
        // 16000 = 6400.
        const double f = static_cast<double>(ticks - m.ReplyRemainingTicks() - 1) / ticks;
        EXPECT_NEAR(f * 16000, static_cast<double>(x), 2.0);
    }
}

TEST(Simulator, DwellHeatsUntilTheQueueEnds) {
    SimRig rig;
    MachineContext& m = rig.M();
    SendShortCommand(m, CmdBuffer, QueueEmpty, 0);
    SendShortCommand(m, CmdBuffer, QueueOpen, 0);
    // A dwell of 1 s at heat 50 is a queue record like any other, so it counts as record 1.
    SendRecord(m, DwellRecord(m.Type, m.Ramp, 4.0f, 1, 50));
    SendRecord(m, CalculSalveData(m.Type, m.Ramp, 4, 4, 4, 1600, 0, 1600, 0));
    SendRecord(m, EndRecord());
    SendShortCommand(m, CmdBuffer, QueueStart, 0);
    SendShortCommand(m, CmdInformation, 0, 0);
    EXPECT_TRUE(m.Buffer[7] & HeatOnBit);
    EXPECT_EQ(rig.Machine->Output(), HeatOutput(m.Type, 50));
    // 1.1 s is past the dwell but within the 0.25 s cut that follows.
    rig.Clock.Advance(1.1);
    SendShortCommand(m, CmdInformation, 0, 0);
    EXPECT_EQ(m.ReplyRecord(), 2);
    EXPECT_TRUE(m.Buffer[7] & HeatOnBit);  // still hot while cutting
    rig.Clock.Advance(0.5);
    SendShortCommand(m, CmdInformation, 0, 0);
    EXPECT_TRUE(m.Buffer[12] & MotionRanToEnd);
    // No power command was sent: the heat the dwell switched on goes off with the end of the
    // queue.
    EXPECT_FALSE(m.Buffer[7] & HeatOnBit);
}

TEST(Simulator, PowerRepliesAndHeatThatNeverConfirms) {
    SimRig rig;
    MachineContext& m = rig.M();
    EXPECT_TRUE(SendPowerUntilConfirmed(m, true, 150, true));
    EXPECT_EQ(m.Buffer[2], 1);
    // The reply carries the on state in byte 2 and the heat value in byte 4.
    EXPECT_EQ(m.Buffer[4], 150);
    EXPECT_TRUE(SendPowerUntilConfirmed(m, false, 0));
    EXPECT_EQ(m.Buffer[2], 0);

    rig.Machine->SetHeatNeverConfirms(true);
    const double start = rig.Clock.Now();
    EXPECT_FALSE(SendPowerUntilConfirmed(m, true, 150));
    // Without confirmation the call gives up within 2.5 s of simulated time, tells the operator
    // and marks the interpolator as not ready.
    EXPECT_LT(rig.Clock.Now() - start, 2.5);
    EXPECT_EQ(rig.Person.Numbers(), std::vector<int>{Msg::HeatNotSwitchedOff});
    EXPECT_FALSE(rig.App.InterpolatorReady);
}

TEST(Simulator, SwitchCheck) {
    struct Case {
        const char* name;
        std::function<void(SimulatedInterpolator&)> setUp;
        int result;
        std::vector<int> messages;
    };
    // Each fault has its own negative result and message, except that a failed exchange reports
    // the same -1 and 30 as inactive switches.
    const Case cases[] = {
        {"all good", [](SimulatedInterpolator&) {}, 1, {}},
        {"inactive", [](SimulatedInterpolator& s) { s.SetSwitchesActive(false); }, -1, {30}},
        {"limit open", [](SimulatedInterpolator& s) { s.SetSwitchFault(SwitchId::LimitYRight, SwitchFault::StuckOpen); },
         -2, {31}},
        {"home open", [](SimulatedInterpolator& s) { s.SetSwitchFault(SwitchId::HomeX, SwitchFault::StuckOpen); }, -3,
         {32}},
        {"link down", [](SimulatedInterpolator& s) { s.FailNextExchanges(1, -203); }, -1, {30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig per case keeps one fault from leaking into the next.
        SimRig rig;
        c.setUp(*rig.Machine);
        EXPECT_EQ(SwitchCheck(rig.M()), c.result);
        EXPECT_EQ(rig.Person.Numbers(), c.messages);
    }
}

TEST(Simulator, LimitSwitchStopsAJogAndTheMachineCanBeDrivenBack) {
    SimRig rig;
    MachineContext& m = rig.M();
    rig.Machine->SetWirePosition(400000, 200000);
    // 6000 mm asked from 250 mm: the switch ends the move at 305 mm, or 488000 steps.
    MouvementUnique(m, 9600000, 0, 9600000, 0, 8.0f);  // far to the right
    EXPECT_TRUE(m.Buffer[12] & MotionLimitLoopOpened);
    EXPECT_TRUE(m.Buffer[8] & LimitSwitchOpenBit);
    EXPECT_EQ(rig.Machine->Position()[0], 305 * 1600);
    // An open limit switch must not block the way back; 10 mm to the left closes it again.
    MouvementUnique(m, -16000, 0, -16000, 0, 8.0f);
    EXPECT_TRUE(m.Buffer[12] & MotionRanToEnd);
    EXPECT_FALSE(m.Buffer[8] & LimitSwitchOpenBit);
}

TEST(Simulator, EmptyingTheQueueAbandonsIt) {
    SimRig rig;
    MachineContext& m = rig.M();
    SendShortCommand(m, CmdBuffer, QueueEmpty, 0);
    SendShortCommand(m, CmdBuffer, QueueOpen, 0);
    SendRecord(m, CalculSalveData(m.Type, m.Ramp, 4, 4, 4, 16000, 0, 16000, 0));
    // Emptying drops records already loaded, so the start below has nothing to run and the motion
    // is reported as over.
    SendShortCommand(m, CmdBuffer, QueueEmpty, 0);
    EXPECT_EQ(rig.Machine->QueuedRecords(), 0u);
    SendShortCommand(m, CmdBuffer, QueueStart, 0);
    SendShortCommand(m, CmdInformation, 0, 0);
    EXPECT_TRUE(m.Buffer[12] & MotionOver);
}

} // namespace
} // namespace plz
