/*
 * Pins down number parsing, rounding, formatting and path splitting through tables of inputs and
 * expected results. Each table is walked by a loop that prints the failing input. The tests share
 * no state, but the last one reads the real file system.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Numbers.h"
#include "core/Paths.h"

namespace plz {
namespace {

// The first comma or point is the decimal mark and a second one ends the number, so "1,234.5"
// reads as 1.234. Spaces between digits are skipped, including the no-break space as UTF-8 or as
// the single byte A0. Those literals are split because a hex escape would otherwise swallow the
// digits that follow it.
TEST(ParseNumber, ReadsCommaPointAndGrouping) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"4,5", 4.5},   {"4.5", 4.5},      {"1 200,5", 1200.5}, {"12mm", 12.0},  {"1,234.5", 1.234},
        {"", 0.0},      {"-3,25", -3.25},  {"abc", 0.0},        {"+7", 7.0},     {"1\xC2\xA0" "000", 1000.0},
        {"1\xA0" "5", 15.0}, {".5", 0.5},  {"-", 0.0},          {"2..5", 2.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseNumber(c.text), c.expected) << '"' << c.text << '"';
}

TEST(IsDecimalNumber, StateMachineAndAppendedZero) {
    const struct {
        const char* text;
        bool valid;
        const char* after;
    } cases[] = {
        {"-12,5", true, "-12,5"}, {"+.5", true, "+.5"}, {"7.", true, "7.0"},   {".", true, ".0"},
        {"--5", false, "--5"},    {"-x5", false, "-x5"}, {"1.2.3", false, "1.2.3"}, {"1e3", false, "1e3"},
        {"", false, ""},          {"-", false, "-"},      {"12", true, "12"},
    };
    for (const auto& c : cases) {
        // IsDecimalNumber may edit its argument, so each case works on a copy: "7." becomes "7.0",
        // while rejected text stays unchanged.
        std::string text = c.text;
        EXPECT_EQ(IsDecimalNumber(text), c.valid) << c.text;
        EXPECT_EQ(text, c.after) << c.text;
    }
}

TEST(PointDecimal, ReplacesOnlyTheFirstComma) {
    std::string text = "3,5,1";
    PointDecimal(text);
    EXPECT_EQ(text, "3.5,1");
}

// Ties separate the two functions: 65.5 rounds to the even 66 but floors to 65, and -0.5 rounds to
// 0 but floors to -1.
TEST(Rounding, HalfToEvenAndFloor) {
    const struct {
        double value;
        int64_t even;
        int64_t floor;
    } cases[] = {
        {65.5, 66, 65}, {64.5, 64, 64}, {-0.5, 0, -1}, {-1.5, -2, -2}, {178.5, 178, 178},
        {2.4999, 2, 2}, {-2.6, -3, -3}, {0.0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundHalfEven(c.value), c.even) << c.value;
        EXPECT_EQ(Int(c.value), c.floor) << c.value;
    }
}

TEST(Format, AlwaysAPointNeverAnExponentNorMinusZero) {
    const struct {
        double value;
        // Digits are rounded to decimals, then trailing zeros are dropped down to minDecimals:
        // 2.0004 at 3 and 1 becomes 2.000, then "2.0".
        int decimals, minDecimals;
        const char* text;
    } doubles[] = {
        {2.5, 1, 1, "2.5"},
        {4, 1, 1, "4.0"},
        {-0.01, 1, 1, "0.0"},
        {-0.0, 6, 6, "0.000000"},
        {-1e-9, 6, 6, "0.000000"},
        {-3.25, 6, 6, "-3.250000"},
        {12.5, 3, 0, "12.5"},
        {100, 3, 0, "100"},
        {-0.0004, 3, 0, "0"},
        {1.2346, 3, 0, "1.235"},  // rounded, not cut
        {2.0004, 3, 1, "2.0"},
        {0.1, ShortestDecimals, 0, "0.1"},
        {-0.0, ShortestDecimals, 0, "0"},
        {1e-7, ShortestDecimals, 0, "0.0000001"},
        {1e21, 3, 0, "1000000000000000000000"},
        {1e21, ShortestDecimals, 1, "1000000000000000000000.0"},
        {1.0 / 3.0, ShortestDecimals, 0, "0.3333333333333333"},
        {std::numeric_limits<double>::infinity(), 3, 0, "0"},
        {std::nan(""), 6, 6, "0.000000"},
    };
    for (const auto& c : doubles)
        EXPECT_EQ(FormatNumber(c.value, c.decimals, c.minDecimals), c.text) << c.value << " at " << c.decimals;
    // Shortest for a float is what reads back as that float.
    const struct {
        float value;
        int minDecimals;
        const char* text;
    } floats[] = {
        {70.0f, 0, "70"}, {65.5f, 0, "65.5"}, {0.1f, 0, "0.1"}, {40.0f, 1, "40.0"},
        {-0.0f, 1, "0.0"}, {1e-5f, 1, "0.00001"}, {1e10f, 0, "10000000000"}, {1.1f, 3, "1.100"},
    };
    // The value must reach FormatNumber as a float: widened to double first, 0.1f would need many
    // more digits than "0.1" to read back.
    for (const auto& c : floats) EXPECT_EQ(FormatNumber(c.value, ShortestDecimals, c.minDecimals), c.text) << c.value;
    // A float rounded to a count of decimals is the double it converts to.
    EXPECT_EQ(FormatNumber(0.1f, 10), "0.1000000015");
}

// A dot counts as an extension only after the last separator, so "C:\a.b\file" has none. A path
// with no separator yields three empty pieces, even for "file.dat".
TEST(PathPieces, BothSeparators) {
    const struct {
        const char* path;
        const char* name;
        const char* extension;
        const char* directory;
    } cases[] = {
        {"C:\\a.b\\file", "file", "", "C:\\a.b\\"},
        {"C:\\dir\\file.DXF", "file.DXF", "DXF", "C:\\dir\\"},
        {"C:\\dir\\", "", "", "C:\\dir\\"},
        {"file.dat", "", "", ""},
        {"C:\\dir\\file.dat", "file.dat", "dat", "C:\\dir\\"},
        {"/home/u/a.tar.gz", "a.tar.gz", "gz", "/home/u/"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
        EXPECT_EQ(ExtensionOf(c.path), c.extension) << c.path;
        EXPECT_EQ(DirectoryOf(c.path), c.directory) << c.path;
    }
}

TEST(PathPieces, ExistenceChecks) {
    EXPECT_TRUE(FolderExists("/tmp"));
    EXPECT_FALSE(FileExists("/tmp"));
    EXPECT_FALSE(FileExists("/no/such/file"));
    EXPECT_FALSE(FolderExists(""));
    // PLENZOR_SOURCE_DIR must be defined as a string literal, since it is joined to the file name
    // at compile time.
    EXPECT_TRUE(FileExists(PLENZOR_SOURCE_DIR "/CMakeLists.txt"));
}

} // namespace
} // namespace plz
