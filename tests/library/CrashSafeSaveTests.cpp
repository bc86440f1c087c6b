// Saving never leaves a half-written file: the settings file, project files
// and DXF exports are written beside the target and renamed over it. Each
// saver is interrupted in the ways a real save is: a write that fails part of
// the way (a full disk, here a file size limit), a folder the program may not
// write to, a file marked read-only, and the program killed in the middle.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "core/Project.h"
#include "library/ProfileFiles.h"
#include "library/ProjectFile.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"

namespace plz {
namespace {

namespace fs = std::filesystem;

// One way the program saves a file. Version v of the content is about
// 200 KB * v, so a save of version 2 or more runs past a small size limit.
struct Saver {
    const char* Name;
    const char* FileName;
    std::function<bool(const std::string& path, int version)> Save;
};

std::string LongValue(int version) { return std::string(200000 * static_cast<size_t>(version), 'a' + version); }

Project ProjectOfVersion(int version) {
    Project project;
    project.BlockWidth = 1000.0f;
    project.BlockHeight = 500.0f;
    Sequence s;
    for (int k = 0; k < 5000 * version; ++k) {
        SequencePoint p;
        p.X = static_cast<float>(k) * 0.5f;
        p.Y = static_cast<float>(version);
        s.Points.push_back(p);
    }
    RecomputeBounds(s);
    project.ProjectSequences.push_back(s);
    return project;
}

std::vector<ExchangePoint> DrawingOfVersion(int version) {
    std::vector<ExchangePoint> points(static_cast<size_t>(2500 * version));
    for (size_t k = 0; k < points.size(); ++k) {
        points[k].X = static_cast<float>(k);
        points[k].Y = static_cast<float>(version);
        points[k].Tag[0] = 'A';
    }
    return points;
}

const std::vector<Saver>& Savers() {
    static const std::vector<Saver> savers = {
        {"settings file", "Plenzor_Software.ini",
         [](const std::string& path, int version) {
             return SettingsFile(path).WriteSetting("Fichiers", "DernierRepertoire", LongValue(version));
         }},
        {"project file", "work.plz",
         [](const std::string& path, int version) { return WriteProjectFile(path, ProjectOfVersion(version)); }},
        {"DXF export", "export.dxf",
         [](const std::string& path, int version) {
             return EcrireFichier(DrawingOfVersion(version), path, "") == 1;
         }},
    };
    return savers;
}

std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Writes past `bytes` in any file fail (EFBIG) while it lives: a disk that
// fills up in the middle of a save.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::signal(SIGXFSZ, previousHandler_);
    }
    bool Ok() const { return ok_; }

private:
    rlimit previous_{};
    sighandler_t previousHandler_ = SIG_DFL;
    bool ok_ = false;
};

// Permissions bind everyone but the superuser. Run as root, the folder is
// handed to "nobody" and the save runs in a child process that has become
// nobody; otherwise it runs here. Returns the save's result, or nullopt when
// the rights could not be dropped.
constexpr uid_t Nobody = 65534;

