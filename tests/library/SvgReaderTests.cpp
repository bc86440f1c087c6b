// The SVG reader: each shape and path command, transforms, uses and
// viewports, the page size in its units, hidden elements, and what is left
// out (texts) named in the remark. Drawings are 100 mm pages with a viewBox
// in millimetres unless a case says otherwise, so expected sizes read in mm.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "LibraryTestSupport.h"
#include "TestSupport.h"
#include "core/Messages.h"
#include "library/ProfileFiles.h"
#include "library/ProfileLoading.h"

namespace plz {
namespace {

using test::Closed;
using test::Polylines;
using test::Pt;

std::string Page(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">\n" +
           body + "\n</svg>\n";
}

struct Box {
    double X0 = 1e30, Y0 = 1e30, X1 = -1e30, Y1 = -1e30;
    double W() const { return X1 - X0; }
    double H() const { return Y1 - Y0; }
};

Box BoxOf(const std::vector<test::Polyline>& lines) {
    Box b;
    for (const auto& line : lines)
        for (const Pt& p : line) {
            b.X0 = std::min(b.X0, p.X), b.X1 = std::max(b.X1, p.X);
            b.Y0 = std::min(b.Y0, p.Y), b.Y1 = std::max(b.Y1, p.Y);
        }
    return b;
}

struct ShapeCase {
    const char* Name;
    std::string Svg;
    size_t Outlines;
    size_t ClosedOutlines;
    Box Expected;  // in mm, Y upwards from the page's bottom edge
};

std::vector<ShapeCase> ShapeCases() {
    // Y upwards: an SVG y of 10 on a 100 mm page is 90 mm up.
    return {
        {"absolute lines, H and V, closed", Page("<path d='M10 10 L30 10 V20 H10 Z'/>"), 1, 1, {10, 80, 30, 90}},
        {"relative lines with implicit repeats", Page("<path d='m10 10 20 0 0 10-20 0z'/>"), 1, 1, {10, 80, 30, 90}},
        {"numbers run together", Page("<path d='M10,10l20.0.0.0 10-20-0Z'/>"), 1, 1, {10, 80, 30, 90}},
        {"two subpaths, the second relative to the first's start",
         Page("<path d='M10 10h10v10h-10z m20 0h10v10h-10z'/>"), 2, 2, {10, 80, 40, 90}},
        {"open path stays open", Page("<path d='M0 0 L50 50 L100 0'/>"), 1, 0, {0, 50, 100, 100}},
        {"cubic peaks at three quarters of its controls", Page("<path d='M0 100 C0 0 100 0 100 100'/>"), 1, 0,
         {0, 0, 100, 75}},
        {"smooth cubic mirrors the control", Page("<path d='M0 50 C0 30 20 30 20 50 S40 70 40 50'/>"), 1, 0,
         {0, 35, 40, 65}},
        {"quadratic and smooth quadratic", Page("<path d='M0 50 Q10 30 20 50 T40 50'/>"), 1, 0, {0, 40, 40, 60}},
        {"relative arc, half a circle", Page("<path d='M10 50 a20 20 0 0 1 40 0'/>"), 1, 0, {10, 50, 50, 70}},
        {"large-arc flag takes the long way", Page("<path d='M10 50 A20 20 0 1 1 30 70'/>"), 1, 0, {10, 30, 50, 70}},
        {"arc flags without separators", Page("<path d='M10 50a20 20 0 1020 20'/>"), 1, 0, {-10, 10, 30, 50}},
        {"arc radius too small is enlarged", Page("<path d='M10 50 A1 1 0 0 0 50 50'/>"), 1, 0, {10, 30, 50, 50}},
        {"rect", Page("<rect x='10' y='20' width='30' height='40'/>"), 1, 1, {10, 40, 40, 80}},
        {"rounded rect keeps its box", Page("<rect x='10' y='20' width='30' height='40' rx='5'/>"), 1, 1,
         {10, 40, 40, 80}},
        {"rect without width draws nothing", Page("<rect x='10' y='20' height='40'/><rect width='5' height='5'/>"), 1,
         1, {0, 95, 5, 100}},
        {"circle", Page("<circle cx='50' cy='50' r='25'/>"), 1, 1, {25, 25, 75, 75}},
        {"ellipse", Page("<ellipse cx='50' cy='50' rx='40' ry='10'/>"), 1, 1, {10, 40, 90, 60}},
        {"line", Page("<line x1='10' y1='10' x2='90' y2='30'/>"), 1, 0, {10, 70, 90, 90}},
        {"polyline and polygon", Page("<polyline points='0,0 10,0 10,10'/><polygon points='20 0 30 0 30 10'/>"), 2, 1,
         {0, 90, 30, 100}},
        {"translate and scale", Page("<g transform='translate(10 20) scale(2)'><rect width='10' height='5'/></g>"),
         1, 1, {10, 70, 30, 80}},
        {"matrix", Page("<rect width='10' height='5' transform='matrix(2 0 0 2 10 20)'/>"), 1, 1, {10, 70, 30, 80}},
        {"rotate about a point",
         Page("<rect x='40' y='40' width='20' height='20' transform='rotate(45 50 50)'/>"), 1, 1,
         {50 - 14.1421, 50 - 14.1421, 50 + 14.1421, 50 + 14.1421}},
        {"skewX", Page("<rect width='10' height='10' transform='skewX(45)'/>"), 1, 1, {0, 90, 20, 100}},
        {"skewY", Page("<rect width='10' height='10' transform='skewY(45)'/>"), 1, 1, {0, 80, 10, 100}},
        {"nested groups compose", Page("<g transform='translate(50 0)'><g transform='scale(0.5)'>"
                                       "<rect width='20' height='20'/></g></g>"),
         1, 1, {50, 90, 60, 100}},
        {"a malformed transform leaves the element untransformed",
         Page("<rect width='10' height='10' transform='translate(5 5) wobble(3)'/>"), 1, 1, {0, 90, 10, 100}},
        {"use of defs with x and y",
         Page("<defs><rect id='r' width='10' height='10'/></defs><use xlink:href='#r' x='20' y='30'/>"
              "<use href='#r' transform='translate(50 50)'/>"),
         2, 2, {20, 40, 60, 70}},
        {"use of a symbol with a viewBox",
         Page("<symbol id='s' viewBox='0 0 1 1'><rect width='1' height='1'/></symbol>"
              "<use href='#s' x='10' y='10' width='30' height='30'/>"),
         1, 1, {10, 60, 40, 90}},
        {"use of itself is drawn once", Page("<g id='g'><rect width='10' height='10'/><use href='#g' x='20'/></g>"),
         2, 2, {0, 90, 30, 100}},
        {"nested svg with its own viewBox",
         Page("<svg x='50' y='50' width='40' height='40' viewBox='0 0 4 4'><rect width='4' height='4'/></svg>"), 1,
         1, {50, 10, 90, 50}},
        {"display none, as attribute and in style, on shapes and groups",
         Page("<rect width='10' height='10'/><rect display='none' x='50' width='10' height='10'/>"
              "<g style='fill:red; display : none'><rect y='50' width='10' height='10'/></g>"),
         1, 1, {0, 90, 10, 100}},
        {"defs, clip paths and editor elements are not drawn",
         Page("<defs><rect width='90' height='90'/></defs><clipPath><rect width='90' height='90'/></clipPath>"
              "<sodipodi:namedview/><rect width='10' height='10'/>"),
         1, 1, {0, 90, 10, 100}},
        {"prefixed SVG elements and entities",
         "<!DOCTYPE svg [<!ENTITY ns \"http://www.w3.org/2000/svg\">]>"
         "<svg:svg xmlns:svg='&ns;' width='100mm' height='100mm' viewBox='0 0 100 100'>"
         "<!-- a comment --><svg:rect width='10' height='10'/></svg:svg>",
         1, 1, {0, 90, 10, 100}},
    };
}

TEST(SvgReader, ShapesCommandsAndTransforms) {
    for (const ShapeCase& c : ShapeCases()) {
        std::vector<ExchangePoint> points;
        ASSERT_EQ(ReadSvg(c.Svg, points), ReadSucceeded) << c.Name;
        const auto lines = Polylines(points);
        EXPECT_EQ(lines.size(), c.Outlines) << c.Name;
        size_t closed = 0;
        for (const auto& line : lines) closed += Closed(line) ? 1 : 0;
        EXPECT_EQ(closed, c.ClosedOutlines) << c.Name;
        const Box b = BoxOf(lines);
        EXPECT_NEAR(b.X0, c.Expected.X0, 0.02) << c.Name;
        EXPECT_NEAR(b.Y0, c.Expected.Y0, 0.02) << c.Name;
        EXPECT_NEAR(b.X1, c.Expected.X1, 0.02) << c.Name;
        EXPECT_NEAR(b.Y1, c.Expected.Y1, 0.02) << c.Name;
    }
}

struct SizeCase {
    const char* Name;
    const char* Root;  // attributes of the svg element
    double Width;      // of a shape covering the viewBox (or 0,0 to 100,50 user units), mm
    double Height;
};

TEST(SvgReader, PageUnitsAndViewBoxGiveTrueSize) {
    const SizeCase cases[] = {
        {"mm with a viewBox in mm", "width='100mm' height='50mm' viewBox='0 0 100 50'", 100, 50},
        {"cm with a viewBox of other units", "width='10cm' height='5cm' viewBox='0 0 200 100'", 50, 25},
        {"inches", "width='4in' height='2in' viewBox='0 0 100 50'", 101.6, 50.8},
        {"points", "width='288pt' height='144pt' viewBox='0 0 100 50'", 101.6, 50.8},
        {"px at 96 to the inch, no viewBox", "width='100' height='50'", 100 * 25.4 / 96, 50 * 25.4 / 96},
        {"viewBox alone: its units are px", "viewBox='0 0 100 50'", 100 * 25.4 / 96, 50 * 25.4 / 96},
        {"percentages with a viewBox", "width='100%' height='100%' viewBox='0 0 100 50'", 100 * 25.4 / 96,
         50 * 25.4 / 96},
        {"one side given, the other from the viewBox", "width='200mm' viewBox='0 0 100 50'", 200, 100},
        {"preserveAspectRatio none stretches", "width='100mm' height='100mm' viewBox='0 0 100 50' "
                                               "preserveAspectRatio='none'", 100, 100},
        {"meet keeps the proportions", "width='100mm' height='100mm' viewBox='0 0 100 50'", 100, 50},
        {"slice fills the page", "width='100mm' height='100mm' viewBox='0 0 100 50' preserveAspectRatio='xMinYMin "
                                 "slice'", 200, 100},
    };
    for (const SizeCase& c : cases) {
        const std::string svg = std::string("<svg xmlns='http://www.w3.org/2000/svg' ") + c.Root +
                                "><rect width='100' height='50'/></svg>";
        std::vector<ExchangePoint> points;
        ASSERT_EQ(ReadSvg(svg, points), ReadSucceeded) << c.Name;
        const Box b = BoxOf(Polylines(points));
        EXPECT_NEAR(b.W(), c.Width, 1e-3) << c.Name;
        EXPECT_NEAR(b.H(), c.Height, 1e-3) << c.Name;
    }
}

TEST(SvgReader, CurvesStayWithinTheReadersTolerance) {
    // A circle, an arc rotated in an ellipse's frame, and a cubic: every
    // point on the true curve, every chord within 0.01 mm of it.
    std::vector<ExchangePoint> points;
    ASSERT_EQ(ReadSvg(Page("<circle cx='50' cy='50' r='40'/>"), points), ReadSucceeded);
    auto lines = Polylines(points);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LT(test::RadialError(lines[0], {50, 50}, 40), 1e-4);
    EXPECT_LE(test::ChordError(lines[0], 40), 0.0101);

    // A circle drawn as two arcs under a rotation and a uniform scale.
    ASSERT_EQ(ReadSvg(Page("<path transform='rotate(30 50 50) translate(50 50) scale(2)' "
                           "d='M-20 0 A20 20 0 0 1 20 0 A20 20 0 0 1 -20 0 Z'/>"),
                      points),
              ReadSucceeded);
    lines = Polylines(points);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Closed(lines[0]));
    EXPECT_LT(test::RadialError(lines[0], {50, 50}, 40), 1e-4);
    EXPECT_LE(test::ChordError(lines[0], 40), 0.0101);

