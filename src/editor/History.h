#pragma once
// The undo history: up to 20 saved states of the project. A state keeps every
// profile's points, but a profile whose points did not change since the state
// before shares that state's point array instead of holding a copy, so twenty
// states of a large project cost about one project plus what was edited.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/Project.h"
#include "core/Sequence.h"

namespace plz {

// One profile of a saved state: its own box and flag, its points shared.
struct SavedSequence {
    std::shared_ptr<const std::vector<SequencePoint>> Points;
    float MinX = 0.0f, MaxX = 0.0f, MinY = 0.0f, MaxY = 0.0f;
    float Width = 0.0f, Height = 0.0f;
    int16_t Selected = 0;
};

struct HistoryEntry {
    std::vector<SavedSequence> Sequences;  // empty when the project was empty
    int32_t Count = 0;
    int32_t SelectedCount = 0;
    float BlockHeight = 0.0f;
    float BlockWidth = 0.0f;
    float SourceScale = 1.0f;
    int16_t FitToBlock = 0;  // -1 on, 0 off
    int16_t CentreX = 0;
    int16_t CentreY = 0;
    std::optional<WingPanel> Panel;  // the project's panel, whose root face Sequences shows
};

class History {
public:
    static constexpr int MaxEntries = 20;

    // Saves the state after the current one; states that could have been redone are dropped,
    // and the oldest goes when twenty are held.
    void Push(const Project& project, float sourceScale, const std::array<bool, 3>& fitOptions);
    // Step back or forward; false when there is nothing to step to (nothing changes then).
    bool Undo();
    bool Redo();

    // The entry that shows the current state (1-based index, 0 before the first push).
    int Index() const { return index_; }
    int Count() const { return static_cast<int>(entries_.size()); }
    const HistoryEntry& Current() const { return entries_[static_cast<size_t>(index_ - 1)]; }
    const HistoryEntry& At(int index) const { return entries_[static_cast<size_t>(index - 1)]; }

    // The state of the two buttons.
    bool UndoEnabled() const { return undoEnabled_; }
    bool RedoEnabled() const { return redoEnabled_; }

    // Writes the current entry's profiles and panel into a project (deep copies) with its counts and block.
    void RestoreSequences(Project& project) const;

    // Bytes of point data the history holds, each shared array counted once.
    size_t PointBytes() const;

private:
    std::vector<HistoryEntry> entries_;
    int index_ = 0;
    bool undoEnabled_ = false;
    bool redoEnabled_ = false;
};

// True when two point arrays hold the same points, field by field and bit for bit.
bool SamePoints(const std::vector<SequencePoint>& a, const std::vector<SequencePoint>& b);

} // namespace plz
