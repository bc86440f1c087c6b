// Airfoil DAT, HP-GL and EPS readers.
#include <gtest/gtest.h>

#include <cmath>

#include "LibraryTestSupport.h"
#include "library/ProfileFiles.h"

namespace plz {
namespace {

using test::Closed;
using test::Polyline;
using test::Polylines;
using test::Pt;

// One row of the DAT table: the raw file text, the points in the order ReadDat must return them,
// and the title, which stays empty when the first line already holds numbers.
struct DatCase {
    const char* name;
    std::string text;
    std::vector<Pt> expected;
    std::string title;
};

// Selig files run from the trailing edge over the top to the nose and back underneath. Lednicer
// files list both surfaces from the nose, so the upper one has to be reversed: 0 0, 0.5 0.1, 1 0
// comes out as 1 0, 0.5 0.1, 0 0, and the lower surface follows. A nose point shared by both
// surfaces is kept once, but 0 0.02 and 0 0 differ, so both stay.
TEST(DatReader, SeligAndLednicerLayouts) {
    const std::vector<DatCase> cases = {
        {"selig with name", "E387\n 1.0 0.0\n 0.5 0.1\n 0.0 0.0\n 0.5 -0.1\n 1.0 0.0\n",
         {{1, 0}, {0.5, 0.1}, {0, 0}, {0.5, -0.1}, {1, 0}}, "E387"},
        {"no name, tabs, bare decimals", "1\t0\n.5\t.1\n0\t0\n", {{1, 0}, {0.5, 0.1}, {0, 0}}, ""},
        {"blank lines, trailing text and a BOM", "\xEF\xBB\xBFMG05\n\n1.0 0.0\n\n0.0 0.0\n1.0 -0.01\n\n--\nToulouse, FRANCE\n",
         {{1, 0}, {0, 0}, {1, -0.01}}, "MG05"},
        {"comma separators and CR LF", "X\r\n1.0, 0.0\r\n0.0, 0.0\r\n1.0,-0.02\r\n", {{1, 0}, {0, 0}, {1, -0.02}}, "X"},
        {"placeholders skipped, parenthesised values kept", "N\n1.0 ......\n1.0 (0.002)\n0.0 0.0\n1.0 (-0.002)\n",
         {{1, 0.002}, {0, 0}, {1, -0.002}}, "N"},
        {"scientific notation", "S\n1.0e+00 0.0e+00\n5.0e-01 1.0e-01\n0 0\n", {{1, 0}, {0.5, 0.1}, {0, 0}}, "S"},
        {"lednicer joined in selig order", "CLARK\n3. 3.\n\n0 0\n0.5 0.1\n1 0\n\n0 0\n0.5 -0.1\n1 0\n",
         {{1, 0}, {0.5, 0.1}, {0, 0}, {0.5, -0.1}, {1, 0}}, "CLARK"},
        {"lednicer with unequal counts and its own leading edge", "B\n2. 3.\n0 0.02\n1 0\n0 0\n0.5 -0.1\n1 0\n",
         {{1, 0}, {0, 0.02}, {0, 0}, {0.5, -0.1}, {1, 0}}, "B"},
    };
    for (const DatCase& c : cases) {
        std::vector<ExchangePoint> points;
        std::string title;
        ASSERT_EQ(ReadDat(c.text, points, &title), ReadSucceeded) << c.name;
        // Polylines starts a new outline where the tag changes, so a single outline means the
        // whole airfoil carries one tag.
        const auto lines = Polylines(points);
        ASSERT_EQ(lines.size(), 1u) << c.name;
        // The counts must agree before the loop below indexes both lists.
        ASSERT_EQ(lines[0].size(), c.expected.size()) << c.name;
        for (size_t k = 0; k < c.expected.size(); ++k) {
            EXPECT_NEAR(lines[0][k].X, c.expected[k].X, 1e-6) << c.name << " point " << k;
            EXPECT_NEAR(lines[0][k].Y, c.expected[k].Y, 1e-6) << c.name << " point " << k;
        }
        EXPECT_EQ(title, c.title) << c.name;
    }
}

TEST(PltReader, PenMovesScalingArcsAndLabels) {
    // 40 units per mm; PR relative; a label holding letters of commands is skipped.
    const std::string plt = "IN;SP1;PU0,0;PD400,0,400,400;PU;LBPD999,999 PA\x03;PA800,0;PD;PR0 400 -400 0;PU;";
    std::vector<ExchangePoint> points;
    ASSERT_EQ(ReadPlt(plt, points), ReadSucceeded);
    const auto lines = Polylines(points);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].size(), 3u);
    EXPECT_NEAR(lines[0][2].X, 10.0, 1e-6);
    EXPECT_NEAR(lines[0][2].Y, 10.0, 1e-6);
    ASSERT_EQ(lines[1].size(), 3u);
    EXPECT_NEAR(lines[1][1].X, 20.0, 1e-6);
    EXPECT_NEAR(lines[1][2].X, 10.0, 1e-6);
    EXPECT_NEAR(lines[1][2].Y, 10.0, 1e-6);

    // A circle of 400 units is a round closed outline of radius 10 mm.
    points.clear();
    // The circle is centred on the pen position, 4000 / 40 = 100 mm on both axes, and is drawn
    // although the pen is up.
    ASSERT_EQ(ReadPlt("IN;PU4000,4000;CI400;", points), ReadSucceeded);
    const auto circle = Polylines(points);
    ASSERT_EQ(circle.size(), 1u);
    EXPECT_TRUE(Closed(circle[0]));
    EXPECT_LT(test::RadialError(circle[0], {100, 100}, 10), 1e-4);

