// The SVG reader on any bytes, followed by the loader's steps and a DXF round trip.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plz::fuzz::CheckDrawing(plz::DrawingFormat::Svg, plz::fuzz::Text(data, size));
    return 0;
}
