// Broken profile files opened the way the person opens them: every one ends
// with message 10 and a reason, and the preview shows what it showed before.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/Messages.h"
#include "library/ProfileLoading.h"

namespace plz {
namespace {

// Feeds damaged profile and project files through the same loading calls the program uses and
// checks that each is refused without touching the preview. Two tables pair a description with a
// file name and its exact bytes. The fixture first loads a small drawing, so there is something to
// lose, and a snapshot of the state is compared before and after each attempt. Profile files go
// through OpenProfileFile and then LoadPreview on the same state, project files through
// LoadPreview alone. Two more tests cover a strange drawing that must load and paths with no
// readable file behind them.
struct BadFile {
    const char* Name;  // what is wrong; the file name's extension picks the reader
    const char* FileName;
    // Held with its length, not as a C string, because UTF-16 text contains zero bytes that would
    // otherwise end it early.
    std::string Bytes;
};

// 1 << 20 is 1,048,576 characters without a line break, so a row built on it puts the whole length
// into a single line, number or token.
std::string Megabyte(char c) { return std::string(1 << 20, c); }

// Digits of a number far beyond the range of a coordinate.
std::string Beyond() { return "1" + std::string(45, '0'); }

// Rounds down. GoodPlz has 225 bytes, so 112 remain: the text stops inside the second point, at
// "2=10.000000:0.0000", while NombrePoints still promises three and the sections after it are
// gone.
std::string Half(const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }

// The row that keeps 40 bytes depends on this layout: they end right after group code 20 of the
// first LINE, before its value, so not one entity is complete. A cut after a complete entity would
// be a different case, since a DXF with something drawn before the break loads as incomplete
// instead of failing.
const std::string GoodDxf =
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n0\nLINE\n8\n0\n10\n10\n20\n0\n11\n10\n21\n10\n"
    "0\nENDSEC\n0\nEOF\n";
// Used for the UTF-16 row, where the characters stay the same and just their encoding is wrong.
const std::string GoodDat = "NACA 0012\n1.0 0.0\n0.5 0.05\n0.0 0.0\n0.5 -0.05\n1.0 0.0\n";
// The last line, "3=10:5" with its CR LF, is exactly 8 bytes. The row that drops 8 bytes therefore
// removes one whole point and leaves a count of 3 over two points; a longer last point needs
// another number there.
const std::string GoodCpx = "[Emplanture]\r\nNombrePoints=3\r\n1=0:0\r\n2=10:0\r\n3=10:5\r\n";
const std::string GoodPlz =
    "[ParametresSequences]\r\nNombreSequences=1\r\n[Sequence1]\r\nNombrePoints=3\r\n1=0.000000:0.000000:0\r\n"
    "2=10.000000:0.000000:0\r\n3=10.000000:5.000000:0\r\n[Bloc]\r\nBlocX=300.000000\r\nBlocY=200.000000\r\n"
    "[Decoupe]\r\nTypeEntree=0\r\nTypeSortie=2\r\n";

// The first "height" stands in the opening svg tag, and the cut-off row ends just before it.
// Moving the attributes moves that cut.
const std::string GoodSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='100mm' viewBox='0 0 100 100'>"
    "<rect width='10' height='10'/></svg>";

// The body goes in as it is, unescaped, so a row can place broken markup inside an otherwise
// complete document.
std::string Svg(const std::string& body) {
    return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>" + body + "</svg>";
}

std::string Repeat(const std::string& text, size_t times) {
    std::string out;
    for (size_t k = 0; k < times; ++k) out += text;
    return out;
}

// The seed must define the id a0, which level 1 refers to. Each level holds ten uses of the one
// below: a1 reaches a0 10 times, a2 100 times, a9 10^9 times. With an empty group as seed nothing
// is ever drawn, yet following the references costs just as many steps, so a limit on drawn shapes
// alone would not stop it.
std::string UseBomb(const std::string& seed) {
    std::string defs = "<defs>" + seed;
    for (int level = 1; level < 10; ++level)
        defs += "<g id='a" + std::to_string(level) + "'>" +
                Repeat("<use href='#a" + std::to_string(level - 1) + "'/>", 10) + "</g>";
    // Content of defs is not drawn by itself; this one use sets off the whole expansion.
    return Svg(defs + "</defs><use href='#a9'/>");
}

// A row added here is tried both as an opened file and as a click, and must fail outright in both.
// Rows can share a file name because they are written and loaded one at a time. Beyond() is 1e45,
// which a double can hold but a float, ending near 3.4e38, cannot, so those rows also cover the
// narrowing to float.
std::vector<BadFile> BadFiles() {
    return {
        {"empty DXF", "a.dxf", ""},
        {"binary DXF", "a.dxf", test::NoiseBytes()},
        {"DXF cut off inside its entities", "a.dxf", GoodDxf.substr(0, 40)},
        {"DXF in UTF-16", "a.dxf", test::Utf16(GoodDxf)},
        {"DXF with a NaN coordinate", "a.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnan\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n"},
        {"DXF coordinate beyond range", "a.dxf",
         "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n" + Beyond() + "\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n"},
        {"DXF group code line of a megabyte", "a.dxf", "0\nSECTION\n2\nENTITIES\n" + Megabyte('7') + "\n"},
        {"DXF polyline claiming 2^31 vertices", "a.dxf",
         "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n90\n2147483647\n10\n0\n20\n0\n0\nENDSEC\n"},
        {"empty DAT", "a.dat", ""},
        {"binary DAT", "a.dat", test::NoiseBytes()},
        {"DAT in UTF-16", "a.dat", test::Utf16(GoodDat)},
        {"DAT name line of a megabyte and no points", "a.dat", Megabyte('N') + "\n"},
        {"DAT with a NaN coordinate", "a.dat", "X\n1.0 0.0\nnan 0.1\n0 0\n"},
        {"DAT coordinate beyond range", "a.dat", "X\n1.0 0.0\n" + Beyond() + " 0.1\n0 0\n"},
        {"DAT Lednicer counts beyond the file", "a.dat", "L\n2000000000. 2000000000.\n0 0\n1 0\n0 0\n"},
        {"empty PLT", "a.plt", ""},
        {"binary PLT", "a.plt", test::NoiseBytes()},
        {"PLT in UTF-16", "a.plt", test::Utf16("IN;PU0,0;PD100,0,100,100;")},
        {"PLT coordinate beyond range", "a.plt", "IN;PU0,0;PD" + Beyond() + ",0;"},
        {"PLT of a megabyte of pen-up moves", "a.plt", "IN;" + Megabyte(';')},
        {"empty EPS", "a.eps", ""},
        {"binary EPS", "a.eps", test::NoiseBytes()},
        {"EPS in UTF-16", "a.eps", test::Utf16("%!PS-Adobe-3.0 EPSF-3.0\n0 0 moveto 10 0 lineto 10 10 lineto stroke\n")},
        {"EPS string never closed over a megabyte", "a.eps", "%!PS-Adobe-3.0 EPSF-3.0\n(" + Megabyte('s')},
        {"EPS calling itself forever", "a.eps", "%!PS\n/a { a } def a\n"},
        {"empty SVG", "a.svg", ""},
        {"binary SVG", "a.svg", test::NoiseBytes()},
        {"SVG in UTF-16", "a.svg", test::Utf16(GoodSvg)},
        {"SVG cut off inside a tag", "a.svg", GoodSvg.substr(0, GoodSvg.find("height"))},
        {"SVG of another vocabulary", "a.svg", "<html><body><rect width='10' height='10'/></body></html>"},
        {"SVG coordinate beyond range", "a.svg", Svg("<path d='M0 0 L" + Beyond() + " 0'/>")},
        {"SVG with a NaN coordinate", "a.svg", Svg("<path d='M0 0 Lnan 0 L10 10'/>")},
        {"SVG path data of a megabyte of one number", "a.svg", Svg("<path d='M0 0 L1" + Megabyte('0') + "'/>")},
        {"SVG of a megabyte of references without an end", "a.svg", Svg("<text>" + Megabyte('&') + "</text>")},
        {"SVG of text only", "a.svg", Svg("<text>Sign</text>")},
        // Ten uses of ten uses ... nine deep: a billion rectangles from 2 kB.
        {"SVG whose uses multiply past any drawing", "a.svg", UseBomb("<rect id='a0' width='1' height='1'/>")},
        {"SVG whose uses multiply empty groups", "a.svg", UseBomb("<g id='a0'/>")},
        {"SVG groups nested a hundred thousand deep", "a.svg",
         Svg(Repeat("<g>", 100000) + "<rect width='1' height='1'/>" + Repeat("</g>", 100000))},
        {"TXT point without a colon", "a.txt", "0:0\n1.5 2.5\n"},
        {"TXT coordinate beyond range", "a.txt", "0:0\n" + Beyond() + ":1\n"},
        {"TXT line of a megabyte without a colon", "a.txt", "0:0\n1" + Megabyte('0') + "\n"},
        {"empty FC", "a.fc", ""},
        {"binary FC", "a.fc", test::NoiseBytes()},
        {"FC in UTF-16", "a.fc", test::Utf16("E1=0;0,E2=10;0,E3=10;4\r\n")},
        {"FC coordinate beyond range", "a.fc", "E1=0;0,E2=" + Beyond() + ";0\r\n"},
        {"FC megabyte of separators", "a.fc", Megabyte(',')},
        {"empty CPX", "a.cpx", ""},
        {"binary CPX", "a.cpx", test::NoiseBytes()},
        {"CPX in UTF-16", "a.cpx", test::Utf16(GoodCpx)},
        {"CPX cut off before its last point", "a.cpx", GoodCpx.substr(0, GoodCpx.size() - 8)},
        {"CPX claiming 2^31 points", "a.cpx", "[Emplanture]\r\nNombrePoints=2147483647\r\n1=0:0\r\n"},
        {"CPX with a NaN count", "a.cpx", "[Emplanture]\r\nNombrePoints=nan\r\n1=0:0\r\n"},
        {"CPX coordinate beyond range", "a.cpx", "[Emplanture]\r\nNombrePoints=1\r\n1=" + Beyond() + ":0\r\n"},
        {"CPX point line of a megabyte", "a.cpx", "[Emplanture]\r\nNombrePoints=1\r\n1=" + Megabyte('5') + "\r\n"},
    };
}

// Kept apart from the profiles because these rows are tried through LoadPreview only. The limit
// code 99999 is a perfectly good integer, but lies above 65535, the largest value 16 bits can
// hold.
std::vector<BadFile> BadProjects() {
    return {
        {"empty project", "a.plz", ""},
        {"binary project", "a.plz", test::NoiseBytes()},
        {"project cut in half", "a.plz", Half(GoodPlz)},
        {"project in UTF-16", "a.plz", test::Utf16(GoodPlz)},
        {"project claiming 2^31 profiles", "a.plz", "[ParametresSequences]\r\nNombreSequences=2147483647\r\n"},
        {"project profile claiming 2^31 points", "a.plz",
         "[ParametresSequences]\r\nNombreSequences=1\r\n[Sequence1]\r\nNombrePoints=2147483647\r\n1=0:0:0\r\n"
         "[Decoupe]\r\nTypeEntree=0\r\nTypeSortie=2\r\n"},
        {"project coordinate beyond range", "a.plz",
         "[ParametresSequences]\r\nNombreSequences=1\r\n[Sequence1]\r\nNombrePoints=1\r\n1=" + Beyond() +
             ":0:0\r\n[Decoupe]\r\nTypeEntree=0\r\nTypeSortie=2\r\n"},
        {"project limit code beyond 16 bits", "a.plz",
         "[ParametresSequences]\r\nNombreSequences=1\r\n[Sequence1]\r\nNombrePoints=1\r\n1=0:0:99999\r\n"
         "[Decoupe]\r\nTypeEntree=0\r\nTypeSortie=2\r\n"},
        {"project line of a megabyte", "a.plz", "[ParametresSequences]\r\nNombreSequences=1" + Megabyte('1')},
    };
}

// GoogleTest builds a new fixture for each test, so no test sees the preview or the files another
// one left.
class BadInputLoading : public ::testing::Test {
protected:
    // The preview must hold points before a broken file is tried, or an emptied preview would
    // compare equal to the empty one before it. EXPECT is used because the fatal ASSERT macros
    // cannot be used in a constructor.
    BadInputLoading() {
        test::WriteBytes(folder.File("shown.txt"), "0:0\n5:5\n9:1\n");
        EXPECT_TRUE(LoadPreview(state, folder.File("shown.txt")).Ok());
        // Set after the load, so that a failed load which resets the scale shows up as a
        // difference.
        state.SourceScale = 2.5f;  // as the preview's zoom leaves it
    }

