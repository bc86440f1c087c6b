/*
 * Feeds small DXF texts, built in memory, to ReadDxf and checks the outlines that come back. Most
 * tests go through ReadOk, which checks the result code and groups the points by tag; those that
 * expect a refusal or look at raw tags call ReadDxf themselves. Shapes are judged by closure,
 * point counts, and distance from the exact curve rather than by a stored point list. The final
 * test covers PolylineTag, whose rule that neighbouring outlines get different tags is what makes
 * the grouping possible.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "LibraryTestSupport.h"
#include "library/ProfileFiles.h"

namespace plz {
namespace {

using test::Closed;
using test::Distance;
using test::DxfDocument;
using test::Line;
using test::Polyline;
using test::Polylines;
using test::Pt;

// A value-returning function can't use ASSERT, so a failed read is reported here and the test
// carries on with whatever points were read. Callers therefore assert the outline count before
// they index the result.
std::vector<Polyline> ReadOk(const std::string& dxf) {
    std::vector<ExchangePoint> points;
    const int32_t r = ReadDxf(dxf, points);
    EXPECT_EQ(r, ReadSucceeded) << ReadResultText(r);
    return Polylines(points);
}

TEST(DxfReader, LooseLinesInAnyOrderAndDirectionChainIntoOneClosedOutline) {
    // A 10 x 5 rectangle and a separate open V, pieces shuffled and some reversed,
    // ends off by less than the chaining tolerance.
    const std::string dxf = DxfDocument(Line(10, 5, 10, 0) + Line(20, 0, 25, 5) + Line(0, 0, 0, 5) +
                                        Line(10, 0.0004, 0, 0) + Line(20, 0, 15, 5) + Line(0, 5, 10, 5));
    const auto lines = ReadOk(dxf);
    ASSERT_EQ(lines.size(), 2u);
    // Closed compares the two ends exactly, so ends that merely lie within the chaining tolerance
    // would not pass.
    EXPECT_TRUE(Closed(lines[0]));
    // Four sides give four corners and the repeated start.
    EXPECT_EQ(lines[0].size(), 5u);
    EXPECT_FALSE(Closed(lines[1]));
    // Both lines of the V start at (20,0), so one of them has to be turned round before they can
    // form a single run of three points.
    ASSERT_EQ(lines[1].size(), 3u);
    EXPECT_EQ(lines[1][1].X, 20.0);  // the shared vertex of the V sits in the middle
}

TEST(DxfReader, EndsFurtherApartThanTheToleranceStaySeparate) {
    // The gap here is 0.002, against 0.0004 in the rectangle above that still chains, so the
    // tolerance is bracketed between the two.
    const auto lines = ReadOk(DxfDocument(Line(0, 0, 10, 0) + Line(10.002, 0, 20, 0)));
    EXPECT_EQ(lines.size(), 2u);
}

TEST(DxfReader, ArcsAndCirclesAreRoundWithinTheTolerance) {
    // The arc has its centre at (5,5), radius 50, and runs from 30 to 120 degrees; the circle has
    // radius 2 about the origin.
    const std::string dxf = DxfDocument(
        "0\nARC\n10\n5\n20\n5\n40\n50\n50\n30\n51\n120\n"
        "0\nCIRCLE\n10\n0\n20\n0\n40\n2\n");
    const auto lines = ReadOk(dxf);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_LT(test::RadialError(lines[0], {5, 5}, 50), 1e-4);
    // RadialError only shows that the points lie on the circle; this limits how far the chords
    // between them cut inside it. A sagitta of 0.01 allows chords of about 2 at radius 50, but
    // only about 0.4 at radius 2.
    EXPECT_LE(test::ChordError(lines[0], 50), 0.0100001);
    const double a0 = 30 * std::numbers::pi / 180, a1 = 120 * std::numbers::pi / 180;
    // Checking the start at 30 degrees and the end at 120 also fixes the direction, which has to
    // stay counter-clockwise.
    EXPECT_NEAR(lines[0].front().X, 5 + 50 * std::cos(a0), 1e-4);
    EXPECT_NEAR(lines[0].back().Y, 5 + 50 * std::sin(a1), 1e-4);
    EXPECT_TRUE(Closed(lines[1]));
    EXPECT_LE(test::ChordError(lines[1], 2), 0.0100001);
}

TEST(DxfReader, BulgedPolylineVerticesBecomeArcs) {
    // LWPOLYLINE (0,0) -> (10,0) bulge 1: a half circle below the chord (clockwise is negative).
    const std::string dxf = DxfDocument(
        "0\nLWPOLYLINE\n90\n2\n70\n0\n10\n0\n20\n0\n42\n1\n10\n10\n20\n0\n"
        "0\nPOLYLINE\n66\n1\n70\n1\n10\n0\n20\n0\n30\n0\n"
        "0\nVERTEX\n10\n100\n20\n0\n42\n-1\n0\nVERTEX\n10\n110\n20\n0\n0\nSEQEND\n");
    const auto lines = ReadOk(dxf);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_LT(test::RadialError(lines[0], {5, 0}, 5), 1e-4);
    EXPECT_GT(lines[0].size(), 10u);
    for (const Pt& p : lines[0]) EXPECT_LE(p.Y, 1e-4);  // counter-clockwise from (0,0) to (10,0) runs below
    // Compared exactly: rounding drift at the end of the arc would fail here.
    EXPECT_EQ(lines[0].back().X, 10.0);
    // Closed POLYLINE: clockwise half circle from 100 to 110 (above), then straight back.
    EXPECT_TRUE(Closed(lines[1]));
    double top = 0;
    for (const Pt& p : lines[1]) top = std::max(top, p.Y);
    EXPECT_NEAR(top, 5.0, 0.01);  // the apex may fall between two flattened points
}

TEST(DxfReader, EllipseFullAndPartial) {
    // Codes 11 and 21 give the end of the major axis relative to the centre, 40 the ratio of the
    // minor axis to it, and 41 and 42 the parameter range in radians. The first ellipse covers a
    // full turn, the second a quarter.
    const std::string dxf = DxfDocument(
        "0\nELLIPSE\n10\n0\n20\n0\n30\n0\n11\n20\n21\n0\n31\n0\n40\n0.5\n41\n0\n42\n6.283185307179586\n"
        "0\nELLIPSE\n10\n100\n20\n0\n30\n0\n11\n0\n21\n20\n31\n0\n40\n0.5\n41\n0\n42\n1.5707963267948966\n");
    const auto lines = ReadOk(dxf);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(Closed(lines[0]));
    // The half axes are 20 and 20 x 0.5 = 10, so points on the curve satisfy x²/400 + y²/100 = 1.
    for (const Pt& p : lines[0]) EXPECT_NEAR(p.X * p.X / 400 + p.Y * p.Y / 100, 1.0, 1e-5);
    // Major axis along Y, a quarter from the major axis end (100,20) to the minor one (90,0).
    EXPECT_NEAR(lines[1].front().X, 100, 1e-6);
    EXPECT_NEAR(lines[1].front().Y, 20, 1e-6);
    EXPECT_NEAR(lines[1].back().X, 90, 1e-5);
    EXPECT_NEAR(lines[1].back().Y, 0, 1e-5);
}

TEST(DxfReader, NegativeExtrusionMirrorsTheObjectCoordinates) {
    // A CIRCLE centred at OCS (10, 5) seen from below lies at world (-10, 5).
    const auto lines = ReadOk(DxfDocument("0\nCIRCLE\n10\n10\n20\n5\n40\n1\n210\n0\n220\n0\n230\n-1\n"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LT(test::RadialError(lines[0], {-10, 5}, 1), 1e-4);
    // An ARC from 0 to 90 degrees in that system runs from (-11, 5) to (-10, 6).
    const auto arc = ReadOk(DxfDocument("0\nARC\n10\n10\n20\n5\n40\n1\n50\n0\n51\n90\n230\n-1\n"));
    ASSERT_EQ(arc.size(), 1u);
    EXPECT_NEAR(arc[0].front().X, -11, 1e-5);
    EXPECT_NEAR(arc[0].back().Y, 6, 1e-5);
}

TEST(DxfReader, RationalSplineFollowsItsCircle) {
    // A quarter circle of radius 10 as a rational quadratic spline.
    const std::string dxf = DxfDocument(
        "0\nSPLINE\n70\n8\n71\n2\n72\n6\n73\n3\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n"
        "10\n10\n20\n0\n30\n0\n41\n1\n10\n10\n20\n10\n30\n0\n41\n0.7071067811865476\n10\n0\n20\n10\n30\n0\n41\n1\n");
    const auto lines = ReadOk(dxf);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LT(test::RadialError(lines[0], {0, 0}, 10), 1e-6);
    EXPECT_LE(test::ChordError(lines[0], 10), 0.01);
    EXPECT_NEAR(lines[0].front().X, 10, 1e-9);
    EXPECT_NEAR(lines[0].back().Y, 10, 1e-6);
}

TEST(DxfReader, SplineOfHigherDegreeWithRepeatedInnerKnots) {
    // Degree 3, 7 control points, a double inner knot: a kink at the knot is allowed,
    // the curve still runs from the first to the last control point.
    const std::string dxf = DxfDocument(
        "0\nSPLINE\n71\n3\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n2\n40\n3\n40\n3\n40\n3\n40\n3\n"
        "10\n0\n20\n0\n10\n1\n20\n2\n10\n2\n20\n0\n10\n3\n20\n2\n10\n4\n20\n0\n10\n5\n20\n2\n10\n6\n20\n0\n");
    const auto lines = ReadOk(dxf);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].front().X, 0, 1e-9);
    EXPECT_NEAR(lines[0].back().X, 6, 1e-9);
    // More points than the seven controls, so the curve was flattened and the control polygon was
    // not simply copied.
    EXPECT_GT(lines[0].size(), 8u);
}

TEST(DxfReader, SplineWithFitPointsOnlyPassesThroughThem) {
    // Codes 11 and 21 are fit points; there are neither knots nor control points, so the reader
    // has to build the curve itself.
    const std::string dxf = DxfDocument(
        "0\nSPLINE\n71\n3\n74\n4\n11\n0\n21\n0\n11\n10\n21\n10\n11\n20\n21\n0\n11\n30\n21\n10\n");
    const auto lines = ReadOk(dxf);
    ASSERT_EQ(lines.size(), 1u);
    for (Pt fit : {Pt{0, 0}, Pt{10, 10}, Pt{20, 0}, Pt{30, 10}}) {
        double nearest = 1e9;
        // The distance is measured to the flattened points, not to the chords, so a fit point has
        // to be practically a vertex of the outline.
        for (const Pt& p : lines[0]) nearest = std::min(nearest, Distance(p, fit));
        EXPECT_LT(nearest, 1e-6);
    }
}

TEST(DxfReader, InsertsPlaceBlocksWithScaleRotationMirrorAndNesting) {
    // Block "SQ": unit square from its base point (1,1); block "TWO": SQ twice.
    const std::string blocks =
        "0\nBLOCK\n2\nSQ\n10\n1\n20\n1\n" + Line(1, 1, 2, 1) + Line(2, 1, 2, 2) + Line(2, 2, 1, 2) + Line(1, 2, 1, 1) +
        "0\nENDBLK\n"
        "0\nBLOCK\n2\nTWO\n10\n0\n20\n0\n0\nINSERT\n2\nSQ\n10\n0\n20\n0\n0\nINSERT\n2\nsq\n10\n5\n20\n0\n0\nENDBLK\n";
    // An insert subtracts the base point, scales, rotates and then moves. For the first one the
    // corner (2,2) becomes (1,1), then (2,3), then (-3,2) after the quarter turn, and finally
    // (97,2).
    const std::string entities =
        "0\nINSERT\n2\nSQ\n10\n100\n20\n0\n41\n2\n42\n3\n50\n90\n"  // 2 x 3, turned a quarter
        "0\nINSERT\n2\nSQ\n10\n200\n20\n0\n41\n-1\n"                 // mirrored
        "0\nINSERT\n2\nTWO\n10\n300\n20\n0\n";
    const auto lines = ReadOk(DxfDocument(entities, blocks));
    // One outline from each of the two direct inserts and two from the nested block.
    ASSERT_EQ(lines.size(), 4u);
    // Bounds in the order least X, greatest X, least Y, greatest Y.
    auto box = [](const Polyline& p) {
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (const Pt& q : p) x0 = std::min(x0, q.X), x1 = std::max(x1, q.X), y0 = std::min(y0, q.Y), y1 = std::max(y1, q.Y);
        return std::array<double, 4>{x0, x1, y0, y1};
    };
    const auto b0 = box(lines[0]);
    EXPECT_NEAR(b0[0], 97, 1e-9);  // the 3-high side now lies along -X
    EXPECT_NEAR(b0[1], 100, 1e-9);
    EXPECT_NEAR(b0[3], 2, 1e-9);
    // A scale of -1 in X flips the square to the left of its insertion point, from 199 to 200.
    const auto b1 = box(lines[1]);
    EXPECT_NEAR(b1[0], 199, 1e-9);
    EXPECT_NEAR(b1[1], 200, 1e-9);
    EXPECT_NEAR(box(lines[2])[0], 300, 1e-9);
    EXPECT_NEAR(box(lines[3])[0], 305, 1e-9);
    for (const auto& l : lines) EXPECT_TRUE(Closed(l));
}

TEST(DxfReader, BlockDefinitionsAloneAndPaperSpaceAreNotDrawn) {
    const std::string blocks = "0\nBLOCK\n2\nB\n10\n0\n20\n0\n" + Line(0, 0, 1, 1) + "0\nENDBLK\n";
    // Code 67 with value 1 puts the second line in paper space, so only the line from (5,5)
    // remains.
    const std::string entities = Line(5, 5, 6, 6) + "0\nLINE\n67\n1\n10\n0\n20\n0\n11\n9\n21\n9\n";
    const auto lines = ReadOk(DxfDocument(entities, blocks));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].front().X, 5.0);
}

TEST(DxfReader, UnitsComeFromInsunits) {
    struct Case {
        int units;
        double length;
    };
    // -1 makes DxfDocument leave the header out, and both that and unit 0 keep the numbers as
    // millimetres. Inches, centimetres and metres are converted to millimetres.
    for (const Case& c : {Case{-1, 1.0}, Case{0, 1.0}, Case{1, 25.4}, Case{4, 1.0}, Case{5, 10.0}, Case{6, 1000.0}}) {
        const auto lines = ReadOk(DxfDocument(Line(0, 0, 1, 0), "", c.units));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_FLOAT_EQ(static_cast<float>(lines[0].back().X), static_cast<float>(c.length)) << "units " << c.units;
    }
}

TEST(DxfReader, BlockThatInsertsItselfEndsCleanly) {
    const std::string blocks = "0\nBLOCK\n2\nLOOP\n10\n0\n20\n0\n" + Line(0, 0, 1, 0) +
                               "0\nINSERT\n2\nLOOP\n10\n1\n20\n0\n0\nENDBLK\n";
    std::vector<ExchangePoint> points;
    const int32_t r = ReadDxf(DxfDocument("0\nINSERT\n2\nLOOP\n10\n0\n20\n0\n", blocks), points);
    EXPECT_EQ(r, ReadSucceeded);
    // The block's own line is drawn once and the insert of the block within itself adds nothing,
    // yet the read still counts as successful.
    EXPECT_EQ(Polylines(points).size(), 1u);
}

TEST(DxfReader, BlocksMultiplyingBeyondTheBudgetAreRefused) {
    // Ten levels of ten inserts each would be 10^10 entities (circles too small to draw).
    std::string blocks = "0\nBLOCK\n2\nB0\n10\n0\n20\n0\n0\nCIRCLE\n10\n0\n20\n0\n40\n0\n0\nENDBLK\n";
    // Each level inserts the one below ten times, so the text grows by ten inserts per level while
    // the drawing grows tenfold.
    for (int level = 1; level <= 10; ++level) {
        blocks += "0\nBLOCK\n2\nB" + std::to_string(level) + "\n10\n0\n20\n0\n";
        for (int k = 0; k < 10; ++k)
            blocks += "0\nINSERT\n2\nB" + std::to_string(level - 1) + "\n10\n" + std::to_string(k * 3) + "\n20\n0\n";
        blocks += "0\nENDBLK\n";
    }
    std::vector<ExchangePoint> points;
    // These circles produce no points, so a limit on the number of points alone would not stop the
    // expansion; the work itself has to be counted.
    EXPECT_EQ(ReadDxf(DxfDocument("0\nINSERT\n2\nB10\n10\n0\n20\n0\n", blocks), points), ReadTooLarge);
    // A refused drawing leaves no partial outlines behind.
    EXPECT_TRUE(points.empty());
}

TEST(DxfReader, TagsSeparateEveryOutlineAndFirstDiffersFromLast) {
    std::string entities;
    // Neighbouring lines lie 5 apart, far beyond the chaining tolerance, so none of them join.
    for (int k = 0; k < 3845; ++k) entities += Line(k * 10.0, 0, k * 10.0 + 5, 0);
    std::vector<ExchangePoint> points;
    ASSERT_EQ(ReadDxf(DxfDocument(entities), points), ReadSucceeded);
    const auto lines = Polylines(points);
    ASSERT_EQ(lines.size(), 3845u);  // consecutive outlines never share a tag
    // SplitByTag takes a drawing whose first and last points share a tag as one profile, so a
    // repeat here would merge all the outlines.
    EXPECT_FALSE(points.front().Tag[0] == points.back().Tag[0] && points.front().Tag[1] == points.back().Tag[1]);
}

TEST(PolylineTag, ConsecutiveTagsDifferAndTheLastNeverRepeatsTheFirst) {
    for (size_t count : {size_t{2}, size_t{3}, size_t{3845}, size_t{7689}}) {
        // Tags are two bare characters without a terminator, so they are compared one character at
        // a time and not as strings.
        char first[2], previous[2], tag[2];
        PolylineTag(0, count, first);
        previous[0] = first[0], previous[1] = first[1];
        // The count must be at least 2, since otherwise the loop would not run and tag would be
        // read unset after it.
        for (size_t k = 1; k < count; ++k) {
            PolylineTag(k, count, tag);
            ASSERT_FALSE(tag[0] == previous[0] && tag[1] == previous[1]) << k << " of " << count;
            previous[0] = tag[0], previous[1] = tag[1];
        }
        EXPECT_FALSE(tag[0] == first[0] && tag[1] == first[1]) << count;
    }
}

} // namespace
} // namespace plz