    // SC maps user units onto P1..P2.
    points.clear();
    // 100 user units span the 4000 plotter units between P1 and P2, which is 100 mm. Read as plain
    // plotter units, 100 would give only 2.5 mm.
    ASSERT_EQ(ReadPlt("IN;IP0,0,4000,4000;SC0,100,0,100;PU0,0;PD100,100;", points), ReadSucceeded);
    const auto scaled = Polylines(points);
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_NEAR(scaled[0].back().X, 100.0, 1e-6);
}

TEST(PltReader, PolylineEncodedCoordinates) {
    // PE: (100, 0) absolute, then (0, 40) relative, pen down; the same data with
    // its high digits turned into UTF-8 pairs by a text editor reads alike.
    for (const std::string& data : {std::string("G\xC2\xBF\xBFO\xC0"), std::string("G\xC3\x82\xC2\xBF\xC2\xBFO\xC3\x80")}) {
        std::vector<ExchangePoint> points;
        ASSERT_EQ(ReadPlt("IN;PE=" + data + ";", points), ReadSucceeded);
        const auto lines = Polylines(points);
        ASSERT_EQ(lines.size(), 1u);
        // The stroke begins at the pen position left by IN, so two coordinate pairs give three
        // points. 100 units are 2.5 mm and 40 units are 1 mm.
        ASSERT_EQ(lines[0].size(), 3u);
        EXPECT_NEAR(lines[0][1].X, 2.5, 1e-9);
        EXPECT_NEAR(lines[0][2].X, 2.5, 1e-9);
        EXPECT_NEAR(lines[0][2].Y, 1.0, 1e-9);
    }
}

TEST(EpsReader, PrologShortNamesMatrixAndCurves) {
    // cairo-style prolog, a translated and scaled square, a closed curve.
    const std::string eps =
        "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n"
        "/m { moveto } bind def /l { lineto } bind def /c { curveto } bind def /h { closepath } bind def\n"
        "/mm { 72 25.4 div mul } def\n"
        "/re { exch dup neg 3 1 roll 5 3 roll moveto 0 rlineto 0 exch rlineto 0 rlineto closepath } bind def\n"
        "/S { stroke } bind def /q { gsave } bind def /Q { grestore } bind def\n"
        "gsave 10 mm 20 mm translate 2 2 scale 0 0 5 mm 5 mm re fill grestore\n"
        "q 0 0 m 0 72 72 72 72 0 c h S Q\n"
        "newpath 0 0 moveto 100 100 lineto clip newpath\n";
    std::vector<ExchangePoint> points;
    ASSERT_EQ(ReadEps(eps, points), ReadSucceeded);
    const auto lines = Polylines(points);
    ASSERT_EQ(lines.size(), 2u);  // the clip path is not drawn
    // Four corners, plus the start repeated by closepath.
    ASSERT_EQ(lines[0].size(), 5u);
    EXPECT_TRUE(Closed(lines[0]));
    EXPECT_NEAR(lines[0][0].X, 10.0, 1e-4);
    EXPECT_NEAR(lines[0][0].Y, 20.0, 1e-4);
    // The opposite corner lies 5 mm times the scale of 2 beyond the translated origin: 10 + 10 and
    // 20 + 10.
    EXPECT_NEAR(lines[0][2].X, 20.0, 1e-4);
    EXPECT_NEAR(lines[0][2].Y, 30.0, 1e-4);
    EXPECT_TRUE(Closed(lines[1]));
    EXPECT_GT(lines[1].size(), 10u);
    // The control height of 72 points is 25.4 mm, so the peak is 19.05 mm. A translate or scale
    // surviving the grestore would move it.
    double top = 0;
    for (const Pt& p : lines[1]) top = std::max(top, p.Y);
    EXPECT_NEAR(top, 0.75 * 25.4, 0.02);  // a cubic through those controls peaks at 3/4 of their height
}

TEST(EpsReader, ArcsAndIllustratorOperators) {
    std::vector<ExchangePoint> points;
    ASSERT_EQ(ReadEps("%!PS\nnewpath 72 72 72 0 360 arc closepath stroke\n", points), ReadSucceeded);
    auto lines = Polylines(points);
    ASSERT_EQ(lines.size(), 1u);
    // 72 points are one inch, so the centre coordinates and the radius all come to 25.4 mm.
    EXPECT_LT(test::RadialError(lines[0], {25.4, 25.4}, 25.4), 1e-4);
    EXPECT_LE(test::ChordError(lines[0], 25.4), 0.0101);

    points.clear();
    const std::string ai = "%!PS-Adobe-2.0 EPSF-1.2\n%%Creator:Adobe Illustrator(TM) 1.2d4\n%%EndProlog\n"
                           "0 g 0 0 m 72 0 L 72 72 L f\n10 10 m 20 10 l n\n";
    // This text defines no procedures, so the reader itself has to know what m, L, l, f and n do.
    ASSERT_EQ(ReadEps(ai, points), ReadSucceeded);
    lines = Polylines(points);
    ASSERT_EQ(lines.size(), 1u);  // "n" paints nothing
    EXPECT_TRUE(Closed(lines[0]));
    // Filling closes the open path: three vertices and the first one again.
    EXPECT_EQ(lines[0].size(), 4u);
}

} // namespace
} // namespace plz
