/*
 * Dead-reckons four channels: accepted records chain end positions from base_, and a progress
 * reply interpolates at_ within the running record. Emptying the queue makes the latest estimate
 * the new base.
 */
#include "machine/WireTracker.h"

#include <algorithm>

#include "machine/interpolator/Bursts.h"

namespace plz {

void WireTracker::Start(int64_t x, int64_t y) {
    at_ = base_ = Steps{x, y, x, y};
    queue_.clear();
    followed_ = false;
}

void WireTracker::Exchanged(const CommandBuffer& sent, const CommandBuffer& reply) {
    const uint8_t letter = sent[1];
    if (letter == CmdBuffer && sent[2] == QueueEmpty) {
        base_ = at_;
        queue_.clear();
        return;
    }
    if (letter == CmdData) {
        if (reply[2] != 1) return;  // a full queue refused the record: it is sent again
        const MoveRecord record = MoveRecord::FromWireBytes(&sent[2]);
        Queued q;
        // Dwell and end records move nothing but are still queued, since the machine's record
        // number indexes this list.
        if ((record.Flags & (RecordDwell | RecordEnd)) == 0)
            for (size_t c = 0; c < 4; ++c) q.Delta[c] = ((record.Flags & (1u << c)) ? 1 : -1) * (record.Counts[c] / 2);
        q.Ticks = record.Ticks;
        const Steps& from = queue_.empty() ? base_ : queue_.back().End;
        for (size_t c = 0; c < 4; ++c) q.End[c] = from[c] + q.Delta[c];
        queue_.push_back(q);
        return;
    }
    if (letter != CmdInformation) return;
    const int64_t number = static_cast<int64_t>(ReadLe(reply, 4, 3));
    // Numbers start at 1; 0 or one past the list leaves the last estimate standing.
    if (number < 1 || number > static_cast<int64_t>(queue_.size())) return;
    const Queued& running = queue_[static_cast<size_t>(number - 1)];
    const Steps& from = number >= 2 ? queue_[static_cast<size_t>(number - 2)].End : base_;
    const int64_t left = std::clamp<int64_t>(static_cast<int64_t>(ReadLe(reply, 13, 4)), 0, running.Ticks);
    // With 400 ticks, 100 left and a delta of 200, done is 0.75: 150 steps past from. A zero-tick
    // record counts as finished.
    const double done = running.Ticks > 0 ? static_cast<double>(running.Ticks - left) / running.Ticks : 1.0;
    for (size_t c = 0; c < 4; ++c) {
        at_[c] = from[c] + static_cast<int64_t>(done * static_cast<double>(running.Delta[c]));
        if (running.Delta[c] != 0) followed_ = true;
    }
}

void WireTracker::Place(int channel, int64_t steps) {
    const size_t c = static_cast<size_t>(std::clamp(channel, 1, 4) - 1);
    // Setting base_ too makes the next record chain from the found position, not the estimate.
    at_[c] = base_[c] = steps;
    queue_.clear();
    followed_ = true;
}

} // namespace plz
