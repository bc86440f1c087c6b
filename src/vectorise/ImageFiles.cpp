#include "vectorise/ImageFiles.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <vector>

#include "core/Numbers.h"

namespace plz {

namespace {

ImageReadResult Failure(ImageReadError error, std::string detail) {
    ImageReadResult result;
    result.Error = error;
    result.Detail = std::move(detail);
    return result;
}

uint16_t U16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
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
    uint32_t Mask = 0;
    int Shift = 0;
    uint32_t Max = 0;

    explicit MaskChannel(uint32_t mask = 0) : Mask(mask) {
        if (mask) {
            Shift = std::countr_zero(mask);
            Max = mask >> Shift;
            // Only the lowest contiguous bits count; a gapped mask is read as far as it goes.
            Max = (Max == 0xffffffffu) ? Max : (1u << std::countr_one(Max)) - 1u;
        }
    }
    uint8_t Of(uint32_t value) const {
        if (!Mask) return 0;
        const uint64_t v = (value >> Shift) & Max;
        if (Max == 255) return static_cast<uint8_t>(v);
        // Max is odd, so the quotient never falls exactly half-way.
        return static_cast<uint8_t>((v * 510u + Max) / (2u * uint64_t{Max}));
    }
};

struct BmpHeader {
    int64_t Width = 0;
    int64_t Height = 0;
    bool TopDown = false;
    uint32_t Bits = 0;
    uint32_t Compression = 0;
    uint32_t ColoursUsed = 0;
    size_t PaletteStart = 0;
    size_t PaletteEntrySize = 4;
    uint32_t Masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    bool HasMasks = false;
};

enum : uint32_t { BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3, BiJpeg = 4, BiPng = 5, BiAlphaBitfields = 6 };

ImageReadResult DecodeRle(std::string_view b, size_t dataOffset, const BmpHeader& h, const std::vector<Pixel>& palette,
                          PixelImage& image) {
    const bool four = h.Compression == BiRle4;
    const int64_t width = h.Width, height = h.Height;
    std::fill(image.Pixels.begin(), image.Pixels.end(), TransparentWhite);
    const auto colour = [&](uint32_t index) { return index < palette.size() ? palette[index] : MakePixel(0, 0, 0); };
    int64_t x = 0, y = 0;  // y counts rows from the first stored row
    const auto put = [&](uint32_t index) {
        if (x < width && y < height) {
            const int64_t row = h.TopDown ? y : height - 1 - y;
            image.Pixels[static_cast<size_t>(row * width + x)] = colour(index);
        }
        ++x;
    };
    size_t i = dataOffset;
    while (i + 1 < b.size() && y < height) {
        const uint8_t count = Byte(b, i), value = Byte(b, i + 1);
        i += 2;
        if (count > 0) {
            for (uint32_t k = 0; k < count; ++k) put(four ? ((k & 1) ? (value & 15u) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of picture
            break;
        } else if (value == 2) {  // delta
            if (i + 1 >= b.size()) break;
            x += Byte(b, i);
            y += Byte(b, i + 1);
            i += 2;
        } else {  // absolute run of `value` indices, padded to a 16-bit boundary
            const size_t bytes = four ? (value + 1u) / 2u : value;
            if (i + bytes > b.size()) return Failure(ImageReadError::Broken, "RLE data cut short");
            for (uint32_t k = 0; k < value; ++k) {
                const uint8_t byte = Byte(b, i + (four ? k / 2 : k));
                put(four ? ((k & 1) ? (byte & 15u) : (byte >> 4)) : byte);
            }
            i += bytes + (bytes & 1u);
        }
    }
    return {};
}

} // namespace

ImageReadResult ReadBmp(std::string_view b) {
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
        if (b.size() < 14 + size_t{headerSize}) return Failure(ImageReadError::Broken, "BMP header cut short");
        h.Width = static_cast<int32_t>(U32(b, 18));
        const int32_t height = static_cast<int32_t>(U32(b, 22));
        h.TopDown = height < 0;
        h.Height = height < 0 ? -int64_t{height} : height;
        h.Bits = U16(b, 28);
        if (headerSize >= 20) h.Compression = U32(b, 30);
        if (headerSize >= 36) h.ColoursUsed = U32(b, 46);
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
    if (h.Width <= 0 || h.Height <= 0) return Failure(ImageReadError::Broken, "BMP with an empty size");
    if (h.Width * h.Height > MaxPicturePixels) return Failure(ImageReadError::TooLarge, "picture too large");
    if (dataOffset >= b.size()) return Failure(ImageReadError::Broken, "BMP pixel data missing");

    const bool rle = h.Compression == BiRle8 || h.Compression == BiRle4;
    const int64_t stride = (h.Width * bits + 31) / 32 * 4;
    if (rle) {
        // An RLE picture can be much smaller than its pixels, but not without bound.
        if (h.Width * h.Height > static_cast<int64_t>(b.size()) * 65536)
            return Failure(ImageReadError::Broken, "BMP claims more pixels than its data can hold");
    } else {
        const int64_t lastRow = (h.Width * bits + 7) / 8;
        if (static_cast<int64_t>(dataOffset) + stride * (h.Height - 1) + lastRow > static_cast<int64_t>(b.size()))
            return Failure(ImageReadError::Broken, "BMP pixel data cut short");
    }

    std::vector<Pixel> palette;
    if (bits <= 8) {
        const size_t wanted = h.ColoursUsed ? std::min<size_t>(h.ColoursUsed, size_t{1} << bits) : size_t{1} << bits;
        const size_t end = std::min(dataOffset, b.size());
        const size_t available = end > h.PaletteStart ? (end - h.PaletteStart) / h.PaletteEntrySize : 0;
        palette.resize(std::min(wanted, available));
        for (size_t k = 0; k < palette.size(); ++k) {
            const size_t at = h.PaletteStart + k * h.PaletteEntrySize;
            palette[k] = MakePixel(Byte(b, at + 2), Byte(b, at + 1), Byte(b, at));
        }
    }

    ImageReadResult result;
    PixelImage& image = result.Image;
    image = PixelImage(static_cast<int32_t>(h.Width), static_cast<int32_t>(h.Height));
    if (rle) {
        ImageReadResult decoded = DecodeRle(b, dataOffset, h, palette, image);
        if (!decoded.Ok()) return decoded;
        return result;
    }

    MaskChannel red, green, blue, alpha;
    if (h.HasMasks) {
        red = MaskChannel(h.Masks[0]), green = MaskChannel(h.Masks[1]), blue = MaskChannel(h.Masks[2]);
        alpha = MaskChannel(h.Masks[3]);
    } else if (bits == 16) {
        red = MaskChannel(0x7c00), green = MaskChannel(0x03e0), blue = MaskChannel(0x001f);
    } else if (bits == 32) {
        red = MaskChannel(0xff0000), green = MaskChannel(0xff00), blue = MaskChannel(0xff);
    }
    bool anyAlpha = false;
    for (int64_t stored = 0; stored < h.Height; ++stored) {
        const int64_t row = h.TopDown ? stored : h.Height - 1 - stored;
        const size_t at = dataOffset + static_cast<size_t>(stored * stride);
        Pixel* out = image.Pixels.data() + row * h.Width;
        for (int64_t x = 0; x < h.Width; ++x) {
            switch (bits) {
            case 1: case 2: case 4: case 8: {
                const int64_t bit = x * bits;
                const uint32_t byte = Byte(b, at + static_cast<size_t>(bit / 8));
                const uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1u);
                out[x] = index < palette.size() ? palette[index] : MakePixel(0, 0, 0);
                break;
            }
            case 16: case 32: {
                const uint32_t v = bits == 16 ? U16(b, at + static_cast<size_t>(x * 2)) : U32(b, at + static_cast<size_t>(x * 4));
                const uint8_t a = alpha.Mask ? alpha.Of(v) : 255;
                anyAlpha = anyAlpha || a != 0;
                out[x] = MakePixel(red.Of(v), green.Of(v), blue.Of(v), a);
                break;
            }
            default: {  // 24
                const size_t p = at + static_cast<size_t>(x * 3);
                out[x] = MakePixel(Byte(b, p + 2), Byte(b, p + 1), Byte(b, p));
            }
            }
        }
    }
    // An alpha mask over all-zero alpha marks a writer that left the byte
    // unused, not an invisible picture.
    if (alpha.Mask && !anyAlpha)
        for (Pixel& p : image.Pixels) p |= 0xff000000u;
    return result;
}

// ---------------------------------------------------------------- PNM

namespace {

class PnmCursor {
public:
    explicit PnmCursor(std::string_view bytes) : b_(bytes) {}
    size_t Position() const { return i_; }
    void Seek(size_t i) { i_ = i; }
    size_t Remaining() const { return b_.size() - i_; }

