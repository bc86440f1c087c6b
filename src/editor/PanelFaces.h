#pragma once
// A wing panel's two faces, built from its parameters: the sections matched
// point for point (point k of the root and point k of the tip lie at the
// same chord fraction of the same surface, or the same fraction of length of
// an outline), scaled to their chords, the tip swept, raised and turned by
// the washout about its pivot, the spar slots notched into both, and the
// panel's placement applied. Everything the editor, the plan and the window
// show of a panel comes from here.
#include <string>
#include <vector>

#include "core/WingPanel.h"

namespace plz {

struct PanelFaces {
    int Message = 0;     // non-zero: the panel cannot be built (the message says why)
    std::string Detail;  // the sections, or the value, that the message concerns
    // One outline per outline of the sections, the root's and the tip's of
    // the same index with the same number of points. Face coordinates (mm)
    // with the placement applied; Root is what the editor shows.
    std::vector<Sequence> Root, Tip;
    bool Ok() const { return Message == 0 && !Root.empty(); }
};
PanelFaces BuildPanelFaces(const WingPanel& panel);

// A value of the panel that cannot be used, for the dialog to mark its field
// and the command line to refuse: which value, and the message that says why.
enum class PanelField {
    None, RootSection, TipSection, RootChord, TipChord, Span, Sweep, Raise, Washout, Pivot, Points, Gap, TipKerf,
    Spars
};
struct PanelProblem {
    PanelField Field = PanelField::None;
    int Message = 0;
    std::string Detail;
};
// Every value that cannot be used between towers towerDistance apart
// (a chord or span of zero or less, a gap and span beyond the towers, a
// fourth spar, a slot deeper than its section, sections that cannot be
// matched), in field order; empty when the panel can be built.
std::vector<PanelProblem> CheckPanel(const WingPanel& panel, float towerDistance);

} // namespace plz
