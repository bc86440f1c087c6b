#pragma once
// Move planning: the acceleration table, one move record from distances and
// speeds (the burst calculation), a whole wire path as a queue of records, the
// warm-up dwell, and the heat figures. Nothing here talks to the machine.
#include <array>
#include <cstdint>
#include <vector>

#include "core/Sequence.h"
#include "settings/MachineType.h"

namespace plz {

// RampTable(k, j), k = clock index 1..5, j = ramp index 0..255.
class RampTable {
public:
    float operator()(int k, int j) const { return values_[static_cast<size_t>(k - 1)][static_cast<size_t>(j)]; }
    float& at(int k, int j) { return values_[static_cast<size_t>(k - 1)][static_cast<size_t>(j)]; }
    bool Built() const { return values_[0][0] != 0.0f; }

private:
    std::array<std::array<float, 256>, 5> values_{};
};

void BuildRampTable(RampTable& table);

// Record status values.
inline constexpr int16_t RecordPlanned = 1;
inline constexpr int16_t RecordBadClock = 100;
inline constexpr int16_t RecordBadRampExponent = 101;
inline constexpr int16_t RecordBadSpeed = 102;
inline constexpr int16_t RecordCalculationError = -400;

// Record flag bits.
inline constexpr uint8_t RecordRamped = 32;
inline constexpr uint8_t RecordDwell = 64;
inline constexpr uint8_t RecordEnd = 128;

inline constexpr size_t MoveRecordWireSize = 31;

struct MoveRecord {
    uint8_t Flags = 0;
    int64_t Ticks = 0;
    std::array<int64_t, 5> Counts{};
    uint8_t RampStart = 0;
    uint8_t RampEnd = 0;
    int64_t DecelTick = 0;
    float Duration = 0.0f;  // estimated seconds, in memory only
    int16_t Status = 0;     // in memory only

    // The 31 bytes of the record as they go into a Data packet.
    std::array<uint8_t, MoveRecordWireSize> WireBytes() const;
    static MoveRecord FromWireBytes(const uint8_t* bytes);
};

MoveRecord EndRecord();

// The burst calculation: start, cruise and end speed in mm/s and the signed
// micro-step counts of channels 1 to 4.
MoveRecord CalculSalveData(const MachineType& type, const RampTable& ramp, float startSpeed, float cruiseSpeed,
                           float endSpeed, int32_t s1, int32_t s2, int32_t s3, int32_t s4);

// The seconds a ramped record lasts given its ticks and ramp indices, as the
// burst calculation estimates them (also what the simulated machine runs).
// lastIndex receives the index where the accumulation stopped, decel the
// ticks of deceleration.
float RampedDuration(const RampTable& ramp, int k, int rampExponent, int32_t clockHz, int64_t ticks, int rampStart,
                     int rampEnd, int* lastIndex = nullptr, double* decel = nullptr);

struct StepPoint {
    int32_t X = 0;  // micro-steps of channel 1
    int32_t Y = 0;  // micro-steps of channel 2
    // The speed (mm/s) of the segment that starts here, along the longer tower.
    float Speed = 0.0f;
    bool RapidMove = false;
    int32_t X2 = 0;  // micro-steps of channel 3: the right tower, the left's but on a panel
    int32_t Y2 = 0;  // micro-steps of channel 4
};

// One record per segment of points[first..last] (0-based indices), with an
// empty dwell slot at index 0 and the end record last.
std::vector<MoveRecord> PlanPathRecords(const MachineType& type, const RampTable& ramp,
                                        const std::vector<StepPoint>& points, size_t first, size_t count);

// The warm-up dwell: seconds at a heat percentage (low 8 bits are used).
MoveRecord DwellRecord(const MachineType& type, const RampTable& ramp, float cutSpeed, int16_t seconds,
                       int heatPercent);

// Warm-up seconds for a heat percentage on a machine type.
int16_t WarmUpTime(std::string_view machineTypeName, double heatPercent);

// Heating output byte for a heat percentage.
uint8_t HeatOutput(const MachineType& type, double heatPercent);

struct CutBursts {
    std::vector<StepPoint> StepPath;       // 0-based; point 0 the rest position
    std::vector<MoveRecord> BurstRecords;  // 0 the dwell, 1..n-1 the segments, n the end record
    float Seconds = -1.0f;                 // total motion time, -1 on failure
};

// The wire path as step points and its queue of records. Returns -1 seconds
// when anything fails (empty path, a position outside 32-bit steps, or a
// record that could not be calculated); the lists are then not to be streamed.
//
// A panel gives the right tower's points (one per point of wire, which then
// holds the left tower's) and each segment's time: channels 3-4 follow the
// right tower, and each segment runs at the speed that makes its longer
// tower take that time. Without them channels 3-4 repeat 1-2 at the points'
// speeds. A panel whose lists do not match the wire fails.
CutBursts PrepareCutBursts(const MachineType& type, const RampTable& ramp, const std::vector<SequencePoint>& wire,
                           int16_t warmUpSeconds, int heatPercent, float cutSpeed,
                           const std::vector<SequencePoint>& rightTower = {},
                           const std::vector<double>& segmentSeconds = {});

// The speed (mm/s) at which the longer of the two towers' segments from
// (a, ra) to (b, rb) takes seconds; fallback for a segment of no length or no time.
float PanelSegmentSpeed(const SequencePoint& a, const SequencePoint& b, const SequencePoint& ra,
                        const SequencePoint& rb, double seconds, float fallback);

} // namespace plz
