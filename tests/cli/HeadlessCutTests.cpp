/*
 * Tests command-line parsing and a cut carried out without a window. The parsing tests pass
 * argument lists to ParseCutArguments and read back its Error, Settings and Extra, where an empty
 * Error means success. The last test builds a HeadlessCut from settings, checks Valid, then calls
 * Plan and Run in that order and inspects the session's outcome and the messages recorded.
 */
#include <gtest/gtest.h>

#include "CutArguments.h"
#include "HeadlessCut.h"
#include "core/Messages.h"
#include "cutting/CutTestSupport.h"

namespace plz {
namespace {

TEST(CutArgumentsTest, OptionsAndTheirErrors) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    const Case cases[] = {
        {{"a.plz"}, true},
        {{"a.plz", "--heat", "70", "--speed", "2,5", "--entry", "1", "--exit", "0"}, true},
        {{"a.plz", "--offset", "-0.55", "--mode", "Expert"}, true},
        {{"a.plz", "--offset", "-0.55"}, false},  // no such Normal button
        {{"a.plz", "--heat", "0"}, false},
        {{"a.plz", "--speed", "7"}, false},
        {{"a.plz", "--entry", "3"}, false},
        {{"a.plz", "--mode", "expert"}, false},
        {{"a.plz", "--heat"}, false},
        {{"a.plz", "--colour", "red"}, false},
        {{"--heat", "70"}, false},
        {{"a.plz", "b.plz"}, false},
    };
    for (const Case& c : cases) {
        const CutArguments parsed = ParseCutArguments(c.args, {}, "/nonexistent.ini");
        // The last argument labels a failure, so each case needs at least one argument; back() on
        // an empty vector is undefined.
        EXPECT_EQ(parsed.Error.empty(), c.ok) << c.args.back() << ": " << parsed.Error;
    }
    // An option named in the second parameter is accepted and its value lands in Extra as the
    // pair's second member.
    const CutArguments parsed =
        ParseCutArguments({"a.plz", "--speed", "2,5", "--then", "abandon"}, {"--then"}, "/nonexistent.ini");
    EXPECT_EQ(parsed.Settings.Speed, 2.5f);
    ASSERT_EQ(parsed.Extra.size(), 1u);
    EXPECT_EQ(parsed.Extra[0].second, "abandon");
}

TEST(CutArgumentsTest, MaterialComesFromTheSettingsFileAndIsOverridden) {
    test::TempFolder folder;
    const std::string ini = folder.File("Plenzor_Software.ini");
    test::WriteBytes(ini, "[Matiere_Depron]\r\nChauffeDecoupe=58\r\nVitesseDecoupe=2.5\r\n");
    CutArguments parsed = ParseCutArguments({"a.plz", "--material", "Depron"}, {}, ini);
    ASSERT_TRUE(parsed.Error.empty()) << parsed.Error;
    EXPECT_EQ(parsed.Settings.Heat, 58.0f);
    EXPECT_EQ(parsed.Settings.Speed, 2.5f);
    // The explicit heat wins over the material's 58, giving 61.
    parsed = ParseCutArguments({"a.plz", "--material", "Depron", "--heat", "61"}, {}, ini);
    EXPECT_EQ(parsed.Settings.Heat, 61.0f);
    EXPECT_FALSE(ParseCutArguments({"a.plz", "--material", "Balsa"}, {}, ini).Error.empty());
    // Three parses, one of them failing, must leave the settings file byte for byte as written.
    EXPECT_EQ(test::ReadBytes(ini), "[Matiere_Depron]\r\nChauffeDecoupe=58\r\nVitesseDecoupe=2.5\r\n");
}

TEST(HeadlessCutTest, PlansAndRunsAnAirfoilToItsEnd) {
    CutSettings settings;
    settings.Offset = -0.5f;
    HeadlessCut cut(settings, test::FrenchLabel);
    ASSERT_TRUE(cut.Valid());
    Project project;
    project.BlockWidth = 280.0f;
    project.BlockHeight = 200.0f;
    project.ProjectSequences = {test::AirfoilProfile("cutting/e387.dat", 250.0f, 15.0f, 80.0f)};
    ASSERT_TRUE(cut.Plan(project));
    EXPECT_FALSE(cut.Session->OffsetIsZero());
    // Two wire points come before the offset path, so index 2 must coincide with its first point.
    EXPECT_EQ(cut.Session->Cut.Wire.Points[2].X, cut.Session->Cut.OffsetPath.Points[0].X);
    cut.Run();
    EXPECT_EQ(cut.Session->Outcome, CutOutcome::Completed);
    // Its entry from the left runs through the airfoil to its trailing edge: the plan says so.
    EXPECT_EQ(cut.Person.Messages, (std::vector<int>{Msg::LinksCrossPieces, Msg::Initialising, Msg::EndOfCut}));

    CutSettings trondal;
    trondal.Machine = "Trondal";  // no calibration
    HeadlessCut unknown(trondal, test::FrenchLabel);
    EXPECT_FALSE(unknown.Valid());
}

} // namespace
} // namespace plz
