// Placing a group of profiles (the outlines of a typed text) as one piece.
#include <algorithm>

#include "core/Messages.h"
#include "core/Numbers.h"
#include "editor/Editor.h"

namespace plz {

int Editor::AddProfileGroup(std::vector<Sequence> group) {
    group.erase(std::remove_if(group.begin(), group.end(), [](const Sequence& s) { return s.Points.empty(); }),
                group.end());
    if (group.empty()) return 0;
    if (project().Panel) return Msg::PanelCutAlone;
    float minX = group[0].Points[0].X, maxX = minX, minY = group[0].Points[0].Y;
    for (Sequence& s : group) {
        RecomputeBounds(s);
        minX = std::min(minX, s.MinX);
        maxX = std::max(maxX, s.MaxX);
        minY = std::min(minY, s.MinY);
    }
    auto& list = seqs();
    float dx, dy;
    if (list.empty()) {
        dx = machine_.TravelMargin + machine_.PlacementMarginX - minX;
        dy = machine_.PlacementMarginY - minY;
    } else {
        // Right of the whole project rather than of the last profile, which
        // may be the hole of a letter placed before.
        float right = list[0].MaxX;
        for (const Sequence& s : list) right = std::max(right, s.MaxX);
        dx = right + 0.1f * (maxX - minX) - minX;
        dy = list.back().Points.back().Y - group[0].Points[0].Y;
        // A letter's outline may start at its top: joined to a profile that
        // ends low, the text would hang below the block. It stands on the
        // block's bottom margin at the lowest, as a first placement does.
        dy = std::max(dy, machine_.PlacementMarginY - minY);
    }
    for (Sequence& s : group) {
        for (SequencePoint& p : s.Points) {
            p.X += dx;
            p.Y += dy;
        }
        RecomputeBounds(s);
        s.Selected = 0;
        list.push_back(std::move(s));
    }
    const int message = ApplyBlockFit();
    TraceTransf(0);
    return message;
}

int Editor::AddText(const std::vector<OutlineStep>& steps, double capHeight, std::string heightText) {
    if (!IsDecimalNumber(heightText)) return Msg::NotANumber;
    const double height = ParseNumber(heightText);
    if (!(height > 0.0)) return Msg::NotANumber;
    ProfilesRead read = TextOutlineProfiles(steps, capHeight, height, app_.SimplifyDivisor);
    if (!read.Ok()) return 0;
    return AddProfileGroup(std::move(read.Profiles));
}

} // namespace plz
