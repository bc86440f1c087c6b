#pragma once
// A wing panel: one piece whose root section lies on one face of the foam
// block and whose tip section (smaller, swept back, raised, twisted) lies on
// the other, the wire's two ends driven apart by the two towers. These are
// the panel's parameters as the person gives them and the project file
// keeps them; the placed faces are built from them (editor/PanelFaces.h).
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/Sequence.h"

namespace plz {

// A section: an airfoil (a DAT file or NACA digits) or any drawing the
// library reads. Its outlines are kept as read so that a project opens
// without the file it came from.
struct PanelSection {
    std::string Source;              // the file as chosen, or "naca:2412"
    bool Airfoil = false;            // matched by chord fraction (else by fraction of length)
    std::vector<Sequence> Outlines;  // as read: an airfoil at unit chord, a drawing in mm
};

enum class PanelSurface { Upper, Lower };

// A rectangular notch for a spar, cut into both faces at the same chord fraction.
struct SparSlot {
    float ChordFraction = 0.3f;  // of each face's chord, from its leading edge
    float Width = 6.0f;          // mm
    float Depth = 6.0f;          // mm, into the section from its surface
    PanelSurface Surface = PanelSurface::Upper;
    bool operator==(const SparSlot&) const = default;
};
inline constexpr size_t MaxSparSlots = 3;

enum class TowerSide { Left, Right };

// Where the panel stands on the block face: x' = A x + B y + Tx,
// y' = C x + D y + Ty, applied alike to both faces (a move, a turn, a
// mirror: never a scale, which would change the chords).
struct PanelPlacement {
    double A = 1.0, B = 0.0, C = 0.0, D = 1.0, Tx = 0.0, Ty = 0.0;
    bool operator==(const PanelPlacement&) const = default;
};

struct WingPanel {
    PanelSection Root, Tip;
    float RootChord = 250.0f;   // mm; for a drawing that is not an airfoil, its width
    float TipChord = 150.0f;    // mm
    float Span = 600.0f;        // mm between the two foam faces
    float Sweep = 0.0f;         // mm, the tip's leading edge behind the root's, before the washout turn
    float Raise = 0.0f;         // mm, the tip above the root
    float WashoutDegrees = 0.0f;  // positive lowers the tip's leading edge, turning about the pivot
    float Pivot = 0.25f;        // fraction of the tip chord, on its chord line
    int PointsPerSurface = 80;  // an outline that is not an airfoil gets twice this in all
    TowerSide RootSide = TowerSide::Left;
    std::optional<float> Gap;      // mm from the root's tower to the root face; none: centred between the towers
    std::optional<float> TipKerf;  // mm; none: the root's
    std::vector<SparSlot> Spars;   // at most MaxSparSlots
    PanelPlacement Placement;
};

// The gap the panel stands at between towers towerDistance apart.
inline float PanelRootGap(const WingPanel& panel, float towerDistance) {
    return panel.Gap ? *panel.Gap : (towerDistance - panel.Span) / 2.0f;
}

// The wire through a root point and its tip point, carried out to the
// towers: T1 = P1 + (P1 - P2)·gap/span on the root's tower, T2 = P2 +
// (P2 - P1)·(towers - gap - span)/span on the other.
struct WireAtTowers {
    SequencePoint RootTower, TipTower;
};
inline WireAtTowers WireThroughFaces(const SequencePoint& root, const SequencePoint& tip, double gap, double span,
                                     double towerDistance) {
    const double beyondTip = towerDistance - gap - span;
    const double dx = static_cast<double>(root.X) - tip.X, dy = static_cast<double>(root.Y) - tip.Y;
    WireAtTowers out;
    out.RootTower.X = static_cast<float>(root.X + dx * gap / span);
    out.RootTower.Y = static_cast<float>(root.Y + dy * gap / span);
    out.TipTower.X = static_cast<float>(tip.X - dx * beyondTip / span);
    out.TipTower.Y = static_cast<float>(tip.Y - dy * beyondTip / span);
    return out;
}

} // namespace plz
