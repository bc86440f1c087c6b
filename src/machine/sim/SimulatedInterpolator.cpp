/*
 * Models a four-channel motion controller in memory, in whole clock ticks. Send is the way in: it
 * first brings the model up to the clock's time with AdvanceTo, then carries out the command and
 * overwrites the same buffer with the reply. Data packets are accepted only after a complete
 * configuration and an opened queue, and a start packet sets the queue going. AdvanceTo then plays
 * the records one event at a time: a record's end, a switch that trips, the stop button. Positions
 * within a record are worked out from its starting point, not added up tick by tick, so the result
 * does not depend on how often the model is polled.
 */
#include "machine/sim/SimulatedInterpolator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Numbers.h"
#include "machine/interpolator/Packets.h"

namespace plz {

namespace {

// Marks "does not happen" wherever a tick is expected; real ticks are never negative.
constexpr int64_t Never = -1;

// Smallest e >= 0 with floor(n * e / length) >= d, or Never when the record
// does not get that far (d > n).
int64_t TicksToCover(int64_t d, int64_t n, int64_t length) {
    if (d <= 0) return 0;
    if (d > n || n == 0) return Never;
    // This is d * length / n rounded up, in 128 bits so the product cannot overflow. With d = 1, n
    // = 3, length = 10 it gives 12 / 3 = 4: at tick 4 floor(12 / 10) is 1, at tick 3 floor(9 / 10)
    // is still 0.
    const __int128 num = static_cast<__int128>(d) * length;
    return static_cast<int64_t>((num + n - 1) / n);
}

} // namespace

SimulatedInterpolator::SimulatedInterpolator(Clock& clock, const MachineType& model) : clock_(clock), model_(model) {
    BuildRampTable(ramp_);
    if (model_.ClockHz > 0) clockHz_ = model_.ClockHz;
    rampExponent_ = model_.RampExponent;
    // The program backs off 0.1 mm twice after a home switch opened; the
    // switches trip where that leaves the wire HomeOffsetMm beyond the origin.
    auto steps = [&](int axis, double mm) { return model_.MmToSteps(axis, mm); };
    // X homes towards negative steps and Y towards positive ones, hence the opposite signs. If the
    // offset is 100 steps and 0.1 mm is 10 steps, X trips at -120.
    homeTripX_ = -(model_.HomeOffsetStepsOf(1) + 2 * steps(1, 0.1));
    homeTripY2_ = steps(2, model_.TravelY) + model_.HomeOffsetStepsOf(2) + 2 * steps(2, 0.1);
    homeTripY4_ = steps(4, model_.TravelY) + model_.HomeOffsetStepsOf(4) + 2 * steps(4, 0.1);
    // The limit switches sit 1 mm outside the working area, at the ends opposite the home
    // switches.
    limitX_ = steps(1, static_cast<double>(model_.TravelX) + 1.0);
    limitY2_ = -steps(2, 1.0);
    limitY4_ = -steps(4, 1.0);
    // A machine switched on stands at its rest position.
    SetWirePosition(0, steps(2, model_.TravelY));
}

std::optional<int32_t> SimulatedInterpolator::DllVersion() { return version_; }

int32_t SimulatedInterpolator::IsConnected() { return plugged_ ? 1 : 0; }

void SimulatedInterpolator::Unplug() { plugged_ = false; }

bool SimulatedInterpolator::PowerCycle() {
    // What was under way is played up to now first, so the trace holds it before the state is
    // wiped. The trace and the packet log are not cleared here.
    AdvanceTo(NowTick());
    plugged_ = true;
    failCount_ = 0;
    stopButtonAt_.reset();
    faults_ = {};
    switchesActive_ = true;
    heatNeverConfirms_ = false;
    got4_ = got6_ = got8_ = configured_ = false;
    configPackets_ = {};
    queue_.clear();
    loading_ = running_ = active_ = false;
    taken_ = currentNumber_ = 0;
    remaining_ = 0;
    status_ = 0;
    heatOn_ = heatByQueue_ = originMode_ = false;
    output_ = 0;
    SetWirePosition(0, model_.MmToSteps(2, model_.TravelY));
    return true;
}

// Only the link and the configuration flags change: queue, position and heat stay as they are, and
// a running queue goes on. All four configure packets must be sent again before data or a start is
// accepted.
void SimulatedInterpolator::Replug() {
    if (plugged_) return;
    AdvanceTo(NowTick());
    plugged_ = true;
    got4_ = got6_ = got8_ = false;
    configured_ = false;
}

void SimulatedInterpolator::FailNextExchanges(int count, int32_t code) {
    failCount_ = std::max(0, count);
    failCode_ = code;
}

void SimulatedInterpolator::SetWirePosition(int64_t x, int64_t y) {
    // Both ends of the wire get the same place: indexes 0 and 1 are X and Y of one side, 2 and 3
    // those of the other.
    pos_ = {x, y, x, y};
}

void SimulatedInterpolator::SetChannelPosition(int channel, int64_t steps) {
    if (channel < 1 || channel > 4) return;
    pos_[static_cast<size_t>(channel - 1)] = steps;
    // Must come after the write: while the right X follows, a value set for channel 3 is replaced
    // by that of channel 1.
    ApplyFollower();
}

void SimulatedInterpolator::ApplyFollower() {
    if (rightXFollows_) pos_[2] = pos_[0];
}

std::optional<CommandBuffer> SimulatedInterpolator::ConfigurePacket(uint8_t subCode) const {
    switch (subCode) {
    case 4: return configPackets_[0];
    case 6: return configPackets_[1];
    case 8: return configPackets_[2];
    case 1: return configPackets_[3];
    default: return std::nullopt;
    }
}

bool SimulatedInterpolator::SwitchOpen(SwitchId which) const {
    // An injected fault overrides the position, so a stuck switch reads the same wherever the wire
    // stands.
    const SwitchFault fault = faults_[static_cast<size_t>(which)];
    if (fault == SwitchFault::StuckOpen) return true;
    if (fault == SwitchFault::StuckClosed) return false;
    switch (which) {
    case SwitchId::HomeX: return pos_[0] <= homeTripX_;
    case SwitchId::HomeYLeft: return pos_[1] >= homeTripY2_;
    case SwitchId::HomeYRight: return pos_[3] >= homeTripY4_;
    case SwitchId::LimitX: return pos_[0] >= limitX_;
    case SwitchId::LimitYLeft: return pos_[1] <= limitY2_;
    case SwitchId::LimitYRight: return pos_[3] <= limitY4_;
    }
    return false;
}

int64_t SimulatedInterpolator::NowTick() const {
    // The small addition keeps a product such as 99.9999999 from being floored to the tick before
    // the one meant.
    return static_cast<int64_t>(std::floor(clock_.Now() * clockHz_ + 1e-6));
}

// Needs the record still at the front of the queue and startPos_ as it was when the record began.
// Dwell and end records move nothing.
std::array<int64_t, 4> SimulatedInterpolator::PositionsAt(int64_t elapsed) const {
    std::array<int64_t, 4> p = startPos_;
    const MoveRecord& r = queue_.front().Record;
    if ((r.Flags & (RecordDwell | RecordEnd)) != 0) return p;
    for (size_t c = 0; c < 4; ++c) {
        // Two counts make one step, and an odd count is dropped: 201 counts are 100 steps. After
        // 25 of 200 ticks, 100 * 25 / 200 gives 12 steps moved.
        const int64_t n = r.Counts[c] / 2;
        const int64_t dir = (r.Flags & (1u << c)) ? 1 : -1;
        int64_t moved = n;
        // A record of no length, or one whose time is up, has moved its full distance, so the end
        // point is exact.
        if (recordLength_ > 0 && elapsed < recordLength_)
            moved = static_cast<int64_t>(static_cast<__int128>(n) * elapsed / recordLength_);
        p[c] += dir * moved;
    }
    if (rightXFollows_) p[2] = p[0];
    return p;
}

// Returns the earliest tick of the front record, counted from its start and not before
// fromElapsed, at which a switch stops it. Switches that trip on the same tick have their bits
// joined in why.
int64_t SimulatedInterpolator::FirstSwitchStop(int64_t fromElapsed, uint8_t* why) const {
    const MoveRecord& r = queue_.front().Record;
    if ((r.Flags & (RecordDwell | RecordEnd)) != 0) return Never;
    int64_t best = Never;
    auto consider = [&](SwitchId id, size_t channel, int64_t trip, bool opensUpwards, uint8_t bit) {
        // In origin mode an open home switch no longer stops the motion, though replies still show
        // it as open.
        if (bit == MotionHomeLoopOpened && originMode_) return;
        const int64_t n = r.Counts[channel] / 2;
        if (n == 0) return;
        const bool up = (r.Flags & (1u << channel)) != 0;
        // Without this test a wire standing on an open switch could not be driven off it again.
        if (up != opensUpwards) return;  // driving away from this switch
        const SwitchFault fault = faults_[static_cast<size_t>(id)];
        if (fault == SwitchFault::StuckClosed) return;
        int64_t e;
        if (fault == SwitchFault::StuckOpen) {
            // A switch stuck open stops the motion at once, but only when the record drives
            // towards it.
            e = fromElapsed;
        } else {
            const int64_t start = startPos_[channel];
            const int64_t d = opensUpwards ? trip - start : start - trip;
            e = TicksToCover(d, n, recordLength_);
            if (e == Never) return;
            // A trip point already passed gives tick 0; raising it to fromElapsed keeps the stop
            // from lying in the past.
            e = std::max(e, fromElapsed);
            if (recordLength_ > 0 && e > recordLength_) return;
        }
        if (best == Never || e < best) {
            best = e;
            *why = bit;
        } else if (e == best) {
            *why = static_cast<uint8_t>(*why | bit);
        }
    };
    consider(SwitchId::HomeX, 0, homeTripX_, false, MotionHomeLoopOpened);
    consider(SwitchId::HomeYLeft, 1, homeTripY2_, true, MotionHomeLoopOpened);
    consider(SwitchId::HomeYRight, 3, homeTripY4_, true, MotionHomeLoopOpened);
    consider(SwitchId::LimitX, 0, limitX_, true, MotionLimitLoopOpened);
    consider(SwitchId::LimitYLeft, 1, limitY2_, false, MotionLimitLoopOpened);
    consider(SwitchId::LimitYRight, 3, limitY4_, false, MotionLimitLoopOpened);
    return best;
}

void SimulatedInterpolator::AddTrace(TracePoint::Kind kind, int32_t number, uint8_t flags) {
    TracePoint t;
    t.What = kind;
    // Time and position come from the current state, so callers set simTick_ and pos_ before they
    // add a point.
    t.Time = static_cast<double>(simTick_) / clockHz_;
    t.Record = number;
    t.Flags = flags;
    t.Position = pos_;
    t.HeatOn = heatOn_;
    t.Output = output_;
    t.Status = status_;
    trace_.push_back(t);
}

void SimulatedInterpolator::StartFrontRecord() {
    const Queued& q = queue_.front();
    const MoveRecord& r = q.Record;
    currentNumber_ = q.Number;
    active_ = true;
    recordStart_ = simTick_;
    // The base from which PositionsAt, FirstSwitchStop and SettleAtStopPoint reckon for the whole
    // record.
    startPos_ = pos_;
    if (r.Flags & RecordDwell) {
        recordLength_ = r.Ticks;
        // Heat switched on by a dwell stays on through the records that follow. heatByQueue_ marks
        // it as the queue's own, so that FinishQueue switches it off.
        heatOn_ = true;
        output_ = r.RampStart;
        heatByQueue_ = true;
    } else if (r.Flags & RecordRamped) {
        // The clock in units of 10 kHz, held within 1 to 5: 50000 Hz gives 5.
        const int k = std::clamp(clockHz_ / 10000, 1, 5);
        const float seconds =
            RampedDuration(ramp_, k, rampExponent_, clockHz_, r.Ticks, r.RampStart, r.RampEnd);
        // With a ramp the real length can differ from r.Ticks. Motion is timed by recordLength_,
        // while remaining_ stays in the record's own ticks, as the reply gives it.
        recordLength_ = std::max<int64_t>(0, RoundHalfEven(static_cast<double>(seconds) * clockHz_));
    } else {
        recordLength_ = r.Ticks;
    }
    remaining_ = r.Ticks;
}

void SimulatedInterpolator::FinishQueue() {
    running_ = false;
    active_ = false;
    status_ = static_cast<uint8_t>(status_ | MotionOver | MotionRanToEnd);
    remaining_ = 0;
    // Heat last set by a power command is not the queue's and stays on after the last record.
    if (heatByQueue_) {
        heatOn_ = false;
        output_ = 0;
        heatByQueue_ = false;
    }
}

// A stopped move leaves the wire where the program reckons it from the reply:
// the part f = (T - rem - 1) / T of the record's counts, in 32-bit floats,
// rounded half to even. Resume and return are planned from that point, so
// the controller must hold it to the step. Switch stops keep the position at
// which the switch tripped.
void SimulatedInterpolator::SettleAtStopPoint() {
    if (!active_ || queue_.empty()) return;
    const MoveRecord& r = queue_.front().Record;
    if ((r.Flags & (RecordDwell | RecordEnd)) != 0) return;
    const int32_t ticks = static_cast<int32_t>(r.Ticks);
    if (ticks <= 0) return;
    const int32_t rem = static_cast<int32_t>(std::clamp<int64_t>(remaining_, 0, std::numeric_limits<int32_t>::max()));
    // With T = 1000 and rem = 499, f is 500 / 1000 = 0.5; a move of 101 steps then gives 50.5,
    // which rounds to the even 50.
    const float f = static_cast<float>(ticks - rem - 1) / static_cast<float>(ticks);
    for (size_t c = 0; c < 4; ++c) {
        const int64_t n = r.Counts[c] / 2;
        const int64_t d = (r.Flags & (1u << c)) ? n : -n;
        pos_[c] = startPos_[c] + RoundHalfEven(f * static_cast<float>(d));
    }
    if (rightXFollows_) pos_[2] = pos_[0];
}

void SimulatedInterpolator::StopMotion(uint8_t why) {
    const bool wasRunning = running_;
    // Must run while active_ is set and the record is still at the front. A switch stop skips it
    // and keeps the tripped position.
    if (wasRunning && (why & (MotionStopButton | MotionStoppedByCommand)) != 0) SettleAtStopPoint();
    running_ = false;
    status_ = static_cast<uint8_t>(status_ | MotionOver | why);
    // Every stop cuts the heat, also heat that a power command switched on.
    heatOn_ = false;
    output_ = 0;
    heatByQueue_ = false;
    // The stopped record is not taken off the queue. The point is added only if something was
    // running, so a button pressed at rest changes status and heat but leaves no trace.
    if (wasRunning) AddTrace(TracePoint::Stop, currentNumber_, queue_.empty() ? 0 : queue_.front().Record.Flags);
    active_ = false;
}

void SimulatedInterpolator::AdvanceTo(int64_t target) {
    // Simulated time never runs backwards, even when a new configuration lowers the tick rate and
    // NowTick falls behind simTick_.
    if (target < simTick_) target = simTick_;
    for (;;) {
        // The STOP push-button acts whenever it is pressed, moving or not.
        int64_t buttonTick = Never;
        if (stopButtonAt_) {
            // The press takes effect on the first tick not before it: 10.5 ticks becomes 11. A
            // press dated before simTick_ acts now, and one beyond the target waits for a later
            // call.
            buttonTick = std::max<int64_t>(simTick_,
                                           static_cast<int64_t>(std::ceil(*stopButtonAt_ * clockHz_ - 1e-6)));
            if (buttonTick > target) buttonTick = Never;
        }
        if (!running_) {
            if (buttonTick != Never) {
                simTick_ = buttonTick;
                stopButtonAt_.reset();
                StopMotion(MotionStopButton);
                continue;
            }
            simTick_ = target;
            return;
        }
        if (!active_) {
            // An empty queue is not the end of the run: running_ stays set and the heat stays as
            // it is until a data packet, a stop or the button comes.
            if (queue_.empty()) {  // starved: wait for the next record
                if (buttonTick != Never) {
                    simTick_ = buttonTick;
                    stopButtonAt_.reset();
                    StopMotion(MotionStopButton);
                    continue;
                }
                simTick_ = target;
                return;
            }
            // An end record takes no time. Records queued behind it stay there, since FinishQueue
            // clears running_.
            if (queue_.front().Record.Flags & RecordEnd) {
                currentNumber_ = queue_.front().Number;
                queue_.pop_front();
                FinishQueue();
                AddTrace(TracePoint::RecordEnd, currentNumber_, RecordEnd);
                continue;
            }
            StartFrontRecord();
        }
        const int64_t elapsed = simTick_ - recordStart_;
        uint8_t why = 0;
        const int64_t switchAt = FirstSwitchStop(elapsed, &why);
        const int64_t recordEnd = recordStart_ + recordLength_;
        int64_t stopTick = Never;
        uint8_t stopWhy = 0;
        if (switchAt != Never) {
            stopTick = recordStart_ + switchAt;
            stopWhy = why;
        }
        // On a tie the switch wins; the button stays pending and acts on the next pass, at the
        // same tick, with the motion already stopped.
        if (buttonTick != Never && (stopTick == Never || buttonTick < stopTick)) {
            stopTick = buttonTick;
            stopWhy = MotionStopButton;
        }
        // A stop on the very tick at which the record ends counts as a stop, so the record stays
        // in the queue.
        if (stopTick != Never && stopTick <= recordEnd && stopTick <= target) {
            // A switch opened or the button was pressed before the record ended.
            simTick_ = stopTick;
            pos_ = PositionsAt(stopTick - recordStart_);
            const MoveRecord& r = queue_.front().Record;
            // Scales the elapsed time back to the record's own ticks: 1000 ticks stretched to a
            // length of 2000 and stopped at 500 leave 750. It must be set before StopMotion, which
            // may work out the stop point from it.
            remaining_ = r.Ticks - (recordLength_ > 0 ? static_cast<int64_t>(static_cast<__int128>(r.Ticks) *
                                                                                 (stopTick - recordStart_) /
                                                                                 recordLength_)
                                                      : r.Ticks);
            if (stopWhy == MotionStopButton) stopButtonAt_.reset();
            StopMotion(stopWhy);
            continue;
        }
        if (recordEnd <= target) {
            simTick_ = recordEnd;
            pos_ = PositionsAt(recordLength_);
            // A copy, because the trace needs the record after it has left the queue. The position
            // above had to be read before the pop.
            const Queued done = queue_.front();
            queue_.pop_front();
            active_ = false;
            remaining_ = 0;
            AddTrace(TracePoint::RecordEnd, done.Number, done.Record.Flags);
            continue;
        }
        simTick_ = target;
        pos_ = PositionsAt(target - recordStart_);
        const MoveRecord& r = queue_.front().Record;
        remaining_ = r.Ticks - static_cast<int64_t>(static_cast<__int128>(r.Ticks) * (target - recordStart_) /
                                                    std::max<int64_t>(1, recordLength_));
        return;
    }
}

void SimulatedInterpolator::Configure(const CommandBuffer& b) {
    switch (b[2]) {
    case 4:
        configPackets_[0] = b;
        got4_ = true;
        // A value of 3 means 30000 ticks a second; outside 1 to 5 the former rate stays.
        if (b[27] >= 1 && b[27] <= 5) clockHz_ = b[27] * 10000;
        rampExponent_ = b[28];
        break;
    case 6:
        configPackets_[1] = b;
        got6_ = true;
        break;
    case 8:
        configPackets_[2] = b;
        got8_ = true;
        break;
    case 1:
        configPackets_[3] = b;
        // The closing packet completes the configuration only if 4, 6 and 8 came before it; sent
        // too early, it has to be sent again.
        configured_ = got4_ && got6_ && got8_;
        break;
    default: break;
    }
}

void SimulatedInterpolator::FillReply(CommandBuffer& b, uint8_t letter) const {
    b.fill(0);
    b[1] = letter;
    const uint32_t number = static_cast<uint32_t>(currentNumber_);
    // Only the low 24 bits travel, lowest byte first: record 70000 goes out as 0x70, 0x11, 0x01.
    b[4] = static_cast<uint8_t>(number & 0xFF);
    b[5] = static_cast<uint8_t>((number >> 8) & 0xFF);
    b[6] = static_cast<uint8_t>((number >> 16) & 0xFF);
    b[7] = heatOn_ ? HeatOnBit : 0;
    const bool homeOpen =
        SwitchOpen(SwitchId::HomeX) || SwitchOpen(SwitchId::HomeYLeft) || SwitchOpen(SwitchId::HomeYRight);
    const bool limitOpen =
        SwitchOpen(SwitchId::LimitX) || SwitchOpen(SwitchId::LimitYLeft) || SwitchOpen(SwitchId::LimitYRight);
    b[8] = static_cast<uint8_t>((homeOpen ? HomeSwitchOpenBit : 0) | (limitOpen ? LimitSwitchOpenBit : 0));
    b[12] = status_;
    const auto rem = Le4(std::clamp<int64_t>(remaining_, 0, std::numeric_limits<int32_t>::max()));
    for (size_t k = 0; k < 4; ++k) b[13 + k] = rem[k];
}

int32_t SimulatedInterpolator::Send(CommandBuffer& buffer) {
    clock_.OnExchange();
    ++exchanges_;
    // A failed exchange is neither logged nor carried out and leaves the buffer untouched, but the
    // motion goes on meanwhile. The same holds for an unplugged link.
    if (failCount_ > 0) {
        --failCount_;
        AdvanceTo(NowTick());
        return failCode_;
    }
    if (!plugged_) {
        AdvanceTo(NowTick());
        return LinkNotFound;
    }
    if (keepLog_) log_.push_back(buffer);
    AdvanceTo(NowTick());

    // Read out now because FillReply clears the buffer they arrive in.
    const uint8_t letter = buffer[1];
    const uint8_t p1 = buffer[2];
    const uint8_t p2 = buffer[3];
    uint8_t byte2 = 0;
    bool powerReply = false;
    switch (letter) {
    case CmdConfigure:
        Configure(buffer);
        byte2 = 1;
        break;
    case CmdBuffer:
        if (p1 == QueueEmpty) {
            // Before the clear, since the trace point for the stop reads the flags of the front
            // record.
            if (running_) StopMotion(0);
            queue_.clear();
            running_ = active_ = loading_ = false;
            taken_ = 0;
            currentNumber_ = 0;
            remaining_ = 0;
            status_ = 0;
            if (heatByQueue_) {
                heatOn_ = false;
                output_ = 0;
                heatByQueue_ = false;
            }
        } else if (p1 == QueueOpen) {
            loading_ = true;
            status_ = 0;
        } else if (p1 == QueueStart) {
            // A refused start still gets the usual reply byte; only MotionOver in the status shows
            // it, and a start during a run changes nothing.
            if (!configured_ || queue_.empty() || running_) {
                if (!running_) status_ = MotionOver;
            } else {
                status_ = 0;
                running_ = true;
                active_ = false;
                // Takes the tick afresh at the rate now in force: 2 s is tick 100000 at 50000 Hz
                // but 20000 at 10000 Hz, and a simTick_ left from the faster rate would lie in the
                // future.
                simTick_ = NowTick();
                AdvanceTo(simTick_);
            }
        }
        byte2 = 1;
        break;
    case CmdData:
        if (configured_ && loading_ && queue_.size() < capacity_) {
            Queued q;
            q.Record = MoveRecord::FromWireBytes(&buffer[2]);
            // Numbers start at 1 after the queue is emptied, and a refused packet uses none up;
            // its reply byte stays 0.
            q.Number = ++taken_;
            queue_.push_back(q);
            byte2 = 1;
            if (running_) AdvanceTo(simTick_);  // a starved queue goes on at once
        }
        break;
    case CmdInformation: byte2 = 1; break;
    case CmdOrigin:
        originMode_ = p1 == 1;
        byte2 = switchesActive_ ? SwitchesActiveBit : 0;
        break;
    case CmdPower:
        powerReply = true;
        // With this fault the command is ignored and the reply gives the unchanged heat, so the
        // host sees no confirmation.
        if (!heatNeverConfirms_) {
            heatOn_ = p1 == 1;
            output_ = heatOn_ ? p2 : 0;
            heatByQueue_ = false;
        }
        break;
    case CmdStop:
        if (running_) StopMotion(MotionStoppedByCommand);
        heatOn_ = false;
        output_ = 0;
        heatByQueue_ = false;
        byte2 = running_ ? 0 : MotionOver;
        break;
    default: return -204;
    }
    FillReply(buffer, letter);
    if (powerReply) {
        // The power reply puts the output where other replies carry the record number, so that
        // number must not be read from it.
        buffer[2] = heatOn_ ? 1 : 0;
        buffer[4] = output_;
        buffer[5] = buffer[6] = 0;
    } else {
        buffer[2] = byte2;
    }
    return LinkDone;
}

} // namespace plz
