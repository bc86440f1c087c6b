/*
 * Decodes BMP and PNM pictures (P1 to P7) into rows of pixels, from bytes in memory or from a
 * file. The first bytes of the data choose the reader, which checks the header, the size and the
 * amount of data before it calls the sink's Begin, then hands over one row at a time with its
 * index counted from the top. A large BMP file is first tried through a small window; when the
 * reader answers with no result, the file is loaded whole and decoded again into the same sink.
 * PNG, JPEG and GIF are only recognised and reported as NeedsWindow. The functions returning a
 * whole image put a collecting sink on the same row readers and pass the image on only if reading
 * succeeded.
 */
#include "vectorise/ImageFiles.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "core/Numbers.h"
#include "vectorise/LargeBuffer.h"

namespace plz {

namespace {

ImageReadResult Failure(ImageReadError error, std::string detail) {
    ImageReadResult result;
    result.Error = error;
    result.Detail = std::move(detail);
    return result;
}

// Little-endian, as BMP stores its numbers: the bytes 34 12 give 0x1234. Nothing is
// bounds-checked, so callers must first make sure that at + 1 lies inside b.
uint16_t U16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
// Each byte goes through uint8_t so that one above 0x7f is not sign-extended, and is widened to 32
// bits before the shift so that the top byte cannot run into the sign of an int.
uint32_t U32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}
uint8_t Byte(std::string_view b, size_t at) { return static_cast<uint8_t>(b[at]); }

// Undefined pixels (skipped by an RLE delta) and transparency both read as white.
constexpr Pixel TransparentWhite = MakePixel(255, 255, 255, 0);

// ---------------------------------------------------------------- BMP

// One channel described by a bit mask, scaled to 0..255.
struct MaskChannel {
    // A mask of 0 means the picture has no such channel; Of then gives 0, and callers test Mask to
    // tell a missing alpha from a transparent one.
    uint32_t Mask = 0;
    int Shift = 0;
    uint32_t Max = 0;

