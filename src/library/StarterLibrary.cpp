/*
 * Finds the folder of shipped profiles and copies it into the user's library. The candidates are
 * tried in order and the first that is a folder is the source. The copy then walks that tree,
 * rebuilds each relative path under the library root and sorts every file it handles into copied,
 * kept or failed, passing over the notices.
 */
#include "library/StarterLibrary.h"

#include <filesystem>
#include <system_error>

#include "core/Paths.h"

namespace plz {

namespace fs = std::filesystem;

std::vector<std::string> StarterLibraryCandidates(const std::string& executableFolder) {
    std::vector<std::string> folders;
    if (!executableFolder.empty()) folders.push_back(JoinPath(executableFolder, "library"));
#ifdef PLENZOR_STARTER_LIBRARY_INSTALL_DIR
    folders.push_back(PLENZOR_STARTER_LIBRARY_INSTALL_DIR);
#endif
#ifdef PLENZOR_STARTER_LIBRARY_SOURCE_DIR
    folders.push_back(PLENZOR_STARTER_LIBRARY_SOURCE_DIR);
#endif
    return folders;
}

std::string FindStarterLibrary(const std::string& executableFolder) {
    for (const std::string& folder : StarterLibraryCandidates(executableFolder)) {
        std::error_code ec;
        // With the error code passed in, a path that cannot be examined counts as no folder and
        // the search goes on.
        if (fs::is_directory(fs::path(folder), ec)) return folder;
    }
    return {};
}

bool IsStarterLibraryNotice(const std::string& relativePath) {
    const fs::path relative = fs::path(relativePath).lexically_normal();
    if (relative.empty()) return false;
    const fs::path first = *relative.begin();
    // Only the first part of the path counts: "LICENSES/a.txt" is a notice, "shapes/SOURCES.md" is
    // not.
    return first == "SOURCES.md" || first == "LICENSES";
}

StarterCopy CopyStarterLibrary(const std::string& from, const std::string& libraryRoot) {
    StarterCopy result;
    std::error_code ec;
    const fs::path source = fs::path(from), target = fs::path(libraryRoot);
    fs::recursive_directory_iterator it(source, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path relative = it->path().lexically_relative(source);
        // The list of sources and the licence texts document the shipped
        // files; they are no profiles (a .txt would even pass for one).
        if (IsStarterLibraryNotice(relative.string())) {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        const fs::path destination = target / relative;
        // Kept apart from ec, which ends the walk, so that one failed file does not stop the rest.
        std::error_code step;
        if (it->is_directory(step)) {
            fs::create_directories(destination, step);
            continue;
        }
        if (fs::exists(destination, step)) {
            ++result.Kept;
            continue;
        }
        fs::create_directories(destination.parent_path(), step);
        // copy_file returns false when it copied nothing, and that is recorded as a failure too.
        if (fs::copy_file(it->path(), destination, fs::copy_options::skip_existing, step) && !step)
            ++result.Copied;
        else
            result.Failed.push_back(destination.string());
    }
    return result;
}

} // namespace plz
