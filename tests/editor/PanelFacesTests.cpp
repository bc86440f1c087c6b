// A wing panel's faces: matched point for point, at their chords, the tip
// swept, raised and turned about its pivot, the spar slots in both, the
// placement last; and every value that stops a panel, with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "Panels.h"
#include "TestSupport.h"
#include "core/Messages.h"
#include "editor/PanelFaces.h"
#include "library/Naca.h"
#include "library/ProfileLoading.h"

namespace plz {
namespace {

constexpr double Degree = std::numbers::pi / 180.0;

// An airfoil face measured as the panel is defined: the trailing edge the
// middle of its ends, the leading edge the point farthest from it.
struct Frame {
    // Chord is the distance from leading to trailing edge. A positive Angle means that the
    // trailing edge is the higher one.
    double LeX = 0, LeY = 0, Chord = 0, Angle = 0;  // angle of LE -> TE, degrees
    std::vector<double> Fractions;                  // each point's along the chord line
};
// Works from the points alone, so it can check a face that was swept, raised and turned. The
// outline must start and end at its trailing edge and have a chord greater than zero, since the
// results are divided by it.
Frame Measure(const Sequence& s) {
    // An open trailing edge has its first and last points apart; their middle stands for it. On a
    // closed one both are the same point.
    const double tx = (s.Points.front().X + s.Points.back().X) / 2.0;
    const double ty = (s.Points.front().Y + s.Points.back().Y) / 2.0;
    Frame f;
    // Below any distance, so that the first point is always taken. On a tie the earlier point
    // stays.
    double far = -1;
    for (const SequencePoint& p : s.Points) {
        const double d = std::hypot(p.X - tx, p.Y - ty);
        if (d > far) {
            far = d;
            f.LeX = p.X;
            f.LeY = p.Y;
        }
    }
    f.Chord = far;
    // The unit vector from leading to trailing edge, on which the points are projected below.
    const double ux = (tx - f.LeX) / far, uy = (ty - f.LeY) / far;
    f.Angle = std::atan2(uy, ux) / Degree;
    // The projection on the chord line over the chord: 0 at the leading edge and 1 at the trailing
    // edge. With a level 150 mm chord from the origin, a point at x = 45 gives 0.3.
    for (const SequencePoint& p : s.Points) f.Fractions.push_back(((p.X - f.LeX) * ux + (p.Y - f.LeY) * uy) / far);
    return f;
}

TEST(PanelFaces, ExampleFacesAreMatchedAtTheSameChordFractions) {
    const PanelFaces faces = BuildPanelFaces(test::ExamplePanel());
    ASSERT_TRUE(faces.Ok()) << faces.Message << " " << faces.Detail;
    ASSERT_EQ(faces.Root.size(), 1u);
    ASSERT_EQ(faces.Tip.size(), 1u);
    // 80 points on each surface with the leading edge shared: 159 points, the leading edge at
    // index 79.
    ASSERT_EQ(faces.Root[0].Points.size(), 2u * 80u - 1u);
    ASSERT_EQ(faces.Tip[0].Points.size(), faces.Root[0].Points.size());
    // Each face is measured in its own frame, so the fractions can be compared although the tip is
    // smaller, swept and turned.
    const Frame root = Measure(faces.Root[0]), tip = Measure(faces.Tip[0]);
    for (size_t k = 0; k < root.Fractions.size(); ++k)
        EXPECT_NEAR(root.Fractions[k], tip.Fractions[k], 1e-4) << "point " << k;
    // Cosine spaced: dense at the edges, sparse mid-chord, on both surfaces.
    const size_t le = 79;
    EXPECT_NEAR(root.Fractions[le], 0.0, 1e-6);
    // Even spacing would put the points 1/79 = 0.0127 of the chord apart and miss both limits.
    // Cosine spacing starts with a step of about 0.0004 and reaches about 0.02 mid-chord.
    EXPECT_LT(root.Fractions[le + 1], 0.001);
    EXPECT_GT(root.Fractions[le + 40] - root.Fractions[le + 39], 0.015);
    // From the trailing edge along the lower surface, round the nose, back over the top.
    EXPECT_LT(faces.Root[0].Points[le / 2].Y, 40.0f);
    // Index 79 + 39 = 118 lies as far past the nose as index 39 lies before it, one on each
    // surface; the height of 40 parts them.
    EXPECT_GT(faces.Root[0].Points[le + le / 2].Y, 40.0f);
}

// The four values that place the tip against the root: Washout in degrees, Pivot as a fraction of
// the tip chord from its leading edge.
struct PlanformCase {
    const char* Name;
    float Sweep, Raise, Washout, Pivot;
};

class PanelPlanform : public ::testing::TestWithParam<PlanformCase> {};

TEST_P(PanelPlanform, ChordsSweepRaiseAndWashout) {
    const PlanformCase& c = GetParam();
    WingPanel panel = test::ExamplePanel();
    // The default placement leaves the faces where they are built, so the root's leading edge is
    // at the origin and its chord line is level.
    panel.Placement = {};
    panel.Sweep = c.Sweep;
    panel.Raise = c.Raise;
    panel.WashoutDegrees = c.Washout;
    panel.Pivot = c.Pivot;
    const PanelFaces faces = BuildPanelFaces(panel);
    ASSERT_TRUE(faces.Ok()) << faces.Detail;
    const Frame root = Measure(faces.Root[0]), tip = Measure(faces.Tip[0]);
    EXPECT_NEAR(root.LeX, 0.0, 1e-3);
    EXPECT_NEAR(root.LeY, 0.0, 1e-3);
    EXPECT_NEAR(root.Chord, 250.0, 1e-3);
    EXPECT_NEAR(root.Angle, 0.0, 1e-3);
    // The chord must stay 150 whatever the washout, as the tip is turned and not sheared.
    EXPECT_NEAR(tip.Chord, 150.0, 1e-3);
    // Nose down by the washout, about the pivot on the swept, raised chord
    // line: the leading edge lower, the chord rising from it to the trailing edge.
    EXPECT_NEAR(tip.Angle, c.Washout, 1e-3);
    // The pivot lies arm behind the leading edge and stays put while the tip turns. In the first
    // case arm = 0.25 * 150 = 37.5 and the turn is 2 degrees, so the leading edge goes from (40,
    // 0) to about (40.02, -1.31).
    const double arm = c.Pivot * 150.0, turn = c.Washout * Degree;
    EXPECT_NEAR(tip.LeX, c.Sweep + arm - arm * std::cos(turn), 2e-3);
    EXPECT_NEAR(tip.LeY, c.Raise - arm * std::sin(turn), 2e-3);
}

// With the pivot at 0 the arm vanishes and the leading edge stays at the sweep; at 1 the arm is
// the whole 150 mm, and 5 degrees lower the leading edge by about 13.07. WashIn turns the nose up.
// The names become parts of test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Panels, PanelPlanform,
                         ::testing::Values(PlanformCase{"Example", 40, 0, 2, 0.25f},
                                           PlanformCase{"Straight", 0, 0, 0, 0.25f},
                                           PlanformCase{"Raised", 40, 12, 2, 0.25f},
                                           PlanformCase{"WashIn", -10, 5, -3, 0.25f},
                                           PlanformCase{"AboutTheTrailingEdge", 40, 0, 5, 1.0f},
                                           PlanformCase{"AboutTheLeadingEdge", 40, 0, 5, 0.0f}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PanelFaces, PlacementMovesTurnsAndMirrorsBothFacesAlike) {
    WingPanel panel = test::ExamplePanel();
    panel.Placement = {};
    // Built without a placement first, as the reference from which the placed points are worked
    // out.
    const PanelFaces plain = BuildPanelFaces(panel);
    // A quarter turn and a mirror, then a move.
    panel.Placement = {0.0, -1.0, -1.0, 0.0, 300.0, 250.0};
    const PanelFaces placed = BuildPanelFaces(panel);
    ASSERT_TRUE(plain.Ok() && placed.Ok());
    for (const auto& [from, to] : {std::pair{&plain.Root[0], &placed.Root[0]}, std::pair{&plain.Tip[0], &placed.Tip[0]}}) {
        ASSERT_EQ(from->Points.size(), to->Points.size());
        for (size_t k = 0; k < from->Points.size(); ++k) {
            // With A = D = 0 and B = C = -1, x becomes 300 - y and y becomes 250 - x. The point
            // (10, 20) goes to (280, 240).
            EXPECT_NEAR(to->Points[k].X, 300.0 - from->Points[k].Y, 1e-3);
            EXPECT_NEAR(to->Points[k].Y, 250.0 - from->Points[k].X, 1e-3);
        }
        // The box has to be taken after the placement: x is now 300 - y, so the smallest x comes
        // from the largest y of the plain face.
        EXPECT_NEAR(to->MinX, 300.0f - from->MaxY, 1e-3);
        EXPECT_NEAR(to->MaxY, 250.0f - from->MinX, 1e-3);
    }
}

TEST(PanelFaces, AnAirfoilReadFromItsDatFileIsMatchedLikeTheSection) {
    // A DAT as the library loads it: at 100 mm, the other way round, a closed
    // one from its leftmost point, with another number of points. The faces
    // do not depend on how the section came.
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        WingPanel panel = test::ExamplePanel();
        NacaOptions options;
        options.ClosedTrailingEdge = closed;
        // The reference section is made before the number of points is changed, so the DAT version
        // below has other points on the same airfoil.
        panel.Root.Outlines = {*NacaSection("2412", options)};
        options.PointsPerSurface = 101;
        Sequence dat = *NacaSection("2412", options);
        // Sets the last point exactly on the first, so that the outline counts as closed. The
        // bounds are recomputed next because a point has changed.
        if (closed) dat.Points.back() = dat.Points.front();
        RecomputeBounds(dat);
        ASSERT_TRUE(ScaleDatProfile(dat));
        CloseAndReverse(dat);
        // The copy differs from panel in the root outline alone, so any difference in the faces
        // comes from how the airfoil was read.
        WingPanel read = panel;
        read.Root.Outlines = {dat};
        const PanelFaces fromDat = BuildPanelFaces(read);
        const PanelFaces fromSection = BuildPanelFaces(panel);
        ASSERT_TRUE(fromDat.Ok()) << fromDat.Detail;
        ASSERT_EQ(fromDat.Root[0].Points.size(), fromSection.Root[0].Points.size());
        for (size_t k = 0; k < fromDat.Root[0].Points.size(); ++k) {
            // Both faces are interpolated through different points of the same curve, so they
            // agree within 0.02 mm on the 250 mm chord but not exactly.
            EXPECT_NEAR(fromDat.Root[0].Points[k].X, fromSection.Root[0].Points[k].X, 0.02) << k;
            EXPECT_NEAR(fromDat.Root[0].Points[k].Y, fromSection.Root[0].Points[k].Y, 0.02) << k;
        }
    }
}

TEST(PanelFaces, SquareRootAndCircularTipKeepEveryCornerAndTheirLengthFractions) {
    const WingPanel panel = test::SquareCirclePanel();
    const PanelFaces faces = BuildPanelFaces(panel);
    ASSERT_TRUE(faces.Ok()) << faces.Detail;
    ASSERT_EQ(faces.Root.size(), 1u);
    const Sequence& root = faces.Root[0];
    const Sequence& tip = faces.Tip[0];
    // Root and tip need the same count, as point k of one is cut together with point k of the
    // other. In a closed outline the last point repeats the first.
    ASSERT_EQ(root.Points.size(), 80u);
    ASSERT_EQ(tip.Points.size(), 80u);
    EXPECT_TRUE(root.IsClosed());
    EXPECT_TRUE(tip.IsClosed());
    // The square at 120 mm, its left edge's middle on the local origin, then placed at (30, 100).
    EXPECT_NEAR(root.Width, 120.0f, 1e-3);
    // The middle of the left edge is at (30, 100) and the side is 120, so the square runs from 30
    // to 150 in x and from 40 to 160 in y.
    EXPECT_NEAR(root.MinX, 30.0f, 1e-3);
    EXPECT_NEAR(root.MinY, 40.0f, 1e-3);
    // Points spread evenly over the length could pass a corner by and cut it off, so each of the
    // four must be a point of the face itself.
    for (const auto& [x, y] : {std::pair{30.0f, 40.0f}, {150.0f, 40.0f}, {150.0f, 160.0f}, {30.0f, 160.0f}}) {
        bool found = false;
        for (const SequencePoint& p : root.Points) found = found || (std::fabs(p.X - x) < 1e-3 && std::fabs(p.Y - y) < 1e-3);
        EXPECT_TRUE(found) << "corner " << x << ", " << y;
    }
    // Every tip point on the 80 mm circle, centred on the chord line.
    for (const SequencePoint& p : tip.Points) EXPECT_NEAR(std::hypot(p.X - 70.0f, p.Y - 100.0f), 40.0, 0.05);
    // Point k of each at the same fraction of its length, both from their start the same way round.
    auto fractions = [](const Sequence& s) {
        // Starts with a single 0 for the first point; each further entry adds the length of one
        // edge.
        std::vector<double> f(1, 0.0);
        for (size_t k = 1; k < s.Points.size(); ++k)
            f.push_back(f.back() + std::hypot(s.Points[k].X - s.Points[k - 1].X, s.Points[k].Y - s.Points[k - 1].Y));
        // The divisor is the last entry, which is itself divided last and becomes 1. The loop has
        // to run forwards, or the others would be divided by 1.
        for (double& v : f) v /= f.back();
        return f;
    };
    const std::vector<double> a = fractions(root), b = fractions(tip);
    for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], 0.01) << k;
    auto area = [](const Sequence& s) {
        // Twice the signed area, positive when the outline runs anticlockwise. No closing term is
        // needed, since the last point repeats the first.
        double sum = 0;
        for (size_t k = 0; k + 1 < s.Points.size(); ++k)
            sum += s.Points[k].X * s.Points[k + 1].Y - s.Points[k + 1].X * s.Points[k].Y;
        return sum;
    };
    // A positive product means that both run the same way round. Opposite directions would pair
    // points across the outline and cross the wire.
    EXPECT_GT(area(root) * area(tip), 0.0);

    // A circle drawn the other way round, from another point, still pairs with the square.
    WingPanel turned = panel;
    Sequence circle = test::Circle(0.0f, 0.0f, 10.0f);
    ReversePoints(circle);
    // The closing point is left out of the rotation, or the doubled point would end up inside the
    // outline. The next line closes the circle again at its new start.
    std::rotate(circle.Points.begin(), circle.Points.begin() + 20, circle.Points.end() - 1);
    circle.Points.back() = circle.Points.front();
    turned.Tip.Outlines = {circle};
    const PanelFaces again = BuildPanelFaces(turned);
    ASSERT_TRUE(again.Ok());
    for (size_t k = 0; k < tip.Points.size(); ++k) {
        // The builder has to choose the direction and the start of the tip itself; the face must
        // come out as with the circle drawn the usual way.
        EXPECT_NEAR(again.Tip[0].Points[k].X, tip.Points[k].X, 0.05) << k;
        EXPECT_NEAR(again.Tip[0].Points[k].Y, tip.Points[k].Y, 0.05) << k;
    }
}