    explicit MaskChannel(uint32_t mask = 0) : Mask(mask) {
        if (mask) {
            // For 0x7c00 Shift is 10 and Max becomes 31. A gapped mask such as 0x5 keeps only its
            // lowest bit, so Max is 1. The full 32-bit mask is treated apart because shifting 1u
            // by 32 is undefined.
            Shift = std::countr_zero(mask);
            Max = mask >> Shift;
            // Only the lowest contiguous bits count; a gapped mask is read as far as it goes.
            Max = (Max == 0xffffffffu) ? Max : (1u << std::countr_one(Max)) - 1u;
        }
    }
    uint8_t Of(uint32_t value) const {
        if (!Mask) return 0;
        // With Max 31 the value 16 gives (8160 + 31) / 62 = 132, the nearest to 131.6. The sum is
        // done in 64 bits because a channel may be up to 32 bits wide and v * 510 would overflow.
        const uint64_t v = (value >> Shift) & Max;
        if (Max == 255) return static_cast<uint8_t>(v);
        // Max is odd, so the quotient never falls exactly half-way.
        return static_cast<uint8_t>((v * 510u + Max) / (2u * uint64_t{Max}));
    }
};

// The header fields brought to one form whatever the header's size. Height is held without its
// sign, which moves into TopDown.
struct BmpHeader {
    int64_t Width = 0;
    int64_t Height = 0;
    bool TopDown = false;
    uint32_t Bits = 0;
    uint32_t Compression = 0;
    // 0 stands for the full palette of the depth, 2 to the power of Bits.
    uint32_t ColoursUsed = 0;
    size_t PaletteStart = 0;
    size_t PaletteEntrySize = 4;
    uint32_t Masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    // Decides whether Masks applies: headers of 52 bytes and more fill Masks whatever the
    // compression, so non-zero values there prove nothing.
    bool HasMasks = false;
};

enum : uint32_t { BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3, BiJpeg = 4, BiPng = 5, BiAlphaBitfields = 6 };

// Run-length data, row by row. The runs only move forwards (a delta skips
// right and down), so each row is handed over once it is left; pixels the
// runs never reach stay undefined.
ImageReadResult DecodeRle(std::string_view b, size_t dataOffset, const BmpHeader& h, const std::vector<Pixel>& palette,
                          PictureRowSink& sink) {
    const bool four = h.Compression == BiRle4;
    const int64_t width = h.Width, height = h.Height;
    std::vector<Pixel> line(static_cast<size_t>(width), TransparentWhite);
    // An index beyond the stored palette gives black instead of failing the picture.
    const auto colour = [&](uint32_t index) { return index < palette.size() ? palette[index] : MakePixel(0, 0, 0); };
    int64_t x = 0, y = 0;  // y counts rows from the first stored row
    // Hands over the rows up to the stored row `to` (excluded).
    const auto finishRowsBefore = [&](int64_t to) {
        // A delta of three rows at row 5 hands over rows 5, 6 and 7, the last two untouched, and
        // goes on at row 8. With a delta of no rows nothing is handed over and the pixels already
        // in line stay.
        for (; y < to && y < height; ++y) {
            sink.Row(static_cast<int32_t>(h.TopDown ? y : height - 1 - y), line.data());
            std::fill(line.begin(), line.end(), TransparentWhite);
        }
        // Set even when to lies beyond the picture: y >= height then ends the decoding loop.
        y = to;
    };
    const auto put = [&](uint32_t index) {
        // Indices past the right edge are dropped, not wrapped into the next row; x still counts
        // them and goes back to 0 only at an end of line.
        if (x < width && y < height) line[static_cast<size_t>(x)] = colour(index);
        ++x;
    };
    size_t i = dataOffset;
    ImageReadResult result;
    // Every command takes two bytes. Data that stops without an end marker is accepted, and the
    // rows not reached come out transparent white.
    while (i + 1 < b.size() && y < height) {
        const uint8_t count = Byte(b, i), value = Byte(b, i + 1);
        i += 2;
        if (count > 0) {
            // In 4-bit data the two halves of value alternate, the high one first: count 3 with
            // value 0x3A gives the indices 3, 10, 3.
            for (uint32_t k = 0; k < count; ++k) put(four ? ((k & 1) ? (value & 15u) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            finishRowsBefore(y + 1);
        } else if (value == 1) {  // end of picture
            break;
        } else if (value == 2) {  // delta
            // Both distances are unsigned bytes, right then down, and x is kept across the row
            // change. A delta cut off by the end of the data counts as the end of the picture.
            if (i + 1 >= b.size()) break;
            x += Byte(b, i);
            finishRowsBefore(y + Byte(b, i + 1));
            i += 2;
        } else {  // absolute run of `value` indices, padded to a 16-bit boundary
            // Five 4-bit indices take 3 bytes and one of padding, so i moves on by 4 below. The
            // padding is left out of the length check, as the last run of the data may lack it.
            const size_t bytes = four ? (value + 1u) / 2u : value;
            if (i + bytes > b.size()) {
                result = Failure(ImageReadError::Broken, "RLE data cut short");
                break;
            }
            for (uint32_t k = 0; k < value; ++k) {
                const uint8_t byte = Byte(b, i + (four ? k / 2 : k));
                put(four ? ((k & 1) ? (byte & 15u) : (byte >> 4)) : byte);
            }
            i += bytes + (bytes & 1u);
        }
    }
    // Reached from every way out of the loop, the failing one included, so that the sink receives
    // all rows once Begin has been called.
    finishRowsBefore(height);
    return result;
}

// The bytes of a picture: all of them in memory, or a file read a piece at a
// time through a small window, so that large uncompressed pictures are never
// held whole.
class PictureBytes {
public:
    // Both constructors keep only a view of the bytes, whose owner must outlive this object. The
    // file is borrowed too: closing it stays with the caller.
    explicit PictureBytes(std::string_view whole) : head_(whole), size_(whole.size()) {}
    PictureBytes(std::string_view head, size_t size, std::FILE* file) : head_(head), size_(size), file_(file) {}

    bool Whole() const { return !file_; }
    std::string_view Head() const { return head_; }  // the first bytes, all of them when Whole
    size_t Size() const { return size_; }
    // The length bytes at at, valid until the next call; null past the end.
    const char* Span(size_t at, size_t length) {
        // Compared by subtraction, since at + length could wrap around for large values.
        if (at > size_ || length > size_ - at) return nullptr;
        if (!file_) return head_.data() + at;
        // The window is still empty on the first call, so that call always loads it.
        if (at < windowStart_ || at + length > windowStart_ + window_.size()) {
            constexpr size_t WindowBytes = size_t{1} << 18;
            // The window starts at the wanted byte and reads ahead, which suits a caller that goes
            // forwards: with rows of 3000 bytes one read of 262144 serves 87 of them. A longer
            // request enlarges the window, and the end of the file shortens it.
            window_.resize(std::min(std::max(length, WindowBytes), size_ - at));
            windowStart_ = at;
            if (std::fseek(file_, static_cast<long>(at), SEEK_SET) != 0 ||
                std::fread(window_.data(), 1, window_.size(), file_) != window_.size()) {
                // An emptied window cannot match a later request, so bytes of a failed read are
                // never handed out.
                window_.clear();
                return nullptr;
            }
        }
        return window_.data() + (at - windowStart_);
    }

private:
    std::string_view head_;
    size_t size_;
    std::FILE* file_ = nullptr;
    std::vector<char> window_;
    // The file offset of the first byte in window_.
    size_t windowStart_ = 0;
};


// Collects the rows into a whole picture.
class ImageRows : public PictureRowSink {
public:
    // Writes straight into the caller's image, which must outlive this sink.
    explicit ImageRows(PixelImage& image) : image_(image) {}
    bool Begin(int32_t width, int32_t height) override {
        image_ = PixelImage(width, height);
        return true;
    }
    void Row(int32_t row, const Pixel* pixels) override {
        // Begin must have sized the image before. Rows may come in any order, as each is placed by
        // its own index; bottom-up BMPs deliver the last one first.
        std::copy(pixels, pixels + image_.Width, image_.Pixels.begin() + static_cast<std::ptrdiff_t>(row) * image_.Width);
    }

private:
    PixelImage& image_;
};

// A reader on a whole picture: the rows it hands over collected into result.Image.
template <typename RowReader>
ImageReadResult ReadWhole(std::string_view bytes, RowReader reader) {
    PixelImage image;
    ImageRows rows(image);
    ImageReadResult result = reader(bytes, rows);
    // After a failure the rows collected so far are dropped, so that a half-decoded picture is not
    // taken for a whole one.
    if (result.Ok()) result.Image = std::move(image);
    return result;
}

// Reads a BMP; no result when bytes is a file read in windows and this
// picture needs all its bytes at once.
std::optional<ImageReadResult> ReadBmpRows(PictureBytes& bytes, PictureRowSink& sink) {
    const std::string_view b = bytes.Head();
    const size_t fileSize = bytes.Size();
    // 26 bytes are the 14 of the file header and the 12 of the smallest picture header, enough for
    // the reads of the core header below.
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return Failure(ImageReadError::Broken, "not a BMP file");
    const size_t dataOffset = U32(b, 10);
    const uint32_t headerSize = U32(b, 14);
    BmpHeader h;
    if (headerSize == 12) {  // OS/2 and Windows 2 core header
        h.Width = U16(b, 18);
        h.Height = U16(b, 20);
        h.Bits = U16(b, 24);
        h.PaletteEntrySize = 3;
    } else if (headerSize >= 16 && headerSize <= 124) {
        // Covers the field reads that follow, each of which also waits for a header long enough to
        // hold it: Compression ends at byte 34, hence headerSize >= 20, and ColoursUsed at byte
        // 50, hence 36.
        if (b.size() < 14 + size_t{headerSize}) return Failure(ImageReadError::Broken, "BMP header cut short");
        h.Width = static_cast<int32_t>(U32(b, 18));
        const int32_t height = static_cast<int32_t>(U32(b, 22));
        h.TopDown = height < 0;
        // A negative height marks rows stored from the top. It is negated in 64 bits because the
        // lowest 32-bit value has no positive counterpart.
        h.Height = height < 0 ? -int64_t{height} : height;
        h.Bits = U16(b, 28);
        if (headerSize >= 20) h.Compression = U32(b, 30);
        if (headerSize >= 36) h.ColoursUsed = U32(b, 46);
        // In this 64-byte header the codes 3 and 4 have other meanings than in the Windows ones,
        // so they must be caught before the general checks take them for bit masks and JPEG.
        if (headerSize == 64 && (h.Compression == 3 || h.Compression == 4))
            return Failure(ImageReadError::Unsupported, "OS/2 BMP with Huffman or RLE24 compression");
        if (headerSize >= 52) {
            h.Masks[0] = U32(b, 54), h.Masks[1] = U32(b, 58), h.Masks[2] = U32(b, 62);
            if (headerSize >= 56) h.Masks[3] = U32(b, 66);
        }
    } else {
        return Failure(ImageReadError::Broken, "unknown BMP header size " + std::to_string(headerSize));
    }
    h.PaletteStart = 14 + size_t{headerSize};
    // The 40-byte header has no room for masks, so they follow it and push the palette back by 12
    // or 16 bytes. Longer headers hold them inside, at the same offset 54.
    if (headerSize == 40 && (h.Compression == BiBitfields || h.Compression == BiAlphaBitfields)) {
        const size_t count = h.Compression == BiBitfields ? 3 : 4;
        if (b.size() < h.PaletteStart + 4 * count) return Failure(ImageReadError::Broken, "BMP masks cut short");
        for (size_t k = 0; k < count; ++k) h.Masks[k] = U32(b, h.PaletteStart + 4 * k);
        h.PaletteStart += 4 * count;
    }
    h.HasMasks = h.Compression == BiBitfields || h.Compression == BiAlphaBitfields;

    if (h.Compression == BiJpeg || h.Compression == BiPng)
        return Failure(ImageReadError::NeedsWindow, "BMP holding a JPEG or PNG picture");
    if (h.Compression != BiRgb && h.Compression != BiRle8 && h.Compression != BiRle4 && !h.HasMasks)
        return Failure(ImageReadError::Unsupported, "BMP compression " + std::to_string(h.Compression));
    const uint32_t bits = h.Bits;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Failure(ImageReadError::Broken, "BMP with " + std::to_string(bits) + " bits per pixel");
    if ((h.Compression == BiRle8 && bits != 8) || (h.Compression == BiRle4 && bits != 4) ||
        (h.HasMasks && bits != 16 && bits != 32))
        return Failure(ImageReadError::Broken, "BMP compression does not match its depth");
    // Also turns away a negative width, as only the height's sign has a meaning.
    if (h.Width <= 0 || h.Height <= 0) return Failure(ImageReadError::Broken, "BMP with an empty size");
    // Both factors come from 32-bit fields, so the 64-bit product cannot overflow.
    if (h.Width * h.Height > MaxPicturePixels) return Failure(ImageReadError::TooLarge, "picture too large");
    if (dataOffset >= fileSize) return Failure(ImageReadError::Broken, "BMP pixel data missing");

    const bool rle = h.Compression == BiRle8 || h.Compression == BiRle4;
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, rounded up to 4
    // words or 16 bytes.
    const int64_t stride = (h.Width * bits + 31) / 32 * 4;
    if (rle) {
        // An RLE picture can be much smaller than its pixels, but not without bound.
        if (h.Width * h.Height > static_cast<int64_t>(fileSize) * 65536)
            return Failure(ImageReadError::Broken, "BMP claims more pixels than its data can hold");
    } else {
        // The last row is counted without its padding, which some files leave out: 15 bytes
        // instead of 16 in the example above.
        const int64_t lastRow = (h.Width * bits + 7) / 8;
        if (static_cast<int64_t>(dataOffset) + stride * (h.Height - 1) + lastRow > static_cast<int64_t>(fileSize))
            return Failure(ImageReadError::Broken, "BMP pixel data cut short");
    }

    std::vector<Pixel> palette;
    if (bits <= 8) {
        const size_t wanted = h.ColoursUsed ? std::min<size_t>(h.ColoursUsed, size_t{1} << bits) : size_t{1} << bits;
        const size_t end = std::min(dataOffset, b.size());
        // The palette can reach no further than the pixel data. With a 40-byte header and data at
        // offset 118 there is room for (118 - 54) / 4 = 16 entries, even if 256 are wanted; a
        // short palette is no error.
        const size_t available = end > h.PaletteStart ? (end - h.PaletteStart) / h.PaletteEntrySize : 0;
        palette.resize(std::min(wanted, available));
        for (size_t k = 0; k < palette.size(); ++k) {
            const size_t at = h.PaletteStart + k * h.PaletteEntrySize;
            // Entries are stored blue, green, red; the fourth byte of the longer form is ignored.
            palette[k] = MakePixel(Byte(b, at + 2), Byte(b, at + 1), Byte(b, at));
        }
    }

    // Run-length data and the alpha check go through the whole file at once;
    // a file read piecewise is then read whole instead.
    if (!bytes.Whole() && (rle || dataOffset > b.size() || (h.HasMasks && h.Masks[3] != 0))) return std::nullopt;
    // Must stay below the return without a result: the caller then starts again with the same
    // sink, which must not have seen a Begin yet.
    if (!sink.Begin(static_cast<int32_t>(h.Width), static_cast<int32_t>(h.Height)))
        return Failure(ImageReadError::TooLarge, "picture refused");
    // b holds the whole picture here, since run-length data from a windowed file has already been
    // sent back above.
    if (rle) return DecodeRle(b, dataOffset, h, palette, sink);

    MaskChannel red, green, blue, alpha;
    if (h.HasMasks) {
        // Without masks the usual layouts apply: five bits per channel at 16 bits, one byte each
        // at 32 bits. Alpha then keeps its zero mask, so the fourth byte is ignored and the pixels
        // are opaque.
        red = MaskChannel(h.Masks[0]), green = MaskChannel(h.Masks[1]), blue = MaskChannel(h.Masks[2]);
        alpha = MaskChannel(h.Masks[3]);
    } else if (bits == 16) {
        red = MaskChannel(0x7c00), green = MaskChannel(0x03e0), blue = MaskChannel(0x001f);
    } else if (bits == 32) {
        red = MaskChannel(0xff0000), green = MaskChannel(0xff00), blue = MaskChannel(0xff);
    }
    const auto packed = [bits](std::string_view row, int64_t x) {
        return bits == 16 ? U16(row, static_cast<size_t>(x * 2)) : U32(row, static_cast<size_t>(x * 4));
    };
    // An alpha mask over all-zero alpha marks a writer that left the byte
    // unused, not an invisible picture: such pixels are opaque.
    bool opaque = !alpha.Mask;
    if (!opaque) {
        bool anyAlpha = false;
        // Goes through b directly, which is possible because a windowed file with an alpha mask
        // was sent back before Begin. The search stops at the first pixel with some alpha.
        for (int64_t stored = 0; stored < h.Height && !anyAlpha; ++stored) {
            const std::string_view row = b.substr(dataOffset + static_cast<size_t>(stored * stride));
            for (int64_t x = 0; x < h.Width && !anyAlpha; ++x) anyAlpha = alpha.Of(packed(row, x)) != 0;
        }
        opaque = !anyAlpha;
    }

    // One buffer serves all rows and is overwritten by the next, so a sink must copy what it wants
    // to keep.
    std::vector<Pixel> line(static_cast<size_t>(h.Width));
    Pixel* out = line.data();
    const size_t rowBytes = static_cast<size_t>((h.Width * bits + 7) / 8);
    for (int64_t stored = 0; stored < h.Height; ++stored) {
        const char* at = bytes.Span(dataOffset + static_cast<size_t>(stored * stride), rowBytes);
        // The size was checked against the header before, so for a file this means that a seek or
        // read failed, for instance because it shrank meanwhile.
        if (!at) return Failure(ImageReadError::Broken, "BMP pixel data cut short");
        const std::string_view row(at, rowBytes);
        // In a bottom-up picture of 4 rows the first stored row becomes row 3 and the last one row
        // 0.
        const int32_t target = static_cast<int32_t>(h.TopDown ? stored : h.Height - 1 - stored);
        switch (bits) {
        case 1: case 2: case 4: case 8:
            for (int64_t x = 0; x < h.Width; ++x) {
                const int64_t bit = x * bits;
                const uint32_t byte = Byte(row, static_cast<size_t>(bit / 8));
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12:
                // byte 1, shifted by 8 - 4 - 4 = 0, so the low half.
                const uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1u);
                out[x] = index < palette.size() ? palette[index] : MakePixel(0, 0, 0);
            }
            break;
        case 16: case 32:
            for (int64_t x = 0; x < h.Width; ++x) {
                const uint32_t v = packed(row, x);
                out[x] = MakePixel(red.Of(v), green.Of(v), blue.Of(v), opaque ? 255 : alpha.Of(v));
            }
            break;
        default: {  // 24
            const uint8_t* bgr = reinterpret_cast<const uint8_t*>(at);
            // A sink that accepts the raw bytes answers true. The continue then belongs to the row
            // loop, not the switch, and skips both the conversion and the call to Row.
            if (sink.BgrRow(target, bgr)) continue;
            for (int64_t x = 0; x < h.Width; ++x, bgr += 3) out[x] = MakePixel(bgr[2], bgr[1], bgr[0]);
        }
        }
        sink.Row(target, out);
    }
    return ImageReadResult{};
}

} // namespace

ImageReadResult ReadBmp(std::string_view bytes) {
    return ReadWhole(bytes, [](std::string_view whole, PictureRowSink& sink) {
        PictureBytes all(whole);
        // Dereferencing is allowed because ReadBmpRows gives no result only for a file read in
        // windows, never for bytes held whole.
        return *ReadBmpRows(all, sink);
    });
}

// ---------------------------------------------------------------- PNM

namespace {

// A read position moving forwards through text headers and plain samples. Number and Bit skip
// leading spaces and comments themselves; binary samples are read by ByteAt relative to the
// position, which then stays at the start of the data.
class PnmCursor {
public:
    explicit PnmCursor(std::string_view bytes) : b_(bytes) {}
    size_t Position() const { return i_; }
    void Seek(size_t i) { i_ = i; }
    // Relies on the position never lying past the end, or the unsigned difference would wrap. Seek
    // does not check this.
    size_t Remaining() const { return b_.size() - i_; }

