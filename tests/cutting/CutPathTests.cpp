/*
 * Follows a cut from profiles to wire. Profiles are joined and thinned into Path, entry and exit
 * routes are made around the block, and the pieces are joined into Wire; a second set built on
 * OffsetPath takes over when the offset is not zero. The CutPath object carries this between
 * calls, so a path must be there before its routes, and the routes before the wire. Offsetting and
 * clipping to the travel are checked on sequences of their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "core/Messages.h"
#include "cutting/CutPath.h"
#include "cutting/WireOffset.h"

namespace plz {
namespace {

using XY = std::pair<float, float>;

Sequence Poly(std::vector<XY> xy) {
    Sequence s;
    for (auto [x, y] : xy) s.Points.push_back(MakePoint(x, y));
    if (!s.Points.empty()) RecomputeBounds(s);
    return s;
}

std::vector<XY> Coordinates(const Sequence& s) {
    std::vector<XY> out;
    for (const SequencePoint& p : s.Points) out.emplace_back(p.X, p.Y);
    return out;
}

std::vector<int> Codes(const Sequence& s) {
    std::vector<int> out;
    for (const SequencePoint& p : s.Points) out.push_back(p.LimitCode);
    return out;
}

void ExpectNear(const Sequence& s, const std::vector<XY>& expected, float tolerance = 1e-4f) {
    // Stops this helper before the loop could index past the end; the calling test itself goes on.
    ASSERT_EQ(s.Points.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(s.Points[k].X, expected[k].first, tolerance) << "point " << k + 1;
        EXPECT_NEAR(s.Points[k].Y, expected[k].second, tolerance) << "point " << k + 1;
    }
}

// The clip tests below therefore expect limits at X = 2, X = 304, Y = 2 and Y = 264 (266 - 2): the
// right side has no margin taken off.
const TravelZone Zone;  // 304 x 266, margin 2, bottom 2

TEST(CutPathAssembly, JoinsProfilesInProjectOrderAndDropsTheirExtraFields) {
    Project project;
    Sequence a = Poly({{10, 10}, {50, 10}, {50, 60}});
    a.Points[1].LimitCode = 3;
    a.Points[1].Speed = 9.0f;
    project.ProjectSequences = {a, Poly({{100, 20}, {120, 80}})};
    CutPath cut;
    const float tolerance = AssemblageSequencesPourDecoupe(project, 5000.0f, cut);
    // The tolerance is the joined width, 120 - 10 = 110, divided by the 5000 passed in: 0.022.
    EXPECT_FLOAT_EQ(tolerance, 110.0f / 5000.0f);
    EXPECT_EQ(Coordinates(cut.Path), (std::vector<XY>{{10, 10}, {50, 10}, {50, 60}, {100, 20}, {120, 80}}));
    EXPECT_EQ(cut.Path.Points[1].LimitCode, 0);
    EXPECT_EQ(cut.Path.Points[1].Speed, 0.0f);
    EXPECT_EQ(cut.Path.MaxX, 120.0f);
    EXPECT_EQ(cut.Path.MinY, 10.0f);
}

TEST(CutPathAssembly, ThinsStraightRunsAndKeepsShortPaths) {
    Project project;
    std::vector<XY> line;
    for (int k = 0; k <= 100; ++k) line.emplace_back(10.0f + k, 50.0f);
    project.ProjectSequences = {Poly(line)};
    CutPath cut;
    AssemblageSequencesPourDecoupe(project, 5000.0f, cut);
    EXPECT_EQ(Coordinates(cut.Path), (std::vector<XY>{{10, 50}, {110, 50}}));

    project.ProjectSequences = {Poly({{10, 50}, {10.001f, 50}, {10.002f, 50}})};
    AssemblageSequencesPourDecoupe(project, 5000.0f, cut);
    EXPECT_EQ(cut.Path.Points.size(), 3u);

    // The same object still holds three points, so an empty project has to clear it, not leave it
    // alone.
    project.ProjectSequences.clear();
    AssemblageSequencesPourDecoupe(project, 5000.0f, cut);
    EXPECT_TRUE(cut.Path.Points.empty());
}

TEST(CutPathEntryExit, DefaultRoutesOnTheTwoHundredMillimetreBlock) {
    CutPath cut;
    cut.Path = Poly({{10, 50}, {60, 50}, {60, 90}, {10, 50}});
    // Entry 0 comes down at X = 0 to the height of the first point, then goes across. Exit 2
    // leaves by the far side, at 200 + 2 + 2 = 204, rises to 266 and returns to (0, 266).
    CreationTrajetsEntreeSortie(cut, 0, 2, 200.0f, Zone);
    EXPECT_EQ(Coordinates(cut.Entry), (std::vector<XY>{{0, 266}, {0, 50}, {10, 50}}));
    EXPECT_EQ(Coordinates(cut.Exit), (std::vector<XY>{{10, 50}, {204, 50}, {204, 266}, {0, 266}}));
}

TEST(CutPathEntryExit, EveryRoute) {
    CutPath cut;
    cut.Path = Poly({{20, 30}, {80, 40}});
    struct Case {
        int entry, exit;
        std::vector<XY> entryPoints, exitPoints;
    };
    // Route 0 uses the left side, 1 the column of the path's own end point, and 2 the far side,
    // here 100 + 4 = 104.
    const Case cases[] = {
        {0, 0, {{0, 266}, {0, 30}, {20, 30}}, {{80, 40}, {0, 40}, {0, 266}}},
        {1, 1, {{0, 266}, {20, 266}, {20, 30}}, {{80, 40}, {80, 266}, {0, 266}}},
        {2, 2, {{0, 266}, {104, 266}, {104, 30}, {20, 30}}, {{80, 40}, {104, 40}, {104, 266}, {0, 266}}},
    };
    for (const Case& c : cases) {
        CreationTrajetsEntreeSortie(cut, c.entry, c.exit, 100.0f, Zone);
        EXPECT_EQ(Coordinates(cut.Entry), c.entryPoints) << "entry " << c.entry;
        EXPECT_EQ(Coordinates(cut.Exit), c.exitPoints) << "exit " << c.exit;
    }
}

TEST(CutPathEntryExit, FarSideIsTheTravelWhenTheBlockIsWider) {
    CutPath cut;
    cut.Path = Poly({{20, 30}, {80, 40}});
    // The far column would be 305, past the travel, so it is held at 304.
    CreationTrajetsEntreeSortie(cut, 2, 2, 301.0f, Zone);  // 301 + 4 > 304
    EXPECT_EQ(cut.Entry.Points[1].X, 304.0f);
    EXPECT_EQ(cut.Entry.Points[2].X, 304.0f);
    EXPECT_EQ(cut.Exit.Points[1].X, 304.0f);
    EXPECT_EQ(cut.Exit.Points[2].X, 304.0f);

    cut.OffsetPath = Poly({{21, 31}, {81, 41}});
    CreationTrajetsEntreeSortieDecalage(cut, 1, 0, 100.0f, Zone);
    EXPECT_EQ(Coordinates(cut.OffsetEntry), (std::vector<XY>{{0, 266}, {21, 266}, {21, 31}}));
    EXPECT_EQ(Coordinates(cut.OffsetExit), (std::vector<XY>{{81, 41}, {0, 41}, {0, 266}}));
}

TEST(CutPathWire, JoinsEntryPathAndExitOnceEachAtTheCuttingSpeed) {
    CutPath cut;
    std::vector<XY> ten;
    for (int k = 0; k < 10; ++k) ten.emplace_back(10.0f + 5 * k, 40.0f + (k % 2));
    cut.Path = Poly(ten);
    cut.Path.Points[3].RapidMove = 1;
    CreationTrajetsEntreeSortie(cut, 0, 2, 200.0f, Zone);
    AssemblageTrajetComplet(cut, true, 3.5f);
    // 3 entry, 10 path and 4 exit points make 17; the two shared joints are stored once, leaving
    // 15. The path therefore runs from index 2 to index 11.
    ASSERT_EQ(cut.Wire.Points.size(), 15u);
    for (const SequencePoint& p : cut.Wire.Points) {
        EXPECT_EQ(p.Speed, 3.5f);
        EXPECT_EQ(p.RapidMove, 0);
    }
    EXPECT_EQ(Coordinates(cut.Wire).front(), XY(0, 266));
    EXPECT_EQ(Coordinates(cut.Wire)[2], XY(10, 40));
    EXPECT_EQ(Coordinates(cut.Wire)[11], XY(55, 41));
    EXPECT_EQ(Coordinates(cut.Wire).back(), XY(0, 266));
}

TEST(CutPathWire, OffsetSetIsUsedOnlyForANonZeroOffset) {
    CutPath cut;
    cut.Path = Poly({{10, 50}, {30, 50}});
    cut.OffsetPath = Poly({{10, 49.5f}, {30, 49.5f}});
    CreationTrajetsEntreeSortie(cut, 0, 0, 200.0f, Zone);
    CreationTrajetsEntreeSortieDecalage(cut, 0, 0, 200.0f, Zone);
    // The flag says that the offset is zero: true takes Path with its routes, false takes the
    // offset set.
    AssemblageTrajetComplet(cut, true, 4.0f);
    EXPECT_EQ(cut.Wire.Points[2].Y, 50.0f);
    AssemblageTrajetComplet(cut, false, 4.0f);
    EXPECT_EQ(cut.Wire.Points[2].Y, 49.5f);

    // OffsetExit still has points, yet the wire comes out empty: it falls back neither to the exit
    // alone nor to the plain set.
    cut.OffsetPath.Points.clear();
    cut.OffsetEntry.Points.clear();
    AssemblageTrajetComplet(cut, false, 4.0f);
    EXPECT_TRUE(cut.Wire.Points.empty());
}

TEST(IntersectSegmentsCodes, EveryCode) {
    struct Case {
        float a, b, c, d, e, f, g, h;
        int code;
        float x, y;
    };
    // The first eight numbers are the ends P1, P2 of one segment, then Q1, Q2 of the other. An
    // outside meeting still returns the point where the extended lines cross, (15, 0) here.
    const Case cases[] = {
        {0, 0, 10, 0, 0, 5, 10, 5, IntersectParallel, 0, 0},
        {0, 0, 10, 0, 5, -5, 5, 5, IntersectProper, 5, 0},
        {0, 0, 10, 0, 15, -5, 15, 5, IntersectOutside, 15, 0},
        {0, 0, 10, 0, 0, -5, 0, 5, IntersectAtP1, 0, 0},
        {0, 0, 10, 0, 10, -5, 10, 5, IntersectAtP2, 10, 0},
        {0, 0, 10, 0, 4, 0, 4, 5, IntersectAtQ1, 4, 0},
        {0, 0, 10, 0, 4, 5, 4, 0, IntersectAtQ2, 4, 0},
    };
    for (const Case& c : cases) {
        const Intersection x = IntersectSegments(c.a, c.b, c.c, c.d, c.e, c.f, c.g, c.h);
        EXPECT_EQ(x.Code, c.code);
        if (c.code != IntersectParallel) {
            EXPECT_FLOAT_EQ(x.X, c.x);
            EXPECT_FLOAT_EQ(x.Y, c.y);
        }
    }
}

TEST(WireOffsetTest, HorizontalSegmentMovesToTheRightOfTravel) {
    const Sequence segment = Poly({{10, 50}, {30, 50}});
    // Travel is towards +X, so its right is towards -Y and 50 becomes 49.5. A negative offset goes
    // to the left.
    ExpectNear(ComputeWireOffset(segment, 0.5f).Path, {{10, 49.5f}, {30, 49.5f}});
    ExpectNear(ComputeWireOffset(segment, -0.5f).Path, {{10, 50.5f}, {30, 50.5f}});
}

TEST(WireOffsetTest, SquareKeepsSquareCornersAndMovesItsEndsAlongTheirNormals) {
    // Going anticlockwise, right is outwards. The lines y = -0.5 and x = 10.5 meet at (10.5,
    // -0.5). Although the path is closed, its two ends are not mitred together: each moves along
    // its own segment's normal, to (0, -0.5) and (-0.5, 0).
    const OffsetResult r = ComputeWireOffset(Poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), 0.5f);
    EXPECT_EQ(r.Message, 0);
    ExpectNear(r.Path, {{0, -0.5f}, {10.5f, -0.5f}, {10.5f, 10.5f}, {-0.5f, 10.5f}, {-0.5f, 0}});
}

TEST(WireOffsetTest, CollinearMiddlePointIsTheEndOfTheFirstShiftedSegment) {
    ExpectNear(ComputeWireOffset(Poly({{0, 0}, {5, 0}, {20, 0}}), 1.0f).Path, {{0, -1}, {5, -1}, {20, -1}});
}

TEST(WireOffsetTest, TurnBackKeepsTheEndOfTheFirstShiftedSegment) {
    // Out and back along one line: the two shifted lines are parallel, so the
    // turn stays beside the far end instead of at a rounding-noise meeting point.
    const XY start{20, 30};
    for (const XY& far : {XY{100, 40}, XY{100, 53}, XY{143, 37}, XY{37, 150}, XY{-60, -11}}) {
        for (const float d : {-0.5f, 0.5f}) {
            SCOPED_TRACE(testing::Message() << "to (" << far.first << ", " << far.second << "), d = " << d);
            const double dx = far.first - start.first, dy = far.second - start.second;
            const double length = std::hypot(dx, dy);
            // (dy, -dx) / length is the unit normal to the right of travel on the way out.
            const float nx = static_cast<float>(dy / length), ny = static_cast<float>(-dx / length);
            const OffsetResult r = ComputeWireOffset(Poly({start, far, start}), d);
            EXPECT_EQ(r.Message, 0);
            // On the way back, right is the other side, hence the minus at the last point; the
            // turn itself uses the normal of the outward leg.
            ExpectNear(r.Path, {{start.first + d * nx, start.second + d * ny},
                                {far.first + d * nx, far.second + d * ny},
                                {start.first - d * nx, start.second - d * ny}});
        }
    }
    // A sharp spike that is not a full turn still meets at its mitre point.
    const OffsetResult spike = ComputeWireOffset(Poly({{0, 0}, {100, 0}, {0, 1}}), 0.5f);
    // The shifted lines are about 1 apart at X = 100 and close by 0.01 per unit, so they meet near
    // X = 200.
    EXPECT_GT(spike.Path.Points[1].X, 140.0f);
}

TEST(WireOffsetTest, CoincidentPointsOrNoSegmentFailWithMessageOne) {
    // The middle pair differs by 0.005 in X and 0.009 in Y and counts as coincident, though it is
    // about 0.0103 apart. One such pair rejects the whole path; no partial result is returned.
    for (const Sequence& s : {Poly({{0, 0}, {10, 0}, {10.005f, 0.009f}, {20, 5}}), Poly({{3, 3}}), Poly({})}) {
        const OffsetResult r = ComputeWireOffset(s, 0.5f);
        EXPECT_EQ(r.Message, Msg::CoincidentPoints);
        EXPECT_TRUE(r.Path.Points.empty());
    }
}

TEST(ClipToTravelTest, PathWhollyInsideIsUnchanged) {
    Sequence s = Poly({{10, 10}, {100, 10}, {100, 200}, {10, 10}});
    const Sequence before = s;
    // The result tells whether points were removed, not whether an edge was crossed.
    EXPECT_FALSE(ClipToTravel(s, Zone));
    EXPECT_EQ(Coordinates(s), Coordinates(before));
    EXPECT_EQ(Codes(s), (std::vector<int>{0, 0, 0, 0}));
}

TEST(ClipToTravelTest, OutThroughTheLeftAndBackThroughTheTopGetsTheCorner) {
    Sequence s = Poly({{50, 200}, {-20, 200}, {-20, 300}, {50, 300}, {50, 200}});
    EXPECT_TRUE(ClipToTravel(s, Zone));
    ExpectNear(s, (std::vector<XY>{{50, 200}, {2, 200}, {2, 264}, {50, 264}, {50, 200}}));
    // Codes name the edge a point was put on: 1 left, 2 top, 3 right, 4 bottom, and 0 for a point
    // that was not moved there. The corner (2, 264) takes the code of the edge by which the path
    // returns.
    EXPECT_EQ(Codes(s), (std::vector<int>{0, 1, 2, 2, 0}));

    // A second clip crosses nothing and removes nothing, but doubles the corner.
    EXPECT_FALSE(ClipToTravel(s, Zone));
    ExpectNear(s, (std::vector<XY>{{50, 200}, {2, 200}, {2, 264}, {2, 264}, {50, 264}, {50, 200}}));
}

TEST(ClipToTravelTest, EveryCornerOfTheZone) {
    // Around the outside of the zone, each leg crossing into it and out again.
    Sequence s = Poly({{150, 100}, {-10, 100}, {-10, 300}, {150, 300}, {150, 100}});
    ClipToTravel(s, Zone);
    ExpectNear(s, (std::vector<XY>{{150, 100}, {2, 100}, {2, 264}, {150, 264}, {150, 100}}));

    s = Poly({{150, 100}, {400, 100}, {400, 300}, {150, 300}, {150, 100}});
    ClipToTravel(s, Zone);
    ExpectNear(s, (std::vector<XY>{{150, 100}, {304, 100}, {304, 264}, {150, 264}, {150, 100}}));

    s = Poly({{150, 100}, {400, 100}, {400, -50}, {150, -50}, {150, 100}});
    ClipToTravel(s, Zone);
    ExpectNear(s, (std::vector<XY>{{150, 100}, {304, 100}, {304, 1}, {150, 2}, {150, 100}}));
    EXPECT_EQ(Codes(s), (std::vector<int>{0, 3, 4, 4, 0}));

    s = Poly({{150, 100}, {-10, 100}, {-10, -50}, {150, -50}, {150, 100}});
    ClipToTravel(s, Zone);
    ExpectNear(s, (std::vector<XY>{{150, 100}, {2, 100}, {2, 1}, {150, 2}, {150, 100}}));
}

TEST(ClipToTravelTest, DipBelowTheBottomLineKeepsItsPoints) {
    Sequence s = Poly({{50, 20}, {60, 1.5f}, {70, 20}});
    EXPECT_FALSE(ClipToTravel(s, Zone));
    ASSERT_EQ(s.Points.size(), 5u);
    // Both crossings of Y = 2 are added, but the point at 1.5 stays, with code 0. Points at -50,
    // as in the corner test, are removed.
    EXPECT_EQ(Codes(s), (std::vector<int>{0, 4, 0, 4, 0}));
    EXPECT_FLOAT_EQ(s.Points[1].Y, 2.0f);
    EXPECT_FLOAT_EQ(s.Points[2].Y, 1.5f);
}

TEST(ClipToTravelTest, OppositeEdgesGetNoCornerAndEverythingOutsideLeavesNothing) {
    // Both ends are outside, so only the crossings at X = 2 and X = 304 remain. Left and right
    // share no corner, so none is added between them.
    Sequence s = Poly({{-10, 100}, {400, 120}});
    EXPECT_TRUE(ClipToTravel(s, Zone));
    ASSERT_EQ(s.Points.size(), 2u);
    EXPECT_EQ(Codes(s), (std::vector<int>{1, 3}));

    s = Poly({{-10, 100}, {-20, 300}});
    EXPECT_TRUE(ClipToTravel(s, Zone));
    EXPECT_TRUE(s.Points.empty());

    s = Poly({{5, 5}});
    EXPECT_FALSE(ClipToTravel(s, Zone));
    EXPECT_EQ(s.Points.size(), 1u);
}

TEST(ClipToTravelTest, ManyExcursionsAreClippedInOnePassPerEdge) {
    // A saw tooth crossing the top edge 20,000 times.
    std::vector<XY> saw;
    for (int k = 0; k < 10000; ++k) {
        saw.emplace_back(10.0f + k * 0.02f, 250.0f);
        saw.emplace_back(10.01f + k * 0.02f, 270.0f);
    }
    Sequence s = Poly(saw);
    EXPECT_TRUE(ClipToTravel(s, Zone));
    // 10,000 low points stay, 10,000 high ones go, and each of the 19,999 segments crosses once
    // and adds a point. The crossings all lie on one edge, so no corners are added.
    EXPECT_EQ(s.Points.size(), 10000u + 20000u - 1u);
    for (const SequencePoint& p : s.Points) EXPECT_LE(p.Y, 264.0f);
}

TEST(OffsetTables, ValuesOfTheButtons) {
    EXPECT_EQ(NormalOffsetOf(1), -0.5f);
    EXPECT_EQ(NormalOffsetOf(NormalZeroOffsetIndex), 0.0f);
    EXPECT_EQ(NormalOffsetOf(3), 0.5f);
    EXPECT_EQ(ExpertOffsetOf(ExpertZeroOffsetIndex), 0.0f);
    EXPECT_EQ(ExpertOffsetOf(2), -0.55f);
    EXPECT_EQ(ExpertOffsetOf(10), 0.7f);
    // The text gives S as twice the offset: 2 x 0.55 = 1.1.
    EXPECT_STREQ(ExpertOffsetText(7), "+0.55mm (S=1.1mm)");
}

} // namespace
} // namespace plz
