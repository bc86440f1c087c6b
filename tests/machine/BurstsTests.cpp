/*
 * Pins down, in exact numbers, how moves given in steps and speeds become timed records for the
 * interpolator. A machine type and a ramp table, both filled in beforehand, go into
 * CalculSalveData, which plans one MoveRecord with its ticks, channel counts, direction flags and
 * ramp indices. PrepareCutBursts converts a path in millimetres to steps and strings together a
 * dwell, one record per segment and an end record. The figures for the V12 type rest on 1600 steps
 * per mm, counts of twice the steps and 50000 ticks per second.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "machine/interpolator/Bursts.h"
#include "machine/interpolator/Packets.h"

namespace plz {
namespace {

struct Planning : ::testing::Test {
    MachineType type;
    RampTable ramp;
    void SetUp() override {
        LoadMachineType(MachineTypeV12, type);
        BuildRampTable(ramp);
    }
};

// Higher indices mean shorter intervals. From index 128 up the values fit 600 / k scaled by 255 /
// index and cut to a whole number: for k = 5 and index 159, 120 x 255 / 159 = 192.45 gives 192.
// Index 1 does not follow this: the scaling would give 30600, not 20886.
TEST_F(Planning, RampTableValues) {
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(ramp(k, 0), 65535.0f);
    EXPECT_EQ(ramp(5, 1), 20886.0f);
    EXPECT_EQ(ramp(5, 128), 239.0f);
    EXPECT_EQ(ramp(5, 159), 192.0f);
    EXPECT_EQ(ramp(5, 254), 120.0f);
    EXPECT_EQ(ramp(5, 255), 120.0f);
    EXPECT_EQ(ramp(1, 255), 600.0f);
}

// The three speeds are those at the start, along the move and at the end; equal ones need no ramp.
// 1600 steps are 1 mm, which at 5 mm/s take 0.2 s, or 10000 ticks. Flags 15 sets all four
// direction bits, so a channel that stands still counts as forwards.
TEST_F(Planning, SteadyMoveIsNotRamped) {
    const MoveRecord r = CalculSalveData(type, ramp, 5, 5, 5, 1600, 0, 1600, 0);
    EXPECT_EQ(r.Status, RecordPlanned);
    EXPECT_EQ(r.Flags, 15);
    EXPECT_EQ(r.Ticks, 10000);
    EXPECT_EQ(r.Counts, (std::array<int64_t, 5>{3200, 0, 3200, 0, 0}));
    EXPECT_EQ(r.RampStart, 0);
    EXPECT_EQ(r.RampEnd, 0);
    EXPECT_EQ(r.DecelTick, 0);
    EXPECT_FLOAT_EQ(r.Duration, 0.2f);
}

// 10 mm at 8 mm/s take 1.25 s, or 62500 ticks; Duration is longer because it includes the ramps.
// Flag 32 marks the ramp. Its index is the share of the cruise speed: 5 / 8 x 255 = 159.4, cut to
// 159. Slowing down starts at 62500 - 21241.67 = 41258.33, rounded up to 41259.
TEST_F(Planning, RapidMoveBetweenSlowerPointsIsRamped) {
    const MoveRecord r = CalculSalveData(type, ramp, 5, 8, 5, 16000, 0, 16000, 0);
    EXPECT_EQ(r.Flags, 47);
    EXPECT_EQ(r.Ticks, 62500);
    EXPECT_EQ(r.RampStart, 159);
    EXPECT_EQ(r.RampEnd, 159);
    EXPECT_EQ(r.DecelTick, 41259);
    EXPECT_NEAR(r.Duration, 1.4489, 1e-4);
    int last = 0;
    double decel = 0;
    RampedDuration(ramp, 5, 7, 50000, 62500, 159, 159, &last, &decel);
    EXPECT_EQ(last, 255);
    EXPECT_NEAR(decel, 21241.67, 0.01);
}

// The counts carry no sign; direction lives in the flags alone. The diagonal is 14.142 mm, which
// at 8 mm/s makes 88388.35 ticks, rounded up to 88389.
TEST_F(Planning, BackwardsMoveHasNoDirectionBits) {
    const MoveRecord r = CalculSalveData(type, ramp, 4, 8, 4, -16000, -16000, -16000, -16000);
    EXPECT_EQ(r.Flags, 32);
    EXPECT_EQ(r.Ticks, 88389);
    EXPECT_EQ(r.Counts[0], 32000);
}

TEST_F(Planning, ShortRampedMoveLeavesTheAccumulationEarly) {
    // 0.1 mm at 8 mm/s from rest: the ramps alone would take longer than the move.
    const MoveRecord r = CalculSalveData(type, ramp, 1, 8, 1, 160, 0, 160, 0);
    // The last index reached stays under 255, so full speed is never attained, yet the
    // slowing-down tick must still fall inside the move's 625 ticks.
    int last = 0;
    RampedDuration(ramp, 5, 7, 50000, r.Ticks, r.RampStart, r.RampEnd, &last);
    EXPECT_LT(last, 255);
    EXPECT_GT(r.DecelTick, 0);
    EXPECT_LE(r.DecelTick, r.Ticks);
}

TEST_F(Planning, ZeroLengthMove) {
    const MoveRecord r = CalculSalveData(type, ramp, 4, 4, 4, 0, 0, 0, 0);
    EXPECT_EQ(r.Ticks, 0);
    EXPECT_EQ(r.Duration, 0.0f);
    EXPECT_EQ(r.Flags, 15);
}

// 6000 mm on each axis make a diagonal of 8485.28 mm, so a very long jog at 4 mm/s still fits in
// the tick count.
TEST_F(Planning, JogBurstAlongTheDiagonal) {
    const MoveRecord r = CalculSalveData(type, ramp, 4, 4, 4, 9600000, 9600000, 9600000, 9600000);
    EXPECT_EQ(r.Flags, 15);
    EXPECT_EQ(r.Counts[0], 19200000);
    EXPECT_EQ(r.Ticks, 106066018);
}

TEST_F(Planning, RefusedInputsLeaveAnEmptyRecord) {
    MachineType badClock = type;
    badClock.ClockHz = 25000;
    EXPECT_EQ(CalculSalveData(badClock, ramp, 4, 4, 4, 100, 0, 100, 0).Status, RecordBadClock);
    MachineType badRamp = type;
    badRamp.RampExponent = 16;
    EXPECT_EQ(CalculSalveData(badRamp, ramp, 4, 4, 4, 100, 0, 100, 0).Status, RecordBadRampExponent);
    // NaN compares false with every number, so a plain "speed <= 0" test would let it through; it
    // has to be refused like zero and negative speeds.
    for (float bad : {0.0f, -1.0f, NAN}) {
        const MoveRecord r = CalculSalveData(type, ramp, 4, bad, 4, 100, 0, 100, 0);
        EXPECT_EQ(r.Status, RecordBadSpeed);
        EXPECT_EQ(r.Ticks, 0);
        EXPECT_EQ(r.Flags, 0);
    }
}

// 60000 s at 50000 ticks per second make 3,000,000,000, above the signed 32-bit limit of
// 2,147,483,647.
TEST_F(Planning, TooManyTicksIsACalculationError) {
    // 6000 mm at 0.1 mm/s: more ticks than a 32-bit count holds.
    const MoveRecord r = CalculSalveData(type, ramp, 0.1f, 0.1f, 0.1f, 9600000, 0, 9600000, 0);
    EXPECT_EQ(r.Status, RecordCalculationError);
    EXPECT_EQ(r.Flags, 15);  // computed before the error
    EXPECT_EQ(r.Ticks, 0);
}

// Multi-byte fields are little-endian: flags in byte 0, ticks from 1, five counts of four bytes
// from 5, the two ramp indices in 25 and 26, the slowing-down tick from 27. The third channel runs
// backwards here, yet its count is written as positive 32000.
TEST_F(Planning, WireBytesLayout) {
    const MoveRecord r = CalculSalveData(type, ramp, 5, 8, 5, 16000, 0, -16000, 0);
    const auto b = r.WireBytes();
    EXPECT_EQ(b[0], r.Flags);
    EXPECT_EQ(FromLe4(b[1], b[2], b[3], b[4]), 62500);
    EXPECT_EQ(FromLe4(b[5], b[6], b[7], b[8]), 32000);
    EXPECT_EQ(FromLe4(b[13], b[14], b[15], b[16]), 32000);
    EXPECT_EQ(FromLe4(b[21], b[22], b[23], b[24]), 0);
    EXPECT_EQ(b[25], 159);
    EXPECT_EQ(b[26], 159);
    EXPECT_EQ(FromLe4(b[27], b[28], b[29], b[30]), 41259);
    const MoveRecord back = MoveRecord::FromWireBytes(b.data());
    EXPECT_EQ(back.Ticks, r.Ticks);
    EXPECT_EQ(back.Counts, r.Counts);
    EXPECT_EQ(back.DecelTick, r.DecelTick);
    EXPECT_EQ(EndRecord().WireBytes()[0], 128);
}

TEST_F(Planning, WarmUpTime) {
    struct Case {
        double heat;
        int seconds;
    };
    // Each step includes its upper bound: 45 still gives 20 s, while 45.5 gives 25. Zero and
    // negative heat fall through to the longest time, 35 s.
    for (const Case& c : {Case{45, 20}, Case{45.5, 25}, Case{1, 20}, Case{60, 25}, Case{60.5, 28}, Case{70, 28},
                          Case{80, 30}, Case{81, 35}, Case{0, 35}, Case{-5, 35}, Case{100, 35}})
        EXPECT_EQ(WarmUpTime(MachineTypeV10, c.heat), c.seconds) << c.heat;
    for (double heat : {0.0, 45.0, 100.0}) EXPECT_EQ(WarmUpTime(MachineTypeV12, heat), 2);
}

TEST_F(Planning, HeatOutputAndDwell) {
    EXPECT_EQ(HeatOutput(type, 100), 178);
    MachineType v10;
    LoadMachineType(MachineTypeV10, v10);
    EXPECT_EQ(HeatOutput(v10, 100), 204);

    // Two seconds make 100000 ticks. Flag 64 comes on top of the 15 of a motionless move, and
    // RampStart carries the heat output instead of a ramp index. Duration stays zero, so the wait
    // does not count as cutting time.
    const MoveRecord dwell = DwellRecord(type, ramp, 4.0f, 2, 100);
    EXPECT_EQ(dwell.Flags, 79);
    EXPECT_EQ(dwell.Ticks, 100000);
    EXPECT_EQ(dwell.RampStart, 178);
    EXPECT_EQ(dwell.Counts, (std::array<int64_t, 5>{}));
    EXPECT_EQ(dwell.Duration, 0.0f);

    // A zero speed is refused even though nothing moves; the dwell flag is still set, so Status
    // has to be checked, not Flags.
    const MoveRecord still = DwellRecord(type, ramp, 0.0f, 2, 100);
    EXPECT_EQ(still.Status, RecordBadSpeed);
    EXPECT_EQ(still.Flags, 64);
}

std::vector<SequencePoint> Path(std::initializer_list<std::pair<float, float>> xy, float speed) {
    std::vector<SequencePoint> points;
    for (const auto& p : xy) {
        SequencePoint s;
        s.X = p.first;
        s.Y = p.second;
        s.Speed = speed;
        points.push_back(s);
    }
    return points;
}

// StepPath has one entry more than the wire, at the front: the wire's second point (10, 200) is
// found at index 2. The rapid mark on a point applies to the segment that leaves it.
TEST_F(Planning, CutBurstsForASquare) {
    auto wire = Path({{0, 266}, {10, 200}, {20, 200}, {20, 210}, {10, 200}}, 4.0f);
    wire[0].RapidMove = 1;
    const CutBursts b = PrepareCutBursts(type, ramp, wire, 2, 70, 4.0f);
    ASSERT_EQ(b.StepPath.size(), 6u);
    EXPECT_EQ(b.StepPath[0].X, 0);
    EXPECT_EQ(b.StepPath[0].Y, 425600);
    EXPECT_EQ(b.StepPath[2].X, 16000);
    EXPECT_EQ(b.StepPath[2].Y, 320000);
    ASSERT_EQ(b.BurstRecords.size(), 6u);  // dwell, 4 segments, end
    EXPECT_EQ(b.BurstRecords[0].Flags, 79);
    EXPECT_EQ(b.BurstRecords[0].RampStart, HeatOutput(type, 70));
    EXPECT_EQ(b.BurstRecords[5].Flags, RecordEnd);
    // The first segment is rapid: cruise at 8 mm/s between points at 4 mm/s.
    EXPECT_TRUE(b.BurstRecords[1].Flags & RecordRamped);
    EXPECT_EQ(b.BurstRecords[1].Counts[0], 32000);
    EXPECT_EQ(b.BurstRecords[1].Counts[1], 2 * 105600);
    EXPECT_EQ(b.BurstRecords[1].Flags & 15, 1 + 4);  // X up, Y down
    EXPECT_EQ(b.BurstRecords[2].Ticks, 125000);      // 10 mm at 4 mm/s
    // Seconds adds up the segments only, leaving out the dwell and the end record.
    float total = 0;
    for (size_t k = 1; k <= 4; ++k) total += b.BurstRecords[k].Duration;
    EXPECT_FLOAT_EQ(b.Seconds, total);
}

// A negative Seconds is the failure sign, for an empty path, a distance too long to count or a
// zero speed. Zero is a valid result, so callers must not treat it as failure.
TEST_F(Planning, CutBurstsFailWithoutAPlannableQueue) {
    EXPECT_EQ(PrepareCutBursts(type, ramp, {}, 2, 70, 4.0f).Seconds, -1.0f);
    EXPECT_EQ(PrepareCutBursts(type, ramp, Path({{0, 0}, {1e9f, 0}}, 4.0f), 2, 70, 4.0f).Seconds, -1.0f);
    EXPECT_EQ(PrepareCutBursts(type, ramp, Path({{0, 0}, {10, 0}}, 0.0f), 2, 70, 4.0f).Seconds, -1.0f);
    // One point: a dwell and the end record, nothing to move.
    const CutBursts one = PrepareCutBursts(type, ramp, Path({{5, 5}}, 4.0f), 2, 70, 4.0f);
    EXPECT_EQ(one.Seconds, 0.0f);
    EXPECT_EQ(one.BurstRecords.size(), 2u);
}

} // namespace
} // namespace plz

namespace plz {
namespace {

// A panel's queue: channels 1-2 follow the left tower and 3-4 the right,
// each record lasting its segment's time, which the longer tower takes at
// the record's speed.
TEST(PanelBursts, EachTowerOnItsChannelsEachSegmentInItsTime) {
    MachineType type;
    RampTable ramp;
    LoadMachineType(MachineTypeV12, type);
    BuildRampTable(ramp);
    auto points = [](std::initializer_list<std::pair<float, float>> xy) {
        std::vector<SequencePoint> out;
        for (const auto& [x, y] : xy) {
            SequencePoint p;
            p.X = x;
            p.Y = y;
            p.Speed = 4.0f;
            out.push_back(p);
        }
        return out;
    };
    const auto left = points({{0, 266}, {0, 200}, {40, 200}, {40, 230}, {0, 266}});
    const auto right = points({{0, 266}, {0, 210}, {20, 210}, {20, 225}, {0, 266}});
    // The same time on the three first segments, which then run at one speed
    // and need no ramp; the fourth twice as slow as its longer tower at 4 mm/s.
    const std::vector<double> seconds = {16.5, 10.0, 7.5, 2.0 * std::hypot(40.0, 36.0) / 4.0};
    const CutBursts b = PrepareCutBursts(type, ramp, left, 2, 70, 4.0f, right, seconds);
    ASSERT_GE(b.Seconds, 0.0f);
    ASSERT_EQ(b.BurstRecords.size(), left.size() + 1);
    for (size_t k = 1; k < left.size(); ++k) {
        SCOPED_TRACE("segment " + std::to_string(k - 1));
        const MoveRecord& r = b.BurstRecords[k];
        // Channel order: left X, left Y, right X, right Y. Record k covers the segment from point
        // k - 1 to point k, because record 0 is the dwell.
        const std::array<double, 4> mm = {left[k].X - left[k - 1].X, left[k].Y - left[k - 1].Y,
                                          right[k].X - right[k - 1].X, right[k].Y - right[k - 1].Y};
        for (size_t c = 0; c < 4; ++c) {
            EXPECT_EQ(r.Counts[c], 2 * std::llabs(type.MmToSteps(static_cast<int>(c) + 1, mm[c]))) << "channel " << c + 1;
            // Direction is checked only on channels that move; for the others the bit has no
            // effect on the path.
            if (mm[c] != 0.0) {
                EXPECT_EQ((r.Flags >> c) & 1u, mm[c] > 0.0 ? 1u : 0u) << "channel " << c + 1;
            }
        }
        // Without a ramp the time can be off only by the rounding to whole ticks, at most one
        // tick.
        if (!(r.Flags & RecordRamped)) {
            EXPECT_NEAR(r.Duration, seconds[k - 1], 1.0 / type.ClockHz);
        }
        // A change of speed ramps, as every record does, which takes a little longer.
        EXPECT_NEAR(r.Duration, seconds[k - 1], 0.05 * seconds[k - 1]);
    }
    EXPECT_FALSE(b.BurstRecords[2].Flags & RecordRamped);
    // The step path holds both towers.
    EXPECT_EQ(b.StepPath[3].X2, type.MmToSteps(3, 20));
    EXPECT_EQ(b.StepPath[3].Y2, type.MmToSteps(4, 210));

    // Lists that do not match the wire plan nothing.
    EXPECT_EQ(PrepareCutBursts(type, ramp, left, 2, 70, 4.0f, points({{0, 266}}), seconds).Seconds, -1.0f);
    // Four segments need four times; two are refused rather than filled in.
    EXPECT_EQ(PrepareCutBursts(type, ramp, left, 2, 70, 4.0f, right, {1.0, 2.0}).Seconds, -1.0f);
    // Without them, channels 3-4 repeat 1-2 as before.
    const CutBursts constant = PrepareCutBursts(type, ramp, left, 2, 70, 4.0f);
    for (size_t k = 1; k < left.size(); ++k) {
        EXPECT_EQ(constant.BurstRecords[k].Counts[2], constant.BurstRecords[k].Counts[0]);
        EXPECT_EQ(constant.BurstRecords[k].Counts[3], constant.BurstRecords[k].Counts[1]);
    }
}

} // namespace
} // namespace plz
