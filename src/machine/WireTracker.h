#pragma once
// Where the wire is, from the moves sent to the interpolator and its replies:
// the position where the queue was last emptied, the records queued since,
// and the running record's progress from the ticks the machine reports left.
// Every procedure's exchanges pass through MachineContext::Exchange, which
// feeds the tracker, so the wire is followed alike during a jog, a homing, a
// return, a parking and a cut. Positions are micro-steps of channels 1 (X)
// and 2 (Y), and 3 and 4 of the right tower, in the machine's frame (the rest position is X 0, Y the travel's
// top), where the cut view draws too.
#include <array>
#include <cstdint>
#include <vector>

#include "machine/interpolator/Packets.h"

namespace plz {

class WireTracker {
public:
    // Where the wire stands before anything moved (its rest position), both towers.
    void Start(int64_t x, int64_t y);
    // One answered exchange: the command sent and the machine's reply.
    void Exchanged(const CommandBuffer& sent, const CommandBuffer& reply);
    // A homing found the switches of a channel (1..4): the channel is there
    // now, whatever was estimated on the way.
    void Place(int channel, int64_t steps);

    int64_t X() const { return at_[0]; }
    int64_t Y() const { return at_[1]; }
    // The right tower: channels 3 and 4.
    int64_t RightX() const { return at_[2]; }
    int64_t RightY() const { return at_[3]; }
    // True once a move was followed.
    bool Followed() const { return followed_; }

private:
    using Steps = std::array<int64_t, 4>;
    struct Queued {
        Steps Delta{};
        int64_t Ticks = 0;
        Steps End{};  // where the wire is once the record has run
    };
    Steps at_{};
    Steps base_{};  // where the queue was emptied
    std::vector<Queued> queue_;
    bool followed_ = false;
};

} // namespace plz
