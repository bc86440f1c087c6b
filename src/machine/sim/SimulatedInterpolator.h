#pragma once
// A model of the interpolator, faithful enough to run every machine procedure
// of the program against it: configuration packets, the record queue executed
// on its clock, four channels of micro-steps, home and limit switches, heat,
// and the replies the program reads. It is the machine of every test and of a
// person who has no machine, and it can be made to fail in the ways a real
// machine and cable fail.
//
// Geometry: channel 1 is X of the left side, 2 Y of the left side, 3 X of the
// right side, 4 Y of the right side; positions are micro-steps from the wire's
// origin (bottom of the left end of the travel). On the Plenzor models the
// right-hand X channel follows the left one. The home switches sit at the left
// end of X (channel 1) and the top end of Y (channels 2 and 4), wired as one
// loop; they trip where the program's homing leaves the wire HomeOffsetMm
// beyond the origin after its two back-off steps. Limit switches sit 1 mm
// beyond the other ends (right end of channel 1, bottom of channels 2 and 4)
// as a second loop. A loop stops the queue when one of its switches is open
// while a record drives that channel further into it, except the home loop
// while origin-search mode (O 1) is on.
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "machine/interpolator/Bursts.h"
#include "machine/sim/Clock.h"
#include "machine/interpolator/InterpolatorLink.h"
#include "settings/MachineType.h"

namespace plz {

enum class SwitchId { HomeX, HomeYLeft, HomeYRight, LimitX, LimitYLeft, LimitYRight };
enum class SwitchFault { None, StuckOpen, StuckClosed };

struct TracePoint {
    enum Kind { RecordEnd, Stop } What = RecordEnd;
    double Time = 0.0;           // seconds on the clock
    int32_t Record = 0;          // 1-based number of the record since the queue was emptied
    uint8_t Flags = 0;           // flag byte of that record
    std::array<int64_t, 4> Position{};
    bool HeatOn = false;
    uint8_t Output = 0;
    uint8_t Status = 0;          // motion status byte at that moment
};

class SimulatedInterpolator : public InterpolatorLink {
public:
    // Every exchange calls clock.OnExchange(): a virtual clock moves on by its
    // link time, a wall clock goes on by itself.
    SimulatedInterpolator(Clock& clock, const MachineType& model);

    std::optional<int32_t> DllVersion() override;
    int32_t IsConnected() override;
    int32_t Send(CommandBuffer& buffer) override;

    // --- Set-up and fault injection ---
    void SetVersion(int32_t version) { version_ = version; }
    void SetQueueCapacity(size_t capacity) { capacity_ = capacity == 0 ? 1 : capacity; }
    // The cable: while unplugged the machine goes on with its queue but every
    // exchange fails; plugged back, it has forgotten its configuration.
    // Switched off and on again: plugged, at rest, cold, its queue empty,
    // its faults gone, waiting to be configured.
    bool PowerCycle() override;
    void Unplug();
    void Replug();
    bool Plugged() const { return plugged_; }
    // The next count exchanges fail with code (nothing reaches the machine).
    void FailNextExchanges(int count, int32_t code);
    // The machine's STOP push-button, pressed at a time on the clock.
    void PressStopButtonAt(double seconds) { stopButtonAt_ = seconds; }
    void SetSwitchFault(SwitchId which, SwitchFault fault) { faults_[static_cast<size_t>(which)] = fault; }
    // Origin 0 answers that the switches of the table are not active.
    void SetSwitchesActive(bool active) { switchesActive_ = active; }
    // Power commands are answered with the old heat state, never the new one.
    void SetHeatNeverConfirms(bool never) { heatNeverConfirms_ = never; }
    // Places the wire (both sides) at micro-step positions.
    void SetWirePosition(int64_t x, int64_t y);
    void SetChannelPosition(int channel, int64_t steps);
    // Whether channel 3 copies channel 1, as on a frame whose two X
    // carriages are tied together. Off: every channel follows its own
    // counts, so the towers can move apart for a wing panel (a constant
    // section gives channel 3 the counts of channel 1 anyway).
    void SetRightXFollowsLeft(bool follows) { rightXFollows_ = follows; }
    // Keeps every packet received (for tests that read what was sent).
    void KeepPacketLog(bool keep) { keepLog_ = keep; }