    // A rotated elliptical arc ends exactly where the path data says.
    ASSERT_EQ(ReadSvg(Page("<path d='M10 80 A30 10 30 0 1 70 40'/>"), points), ReadSucceeded);
    lines = Polylines(points);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].back().X, 70.0, 1e-5);
    EXPECT_NEAR(lines[0].back().Y, 60.0, 1e-5);
    EXPECT_GT(lines[0].size(), 20u);
}

TEST(SvgReader, TextsAndPicturesAreNamedInTheRemark) {
    std::vector<ExchangePoint> points;
    std::string remark;
    const std::string mixed = Page("<rect width='10' height='10'/><text x='0' y='50'>Hello</text>"
                                   "<text><tspan>World</tspan></text><text>  </text>"
                                   "<text display='none'>hidden</text><image href='a.png'/>");
    ASSERT_EQ(ReadSvg(mixed, points, &remark), ReadSucceeded);
    EXPECT_EQ(Polylines(points).size(), 1u);
    EXPECT_NE(remark.find("2 texts and 1 picture left out"), std::string::npos) << remark;

    ASSERT_EQ(ReadSvg(Page("<rect width='10' height='10'/>"), points, &remark), ReadSucceeded);
    EXPECT_TRUE(remark.empty()) << remark;

    // A drawing of text alone has nothing to cut, and says why.
    EXPECT_EQ(ReadSvg(Page("<text>Sign</text>"), points, &remark), ReadNothingDrawn);
    EXPECT_NE(remark.find("1 text left out"), std::string::npos) << remark;

    // Through the loader: the note comes with the profiles, or with the failure.
    test::TempFolder folder;
    test::WriteBytes(folder.File("sign.svg"), mixed);
    test::WriteBytes(folder.File("words.SVG"), Page("<text>Sign</text>"));
    AppState state;
    const LoadResult loaded = LoadPreview(state, folder.File("sign.svg"));
    ASSERT_TRUE(loaded.Ok()) << loaded.Detail;
    EXPECT_EQ(state.PreviewCount(), 1);
    EXPECT_NE(loaded.Note.find("2 texts"), std::string::npos) << loaded.Note;
    const LoadResult failed = OpenProfileFile(state, folder.File("words.SVG"));
    EXPECT_EQ(failed.Message, Msg::ReadFailed);
    EXPECT_NE(failed.Detail.find("1 text left out"), std::string::npos) << failed.Detail;
    EXPECT_EQ(state.PreviewCount(), 1);
}