    void SkipSpaceAndComments() {
        while (i_ < b_.size()) {
            const char c = b_[i_];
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
            if (value > limit) return false;
            ++i_;
        }
        return true;
    }
    // One '0' or '1' of a plain bitmap, spaces allowed between them.
    bool Bit(int& bit) {
        SkipSpaceAndComments();
        if (i_ >= b_.size() || (b_[i_] != '0' && b_[i_] != '1')) return false;
        bit = b_[i_++] - '0';
        return true;
    }
    // The single whitespace that ends a binary header.
    bool EndOfHeader() {
        if (i_ >= b_.size()) return false;
        const char c = b_[i_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
        ++i_;
        return true;
    }
    // A line of a PAM header, without its end.
    std::string_view Line() {
        const size_t start = i_;
        while (i_ < b_.size() && b_[i_] != '\n') ++i_;
        std::string_view line = b_.substr(start, i_ - start);
        if (i_ < b_.size()) ++i_;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        return line;
    }
    uint8_t ByteAt(size_t offset) const { return static_cast<uint8_t>(b_[i_ + offset]); }

private:
    std::string_view b_;
    size_t i_ = 0;
};

constexpr int64_t MaxPnmDimension = int64_t{1} << 30;

// Samples 0..maxval as bytes 0..255, rounded half to even.
std::vector<uint8_t> SampleTable(int64_t maxval) {
    std::vector<uint8_t> table(static_cast<size_t>(maxval) + 1);
    for (int64_t v = 0; v <= maxval; ++v)
        table[static_cast<size_t>(v)] = static_cast<uint8_t>(RoundHalfEven(static_cast<double>(v) * 255.0 / static_cast<double>(maxval)));
    return table;
}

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

} // namespace

ImageReadResult ReadPnm(std::string_view b) {
    if (b.size() < 3 || b[0] != 'P' || b[1] < '1' || b[1] > '7') return Failure(ImageReadError::Broken, "not a PNM file");
    const char kind = b[1];
    PnmCursor in(b);
    in.Seek(2);
    int64_t width = 0, height = 0, maxval = 1, channels = 1;
    bool blackAndWhite = false;
    if (kind == '7') {
        bool ended = false;
        std::string tupleType;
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
        blackAndWhite = tupleType.rfind("BLACKANDWHITE", 0) == 0;
    } else {
        if (!in.Number(width, MaxPnmDimension) || !in.Number(height, MaxPnmDimension))
            return Failure(ImageReadError::Broken, "bad PNM size");
        if (kind != '1' && kind != '4' && !in.Number(maxval, MaxPnmDimension))
            return Failure(ImageReadError::Broken, "bad PNM maximum value");
        channels = (kind == '3' || kind == '6') ? 3 : 1;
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
    if (needed > static_cast<int64_t>(in.Remaining())) return Failure(ImageReadError::Broken, "PNM data cut short");

    ImageReadResult result;
    PixelImage& image = result.Image;
    image = PixelImage(static_cast<int32_t>(width), static_cast<int32_t>(height));
    const Pixel black = MakePixel(0, 0, 0), white = MakePixel(255, 255, 255);
    if (kind == '1') {
        for (Pixel& p : image.Pixels) {
            int bit = 0;
            if (!in.Bit(bit)) return Failure(ImageReadError::Broken, "PBM data cut short");
            p = bit ? black : white;
        }
        return result;
    }
    if (kind == '4') {
        const size_t rowBytes = static_cast<size_t>((width + 7) / 8);
        for (int64_t y = 0; y < height; ++y)
            for (int64_t x = 0; x < width; ++x) {
                const uint8_t byte = in.ByteAt(static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x / 8));
                image.Pixels[static_cast<size_t>(y * width + x)] = ((byte >> (7 - x % 8)) & 1) ? black : white;
            }
        return result;
    }
    const std::vector<uint8_t> table = SampleTable(maxval);
    uint32_t s[4] = {0, 0, 0, 0};
    size_t offset = 0;
    for (Pixel& p : image.Pixels) {
        for (int64_t c = 0; c < channels; ++c) {
            if (kind == '2' || kind == '3') {
                int64_t v = 0;
                if (!in.Number(v, 65535)) return Failure(ImageReadError::Broken, "PNM data cut short or not a number");
                s[c] = static_cast<uint32_t>(v);
            } else {
                s[c] = sampleBytes == 2 ? (uint32_t{in.ByteAt(offset)} << 8) | in.ByteAt(offset + 1) : in.ByteAt(offset);
                offset += static_cast<size_t>(sampleBytes);
            }
            if (s[c] > maxval) return Failure(ImageReadError::Broken, "PNM sample above its maximum value");
        }
        p = FromSamples(s, static_cast<int>(channels), blackAndWhite, table);
    }
    return result;
}

ImageReadResult ReadPicture(std::string_view bytes) {
    const auto starts = [&](std::string_view magic) { return bytes.substr(0, magic.size()) == magic; };
    if (starts("BM")) return ReadBmp(bytes);
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '7') return ReadPnm(bytes);
    if (starts("\x89PNG")) return Failure(ImageReadError::NeedsWindow, "PNG");
    if (starts("\xff\xd8\xff")) return Failure(ImageReadError::NeedsWindow, "JPEG");
    if (starts("GIF8")) return Failure(ImageReadError::NeedsWindow, "GIF");
    return Failure(ImageReadError::UnknownFormat, "not a BMP, PBM, PGM, PPM or PAM picture");
}

ImageReadResult ReadPictureFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return Failure(ImageReadError::CannotOpen, "cannot open " + path);
    const std::streamoff size = in.tellg();
    if (size < 0) return Failure(ImageReadError::CannotOpen, "cannot read " + path);
    std::string bytes(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) return Failure(ImageReadError::CannotOpen, "cannot read " + path);
    return ReadPicture(bytes);
}

} // namespace plz
