// Several pieces on one block: the order they are cut in and the wire's
// moves between them. Around the pieces, no move may run through a piece
// (the slit to an inner outline through its own piece aside), every outline
// is cut once, and the links are no longer than the project's own order
// when that order already keeps out of the pieces. Whatever the links, a
// move that runs through a piece is named.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "cutting/CutPlan.h"
#include "cutting/LinksAroundPieces.h"
#include "cutting/PieceOrder.h"
#include "cutting/WireOffset.h"

namespace plz {
namespace {

const TravelZone Zone;  // 304 x 266, margin 2, bottom 2

using XY = std::pair<float, float>;

// A closed outline through the points, back to the first.
Sequence Closed(std::vector<XY> xy) {
    Sequence s;
    for (auto [x, y] : xy) s.Points.push_back(MakePoint(x, y));
    s.Points.push_back(s.Points.front());
    RecomputeBounds(s);
    return s;
}

// A square started at the middle of its left side, as a loaded profile
// starts at its leftmost point.
Sequence Square(float x, float y, float side) {
    return Closed({{x, y + side / 2}, {x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
}

// A square on its corner, started at its lowest corner (cx, y).
Sequence Diamond(float cx, float y, float half) {
    return Closed({{cx, y}, {cx + half, y + half}, {cx, y + 2 * half}, {cx - half, y + half}});
}

// An "O": a square ring.
std::vector<Sequence> LetterO(float x, float y, float side, float stroke) {
    return {Square(x, y, side), Square(x + stroke, y + stroke, side - 2 * stroke)};
}

// An "A" of straight strokes: an outer outline with a triangular counter.
std::vector<Sequence> LetterA(float x, float y, float w, float h) {
    Sequence outer = Closed({{x, y},
                             {x + w * 0.25f, y},
                             {x + w * 0.32f, y + h * 0.25f},
                             {x + w * 0.68f, y + h * 0.25f},
                             {x + w * 0.75f, y},
                             {x + w, y},
                             {x + w * 0.6f, y + h},
                             {x + w * 0.4f, y + h}});
    Sequence counter = Closed({{x + w * 0.38f, y + h * 0.4f}, {x + w * 0.62f, y + h * 0.4f}, {x + w * 0.5f, y + h * 0.8f}});
    return {outer, counter};
}

// A "B" of straight strokes: one outline, two counters.
std::vector<Sequence> LetterB(float x, float y, float w, float h) {
    Sequence outer = Closed({{x, y}, {x + w * 0.8f, y}, {x + w, y + h * 0.25f}, {x + w * 0.85f, y + h * 0.5f},
                             {x + w, y + h * 0.75f}, {x + w * 0.8f, y + h}, {x, y + h}});
    Sequence lower = Closed({{x + w * 0.25f, y + h * 0.12f}, {x + w * 0.7f, y + h * 0.12f}, {x + w * 0.7f, y + h * 0.42f},
                             {x + w * 0.25f, y + h * 0.42f}});
    Sequence upper = Closed({{x + w * 0.25f, y + h * 0.58f}, {x + w * 0.7f, y + h * 0.58f}, {x + w * 0.7f, y + h * 0.88f},
                             {x + w * 0.25f, y + h * 0.88f}});
    return {outer, lower, upper};
}

struct Layout {
    const char* Name;
    std::vector<Sequence> Outlines;
    int Entry = 0, Exit = 2;
    bool DrawnCrossesNothing = false;  // its project order joins it without crossing a piece
};

std::vector<Layout> Layouts() {
    std::vector<Layout> out;
    {
        Layout row{"pieces in a row, each started at its left", {}};
        for (int k = 0; k < 6; ++k) row.Outlines.push_back(Square(20.0f + 35.0f * static_cast<float>(k), 60, 25));
        out.push_back(row);
    }
    {
        Layout row{"pieces in a row, drawn from right to left", {}};
        for (int k = 5; k >= 0; --k) row.Outlines.push_back(Square(20.0f + 35.0f * static_cast<float>(k), 60, 25));
        out.push_back(row);
    }
    {
        Layout ring{"a ring of pieces around a central one", {Square(130, 110, 40)}};
        for (int k = 0; k < 8; ++k) {
            const double a = 2.0 * 3.14159265358979 * k / 8.0;
            ring.Outlines.push_back(Square(static_cast<float>(150 + 65 * std::cos(a) - 8), static_cast<float>(130 + 65 * std::sin(a) - 8), 16));
        }
        out.push_back(ring);
    }
    {
        Layout letters{"letters with counters", {}, 1, 1};
        for (const Sequence& s : LetterO(20, 60, 40, 8)) letters.Outlines.push_back(s);
        for (const Sequence& s : LetterA(70, 60, 40, 50)) letters.Outlines.push_back(s);
        for (const Sequence& s : LetterB(120, 60, 35, 50)) letters.Outlines.push_back(s);
        for (const Sequence& s : LetterO(165, 60, 40, 8)) letters.Outlines.push_back(s);
        out.push_back(letters);
    }
    {
        Layout edge{"pieces touching the block's edge", {Square(2, 80, 30), Square(50, 80, 30), Square(2, 30, 30), Square(120, 2, 30)}};
        out.push_back(edge);
    }
    out.push_back(Layout{"a single piece", {Square(100, 100, 50)}, 2, 0});
    {
        // Started at their lowest corners, in a row: the straight joins run
        // below the pieces, so drawn in this order nothing is crossed.
        Layout diamonds{"diamonds in a row, as drawn crossing nothing", {}, 0, 2, true};
        for (int k = 0; k < 5; ++k) diamonds.Outlines.push_back(Diamond(30.0f + 45.0f * static_cast<float>(k), 50, 18));
        out.push_back(diamonds);
        Layout shuffled{"the same diamonds drawn in a shuffled order", {}, 0, 2, true};
        for (int k : {3, 0, 4, 1, 2}) shuffled.Outlines.push_back(diamonds.Outlines[static_cast<size_t>(k)]);
        out.push_back(shuffled);
    }
    return out;
}

Project ProjectOf(const Layout& layout, PieceLinks links) {
    Project p;
    p.BlockWidth = 280;
    p.BlockHeight = 220;
    p.EntryType = layout.Entry;
    p.ExitType = layout.Exit;
    p.ProjectSequences = layout.Outlines;
    p.Links = links;
    return p;
}

bool Same(const SequencePoint& a, const SequencePoint& b) {
    return std::abs(a.X - b.X) < 1e-3f && std::abs(a.Y - b.Y) < 1e-3f;
}

// The whole move list: entry, path, exit.
std::vector<SequencePoint> WireOf(const PathPlan& plan) {
    std::vector<SequencePoint> wire = plan.Cut.Entry.Points;
    wire.insert(wire.end(), plan.Cut.Path.Points.begin() + 1, plan.Cut.Path.Points.end());
    wire.insert(wire.end(), plan.Cut.Exit.Points.begin() + 1, plan.Cut.Exit.Points.end());
    return wire;
}

double Length(const std::vector<SequencePoint>& points) {
    double total = 0.0;
    for (size_t k = 1; k < points.size(); ++k)
        total += std::hypot(points[k].X - points[k - 1].X, points[k].Y - points[k - 1].Y);
    return total;
}

// Which piece's material holds the point (inside its outer outline, outside
// its inner ones), by the even-odd rule over all outlines of the piece; -1: none.
int MaterialAt(const std::vector<Piece>& pieces, const std::vector<Sequence>& outlines, PlanePoint p) {
    for (size_t k = 0; k < pieces.size(); ++k) {
        bool inside = InsidePolygon(outlines[pieces[k].Outer].Points, p);
        for (size_t inner : pieces[k].Inner) inside = inside != InsidePolygon(outlines[inner].Points, p);
        if (inside) return static_cast<int>(k);
    }
    return -1;
}

// Twice the outline's signed area: positive when it runs counter-clockwise.
double TwiceArea(const Sequence& s) {
    double twice = 0.0;
    for (size_t k = 0; k + 1 < s.Points.size(); ++k)
        twice += double(s.Points[k].X) * s.Points[k + 1].Y - double(s.Points[k + 1].X) * s.Points[k].Y;
    return twice;
}

bool OnOutline(const Sequence& s, const SequencePoint& p) {
    for (size_t k = 0; k + 1 < s.Points.size(); ++k) {
        const SequencePoint& a = s.Points[k];
        const SequencePoint& b = s.Points[k + 1];
        const double dx = b.X - a.X, dy = b.Y - a.Y, l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / l2, 0.0, 1.0) : 0.0;
        if (std::hypot(a.X + t * dx - p.X, a.Y + t * dy - p.Y) < 1e-3) return true;
    }
    return false;
}

TEST(LinksAroundPieces, NoMoveRunsThroughAPieceAndEveryOutlineIsCutOnce) {
    for (const Layout& layout : Layouts()) {
        SCOPED_TRACE(layout.Name);
        const Project project = ProjectOf(layout, PieceLinks::Around);
        const PathPlan plan = PlanPath(project, 5000.0f, Zone);
        ASSERT_GE(plan.Cut.Path.Points.size(), 2u);
        EXPECT_FALSE(plan.Truncated);
        EXPECT_TRUE(plan.Crossings.empty());
        const std::vector<SequencePoint> wire = WireOf(plan);
        const std::vector<Piece> pieces = FindPieces(layout.Outlines);

        // Every edge of every outline is cut once, with the foam on the
        // wire's left: outer outlines counter-clockwise, inner ones clockwise,
        // whichever way they were drawn (a side on the travel's edge is the
        // one way out of its piece, and is run along again there).
        std::vector<char> alongOutline(wire.size(), 0);
        for (size_t o = 0; o < layout.Outlines.size(); ++o) {
            const Sequence& s = layout.Outlines[o];
            const bool inner = std::any_of(pieces.begin(), pieces.end(), [o](const Piece& p) {
                return std::find(p.Inner.begin(), p.Inner.end(), o) != p.Inner.end();
            });
            const double way = (TwiceArea(s) > 0) != inner ? 1.0 : -1.0;  // as drawn, or the other way
            for (size_t e = 0; e + 1 < s.Points.size(); ++e) {
                const SequencePoint& a = s.Points[e];
                const SequencePoint& b = s.Points[e + 1];
                const SequencePoint middle = MakePoint((a.X + b.X) / 2, (a.Y + b.Y) / 2);
                int times = 0;
                for (size_t k = 0; k + 1 < wire.size(); ++k) {
                    Sequence segment;
                    segment.Points = {wire[k], wire[k + 1]};
                    const double dot =
                        way * ((wire[k + 1].X - wire[k].X) * (b.X - a.X) + (wire[k + 1].Y - wire[k].Y) * (b.Y - a.Y));
                    if (dot > 0 && OnOutline(segment, middle) && OnOutline(segment, a) && OnOutline(segment, b)) {
                        ++times;
                        alongOutline[k] = 1;
                    }
                }
                const bool onTravelEdge = a.X == Zone.TravelMargin && b.X == Zone.TravelMargin;
                if (onTravelEdge) {
                    EXPECT_GE(times, 1) << "outline " << o + 1 << ", edge " << e + 1;
                } else {
                    EXPECT_EQ(times, 1) << "outline " << o + 1 << ", edge " << e + 1;
                }
            }
        }
        // Every other move stays out of every piece's material, but for one
        // slit (cut there and back) from a piece's start to each inner outline.
        std::vector<int> slits(layout.Outlines.size(), 0);
        for (size_t k = 0; k + 1 < wire.size(); ++k) {
            if (alongOutline[k]) continue;
            const SequencePoint& a = wire[k];
            const SequencePoint& b = wire[k + 1];
            int inside = -1;
            constexpr int Samples = 400;
            for (int i = 1; i < Samples && inside < 0; ++i) {
                const double t = static_cast<double>(i) / Samples;
                const SequencePoint at = MakePoint(static_cast<float>(a.X + t * (b.X - a.X)), static_cast<float>(a.Y + t * (b.Y - a.Y)));
                bool onAnOutline = false;
                for (const Sequence& s : layout.Outlines) onAnOutline = onAnOutline || OnOutline(s, at);
                if (!onAnOutline) inside = MaterialAt(pieces, layout.Outlines, PointOf(at));
            }
            if (inside < 0) continue;
            const Piece& piece = pieces[static_cast<size_t>(inside)];
            const SequencePoint& start = layout.Outlines[piece.Outer].Points.front();
            bool slit = false;
            for (size_t inner : piece.Inner) {
                const Sequence& s = layout.Outlines[inner];
                if ((Same(a, start) && OnOutline(s, b)) || (Same(b, start) && OnOutline(s, a))) {
                    ++slits[inner];
                    slit = true;
                }
            }
            EXPECT_TRUE(slit) << "the move from (" << a.X << ", " << a.Y << ") to (" << b.X << ", " << b.Y
                              << ") runs through piece " << inside + 1;
        }
        for (const Piece& piece : pieces)
            for (size_t inner : piece.Inner) EXPECT_EQ(slits[inner], 2) << "outline " << inner + 1 << ": in and out once";

        // Where the project's own order keeps out of the pieces, the links are no longer.
        const Project drawn = ProjectOf(layout, PieceLinks::AsDrawn);
        const PathPlan asDrawn = PlanPath(drawn, 5000.0f, Zone);
        bool holes = false;
        for (const Piece& piece : pieces) holes = holes || !piece.Inner.empty();
        if (layout.DrawnCrossesNothing) {
            EXPECT_TRUE(asDrawn.Crossings.empty());
        }
        if (asDrawn.Crossings.empty() && !holes) {
            EXPECT_LE(Length(wire), Length(WireOf(asDrawn)) + 1e-3);
        }
    }
}

TEST(LinksAroundPieces, MovesThatRunThroughAPieceAreNamed) {
    struct Case {
        const char* Name;
        std::vector<Sequence> Outlines;
        PieceLinks Links;
        int Entry;
        std::vector<std::array<int, 3>> Expected;  // from, to, crosses
    };
    const Case cases[] = {
        {"as drawn, the move to the next piece runs back through the first",
         {Square(40, 60, 30), Square(100, 60, 30)}, PieceLinks::AsDrawn, 1, {{1, 2, 1}}},
        {"as drawn, the entry from the left runs through the piece cut second",
         {Square(150, 60, 30), Square(40, 60, 30)}, PieceLinks::AsDrawn, 0, {{1, 2, 2}, {0, 1, 2}}},
        {"as drawn, leaving a counter runs through its own letter",
         {LetterO(40, 60, 40, 8)[0], LetterO(40, 60, 40, 8)[1], Square(120, 130, 20)}, PieceLinks::AsDrawn, 1,
         {{1, 2, 1}}},
        {"around the pieces, nothing", {Square(150, 60, 30), Square(40, 60, 30)}, PieceLinks::Around, 0, {}},
        {"a single piece, as drawn: nothing", {Square(100, 60, 30)}, PieceLinks::AsDrawn, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Layout layout{c.Name, c.Outlines, c.Entry, 1};
        const PathPlan plan = PlanPath(ProjectOf(layout, c.Links), 5000.0f, Zone);
        std::vector<std::array<int, 3>> found;
        for (const LinkCrossing& x : plan.Crossings) {
            found.push_back({x.From, x.To, x.Crosses});
            EXPECT_GE(x.Leg.size(), 2u);
        }
        EXPECT_EQ(found, c.Expected);
    }
}

TEST(LinksAroundPieces, AsDrawnKeepsTheProjectOrderAndStraightJoins) {
    Layout layout = Layouts()[1];
    const Project project = ProjectOf(layout, PieceLinks::AsDrawn);
    const PathPlan plan = PlanPath(project, 5000.0f, Zone);
    CutPath joined;
    AssemblageSequencesPourDecoupe(project, 5000.0f, joined);
    ClipToTravel(joined.Path, Zone);
    ASSERT_EQ(plan.Cut.Path.Points.size(), joined.Path.Points.size());
    for (size_t k = 0; k < joined.Path.Points.size(); ++k) EXPECT_TRUE(Same(plan.Cut.Path.Points[k], joined.Path.Points[k]));
    EXPECT_FALSE(plan.Crossings.empty());  // each square's move to the next runs back through it
}

TEST(LinksAroundPieces, PiecesAreOuterOutlinesWithTheOutlinesInside) {
    std::vector<Sequence> outlines = LetterB(20, 20, 40, 60);  // outer, two counters
    outlines.push_back(Square(120, 20, 60));                    // a frame
    outlines.push_back(Square(130, 30, 40));                    // its hole
    outlines.push_back(Square(140, 40, 20));                    // an island in the hole
    const std::vector<Piece> pieces = FindPieces(outlines);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].Outer, 0u);
    EXPECT_EQ(pieces[0].Inner, (std::vector<size_t>{1, 2}));
    EXPECT_EQ(pieces[1].Outer, 3u);
    EXPECT_EQ(pieces[1].Inner, (std::vector<size_t>{4}));
    EXPECT_EQ(pieces[2].Outer, 5u);
    EXPECT_TRUE(pieces[2].Inner.empty());
}

TEST(LinksAroundPieces, OrderIsNearestFirstThenUntangled) {
    // Pieces on a line, drawn shuffled: the short order visits them left to right.
    const std::vector<PlanePoint> starts = {{50, 0}, {10, 0}, {40, 0}, {20, 0}, {30, 0}};
    const EndCost fromLeft = [](PlanePoint p) { return p.X; };
    const EndCost toRight = [](PlanePoint p) { return 100 - p.X; };
    EXPECT_EQ(OrderPieces(starts, starts, fromLeft, toRight), (std::vector<size_t>{1, 3, 4, 2, 0}));
    // Nearest first alone would leave a long way back; exchanging two links removes it.
    const std::vector<PlanePoint> zigzag = {{0, 0}, {10, 1}, {11, -1}, {20, 0}, {1, 0.5}};
    const std::vector<size_t> order = OrderPieces(zigzag, zigzag, [](PlanePoint p) { return std::hypot(p.X, p.Y); },
                                                  [](PlanePoint p) { return std::hypot(p.X - 21, p.Y); });
    std::vector<size_t> identity = {0, 1, 2, 3, 4};
    EXPECT_LE(OrderLength(order, zigzag, zigzag, [](PlanePoint p) { return std::hypot(p.X, p.Y); },
                          [](PlanePoint p) { return std::hypot(p.X - 21, p.Y); }),
              OrderLength({0, 4, 1, 2, 3}, zigzag, zigzag, [](PlanePoint p) { return std::hypot(p.X, p.Y); },
                          [](PlanePoint p) { return std::hypot(p.X - 21, p.Y); }) + 1e-9);
    EXPECT_EQ(order.front(), 0u);
    EXPECT_EQ(order.back(), 3u);
}

TEST(LinksAroundPieces, TheEntryOrExitIsBentAroundAPieceInItsWay) {
    // In from the left and out to the left, with a wall in front of the
    // second piece: whichever comes first, one of the two moves must go round it.
    Layout layout{"", {Closed({{40, 110}, {40, 20}, {60, 20}, {60, 200}, {40, 200}}), Square(150, 60, 30)}, 0, 0};
    const PathPlan plan = PlanPath(ProjectOf(layout, PieceLinks::Around), 5000.0f, Zone);
    EXPECT_TRUE(plan.Crossings.empty());
    EXPECT_GT(plan.Cut.Entry.Points.size() + plan.Cut.Exit.Points.size(), 6u);
    // Its ends and its fixed route stay: the start point, then down at X = 0.
    EXPECT_EQ(plan.Cut.Entry.Points.front().X, 0.0f);
    EXPECT_EQ(plan.Cut.Entry.Points.front().Y, Zone.TravelY);
    EXPECT_EQ(plan.Cut.Exit.Points.back().X, 0.0f);
    // As drawn, the link leaves the wall through it and the exit runs back
    // through it: both are named.
    const PathPlan drawn = PlanPath(ProjectOf(layout, PieceLinks::AsDrawn), 5000.0f, Zone);
    std::vector<std::array<int, 3>> found;
    for (const LinkCrossing& x : drawn.Crossings) found.push_back({x.From, x.To, x.Crosses});
    EXPECT_EQ(found, (std::vector<std::array<int, 3>>{{1, 2, 1}, {2, 0, 1}}));
}

TEST(LinksAroundPieces, TheOffsetPathsEntryKeepsOutOfThePieces) {
    Layout layout = Layouts()[3];
    Project project = ProjectOf(layout, PieceLinks::Around);
    project.WireOffset = 0.5f;
    PathPlan plan = PlanPath(project, 5000.0f, Zone);
    const OffsetPlan offset = PlanOffset(plan.Cut, 0.5f, project, Zone);
    EXPECT_FALSE(offset.FellBack());
    ASSERT_GE(plan.Cut.OffsetEntry.Points.size(), 3u);
    EXPECT_EQ(plan.Cut.OffsetEntry.Points.back().X, plan.Cut.OffsetPath.Points.front().X);
}

// The kerf is a positive offset, to the right of the wire's way. Around the
// pieces an "O" comes out at its drawn size whichever way its two outlines
// were drawn: the wire runs a kerf outside the outer outline and a kerf
// inside the counter. As drawn, the way is the file's, and so is the side.
TEST(LinksAroundPieces, APositiveOffsetKeepsEveryPieceAndHoleAtItsSize) {
    const float kerf = 0.5f;
    auto reversed = [](Sequence s) {
        std::reverse(s.Points.begin(), s.Points.end());
        return s;
    };
    const std::vector<Sequence> o = LetterO(20, 20, 100, 30);  // outer 20..120, counter 50..90
    const struct {
        const char* name;
        std::vector<Sequence> outlines;
    } cases[] = {
        {"both as made", o},
        {"both the other way", {reversed(o[0]), reversed(o[1])}},
        {"the counter the other way", {o[0], reversed(o[1])}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        project.ProjectSequences = c.outlines;
        project.BlockWidth = 200;
        project.BlockHeight = 150;
        project.Links = PieceLinks::Around;
        PathPlan plan = PlanPath(project, 5000.0f, Zone);
        ASSERT_FALSE(plan.Cut.Path.Points.empty());
        ASSERT_FALSE(PlanOffset(plan.Cut, kerf, project, Zone).FellBack());
        // The shifted path's corners beside the outlines' corners: a kerf
        // outward from the outer outline's, inward from the counter's.
        const struct {
            float x, y;  // an outline's corner
            float dx, dy;  // which way away from the foam
        } corners[] = {{120, 20, 1, -1}, {120, 120, 1, 1}, {20, 20, -1, -1},
                       {50, 50, 1, 1},   {90, 50, -1, 1},  {90, 90, -1, -1}, {50, 90, 1, -1}};
        for (const auto& corner : corners) {
            int found = 0;
            for (const SequencePoint& p : plan.Cut.OffsetPath.Points) {
                if (std::hypot(p.X - corner.x, p.Y - corner.y) > 2) continue;
                ++found;
                EXPECT_NEAR(p.X, corner.x + corner.dx * kerf, 1e-3) << corner.x << ", " << corner.y;
                EXPECT_NEAR(p.Y, corner.y + corner.dy * kerf, 1e-3) << corner.x << ", " << corner.y;
            }
            EXPECT_GE(found, 1) << corner.x << ", " << corner.y;
        }
    }
}

} // namespace
} // namespace plz