TEST(PanelFaces, SparSlotsAreNotchedIntoBothFacesAtTheSameFraction) {
    WingPanel panel = test::ExamplePanel();
    panel.Placement = {};
    // Without sweep, washout and placement the chord lines lie along x from 0, so the walls of a
    // slot can be worked out from its fraction and width alone.
    panel.Sweep = 0.0f;
    panel.WashoutDegrees = 0.0f;
    // The first two slots share a fraction on opposite surfaces, to show that a notch on one side
    // leaves the other side its own.
    panel.Spars = {{0.3f, 6.0f, 5.0f, PanelSurface::Upper},
                   {0.3f, 8.0f, 4.0f, PanelSurface::Lower},
                   {0.65f, 4.0f, 3.0f, PanelSurface::Upper}};
    const PanelFaces faces = BuildPanelFaces(panel);
    ASSERT_TRUE(faces.Ok()) << faces.Detail;
    const Sequence& root = faces.Root[0];
    const Sequence& tip = faces.Tip[0];
    ASSERT_EQ(root.Points.size(), tip.Points.size());
    for (const SparSlot& slot : panel.Spars) {
        std::vector<size_t> corners[2];
        for (const auto& [face, chord] : {std::pair{&root, 250.0}, std::pair{&tip, 150.0}}) {
            // The fraction scales with the chord but the width stays in mm. For 0.3 and 6 mm the
            // walls are at 72 and 78 on the root and at 42 and 48 on the tip.
            const double a = slot.ChordFraction * chord - slot.Width / 2.0, b = a + slot.Width;
            const bool upper = slot.Surface == PanelSurface::Upper;
            // The four corners, one after the other along the face: down the
            // near wall, along the floor, up the far wall.
            std::vector<size_t> at;
            for (size_t k = 0; k < face->Points.size(); ++k) {
                const SequencePoint& p = face->Points[k];
                // The sign of y tells the surfaces apart, which needs slots that do not reach the
                // chord line. The tip is 13.5 mm thick at 30 %, 6.75 above the line, so a 5 mm
                // slot leaves its floor at 1.75.
                if ((std::fabs(p.X - a) < 1e-3 || std::fabs(p.X - b) < 1e-3) && (p.Y > 0.0f) == upper) at.push_back(k);
            }
            ASSERT_EQ(at.size(), 4u) << "chord " << chord << " slot at " << slot.ChordFraction;
            // Four indices in rising order with the last three above the first are neighbours, so
            // no other point lies between the corners.
            EXPECT_EQ(at[3], at[0] + 3);
            const SequencePoint& s0 = face->Points[at[0]];
            const SequencePoint& s1 = face->Points[at[1]];
            const SequencePoint& s2 = face->Points[at[2]];
            const SequencePoint& s3 = face->Points[at[3]];
            EXPECT_NEAR(std::fabs(s2.X - s1.X), slot.Width, 1e-3);
            // The floor is level and both walls are upright, here in the panel's own axes as
            // nothing is turned.
            EXPECT_FLOAT_EQ(s1.Y, s2.Y);
            EXPECT_FLOAT_EQ(s0.X, s1.X);
            EXPECT_FLOAT_EQ(s2.X, s3.X);
            // As deep as asked below (or above) the surface at the slot's middle.
            const double middle = (s0.Y + s3.Y) / 2.0;
            // The middle of the two wall tops lies a little off the curved surface, hence the
            // wider tolerance.
            EXPECT_NEAR(std::fabs(middle - s1.Y), slot.Depth, 0.05);
            corners[face == &root ? 0 : 1] = at;
        }
        // The same points of both faces: the wire runs from corner to corner.
        EXPECT_EQ(corners[0], corners[1]);
    }
}

