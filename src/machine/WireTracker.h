#pragma once
// Where the wire is, from the moves sent to the interpolator and its replies:
// the position where the queue was last emptied, the records queued since,
// and the running record's progress from the ticks the machine reports left.
// Every procedure's exchanges pass through MachineContext::Exchange, which
// feeds the tracker, so the wire is followed alike during a jog, a homing, a
// return, a parking and a cut. Positions are micro-steps of channels 1 (X)
// and 2 (Y) in the machine's frame (the rest position is X 0, Y the travel's
// top), where the cut view draws too.
#include <cstdint>
#include <vector>

#include "machine/interpolator/Packets.h"

namespace plz {

class WireTracker {
public:
    // Where the wire stands before anything moved (its rest position).
    void Start(int64_t x, int64_t y);
    // One answered exchange: the command sent and the machine's reply.
    void Exchanged(const CommandBuffer& sent, const CommandBuffer& reply);
    // A homing found the switches of an axis: the axis is there now, whatever
    // was estimated on the way (channel 1 or 2).
    void Place(int channel, int64_t steps);

    int64_t X() const { return x_; }
    int64_t Y() const { return y_; }
    // True once a move was followed.
    bool Followed() const { return followed_; }

private:
    struct Queued {
        int64_t Dx = 0;
        int64_t Dy = 0;
        int64_t Ticks = 0;
        int64_t EndX = 0;  // where the wire is once the record has run
        int64_t EndY = 0;
    };
    int64_t x_ = 0;
    int64_t y_ = 0;
    int64_t baseX_ = 0;  // where the queue was emptied
    int64_t baseY_ = 0;
    std::vector<Queued> queue_;
    bool followed_ = false;
};

} // namespace plz
