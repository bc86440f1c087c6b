// Glyph outlines from the font engine into profiles: the size from the cap
// height, Y turned upwards, curves flattened, every outline closed, and the
// shape every loaded profile has.
#include <gtest/gtest.h>

#include <limits>

#include "core/Messages.h"
#include "library/TextOutlines.h"

namespace plz {
namespace {

OutlineStep Move(double x, double y) { return {OutlineStep::Move, {{x, y}}}; }
OutlineStep Line(double x, double y) { return {OutlineStep::Line, {{x, y}}}; }
OutlineStep Cubic(Point2 a, Point2 b, Point2 end) { return {OutlineStep::Cubic, {a, b, end}}; }

// A letter "O" of a square font, 700 units tall on the baseline: an outer
// square and its hole, the hole drawn with curves and left open by its font.
std::vector<OutlineStep> SquareO() {
    return {Move(0, 0),       Line(500, 0),     Line(500, -700), Line(0, -700), Line(0, 0),
            Move(100, -100),  Cubic({100, -300}, {100, -500}, {100, -600}), Line(400, -600),
            Line(400, -100)};
}

TEST(TextOutlines, SizeFromCapHeightWithTheBaselineAtZero) {
    const ProfilesRead read = TextOutlineProfiles(SquareO(), 700.0, 50.0, 5000.0f);
    ASSERT_TRUE(read.Ok()) << read.Detail;
    ASSERT_EQ(read.Profiles.size(), 2u);
    const Sequence& outer = read.Profiles[0];
    EXPECT_FLOAT_EQ(outer.MinX, 0.0f);
    EXPECT_FLOAT_EQ(outer.MaxX, 500.0f * 50 / 700);
    EXPECT_FLOAT_EQ(outer.MinY, 0.0f);  // Y upwards: the letter stands on the baseline
    EXPECT_FLOAT_EQ(outer.MaxY, 50.0f);
    for (const Sequence& s : read.Profiles) {
        ASSERT_GE(s.Points.size(), 4u);
        EXPECT_TRUE(s.IsClosed());  // the open hole closed too
        // Closed profiles start at their leftmost point, as a loaded one does.
        EXPECT_FLOAT_EQ(s.Points[0].X, s.MinX);
    }
    EXPECT_FLOAT_EQ(read.Profiles[1].MinY, 100.0f * 50 / 700);
    EXPECT_FLOAT_EQ(read.Profiles[1].MaxY, 600.0f * 50 / 700);
}

TEST(TextOutlines, NothingToCutOrNoSizeFails) {
    struct Case {
        const char* Name;
        std::vector<OutlineStep> Steps;
        double CapHeight, Height;
    };
    const Case cases[] = {
        {"blanks only: no outline", {}, 700, 50},
        {"moves only", {Move(0, 0), Move(10, 10)}, 700, 50},
        {"a height of zero", SquareO(), 700, 0},
        {"a negative height", SquareO(), 700, -5},
        {"a font without capitals' height", SquareO(), 0, 50},
        {"an endless height", SquareO(), 700, std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        const ProfilesRead read = TextOutlineProfiles(c.Steps, c.CapHeight, c.Height, 5000.0f);
        EXPECT_EQ(read.Message, Msg::ReadFailed) << c.Name;
        EXPECT_FALSE(read.Detail.empty()) << c.Name;
        EXPECT_TRUE(read.Profiles.empty()) << c.Name;
    }
}

} // namespace
} // namespace plz