    void SkipSpaceAndComments() {
        while (i_ < b_.size()) {
            const char c = b_[i_];
            // The line end that closes a comment is left in place and skipped as a space on the
            // next pass.
            if (c == '#') {
                while (i_ < b_.size() && b_[i_] != '\n' && b_[i_] != '\r') ++i_;
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
                ++i_;
            } else {
                return;
            }
        }
    }
    // A decimal number up to limit; false when there is none or it is larger.
    bool Number(int64_t& value, int64_t limit) {
        SkipSpaceAndComments();
        if (i_ >= b_.size() || b_[i_] < '0' || b_[i_] > '9') return false;
        value = 0;
        while (i_ < b_.size() && b_[i_] >= '0' && b_[i_] <= '9') {
            value = value * 10 + (b_[i_] - '0');
            // Tested after each digit, so value stays far from overflow however long the number
            // is. With limit 65535, "70000" fails at its fifth digit. The character after a number
            // is not consumed.
            if (value > limit) return false;
            ++i_;
        }
        return true;
    }
    // One '0' or '1' of a plain bitmap, spaces allowed between them.
    bool Bit(int& bit) {
        SkipSpaceAndComments();
        if (i_ >= b_.size() || (b_[i_] != '0' && b_[i_] != '1')) return false;
        // Takes one character at a time because the digits may stand without spaces: Number would
        // read "0110" as a single value.
        bit = b_[i_++] - '0';
        return true;
    }
    // The single whitespace that ends a binary header.
    bool EndOfHeader() {
        if (i_ >= b_.size()) return false;
        const char c = b_[i_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
        // Exactly one character is consumed, as the next byte is already picture data and may
        // itself have the value of a space.
        ++i_;
        return true;
    }
    // A line of a PAM header, without its end.
    std::string_view Line() {
        const size_t start = i_;
        while (i_ < b_.size() && b_[i_] != '\n') ++i_;
        std::string_view line = b_.substr(start, i_ - start);
        // Steps over the line feed, so that after ENDHDR the position is on the first sample byte.
        if (i_ < b_.size()) ++i_;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        return line;
    }
    // Unchecked: the reader compares the data's length with what the picture needs before using
    // it.
    uint8_t ByteAt(size_t offset) const { return static_cast<uint8_t>(b_[i_ + offset]); }

private:
    std::string_view b_;
    size_t i_ = 0;
};

// Keeps width * height within 2^60, so that the product can be formed in 64 bits before it is
// checked.
constexpr int64_t MaxPnmDimension = int64_t{1} << 30;

// Samples 0..maxval as bytes 0..255, rounded half to even.
std::vector<uint8_t> SampleTable(int64_t maxval) {
    // One entry per possible sample, at most 65536, so that pixels need a lookup and no division.
    // With maxval 2 the sample 1 is 127.5 and becomes 128.
    std::vector<uint8_t> table(static_cast<size_t>(maxval) + 1);
    for (int64_t v = 0; v <= maxval; ++v)
        table[static_cast<size_t>(v)] = static_cast<uint8_t>(RoundHalfEven(static_cast<double>(v) * 255.0 / static_cast<double>(maxval)));
    return table;
}

// The first channels entries of s must not exceed maxval, as they index the table directly. One or
// two channels are grey, the second being alpha; three or four are red, green, blue and alpha.
Pixel FromSamples(const uint32_t* s, int channels, bool blackAndWhite, const std::vector<uint8_t>& table) {
    if (blackAndWhite) {  // PAM BLACKANDWHITE: 0 is black, anything else white
        const uint8_t level = s[0] ? 255 : 0;
        return MakePixel(level, level, level, channels == 2 ? (s[1] ? 255 : 0) : 255);
    }
    switch (channels) {
    case 1: return MakePixel(table[s[0]], table[s[0]], table[s[0]]);
    case 2: return MakePixel(table[s[0]], table[s[0]], table[s[0]], table[s[1]]);
    case 3: return MakePixel(table[s[0]], table[s[1]], table[s[2]]);
    default: return MakePixel(table[s[0]], table[s[1]], table[s[2]], table[s[3]]);
    }
}

ImageReadResult ReadPnmRows(std::string_view b, PictureRowSink& sink) {
    if (b.size() < 3 || b[0] != 'P' || b[1] < '1' || b[1] > '7') return Failure(ImageReadError::Broken, "not a PNM file");
    const char kind = b[1];
    PnmCursor in(b);
    in.Seek(2);
    // The defaults matter: plain and packed bitmaps state no maximum value, and a PAM header may
    // leave out its depth. A size left at 0 is rejected below.
    int64_t width = 0, height = 0, maxval = 1, channels = 1;
    bool blackAndWhite = false;
    if (kind == '7') {
        bool ended = false;
        std::string tupleType;
        // Header lines may come in any order, a repeated one replaces the earlier value, and
        // unknown names are passed over.
        while (in.Remaining() > 0) {
            const std::string_view line = in.Line();
            if (line.empty() || line.front() == '#') continue;
            if (line == "ENDHDR") {
                ended = true;
                break;
            }
            const size_t space = line.find_first_of(" \t");
            const std::string_view name = line.substr(0, space);
            const std::string_view value = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
            PnmCursor number(value);
            int64_t* target = name == "WIDTH" ? &width : name == "HEIGHT" ? &height : name == "DEPTH" ? &channels
                            : name == "MAXVAL" ? &maxval : nullptr;
            if (target && !number.Number(*target, MaxPnmDimension)) return Failure(ImageReadError::Broken, "bad PAM header line");
            if (name == "TUPLTYPE") tupleType = std::string(value);
        }
        if (!ended) return Failure(ImageReadError::Broken, "PAM header without ENDHDR");
        if (channels < 1 || channels > 4) return Failure(ImageReadError::Unsupported, "PAM depth " + std::to_string(channels));
        // Compared as a prefix, so that the variant with an alpha channel, BLACKANDWHITE_ALPHA, is
        // recognised too.
        blackAndWhite = tupleType.rfind("BLACKANDWHITE", 0) == 0;
    } else {
        if (!in.Number(width, MaxPnmDimension) || !in.Number(height, MaxPnmDimension))
            return Failure(ImageReadError::Broken, "bad PNM size");
        if (kind != '1' && kind != '4' && !in.Number(maxval, MaxPnmDimension))
            return Failure(ImageReadError::Broken, "bad PNM maximum value");
        channels = (kind == '3' || kind == '6') ? 3 : 1;
        // Kinds 4 to 6 continue with binary data; for the plain kinds the sample reader skips the
        // spaces itself.
        if (kind >= '4' && !in.EndOfHeader()) return Failure(ImageReadError::Broken, "bad PNM header end");
    }
    if (width <= 0 || height <= 0) return Failure(ImageReadError::Broken, "PNM with an empty size");
    if (maxval < 1 || maxval > 65535) return Failure(ImageReadError::Broken, "PNM maximum value out of range");
    if (width * height > MaxPicturePixels) return Failure(ImageReadError::TooLarge, "picture too large");
    const int64_t samples = width * height * channels;
    const int64_t sampleBytes = maxval > 255 ? 2 : 1;
    // Every sample needs at least one byte of the file (plain bitmaps one
    // character per pixel, packed bitmaps one bit).
    const int64_t needed = kind == '4' ? (width + 7) / 8 * height
                         : (kind >= '5') ? samples * sampleBytes : samples;
    // Checked before Begin, so that a short file cannot claim a huge picture. A packed bitmap of
    // 10 x 3 needs 2 * 3 = 6 bytes. For the plain kinds this is only a lower bound, and their
    // samples can still run out in the loop below.
    if (needed > static_cast<int64_t>(in.Remaining())) return Failure(ImageReadError::Broken, "PNM data cut short");

    if (!sink.Begin(static_cast<int32_t>(width), static_cast<int32_t>(height)))
        return Failure(ImageReadError::TooLarge, "picture refused");
    std::vector<Pixel> line(static_cast<size_t>(width));
    const Pixel black = MakePixel(0, 0, 0), white = MakePixel(255, 255, 255);
    const std::vector<uint8_t> table = kind == '1' || kind == '4' ? std::vector<uint8_t>{} : SampleTable(maxval);
    const size_t rowBytes = static_cast<size_t>((width + 7) / 8);
    uint32_t s[4] = {0, 0, 0, 0};
    size_t offset = 0;
    for (int64_t y = 0; y < height; ++y) {
        if (kind == '1') {
            for (Pixel& p : line) {
                int bit = 0;
                if (!in.Bit(bit)) return Failure(ImageReadError::Broken, "PBM data cut short");
                p = bit ? black : white;
            }
        } else if (kind == '4') {
            for (int64_t x = 0; x < width; ++x) {
                // Each packed row starts on a new byte, its leftmost pixel in the highest bit; a
                // set bit is black.
                const uint8_t byte = in.ByteAt(static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x / 8));
                line[static_cast<size_t>(x)] = ((byte >> (7 - x % 8)) & 1) ? black : white;
            }
        } else {
            for (Pixel& p : line) {
                for (int64_t c = 0; c < channels; ++c) {
                    if (kind == '2' || kind == '3') {
                        int64_t v = 0;
                        if (!in.Number(v, 65535)) return Failure(ImageReadError::Broken, "PNM data cut short or not a number");
                        s[c] = static_cast<uint32_t>(v);
                    } else {
                        // Two-byte samples have the high byte first, unlike the numbers in a BMP:
                        // 01 02 is 258.
                        s[c] = sampleBytes == 2 ? (uint32_t{in.ByteAt(offset)} << 8) | in.ByteAt(offset + 1) : in.ByteAt(offset);
                        offset += static_cast<size_t>(sampleBytes);
                    }
                    // Keeps the lookup inside the table, which ends at maxval.
                    if (s[c] > maxval) return Failure(ImageReadError::Broken, "PNM sample above its maximum value");
                }
                p = FromSamples(s, static_cast<int>(channels), blackAndWhite, table);
            }
        }
        // PNM stores its rows from the top, so y is the target row as it stands.
        sink.Row(static_cast<int32_t>(y), line.data());
    }
    return {};
}

} // namespace

ImageReadResult ReadPnm(std::string_view bytes) { return ReadWhole(bytes, ReadPnmRows); }

ImageReadResult ReadPictureRows(std::string_view bytes, PictureRowSink& sink) {
    // The content decides, not a file name. Data shorter than the magic gives a shorter piece and
    // simply does not match.
    const auto starts = [&](std::string_view magic) { return bytes.substr(0, magic.size()) == magic; };
    if (starts("BM")) {
        PictureBytes whole(bytes);
        return *ReadBmpRows(whole, sink);
    }
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '7') return ReadPnmRows(bytes, sink);
    // These formats are recognised by their first bytes so that the caller can tell a picture to
    // be decoded elsewhere from unknown data.
    if (starts("\x89PNG")) return Failure(ImageReadError::NeedsWindow, "PNG");
    if (starts("\xff\xd8\xff")) return Failure(ImageReadError::NeedsWindow, "JPEG");
    if (starts("GIF8")) return Failure(ImageReadError::NeedsWindow, "GIF");
    return Failure(ImageReadError::UnknownFormat, "not a BMP, PBM, PGM, PPM or PAM picture");
}