void HandToNobodyIfRoot(const std::string& folder) {
    if (::geteuid() != 0) return;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        ASSERT_EQ(::lchown(entry.path().c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(::chown(folder.c_str(), Nobody, Nobody), 0);
}

std::optional<bool> SaveWithoutSuperuserRights(const std::function<bool()>& save) {
    if (::geteuid() != 0) return save();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) ::_exit(2);
        ::_exit(save() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 2)
        return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

void PrintTo(const Saver& saver, std::ostream* out) { *out << saver.Name; }

class CrashSafeSave : public ::testing::TestWithParam<Saver> {
protected:
    test::TempFolder folder;
    std::string path = folder.File(GetParam().FileName);
    bool Save(int version) { return GetParam().Save(path, version); }
};

TEST_P(CrashSafeSave, AWriteThatFailsHalfWayLeavesThePreviousFile) {
    ASSERT_TRUE(Save(1));
    const std::string before = test::ReadBytes(path);
    const auto files = FilesIn(folder.Path());
    bool saved = true;
    {
        FileSizeLimit limit(before.size() / 2);
        ASSERT_TRUE(limit.Ok());
        saved = Save(3);
    }
    EXPECT_FALSE(saved) << "a save that could not write everything reports failure";
    EXPECT_EQ(test::ReadBytes(path), before);
    EXPECT_EQ(FilesIn(folder.Path()), files) << "no temporary file is left behind";
    EXPECT_TRUE(Save(2)) << "the next save goes through";
}

TEST_P(CrashSafeSave, AFolderThatCannotBeWrittenLeavesThePreviousFile) {
    ASSERT_TRUE(Save(1));
    const std::string before = test::ReadBytes(path);
    HandToNobodyIfRoot(folder.Path());
    fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all,
                    fs::perm_options::remove);
    fs::permissions(folder.Path(), fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::add);
    const auto saved = SaveWithoutSuperuserRights([&] { return Save(2); });
    fs::permissions(folder.Path(), fs::perms::owner_all, fs::perm_options::add);
    ASSERT_TRUE(saved.has_value()) << "could not drop superuser rights";
    EXPECT_FALSE(*saved);
    EXPECT_EQ(test::ReadBytes(path), before);
    EXPECT_EQ(FilesIn(folder.Path()), std::set<std::string>{GetParam().FileName});
}

TEST_P(CrashSafeSave, AFileMarkedReadOnlyIsNotReplaced) {
    ASSERT_TRUE(Save(1));
    const std::string before = test::ReadBytes(path);
    HandToNobodyIfRoot(folder.Path());
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto saved = SaveWithoutSuperuserRights([&] { return Save(2); });
    ASSERT_TRUE(saved.has_value()) << "could not drop superuser rights";
    EXPECT_FALSE(*saved);
    EXPECT_EQ(test::ReadBytes(path), before);
    EXPECT_EQ(FilesIn(folder.Path()), std::set<std::string>{GetParam().FileName});
}

TEST_P(CrashSafeSave, ANewFileKeepsTheOldOnesPermissions) {
    ASSERT_TRUE(Save(1));
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(Save(2));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_P(CrashSafeSave, ALinkStaysALinkAndItsFileIsSaved) {
    const std::string real = folder.File("real-" + std::string(GetParam().FileName));
    ASSERT_TRUE(GetParam().Save(real, 1));
    fs::create_symlink(real, path);
    ASSERT_TRUE(Save(2));
    EXPECT_TRUE(fs::is_symlink(path));
    test::TempFolder reference;
    ASSERT_TRUE(GetParam().Save(reference.File("2"), 2));
    EXPECT_EQ(test::ReadBytes(real), test::ReadBytes(reference.File("2")));
}

// The program killed at random moments of a run of saves: the file is always
// one of the two versions, never a mix or a cut-off one.
TEST_P(CrashSafeSave, KillingTheProgramDuringASaveLeavesTheOldOrTheNewFile) {
    test::TempFolder references;
    const std::string one = references.File("1"), two = references.File("2");
    ASSERT_TRUE(GetParam().Save(one, 1));
    ASSERT_TRUE(GetParam().Save(two, 2));
    const std::string version1 = test::ReadBytes(one);
    const std::string version2 = test::ReadBytes(two);
    ASSERT_TRUE(Save(2));
    ASSERT_EQ(test::ReadBytes(path), version2);
    ASSERT_TRUE(Save(1));
    ASSERT_EQ(test::ReadBytes(path), version1);

    // Half the kills wait for a temporary file to appear, so that they land
    // inside a write; the others come at a moment that moves on each round.
    int caughtWriting = 0;
    for (int round = 0; round < 16; ++round) {
        const auto before = FilesIn(folder.Path());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int k = 0;; ++k) GetParam().Save(path, k % 2 == 0 ? 2 : 1);
        }
        if (round % 2 == 0) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (FilesIn(folder.Path()).size() <= before.size() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(500 + 1500 * round));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        if (FilesIn(folder.Path()).size() > before.size()) ++caughtWriting;
        const std::string now = test::ReadBytes(path);
        ASSERT_TRUE(now == version1 || now == version2)
            << "round " << round << ": a file of " << now.size() << " bytes is neither version";
    }
    // A save cut short leaves its temporary file beside the real one.
    EXPECT_GT(caughtWriting, 0) << "no kill landed inside a save: the test proved nothing";
    EXPECT_TRUE(Save(1)) << "leftovers of killed saves do not stop the next one";
    EXPECT_EQ(test::ReadBytes(path), version1);
}

INSTANTIATE_TEST_SUITE_P(Savers, CrashSafeSave, ::testing::ValuesIn(Savers()),
                         [](const ::testing::TestParamInfo<Saver>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.Name))
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

} // namespace
} // namespace plz
