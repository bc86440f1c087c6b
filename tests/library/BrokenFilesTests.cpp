// Files a reader cannot interpret end with a failure below -99 and no points,
// never with a crash, a wrong drawing or an allocation on a count they claim.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "LibraryTestSupport.h"
#include "TestSupport.h"
#include "core/Project.h"
#include "library/ProfileFiles.h"
#include "library/ProfileLoading.h"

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

TEST(BrokenFiles, EveryReaderFailsCleanly) {
    const std::vector<BrokenCase> cases = {
        {"empty dxf", DrawingFormat::Dxf, ""},
        {"binary renamed dxf", DrawingFormat::Dxf, Binary()},
        {"binary DXF flavour", DrawingFormat::Dxf, std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + Binary()},
        {"dxf cut short before its entities", DrawingFormat::Dxf, "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n"},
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

// A DXF cut short inside its entities gives what was read before the break,
// told apart from a whole file, with the line where it stops; the entity the
// break fell in is left out rather than drawn with zeros for its missing codes.
TEST(BrokenFiles, ADxfCutShortInsideItsEntitiesGivesWhatCameBefore) {
    const std::string whole = test::DxfDocument(test::Line(0, 0, 10, 0) + test::Line(10, 0, 10, 10) +
                                                "0\nLWPOLYLINE\n90\n3\n70\n0\n10\n20\n20\n0\n10\n30\n20\n0\n10\n30\n20\n5\n");
    const size_t secondLine = whole.find("LINE", whole.find("LINE") + 4);
    const size_t lastVertex = whole.rfind("10\n30");
    const struct {
        const char* name;
        std::string bytes;
        size_t points;  // drawn from what came before the break
    } cases[] = {
        // The first two lines chain into one outline of 3 points; the polyline has 3 vertices.
        {"in the second LINE, its end point missing", whole.substr(0, secondLine + 31), 2},
        {"between two pairs of a LWPOLYLINE", whole.substr(0, lastVertex), 5},
        {"inside a pair (code without value)", whole.substr(0, lastVertex + 3), 5},
        {"after the entities' last pair", whole.substr(0, whole.find("0\nENDSEC")), 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ExchangePoint> points;
        ReadDetails details;
        EXPECT_EQ(ReadDxf(c.bytes, points, &details), ReadIncomplete);
        EXPECT_EQ(points.size(), c.points);
        const int64_t lines = std::count(c.bytes.begin(), c.bytes.end(), '\n');
        EXPECT_GE(details.Line, lines - 1);
        EXPECT_LE(details.Line, lines + 1);
    }
    // The whole file is no incomplete one.
    std::vector<ExchangePoint> points;
    EXPECT_EQ(ReadDxf(whole, points), ReadSucceeded);
}

// The preview shows what came before the break and says the file is incomplete;
// a file that cannot be read says why and where.
TEST(BrokenFiles, LoadingTellsAnIncompleteFileFromABrokenOne) {
    test::TempFolder folder;
    const std::string whole = test::DxfDocument(test::Line(0, 0, 10, 0) + test::Line(20, 0, 20, 10));
    test::WriteBytes(folder.File("cut.dxf"), whole.substr(0, whole.find("LINE", whole.find("LINE") + 4) + 12));
    test::WriteBytes(folder.File("binary.dxf"), "0\nSECTION\n2\nENTITIES\n\x01\x02\n\x03\n0\nENDSEC\n");
    AppState state;
    state.SimplifyDivisor = 5000.0f;
    const LoadResult cut = LoadPreview(state, folder.File("cut.dxf"));
    EXPECT_TRUE(cut.Ok());
    EXPECT_TRUE(cut.Incomplete);
    EXPECT_GT(cut.Line, 0);
    ASSERT_EQ(state.PreviewSequences.size(), 1u);
    EXPECT_EQ(state.PreviewSequences[0].PointCount(), 2);

    const LoadResult broken = LoadPreview(state, folder.File("binary.dxf"));
    EXPECT_FALSE(broken.Ok());
    EXPECT_EQ(broken.Reason, ReadBadFormat);
    EXPECT_EQ(broken.Line, 5);
    EXPECT_EQ(state.PreviewSequences.size(), 1u);  // the preview keeps what it showed
    const LoadResult missing = LoadPreview(state, folder.File("missing.dat"));
    EXPECT_EQ(missing.Reason, ReadCannotOpen);
}

// A DXF broken in the middle names the line where reading stopped.
TEST(BrokenFiles, ABrokenDxfNamesItsLine) {
    const std::string broken = "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\nxx\n2\n0\nENDSEC\n0\nEOF\n";
    std::vector<ExchangePoint> points;
    ReadDetails details;
    EXPECT_EQ(ReadDxf(broken, points, &details), ReadBadFormat);
    EXPECT_EQ(details.Line, 9);
    const std::string badNumber = test::DxfDocument("0\nLINE\n10\nnan\n20\n0\n11\n1\n21\n1\n");
    EXPECT_EQ(ReadDxf(badNumber, points, &details), ReadBadNumber);
    EXPECT_EQ(details.Line, 8);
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