ImageReadResult ReadPicture(std::string_view bytes) { return ReadWhole(bytes, ReadPictureRows); }

ImageReadResult ReadPictureFileRows(const std::string& path, PictureRowSink& sink) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return Failure(ImageReadError::CannotOpen, "cannot open " + path);
    // Every return after the opening goes through here, which closes the file once. The result
    // passed in is complete by then, so nothing reads from the file afterwards.
    const auto done = [file](ImageReadResult result) {
        std::fclose(file);
        return result;
    };
    bool read = std::fseek(file, 0, SEEK_END) == 0;
    const long measured = read ? std::ftell(file) : -1;
    if (measured < 0 || std::fseek(file, 0, SEEK_SET) != 0) return done(Failure(ImageReadError::CannotOpen, "cannot read " + path));
    // The bytes the file had when it was measured: a file that grows
    // meanwhile is read as it was, one that shrinks fails.
    const size_t size = static_cast<size_t>(measured);

    // An uncompressed BMP is read a window at a time: its rows are all the
    // file holds besides a short header, and reading them whole would double
    // the memory the picture needs.
    std::vector<char> head(std::min(size, size_t{1} << 16));
    if (std::fread(head.data(), 1, head.size(), file) != head.size())
        return done(Failure(ImageReadError::CannotOpen, "cannot read " + path));
    // Only BMPs larger than the 64 KiB head take this way; a smaller file is already in memory as
    // a whole.
    if (head.size() < size && head.size() >= 2 && head[0] == 'B' && head[1] == 'M') {
        PictureBytes piecewise(std::string_view(head.data(), head.size()), size, file);
        std::optional<ImageReadResult> result = ReadBmpRows(piecewise, sink);
        // Errors count as results and end the reading here. Without a result the sink is still
        // untouched and is used again below.
        if (result) return done(std::move(*result));
    }

    // Every other picture is decoded from its whole bytes.
    std::vector<char, LargeBufferAllocator<char>> bytes(size);
    std::copy(head.begin(), head.end(), bytes.begin());
    // 0 when the head held the whole file; the read then asks for nothing and succeeds. An empty
    // file gets as far as the format check and is reported as UnknownFormat.
    const size_t rest = size - head.size();
    if (std::fseek(file, static_cast<long>(head.size()), SEEK_SET) != 0 ||
        std::fread(bytes.data() + head.size(), 1, rest, file) != rest)
        return done(Failure(ImageReadError::CannotOpen, "cannot read " + path));
    return done(ReadPictureRows(std::string_view(bytes.data(), bytes.size()), sink));
}

ImageReadResult ReadPictureFile(const std::string& path) {
    PixelImage image;
    ImageRows rows(image);
    ImageReadResult result = ReadPictureFileRows(path, rows);
    // As in ReadWhole, the image is passed on only when every row was read.
    if (result.Ok()) result.Image = std::move(image);
    return result;
}

} // namespace plz
