/*
 * Plans timed motor moves for a wire cut and packs them into fixed-size records. PrepareCutBursts
 * converts millimetre points to absolute motor steps, PlanPathRecords turns each pair of
 * neighbouring points into a record through CalculSalveData, and a heating dwell takes the first
 * slot and an end record the last. The ramp table must be built beforehand, as the planning of
 * speed changes searches it and sums over it. Failures travel in each record's Status, and a
 * negative total time reports them for the path.
 */
#include "machine/interpolator/Bursts.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Numbers.h"
#include "machine/interpolator/Packets.h"

namespace plz {

// Each row k belongs to a clock of k times 10000 Hz, and an entry is 6000000 divided by a rate
// that rises evenly with j. Entries therefore fall along a row: 65535 at j = 0 in each row, down
// to 600 at j = 255 for k = 1 and 120 for k = 5.
void BuildRampTable(RampTable& table) {
    for (int k = 1; k <= 5; ++k) {
        for (int j = 0; j <= 255; ++j) {
            const double frequency = (k * 10000.0 / 255.0) * j + (255.0 - j) * 6000000.0 / 16711425.0;
            table.at(k, j) = static_cast<float>(RoundHalfEven(6000000.0 / frequency));
        }
    }
}

// The fields sit back to back: flags at 0, ticks at 1, five counts from 5 to 24, the two ramp
// indices at 25 and 26, the deceleration tick at 27 to 30. Status and Duration are not sent.
// FromWireBytes uses the same offsets, so change both together.
std::array<uint8_t, MoveRecordWireSize> MoveRecord::WireBytes() const {
    std::array<uint8_t, MoveRecordWireSize> bytes{};
    bytes[0] = Flags;
    auto put = [&](size_t offset, int64_t value) {
        const auto b = Le4(value);
        for (size_t k = 0; k < 4; ++k) bytes[offset + k] = b[k];
    };
    put(1, Ticks);
    for (size_t c = 0; c < 5; ++c) put(5 + 4 * c, Counts[c]);
    bytes[25] = RampStart;
    bytes[26] = RampEnd;
    put(27, DecelTick);
    return bytes;
}

// Needs 31 readable bytes at b. Status and Duration are not among them and keep their defaults.
MoveRecord MoveRecord::FromWireBytes(const uint8_t* b) {
    MoveRecord r;
    auto get = [&](size_t offset) { return FromLe4(b[offset], b[offset + 1], b[offset + 2], b[offset + 3]); };
    r.Flags = b[0];
    r.Ticks = get(1);
    for (size_t c = 0; c < 5; ++c) r.Counts[c] = get(5 + 4 * c);
    r.RampStart = b[25];
    r.RampEnd = b[26];
    r.DecelTick = get(27);
    return r;
}

MoveRecord EndRecord() {
    MoveRecord r;
    r.Flags = RecordEnd;
    r.Status = RecordPlanned;
    return r;
}

namespace {

constexpr int64_t MaxWireValue = std::numeric_limits<int32_t>::max();

// Tested while the value is still a double, because casting one that is too large, or not a
// number, to an integer is undefined.
bool FitsWire(double value) { return std::isfinite(value) && value >= 0.0 && value <= static_cast<double>(MaxWireValue); }

// Compares all 256 entries of the row; on a tie the lower index wins, since only a strictly
// smaller distance replaces the best.
int NearestRampIndex(const RampTable& ramp, int k, double target) {
    int best = 0;
    double bestDistance = std::fabs(static_cast<double>(ramp(k, 0)) - target);
    for (int j = 1; j <= 255; ++j) {
        const double distance = std::fabs(static_cast<double>(ramp(k, j)) - target);
        if (distance < bestDistance) {
            best = j;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

// Walks up the ramp table from the lower of the two indices. An index lasts stepLength / 12000000
// seconds, and at its rate that makes stepLength / (2 * entry) ticks, which are summed apart for
// speeding up and slowing down. The walk ends when both sums together exceed the move's ticks, or
// at index 255. The result is the time in seconds of both ramps plus the cruise between them.
float RampedDuration(const RampTable& ramp, int k, int rampExponent, int32_t clockHz, int64_t ticks, int rampStart,
                     int rampEnd, int* lastIndex, double* decel) {
    const double stepLength = std::ldexp(1.0, rampExponent + 9);
    double accel = 0.0;
    double decelSum = 0.0;
    int i = std::min(rampStart, rampEnd);
    bool left = false;
    for (; i <= 254; ++i) {
        if (i >= rampStart) accel += stepLength / (2.0 * ramp(k, i));
        if (i >= rampEnd) decelSum += stepLength / (2.0 * ramp(k, i));
        if (accel + decelSum > static_cast<double>(ticks)) {
            left = true;
            break;
        }
    }
    if (!left) i = 255;
    if (lastIndex) *lastIndex = i;
    if (decel) *decel = decelSum;
    const float up = static_cast<float>((i - rampStart) * stepLength / 12000000.0);
    const float down = static_cast<float>((i - rampEnd) * stepLength / 12000000.0);
    // When the walk ended early the two sums have passed the tick count, so the remainder is
    // negative and the cruise is held at zero.
    const float cruise =
        static_cast<float>(std::max(0.0, (static_cast<double>(ticks) - accel - decelSum) / static_cast<double>(clockHz)));
    return up + down + cruise;
}

// Plans one straight move that enters at speed a, cruises at b and leaves at c, with signed steps
// for four channels. On a failure it returns early with the reason in Status, and the other fields
// may be only partly filled.
MoveRecord CalculSalveData(const MachineType& type, const RampTable& ramp, float a, float b, float c, int32_t s1,
                           int32_t s2, int32_t s3, int32_t s4) {
    MoveRecord r;
    const int32_t clock = type.ClockHz;
    // Only these clocks have a row in the ramp table; the division by 10000 below turns them into
    // rows 1 to 5.
    if (clock != 10000 && clock != 20000 && clock != 30000 && clock != 40000 && clock != 50000) {
        r.Status = RecordBadClock;
        return r;
    }
    if (type.RampExponent > 15) {
        r.Status = RecordBadRampExponent;
        return r;
    }
    // Written as negated comparisons so that NaN is refused along with zero and negative speeds.
    if (!(a > 0.0f) || !(b > 0.0f) || !(c > 0.0f)) {
        r.Status = RecordBadSpeed;
        return r;
    }
    const int k = clock / 10000;
    const std::array<int32_t, 4> steps = {s1, s2, s3, s4};
    std::array<double, 4> d{};
    for (size_t i = 0; i < 4; ++i) {
        if (type.MicrostepsPerRev[i] == 0) {
            r.Status = RecordCalculationError;
            return r;
        }
        d[i] = static_cast<double>(type.MmPerRev[i]) * steps[i] / type.MicrostepsPerRev[i];
    }
    uint8_t flags = 0;
    // Bits 0 to 3 give the direction of each channel; a channel that stands still counts as
    // positive.
    for (size_t i = 0; i < 4; ++i)
        if (steps[i] >= 0) flags = static_cast<uint8_t>(flags | (1u << i));
    const double up = static_cast<double>(b) / a;
    const double down = static_cast<double>(b) / c;
    // A ramp is needed only when the cruise is faster than the entry or the exit speed. Equal
    // speeds give a ratio of 1 and a plain move.
    const bool ramped = static_cast<float>(up) > 1.0f || static_cast<float>(down) > 1.0f;
    if (ramped) flags = static_cast<uint8_t>(flags | RecordRamped);
    r.Flags = flags;

    const double l12 = std::sqrt(d[0] * d[0] + d[1] * d[1]);
    const double l34 = std::sqrt(d[2] * d[2] + d[3] * d[3]);
    // Channels 1-2 and 3-4 are two separate paths, and the longer one sets the time for both. With
    // a clock of 10000, 5 mm at speed 2 takes 2.5 s, or 25000 ticks.
    const double length = (l34 / b >= l12 / b) ? l34 : l12;
    const double tickCount = static_cast<double>(CeilingOf(clock * (length / b)));
    if (!FitsWire(tickCount)) {
        r.Status = RecordCalculationError;
        return r;
    }
    r.Ticks = static_cast<int64_t>(tickCount);
    for (size_t i = 0; i < 4; ++i) {
        // Each step counts twice, so more than 1073741823 steps cannot be sent. Widening first
        // keeps the magnitude of the lowest int32 value representable.
        const int64_t count = 2 * std::llabs(static_cast<long long>(steps[i]));
        if (count > MaxWireValue) {
            r.Status = RecordCalculationError;
            return r;
        }
        r.Counts[i] = count;
    }
    r.Counts[4] = 0;

    if (!ramped) {
        r.Duration = static_cast<float>(static_cast<double>(r.Ticks) / clock);
    } else {
        // The table entry for full speed is 6000000 / clock, and a slower start scales it up. At
        // 10000 Hz, starting at half the cruise speed looks for 1200 and finds index 126 (entry
        // 1203). A side that needs no ramp looks for 600 or less and gets 255, which adds nothing
        // to the sums.
        const int start = NearestRampIndex(ramp, k, up * 6000000.0 / clock);
        const int end = NearestRampIndex(ramp, k, down * 6000000.0 / clock);
        r.RampStart = static_cast<uint8_t>(start);
        r.RampEnd = static_cast<uint8_t>(end);
        double decel = 0.0;
        r.Duration = RampedDuration(ramp, k, type.RampExponent, clock, r.Ticks, start, end, nullptr, &decel);
        // Slowing down begins this many ticks into the move: the total less the whole ticks of the
        // deceleration. The check below refuses a negative result.
        const double decelTick = static_cast<double>(r.Ticks) - std::floor(decel);
        if (!FitsWire(decelTick)) {
            r.Status = RecordCalculationError;
            return r;
        }
        r.DecelTick = static_cast<int64_t>(decelTick);
    }
    r.Status = RecordPlanned;
    return r;
}

// points must hold at least first + count entries. Record b covers the move from point first + b -
// 1 to the next one, so record 0 has no move and is left for the caller to fill. An end record is
// added, making count + 1.
std::vector<MoveRecord> PlanPathRecords(const MachineType& type, const RampTable& ramp,
                                        const std::vector<StepPoint>& points, size_t first, size_t count) {
    std::vector<MoveRecord> records(count);
    for (size_t b = 1; b < count; ++b) {
        const StepPoint& p = points[first + b - 1];
        const StepPoint& q = points[first + b];
        // Widened before subtracting, since the difference of two int32 positions can overflow.
        const std::array<int64_t, 4> d = {static_cast<int64_t>(q.X) - p.X, static_cast<int64_t>(q.Y) - p.Y,
                                          static_cast<int64_t>(q.X2) - p.X2, static_cast<int64_t>(q.Y2) - p.Y2};
        // A rapid move changes only the cruise speed; entry and exit keep the speeds of the two
        // points, so a faster rapid gets ramps.
        const float cruise = p.RapidMove ? type.RapidSpeed : p.Speed;
        const bool fits = std::all_of(d.begin(), d.end(), [](int64_t v) {
            return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
        });
        if (!fits) {
            // Only this record is marked as failed; planning goes on with the next one.
            records[b].Status = RecordCalculationError;
            continue;
        }
        records[b] = CalculSalveData(type, ramp, p.Speed, cruise, q.Speed, static_cast<int32_t>(d[0]),
                                     static_cast<int32_t>(d[1]), static_cast<int32_t>(d[2]), static_cast<int32_t>(d[3]));
    }
    records.push_back(EndRecord());
    return records;
}

// A move of zero steps at one constant speed supplies flags and status without a ramp. Ticks is
// then replaced by the waiting time, 200000 for 20 s at 10000 Hz, and RampStart carries the heat
// output instead of a ramp index. Duration was computed before that and does not include the wait.
MoveRecord DwellRecord(const MachineType& type, const RampTable& ramp, float cutSpeed, int16_t seconds,
                       int heatPercent) {
    MoveRecord r = CalculSalveData(type, ramp, cutSpeed, cutSpeed, cutSpeed, 0, 0, 0, 0);
    r.Flags = static_cast<uint8_t>(r.Flags | RecordDwell);
    r.Ticks = static_cast<int64_t>(seconds) * type.ClockHz;
    if (r.Ticks < 0) r.Ticks = 0;
    r.RampStart = HeatOutput(type, heatPercent & 0xFF);
    return r;
}

// Each band includes its upper end: 45 gives 20 and 45.5 gives 25. Zero, negative values and
// anything above 80 get 35.
int16_t WarmUpTime(std::string_view machineTypeName, double p) {
    if (machineTypeName == MachineTypeV12) return 2;
    if (p > 0 && p <= 45) return 20;
    if (p > 45 && p <= 60) return 25;
    if (p > 60 && p <= 70) return 28;
    if (p > 70 && p <= 80) return 30;
    return 35;
}

uint8_t HeatOutput(const MachineType& type, double heatPercent) { return HeatOutputOf(type, heatPercent); }

// The side with the longer path sets the speed: 30 mm and 40 mm in 10 s give 4. Without a positive
// time and length, or with a quotient that is not finite, the fallback is used.
float PanelSegmentSpeed(const SequencePoint& a, const SequencePoint& b, const SequencePoint& ra,
                        const SequencePoint& rb, double seconds, float fallback) {
    const double left = std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
    const double right = std::hypot(double(rb.X) - ra.X, double(rb.Y) - ra.Y);
    const double longer = std::max(left, right);
    if (!(seconds > 0.0) || !(longer > 0.0) || !std::isfinite(longer / seconds)) return fallback;
    return static_cast<float>(longer / seconds);
}

// An empty right path means both ends of the wire follow the same points. Inputs that cannot be
// converted return early without any records, so callers should check BurstRecords before using
// the result.
CutBursts PrepareCutBursts(const MachineType& type, const RampTable& ramp, const std::vector<SequencePoint>& wire,
                           int16_t warmUpSeconds, int heatPercent, float cutSpeed,
                           const std::vector<SequencePoint>& right, const std::vector<double>& seconds) {
    CutBursts out;
    const size_t n = wire.size();
    if (n == 0) return out;
    const bool panel = !right.empty();
    // n points enclose n - 1 segments, and each needs its own time.
    if (panel && (right.size() != n || seconds.size() + 1 != n)) return out;
    out.StepPath.resize(n + 1);
    for (size_t axis = 0; axis < 4; ++axis)
        if (type.MmPerRev[axis] == 0.0f && (axis < 2 || panel)) return out;
    const double limit = static_cast<double>(std::numeric_limits<int32_t>::max());
    auto toSteps = [&](double mm, size_t axis) {
        // Millimetres to steps: with 2.5 mm and 400 microsteps per revolution, 5 mm is 800 steps.
        // Absolute positions are converted and then rounded, so rounding errors do not add up
        // along the path.
        return mm * type.MicrostepsPerRev[axis] / static_cast<double>(type.MmPerRev[axis]);
    };
    auto fits = [limit](double steps) { return std::isfinite(steps) && std::fabs(steps) <= limit; };
    auto rounded = [](double steps) { return static_cast<int32_t>(RoundHalfEven(steps)); };
    const double restY = toSteps(type.TravelY, 1);
    const double restY2 = panel ? toSteps(type.TravelY, 3) : restY;
    if (!fits(restY) || !fits(restY2)) return out;
    // The rest position takes index 0 and moves the wire points to 1 to n. Planning starts at
    // index 1, so no record covers the way from here to the first point.
    out.StepPath[0] = StepPoint{0, rounded(restY), 0.0f, false, 0, rounded(restY2)};
    for (size_t i = 1; i <= n; ++i) {
        const SequencePoint& p = wire[i - 1];
        const double x = toSteps(p.X, 0);
        const double y = toSteps(p.Y, 1);
        // A constant section repeats channels 1-2 on 3-4 step for step.
        const double x2 = panel ? toSteps(right[i - 1].X, 2) : x;
        const double y2 = panel ? toSteps(right[i - 1].Y, 3) : y;
        if (!fits(x) || !fits(y) || !fits(x2) || !fits(y2)) {
            out.StepPath.clear();
            return out;
        }
        float speed = p.Speed;
        if (panel) {
            // Each segment at the speed that keeps its time; the last point
            // (which starts none) keeps the last segment's, so nothing ramps there.
            const size_t s = std::min(i - 1, n >= 2 ? n - 2 : 0);
            speed = n >= 2 ? PanelSegmentSpeed(wire[s], wire[s + 1], right[s], right[s + 1], seconds[s], cutSpeed)
                           : cutSpeed;
        }
        out.StepPath[i] = StepPoint{rounded(x), rounded(y), speed, p.RapidMove != 0, rounded(x2), rounded(y2)};
    }
    out.BurstRecords = PlanPathRecords(type, ramp, out.StepPath, 1, n);
    // Slot 0 was left without a move by PlanPathRecords and now holds the warm-up wait.
    out.BurstRecords[0] = DwellRecord(type, ramp, cutSpeed, warmUpSeconds, heatPercent);
    float total = 0.0f;
    for (size_t b = 1; b < n; ++b) {
        if (out.BurstRecords[b].Status != RecordPlanned) {
            // The records stay in the result, so the failed one can be found by its Status. On
            // success the total covers the moves alone, without the warm-up.
            out.Seconds = -1.0f;
            return out;
        }
        total += out.BurstRecords[b].Duration;
    }
    out.Seconds = total;
    return out;
}

} // namespace plz