    // --- Observation ---
    std::array<int64_t, 4> Position() const { return pos_; }
    bool Configured() const { return configured_; }
    bool HeatOn() const { return heatOn_; }
    uint8_t Output() const { return output_; }
    bool OriginMode() const { return originMode_; }
    bool Running() const { return running_; }
    uint8_t MotionStatus() const { return status_; }
    size_t QueuedRecords() const { return queue_.size(); }
    const std::vector<TracePoint>& Trace() const { return trace_; }
    void ClearTrace() { trace_.clear(); }
    const std::vector<CommandBuffer>& PacketLog() const { return log_; }
    void ClearPacketLog() { log_.clear(); }
    // The Configure packets received last, by sub-code (4, 6, 8, 1).
    std::optional<CommandBuffer> ConfigurePacket(uint8_t subCode) const;
    uint64_t Exchanges() const { return exchanges_; }
    bool SwitchOpen(SwitchId which) const;
    int64_t HomeTripX() const { return homeTripX_; }
    int64_t HomeTripY(int channel) const { return channel == 4 ? homeTripY4_ : homeTripY2_; }

private:
    struct Queued {
        MoveRecord Record;
        int32_t Number = 0;
    };

    int64_t NowTick() const;
    void AdvanceTo(int64_t tick);
    void StartFrontRecord();
    void FinishQueue();
    void StopMotion(uint8_t why);
    void SettleAtStopPoint();
    std::array<int64_t, 4> PositionsAt(int64_t elapsed) const;
    // First elapsed tick, not before fromElapsed, at which a loop stops the active record; -1 for none.
    int64_t FirstSwitchStop(int64_t fromElapsed, uint8_t* why) const;
    void AddTrace(TracePoint::Kind kind, int32_t number, uint8_t flags);
    void FillReply(CommandBuffer& buffer, uint8_t letter) const;
    void Configure(const CommandBuffer& buffer);
    void ApplyFollower();

    Clock& clock_;
    MachineType model_;
    RampTable ramp_;
    int32_t version_ = 16;
    bool plugged_ = true;
    int failCount_ = 0;
    int32_t failCode_ = -202;
    std::optional<double> stopButtonAt_;
    std::array<SwitchFault, 6> faults_{};
    bool switchesActive_ = true;
    bool heatNeverConfirms_ = false;
    bool rightXFollows_ = false;
    bool keepLog_ = false;

    // Configuration received.
    bool got4_ = false, got6_ = false, got8_ = false;
    bool configured_ = false;
    int32_t clockHz_ = 50000;
    int rampExponent_ = 7;
    std::array<std::optional<CommandBuffer>, 4> configPackets_{};

    // Switch trip points.
    int64_t homeTripX_ = 0, homeTripY2_ = 0, homeTripY4_ = 0;
    int64_t limitX_ = 0, limitY2_ = 0, limitY4_ = 0;

    // Queue and execution.
    size_t capacity_ = 256;
    std::deque<Queued> queue_;
    bool loading_ = false;
    bool running_ = false;
    bool active_ = false;  // the front record has started
    int32_t taken_ = 0;
    int32_t currentNumber_ = 0;
    int64_t remaining_ = 0;
    uint8_t status_ = 0;
    int64_t simTick_ = 0;
    int64_t recordStart_ = 0;
    int64_t recordLength_ = 0;  // ticks the record takes on this machine
    std::array<int64_t, 4> startPos_{};
    std::array<int64_t, 4> pos_{};

    bool heatOn_ = false;
    uint8_t output_ = 0;
    bool heatByQueue_ = false;
    bool originMode_ = false;

    uint64_t exchanges_ = 0;
    std::vector<TracePoint> trace_;
    std::vector<CommandBuffer> log_;
};

} // namespace plz
