// Placing profiles: double-click, carry with the join rules, add-point box,
// fit and centring, block size entry.
#include <algorithm>
#include <cmath>
#include <random>

#include "EditorFixture.h"
#include "core/Labels.h"

namespace plz::test {
namespace {

using Placement = EditorTest;

TEST_F(Placement, DoubleClickedProfilesLineUpToTheRight) {
    DoubleClickPreview(Profile({{100, 100}, {140, 110}}));
    ASSERT_EQ(project().ProjectCount(), 1);
    EXPECT_FLOAT_EQ(list()[0].MinX, 5.0f);  // 3 mm inside the block's corner at (2, 0)
    EXPECT_FLOAT_EQ(list()[0].MinY, 3.0f);

    // 10 % of its own width right of the last one, first point at the last point's height.
    DoubleClickPreview(Profile({{0, 5}, {20, 0}}));
    ASSERT_EQ(project().ProjectCount(), 2);
    EXPECT_FLOAT_EQ(list()[1].MinX, 45.0f + 2.0f);
    EXPECT_FLOAT_EQ(list()[1].P(1).Y, 13.0f);

    // A single point goes a further TravelX / 20 = 15.2 mm to the right.
    DoubleClickPreview(Profile({{7, 7}}));
    ASSERT_EQ(project().ProjectCount(), 3);
    EXPECT_FLOAT_EQ(list()[2].P(1).X, 67.0f + 15.2f);
    EXPECT_FLOAT_EQ(list()[2].P(1).Y, 8.0f);
    EXPECT_EQ(list()[2].Selected, 0);
    EXPECT_EQ(editor.GetHistory().Index(), 4);  // start-up and three placements
}

TEST_F(Placement, DoubleClickInsertsACopyAfterEverySelectedProfile) {
    SetProject({Square(10, 10, 10, 1), Square(40, 10, 10), Square(70, 10, 10, 1)});
    DoubleClickPreview(Profile({{0, 0}, {10, 0}}));
    ASSERT_EQ(project().ProjectCount(), 5);
    // After profile 1: 10 % of its width right of it, at the height of its last point.
    EXPECT_EQ(list()[1].PointCount(), 2);
    EXPECT_FLOAT_EQ(list()[1].MinX, 21.0f);
    EXPECT_FLOAT_EQ(list()[1].P(1).Y, 10.0f);
    // The profiles after it are pushed along X so that they keep their own gap.
    EXPECT_FLOAT_EQ(list()[2].MinX, 32.0f);
    EXPECT_FLOAT_EQ(list()[3].MinX, 62.0f);
    EXPECT_FLOAT_EQ(list()[3].MinY, 10.0f);
    EXPECT_FLOAT_EQ(list()[4].MinX, 73.0f);
    EXPECT_EQ(list()[1].Selected, 0);
    EXPECT_EQ(list()[4].Selected, 0);
    EXPECT_EQ(project().SelectedCount, 2);
    EXPECT_EQ(editor.DropCode(), "BC");
}

TEST_F(Placement, TakenProfilesArriveAtTheSourceScale) {
    app.SourceScale = 2.0f;
    LoadPreview({Profile({{0, 0}, {10, 5}})});
    ASSERT_TRUE(editor.TakePreviewProfile(1));
    EXPECT_FLOAT_EQ(editor.TransferSequence().MaxX, 20.0f);
    EXPECT_FLOAT_EQ(editor.TransferSequence().MaxY, 10.0f);
    EXPECT_FALSE(editor.TakePreviewProfile(2));
}

struct JoinCase {
    const char* name;
    Sequence path;     // the project
    Sequence carried;  // the profile carried from the preview
    float dropX, dropY;
    const char* code;
    size_t placedAt;  // index of the new profile
    std::pair<float, float> firstPoint;
};

// A case prints as its name, so a test's listing names it instead of dumping its bytes.
void PrintTo(const JoinCase& c, std::ostream* out) { *out << c.name; }

class JoinRules : public EditorTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(JoinRules, DropJoinsTheNearestEnds) {
    const JoinCase& c = GetParam();
    SetProject({c.path});
    LoadPreview({c.carried});
    PointAtPreview(1);
    const Sequence& screen = app.PreviewScreenSequences[0];
    ASSERT_TRUE(editor.PreviewLeftPress((screen.MinX + screen.MaxX) / 2, (screen.MinY + screen.MaxY) / 2));
    editor.CarryOverView(c.dropX, c.dropY);
    EXPECT_EQ(editor.DropCode(), c.code);
    const auto joins = view.WithPen(Layer::Temporary, Rgb{255, 0, 255});
    ASSERT_EQ(joins.size(), 1u);  // the proposed join, in magenta
    editor.CarryDropOnView(c.dropX, c.dropY);
    ASSERT_EQ(project().ProjectCount(), 2);
    const Sequence& placed = list()[c.placedAt];
    EXPECT_FLOAT_EQ(placed.P(1).X, c.firstPoint.first);
    EXPECT_FLOAT_EQ(placed.P(1).Y, c.firstPoint.second);
    EXPECT_EQ(editor.Carrying(), CarrySource::None);
}

const Sequence OpenPath = Profile({{0, 0}, {100, 0}});
const Sequence ClosedPath = Square(0, 0, 100);
const Sequence Forward = Profile({{0, 0}, {10, 0}});
const Sequence Backward = Profile({{10, 0}, {0, 0}});
const Sequence Closed = Square(0, 0, 10);

INSTANTIATE_TEST_SUITE_P(
    Placement, JoinRules,
    ::testing::Values(JoinCase{"FirstNearEndAppends", OpenPath, Forward, 110, 0, "AD", 1, {105, 0}},
                      JoinCase{"LastNearEndAppendsReversed", OpenPath, Backward, 110, 0, "AC", 1, {105, 0}},
                      JoinCase{"LastNearStartGoesInFront", OpenPath, Forward, -10, 0, "BC", 0, {-15, 0}},
                      JoinCase{"FirstNearStartGoesInFrontReversed", OpenPath, Backward, -10, 0, "BD", 0, {-15, 0}},
                      JoinCase{"ClosedNearEndAppends", OpenPath, Closed, 110, 5, "AD", 1, {105, 0}},
                      JoinCase{"ClosedNearStartGoesInFront", OpenPath, Closed, -10, 5, "BC", 0, {-15, 0}},
                      JoinCase{"OpenOnClosedPathFirstNearer", ClosedPath, Backward, -10, 0, "AD", 1, {-5, 0}},
                      JoinCase{"OpenOnClosedPathLastNearer", ClosedPath, Forward, -10, 0, "BC", 0, {-15, 0}},
                      JoinCase{"ClosedOnClosedPath", ClosedPath, Closed, 200, 200, "BC", 0, {195, 195}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Placement, DropOnEmptyProjectCentresTheProfileOnThePointer) {
    LoadPreview({Profile({{0, 0}, {10, 4}})});
    PointAtPreview(1);
    ASSERT_TRUE(editor.PreviewLeftPress(200, 100));
    editor.CarryOverView(50, 60);
    EXPECT_TRUE(view.WithPen(Layer::Temporary, Rgb{255, 0, 255}).empty());
    editor.CarryDropOnView(50, 60);
    ASSERT_EQ(project().ProjectCount(), 1);
    EXPECT_FLOAT_EQ(list()[0].MinX, 45.0f);
    EXPECT_FLOAT_EQ(list()[0].MaxY, 62.0f);
}

TEST_F(Placement, AddPointLandsExactlyOnTheDropPoint) {
    SetProject({Profile({{0, 0}, {100, 0}})});
    editor.BeginAddPoint(12, 14);
    editor.CarryOverView(150, 60);
    editor.CarryDropOnView(150, 60);
    ASSERT_EQ(project().ProjectCount(), 2);
    EXPECT_EQ(list()[1].PointCount(), 1);  // nearer the end: appended
    EXPECT_FLOAT_EQ(list()[1].P(1).X, 150.0f);
    EXPECT_FLOAT_EQ(list()[1].P(1).Y, 60.0f);
}

TEST_F(Placement, DropBeforeAnyJoinWasProposedAppends) {
    SetProject({Profile({{0, 0}, {100, 0}})});
    editor.BeginAddPoint(12, 14);
    editor.CarryDropOnView(-50, 0);  // no move over the view, so no join was ever chosen
    ASSERT_EQ(project().ProjectCount(), 2);
    EXPECT_FLOAT_EQ(list()[1].P(1).X, -50.0f);
}

TEST_F(Placement, CarryEndingOutsideTheViewChangesNothing) {
    SetProject({Profile({{0, 0}, {100, 0}})});
    const int entries = editor.GetHistory().Index();
    editor.BeginAddPoint(12, 14);
    editor.CarryOverView(150, 60);
    editor.CarryCancel();
    EXPECT_EQ(project().ProjectCount(), 1);
    EXPECT_TRUE(view.Temporary().empty());
    EXPECT_EQ(editor.GetHistory().Index(), entries);
    EXPECT_EQ(editor.CarryDropOnView(150, 60), 0);  // a late drop has nothing to place
    EXPECT_EQ(project().ProjectCount(), 1);
}

TEST_F(Placement, FitToBlockScalesIntoTheBlocksInnerMargin) {
    SetProject({Profile({{10, 10}, {110, 60}})});  // 100 x 50 mm
    EXPECT_EQ(editor.SetFitOption(0, true), 0);
    // min((240 - 6) / 100, (210 - 6) / 50) = 2.34, the lower-left corner on the margin (2 + 3, 3)
    EXPECT_FLOAT_EQ(list()[0].MinX, 5.0f);
    EXPECT_FLOAT_EQ(list()[0].MinY, 3.0f);
    EXPECT_NEAR(list()[0].MaxX, 239.0f, 1e-4);
    EXPECT_NEAR(list()[0].MaxY, 120.0f, 1e-4);
    EXPECT_FLOAT_EQ(app.SourceScale, 2.34f);

    // The centring options move the fitted project into the middle of the block.
    editor.SetFitOption(1, true);
    editor.SetFitOption(2, true);
    EXPECT_NEAR((list()[0].MinX + list()[0].MaxX) / 2, 122.0f, 1e-3);  // 240 / 2 + margin 2
    EXPECT_NEAR((list()[0].MinY + list()[0].MaxY) / 2, 105.0f, 1e-3);

    // Switching fitting off resets the scale new profiles arrive at.
    editor.SetFitOption(0, false);
    EXPECT_FLOAT_EQ(app.SourceScale, 1.0f);
}

// The one-click fit brings what is placed into the 240 x 210 block (x from 2
// to 242, margins of 3 inside it): moved at its own size when it fits, scaled
// down to the room inside the margins when it does not, never scaled up.
struct FitOnceCase {
    const char* name;
    float x, y, w, h;               // the profile placed
    float minX, minY, width, height;  // where it ends and how large
};

class FitOnce : public EditorTest, public ::testing::WithParamInterface<FitOnceCase> {};

TEST_P(FitOnce, BringsTheProjectInsideTheBlock) {
    const FitOnceCase& c = GetParam();
    SetProject({Profile({{c.x, c.y}, {c.x + c.w, c.y + c.h * 0.4f}, {c.x + c.w * 0.5f, c.y + c.h}, {c.x, c.y}})});
    EXPECT_EQ(editor.FitToBlockOnce(), 0);
    const Sequence& s = list()[0];
    EXPECT_NEAR(s.MaxX - s.MinX, c.width, 1e-3);
    EXPECT_NEAR(s.MaxY - s.MinY, c.height, 1e-3);
    EXPECT_NEAR(s.MinX, c.minX, 1e-3);
    EXPECT_NEAR(s.MinY, c.minY, 1e-3);
    EXPECT_GE(s.MinX, 2.0f - 1e-3f);
    EXPECT_LE(s.MaxX, 242.0f + 1e-3f);
    EXPECT_GE(s.MinY, -1e-3f);
    EXPECT_LE(s.MaxY, 210.0f + 1e-3f);
    EXPECT_EQ(editor.ProjectStanding(), Editor::BlockStanding::Inside);
    // The shape is kept: its middle point is where the factor puts it.
    const float k = c.width / c.w;
    EXPECT_NEAR(s.P(3).X - s.MinX, k * c.w * 0.5f, 1e-3);
    EXPECT_FLOAT_EQ(app.SourceScale, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Placement, FitOnce,
    ::testing::Values(
        FitOnceCase{"a200mmChordInsideIsLeftAlone", 20, 50, 200, 24, 20, 50, 200, 24},
        FitOnceCase{"a200mmChordOverTheLeftEdgeMovesInAtItsSize", -30, 50, 200, 24, 5, 50, 200, 24},
        FitOnceCase{"aSmallProfileOnTheEdgesInsideIsLeftAlone", 2, 0, 30, 210, 2, 0, 30, 210},
        FitOnceCase{"overTheTopRightCornerMovesInAtItsSize", 200, 180, 100, 50, 139, 157, 100, 50},
        FitOnceCase{"whollyOutsideComesIntoTheNearestCorner", -500, 400, 40, 40, 5, 167, 40, 40},
        FitOnceCase{"tooWideIsScaledDownToTheRoomAcross", 10, 20, 300, 60, 5, 20, 234, 46.8f},
        FitOnceCase{"tooHighIsScaledDownToTheRoomUpAndDown", 100, -100, 50, 420, 100, 3, 50.0f * 204 / 420, 204},
        FitOnceCase{"tooLargeBothWaysTakesTheSmallerFactor", 0, 0, 480, 420, 5, 0, 480.0f * 204 / 420, 204},
        FitOnceCase{"aFlatLineTooWideIsScaledWithoutComplaint", 0, 50, 300, 0, 5, 50, 234, 0},
        FitOnceCase{"aBlockWideLineJustFitsAgainstTheEdges", -10, 50, 240, 0, 2, 50, 240, 0}),
    [](const ::testing::TestParamInfo<FitOnceCase>& info) { return std::string(info.param.name); });

TEST_F(Placement, FitOnceMovesTheSelectionOnlyAndKeepsItsArrangement) {
    SetProject({Square(-30, 10, 20, 1), Square(10, 40, 20, 1), Square(225, 10, 20)});
    EXPECT_EQ(editor.FitToBlockOnce(), 0);
    // The two selected squares move together, 35 mm to the right, at their size.
    EXPECT_FLOAT_EQ(list()[0].MinX, 5.0f);
    EXPECT_FLOAT_EQ(list()[0].MinY, 10.0f);
    EXPECT_FLOAT_EQ(list()[1].MinX, 45.0f);
    EXPECT_FLOAT_EQ(list()[1].MinY, 40.0f);
    EXPECT_FLOAT_EQ(list()[0].MaxX - list()[0].MinX, 20.0f);
    // The square left out of the selection stays where it was, still outside.
    EXPECT_FLOAT_EQ(list()[2].MinX, 225.0f);
    EXPECT_EQ(editor.ProjectStanding(), Editor::BlockStanding::Outside);
    // With nothing selected the whole project is brought in: 240 mm wide, it
    // fits against the block's edges.
    for (Sequence& s : list()) s.Selected = 0;
    project().SelectedCount = 0;
    editor.FitToBlockOnce();
    EXPECT_EQ(editor.ProjectStanding(), Editor::BlockStanding::Inside);
    EXPECT_FLOAT_EQ(list()[0].MinX, 2.0f);
    EXPECT_FLOAT_EQ(list()[2].MaxX, 242.0f);
    EXPECT_FLOAT_EQ(list()[2].MaxX - list()[2].MinX, 20.0f);
}

// Whatever its size and place, and whatever the block, the one-click fit
// leaves what is placed inside the block, keeps its size when it fits and
// otherwise makes it just small enough, keeping its proportions.
TEST_F(Placement, FitOnceNeverGrowsAndAlwaysEndsInside) {
    std::mt19937 random(27);
    std::uniform_real_distribution<float> position(-400.0f, 600.0f), size(0.0f, 500.0f), block(2.0f, 300.0f);
    for (int round = 0; round < 300; ++round) {
        project().BlockWidth = block(random);
        project().BlockHeight = std::min(block(random), 264.0f);
        const float x = position(random), y = position(random), w = size(random), h = round % 7 == 0 ? 0.0f : size(random);
        SetProject({Profile({{x, y}, {x + w, y + h * 0.3f}, {x + w * 0.6f, y + h}, {x, y}})});
        // A hundredth of a millimetre over is within rounding and still fits.
        const bool fits = w <= project().BlockWidth + 0.01f && h <= project().BlockHeight + 0.01f;
        ASSERT_EQ(editor.FitToBlockOnce(), 0);
        const Sequence& s = list()[0];
        const float width = s.MaxX - s.MinX, height = s.MaxY - s.MinY;
        SCOPED_TRACE(::testing::Message() << "round " << round << ": " << w << " x " << h << " at " << x << ", " << y
                                          << " in " << project().BlockWidth << " x " << project().BlockHeight);
        EXPECT_EQ(editor.ProjectStanding(), Editor::BlockStanding::Inside);
        EXPECT_LE(width, std::max(w, 0.0f) * (1.0f + 1e-5f) + 1e-4f);
        if (fits) {
            EXPECT_NEAR(width, w, 1e-3f * std::max(1.0f, w));
            EXPECT_NEAR(height, h, 1e-3f * std::max(1.0f, h));
        } else if (w > 0.0f) {
            // Proportions kept, and one side fills its room inside the margins.
            EXPECT_NEAR(height / width, h / w, 1e-3f * std::max(1.0f, h / w));
            const float roomX = project().BlockWidth > 6.0f ? project().BlockWidth - 6.0f : project().BlockWidth;
            const float roomY = project().BlockHeight > 6.0f ? project().BlockHeight - 6.0f : project().BlockHeight;
            EXPECT_TRUE(std::fabs(width - roomX) < 1e-2f || std::fabs(height - roomY) < 1e-2f) << width << " x " << height;
        }
    }
}

TEST_F(Placement, StandingTellsOutsideFromLarger) {
    const struct {
        Sequence profile;
        Editor::BlockStanding standing;
    } cases[] = {
        {Square(10, 10, 50), Editor::BlockStanding::Inside},
        {Square(230, 10, 50), Editor::BlockStanding::Outside},
        {Square(-400, -400, 50), Editor::BlockStanding::Outside},
        {Profile({{2, 10}, {242, 10}}), Editor::BlockStanding::Inside},
        {Profile({{2, 10}, {243, 10}}), Editor::BlockStanding::Larger},
        {Profile({{20, 0}, {20, 211}}), Editor::BlockStanding::Larger},
    };
    for (const auto& c : cases) {
        SetProject({c.profile});
        EXPECT_EQ(editor.ProjectStanding(), c.standing) << c.profile.MinX << " " << c.profile.MaxX;
    }
}

// Whatever its size, shape and place, a fitted project lies wholly inside the
// block and fills it along one side up to the margins.
TEST_F(Placement, FittedProjectsLieInsideTheBlock) {
    std::mt19937 random(15);
    // Blocks from the smallest accepted (2 mm, narrower than its two margins) to the largest.
    std::uniform_real_distribution<float> position(-400.0f, 600.0f), size(0.5f, 900.0f), block(2.0f, 300.0f);
    for (int round = 0; round < 200; ++round) {
        project().BlockWidth = block(random);
        project().BlockHeight = std::min(block(random), 264.0f);
        std::vector<Sequence> profiles;
        for (int k = 0; k < 1 + round % 3; ++k) {
            const float x = position(random), y = position(random), w = size(random), h = size(random);
            profiles.push_back(Profile({{x, y}, {x + w, y + h * 0.3f}, {x + w * 0.6f, y + h}, {x, y}}));
        }
        SetProject(std::move(profiles));
        editor.SetFitOption(0, false);
        editor.SetFitOption(1, round % 4 == 1);
        editor.SetFitOption(2, round % 4 == 2);
        ASSERT_EQ(editor.SetFitOption(0, true), 0);
        const float left = 2.0f, right = 2.0f + project().BlockWidth, top = project().BlockHeight;
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const Sequence& s : list())
            for (const SequencePoint& p : s.Points) {
                minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
                minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
            }
        SCOPED_TRACE(testing::Message() << "round " << round << ", block " << project().BlockWidth << " x " << top);
        const float tolerance = 1e-4f * std::max(right, top);
        EXPECT_GE(minX, left - tolerance);
        EXPECT_LE(maxX, right + tolerance);
        EXPECT_GE(minY, -tolerance);
        EXPECT_LE(maxY, top + tolerance);
        const float roomX = project().BlockWidth > 6.0f ? project().BlockWidth - 6.0f : project().BlockWidth;
        const float roomY = top > 6.0f ? top - 6.0f : top;
        const bool fillsWidth = std::abs((maxX - minX) - roomX) < 10 * tolerance;
        const bool fillsHeight = std::abs((maxY - minY) - roomY) < 10 * tolerance;
        EXPECT_TRUE(fillsWidth || fillsHeight);
    }
}

TEST_F(Placement, FitWithAFlatProjectIsRefusedWithMessage16) {
    SetProject({Profile({{10, 10}, {110, 10}})});
    EXPECT_EQ(editor.SetFitOption(0, true), 16);
    EXPECT_FLOAT_EQ(list()[0].MaxX, 110.0f);
    editor.SetFitOption(1, true);  // returns before centring, every time
    EXPECT_FLOAT_EQ(list()[0].MinX, 10.0f);
    EXPECT_EQ(DoubleClickPreview(Profile({{0, 0}, {5, 0}})), 16);
}

TEST_F(Placement, BlockSizeEntryChecksTheMachineLimits) {
    struct Case {
        int box;
        const char* text;
        bool accepted;
    } cases[] = {
        {1, "303", false}, {1, "302", true}, {0, "265", false}, {0, "264", true},
        {0, "1", false},   {0, "2", true},   {1, "abc", false}, {1, "12,", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const float before = c.box == 0 ? project().BlockHeight : project().BlockWidth;
        EXPECT_EQ(editor.EnterBlockSize(c.box, c.text), c.accepted);
        const float after = c.box == 0 ? project().BlockHeight : project().BlockWidth;
        EXPECT_EQ(editor.BlockBoxTexts().LimitAlarm[static_cast<size_t>(c.box)], !c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(after, before);
            EXPECT_EQ(editor.BlockBoxTexts().Text[static_cast<size_t>(c.box)], FormatNoDecimals(before));
        }
    }
    EXPECT_FLOAT_EQ(project().BlockWidth, 12.0f);
    EXPECT_FLOAT_EQ(project().BlockHeight, 2.0f);
    editor.EnterBlockSize(1, "999");
    editor.BlockBoxLostFocus(1);
    EXPECT_FALSE(editor.BlockBoxTexts().LimitAlarm[1]);
    EXPECT_EQ(editor.BlockBoxTexts().Text[1], "12");
    // Typing again ends the refusal of that box only.
    editor.EnterBlockSize(0, "999");
    editor.EnterBlockSize(1, "999");
    editor.BlockBoxEdited(1);
    EXPECT_TRUE(editor.BlockBoxTexts().LimitAlarm[0]);
    EXPECT_FALSE(editor.BlockBoxTexts().LimitAlarm[1]);
}

// Travel 304 x 266, margin 2: a block up to 264 high and 302 wide.
TEST_F(Placement, RefusedBlockSizeSaysWhyAndKeepsTheSize) {
    SetProject({Profile({{10, 10}, {110, 60}})});
    struct Case {
        int box;
        const char* text;
        int reason;
        const char* shown;  // the French text beside the boxes
    } cases[] = {
        {0, "-50", Lbl::BlockTooSmall, "Doit dépasser 1 mm"},
        {1, "-0,5", Lbl::BlockTooSmall, "Doit dépasser 1 mm"},
        {0, "0", Lbl::BlockTooSmall, "Doit dépasser 1 mm"},
        {1, "1", Lbl::BlockTooSmall, "Doit dépasser 1 mm"},
        {1, "99999", Lbl::BlockTooLarge, "Trop grand pour la machine"},
        {0, "265", Lbl::BlockTooLarge, "Trop grand pour la machine"},
        {1, "abc", Lbl::BlockNotANumber, "Ce n'est pas un nombre"},
        {0, "1-2", Lbl::BlockNotANumber, "Ce n'est pas un nombre"},
        {0, "-", Lbl::BlockNotANumber, "Ce n'est pas un nombre"},
        {1, "", Lbl::BlockNotANumber, "Ce n'est pas un nombre"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("box ") + std::to_string(c.box) + " \"" + c.text + "\"");
        const size_t box = static_cast<size_t>(c.box), other = 1 - box;
        const float height = project().BlockHeight, width = project().BlockWidth;
        const float right = list()[0].MaxX;
        const int entries = editor.GetHistory().Index();
        int message = -1;
        EXPECT_FALSE(editor.EnterBlockSize(c.box, c.text, &message));
        EXPECT_EQ(message, 0);  // no message box: the reason stands beside the boxes
        EXPECT_EQ(project().BlockHeight, height);
        EXPECT_EQ(project().BlockWidth, width);
        EXPECT_EQ(list()[0].MaxX, right);
        EXPECT_EQ(editor.GetHistory().Index(), entries);
        const BlockBoxes& boxes = editor.BlockBoxTexts();
        EXPECT_EQ(boxes.Text[box], FormatNoDecimals(c.box == 0 ? height : width));
        EXPECT_TRUE(boxes.LimitAlarm[box]);
        EXPECT_EQ(boxes.Refusal[box], c.reason);
        EXPECT_EQ(boxes.RefusalText[box], c.shown);
        EXPECT_EQ(boxes.RefusalText[box].find('\n'), std::string::npos);
        EXPECT_EQ(boxes.Refusal[other], 0);
        EXPECT_TRUE(boxes.RefusalText[other].empty());
        // Typing again in the box ends the refusal, as leaving the box does.
        editor.BlockBoxEdited(c.box);
        EXPECT_EQ(boxes.Refusal[box], 0);
        EXPECT_TRUE(boxes.RefusalText[box].empty());
        EXPECT_FALSE(boxes.LimitAlarm[box]);
    }
    // An accepted size ends a refusal shown for that box.
    ASSERT_FALSE(editor.EnterBlockSize(1, "-50"));
    editor.BlockBoxLostFocus(1);
    EXPECT_TRUE(editor.BlockBoxTexts().RefusalText[1].empty());
    ASSERT_FALSE(editor.EnterBlockSize(0, "-50"));
    ASSERT_TRUE(editor.EnterBlockSize(0, "150"));
    EXPECT_EQ(editor.BlockBoxTexts().Refusal[0], 0);
    EXPECT_TRUE(editor.BlockBoxTexts().RefusalText[0].empty());
    EXPECT_FLOAT_EQ(project().BlockHeight, 150.0f);
}

TEST_F(Placement, BlockRefusalUsesTheLanguageInUse) {
    editor.SetLabelLookup([](int number) { return "label " + std::to_string(number); });
    EXPECT_FALSE(editor.EnterBlockSize(1, "99999"));
    EXPECT_EQ(editor.BlockBoxTexts().RefusalText[1], "label " + std::to_string(Lbl::BlockTooLarge));
}

TEST_F(Placement, AcceptedBlockSizeRefitsAndZoomsOnTheBlock) {
    SetProject({Profile({{10, 10}, {110, 60}})});
    editor.SetFitOption(0, true);
    editor.SetZoomBloc(true);
    const int entries = editor.GetHistory().Index();
    ASSERT_TRUE(editor.EnterBlockSize(1, "120"));
    // min(114 / 234, 204 / 117): the width decides.
    EXPECT_NEAR(list()[0].MaxX - list()[0].MinX, 114.0f, 1e-3);
    EXPECT_EQ(editor.GetHistory().Index(), entries + 1);
    EXPECT_NEAR(editor.View().Window.Top - editor.View().Window.Height / 2, 105.0, 1e-3);
}

} // namespace
} // namespace plz::test