// One way to spoil a good panel and the single problem it must raise. Change works on the panel in
// place, so a case may also replace it altogether.
struct ProblemCase {
    const char* Name;
    std::function<void(WingPanel&)> Change;
    PanelField Field;
    int Message;
    bool Builds;  // the faces can still be built (a value of the towers only)
};

// GoogleTest finds this by its name and arguments and prints the case by name; without it a struct
// like this is shown as raw bytes.
void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.Name; }

class PanelProblems : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(PanelProblems, AreNamedByFieldAndMessage) {
    const ProblemCase& c = GetParam();
    WingPanel panel = test::ExamplePanel();
    c.Change(panel);
    // The second argument is the distance between the towers, against which gap and span are held.
    const std::vector<PanelProblem> problems = CheckPanel(panel, 1000.0f);
    // The text is made only when the check fails. The list is then empty or has at least two
    // entries, so reading problems[1] stays in range.
    ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "none" : problems[1].Detail);
    EXPECT_EQ(problems[0].Field, c.Field);
    EXPECT_EQ(problems[0].Message, c.Message);
    EXPECT_FALSE(problems[0].Detail.empty());
    const PanelFaces faces = BuildPanelFaces(panel);
    // The builder is not given the tower distance, so a panel that is merely too wide for the
    // towers still builds.
    EXPECT_EQ(faces.Ok(), c.Builds);
    if (!c.Builds) {
        EXPECT_EQ(faces.Message, c.Message);
        // A refused build must give the same message and reason as the check and no outlines at
        // all.
        EXPECT_EQ(faces.Detail, problems[0].Detail);
        EXPECT_TRUE(faces.Root.empty());
    }
}

