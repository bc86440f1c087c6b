// The command line finds the window's settings file without the toolkit: the
// facts it reads from the system are the ones the toolkit gives the window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <filesystem>
#include <optional>
#include <string>

#include "TestSupport.h"
#include "settings/ProgramFolder.h"
#include "ui/QtProgramFolder.h"

namespace plz {
namespace {

// The toolkit's names and the environment as the test sets them, put back after.
class ToolkitSetting {
public:
    // The initialisers run before the body, so the old names and variables are saved before the
    // body sets the program's own names.
    ToolkitSetting()
        : organisation_(QCoreApplication::organizationName()), application_(QCoreApplication::applicationName()),
          data_(Save("XDG_DATA_HOME")), home_(Save("HOME")) {
        QCoreApplication::setOrganizationName(OrganisationName);
        QCoreApplication::setApplicationName(ApplicationName);
    }
    // A variable that was not set at the start is removed again, not left behind as an empty one.
    ~ToolkitSetting() {
        QCoreApplication::setOrganizationName(organisation_);
        QCoreApplication::setApplicationName(application_);
        Put("XDG_DATA_HOME", data_);
        Put("HOME", home_);
    }
    static void Put(const char* name, const std::optional<QByteArray>& value) {
        if (value) qputenv(name, *value);
        else qunsetenv(name);
    }

private:
    // qgetenv gives an empty array both for an unset variable and for an empty one; the optional
    // keeps the two apart, which the test needs because it tries both.
    static std::optional<QByteArray> Save(const char* name) {
        return qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
    }
    QString organisation_, application_;
    std::optional<QByteArray> data_, home_;
};

TEST(ProgramFolderFacts, TheCommandLineReadsWhatTheToolkitGivesTheWindow) {
    // It needs a name: an unnamed temporary would be destroyed at the end of this statement and
    // put the environment back before the test had used it.
    const ToolkitSetting restore;
    test::TempFolder folder;
    const std::string beside = QCoreApplication::applicationDirPath().toStdString();
    // The same folder under a second path, to check that both readers treat a symbolic link alike.
    std::filesystem::create_directory_symlink(beside, folder.File("link"));
    const struct {
        std::optional<QByteArray> xdgDataHome, home;
    } environments[] = {
        {std::nullopt, QByteArray("/home/ana")},
        {std::nullopt, QByteArray("/home/ana/")},
        {std::nullopt, QByteArray("/home//ana/./x/..")},
        {QByteArray(""), QByteArray("/home/ana")},
        {QByteArray("/srv/data"), QByteArray("/home/ana")},
        {QByteArray("/srv/data/"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    // Installed where the test program is (directly and through a link), elsewhere, nowhere.
    const std::string installedFolders[] = {beside, folder.File("link"), "/usr/bin", folder.File("none"), ""};
    // Each of the 7 environments is tried with each of the 5 folders, 35 comparisons in all. The
    // variables are set for the whole process, so both readers see the same values.
    for (const auto& e : environments) {
        ToolkitSetting::Put("XDG_DATA_HOME", e.xdgDataHome);
        ToolkitSetting::Put("HOME", e.home);
        for (const std::string& installed : installedFolders) {
            // Writes "unset" for a missing variable, so that a failure can be told from one with
            // an empty value.
            SCOPED_TRACE("XDG_DATA_HOME " + std::string(e.xdgDataHome ? e.xdgDataHome->constData() : "unset") +
                         ", HOME " + std::string(e.home ? e.home->constData() : "unset") + ", installed in " + installed);
            const ProgramFolderFacts toolkit = ui::QtProgramFolderFacts(QString::fromStdString(installed));
            const ProgramFolderFacts system = ReadProgramFolderFacts(installed);
            // The facts are compared one by one before the folder chosen from them, so a failure
            // shows which fact differs and not just that the choice does.
            EXPECT_EQ(system.ExecutableFolder, toolkit.ExecutableFolder);
            EXPECT_EQ(system.ExecutableFolderWritable, toolkit.ExecutableFolderWritable);
            EXPECT_EQ(system.InstalledFolder, toolkit.InstalledFolder);
            EXPECT_EQ(system.UserDataFolder, toolkit.UserDataFolder);
            EXPECT_EQ(ChooseProgramFolder(system), ChooseProgramFolder(toolkit));
        }
    }
}

} // namespace
} // namespace plz
