// The starter library: found beside the build, copied into a new library
// folder without ever replacing a file the user already has, and every file
// of it is one the program can read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "core/Project.h"
#include "library/ProfileLoading.h"
#include "library/StarterLibrary.h"

namespace plz {
namespace {

namespace fs = std::filesystem;

TEST(StarterLibrary, CopiesEverythingButNeverOverAUsersFile) {
    test::TempFolder shipped, library;
    fs::create_directories(shipped.File("Profils"));
    fs::create_directories(shipped.File("Formes/Lettres"));
    test::WriteBytes(shipped.File("Profils/a.dat"), "A\n1 0\n0 0.1\n0 0\n1 0\n");
    test::WriteBytes(shipped.File("Formes/Lettres/b.plt"), "IN;PU0,0;PD400,0,400,400,0,0;");
    test::WriteBytes(shipped.File("Formes/c.plt"), "IN;PU0,0;PD400,0,0,400,0,0;");
    test::WriteBytes(shipped.File("SOURCES.md"), "where the files come from");
    fs::create_directories(shipped.File("LICENSES"));
    test::WriteBytes(shipped.File("LICENSES/Someone-MIT.txt"), "Permission is hereby granted");
    fs::create_directories(library.File("Formes"));
    test::WriteBytes(library.File("Formes/c.plt"), "the user's own drawing");

    const StarterCopy copy = CopyStarterLibrary(shipped.Path(), library.Path());
    EXPECT_EQ(copy.Copied, 2);
    EXPECT_EQ(copy.Kept, 1);
    EXPECT_TRUE(copy.Failed.empty());
    EXPECT_EQ(test::ReadBytes(library.File("Profils/a.dat")), "A\n1 0\n0 0.1\n0 0\n1 0\n");
    EXPECT_TRUE(fs::exists(library.File("Formes/Lettres/b.plt")));
    EXPECT_EQ(test::ReadBytes(library.File("Formes/c.plt")), "the user's own drawing");
    EXPECT_FALSE(fs::exists(library.File("SOURCES.md")));
    EXPECT_FALSE(fs::exists(library.File("LICENSES")));

    // A second copy finds everything in place and changes nothing.
    const StarterCopy again = CopyStarterLibrary(shipped.Path(), library.Path());
    EXPECT_EQ(again.Copied, 0);
    EXPECT_EQ(again.Kept, 3);
}

TEST(StarterLibrary, AMissingStarterFolderCopiesNothing) {
    test::TempFolder library;
    const StarterCopy copy = CopyStarterLibrary(library.File("nowhere"), library.Path());
    EXPECT_EQ(copy.Copied, 0);
    EXPECT_TRUE(copy.Failed.empty());
}

// Every shipped file loads into the preview with at least one profile, and
// the library offers a few dozen of them in each of its kinds.
TEST(StarterLibrary, EveryShippedFileLoads) {
    const std::string folder = FindStarterLibrary("");
    ASSERT_FALSE(folder.empty());
    int airfoils = 0, shapes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() ||
            IsStarterLibraryNotice(entry.path().lexically_relative(folder).string()))
            continue;
        SCOPED_TRACE(entry.path().string());
        AppState state;
        state.SimplifyDivisor = 5000.0f;
        const LoadResult loaded = LoadPreview(state, entry.path().string());
        EXPECT_TRUE(loaded.Ok()) << loaded.Detail;
        EXPECT_FALSE(loaded.Incomplete);
        EXPECT_FALSE(state.PreviewSequences.empty());
        (entry.path().extension() == ".dat" ? airfoils : shapes)++;
    }
    EXPECT_GE(airfoils, 20);
    EXPECT_GE(shapes, 15);
}

// Each file taken from another project under a licence that asks for its
// text to go with every copy is named in one of the texts in LICENSES.
TEST(StarterLibrary, EveryFileFromAnotherProjectHasItsLicenceText) {
    const std::string folder = FindStarterLibrary("");
    ASSERT_FALSE(folder.empty());
    const std::string sources = test::ReadBytes(folder + "/SOURCES.md");
    std::string notices;
    for (const auto& entry : fs::directory_iterator(fs::path(folder) / "LICENSES"))
        notices += test::ReadBytes(entry.path().string());
    // The files SOURCES.md lists under MIT, Apache-2.0 or NASA Open Source Agreement.
    for (const char* file : {"e387.dat", "s1223.dat", "sd7037.dat", "mh32.dat", "rg15.dat", "ag25.dat", "e231.dat",
                             "mg05.dat", "RL1PY1.dat", "HN-801.dat", "clarky_Lednicer.dat", "forms.dxf",
                             "1_polylines.dxf", "circlesellipsesarcs.dxf", "issue21.dxf", "space-shuttle.plt",
                             "hp.plt"}) {
        SCOPED_TRACE(file);
        EXPECT_NE(sources.find(file), std::string::npos);
        EXPECT_NE(notices.find(file), std::string::npos);
    }
}

TEST(StarterLibrary, OnlyTheNotesAreKeptOutOfTheCopy) {
    const struct {
        const char* path;
        bool notice;
    } cases[] = {{"SOURCES.md", true},       {"LICENSES", true},       {"LICENSES/ezdxf-MIT.txt", true},
                 {"./LICENSES/x.txt", true}, {"Profils/e387.dat", false}, {"Formes/LICENSES", false},
                 {"Formes/SOURCES.md", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(IsStarterLibraryNotice(c.path), c.notice) << c.path;
}

} // namespace
} // namespace plz
