/*
 * Keeps the project states that undo and redo step through. Push stores a snapshot after the
 * current position, discarding any states that had been undone, and drops the oldest once
 * MaxEntries is reached. Undo and Redo only move index_, which counts from 1, and update the two
 * enabled flags; RestoreSequences must then be called to copy the current state's profiles, panel
 * and selected count into the project. Snapshots share the point arrays of unchanged profiles, so
 * a small edit costs little memory.
 */
#include "editor/History.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace plz {

namespace {

// Comparing bit patterns makes equality strict: 0.0 and -0.0 differ, while a NaN matches an
// identical NaN. An array is therefore shared only when it restores exactly the same values.
uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

bool SamePoint(const SequencePoint& a, const SequencePoint& b) {
    return Bits(a.X) == Bits(b.X) && Bits(a.Y) == Bits(b.Y) && a.LimitCode == b.LimitCode &&
           Bits(a.Speed) == Bits(b.Speed) && a.RapidMove == b.RapidMove;
}

// A cheap fingerprint to find a profile again after insertions or deletions moved it.
uint64_t Fingerprint(const std::vector<SequencePoint>& points) {
    // Only the count and the first, middle and last points enter the hash; for five points those
    // are indexes 0, 2 and 4. Different profiles can collide, so a match must still be confirmed
    // with SamePoints.
    uint64_t h = points.size() * 0x9E3779B97F4A7C15ull;
    if (!points.empty()) {
        const SequencePoint& f = points.front();
        const SequencePoint& m = points[points.size() / 2];
        const SequencePoint& l = points.back();
        for (uint32_t v : {Bits(f.X), Bits(f.Y), Bits(m.X), Bits(m.Y), Bits(l.X), Bits(l.Y)}) {
            h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        }
    }
    return h;
}

} // namespace

bool SamePoints(const std::vector<SequencePoint>& a, const std::vector<SequencePoint>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (!SamePoint(a[k], b[k])) return false;
    return true;
}

void History::Push(const Project& project, float sourceScale, const std::array<bool, 3>& fitOptions) {
    HistoryEntry entry;
    entry.Count = project.ProjectCount();
    entry.SelectedCount = project.SelectedCount;
    entry.BlockHeight = project.BlockHeight;
    entry.BlockWidth = project.BlockWidth;
    entry.SourceScale = sourceScale;
    entry.FitToBlock = fitOptions[0] ? -1 : 0;
    entry.CentreX = fitOptions[1] ? -1 : 0;
    entry.CentreY = fitOptions[2] ? -1 : 0;
    entry.Panel = project.Panel;

    // Profiles unchanged since the state shown now share its arrays.
    const HistoryEntry* reference = index_ >= 1 ? &entries_[static_cast<size_t>(index_ - 1)] : nullptr;
    std::unordered_multimap<uint64_t, size_t> byPrint;
    bool indexed = false;
    if (entry.Count > 0) {
        entry.Sequences.reserve(project.ProjectSequences.size());
        for (size_t i = 0; i < project.ProjectSequences.size(); ++i) {
            const Sequence& s = project.ProjectSequences[i];
            SavedSequence saved;
            saved.MinX = s.MinX;
            saved.MaxX = s.MaxX;
            saved.MinY = s.MinY;
            saved.MaxY = s.MaxY;
            saved.Width = s.Width;
            saved.Height = s.Height;
            saved.Selected = s.Selected;
            if (reference) {
                const auto& refs = reference->Sequences;
                if (i < refs.size() && SamePoints(*refs[i].Points, s.Points)) {
                    saved.Points = refs[i].Points;
                } else {
                    // The index is built at the first profile that differs from the one at its own
                    // position, so an unchanged project is never hashed. If the first of three
                    // profiles is deleted, the old second one, now at position 0, is found here.
                    if (!indexed) {
                        for (size_t r = 0; r < refs.size(); ++r) byPrint.emplace(Fingerprint(*refs[r].Points), r);
                        indexed = true;
                    }
                    auto [from, to] = byPrint.equal_range(Fingerprint(s.Points));
                    for (auto it = from; it != to; ++it) {
                        if (SamePoints(*refs[it->second].Points, s.Points)) {
                            saved.Points = refs[it->second].Points;
                            break;
                        }
                    }
                }
            }
            // The array is const, so no snapshot can alter points that another one shares.
            if (!saved.Points) saved.Points = std::make_shared<const std::vector<SequencePoint>>(s.Points);
            entry.Sequences.push_back(std::move(saved));
        }
    }

    if (index_ < MaxEntries) {
        ++index_;
        // Cuts off the undone states and makes room for the new one. With five entries and index_
        // at 3, index_ becomes 4, entries 4 and 5 go or are overwritten, and four remain.
        entries_.resize(static_cast<size_t>(index_));
    } else {
        entries_.erase(entries_.begin());
        entries_.emplace_back();
    }
    // The first entry has no earlier state to return to, so it leaves undo as it was.
    if (index_ > 1) {
        undoEnabled_ = true;
        redoEnabled_ = false;
    }
    entries_[static_cast<size_t>(index_ - 1)] = std::move(entry);
}

// Returns false at the first state, which has nothing before it. Only the position moves; the
// project itself is untouched.
bool History::Undo() {
    if (index_ < 2) return false;
    --index_;
    redoEnabled_ = true;
    if (index_ == 1) undoEnabled_ = false;
    if (index_ == Count()) redoEnabled_ = false;
    return true;
}

bool History::Redo() {
    if (index_ >= Count()) return false;
    ++index_;
    undoEnabled_ = true;
    if (index_ == 1) undoEnabled_ = false;
    if (index_ == Count()) redoEnabled_ = false;
    return true;
}

void History::RestoreSequences(Project& project) const {
    const HistoryEntry& e = Current();
    project.ProjectSequences.clear();
    project.Panel = e.Panel;
    if (e.Count == 0) {
        project.SelectedCount = 0;
        return;
    }
    project.ProjectSequences.resize(e.Sequences.size());
    for (size_t i = 0; i < e.Sequences.size(); ++i) {
        const SavedSequence& saved = e.Sequences[i];
        Sequence& s = project.ProjectSequences[i];
        // Copies the points, so later edits to the project cannot reach the shared history array.
        s.Points = *saved.Points;
        s.MinX = saved.MinX;
        s.MaxX = saved.MaxX;
        s.MinY = saved.MinY;
        s.MaxY = saved.MaxY;
        s.Width = saved.Width;
        s.Height = saved.Height;
        s.Selected = saved.Selected;
    }
    project.SelectedCount = e.SelectedCount;
}

// Counts each shared array once, recognised by its address, and leaves out the other snapshot
// fields.
size_t History::PointBytes() const {
    std::unordered_set<const void*> seen;
    size_t bytes = 0;
    for (const HistoryEntry& e : entries_)
        for (const SavedSequence& s : e.Sequences)
            if (seen.insert(s.Points.get()).second) bytes += s.Points->size() * sizeof(SequencePoint);
    return bytes;
}

} // namespace plz
