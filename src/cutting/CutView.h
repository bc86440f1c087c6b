#pragma once
// The cut view: the machine frame, the foam block, the usable zone, the
// wire's start point and the wire path, drawn in millimetres on a Canvas.
// The persistent layer is the view's background; the cut itself is drawn on
// the temporary layer so that clearing it brings the background back.
#include <vector>

#include "cutting/CutPath.h"
#include "cutting/LinksAroundPieces.h"
#include "core/Labels.h"
#include "cutting/CutPlan.h"
#include "editor/Canvas.h"
#include "settings/TableDrawing.h"

namespace plz {

namespace cutcolours {
inline constexpr Rgb BlockOutline{124, 122, 124};
inline constexpr Rgb BlockFill{159, 212, 244};
inline constexpr Rgb Black{0, 0, 0};
inline constexpr Rgb Entry{255, 0, 0};
inline constexpr Rgb Path{0, 0, 255};
inline constexpr Rgb Exit{0, 144, 61};
inline constexpr Rgb Offset{240, 136, 0};
inline constexpr Rgb Crossing{255, 0, 0};  // a move that runs through a piece, three pixels wide
inline constexpr Rgb Tip{200, 0, 0};          // a panel's tip face, dashed
inline constexpr Rgb LeftTower{90, 90, 90};   // the tower paths, thin
inline constexpr Rgb RightTower{150, 110, 60};
inline constexpr Rgb Warning{200, 0, 200};    // where a plan's warning applies
inline constexpr Rgb Refusal{220, 0, 60};     // where a tower leaves the travel
} // namespace cutcolours

// A colour kept as a Windows colour value (red in the low byte).
Rgb FromBgr(int32_t value);

// "Zoom Bloc": 0 the whole machine, 1 the block, 2 (greyed) keep the framing.
struct CutViewFraming {
    int ZoomBlock = 0;
    float BlockWidth = 0.0f;
    float BlockHeight = 0.0f;
};

// CalculRepAffDecoupe: sets the canvas window; returns the size of one pixel
// in mm (0 when the canvas has no size). With ZoomBlock 2 the window stays as
// it was and the pixel size comes from the last window set (passed in).
float CalculRepAffDecoupe(Canvas& canvas, const TableDrawing& table, const TravelZone& zone,
                          const CutViewFraming& framing, ViewWindow& window);

// Clears both layers and draws the machine frame on the persistent layer.
void TraceTableDecoupe(Canvas& canvas, const TableDrawing& table);
// The start point, the block and the dotted usable zone, on the persistent layer.
void TraceBlocEtOrigine(Canvas& canvas, const TravelZone& zone, float blockWidth, float blockHeight, float pixel);

struct CutDrawing {
    bool ProjectEmpty = false;
    bool IntoBackground = false;  // the animation keeps the cut in the background
    bool ShowOffset = false;      // validation panel shown and a non-zero offset chosen
    const std::vector<LinkCrossing>* Crossings = nullptr;  // drawn over the cut as warnings
};

// TraceDecoupe: the entry (red, one pixel up and right), the path (blue), the
// exit (green, one pixel down and left), the marks of the first and last
// point, the offset path (orange, two pixels wide) when asked for, and last
// every move that runs through a piece: red, three pixels wide, with a ring
// where it meets the piece.
void TraceDecoupe(Canvas& canvas, const CutPath& cut, float pixel, const CutDrawing& how);

// A panel's own picture over the cut: the tip face dashed, both tower paths
// thin, each warning's run drawn over the path it concerns with a ring where
// it starts, and a cross where a tower path first leaves the travel. For a constant section (tip = root,
// towers = wire) nothing is added.
struct PanelMark {
    enum Kind { Warning, Refusal } What = Warning;
    int Message = 0;
    int Tower = 0;  // 1 left, 2 right, 0 the faces
    size_t Point = 0;
    size_t Last = 0;  // a warning's run goes on to this point
    float X = 0.0f, Y = 0.0f;  // where it is drawn, mm
};
// The marks of a plan at the places they concern (the warnings, then where a
// tower first leaves the travel: on the travel's edge, Point the first point
// beyond it), in the order its message list shows them.
std::vector<PanelMark> PanelMarks(const CutPlan& plan, const TravelZone& zone);
void TracePanel(Canvas& canvas, const CutPlan& plan, const TravelZone& zone, float pixel);

// Where a mark is, as the person reads it: "Left tower, at point 12" or, for
// a run, "Left tower, at points 2-161", in the language of labels.
std::string PanelMarkPlace(const PanelMark& mark, const LabelText& labels);
// The plan's marks a line a message, in the order they first come: each
// message once, with every place it concerns.
struct PanelMessageLine {
    int Message = 0;
    std::vector<std::string> Places;
};
std::vector<PanelMessageLine> PanelMessageLines(const CutPlan& plan, const TravelZone& zone, const LabelText& labels);

} // namespace plz