    // Everything a load may change, compared as a whole.
    struct Shown {
        // One inner list per sequence, so points that move from one sequence to another count as a
        // change even when their coordinates stay the same. Only X and Y are kept.
        std::vector<std::vector<std::pair<float, float>>> Profiles, Screen;
        float Scale, Tolerance;
        std::string Path;
        // Floats are compared exactly, with no tolerance: a refused load should not recompute
        // anything.
        bool operator==(const Shown&) const = default;
    };
    // Copies the values out of the state, so a snapshot stays as it was while later loads run.
    Shown Now() const {
        auto points = [](const std::vector<Sequence>& list) {
            std::vector<std::vector<std::pair<float, float>>> out;
            for (const Sequence& s : list) {
                // Added before its points are read, so a sequence without points still counts in
                // the comparison.
                out.emplace_back();
                for (const SequencePoint& p : s.Points) out.back().emplace_back(p.X, p.Y);
            }
            return out;
        };
        // Filled by position: the order must follow the members of Shown. Scale and Tolerance are
        // both floats, so swapping them would still compile.
        return {points(state.PreviewSequences), points(state.PreviewScreenSequences), state.SourceScale,
                state.SimplifyTolerance, state.PreviewFilePath};
    }

    test::TempFolder folder;
    AppState state;
};

TEST_F(BadInputLoading, EveryBrokenProfileFileGivesMessage10AndLeavesThePreview) {
    for (const BadFile& bad : BadFiles()) {
        const std::string path = folder.File(bad.FileName);
        test::WriteBytes(path, bad.Bytes);
        // Taken anew for each row, so one row that does change the preview is not reported again
        // by all the rows after it.
        const Shown before = Now();
        const LoadResult opened = OpenProfileFile(state, path);
        EXPECT_EQ(opened.Message, Msg::ReadFailed) << bad.Name;
        EXPECT_FALSE(opened.Detail.empty()) << bad.Name;
        EXPECT_TRUE(opened.RememberFolder.empty()) << bad.Name;
        // Opening is stricter than clicking: here even the recorded path must stay.
        EXPECT_TRUE(Now() == before) << bad.Name << ": the preview changed";

        // A click in the library tree records the path and nothing else.
        const LoadResult clicked = LoadPreview(state, path);
        EXPECT_EQ(clicked.Message, Msg::ReadFailed) << bad.Name;
        // Only the path is replaced, so the single comparison below demands both that the new path
        // was recorded and that points, scale and tolerance did not move.
        Shown expected = before;
        expected.Path = path;
        EXPECT_TRUE(Now() == expected) << bad.Name << ": the preview changed";
        // Many rows share a file name. Were the path left at a.dxf, the next DXF row would find it
        // already there and pass even if the click recorded nothing.
        state.PreviewFilePath = before.Path;
    }
}

TEST_F(BadInputLoading, EveryBrokenProjectFileGivesMessage10InThePreview) {
    for (const BadFile& bad : BadProjects()) {
        const std::string path = folder.File(bad.FileName);
        test::WriteBytes(path, bad.Bytes);
        const Shown before = Now();
        const LoadResult clicked = LoadPreview(state, path);
        EXPECT_EQ(clicked.Message, Msg::ReadFailed) << bad.Name;
        EXPECT_FALSE(clicked.Detail.empty()) << bad.Name;
        Shown expected = before;
        expected.Path = path;
        EXPECT_TRUE(Now() == expected) << bad.Name << ": the preview changed";
        state.PreviewFilePath = before.Path;
    }
}

// A drawing the fuzzer made of the stxxl logo: arcs two hundred metres from
// the origin, where the thinning could not settle its windows quickly and once
// spent seconds on them. It is a drawing all the same and reaches the preview.
TEST_F(BadInputLoading, FuzzerDrawingFarFromTheOriginReachesThePreview) {
    const LoadResult clicked = LoadPreview(state, test::DataFile("library/fuzz/eps-far-out-arcs.eps"));
    EXPECT_EQ(clicked.Message, 0) << clicked.Detail;
    // Fatal, because the loop below would pass over an empty list without checking anything.
    ASSERT_FALSE(state.PreviewSequences.empty());
    for (const Sequence& s : state.PreviewSequences) EXPECT_GE(s.Points.size(), 2u);
}

TEST_F(BadInputLoading, FilesThatAreNotFilesGiveMessage10) {
    // A folder with a profile extension, so the name alone gives no reason to refuse it and the
    // attempt to read it has to fail.
    std::filesystem::create_directory(folder.File("folder.dat"));
    for (const std::string& path : {folder.File("missing.cpx"), folder.File("missing.dxf"), folder.File("folder.dat")}) {
        const Shown before = Now();
        EXPECT_EQ(OpenProfileFile(state, path).Message, Msg::ReadFailed) << path;
        // Covers the path as well, which must still name the drawing loaded by the fixture.
        EXPECT_TRUE(Now() == before) << path;
    }
}

} // namespace
} // namespace plz
