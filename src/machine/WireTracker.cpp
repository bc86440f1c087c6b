#include "machine/WireTracker.h"

#include <algorithm>

#include "machine/interpolator/Bursts.h"

namespace plz {

void WireTracker::Start(int64_t x, int64_t y) {
    x_ = baseX_ = x;
    y_ = baseY_ = y;
    queue_.clear();
    followed_ = false;
}

void WireTracker::Exchanged(const CommandBuffer& sent, const CommandBuffer& reply) {
    const uint8_t letter = sent[1];
    if (letter == CmdBuffer && sent[2] == QueueEmpty) {
        baseX_ = x_;
        baseY_ = y_;
        queue_.clear();
        return;
    }
    if (letter == CmdData) {
        if (reply[2] != 1) return;  // a full queue refused the record: it is sent again
        const MoveRecord record = MoveRecord::FromWireBytes(&sent[2]);
        Queued q;
        if ((record.Flags & (RecordDwell | RecordEnd)) == 0) {
            q.Dx = ((record.Flags & 1u) ? 1 : -1) * (record.Counts[0] / 2);
            q.Dy = ((record.Flags & 2u) ? 1 : -1) * (record.Counts[1] / 2);
        }
        q.Ticks = record.Ticks;
        q.EndX = (queue_.empty() ? baseX_ : queue_.back().EndX) + q.Dx;
        q.EndY = (queue_.empty() ? baseY_ : queue_.back().EndY) + q.Dy;
        queue_.push_back(q);
        return;
    }
    if (letter != CmdInformation) return;
    const int64_t number = static_cast<int64_t>(ReadLe(reply, 4, 3));
    if (number < 1 || number > static_cast<int64_t>(queue_.size())) return;
    const Queued& running = queue_[static_cast<size_t>(number - 1)];
    const int64_t fromX = number >= 2 ? queue_[static_cast<size_t>(number - 2)].EndX : baseX_;
    const int64_t fromY = number >= 2 ? queue_[static_cast<size_t>(number - 2)].EndY : baseY_;
    const int64_t left = std::clamp<int64_t>(static_cast<int64_t>(ReadLe(reply, 13, 4)), 0, running.Ticks);
    const double done = running.Ticks > 0 ? static_cast<double>(running.Ticks - left) / running.Ticks : 1.0;
    const int64_t x = fromX + static_cast<int64_t>(done * static_cast<double>(running.Dx));
    const int64_t y = fromY + static_cast<int64_t>(done * static_cast<double>(running.Dy));
    if (running.Dx != 0 || running.Dy != 0) followed_ = true;
    x_ = x;
    y_ = y;
}

void WireTracker::Place(int channel, int64_t steps) {
    (channel == 1 ? x_ : y_) = steps;
    (channel == 1 ? baseX_ : baseY_) = steps;
    queue_.clear();
    followed_ = true;
}

} // namespace plz
