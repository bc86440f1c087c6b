#pragma once
// The starter library: airfoils and shapes shipped with the program, copied
// into the library folder when the program makes that folder, so a new user
// finds profiles to place. A file already in the library is never replaced.
#include <string>
#include <vector>

namespace plz {

// Where the shipped starter library may sit, most likely first: "library"
// beside the program, the installed copy (PLENZOR_STARTER_LIBRARY_INSTALL_DIR,
// a build setting), then the source tree's copy when the build knows it.
std::vector<std::string> StarterLibraryCandidates(const std::string& executableFolder);
// The first candidate that is a folder; empty when there is none.
std::string FindStarterLibrary(const std::string& executableFolder);

// True for the notes shipped beside the profiles, which stay out of a user's
// library: SOURCES.md and the licence texts in LICENSES (relative to the
// starter library's folder).
bool IsStarterLibraryNotice(const std::string& relativePath);

struct StarterCopy {
    int Copied = 0;
    int Kept = 0;                     // files left alone because the library already had them
    std::vector<std::string> Failed;  // files that could not be copied
};

// Copies every file and folder below from into libraryRoot, keeping the
// user's files where names meet.
StarterCopy CopyStarterLibrary(const std::string& from, const std::string& libraryRoot);

} // namespace plz
