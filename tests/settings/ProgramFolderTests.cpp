// Where the settings file and the library live, and the facts that decide it
// as the command line reads them without the toolkit (tests/ui compares them
// with the toolkit's).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "TestSupport.h"
#include "settings/ProgramFolder.h"

namespace plz {
namespace {

TEST(ProgramFolder, InstalledProgramNeverWritesBesideItself) {
    const std::string data = "/home/ana/.local/share/Plenzor/Plenzor Software";
    const struct {
        const char* executable;
        bool writable;
        const char* installed;
        std::string expected;
    } cases[] = {
        {"/home/ana/plenzor/build", true, "/usr/bin", "/home/ana/plenzor/build"},  // a build tree or a copied folder
        {"/opt/plenzor", false, "/usr/bin", data},                                 // read-only copy
        {"/usr/bin", true, "/usr/bin", data},                                      // installed, started by root
        {"/usr/bin", false, "/usr/bin", data},                                     // installed, started by a user
        {"/usr/bin/", true, "/usr/bin", data},
        {"/usr/bin", true, "/usr/./bin/", data},
        {"/usr/bin2", true, "/usr/bin", "/usr/bin2"},  // a neighbour of the installed folder is not it
        {"/usr/bin", true, "", "/usr/bin"},            // no installed folder known
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseProgramFolder(c.executable, c.writable, c.installed, data), c.expected)
            << c.executable << " writable " << c.writable << " installed " << c.installed;
}

TEST(ProgramFolder, UserDataFolderAsTheToolkitNamesIt) {
    const struct {
        const char* xdgDataHome;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/srv/data", "/home/ana", "/srv/data/Plenzor/Plenzor Software"},
        {"", "/home/ana", "/home/ana/.local/share/Plenzor/Plenzor Software"},
        {"", "/home/ana/", "/home/ana/.local/share/Plenzor/Plenzor Software"},
        {"", "/home//ana/./work/..", "/home/ana/.local/share/Plenzor/Plenzor Software"},
        {"/srv/data/", "/home/ana", "/srv/data//Plenzor/Plenzor Software"},  // the variable is taken as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserDataFolderOf(c.xdgDataHome, c.home), c.expected) << c.xdgDataHome << " | " << c.home;
}

// Sets an environment variable for the life of the object (unset for nullopt).
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ProgramFolder, FactsReadFromTheSystem) {
    test::TempFolder folder;
    std::filesystem::create_directory(folder.File("bin"));
    std::filesystem::create_directory_symlink("bin", folder.File("link"));
    const std::string canonicalBin = std::filesystem::canonical(folder.File("bin")).string();
    {
        const ScopedVariable data("XDG_DATA_HOME", std::nullopt);
        const ScopedVariable home("HOME", folder.Path());
        // The installed folder is compared once links are resolved; one that is not there is none.
        EXPECT_EQ(ReadProgramFolderFacts(folder.File("link")).InstalledFolder, canonicalBin);
        EXPECT_EQ(ReadProgramFolderFacts(folder.File("none")).InstalledFolder, "");
        EXPECT_EQ(ReadProgramFolderFacts("").InstalledFolder, "");
        EXPECT_EQ(ReadProgramFolderFacts("").UserDataFolder, folder.Path() + "/.local/share/Plenzor/Plenzor Software");
    }
    const ScopedVariable data("XDG_DATA_HOME", folder.File("data"));
    const ProgramFolderFacts facts = ReadProgramFolderFacts("");
    EXPECT_EQ(facts.UserDataFolder, folder.File("data") + "/Plenzor/Plenzor Software");
    // This test program's own folder, where the build writes.
    EXPECT_TRUE(std::filesystem::is_regular_file(facts.ExecutableFolder + "/test_settings")) << facts.ExecutableFolder;
    EXPECT_TRUE(facts.ExecutableFolderWritable);
}

} // namespace
} // namespace plz
