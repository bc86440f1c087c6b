/*
 * Holds the machine frame pictures as fixed rectangle lists in millimetres and measures how far
 * each picture reaches. BuildTableDrawing picks a list by exact machine type name, fills the
 * caller's drawing through the Light, Dark and Grey helpers, then derives the extent from whatever
 * rectangles the drawing now holds.
 */
#include "settings/TableDrawing.h"

#include <algorithm>

#include "settings/MachineType.h"

namespace plz {

namespace {

// Colours are blue-green-red: LightFill 0xB2EEFC is blue B2, green EE, red FC.
constexpr int32_t FrameOutline = 0x7C7A7C;
constexpr int32_t LightFill = 0xB2EEFC;
constexpr int32_t DarkFill = 0x6C8EB3;
constexpr int32_t GreyOutline = 0x414141;
constexpr int32_t GreyFill = 0xB2B2B2;

TableRect Light(float x1, float y1, float x2, float y2) { return {x1, y1, x2, y2, true, FrameOutline, LightFill, 0}; }
TableRect Dark(float x1, float y1, float x2, float y2) { return {x1, y1, x2, y2, true, FrameOutline, DarkFill, 0}; }
TableRect Grey(float x1, float y1, float x2, float y2) { return {x1, y1, x2, y2, true, GreyOutline, GreyFill, 0}; }

} // namespace

void BuildTableDrawing(std::string_view name, TableDrawing& drawing) {
    if (name == MachineTypeV10) {
        drawing.Rects = {
            Light(-50, -70, 6.8f, 291), Dark(-50, 291, 6.8f, 297),   Light(112, -57, 206, -6),
            Dark(112, -57, 118, -6),    Dark(200, -57, 206, -6),     Dark(-56, -70, -50, 297),
            Dark(6.8f, -70, 12.8f, 297), Light(-69, -70, 216, -27),  Dark(210, -64, 216, -27),
            Dark(-69, -70, 226, -63),   Dark(-64.6f, -7, 381.4f, 0),
        };
    } else if (name == MachineTypeV12) {
        drawing.Rects = {
            Light(-50, -70, 6.8f, 291),  Dark(-50, 291, 6.8f, 297),     Light(112, -57, 206, -12),
            Dark(-56, -70, -50, 297),    Dark(6.8f, -70, 12.8f, 297),   Light(-69, -70, 216, -19),
            Dark(-69, -70, 226, -63),    Dark(-64.6f, -7, 381.4f, 0),   Dark(-64.6f, -14, 381.4f, -7),
        };
    } else if (name == MachineTypeTrondal) {
        drawing.Rects = {
            Grey(-50, -12, 1410, -52), Dark(-50, 0, 1410, -12),     Grey(-90, 778, -50, -92),
            Grey(1410, 778, 1450, -92), Grey(-90, -92, 1450, -132), Grey(-50, 778, 1410, 738),
        };
    }
    // The extent starts at zero, so the machine origin is part of it even when no rectangle is
    // present.
    drawing.MaxX = drawing.MinX = drawing.MaxY = drawing.MinY = 0.0f;
    for (const TableRect& r : drawing.Rects) {
        // Both corners are compared because a rectangle may be given top first, as in Grey(-50,
        // -12, 1410, -52). The V12 list yields X -69 to 381.4 and Y -70 to 297.
        drawing.MaxX = std::max({drawing.MaxX, r.x1, r.x2});
        drawing.MinX = std::min({drawing.MinX, r.x1, r.x2});
        drawing.MaxY = std::max({drawing.MaxY, r.y1, r.y2});
        drawing.MinY = std::min({drawing.MinY, r.y1, r.y2});
    }
}

} // namespace plz
