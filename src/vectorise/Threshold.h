#pragma once
// From a picture to black and white: the luminance rule, the grid that
// contour tracing reads, and the black-and-white preview picture.
#include <cstdint>
#include <functional>
#include <vector>

#include "vectorise/LargeBuffer.h"
#include "vectorise/PixelImage.h"

namespace plz {

// Default and range of the threshold slider.
inline constexpr int DefaultThreshold = 100;
inline constexpr int MinThreshold = 1;
inline constexpr int MaxThreshold = 200;

// Black and white cells with a white ring around the picture: x runs over
// the columns 0 .. Width + 1, y over the rows 0 .. Height + 1 counted from the
// bottom (y = Height is the picture's top row). 1 = black, 0 = white.
struct BlackWhiteGrid {
    int32_t Width = 0;   // picture columns, without the ring
    int32_t Height = 0;  // picture rows, without the ring
    std::vector<uint8_t, LargeBufferAllocator<uint8_t>> Cells;  // (Width + 2) * (Height + 2), row y = 0 first

    BlackWhiteGrid() = default;
    BlackWhiteGrid(int32_t width, int32_t height)
        : Width(width), Height(height),
          Cells(static_cast<size_t>(width + 2) * static_cast<size_t>(height + 2), 0) {}

    int32_t Stride() const { return Width + 2; }
    size_t Index(int32_t x, int32_t y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(Stride()) + static_cast<size_t>(x);
    }
    uint8_t& At(int32_t x, int32_t y) { return Cells[Index(x, y)]; }
    uint8_t At(int32_t x, int32_t y) const { return Cells[Index(x, y)]; }
    int64_t BlackCount() const;
};

// The pixel is white when its luminance 0.299 R + 0.587 G + 0.114 B reaches the
// threshold. The sum is taken exactly (in thousandths), so a pixel whose
// luminance equals the threshold is white whatever the rounding of a float
// sum would say. Transparency counts as white: the colour is laid over white
// first, so a fully transparent pixel is white.
bool IsWhitePixel(Pixel pixel, int threshold);

// Called after each slice of rows with the rows done so far and the total;
// returning false stops the work (the result then says Cancelled).
using ThresholdProgress = std::function<bool(int32_t rowsDone, int32_t rowsTotal)>;

enum class ThresholdStatus {
    Done,
    Cancelled,
    Refused,  // more pixels than the vectoriser takes on, or a buffer that does not match its size
};

// Grid mode: the grid the contour tracing reads.
ThresholdStatus SeuillerImage(const PixelImage& picture, int threshold, BlackWhiteGrid& grid,
                              const ThresholdProgress& progress = {});
// Grid mode on a picture that arrives row by row from a reader
// (ReadPictureRows): only the grid is held, never the picture.
class GridThreshold : public PictureRowSink {
public:
    explicit GridThreshold(int threshold) : limit_(int64_t{1000} * threshold) {}
    bool Begin(int32_t width, int32_t height) override;
    void Row(int32_t row, const Pixel* pixels) override;
    bool BgrRow(int32_t row, const uint8_t* bgr) override;
    BlackWhiteGrid Grid;

private:
    int64_t limit_;
};

// Display mode: the black-and-white preview, opaque black and white pixels.
ThresholdStatus SeuillerImage(const PixelImage& picture, int threshold, PixelImage& blackWhite,
                              const ThresholdProgress& progress = {});

} // namespace plz
