/*
 * Builds picture files in memory and checks that the readers decode them to the expected pixels or
 * report the expected error. MakeBmp turns a BmpSpec into a BMP, while the Netpbm cases are
 * written out as literals. In the table of BMP depths the expectation calls the same formula that
 * produced the stored values. Later tests write the bytes to disk and hold whole-file and
 * row-by-row reading to the result from memory, and the last compares sample files with what
 * ImageMagick makes of them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "TestSupport.h"
#include "vectorise/ImageFiles.h"
#include "vectorise/Threshold.h"

namespace plz {
namespace {

using namespace std::string_literals;

// Appends the low 16 bits, low byte first, as BMP files store numbers: 0x1234 becomes 34 12.
// Higher bits are dropped, so a width or height above 65535 would not survive the 12-byte header.
void Put16(std::string& b, uint32_t v) {
    b += static_cast<char>(v & 0xff);
    b += static_cast<char>((v >> 8) & 0xff);
}
void Put32(std::string& b, uint32_t v) {
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}

// A BMP file: header of the given size, palette (0x00RRGGBB), masks, then
// the stored value of every pixel (palette index or packed bits).
struct BmpSpec {
    // The cases below fill these fields by position, so inserting or moving one changes what their
    // values mean.
    int32_t Width = 0, Height = 0;
    uint16_t Bits = 24;
    // 0 stores plain values, 1 and 2 run lengths of 8-bit and 4-bit indices, 3 bit fields given by
    // the masks, 5 an embedded PNG.
    uint32_t Compression = 0;
    uint32_t HeaderSize = 40;
    bool TopDown = false;
    std::vector<uint32_t> Palette;
    std::vector<uint32_t> Masks;  // red, green, blue[, alpha]
    std::function<uint32_t(int32_t x, int32_t row)> Value;  // row 0 = top
    // Non-empty text is written as the pixel data unchanged, so cases also use it to put too few
    // bytes behind a header that claims many.
    std::string Rle;  // compressed data instead of Value
};

std::string MakeBmp(const BmpSpec& s) {
    std::string header;
    // The 12-byte header has 16-bit width and height and ends after the bit depth: it can state no
    // compression, row order or palette length.
    if (s.HeaderSize == 12) {
        Put32(header, 12);
        Put16(header, static_cast<uint32_t>(s.Width));
        Put16(header, static_cast<uint32_t>(s.Height));
        Put16(header, 1);
        Put16(header, s.Bits);
    } else {
        Put32(header, s.HeaderSize);
        Put32(header, static_cast<uint32_t>(s.Width));
        // A negative height marks rows stored from the top. The cast keeps its bits: -200 is
        // written as 0xffffff38.
        Put32(header, static_cast<uint32_t>(s.TopDown ? -s.Height : s.Height));
        Put16(header, 1);
        Put16(header, s.Bits);
        Put32(header, s.Compression);
        Put32(header, 0);
        Put32(header, 2835);
        Put32(header, 2835);
        Put32(header, static_cast<uint32_t>(s.Palette.size()));
        Put32(header, 0);
        // Four mask slots follow the first 40 bytes, missing ones as 0, and zeros fill the rest.
        // With a 40-byte header the masks come after it instead, yet they are appended to the same
        // string so that the pixel offset counts them.
        if (s.HeaderSize > 40) {
            for (size_t k = 0; k < 4; ++k) Put32(header, k < s.Masks.size() ? s.Masks[k] : 0);
            header.resize(s.HeaderSize, '\0');
        } else {
            for (uint32_t mask : s.Masks) Put32(header, mask);
        }
    }
    std::string palette;
    for (uint32_t colour : s.Palette) {
        // Palette entries are stored blue, green, red, with a fourth zero byte except after the
        // 12-byte header.
        palette += static_cast<char>(colour & 0xff);
        palette += static_cast<char>((colour >> 8) & 0xff);
        palette += static_cast<char>((colour >> 16) & 0xff);
        if (s.HeaderSize != 12) palette += '\0';
    }
    std::string data = s.Rle;
    if (data.empty()) {
        // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 +
        // 31) / 32 * 4 gives 16 bytes.
        const size_t stride = (static_cast<size_t>(s.Width) * s.Bits + 31) / 32 * 4;
        for (int32_t stored = 0; stored < s.Height; ++stored) {
            // BMP rows normally start at the bottom: with height 3, stored row 0 is picture row 2.
            const int32_t row = s.TopDown ? stored : s.Height - 1 - stored;
            std::string line(stride, '\0');
            for (int32_t x = 0; x < s.Width; ++x) {
                const uint32_t v = s.Value(x, row);
                if (s.Bits < 8) {
                    if (v == 0) continue;  // also keeps odd depths such as 3 bits from shifting out of range
                    // The leftmost pixel takes the highest bits. At 4 bits, x = 1 starts at bit 4
                    // and is shifted by 8 - 4 - 4 = 0, into the low half of the byte.
                    const size_t bit = static_cast<size_t>(x) * s.Bits;
                    line[bit / 8] = static_cast<char>(static_cast<uint8_t>(line[bit / 8]) | (v << (8 - s.Bits - bit % 8)));
                } else {
                    for (int k = 0; k < s.Bits / 8; ++k) line[static_cast<size_t>(x) * (s.Bits / 8) + k] = static_cast<char>(v >> (8 * k));
                }
            }
            data += line;
        }
    }
    std::string file = "BM";
    // The file header takes 14 bytes, two letters and three 32-bit numbers. Masks and palette are
    // counted too, so the offset points at the first byte of pixel data.
    const uint32_t offset = static_cast<uint32_t>(14 + header.size() + palette.size());
    Put32(file, static_cast<uint32_t>(offset + data.size()));
    Put32(file, 0);
    Put32(file, offset);
    return file + header + palette + data;
}

Pixel Opaque(uint32_t rgb) { return 0xff000000u | rgb; }

// Stretches v from 0..max to 0..255, rounded to the nearest without floating point: 16 of 31 gives
// (8160 + 31) / 62 = 132, where plain division would give 131.
uint8_t Scale(uint32_t v, uint32_t max) { return static_cast<uint8_t>((v * 255 * 2 + max) / (2 * max)); }

struct BmpCase {
    const char* name;
    BmpSpec spec;
    std::function<Pixel(int32_t x, int32_t row)> expected;
};

// Red and green rise while blue falls, so entry 3 of 16 is 0x3333cc and a reader that swaps red
// and blue is caught. The division needs a count of at least 2.
std::vector<uint32_t> GreyRamp(int count) {
    std::vector<uint32_t> palette;
    for (int k = 0; k < count; ++k) {
        const uint32_t g = static_cast<uint32_t>(k * 255 / (count - 1));
        palette.push_back((g << 16) | (g << 8) | (255 - g));
    }
    return palette;
}

TEST(ReadBmp, ReadsEveryDepthAndLayout) {
    const std::vector<uint32_t> two{0x000000, 0xffffff};
    const std::vector<uint32_t> sixteen = GreyRamp(16), many = GreyRamp(256);
    const auto index1 = [](int32_t x, int32_t row) { return static_cast<uint32_t>((x + row) % 2); };
    const auto index4 = [](int32_t x, int32_t row) { return static_cast<uint32_t>((x + 3 * row) % 16); };
    const auto index8 = [](int32_t x, int32_t row) { return static_cast<uint32_t>((x * 40 + row) % 256); };
    const auto rgb555 = [](int32_t x, int32_t row) { return static_cast<uint32_t>(((x * 3) % 32) << 10 | (row % 32) << 5 | 17); };
    const auto rgb565 = [](int32_t x, int32_t row) { return static_cast<uint32_t>(((x * 3) % 32) << 11 | ((row * 9) % 64) << 5 | 30); };
    const auto rgb24 = [](int32_t x, int32_t row) { return static_cast<uint32_t>((x * 20) << 16 | (row * 30) << 8 | 7); };
    // Alpha rises from 0 with x. Under an alpha mask that 0 is kept, because other pixels have
    // alpha above it; when all pixels have alpha 0, as in the last case, the picture must read as
    // opaque.
    const auto argb = [](int32_t x, int32_t row) { return static_cast<uint32_t>((x * 50) << 24 | (x * 20) << 16 | (row * 30) << 8 | 7); };

    const BmpCase cases[] = {
        {"1 bit", {7, 3, 1, 0, 40, false, two, {}, index1, {}},
         [&](int32_t x, int32_t row) { return Opaque(two[index1(x, row)]); }},
        {"4 bits", {9, 4, 4, 0, 40, false, sixteen, {}, index4, {}},
         [&](int32_t x, int32_t row) { return Opaque(sixteen[index4(x, row)]); }},
        {"8 bits", {6, 5, 8, 0, 40, false, many, {}, index8, {}},
         [&](int32_t x, int32_t row) { return Opaque(many[index8(x, row)]); }},
        {"8 bits, core header", {6, 5, 8, 0, 12, false, many, {}, index8, {}},
         [&](int32_t x, int32_t row) { return Opaque(many[index8(x, row)]); }},
        {"16 bits 555", {5, 3, 16, 0, 40, false, {}, {}, rgb555, {}},
         [&](int32_t x, int32_t row) { const uint32_t v = rgb555(x, row);
             return MakePixel(Scale(v >> 10 & 31, 31), Scale(v >> 5 & 31, 31), Scale(v & 31, 31)); }},
        {"16 bits 565 bit fields", {5, 3, 16, 3, 40, false, {}, {0xf800, 0x07e0, 0x001f}, rgb565, {}},
         [&](int32_t x, int32_t row) { const uint32_t v = rgb565(x, row);
             // Green has six bits here, so it is scaled from 63 while red and blue are scaled from
             // 31.
             return MakePixel(Scale(v >> 11 & 31, 31), Scale(v >> 5 & 63, 63), Scale(v & 31, 31)); }},
        {"24 bits", {5, 3, 24, 0, 40, false, {}, {}, rgb24, {}},
         [&](int32_t x, int32_t row) { return Opaque(rgb24(x, row)); }},
        {"24 bits top-down", {5, 3, 24, 0, 40, true, {}, {}, rgb24, {}},
         [&](int32_t x, int32_t row) { return Opaque(rgb24(x, row)); }},
        {"32 bits, unused fourth byte", {4, 3, 32, 0, 40, false, {}, {}, argb, {}},
         [&](int32_t x, int32_t row) { return Opaque(argb(x, row) & 0xffffff); }},
        {"32 bits with alpha (V5)", {4, 3, 32, 3, 124, false, {}, {0xff0000, 0xff00, 0xff, 0xff000000}, argb, {}},
         [&](int32_t x, int32_t row) { return static_cast<Pixel>(argb(x, row)); }},
        {"32 bits, alpha mask over zero alpha",
         {4, 3, 32, 3, 108, false, {}, {0xff0000, 0xff00, 0xff, 0xff000000}, rgb24, {}},
         [&](int32_t x, int32_t row) { return Opaque(rgb24(x, row)); }},
    };
    for (const BmpCase& c : cases) {
        const ImageReadResult read = ReadPicture(MakeBmp(c.spec));
        ASSERT_TRUE(read.Ok()) << c.name << ": " << read.Detail;
        ASSERT_EQ(read.Image.Width, c.spec.Width) << c.name;
        ASSERT_EQ(read.Image.Height, c.spec.Height) << c.name;
        for (int32_t row = 0; row < c.spec.Height; ++row)
            for (int32_t x = 0; x < c.spec.Width; ++x)
                ASSERT_EQ(read.Image.At(x, row), c.expected(x, row)) << c.name << " at " << x << ", " << row;
    }
}

TEST(ReadBmp, DecodesRunLengthData) {
    const std::vector<uint32_t> palette{0x000000, 0xff0000, 0x00ff00};
    // Pixels the run-length data never sets must come back as white with alpha 0.
    const Pixel unset = MakePixel(255, 255, 255, 0);
    BmpSpec rle8{5, 3, 8, 1, 40, false, palette, {}, {}, {}};
    // Bottom row: three of index 1, end of line. Middle row: absolute 2 1 2,
    // then a delta of one column and one row. Top row: from column 4 on, index 2.
    rle8.Rle = "\x03\x01\x00\x00" "\x00\x03\x02\x01\x02\x00" "\x00\x02\x01\x01" "\x01\x02" "\x00\x01"s;
    const ImageReadResult read8 = ReadBmp(MakeBmp(rle8));
    ASSERT_TRUE(read8.Ok()) << read8.Detail;
    const Pixel red = Opaque(0xff0000), green = Opaque(0x00ff00);
    // Listed from the top row down, the reverse of the order in the data. The delta moves from
    // column 3 of the middle row to column 4 of the top row, which leaves the four pixels before
    // it unset.
    EXPECT_EQ(read8.Image.Pixels, (std::vector<Pixel>{unset, unset, unset, unset, green,
                                                      green, red, green, unset, unset,
                                                      red, red, red, unset, unset}));

    BmpSpec rle4{5, 1, 4, 2, 40, false, palette, {}, {}, {}};
    // The s suffix keeps the zero bytes, which would otherwise end the text. Bytes 00 03 announce
    // three single pixels, 2, 1 and 0, but only the fifth column is left, so just the 2 is drawn.
    rle4.Rle = "\x04\x12\x00\x03\x21\x00\x00\x01"s;  // 1 2 1 2, then absolute 2 (1 cut by the width)
    const ImageReadResult read4 = ReadBmp(MakeBmp(rle4));
    ASSERT_TRUE(read4.Ok()) << read4.Detail;
    EXPECT_EQ(read4.Image.Pixels, (std::vector<Pixel>{red, green, red, green, green}));
}

TEST(ReadBmp, RefusesBrokenFilesWithoutReadingPastThem) {
    // 40 pixels of 3 bytes need no padding, so the last byte belongs to a pixel and even a file
    // one byte short must be refused. The whole file has to read first, or the refusals would
    // prove nothing.
    const std::string good = MakeBmp({40, 30, 24, 0, 40, false, {}, {}, [](int32_t, int32_t) { return 0x123456u; }, {}});
    ASSERT_TRUE(ReadBmp(good).Ok());
    // Every cut of the file either reads or reports, never crashes.
    for (size_t size = 0; size < good.size(); ++size) EXPECT_FALSE(ReadBmp(good.substr(0, size)).Ok()) << size;

    struct Broken {
        const char* name;
        BmpSpec spec;
        ImageReadError error;
    };
    const auto zero = [](int32_t, int32_t) { return 0u; };
    // The errors separate damage from formats that are not decoded here: an embedded PNG gets the
    // same answer as a PNG file.
    const Broken cases[] = {
        {"3 bits per pixel", {4, 4, 3, 0, 40, false, {}, {}, zero, {}}, ImageReadError::Broken},
        {"RLE8 on 4 bits", {4, 4, 4, 1, 40, false, {0}, {}, zero, "\0\1"s}, ImageReadError::Broken},
        {"embedded PNG", {4, 4, 24, 5, 40, false, {}, {}, zero, {}}, ImageReadError::NeedsWindow},
        {"no width", {0, 4, 24, 0, 40, false, {}, {}, zero, {}}, ImageReadError::Broken},
        {"huffman", {4, 4, 1, 9, 40, false, {0, 0}, {}, zero, {}}, ImageReadError::Unsupported},
    };
    for (const Broken& c : cases) EXPECT_EQ(ReadBmp(MakeBmp(c.spec)).Error, c.error) << c.name;

    // A header that claims a huge picture over a few bytes of data.
    BmpSpec huge{10000, 10000, 24, 0, 40, false, {}, {}, zero, std::string(16, '\0')};
    EXPECT_EQ(ReadBmp(MakeBmp(huge)).Error, ImageReadError::Broken);
    BmpSpec hugeRle{10000, 10000, 8, 1, 40, false, {0}, {}, zero, "\0\1"s};
    // Run-length data may leave pixels unset, so a short stream is no error in itself; two bytes
    // for 100 million pixels must still be refused.
    EXPECT_EQ(ReadBmp(MakeBmp(hugeRle)).Error, ImageReadError::Broken);
    BmpSpec tooLarge{20000, 20000, 1, 0, 40, false, {0, 0}, {}, zero, std::string(16, '\0')};
    // These bytes are too few as well, so the limit on the picture's size has to be tested before
    // the length of the data.
    EXPECT_EQ(ReadBmp(MakeBmp(tooLarge)).Error, ImageReadError::TooLarge);
}

TEST(ReadPnm, ReadsEveryKind) {
    const Pixel k = MakePixel(0, 0, 0), w = MakePixel(255, 255, 255);
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Pixel> pixels;
    };
    // A 1 is black in P1 and P4 but white in PAM's BLACKANDWHITE. Packed rows start on a new byte:
    // 0xa0 holds 101 and 0x40 holds 010 for three columns, the rest is padding. Maxima above 255
    // use two bytes, high byte first: 0x01f4 is 500 of 1000, and 127.5 rounds to 128.
    const Case cases[] = {
        {"plain bitmap", "P1\n# comment\n3 2\n1 0 1\n010", {k, w, k, w, k, w}},
        {"packed bitmap", "P4 3 2\n\xa0\x40"s, {k, w, k, w, k, w}},
        {"plain grey", "P2 2 1 15 0 15", {k, w}},
        {"grey, two bytes", "P5 2 1 1000\n\x01\xf4\x03\xe8"s, {MakePixel(128, 128, 128), w}},
        {"plain colour", "P3 2 1 255 255 0 0  0 0 255", {MakePixel(255, 0, 0), MakePixel(0, 0, 255)}},
        {"colour", "P6 1 1 255\n\x10\x20\x30"s, {MakePixel(16, 32, 48)}},
        {"PAM colour and alpha",
         "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n\x01\x02\x03\x00\x04\x05\x06\xff"s,
         {MakePixel(1, 2, 3, 0), MakePixel(4, 5, 6)}},
        {"PAM black and white",
         "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\nENDHDR\n\x00\x01"s, {k, w}},
    };
    for (const Case& c : cases) {
        const ImageReadResult read = ReadPicture(c.bytes);
        ASSERT_TRUE(read.Ok()) << c.name << ": " << read.Detail;
        EXPECT_EQ(read.Image.Pixels, c.pixels) << c.name;
    }
}

TEST(ReadPnm, RefusesBrokenFiles) {
    // Plain C strings end at the first zero byte, so a case added here cannot contain one. Only
    // failure is checked, not which error is reported.
    const char* cases[] = {
        "P2 2 1 15 0 16",             // sample above its maximum
        "P3 2 1 255 1 2 3 4 5",       // cut short
        "P6 100000 100000 255\n\x01", // claims far more than it holds
        "P5 2 1 70000\nabcd",         // maximum out of range
        "P1 2",                       // no height
        "P7\nWIDTH 1\nHEIGHT 1\n",    // no end of header
    };
    for (const char* bytes : cases) EXPECT_FALSE(ReadPicture(bytes).Ok()) << bytes;
}

TEST(ReadPicture, NamesTheFormatsLeftToTheWindow) {
    EXPECT_EQ(ReadPicture("\x89PNG\r\n\x1a\n....").Error, ImageReadError::NeedsWindow);
    EXPECT_EQ(ReadPicture("\xff\xd8\xff\xe0....").Error, ImageReadError::NeedsWindow);
    EXPECT_EQ(ReadPicture("GIF89a....").Error, ImageReadError::NeedsWindow);
    EXPECT_EQ(ReadPicture("hello").Error, ImageReadError::UnknownFormat);
    EXPECT_EQ(ReadPictureFile("/nonexistent/picture.bmp").Error, ImageReadError::CannotOpen);
}

// A file read from disk gives the picture its bytes give, and thresholded
// row by row as it is read, the grid the whole picture gives. Large
// uncompressed BMPs are read a window at a time; the others whole.
TEST(ReadPictureFileRows, GivesThePictureItsBytesGive) {
    const auto rgb = [](int32_t x, int32_t row) {
        return static_cast<uint32_t>((x * 7 % 256) << 16 | (row * 3 % 256) << 8 | (x * row) % 256);
    };
    const auto argb = [&](int32_t x, int32_t row) { return static_cast<uint32_t>((x * 37 % 256) << 24) | rgb(x, row); };
    const auto index8 = [](int32_t x, int32_t row) { return static_cast<uint32_t>((x * 40 + row) % 256); };
    std::string ppm = "P6\n3 2\n255\n";
    for (int k = 0; k < 18; ++k) ppm += static_cast<char>(k * 14);
    const std::vector<uint32_t> palette{0x000000, 0xff0000, 0x00ff00};
    BmpSpec rle{5, 3, 8, 1, 40, false, palette, {}, {}, {}};
    rle.Rle = "\x03\x01\x00\x00" "\x00\x03\x02\x01\x02\x00" "\x00\x02\x01\x01" "\x01\x02" "\x00\x01"s;

    // The sizes matter: 900 bytes by 200 rows and 400 by 300 are large enough to be read in
    // windows. Much smaller pictures would be read whole and leave the windowed way untested.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"24 bits, in windows", MakeBmp({300, 200, 24, 0, 40, false, {}, {}, rgb, {}})},
        {"24 bits top-down, in windows", MakeBmp({300, 200, 24, 0, 40, true, {}, {}, rgb, {}})},
        {"8 bits, in windows", MakeBmp({400, 300, 8, 0, 40, false, GreyRamp(256), {}, index8, {}})},
        {"32 bits with alpha, whole", MakeBmp({200, 100, 32, 3, 124, false, {}, {0xff0000, 0xff00, 0xff, 0xff000000}, argb, {}})},
        {"small 24 bits", MakeBmp({5, 3, 24, 0, 40, false, {}, {}, rgb, {}})},
        {"run-length", MakeBmp(rle)},
        {"PPM", ppm},
    };
    test::TempFolder folder;
    // The cases overwrite the same file, whose name has no extension, so the format can come only
    // from the content.
    const std::string path = folder.File("picture");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteBytes(path, c.bytes);
        const ImageReadResult fromBytes = ReadPicture(c.bytes);
        ASSERT_TRUE(fromBytes.Ok()) << fromBytes.Detail;
        const ImageReadResult fromFile = ReadPictureFile(path);
        ASSERT_TRUE(fromFile.Ok()) << fromFile.Detail;
        EXPECT_EQ(fromFile.Image.Width, fromBytes.Image.Width);
        EXPECT_TRUE(fromFile.Image.Pixels == fromBytes.Image.Pixels);
        for (const int threshold : {1, 100, 200}) {
            // Receives the rows as they are read and builds its grid from them. A new one is used
            // for each threshold, so nothing is left from the read before.
            GridThreshold rows(threshold);
            ASSERT_TRUE(ReadPictureFileRows(path, rows).Ok());
            BlackWhiteGrid whole;
            ASSERT_EQ(SeuillerImage(fromBytes.Image, threshold, whole), ThresholdStatus::Done);
            EXPECT_EQ(rows.Grid.Width, whole.Width);
            EXPECT_TRUE(rows.Grid.Cells == whole.Cells) << "threshold " << threshold;
        }
    }
}

TEST(ReadPictureFileRows, ReportsMissingFoldersAndFilesCutShort) {
    test::TempFolder folder;
    const std::string whole = MakeBmp({300, 200, 24, 0, 40, false, {}, {}, [](int32_t, int32_t) { return 0x123456u; }, {}});
    test::WriteBytes(folder.File("cut.bmp"), whole.substr(0, 100000));  // past the first window, short of the rows
    const struct {
        std::string path;
        ImageReadError error;
    } cases[] = {
        {folder.File("missing.bmp"), ImageReadError::CannotOpen},
        {folder.Path(), ImageReadError::CannotOpen},
        {folder.File("cut.bmp"), ImageReadError::Broken},
    };
    for (const auto& c : cases) {
        GridThreshold rows(DefaultThreshold);
        // Both ways of reading must report the same error, and a folder counts as a file that
        // cannot be opened, not as a broken one.
        EXPECT_EQ(ReadPictureFileRows(c.path, rows).Error, c.error) << c.path;
        EXPECT_EQ(ReadPictureFile(c.path).Error, c.error) << c.path;
    }
}

// The 8-bit BMP samples read as ImageMagick reads them.
TEST(ReadBmp, SamplesReadAsImageMagickReadsThem) {
    // The shell returns non-zero when convert cannot be found, and the test is then skipped, not
    // failed.
    if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick convert is missing";
    test::TempFolder folder;
    for (const char* name : {"trace01.bmp", "trace02.bmp", "three_lines.bmp"}) {
        const std::string source = test::DataFile(std::string("images/") + name);
        const std::string ppm = folder.File(std::string(name) + ".ppm");
        ASSERT_EQ(std::system(("convert '" + source + "' '" + ppm + "'").c_str()), 0);
        const ImageReadResult ours = ReadPictureFile(source);
        // The converted file goes through the PPM reader tested above, so a mismatch can come from
        // either reader. PPM holds no alpha, so equality also needs the samples to read as opaque.
        const ImageReadResult theirs = ReadPictureFile(ppm);
        ASSERT_TRUE(ours.Ok()) << name << ": " << ours.Detail;
        ASSERT_TRUE(theirs.Ok()) << name << ": " << theirs.Detail;
        EXPECT_EQ(ours.Image.Width, theirs.Image.Width);
        EXPECT_EQ(ours.Image.Pixels, theirs.Image.Pixels) << name;
    }
}

} // namespace
} // namespace plz
