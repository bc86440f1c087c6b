#include "vectorise/Threshold.h"

#include <algorithm>
#include <numeric>

namespace plz {

namespace {

// About a quarter of a million pixels between two progress calls: the window
// stays responsive and the calls cost nothing next to the pixel work.
constexpr int64_t SlicePixels = 1 << 18;

// Channel laid over white with the pixel's alpha.
inline uint32_t OverWhite(uint32_t channel, uint32_t alpha) {
    // 255 is odd, so the quotient never falls exactly half-way.
    return (channel * alpha + 255u * (255u - alpha) + 127u) / 255u;
}

// 1000 x luminance, exact.
inline uint32_t LuminanceThousandths(Pixel p) {
    uint32_t r = RedOf(p), g = GreenOf(p), b = BlueOf(p);
    const uint32_t a = AlphaOf(p);
    if (a != 255u) {
        r = OverWhite(r, a);
        g = OverWhite(g, a);
        b = OverWhite(b, a);
    }
    return 299u * r + 587u * g + 114u * b;
}

// One picture row into one grid row: 1 where the pixel is black. Most rows
// are wholly opaque; they take a loop without the alpha branch, which the
// compiler can run on several pixels at once.
inline void ThresholdRow(const Pixel* in, int32_t width, int64_t limit, uint8_t* out) {
    Pixel alphas = 0xff000000u;
    for (int32_t column = 0; column < width; ++column) alphas &= in[column];
    if (alphas == 0xff000000u && limit <= int64_t{1000} * 256) {
        const uint32_t opaqueLimit = static_cast<uint32_t>(limit);
        for (int32_t column = 0; column < width; ++column) {
            const Pixel p = in[column];
            out[column] = 299u * RedOf(p) + 587u * GreenOf(p) + 114u * BlueOf(p) < opaqueLimit ? 1 : 0;
        }
        return;
    }
    for (int32_t column = 0; column < width; ++column)
        out[column] = static_cast<int64_t>(LuminanceThousandths(in[column])) < limit ? 1 : 0;
}

bool SizeAccepted(const PixelImage& picture) {
    if (picture.Width < 0 || picture.Height < 0) return false;
    return int64_t{picture.Width} * picture.Height <= MaxPicturePixels &&
           picture.Pixels.size() == static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height);
}

// Runs rowWork(row) for every row, calling progress between slices.
template <typename RowWork>
ThresholdStatus InSlices(const PixelImage& picture, const ThresholdProgress& progress, RowWork rowWork) {
    const int32_t rowsPerSlice =
        static_cast<int32_t>(std::max<int64_t>(1, SlicePixels / std::max<int64_t>(1, picture.Width)));
    for (int32_t row = 0; row < picture.Height;) {
        const int32_t end = std::min(picture.Height, row + rowsPerSlice);
        for (; row < end; ++row) rowWork(row);
        if (progress && !progress(row, picture.Height)) return ThresholdStatus::Cancelled;
    }
    return ThresholdStatus::Done;
}

} // namespace

int64_t BlackWhiteGrid::BlackCount() const {
    return std::count_if(Cells.begin(), Cells.end(), [](uint8_t c) { return c != 0; });
}

bool IsWhitePixel(Pixel pixel, int threshold) {
    return static_cast<int64_t>(LuminanceThousandths(pixel)) >= int64_t{1000} * threshold;
}

ThresholdStatus SeuillerImage(const PixelImage& picture, int threshold, BlackWhiteGrid& grid,
                              const ThresholdProgress& progress) {
    if (!SizeAccepted(picture)) return ThresholdStatus::Refused;
    BlackWhiteGrid result(picture.Width, picture.Height);
    const int64_t limit = int64_t{1000} * threshold;
    const ThresholdStatus status = InSlices(picture, progress, [&](int32_t row) {
        const Pixel* in = picture.Pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(picture.Width);
        // Picture row 0 is the top, grid row Height; the ring takes column 0.
        ThresholdRow(in, picture.Width, limit, &result.At(1, picture.Height - row));
    });
    if (status == ThresholdStatus::Done) grid = std::move(result);
    return status;
}

bool GridThreshold::Begin(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || int64_t{width} * height > MaxPicturePixels) return false;
    Grid = BlackWhiteGrid(width, height);
    return true;
}

bool GridThreshold::BgrRow(int32_t row, const uint8_t* bgr) {
    if (row < 0 || row >= Grid.Height || limit_ > int64_t{1000} * 256) return false;
    const uint32_t limit = static_cast<uint32_t>(limit_);
    uint8_t* out = &Grid.At(1, Grid.Height - row);
    for (int32_t column = 0; column < Grid.Width; ++column, bgr += 3)
        out[column] = 299u * bgr[2] + 587u * bgr[1] + 114u * bgr[0] < limit ? 1 : 0;
    return true;
}

void GridThreshold::Row(int32_t row, const Pixel* pixels) {
    if (row < 0 || row >= Grid.Height) return;
    ThresholdRow(pixels, Grid.Width, limit_, &Grid.At(1, Grid.Height - row));
}

ThresholdStatus SeuillerImage(const PixelImage& picture, int threshold, PixelImage& blackWhite,
                              const ThresholdProgress& progress) {
    if (!SizeAccepted(picture)) return ThresholdStatus::Refused;
    PixelImage result(picture.Width, picture.Height);
    const int64_t limit = int64_t{1000} * threshold;
    const Pixel white = MakePixel(255, 255, 255), black = MakePixel(0, 0, 0);
    const ThresholdStatus status = InSlices(picture, progress, [&](int32_t row) {
        const size_t start = static_cast<size_t>(row) * static_cast<size_t>(picture.Width);
        const Pixel* in = picture.Pixels.data() + start;
        Pixel* out = result.Pixels.data() + start;
        for (int32_t column = 0; column < picture.Width; ++column)
            out[column] = static_cast<int64_t>(LuminanceThousandths(in[column])) < limit ? black : white;
    });
    if (status == ThresholdStatus::Done) blackWhite = std::move(result);
    return status;
}

} // namespace plz
