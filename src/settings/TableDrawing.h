#pragma once
// The picture of the machine's frame in the cut view: filled rectangles in
// machine millimetres, and the extent of the whole picture.
#include <cstdint>
#include <string_view>
#include <vector>

namespace plz {

struct TableRect {
    float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
    bool filled = true;
    int32_t outlineColour = 0;  // BGR
    int32_t fillColour = 0;     // BGR
    int16_t reserved = 0;
};

struct TableDrawing {
    std::vector<TableRect> Rects;  // Rects[k] is rectangle k + 1
    float MaxX = 0.0f, MinX = 0.0f, MaxY = 0.0f, MinY = 0.0f;

    int32_t Count() const { return static_cast<int32_t>(Rects.size()); }
};

// Rebuilds the rectangles for a machine type name, then the extent. For a name
// without a drawing the rectangles stay as they were and only the extent is
// computed again.
void BuildTableDrawing(std::string_view machineTypeName, TableDrawing& drawing);

} // namespace plz
