// Where a panel's section comes from (typed digits, an airfoil file, another
// drawing), the NACA sections the library is given, and its small drawings.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "core/Messages.h"
#include "editor/PanelSections.h"

namespace plz {
namespace {

// Passes typed text to ReadPanelSection and checks that it gives one outline or the right message.
// Text is taken as NACA digits, with or without the prefix, or else as the path of an airfoil
// file. AddNacaToLibrary writes such a section to a file, which is read back through
// ReadPanelSection and also drawn small by AirfoilThumbnail. Files are made in temporary folders,
// and a message of 0 means success.
TEST(PanelSectionSource, TypedDigitsOrANacaNameGiveTheSameAirfoil) {
    for (const char* typed : {"2412", " 2412 ", "naca:2412", "NACA:2412"}) {
        SCOPED_TRACE(typed);
        const SectionRead read = ReadPanelSection(typed);
        ASSERT_TRUE(read.Ok()) << read.Message;
        EXPECT_EQ(read.Section.Source, "naca:2412");
        EXPECT_TRUE(read.Section.Airfoil);
        ASSERT_EQ(read.Section.Outlines.size(), 1u);
        EXPECT_GT(read.Section.Outlines[0].PointCount(), 20);
    }
}

TEST(PanelSectionSource, RefusesWhatNamesNoSection) {
    test::TempFolder folder;
    test::WriteBytes(folder.File("broken.dat"), "not an airfoil\nx y\n");
    // These points read well and close, but the shape is no airfoil, which sets this case apart
    // from a file that cannot be read.
    test::WriteBytes(folder.File("square.dat"), "a square\n0 0\n1 0\n1 1\n0 1\n0 0\n");
    // Bare digits of the wrong length are reported as unknown digits, not as a missing file, while
    // empty text counts as a failed read.
    const struct {
        std::string Typed;
        int Message;
    } cases[] = {
        {"12", Msg::NacaUnknownDigits},
        {"naca:99999", Msg::NacaUnknownDigits},
        {"naca:123", Msg::NacaUnknownDigits},
        {folder.File("square.dat"), Msg::PanelSectionNotAirfoil},
        {"", Msg::ReadFailed},
        {folder.File("missing.dat"), Msg::ReadFailed},
        {folder.File("broken.dat"), Msg::ReadFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        const SectionRead read = ReadPanelSection(c.Typed);
        EXPECT_FALSE(read.Ok());
        EXPECT_EQ(read.Message, c.Message);
        // Even square.dat, whose points can be read, must leave no outline behind.
        EXPECT_TRUE(read.Section.Outlines.empty());
    }
}

TEST(PanelSectionSource, AnAirfoilFileIsBroughtToUnitChordAsItRuns) {
    test::TempFolder folder;
    const std::string path = folder.File("wide.dat");
    // The chord runs from x 1 to 3, so x becomes (x - 1) / 2 and y is halved: 3 goes to 1, 1 goes
    // to 0, and a height of 0.2 becomes 0.1.
    test::WriteBytes(path, "WIDE\n3.0 0.0\n2.0 0.2\n1.0 0.0\n2.0 -0.2\n3.0 0.0\n");
    const SectionRead read = ReadPanelSection(path);
    ASSERT_TRUE(read.Ok());
    EXPECT_TRUE(read.Section.Airfoil);
    EXPECT_EQ(read.Section.Source, path);
    const Sequence& s = read.Section.Outlines.at(0);
    // The repeated closing point is kept, so five points stay five.
    ASSERT_EQ(s.PointCount(), 5);
    EXPECT_FLOAT_EQ(s.Points[0].X, 1.0f);  // the trailing edge first, as the file has it
    EXPECT_FLOAT_EQ(s.Points[2].X, 0.0f);
    EXPECT_FLOAT_EQ(s.Points[1].Y, 0.1f);
}

TEST(NacaLibrary, WritesTheSectionIntoTheProfilesFolderWhereThereIsOne) {
    for (const bool profiles : {true, false}) {
        SCOPED_TRACE(profiles ? "with Profils" : "without");
        test::TempFolder library;
        if (profiles) std::filesystem::create_directory(library.File("Profils"));
        const LibraryWrite written = AddNacaToLibrary(library.Path(), "0012");
        ASSERT_EQ(written.Message, 0);
        // The file name is the same in both rounds; only the folder depends on whether Profils
        // exists.
        EXPECT_EQ(written.Path, profiles ? library.File("Profils/NACA 0012.dat") : library.File("NACA 0012.dat"));
        // What was written reads back as the same airfoil.
        const SectionRead back = ReadPanelSection(written.Path);
        const SectionRead naca = ReadPanelSection("0012");
        ASSERT_TRUE(back.Ok());
        // The loop below indexes both outlines with one counter, so unequal counts must stop the
        // test here.
        ASSERT_EQ(back.Section.Outlines[0].PointCount(), naca.Section.Outlines[0].PointCount());
        // P counts from 1, unlike Points, so the last index is the point count itself.
        for (int k = 1; k <= naca.Section.Outlines[0].PointCount(); ++k) {
            // The tolerance leaves room for coordinates rounded on their way through the file.
            EXPECT_NEAR(back.Section.Outlines[0].P(k).X, naca.Section.Outlines[0].P(k).X, 2e-6);
            EXPECT_NEAR(back.Section.Outlines[0].P(k).Y, naca.Section.Outlines[0].P(k).Y, 2e-6);
        }
    }
}

TEST(NacaLibrary, UnknownDigitsOrAMissingFolderWriteNothing) {
    test::TempFolder library;
    const LibraryWrite unknown = AddNacaToLibrary(library.Path(), "123");
    EXPECT_EQ(unknown.Message, Msg::NacaUnknownDigits);
    EXPECT_TRUE(std::filesystem::is_empty(library.Path()));
    // The digits are valid here, so the failure comes from the folder, which was never created.
    const LibraryWrite nowhere = AddNacaToLibrary(library.File("gone"), "2412");
    EXPECT_EQ(nowhere.Message, Msg::LibraryFileNotWritten);
    EXPECT_TRUE(nowhere.Path.empty());
}

TEST(AirfoilThumbnail, FitsTheAirfoilInsideThePictureChordAcross) {
    test::TempFolder library;
    const LibraryWrite written = AddNacaToLibrary(library.Path(), "2412");
    ASSERT_EQ(written.Message, 0);
    const auto points = AirfoilThumbnail(written.Path, 40, 16);
    // An empty result would pass the loop below without a single check, so it has to stop the test
    // here.
    ASSERT_GT(points.size(), 20u);
    // Both start values lie outside 0 to 40, so the first point replaces them.
    float minX = 99, maxX = -99;
    for (const auto& [x, y] : points) {
        EXPECT_GE(x, 0.0f);
        EXPECT_LE(x, 40.0f);
        EXPECT_GE(y, 0.0f);
        EXPECT_LE(y, 16.0f);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
    }
    // The chord takes 38 of the 40 across and sets the scale: a 12 % thick section is then about
    // 4.6 high, well within 16.
    EXPECT_NEAR(maxX - minX, 38.0f, 0.01f);
    // A file that is not there gives an empty list, so a caller has to expect no points.
    EXPECT_TRUE(AirfoilThumbnail(library.File("none.dat"), 40, 16).empty());
}

} // namespace
} // namespace plz
