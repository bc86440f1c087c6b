/*
 * Runs whole cuts against a simulated interpolator on a virtual clock and compares what the
 * machine did with what the session planned. Most tests follow one path: the rig opens the cut tab
 * and validation panel, a pump hook waits for a given record to be reported, injects a stop, fault
 * or change, and the outcome, messages, heat and trace are then checked. Machine records count
 * from 1 and record 1 is the warm-up dwell, so record k cuts segment k - 1. Resume, return and
 * abandon can only be tested after a cut has first ended as stopped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CutTestSupport.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "machine/interpolator/Bursts.h"

namespace plz {
namespace {

using test::CutRig;

// The wire as the machine should cut it: its points in micro-steps.
std::vector<std::array<int64_t, 2>> PlannedSteps(const CutRig& rig, const Sequence& wire) {
    // One millimetre is 1600 micro-steps, so x = 10 mm becomes 16000. Results are compared for
    // exact equality with the machine's trace in places, so the rounding here has to agree with
    // the rounding used to build the records.
    std::vector<std::array<int64_t, 2>> steps;
    for (const SequencePoint& p : wire.Points)
        steps.push_back({RoundHalfEven(p.X * 1600.0), RoundHalfEven(p.Y * 1600.0)});
    (void)rig;
    return steps;
}

// The trace of the last queue that began with a warm-up dwell, from that dwell on.
std::vector<TracePoint> LastCutTrace(const SimulatedInterpolator& sim) {
    // The simulator's trace also holds homing and earlier cuts, so the scan runs to the end and
    // keeps the last match. The entry found marks the end of the dwell, not its beginning. Without
    // a dwell, start stays at the trace's size and the result is empty.
    const auto& trace = sim.Trace();
    size_t start = trace.size();
    for (size_t k = 0; k < trace.size(); ++k)
        if (trace[k].What == TracePoint::RecordEnd && (trace[k].Flags & RecordDwell)) start = k;
    return {trace.begin() + static_cast<std::ptrdiff_t>(std::min(start, trace.size())), trace.end()};
}

// Segment ends of a cut trace (dwell first), as (x, y) steps.
std::vector<std::array<int64_t, 2>> Positions(const std::vector<TracePoint>& trace) {
    // Two things share the name RecordEnd: the kind of trace point, meaning that a record has
    // finished, and the flag carried by the closing record of a queue. The closing record is left
    // out because it adds no wire point. For a wire of n points this leaves n positions: the dwell
    // at the first point, then n - 1 moves.
    std::vector<std::array<int64_t, 2>> out;
    for (const TracePoint& t : trace)
        if (t.What == TracePoint::RecordEnd && !(t.Flags & RecordEnd)) out.push_back({t.Position[0], t.Position[1]});
    return out;
}

// The latest exchange was a poll of the cut's queue (not of the homing moves).
bool IsCutReply(const MachineContext& m) {
    // Homing replies carry record numbers too, so a hook that looked only at ReplyRecord() could
    // fire before the cut has started. Both the panel's phase and the command in the exchange
    // buffer must match.
    return Streaming(m.Panels.Cut.Phase) && (m.Buffer[1] == CmdInformation || m.Buffer[1] == CmdData);
}

// Gives each test a rig loaded with the same airfoil. The helpers are static and take the rig as a
// parameter because several tests build fresh rigs of their own, one for each case of a loop.
class CuttingRunTest : public ::testing::Test {
protected:
    void SetUp() override { UseAirfoil(rig); }
    static void UseAirfoil(CutRig& r) {
        r.App.CurrentProject.ProjectSequences = {test::AirfoilProfile("cutting/e387.dat", 250.0f, 15.0f, 80.0f)};
        // The tests stop at fixed records up to 40, so the profile needs enough points for those
        // records to exist and to have cutting left after them.
        ASSERT_GT(r.App.CurrentProject.ProjectSequences[0].PointCount(), 50);
    }
    // Presses Stop once the machine runs record k, past half its ticks.
    static void StopMidRecord(CutRig& r, int32_t k) {
        // The hook removes itself once it has asked for the stop. If it stayed, a resumed cut
        // would be stopped again on reaching the same record number.
        r.Person.OnPump = [&r, k](test::ScriptedOperator& person, int) {
            MachineContext& m = r.M();
            if (!IsCutReply(m) || m.ReplyRecord() != k) return;
            const int64_t ticks = m.BurstRecords[static_cast<size_t>(k - 1)].Ticks;
            // Record k is at index k - 1. Waiting until less than half its ticks remain puts the
            // stop well inside the segment, away from both ends: with 1000 ticks, the stop is
            // asked for at the first reply showing 499 or fewer.
            if (m.ReplyRemainingTicks() * 2 < ticks) {
                person.StopRequested = true;
                person.OnPump = nullptr;
            }
        };
    }
    static int Count(const std::vector<int>& numbers, int n) {
        return static_cast<int>(std::count(numbers.begin(), numbers.end(), n));
    }

    CutRig rig;
};

TEST_F(CuttingRunTest, AirfoilIsCutFromHomingToTheEndAsPlanned) {
    // Both capacities must give the same trace. With 8 places the session has to keep adding
    // records while the machine is already moving, and a gap in the feeding would show in the
    // positions or the timing.
    for (size_t capacity : {size_t{256}, size_t{8}}) {  // whole queue at once, then fed piece by piece
        SCOPED_TRACE(capacity);
        CutRig r;
        UseAirfoil(r);
        r.Sim().SetQueueCapacity(capacity);
        r.Sim().SetWirePosition(120 * 1600, 30 * 1600);  // wherever the wire was left
        r.Prepare();
        ASSERT_TRUE(r.S().ValidationPanelVisible);
        ASSERT_EQ(r.S().Outcome, CutOutcome::Ready);
        // Estimate and plan are read before the launch, so that the run is judged against what the
        // validation panel promised.
        const float estimate = r.S().MotionSeconds + r.S().WarmUpSeconds;
        const auto planned = PlannedSteps(r, r.S().Cut.Wire);

        r.S().LancerDecoupe();
        EXPECT_EQ(r.S().Outcome, CutOutcome::Completed);
        ASSERT_FALSE(r.Person.Messages.empty());
        EXPECT_EQ(r.Person.Messages.back().Number, Msg::EndOfCut);
        EXPECT_FALSE(r.Sim().HeatOn());
        EXPECT_TRUE(r.App.WireAtRest);
        EXPECT_FALSE(r.Shown().Running);

        const auto trace = LastCutTrace(r.Sim());
        EXPECT_EQ(Positions(trace), planned);  // the dwell ends where the wire starts, then every point

        // Warm-up and motion as the machine ran them, against the estimate.
        ASSERT_FALSE(trace.empty());
        // The first trace entry is the end of the dwell, so the warm-up is subtracted to get back
        // to its start. With a 10 s warm-up ending at t = 50 s, the run counts from t = 40 s. The
        // total may differ from the estimate by one percent.
        const double start = trace.front().Time - r.S().WarmUpSeconds;
        const double end = trace.back().Time;
        EXPECT_EQ(trace.back().Flags, RecordEnd);
        EXPECT_NEAR(end - start, estimate, 0.01 * estimate);
    }
}

TEST_F(CuttingRunTest, ProgressNamesTheSegmentAndFollowsTheWire) {
    rig.Prepare();
    bool progressDrawn = false;
    // Looks at the canvas during the run, since items on the temporary layer can be cleared before
    // the cut returns. The latest item is enough: one match at any pump sets the flag.
    rig.Person.OnPump = [&](test::ScriptedOperator&, int) {
        if (rig.View.Items.empty()) return;
        const auto& last = rig.View.Items.back();
        if (last.Pen == cutcolours::Black && last.Width == 2 && last.On == Layer::Temporary) progressDrawn = true;
    };
    rig.S().LancerDecoupe();
    EXPECT_EQ(rig.S().Outcome, CutOutcome::Completed);
    // The records are the dwell, one for each segment, and the closing one. The total shown in the
    // text is therefore the record count minus two, which is n - 1 here: 102 records would read as
    // 100 segments.
    const int32_t n = static_cast<int32_t>(rig.M().BurstRecords.size()) - 1;
    EXPECT_TRUE(rig.WarningsSeen.count("Découpe segment n° 5/ " + std::to_string(n - 1)));
    EXPECT_TRUE(rig.WarningsSeen.count("Procédure de remise à l'origine"));
    // The wire's progress was drawn in black, two pixels wide, off the background.
    EXPECT_TRUE(progressDrawn);
}

TEST_F(CuttingRunTest, StopInASegmentThenResumeFinishesTheSamePath) {
    rig.Prepare();
    const auto planned = PlannedSteps(rig, rig.S().Cut.Wire);
    // Record 30 cuts segment 29, from planned[28] to planned[29]. This is why the stop text below
    // shows k - 1 while CurrentRecord equals k.
    const int32_t k = 30;
    StopMidRecord(rig, k);
    rig.S().LancerDecoupe();
    ASSERT_EQ(rig.S().Outcome, CutOutcome::Stopped);
    EXPECT_TRUE(rig.S().StopPanelVisible);
    EXPECT_FALSE(rig.Sim().HeatOn());
    EXPECT_EQ(rig.I().CurrentRecord, k);
    EXPECT_EQ(rig.Shown().StopSegmentText, "Arrêt sur le segment n°  " + std::to_string(k - 1));

    const auto& trace = rig.Sim().Trace();
    ASSERT_EQ(trace.back().What, TracePoint::Stop);
    // The coordinates are copied before the resume, which adds its own entries to the simulator's
    // trace.
    const std::array<int64_t, 2> stopped{trace.back().Position[0], trace.back().Position[1]};
    // The computed stop point lies on the segment being cut, where the machine stands.
    EXPECT_EQ(rig.I().PosX, stopped[0]);
    EXPECT_EQ(rig.I().PosY, stopped[1]);

    const size_t wireBefore = rig.S().Cut.Wire.Points.size();
    rig.S().RepriseDecoupe();
    // Running the plan never changes it: a new cut would run all of it again.
    EXPECT_EQ(rig.S().Cut.Wire.Points.size(), wireBefore);
    EXPECT_EQ(rig.S().Outcome, CutOutcome::Completed);
    EXPECT_EQ(rig.Person.Messages.back().Number, Msg::EndOfCut);

    // The resumed queue starts with its own dwell, so the last dwell in the trace is the one made
    // at the stop point. The first position is that point, and the moves follow it.
    const auto resumed = Positions(LastCutTrace(rig.Sim()));
    ASSERT_FALSE(resumed.empty());
    EXPECT_NEAR(resumed.front()[0], stopped[0], 1);  // the warm-up happens where the wire stopped
    EXPECT_NEAR(resumed.front()[1], stopped[1], 1);
    const std::vector<std::array<int64_t, 2>> rest(resumed.begin() + 1, resumed.end());
    // The interrupted segment still has to be finished, so the first target after the stop is the
    // end of record 30, planned[29], hence k - 1. From there to the end no point may be missing or
    // cut twice. One micro-step of difference is accepted.
    const std::vector<std::array<int64_t, 2>> plannedRest(planned.begin() + (k - 1), planned.end());
    ASSERT_EQ(rest.size(), plannedRest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        EXPECT_NEAR(rest[i][0], plannedRest[i][0], 1) << i;
        EXPECT_NEAR(rest[i][1], plannedRest[i][1], 1) << i;
    }
}

// A machine whose replies all report the most negative remaining-tick count,
// as a garbled packet could: the progress and the stop point were once worked
// out from it with an overflowing subtraction.
class GarbledTicksLink : public InterpolatorLink {
public:
    // Keeps only a reference, so the wrapped machine must outlive this link.
    explicit GarbledTicksLink(InterpolatorLink& machine) : machine_(machine) {}
    std::optional<int32_t> DllVersion() override { return machine_.DllVersion(); }
    int32_t IsConnected() override { return machine_.IsConnected(); }
    int32_t Send(CommandBuffer& buffer) override {
        const int32_t result = machine_.Send(buffer);
        // Only a completed exchange has its reply altered, so failures pass through as they are.
        // Bytes 13 to 16 hold the count with the low byte first: 00 00 00 80 reads as 0x80000000,
        // or -2147483648 as a signed 32-bit number.
        if (result == LinkDone) {
            buffer[13] = buffer[14] = buffer[15] = 0x00;
            buffer[16] = 0x80;
        }
        return result;
    }

private:
    InterpolatorLink& machine_;
};

TEST_F(CuttingRunTest, GarbledTickCountsKeepTheStopPointOnItsSegment) {
    GarbledTicksLink link(rig.Sim());
    // The context is bound to its link when it is built, so putting the garbling link in place
    // takes a new context, and then a new session on top of it with the view attached again.
    rig.Context = std::make_unique<MachineContext>(rig.App, link, rig.Clock, rig.Person);
    rig.Context->LoadMachineType();
    rig.Session = std::make_unique<CutSession>(*rig.Context, test::FrenchLabel);
    rig.Session->SetView(&rig.View, &rig.Table);
    rig.Prepare();
    const int32_t k = 30;
    // StopMidRecord would be no use here, because it decides by the remaining ticks and those are
    // garbled in every completed reply. The record number is intact, so the stop is asked for at
    // the first reply naming record 30.
    rig.Person.OnPump = [this, k](test::ScriptedOperator& person, int) {
        if (!IsCutReply(rig.M()) || rig.M().ReplyRecord() != k) return;
        person.StopRequested = true;
        person.OnPump = nullptr;
    };
    rig.S().LancerDecoupe();
    ASSERT_EQ(rig.S().Outcome, CutOutcome::Stopped);
    const int32_t c = rig.I().CurrentRecord;
    // Record c runs from StepPath[c - 1] to StepPath[c], so c must be at least 1 for the lookup to
    // be valid. The exact stop point cannot be known from a garbled count; what is required is
    // that it lies within this segment's box, give or take a micro-step.
    ASSERT_GE(c, 1);
    const StepPoint a = rig.M().StepPath[static_cast<size_t>(c - 1)];
    const StepPoint b = rig.M().StepPath[static_cast<size_t>(c)];
    EXPECT_GE(rig.I().PosX, std::min(a.X, b.X) - 1);
    EXPECT_LE(rig.I().PosX, std::max(a.X, b.X) + 1);
    EXPECT_GE(rig.I().PosY, std::min(a.Y, b.Y) - 1);
    EXPECT_LE(rig.I().PosY, std::max(a.Y, b.Y) + 1);
    EXPECT_FALSE(rig.Sim().HeatOn());
    // The link is a local of this test while the rig belongs to the fixture and lives longer. The
    // session goes first because it uses the context, then the context because it uses the link.
    rig.Session.reset();
    rig.Context.reset();
}

TEST_F(CuttingRunTest, StopInTheFirstSegmentKeepsEveryPoint) {
    rig.Prepare();
    const size_t points = rig.S().Cut.Wire.Points.size();
    // Record 2 is the first one that moves the wire, right after the dwell. It is the edge case
    // for the resume, as no segment has been completed and nearly the whole wire is still to be
    // cut.
    StopMidRecord(rig, 2);
    rig.S().LancerDecoupe();
    ASSERT_EQ(rig.S().Outcome, CutOutcome::Stopped);
    rig.S().RepriseDecoupe();
    EXPECT_EQ(rig.S().Cut.Wire.Points.size(), points);
    EXPECT_EQ(rig.S().Outcome, CutOutcome::Completed);
}

TEST_F(CuttingRunTest, EveryReturnRouteEndsAtTheRestPosition) {
    for (int route = 0; route < 3; ++route) {
        SCOPED_TRACE(route);
        CutRig r;
        UseAirfoil(r);
        r.Prepare();
        StopMidRecord(r, 40);
        r.S().LancerDecoupe();
        ASSERT_EQ(r.S().Outcome, CutOutcome::Stopped);
        // The return is planned from the computed stop point, which is where
        // the machine stands.
        const auto stopped = r.Sim().Position();
        EXPECT_EQ(stopped[0], r.I().PosX);
        EXPECT_EQ(stopped[1], r.I().PosY);
        // Each route has its own rig because a return forgets the cut, so another stopped cut is
        // needed for the next one. All three must finish at (0, 266) mm, that is 425600
        // micro-steps in height on both Y axes checked.
        r.S().ReturnRoute = route;
        r.S().LancerRetour();
        EXPECT_EQ(r.S().Outcome, CutOutcome::Returned);
        EXPECT_EQ(r.Person.Messages.back().Number, Msg::ReturnedAfterCut);
        EXPECT_EQ(r.Shown().StopSegmentText, "Position de repos");
        EXPECT_EQ(r.Sim().Position()[0], 0);
        EXPECT_EQ(r.Sim().Position()[1], 266 * 1600);
        EXPECT_EQ(r.Sim().Position()[3], 266 * 1600);
        EXPECT_FALSE(r.Sim().HeatOn());
        EXPECT_FALSE(r.S().StopPanelVisible);
        EXPECT_FALSE(r.S().ValidationPanelVisible);
        EXPECT_TRUE(r.S().Cut.Wire.Points.empty());
        EXPECT_TRUE(r.M().BurstRecords.empty());
    }
}

TEST_F(CuttingRunTest, ReturnByTheLeftSendsTheTwoLegs) {
    rig.Prepare();
    StopMidRecord(rig, 40);
    rig.S().LancerDecoupe();
    ASSERT_EQ(rig.S().Outcome, CutOutcome::Stopped);
    // The session's computed position and the simulator's real one are moved together. Changing
    // only one would plan the return from a place where the wire is not.
    rig.I().PosX = 16000;  // as if the wire had stopped at (10, 125) mm
    rig.I().PosY = 200000;
    rig.Sim().SetWirePosition(16000, 200000);
    // Logging starts after the stop, so the log holds the return's packets and none from the cut.
    rig.Sim().KeepPacketLog(true);
    rig.S().ReturnRoute = 1;
    rig.S().LancerRetour();
    std::vector<MoveRecord> records;
    for (const CommandBuffer& packet : rig.Sim().PacketLog())
        if (packet[1] == CmdData) records.push_back(MoveRecord::FromWireBytes(&packet[2]));
    // The dwell comes first, then 10 mm to the left, then straight up, then the closing record.
    // Counts are twice the micro-steps: 10 mm is 16000 steps and 32000 counts, and the climb from
    // 125 to 266 mm is 141 mm, 225600 steps and 451200 counts. Bit 0 of the flags gives the X
    // direction and is clear for a move to the left.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_TRUE(records[0].Flags & RecordDwell);
    EXPECT_EQ(records[1].Counts[0], 2 * 16000);
    EXPECT_EQ(records[1].Counts[1], 0);
    EXPECT_EQ(records[1].Flags & 1, 0);  // to the left
    EXPECT_EQ(records[2].Counts[0], 0);
    EXPECT_EQ(records[2].Counts[1], 2 * 225600);
    EXPECT_EQ(records[3].Flags, RecordEnd);
    EXPECT_EQ(rig.Sim().Position()[1], 266 * 1600);
}

TEST_F(CuttingRunTest, StoppingTheReturnEndsItWithMessage42) {
    rig.Prepare();
    StopMidRecord(rig, 40);
    rig.S().LancerDecoupe();
    ASSERT_EQ(rig.S().Outcome, CutOutcome::Stopped);
    int pumps = 0;
    rig.Person.OnPump = [&](test::ScriptedOperator&, int) {
        // The equality makes the call happen once although pumping goes on. The check on the Y
        // position below confirms that the wire had not yet reached rest when it was stopped.
        if (++pumps == 3000) rig.S().StopRetour();  // during the way back
    };
    rig.S().LancerRetour();
    EXPECT_EQ(rig.S().Outcome, CutOutcome::ReturnStopped);
    EXPECT_EQ(rig.Person.Messages.back().Number, Msg::Interrupted);
    EXPECT_FALSE(rig.Sim().HeatOn());
    EXPECT_NE(rig.Sim().Position()[1], 266 * 1600);
    // A stop request left standing would end the next run as soon as it was read.
    EXPECT_FALSE(rig.Person.StopRequested);
}

TEST_F(CuttingRunTest, AbandonAfterAStopLeavesTheWireColdAndForgetsTheCut) {
    rig.Prepare();
    StopMidRecord(rig, 25);
    rig.S().LancerDecoupe();
    ASSERT_EQ(rig.S().Outcome, CutOutcome::Stopped);
    rig.S().AnnulerReprise();
    EXPECT_EQ(rig.S().Outcome, CutOutcome::Abandoned);
    EXPECT_EQ(rig.Person.Messages.back().Number, Msg::Abandoned);
    EXPECT_FALSE(rig.Sim().HeatOn());
    EXPECT_FALSE(rig.S().StopPanelVisible);
    EXPECT_FALSE(rig.S().ValidationPanelVisible);
    EXPECT_TRUE(rig.S().Cut.Wire.Points.empty());
    EXPECT_EQ(rig.Sim().QueuedRecords(), 0u);
}

TEST_F(CuttingRunTest, MachineStopButtonInASegmentHandsOverLikeTheStopCommand) {
    rig.Prepare();
    rig.Person.OnPump = [&](test::ScriptedOperator& person, int) {
        if (IsCutReply(rig.M()) && rig.M().ReplyRecord() == 20) {
            // The button is pressed a tenth of a second later on the virtual clock, so the machine
            // stops by itself between two polls and the session learns of it from a reply. The
            // result must still be a stop that can be resumed, with the stop panel open.
            rig.Sim().PressStopButtonAt(rig.Clock.Now() + 0.1);
            person.OnPump = nullptr;
        }
    };
    rig.S().LancerDecoupe();
    EXPECT_EQ(rig.S().Outcome, CutOutcome::Stopped);
    EXPECT_TRUE(rig.S().StopPanelVisible);
    EXPECT_FALSE(rig.Sim().HeatOn());
}

TEST_F(CuttingRunTest, StopDuringTheWarmUpOrBeforeTheStartEndsWithMessage41) {
    rig.Prepare();
    rig.Person.OnPump = [&](test::ScriptedOperator& person, int) {
        // Record 1 is the dwell, so the wire has not moved along the path and there is nothing to
        // resume: no stop panel, and the duration text goes back to the planned one.
        if (IsCutReply(rig.M()) && rig.M().ReplyRecord() == 1) person.StopRequested = true;
    };
    rig.S().LancerDecoupe();
    EXPECT_EQ(rig.S().Outcome, CutOutcome::StoppedBeforeMotion);
    EXPECT_EQ(rig.Person.Messages.back().Number, Msg::StoppedBeforeMotion);
    EXPECT_FALSE(rig.Sim().HeatOn());
    EXPECT_FALSE(rig.S().StopPanelVisible);
    EXPECT_EQ(rig.Shown().DurationText, rig.S().DurationText);

    // Stop pressed while the queue is being loaded: no homing here, the first pump is after loading.
    CutRig r;
    UseAirfoil(r);
    r.Prepare();
    // Homing is done here beforehand. Otherwise its own pumps would take the stop request before
    // any queue was loaded.
    ASSERT_TRUE(EnsureInterpolatorReady(r.M()));
    r.Person.OnPump = [](test::ScriptedOperator& person, int) { person.StopRequested = true; };
    r.S().RunCut(false);
    EXPECT_EQ(r.S().Outcome, CutOutcome::StoppedBeforeMotion);
    EXPECT_EQ(r.Person.Messages.back().Number, Msg::StoppedBeforeMotion);
    EXPECT_EQ(r.Sim().QueuedRecords(), 0u);
    EXPECT_FALSE(r.S().StopPanelVisible);
}

TEST_F(CuttingRunTest, SwitchLoopsOpeningDuringTheCutEndItWithTheirMessage) {
    struct Case {
        SwitchId which;
        int message;
    };
    for (const Case c : {Case{SwitchId::LimitX, 27}, Case{SwitchId::HomeYLeft, 26}}) {
        SCOPED_TRACE(c.message);
        CutRig r;
        UseAirfoil(r);
        r.Prepare();
        // The loop opens at record 10, after the switch test at the start has passed, so it is the
        // polling during the cut that must notice it. Unlike a stop, this closes the validation
        // panel, and each switch group has its own message.
        r.Person.OnPump = [&r, c](test::ScriptedOperator& person, int) {
            if (IsCutReply(r.M()) && r.M().ReplyRecord() == 10) {
                r.Sim().SetSwitchFault(c.which, SwitchFault::StuckOpen);
                person.OnPump = nullptr;
            }
        };
        r.S().LancerDecoupe();
        EXPECT_EQ(r.S().Outcome, CutOutcome::Fault);
        EXPECT_EQ(r.Person.Messages.back().Number, c.message);
        EXPECT_EQ(r.Person.Messages.back().Icon, MessageIcon::Error);
        EXPECT_FALSE(r.Sim().HeatOn());
        EXPECT_FALSE(r.S().ValidationPanelVisible);
    }
}

TEST_F(CuttingRunTest, FailedSwitchTestAtTheStartOfStreamingEndsTheRunOnce) {
    rig.Prepare();
    // Getting the machine ready first makes the switch test of the streaming the one that fails,
    // not the homing. RunCut is then called directly, without the launch steps around it.
    ASSERT_TRUE(EnsureInterpolatorReady(rig.M()));
    rig.S().SetCutPanelMode(1);
    rig.Sim().SetSwitchesActive(false);
    rig.S().RunCut(false);
    EXPECT_EQ(rig.S().Outcome, CutOutcome::SwitchTestFailed);
    EXPECT_EQ(Count(rig.Person.Numbers(), Msg::SwitchesInactive), 1);
    EXPECT_FALSE(rig.Shown().Running);

    rig.Sim().SetSwitchesActive(true);
    rig.Sim().SetSwitchFault(SwitchId::LimitYLeft, SwitchFault::StuckOpen);
    rig.S().RunCut(false);
    EXPECT_EQ(rig.S().Outcome, CutOutcome::SwitchTestFailed);
    // The person's messages pile up over both runs, so each failure is counted by its own number.
    // A count of 2 would mean the same failure was reported twice.
    EXPECT_EQ(Count(rig.Person.Numbers(), Msg::SwitchOpenAtStart), 1);
}

TEST_F(CuttingRunTest, LostLinkDuringTheCutEndsItWithinTheBound) {
    rig.Prepare();
    double unplugged = -1.0;
    rig.Person.OnPump = [&](test::ScriptedOperator& person, int) {
        if (IsCutReply(rig.M()) && rig.M().ReplyRecord() == 15) {
            rig.Sim().Unplug();
            unplugged = rig.Clock.Now();
            person.OnPump = nullptr;
        }
    };
    rig.S().LancerDecoupe();
    EXPECT_EQ(rig.S().Outcome, CutOutcome::LinkLost);
    // With the link gone the command to cut the heat cannot get through, so the person has to be
    // told, and told once. The interpolator also stops counting as ready.
    EXPECT_EQ(Count(rig.Person.Numbers(), Msg::HeatNotSwitchedOff), 1);
    EXPECT_FALSE(rig.App.InterpolatorReady);
    EXPECT_FALSE(rig.Shown().Running);
    // Measured on the virtual clock, so the three seconds are machine time and do not depend on
    // how fast the test runs.
    EXPECT_LT(rig.Clock.Now() - unplugged, 3.0);
}

TEST_F(CuttingRunTest, LostLinkDuringTheReturnEndsIt) {
    rig.Prepare();
    StopMidRecord(rig, 30);
    rig.S().LancerDecoupe();
    ASSERT_EQ(rig.S().Outcome, CutOutcome::Stopped);
    // Unplugs at the first pump of the return; the later calls change nothing, so the hook is left
    // in place.
    rig.Person.OnPump = [&](test::ScriptedOperator&, int) { rig.Sim().Unplug(); };
    const double start = rig.Clock.Now();
    rig.S().LancerRetour();
    EXPECT_EQ(rig.S().Outcome, CutOutcome::LinkLost);
    EXPECT_EQ(Count(rig.Person.Numbers(), Msg::HeatNotSwitchedOff), 1);
    EXPECT_FALSE(rig.S().StopPanelVisible);
    EXPECT_LT(rig.Clock.Now() - start, 3.0);
}

TEST_F(CuttingRunTest, HeatChangedDuringTheCutIsSentOnceAndConfirmed) {
    rig.Prepare();
    rig.Sim().KeepPacketLog(true);
    rig.Person.OnPump = [&](test::ScriptedOperator& person, int) {
        if (IsCutReply(rig.M()) && rig.M().ReplyRecord() == 12) {
            rig.S().HeatDuringCutChanged(80);
            person.OnPump = nullptr;
        }
    };
    rig.S().LancerDecoupe();
    EXPECT_EQ(rig.S().Outcome, CutOutcome::Completed);
    EXPECT_EQ(rig.App.CutHeat, 80.0f);
    const uint8_t output = HeatOutput(rig.M().Type, 80.0);
    int sent = 0;
    // The filter keeps only power packets carrying the new output value, so the switch-on at the
    // first heat is not counted. Polling goes on long after the change, and a value sent again
    // with each poll would push the count above one.
    for (const CommandBuffer& p : rig.Sim().PacketLog())
        if (p[1] == CmdPower && p[2] == 1 && p[3] == output) ++sent;
    EXPECT_EQ(sent, 1);
    const auto trace = LastCutTrace(rig.Sim());
    EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [&](const TracePoint& t) { return t.Output == output; }));
    EXPECT_FALSE(rig.Sim().HeatOn());  // switched off at the end all the same
}

TEST_F(CuttingRunTest, NothingToCutIsRefusedWithMessage37) {
    struct Case {
        std::vector<Sequence> sequences;
        std::vector<int> messages;
    };
    Sequence dot;
    dot.Points = {MakePoint(50, 50)};
    Sequence outside;
    outside.Points = {MakePoint(-50, 50), MakePoint(-20, 80), MakePoint(-50, 100)};
    // No sequence and a single point both give no segment to cut. The third shape has all its X
    // values below zero, so it lies wholly off the table: 17 is shown first, then 37 because
    // nothing is left. The order of the messages is checked too.
    const Case cases[] = {{{}, {37}}, {{dot}, {37}}, {{outside}, {17, 37}}};
    for (const Case& c : cases) {
        CutRig r;
        r.App.CurrentProject.ProjectSequences = c.sequences;
        r.Prepare();
        EXPECT_EQ(r.Person.Numbers(), c.messages);
        EXPECT_FALSE(r.S().ValidationPanelVisible);
        EXPECT_EQ(r.S().Outcome, CutOutcome::Refused);
    }
}

TEST_F(CuttingRunTest, FailedOffsetFallsBackToNoOffset) {
    Sequence close;
    // The first two points are about 0.006 mm apart, too close to give the offset a direction,
    // although the plain cut accepts them.
    close.Points = {MakePoint(50, 50), MakePoint(50.005f, 50.004f), MakePoint(80, 90)};
    rig.App.CurrentProject.ProjectSequences = {close};
    rig.Prepare();
    ASSERT_TRUE(rig.S().ValidationPanelVisible);
    const auto wire = PlannedSteps(rig, rig.S().Cut.Wire);
    rig.S().OffsetClicked(false, 3);
    EXPECT_EQ(rig.Person.Messages.back().Number, Msg::CoincidentPoints);
    // Button 2 is the zero offset. The wire must be exactly the one from before the click, so the
    // panel still describes a cut that can be launched.
    EXPECT_EQ(rig.S().NormalOffsetIndex, 2);
    EXPECT_TRUE(rig.S().OffsetIsZero());
    EXPECT_EQ(PlannedSteps(rig, rig.S().Cut.Wire), wire);
    EXPECT_GT(rig.S().MotionSeconds, 0.0f);
}

TEST_F(CuttingRunTest, OffsetButtonsRebuildTheWireOnlyInTheirModeWithThePanelShown) {
    rig.S().SelectTab(1);
    rig.S().OffsetClicked(false, 3);  // panel hidden: nothing is built
    EXPECT_TRUE(rig.S().Cut.Wire.Points.empty());

    rig.S().Decouper();
    // Button 2 is selected because this rig sets no kerf and the project holds no offset; a kerf
    // of 0.8 mm would select button 3.
    EXPECT_EQ(rig.S().NormalOffsetIndex, 2);  // every cut starts without offset
    const Sequence path = rig.S().Cut.Path;
    rig.S().OffsetClicked(true, 7);  // the Expert group in Normal mode: only its caption
    EXPECT_EQ(rig.Shown().ExpertOffsetText, "+0.55mm (S=1.1mm)");
    // The entry has three points and its last one is also the first of the path, so Wire.Points[2]
    // is where the path begins. An equal X shows that the Expert click did not shift the wire. The
    // S in the caption is twice the offset: 2 x 0.55 = 1.1 mm.
    EXPECT_EQ(rig.S().Cut.Wire.Points[2].X, path.Points[0].X);

    rig.S().OffsetClicked(false, 1);
    EXPECT_FALSE(rig.S().OffsetIsZero());
    EXPECT_NE(rig.S().Cut.Wire.Points[2].Y, path.Points[0].Y);
    // Entry, path and exit share a point at each of the two joints, and the wire holds it once: 3
    // + 60 + 3 points make a wire of 64.
    EXPECT_EQ(rig.S().Cut.Wire.Points.size(),
              rig.S().Cut.OffsetEntry.Points.size() + rig.S().Cut.OffsetPath.Points.size() +
                  rig.S().Cut.OffsetExit.Points.size() - 2);
    // The offset path is drawn in orange while the panel shows it.
    EXPECT_FALSE(rig.View.WithPen(cutcolours::Offset).empty());

    rig.S().AnnulerDecoupe();
    EXPECT_TRUE(rig.S().OffsetIsZero());
    EXPECT_TRUE(rig.S().Cut.Wire.Points.empty());
    EXPECT_TRUE(rig.View.WithPen(cutcolours::Offset).empty());
}

TEST_F(CuttingRunTest, OffsetOnAPathThatTurnsBackStaysBesideThePath) {
    // A spur cut out and back along one line, then on along the block.
    for (const auto& [x, y] : {std::pair{100.0f, 53.0f}, std::pair{130.0f, 92.0f}}) {
        SCOPED_TRACE(testing::Message() << "spur to (" << x << ", " << y << ")");
        CutRig r;
        Sequence spur;
        // At the tip of the spur the path turns by 180 degrees. The two offset lines there are
        // parallel and never meet, so the corner cannot be found as their intersection and needs a
        // case of its own. The two directions try this with different slopes.
        spur.Points = {MakePoint(40, 40), MakePoint(x, y), MakePoint(40, 40), MakePoint(40, 120), MakePoint(120, 120)};
        RecomputeBounds(spur);
        r.App.CurrentProject.ProjectSequences = {spur};
        r.Prepare();
        ASSERT_TRUE(r.S().ValidationPanelVisible);
        const float plainSeconds = r.S().MotionSeconds;
        ASSERT_EQ(r.S().Cut.Path.Points.size(), 5u);
        for (const int button : {1, 3}) {  // -0.5 mm and +0.5 mm
            SCOPED_TRACE(button);
            // Cleared before each click so that the check covers this offset alone.
            r.Person.Messages.clear();
            r.S().OffsetClicked(false, button);
            EXPECT_TRUE(r.Person.Numbers().empty()) << "no truncation, no failure";
            const Sequence& shifted = r.S().Cut.OffsetPath;
            // One offset point for each path point: the turning tip is neither dropped nor split
            // in two.
            ASSERT_EQ(shifted.Points.size(), 5u);
            // Within a few millimetres of the path (the mitre of an acute corner
            // reaches a little further than the offset), far from the travel's edges.
            for (const SequencePoint& p : shifted.Points) {
                EXPECT_EQ(p.LimitCode, 0);
                EXPECT_TRUE(p.X >= spur.MinX - 5 && p.X <= spur.MaxX + 5 && p.Y >= spur.MinY - 5 &&
                            p.Y <= spur.MaxY + 5)
                    << p.X << ", " << p.Y;
            }
            // Half a millimetre aside costs well under a second at 4 mm/s.
            EXPECT_LT(r.S().MotionSeconds, plainSeconds + 1.0f);
        }
    }
}

TEST_F(CuttingRunTest, ChangedMaterialValuesAreOfferedForStorageBeforeTheCut) {
    test::ProgramFolder folder;
    folder.WriteSettings("[Matiere_Reglage par defaut]\r\nChauffeDecoupe=65\r\nVitesseDecoupe=4.0\r\n");
    // The stored values equal the rig's own heat of 65 and speed of 4, so raising the heat to 72
    // afterwards is the only difference that can bring up the box.
    MaterialDatabase materials(folder.Settings());
    rig.App.CurrentMaterialName = DefaultMaterialName;
    materials.LoadMaterials(rig.App);
    rig.S().SetMaterials(&materials);
    rig.App.CutHeat = 72.0f;
    rig.Person.OnMessage = [](test::ScriptedOperator&, const MessageRequest& box) {
        return box.Number == Msg::MaterialChanged ? MessageAnswer::Cancel : MessageAnswer::Ok;
    };
    rig.Prepare();
    EXPECT_EQ(rig.Person.Numbers(), std::vector<int>{Msg::MaterialChanged});
    EXPECT_FALSE(rig.S().ValidationPanelVisible);

    rig.Person.OnMessage = nullptr;  // Yes
    // The refusal left the changed heat in place, so asking again brings the question back. This
    // time the answer stores 72 and the cut goes on to its panel.
    rig.S().Decouper();
    EXPECT_TRUE(rig.S().ValidationPanelVisible);
    EXPECT_EQ(folder.Settings().ReadSetting("Matiere_Reglage par defaut", "ChauffeDecoupe", ""), "72");
}

TEST_F(CuttingRunTest, AnimationPlaysEveryTwoMillimetresAndRestoresTheControls) {
    rig.S().SelectTab(1);
    rig.S().AnimationClicked();
    ASSERT_TRUE(rig.S().AnimationPlaying);
    EXPECT_TRUE(rig.Shown().AnimationRunning);
    const size_t frames = rig.S().AnimationPoints.size();
    EXPECT_GT(frames, 100u);
    // Starts at 1 because the tick that returns false shows a frame too but is not counted by the
    // loop. With 3 frames the calls return true, true, false, and the count is 1 + 2 = 3.
    size_t ticks = 1;
    while (rig.S().AnimationTick()) ++ticks;
    EXPECT_EQ(ticks, frames);
    EXPECT_FALSE(rig.S().AnimationPlaying);
    EXPECT_FALSE(rig.Shown().AnimationRunning);

    // A second click stops it at once.
    rig.S().AnimationClicked();
    rig.S().AnimationTick();
    rig.S().AnimationClicked();
    EXPECT_FALSE(rig.S().AnimationPlaying);
    EXPECT_FALSE(rig.Shown().AnimationRunning);
    EXPECT_TRUE(rig.S().BlinkTick());
    EXPECT_FALSE(rig.S().BlinkTick());
}

TEST_F(CuttingRunTest, EntryAndExitChoicesRedrawOnlyOnTheCutTab) {
    // Away from the cut tab nothing is built, but the choice is kept: the entry appears with its
    // three points as soon as the tab is opened.
    rig.S().EntryExitClicked(1, 1);
    EXPECT_TRUE(rig.S().Cut.Entry.Points.empty());
    rig.S().SelectTab(1);
    ASSERT_EQ(rig.S().Cut.Entry.Points.size(), 3u);
    // The middle point lies at 266 mm, the height of the rest position, so this entry travels
    // across at the top before coming down to the piece.
    EXPECT_EQ(rig.S().Cut.Entry.Points[1].Y, 266.0f);
    rig.S().EntryExitClicked(2, 0);
    EXPECT_EQ(rig.S().Cut.Entry.Points.size(), 4u);
    EXPECT_EQ(rig.S().Cut.Exit.Points.size(), 3u);
    EXPECT_EQ(rig.App.CurrentProject.EntryType, 2);
}

} // namespace
} // namespace plz
