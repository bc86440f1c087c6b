/*
 * Plans star-shaped cuts into records with PrepareCutBursts, then streams them to a simulated
 * machine that runs on a virtual clock. The planner leaves both the records and the step path in
 * the MachineContext, so the wire must be placed at the path's start before streaming. The tests
 * compare the simulator's trace or final position with that step path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "SimulatedMachine.h"
#include "machine/interpolator/Moves.h"

namespace plz {
namespace {

// A star-shaped outline of n points, its first segment a rapid move.
std::vector<SequencePoint> Star(int n, float speed, double inner) {
    std::vector<SequencePoint> points;
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 closes the outline when n is odd: with n = 11, i = 10 gives a full
        // turn and the outer radius, the same place as point 0.
        const double a = 2.0 * std::numbers::pi * i / (n - 1);
        const double r = (i % 2 == 0) ? 100.0 : inner;
        SequencePoint p;
        p.X = static_cast<float>(150.0 + r * std::cos(a));
        p.Y = static_cast<float>(130.0 + r * std::sin(a));
        p.Speed = speed;
        points.push_back(p);
    }
    points[0].RapidMove = 1;
    return points;
}

// Loads what fits, starts the queue, feeds the rest as room appears, then
// polls until the motion is over.
void Stream(MachineContext& m, const std::vector<MoveRecord>& records) {
    SendShortCommand(m, CmdBuffer, QueueEmpty, 0);
    SendShortCommand(m, CmdBuffer, QueueOpen, 0);
    size_t i = 0;
    while (i < records.size() && SendRecord(m, records[i]) == LinkDone && m.Buffer[2] == 1) ++i;
    SendShortCommand(m, CmdBuffer, QueueStart, 0);
    while (i < records.size()) {
        SendRecord(m, records[i]);
        // Motion that ends with records still unsent means the queue was not fed to the end.
        ASSERT_FALSE(m.Buffer[12] & MotionOver);
        if (m.Buffer[2] == 1) ++i;
    }
    do {
        SendShortCommand(m, CmdInformation, 0, 0);
    } while (!(m.Buffer[12] & MotionOver));
}

TEST(CutQueue, TheWireFollowsThePlannedPathToTheStep) {
    test::SimRig rig;
    MachineContext& m = rig.M();
    // Far fewer places than records, so Stream has to feed most of them while the wire moves.
    rig.Machine->SetQueueCapacity(8);
    const auto wire = Star(301, 4.0f, 95.0);
    const float seconds = PrepareCutBursts(m, wire, 2, 60);
    ASSERT_GT(seconds, 0.0f);
    rig.Machine->SetWirePosition(m.StepPath[1].X, m.StepPath[1].Y);

    const double start = rig.Clock.Now();
    Stream(m, m.BurstRecords);
    EXPECT_EQ(m.Buffer[12], MotionOver | MotionRanToEnd);
    EXPECT_NEAR(rig.Clock.Now() - start, 2.0 + seconds, 0.05);

    // Record number r >= 2 is segment r - 1, which ends at step point r.
    const auto& trace = rig.Machine->Trace();
    int checked = 0;
    for (const TracePoint& t : trace) {
        if (t.What != TracePoint::RecordEnd || t.Record < 2 || t.Flags == RecordEnd) continue;
        const StepPoint& p = m.StepPath[static_cast<size_t>(t.Record)];
        EXPECT_EQ(t.Position[0], p.X) << "record " << t.Record;
        EXPECT_EQ(t.Position[1], p.Y) << "record " << t.Record;
        EXPECT_EQ(t.Position[3], p.Y);
        EXPECT_TRUE(t.HeatOn);
        EXPECT_EQ(t.Output, HeatOutput(m.Type, 60));
        ++checked;
    }
    // 301 points make 300 segments, records 2 to 301; without this count an empty trace would
    // pass.
    EXPECT_EQ(checked, 300);
    EXPECT_FALSE(rig.Machine->HeatOn());
}

TEST(CutQueue, ATwentyMinuteCutRunsOnTheVirtualClock) {
    test::SimRig rig;
    MachineContext& m = rig.M();
    const auto wire = Star(2001, 1.75f, 99.0);  // about 2.1 m at 1.75 mm/s
    const float seconds = PrepareCutBursts(m, wire, 2, 60);
    // Alternating radii of 100 and 99 make each segment about 1.05 mm, so 2000 of them take about
    // 1197 s.
    ASSERT_GT(seconds, 1150.0f);
    ASSERT_LT(seconds, 1250.0f);
    rig.Machine->SetWirePosition(m.StepPath[1].X, m.StepPath[1].Y);
    Stream(m, m.BurstRecords);
    EXPECT_EQ(m.Buffer[12], MotionOver | MotionRanToEnd);
    EXPECT_EQ(rig.Machine->Position()[0], m.StepPath.back().X);
    EXPECT_EQ(rig.Machine->Position()[1], m.StepPath.back().Y);
}

TEST(CutQueue, AFailedPlanLeavesNothingToStream) {
    test::SimRig rig;
    MachineContext& m = rig.M();
    // A good plan first, so that the failed one has records and a path to clear.
    ASSERT_GT(PrepareCutBursts(m, Star(11, 4.0f, 60.0), 2, 60), 0.0f);
    auto bad = Star(11, 4.0f, 60.0);
    bad[5].Speed = 0.0f;
    EXPECT_EQ(PrepareCutBursts(m, bad, 2, 60), -1.0f);
    EXPECT_TRUE(m.BurstRecords.empty());
    EXPECT_TRUE(m.StepPath.empty());
}

} // namespace
} // namespace plz
