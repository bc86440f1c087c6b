// Arrange commands on the selection, and undo and redo.
#include <algorithm>
#include <limits>

#include "core/Messages.h"
#include "editor/Editor.h"

namespace plz {

// Buttons 0 to 2 shift in Y and 3 to 5 in X, lining up the low edge, the middle or the high edge
// of each selected profile with that of the selection's box. The box in tools_ is only read during
// the loop, so every profile is measured against the same target whatever their order.
void Editor::Align(int button) {
    if (project().ProjectCount() == 0 || button < 0 || button > 5) return;
    // A panel is the whole selection, one piece: aligned with itself it stays
    // where it is, and its outlines never move apart.
    if (PanelSelected()) return;
    const ToolState& t = tools_;
    for (Sequence& s : seqs()) {
        if (!s.IsSelected() || s.Points.empty()) continue;
        RecomputeBounds(s);
        float dx = 0.0f, dy = 0.0f;
        switch (button) {
        case 0: dy = -(s.MinY - t.SelMinY); break;
        // A profile from 10 to 30 in a selection from 0 to 100 has its middle at 20 and the target
        // at 50: dy is 30 and it ends at 40 to 60.
        case 1: dy = -((s.MaxY + s.MinY) / 2.0f - (t.SelMaxY + t.SelMinY) / 2.0f); break;
        case 2: dy = t.SelMaxY - s.MaxY; break;
        case 3: dx = -(s.MinX - t.SelMinX); break;
        case 4: dx = -((s.MaxX + s.MinX) / 2.0f - (t.SelMaxX + t.SelMinX) / 2.0f); break;
        case 5: dx = t.SelMaxX - s.MaxX; break;
        }
        for (SequencePoint& p : s.Points) {
            p.X += dx;
            p.Y += dy;
        }
        RecomputeBounds(s);
    }
    TraceTransf(0);
}

int Editor::Duplicate() {
    if (project().SelectedCount < 1) return 0;
    if (project().Panel) return Msg::PanelCutAlone;
    auto& list = seqs();
    const size_t count = list.size();
    list.reserve(count * 2);
    // count was taken before the loop, so copies pushed behind it are not duplicated in their
    // turn.
    for (size_t i = 0; i < count; ++i) {
        if (!list[i].IsSelected()) continue;
        list.push_back(list[i]);
        // The copy has already taken the Selected value: from 1 the original drops to 0 while the
        // copy keeps 1. The selection passes to the copies and SelectedCount needs no change.
        list[i].Selected = static_cast<int16_t>(list[i].Selected - 1);
    }
    for (size_t i = count; i < list.size(); ++i) {
        for (SequencePoint& p : list[i].Points) {
            p.X += 30.0f;
            p.Y += 30.0f;
        }
        if (!list[i].Points.empty()) RecomputeBounds(list[i]);
    }
    TraceTransf(0);
    ChooseTool(Tool::Move);
    return 0;
}

int Editor::ReverseDirection() {
    if (PanelSelected()) return Msg::PanelPointsRefused;
    if (project().SelectedCount > 0) {
        auto& list = seqs();
        // Each run of neighbouring selected profiles is turned round in the list, and afterwards
        // the points of each selected profile are reversed, so the run is followed backwards as a
        // whole. Unselected profiles keep their index: A B C D E with B, C and E selected becomes
        // A C B D E.
        size_t i = 0;
        while (i < list.size()) {
            if (!list[i].IsSelected()) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j + 1 < list.size() && list[j + 1].IsSelected()) ++j;
            std::reverse(list.begin() + static_cast<std::ptrdiff_t>(i), list.begin() + static_cast<std::ptrdiff_t>(j + 1));
            i = j + 1;
        }
        for (Sequence& s : list)
            if (s.IsSelected()) ReversePoints(s);
    }
    TraceTransf(0);
    return 0;
}

void Editor::Mirror() {
    if (project().SelectedCount < 1) return;
    auto& list = seqs();
    float a = std::numeric_limits<float>::max();
    float b = std::numeric_limits<float>::lowest();
    for (const Sequence& s : list) {
        if (!s.IsSelected() || s.Points.empty()) continue;
        a = std::min(a, s.MinX);
        b = std::max(b, s.MaxX);
    }
    // The two limits start crossed, so a selection without a single point still has a above b here
    // and nothing is mirrored.
    if (a > b) return;
    if (PanelSelected()) {
        TransformPanel(PlacementMirror((static_cast<double>(a) + b) / 2.0));
        TraceTransf(0);
        return;
    }
    for (Sequence& s : list) {
        // This reflects about the middle of the selection's box, which therefore stays in place:
        // with a = 10 and b = 50, X = 15 becomes 45.
        if (s.IsSelected())
            for (SequencePoint& p : s.Points) p.X = a + b - p.X;
        if (!s.Points.empty()) RecomputeBounds(s);
    }
    TraceTransf(0);
}

int Editor::Delete() {
    Project& p = project();
    if (p.ProjectCount() == 0) return 0;
    auto& list = seqs();
    const bool all = std::all_of(list.begin(), list.end(), [](const Sequence& s) { return s.IsSelected(); });
    if (all) {
        list.clear();
        p.Panel.reset();
        p.SelectedCount = 0;
        tools_.StretchTotalX = tools_.StretchTotalY = 1.0f;
        tools_.MoveTotalX = tools_.MoveTotalY = 0.0f;
        tools_.RotationTotal = 0.0f;
        SetViewWindow(0.0f, machine_.TravelX, 0.0f, machine_.TravelY);
        TraceTransf(0);
        ShowToolFields(false);
        return 0;
    }
    list.erase(std::remove_if(list.begin(), list.end(), [](const Sequence& s) { return s.IsSelected(); }), list.end());
    if (list.empty()) p.Panel.reset();
    p.SelectedCount = 0;
    ResetToolState();
    TraceTransf(0);
    return 0;
}

// --- undo and redo --------------------------------------------------------------------

void Editor::RestoreCurrentEntry() {
    const HistoryEntry& e = history_.Current();
    Project& p = project();
    p.ProjectSequences.clear();
    p.SelectedCount = 0;
    if (e.FitToBlock) fit_[0] = true;
    if (e.CentreX) fit_[1] = true;
    if (e.CentreY) fit_[2] = true;
    // Overrides the three lines above: an entry that holds profiles comes back with the fit
    // options off, so a later ApplyBlockFit does not scale or centre the restored points again.
    if (e.Count != 0) fit_ = {false, false, false};
    history_.RestoreSequences(p);
    p.BlockHeight = e.BlockHeight;
    p.BlockWidth = e.BlockWidth;
    RefreshBlockBoxes();
    app_.SourceScale = e.SourceScale;
    RecordHistory = false;
    TraceTransf(0);
}

bool Editor::Undo() {
    // The history must step first, because RestoreCurrentEntry reads whatever entry is current.
    // With no step to take, the project is left untouched.
    if (!history_.Undo()) return false;
    RestoreCurrentEntry();
    return true;
}

bool Editor::Redo() {
    if (!history_.Redo()) return false;
    RestoreCurrentEntry();
    return true;
}

} // namespace plz