TEST(SvgReader, ClosedOutlinesComeInLikeTheOtherFormats) {
    // A closed outline starts at its leftmost point and is reversed, as for
    // DXF: the square drawn counter-clockwise on the page (Y up) comes in
    // clockwise, starting at its upper left corner.
    test::TempFolder folder;
    test::WriteBytes(folder.File("square.svg"), Page("<path d='M20 10 L20 30 L40 30 L40 10 Z'/>"));
    AppState state;
    ASSERT_TRUE(LoadPreview(state, folder.File("square.svg")).Ok());
    ASSERT_EQ(state.PreviewCount(), 1);
    const Sequence& s = state.PreviewSequences[0];
    ASSERT_EQ(s.Points.size(), 5u);
    EXPECT_FLOAT_EQ(s.Points[0].X, 20.0f);
    EXPECT_FLOAT_EQ(s.Points[0].Y, 90.0f);
    EXPECT_FLOAT_EQ(s.Points[1].X, 40.0f);
    EXPECT_FLOAT_EQ(s.Points[1].Y, 90.0f);
    EXPECT_FLOAT_EQ(s.Points.back().X, 20.0f);
    EXPECT_FLOAT_EQ(s.Points.back().Y, 90.0f);
    EXPECT_FLOAT_EQ(s.Width, 20.0f);
    EXPECT_FLOAT_EQ(s.Height, 20.0f);
}

