#pragma once
// The cut view: the machine frame, the foam block, the usable zone, the
// wire's start point and the wire path, drawn in millimetres on a Canvas.
// The persistent layer is the view's background; the cut itself is drawn on
// the temporary layer so that clearing it brings the background back.
#include <vector>

#include "cutting/CutPath.h"
#include "cutting/LinksAroundPieces.h"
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

} // namespace plz