// Multiplies the heights and leaves the widths. Used with 8 below, it turns a section 9 % thick
// into one of 72 %. The bounds are copied as they were and not computed again.
Sequence Flattened(const Sequence& s, float height) {
    Sequence out = s;
    for (SequencePoint& p : out.Points) p.Y *= height;
    return out;
}

// Each case must raise exactly one problem. The slot at 0.02 with a width of 8 shows why both
// faces count: on the root it runs from 1 to 9 mm, on the 150 mm tip from -1 to 7, past the
// leading edge.
INSTANTIATE_TEST_SUITE_P(
    Values, PanelProblems,
    ::testing::Values(
        ProblemCase{"RootChordZero", [](WingPanel& p) { p.RootChord = 0.0f; }, PanelField::RootChord,
                    Msg::PanelChordNotPositive, false},
        ProblemCase{"TipChordNegative", [](WingPanel& p) { p.TipChord = -5.0f; }, PanelField::TipChord,
                    Msg::PanelChordNotPositive, false},
        ProblemCase{"TipChordNotANumber", [](WingPanel& p) { p.TipChord = NAN; }, PanelField::TipChord,
                    Msg::PanelValueNotNumber, false},
        ProblemCase{"SpanZero", [](WingPanel& p) { p.Span = 0.0f; }, PanelField::Span, Msg::PanelSpanNotPositive, false},
        ProblemCase{"SweepInfinite", [](WingPanel& p) { p.Sweep = INFINITY; }, PanelField::Sweep,
                    Msg::PanelValueNotNumber, false},
        ProblemCase{"GapNegative", [](WingPanel& p) { p.Gap = -1.0f; }, PanelField::Gap, Msg::PanelBeyondTowers, true},
        ProblemCase{"GapAndSpanBeyondTowers", [](WingPanel& p) { p.Gap = 401.0f; }, PanelField::Gap,
                    Msg::PanelBeyondTowers, true},
        ProblemCase{"SpanWiderThanTowers", [](WingPanel& p) { p.Span = 1001.0f; }, PanelField::Gap,
                    Msg::PanelBeyondTowers, true},
        ProblemCase{"TooFewPoints", [](WingPanel& p) { p.PointsPerSurface = 9; }, PanelField::Points,
                    Msg::PanelPointsOutOfRange, false},
        ProblemCase{"TooManyPoints", [](WingPanel& p) { p.PointsPerSurface = 2001; }, PanelField::Points,
                    Msg::PanelPointsOutOfRange, false},
        ProblemCase{"PivotBeyondTheTrailingEdge", [](WingPanel& p) { p.Pivot = 1.5f; }, PanelField::Pivot,
                    Msg::PanelPivotOutOfRange, false},
        ProblemCase{"WashoutTooLarge", [](WingPanel& p) { p.WashoutDegrees = -46.0f; }, PanelField::Washout,
                    Msg::PanelWashoutOutOfRange, false},
        ProblemCase{"FourthSpar", [](WingPanel& p) { p.Spars.assign(4, SparSlot{}); }, PanelField::Spars,
                    Msg::PanelTooManySpars, false},
        ProblemCase{"SlotWithoutDepth", [](WingPanel& p) { p.Spars = {{0.3f, 6.0f, 0.0f, PanelSurface::Upper}}; },
                    PanelField::Spars, Msg::PanelSlotSizeNotPositive, false},
        // 0009 at 150 mm is 13.5 mm thick at 30 %: 14 mm from the top goes through it.
        ProblemCase{"SlotDeeperThanTheTip", [](WingPanel& p) { p.Spars = {{0.3f, 6.0f, 14.0f, PanelSurface::Upper}}; },
                    PanelField::Spars, Msg::PanelSlotTooDeep, false},
        ProblemCase{"SlotPastTheLeadingEdge", [](WingPanel& p) { p.Spars = {{0.02f, 8.0f, 1.0f, PanelSurface::Lower}}; },
                    PanelField::Spars, Msg::PanelSlotOutsideChord, false},
        ProblemCase{"SlotPastTheTrailingEdge", [](WingPanel& p) { p.Spars = {{1.0f, 2.0f, 0.1f, PanelSurface::Upper}}; },
                    PanelField::Spars, Msg::PanelSlotOutsideChord, false},
        ProblemCase{"SlotsOverlap",
                    [](WingPanel& p) {
                        // On the root the slots run from 72 to 78 and from 77 to 83 and so share 1
                        // mm; on the tip they run from 42 to 48 and from 45 to 51.
                        p.Spars = {{0.3f, 6.0f, 3.0f, PanelSurface::Upper}, {0.32f, 6.0f, 3.0f, PanelSurface::Upper}};
                    },
                    PanelField::Spars, Msg::PanelSlotsOverlap, false},
        ProblemCase{"SlotsOnDrawings",
                    [](WingPanel& p) {
                        // The whole panel is replaced by one made from drawings; any slot on it is
                        // then the problem, even one with default values.
                        p = test::SquareCirclePanel();
                        p.Spars = {SparSlot{}};
                    },
                    PanelField::Spars, Msg::PanelSlotNeedsAirfoil, false},
        ProblemCase{"RootNotAnAirfoil", [](WingPanel& p) { p.Root.Outlines = {test::Circle(0, 0, 1)}; },
                    PanelField::RootSection, Msg::PanelSectionNotAirfoil, false},
        ProblemCase{"TipOfTwoOutlines", [](WingPanel& p) { p.Tip.Outlines.push_back(p.Tip.Outlines[0]); },
                    PanelField::TipSection, Msg::PanelSectionNotAirfoil, false},
        ProblemCase{"TipTooThick", [](WingPanel& p) { p.Tip.Outlines[0] = Flattened(p.Tip.Outlines[0], 8.0f); },
                    PanelField::TipSection, Msg::PanelSectionNotAirfoil, false},
        ProblemCase{"AirfoilAndDrawing",
                    [](WingPanel& p) {
                        // Turns the tip into a drawing while the root stays an airfoil. The two
                        // kinds are matched in different ways and cannot be paired.
                        p.Tip.Airfoil = false;
                        p.Tip.Outlines = {test::Circle(0, 0, 1)};
                    },
                    PanelField::TipSection, Msg::PanelSectionsUnmatched, false},
        ProblemCase{"OpenAndClosed",
                    [](WingPanel& p) {
                        p = test::SquareCirclePanel();
                        // Without its last point, which repeats the first, the circle is open,
                        // while the square of the root stays closed.
                        p.Tip.Outlines[0].Points.pop_back();
                    },
                    PanelField::TipSection, Msg::PanelSectionsUnmatched, false},
        ProblemCase{"NotAsManyOutlines",
                    [](WingPanel& p) {
                        p = test::SquareCirclePanel();
                        // Two outlines at the tip against one at the root leave the second without
                        // a partner.
                        p.Tip.Outlines.push_back(test::Circle(30, 0, 5));
                    },
                    PanelField::TipSection, Msg::PanelSectionsUnmatched, false},
        ProblemCase{"EmptyTipDrawing",
                    [](WingPanel& p) {
                        p = test::SquareCirclePanel();
                        // An empty section is reported as unmatched, since the root still has an
                        // outline.
                        p.Tip.Outlines.clear();
                    },
                    PanelField::TipSection, Msg::PanelSectionsUnmatched, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(PanelProblems, UnmatchedSectionsNameBoth) {
    WingPanel panel = test::SquareCirclePanel();
    panel.Tip.Outlines.push_back(test::Circle(30, 0, 5));
    const PanelFaces faces = BuildPanelFaces(panel);
    EXPECT_EQ(faces.Message, Msg::PanelSectionsUnmatched);
    // The reason has to name the source of both sections, as either of them may be the one to
    // change.
    EXPECT_NE(faces.Detail.find("square.dxf"), std::string::npos) << faces.Detail;
    EXPECT_NE(faces.Detail.find("circle.dxf"), std::string::npos) << faces.Detail;
}

TEST(PanelProblems, ProblemsComeInFieldOrderAndAUsablePanelHasNone) {
    EXPECT_TRUE(CheckPanel(test::ExamplePanel(), 1000.0f).empty());
    EXPECT_TRUE(CheckPanel(test::SquareCirclePanel(), 1000.0f).empty());
    WingPanel panel = test::ExamplePanel();
    // Four slots are one too many. They must give a single problem for the field, not one for each
    // slot.
    panel.Spars.assign(4, SparSlot{});
    panel.RootChord = 0.0f;
    // A span greater than zero is valid in itself; at 2000 it is beyond the towers' 1000, which is
    // reported under Gap and not under Span.
    panel.Span = 2000.0f;
    panel.Pivot = -0.1f;
    const std::vector<PanelProblem> problems = CheckPanel(panel, 1000.0f);
    std::vector<PanelField> fields;
    for (const PanelProblem& p : problems) fields.push_back(p.Field);
    // The values were spoiled in another order, slots first and pivot last, so this order must
    // come from the check itself.
    EXPECT_EQ(fields, (std::vector<PanelField>{PanelField::RootChord, PanelField::Pivot, PanelField::Gap,
                                                PanelField::Spars}));
}

} // namespace
} // namespace plz
