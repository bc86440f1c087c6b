#pragma once
// A picture as the vectoriser reads it: 32-bit pixels, rows from the top.
// Whatever the picture was stored as (palette, grey, 16 or 24 bits, alpha),
// it is turned into this one form first.
#include <cstdint>
#include <vector>

namespace plz {

// One pixel as 0xAARRGGBB, the layout of a non-premultiplied 32-bit ARGB
// scan line on a little-endian machine (bytes blue, green, red, alpha).
using Pixel = uint32_t;

constexpr Pixel MakePixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255) {
    return (static_cast<Pixel>(alpha) << 24) | (static_cast<Pixel>(red) << 16) | (static_cast<Pixel>(green) << 8) |
           static_cast<Pixel>(blue);
}
constexpr uint8_t RedOf(Pixel p) { return static_cast<uint8_t>(p >> 16); }
constexpr uint8_t GreenOf(Pixel p) { return static_cast<uint8_t>(p >> 8); }
constexpr uint8_t BlueOf(Pixel p) { return static_cast<uint8_t>(p); }
constexpr uint8_t AlphaOf(Pixel p) { return static_cast<uint8_t>(p >> 24); }

struct PixelImage {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<Pixel> Pixels;  // Width * Height, row after row from the top

    PixelImage() = default;
    PixelImage(int32_t width, int32_t height, Pixel fill = MakePixel(255, 255, 255))
        : Width(width), Height(height),
          Pixels(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}

    bool Empty() const { return Width <= 0 || Height <= 0; }
    Pixel& At(int32_t column, int32_t row) {
        return Pixels[static_cast<size_t>(row) * static_cast<size_t>(Width) + static_cast<size_t>(column)];
    }
    Pixel At(int32_t column, int32_t row) const {
        return Pixels[static_cast<size_t>(row) * static_cast<size_t>(Width) + static_cast<size_t>(column)];
    }
};

// A picture handed over row by row as a reader decodes it, for a caller that
// keeps less than the whole picture.
class PictureRowSink {
public:
    virtual ~PictureRowSink() = default;
    // The size, before any row; false refuses the picture and stops the reading.
    virtual bool Begin(int32_t width, int32_t height) = 0;
    // Row row (0 = top) of width pixels. Every row comes once, in the order the
    // file stores them; after a failed read the rows received mean nothing.
    virtual void Row(int32_t row, const Pixel* pixels) = 0;
    // The same row as width opaque pixels of 3 bytes, blue, green, red, for a
    // caller that can take them so; false leaves them to Row.
    virtual bool BgrRow(int32_t /*row*/, const uint8_t* /*bgr*/) { return false; }
};

// Largest picture the vectoriser takes on (a 32-bit copy of it needs 512 MB).
inline constexpr int64_t MaxPicturePixels = int64_t{1} << 27;

} // namespace plz
