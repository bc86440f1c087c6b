#pragma once
// Where the settings file and the library live: beside the program, or in
// the user's data folder. The window learns the facts from its toolkit, the
// command line from the system; both decide with ChooseProgramFolder.
#include <string>
#include <string_view>

namespace plz {

// The names the window gives the toolkit; they name the user's data folder.
inline constexpr const char* OrganisationName = "Plenzor";
inline constexpr const char* ApplicationName = "Plenzor Software";

// Where the settings file and the library live. A copy of the program in a
// folder of its own keeps them beside itself when it may write there; an
// installed program (started from installedFolder, the folder the package puts
// it in) keeps them in the user's data folder even when root starts it, so it
// never writes into the system's folders. An empty installedFolder names none.
std::string ChooseProgramFolder(const std::string& executableFolder, bool executableFolderWritable,
                                const std::string& installedFolder, const std::string& userDataFolder);

// What ChooseProgramFolder decides on.
struct ProgramFolderFacts {
    std::string ExecutableFolder;        // canonical, without a trailing "/"
    bool ExecutableFolderWritable = false;
    std::string InstalledFolder;         // canonical; empty when it does not exist
    std::string UserDataFolder;
};
std::string ChooseProgramFolder(const ProgramFolderFacts& facts);

// The user's data folder of the program as the toolkit names it on Linux
// (its application data location): $XDG_DATA_HOME when set, else
// ~/.local/share, then the organisation and the application.
std::string UserDataFolderOf(std::string_view xdgDataHome, std::string_view home);

// The facts read from the running process and its environment, as the
// toolkit reads them: the program's folder from /proc/self/exe, whether it
// may be written by access(2), installedBinFolder made canonical.
ProgramFolderFacts ReadProgramFolderFacts(const std::string& installedBinFolder);

// The folder of the running program, canonical, without a trailing "/";
// empty when the system does not say.
std::string ExecutableFolder();

} // namespace plz
