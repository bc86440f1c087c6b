// The cut tab's offset and links: a new cut starts with the material's kerf,
// the offset chosen stays when the cut is asked for again and goes into the
// project, Expert mode takes a typed one, and the moves that run through a
// piece are drawn in red over the cut.
#include <gtest/gtest.h>

#include "CutTestSupport.h"
#include "core/Messages.h"
#include "library/ProjectFile.h"

namespace plz {
namespace {

using test::CutRig;

Sequence Square(float x, float y, float side) {
    Sequence s;
    for (auto [px, py] : {std::pair{x, y + side / 2}, {x, y}, {x + side, y}, {x + side, y + side}, {x, y + side},
                          {x, y + side / 2}})
        s.Points.push_back(MakePoint(px, py));
    RecomputeBounds(s);
    return s;
}

class CutOffsetTest : public ::testing::Test {
protected:
    CutOffsetTest() { rig.App.CurrentProject.ProjectSequences = {Square(60, 60, 40)}; }
    CutRig rig;
};

TEST_F(CutOffsetTest, ANewCutStartsWithTheMaterialsKerf) {
    rig.App.CutKerf = 0.8f;
    rig.Prepare();
    ASSERT_TRUE(rig.S().ValidationPanelVisible);
    EXPECT_FLOAT_EQ(rig.S().ChosenOffset(), 0.8f);
    EXPECT_EQ(rig.S().NormalOffsetIndex, 3);
    EXPECT_EQ(rig.S().NormalOffsetText(1), "\u22120.8 mm");
    EXPECT_EQ(rig.S().NormalOffsetText(2), "0 mm");
    EXPECT_EQ(rig.S().NormalOffsetText(3, ','), "+0,8 mm");
    // The wire is the offset one, drawn in orange.
    EXPECT_EQ(rig.S().Cut.Wire.Points[2].X, rig.S().Cut.OffsetPath.Points[0].X);
    EXPECT_NE(rig.S().Cut.OffsetPath.Points[0].X, rig.S().Cut.Path.Points[0].X);
    EXPECT_FALSE(rig.View.WithPen(cutcolours::Offset).empty());
    EXPECT_GT(rig.S().MotionSeconds, 0.0f);
    EXPECT_EQ(rig.App.CurrentProject.WireOffset, 0.8f);
}

TEST_F(CutOffsetTest, TheChosenOffsetStaysWhenTheCutIsAskedForAgainAndIsSaved) {
    rig.Prepare();
    EXPECT_TRUE(rig.S().OffsetIsZero());  // no kerf, no offset chosen yet
    rig.S().OffsetClicked(false, 1);
    EXPECT_FLOAT_EQ(rig.S().ChosenOffset(), -0.5f);
    const Sequence shifted = rig.S().Cut.OffsetPath;
    rig.S().AnnulerDecoupe();
    EXPECT_TRUE(rig.S().OffsetIsZero());  // the panel is gone
    rig.App.CutKerf = 1.2f;               // another material's kerf does not replace a choice
    rig.S().SelectTab(0);
    rig.S().SelectTab(1);
    rig.S().Decouper();
    EXPECT_FLOAT_EQ(rig.S().ChosenOffset(), -0.5f);
    EXPECT_EQ(rig.S().NormalOffsetIndex, 1);
    ASSERT_EQ(rig.S().Cut.OffsetPath.Points.size(), shifted.Points.size());
    EXPECT_EQ(rig.S().Cut.OffsetPath.Points[0].X, shifted.Points[0].X);
    EXPECT_NE(FormatProjectFile(rig.App.CurrentProject).find("DecalageFil=-0.500000\r\n"), std::string::npos);
    // Choosing no offset is a choice too.
    rig.S().OffsetClicked(false, 2);
    EXPECT_EQ(rig.App.CurrentProject.WireOffset, 0.0f);
}

TEST_F(CutOffsetTest, ExpertModeTakesATypedOffset) {
    rig.App.OperatingMode = "Expert";
    rig.Prepare();
    rig.S().OffsetTyped("0,35");
    EXPECT_FLOAT_EQ(rig.S().ChosenOffset(), 0.35f);
    EXPECT_EQ(rig.App.CurrentProject.WireOffset, 0.35f);
    EXPECT_FALSE(rig.S().OffsetIsZero());
    for (const char* refused : {"5", "-3.01", "x", ""}) {
        SCOPED_TRACE(refused);
        rig.Person.Messages.clear();
        rig.S().OffsetTyped(refused);
        EXPECT_EQ(rig.Person.Numbers(), std::vector<int>{Msg::OffsetOutOfRange});
        EXPECT_FLOAT_EQ(rig.S().ChosenOffset(), 0.35f);
    }
    // A button replaces the typed value.
    rig.S().OffsetClicked(true, 7);
    EXPECT_FLOAT_EQ(rig.S().ChosenOffset(), 0.55f);
    EXPECT_FALSE(rig.S().TypedOffset.has_value());
    // In Normal mode a typed offset shows on the outer buttons.
    rig.S().AnnulerDecoupe();
    rig.App.OperatingMode = "Normal";
    rig.App.CurrentProject.WireOffset = 0.35f;
    rig.S().Decouper();
    EXPECT_EQ(rig.S().NormalOffsetIndex, 3);
    EXPECT_FLOAT_EQ(rig.S().ChosenOffset(), 0.35f);
    EXPECT_EQ(rig.S().NormalOffsetText(3), "+0.35 mm");
}

TEST_F(CutOffsetTest, MovesThatRunThroughAPieceAreDrawnInRed) {
    // Entering from above, each square started at its left: the move from
    // the first to the second runs back through the first.
    rig.App.CurrentProject.ProjectSequences = {Square(40, 60, 30), Square(100, 60, 30)};
    rig.App.CurrentProject.EntryType = 1;
    rig.App.CurrentProject.ExitType = 1;
    auto wide = [&] {
        size_t n = 0;
        for (const auto& item : rig.View.WithPen(cutcolours::Crossing)) n += item.Width == 3;
        return n;
    };
    rig.S().SelectTab(1);
    ASSERT_EQ(rig.S().Crossings.size(), 1u);
    EXPECT_EQ(rig.S().Crossings[0].Crosses, 1);
    EXPECT_GT(wide(), 0u);
    EXPECT_TRUE(rig.Person.Numbers().empty());  // the view warns; no box
    rig.S().LinksClicked(PieceLinks::Around);
    EXPECT_TRUE(rig.S().Crossings.empty());
    EXPECT_EQ(wide(), 0u);
    // The entry choice re-plans the pieces' order and bends.
    rig.S().EntryExitClicked(0, 2);
    EXPECT_TRUE(rig.S().Crossings.empty());
    rig.S().LinksClicked(PieceLinks::AsDrawn);
    rig.S().EntryExitClicked(1, 1);
    EXPECT_EQ(rig.S().Crossings.size(), 1u);
}

} // namespace
} // namespace plz
