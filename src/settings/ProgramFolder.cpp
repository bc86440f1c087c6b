/*
 * Decides between the executable's own folder and a folder in the user's data area.
 * ReadProgramFolderFacts gathers what the decision needs from the system, and ChooseProgramFolder
 * then works on those plain values without touching the disk. An empty folder in the facts means
 * that it could not be found. No folder is created here.
 */
#include "settings/ProgramFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace plz {
namespace fs = std::filesystem;

namespace {

// As the toolkit cleans a path: no "." or ".." parts, no doubled or trailing "/".
std::string CleanPath(std::string_view path) {
    // Works on the text alone, so links are not resolved and the path need not exist:
    // "/home/a/../b/" becomes "/home/b".
    std::string out = fs::path(path).lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

std::string Canonical(const std::string& path) {
    if (path.empty()) return {};
    std::error_code error;
    // Resolves links and needs an existing path. The error code form reports a failure without
    // throwing, and the result is then empty.
    const fs::path canonical = fs::canonical(path, error);
    return error ? std::string() : canonical.string();
}

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

} // namespace

std::string ChooseProgramFolder(const std::string& executableFolder, bool executableFolderWritable,
                                const std::string& installedFolder, const std::string& userDataFolder) {
    // "/usr/bin/" and "/usr/bin" are one folder.
    const auto normal = [](const std::string& path) {
        fs::path p = fs::path(path).lexically_normal();
        // A trailing slash leaves the path without a file name, and its parent is the same folder
        // without the slash.
        return p.has_filename() ? p : p.parent_path();
    };
    // The installed folder is turned down even when it is writable. An empty one matches nothing.
    const bool installed = !installedFolder.empty() && normal(executableFolder) == normal(installedFolder);
    return executableFolderWritable && !installed ? executableFolder : userDataFolder;
}

std::string ChooseProgramFolder(const ProgramFolderFacts& facts) {
    return ChooseProgramFolder(facts.ExecutableFolder, facts.ExecutableFolderWritable, facts.InstalledFolder,
                               facts.UserDataFolder);
}

std::string UserDataFolderOf(std::string_view xdgDataHome, std::string_view home) {
    // The variable is taken as it is; a home that is not set is the root.
    std::string folder(xdgDataHome);
    if (folder.empty()) folder = CleanPath(home.empty() ? std::string_view("/") : home) + "/.local/share";
    return folder + "/" + OrganisationName + "/" + ApplicationName;
}

ProgramFolderFacts ReadProgramFolderFacts(const std::string& installedBinFolder) {
    ProgramFolderFacts facts;
    facts.ExecutableFolder = ExecutableFolder();
    facts.ExecutableFolderWritable =
        !facts.ExecutableFolder.empty() && ::access(facts.ExecutableFolder.c_str(), W_OK) == 0;
    facts.InstalledFolder = Canonical(installedBinFolder);
    facts.UserDataFolder = UserDataFolderOf(Environment("XDG_DATA_HOME"), Environment("HOME"));
    return facts;
}

std::string ExecutableFolder() {
    const std::string program = Canonical("/proc/self/exe");
    const size_t slash = program.find_last_of('/');
    if (slash == std::string::npos) return {};
    // For a program directly under the root the cut would leave an empty text, which means
    // unknown, so "/" is returned.
    return slash == 0 ? std::string("/") : program.substr(0, slash);
}

} // namespace plz
