// Files a reader cannot interpret end with a failure below -99 and no points,
// never with a crash, a wrong drawing or an allocation on a count they claim.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "LibraryTestSupport.h"
#include "TestSupport.h"
#include "library/ProfileFiles.h"

namespace plz {
namespace {

struct BrokenCase {
    const char* name;
    DrawingFormat format;
    std::string bytes;
};

std::string Binary() {
    std::string b;
    for (int k = 0; k < 4096; ++k) b += static_cast<char>((k * 7919) & 0xFF);
    return b;
}

std::string TruncatedDxf() {
    const std::string whole = test::DxfDocument(test::Line(0, 0, 10, 0) + test::Line(10, 0, 10, 10));
    return whole.substr(0, whole.size() / 2);
}

TEST(BrokenFiles, EveryReaderFailsCleanly) {
    const std::vector<BrokenCase> cases = {
        {"empty dxf", DrawingFormat::Dxf, ""},
        {"binary renamed dxf", DrawingFormat::Dxf, Binary()},
        {"binary DXF flavour", DrawingFormat::Dxf, std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + Binary()},
        {"truncated dxf", DrawingFormat::Dxf, TruncatedDxf()},
        {"dxf group code that is no number", DrawingFormat::Dxf, "0\nSECTION\n2\nENTITIES\nxx\nLINE\n0\nENDSEC\n0\nEOF\n"},
        {"dxf NaN coordinate", DrawingFormat::Dxf, test::DxfDocument("0\nLINE\n10\nnan\n20\n0\n11\n1\n21\n1\n")},
        {"dxf infinite coordinate", DrawingFormat::Dxf, test::DxfDocument("0\nLINE\n10\n1e999\n20\n0\n11\n1\n21\n1\n")},
        {"dxf without entities", DrawingFormat::Dxf, "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n"},
        {"dxf with only text", DrawingFormat::Dxf, test::DxfDocument("0\nTEXT\n10\n0\n20\n0\n1\nhello\n")},
        {"dxf claiming a million vertices", DrawingFormat::Dxf,
         test::DxfDocument("0\nLWPOLYLINE\n90\n1000000\n70\n0\n10\n0\n20\n0\n")},
        {"dxf spline claiming huge counts", DrawingFormat::Dxf,
         test::DxfDocument("0\nSPLINE\n71\n3\n72\n2000000000\n73\n2000000000\n10\n0\n20\n0\n")},
        {"dxf coordinates beyond float range", DrawingFormat::Dxf, test::DxfDocument(test::Line(0, 0, 1e300, 0))},
        {"empty dat", DrawingFormat::Dat, ""},
        {"dat of text only", DrawingFormat::Dat, "NACA 0012\nno coordinates here\n"},
        {"dat with one point", DrawingFormat::Dat, "X\n1.0 0.0\n"},
        {"dat with nan", DrawingFormat::Dat, "X\n1.0 0.0\nnan 0.1\n0 0\n"},
        {"dat lednicer counts beyond the file", DrawingFormat::Dat, "L\n2000000000. 2000000000.\n0 0\n1 0\n0 0\n"},
        {"binary renamed dat", DrawingFormat::Dat, Binary()},
        {"empty plt", DrawingFormat::Plt, ""},
        {"plt with pen up moves only", DrawingFormat::Plt, "IN;PU100,100;PU200,200;"},
        {"binary renamed plt", DrawingFormat::Plt, Binary()},
        {"empty eps", DrawingFormat::Eps, ""},
        {"eps that is not PostScript", DrawingFormat::Eps, "hello world 0 0 moveto 10 10 lineto stroke"},
        {"eps of text only", DrawingFormat::Eps, "%!PS\n/Helvetica findfont 12 scalefont setfont 10 10 moveto (Hi) show\n"},
        {"eps with a raster only", DrawingFormat::Eps, "%!PS\n10 10 8 [1 0 0 1 0 0] {<ff00ff>} image\n"},
        {"eps looping forever", DrawingFormat::Eps, "%!PS\n/a { a } def a\n"},
        {"eps repeating without end", DrawingFormat::Eps, "%!PS\n1e12 { 0 0 moveto } repeat\n"},
        {"binary renamed eps", DrawingFormat::Eps, Binary()},
        {"dos eps header pointing outside", DrawingFormat::Eps, std::string("\xC5\xD0\xD3\xC6\xFF\xFF\x00\x00\xFF\xFF\x00\x00", 12) + std::string(40, '\0')},
    };
    for (const BrokenCase& c : cases) {
        std::vector<ExchangePoint> points(2);
        const int32_t r = ReadDrawing(c.format, c.bytes, points);
        EXPECT_TRUE(IsReadFailure(r)) << c.name << ": " << r;
        EXPECT_TRUE(points.empty()) << c.name;
    }
}

TEST(BrokenFiles, LireFichierOnMissingFoldersAndUnknownTypes) {
    test::TempFolder folder;
    std::vector<ExchangePoint> points;
    EXPECT_EQ(LireFichier(points, folder.File("missing.dxf")), ReadCannotOpen);
    EXPECT_EQ(LireFichier(points, folder.Path() + "/"), ReadUnknownType);
    std::filesystem::create_directory(folder.File("dir.dxf"));
    EXPECT_EQ(LireFichier(points, folder.File("dir.dxf")), ReadCannotOpen);
    test::WriteBytes(folder.File("a.Dxf"), test::DxfDocument(test::Line(0, 0, 1, 1)));
    EXPECT_EQ(LireFichier(points, folder.File("a.Dxf")), ReadUnknownType);  // mixed case is not recognised
    test::WriteBytes(folder.File("a.DXF"), test::DxfDocument(test::Line(0, 0, 1, 1)));
    EXPECT_EQ(LireFichier(points, folder.File("a.DXF")), ReadSucceeded);
}

TEST(BrokenFiles, ALargeFileOfNoiseEndsWithoutExhaustingMemory) {
    // 200 MB of text that tokenizes as DXF pairs but holds no drawing.
    std::string chunk;
    for (int k = 0; k < 1000; ++k) chunk += "999\ncomment line of some length to fill the file quickly\n";
    std::string big;
    big.reserve(200u << 20);
    while (big.size() < (200u << 20)) big += chunk;
    std::vector<ExchangePoint> points;
    EXPECT_TRUE(IsReadFailure(ReadDxf(big, points)));
    EXPECT_TRUE(points.empty());
}

} // namespace
} // namespace plz
