#pragma once
// The two live pictures of the panel dialog, drawn on a Canvas: the root and
// tip sections overlaid in the face plane, and the panel seen from above on
// the table between the towers (its planform, the spar slots, both faces and
// the tower lines). The dialog only paints what these draw.
#include <vector>

#include "core/WingPanel.h"
#include "editor/Canvas.h"
#include "editor/PanelFaces.h"

namespace plz {

namespace panelcolours {
inline constexpr Rgb Root{0, 0, 255};       // solid
inline constexpr Rgb Tip{200, 0, 0};        // dashed
inline constexpr Rgb Tower{90, 90, 90};
inline constexpr Rgb Spar{0, 144, 61};
inline constexpr Rgb Planform{60, 60, 60};
inline constexpr Rgb Axis{190, 190, 190};
} // namespace panelcolours

// The panel seen from above: across the picture the tower axis (0 at the
// left tower, towerDistance at the right), down the picture the faces' X
// (the leading edges at the top).
struct PanelPlanform {
    float TowerDistance = 0.0f;
    float RootAt = 0.0f, TipAt = 0.0f;         // the two faces, mm from the left tower
    float RootFront = 0.0f, RootBack = 0.0f;   // the root face's extent along X
    float TipFront = 0.0f, TipBack = 0.0f;
    struct Spar {
        float RootX = 0.0f, TipX = 0.0f, Width = 0.0f;
    };
    std::vector<Spar> Spars;
    bool Ok = false;  // the faces could be built
};
PanelPlanform PlanformOf(const WingPanel& panel, const PanelFaces& faces, float towerDistance);

// Both sections, framed together with a margin: the root solid, the tip dashed.
void DrawPanelSections(Canvas& canvas, const PanelFaces& faces);
// The top view: both tower lines, the block's faces, the planform's edges and the spars.
void DrawPanelPlanform(Canvas& canvas, const PanelPlanform& planform);

} // namespace plz