// Drawings saved by cairo's SVG surface (tools/make-cairo-drawings.py): sizes
// in points, a scale to millimetres, arcs as cubics, glyphs as symbols.
TEST(SvgReader, CairoDrawingsKeepTheirSizeAndShape) {
    struct Outline {
        size_t Polyline;
        Box Expected;
    };
    struct Drawing {
        const char* File;
        size_t Outlines;
        std::vector<Outline> Checked;
    };
    const Drawing drawings[] = {
        // The plate 180 x 80 mm, its hole 40 mm across, the slot 70 x 20 mm.
        {"plate.svg", 3, {{0, {10, 10, 190, 90}}, {1, {30, 30, 70, 70}}, {2, {100, 40, 170, 60}}}},
        // Star points 40 mm out, turned by 18 degrees; the wave's ends at 100 and 140 mm.
        {"star.svg", 2,
         {{0, {50 - 40 * std::cos(std::numbers::pi / 10), 10, 50 + 40 * std::cos(std::numbers::pi / 10),
               50 + 40 * std::sin(3 * std::numbers::pi / 10)}},
          {1, {100, 41.34, 140, 58.66}}}},
        // "O" has two outlines, "B" three; the letters stand on the baseline 15 mm up.
        {"lettering.svg", 5, {}},
    };
    for (const Drawing& d : drawings) {
        std::vector<ExchangePoint> points;
        const std::string bytes = test::ReadBytes(test::DataFile(std::string("library/cairo/") + d.File));
        ASSERT_EQ(ReadSvg(bytes, points), ReadSucceeded) << d.File;
        const auto lines = Polylines(points);
        ASSERT_EQ(lines.size(), d.Outlines) << d.File;
        for (const Outline& o : d.Checked) {
            const Box b = BoxOf({lines[o.Polyline]});
            EXPECT_NEAR(b.X0, o.Expected.X0, 0.02) << d.File << " outline " << o.Polyline;
            EXPECT_NEAR(b.Y0, o.Expected.Y0, 0.02) << d.File << " outline " << o.Polyline;
            EXPECT_NEAR(b.X1, o.Expected.X1, 0.02) << d.File << " outline " << o.Polyline;
            EXPECT_NEAR(b.Y1, o.Expected.Y1, 0.02) << d.File << " outline " << o.Polyline;
        }
        // Every outline is closed but the star's wave.
        const size_t open = std::string(d.File) == "star.svg" ? 1 : 0;
        size_t closed = 0;
        for (const auto& line : lines) closed += Closed(line) ? 1 : 0;
        EXPECT_EQ(closed, lines.size() - open) << d.File;
    }
    // The plate's hole is a circle to the reader's tolerance.
    std::vector<ExchangePoint> points;
    ASSERT_EQ(ReadSvg(test::ReadBytes(test::DataFile("library/cairo/plate.svg")), points), ReadSucceeded);
    EXPECT_LT(test::RadialError(Polylines(points)[1], {50, 50}, 20), 0.01);
    // The letters: the baseline at 15 mm (60 mm page, text at 45 mm from the
    // top), 100 pt type, so the capitals stand about 0.73 em, 25.7 mm, tall.
    ASSERT_EQ(ReadSvg(test::ReadBytes(test::DataFile("library/cairo/lettering.svg")), points), ReadSucceeded);
    const Box letters = BoxOf(Polylines(points));
    EXPECT_NEAR(letters.Y0, 15.0, 0.6);  // the O dips a little below the baseline
    EXPECT_NEAR(letters.Y1 - 15.0, 0.729 * 100 * 25.4 / 72, 0.6);
}

} // namespace
} // namespace plz
