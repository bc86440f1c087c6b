#pragma once
// The settings side of start-up: migration of older files, first-start
// defaults, the library folders, and the stored heat and speed of the
// material in use turned into slider positions.
#include <string>
#include <string_view>

#include "settings/Materials.h"
#include "settings/SettingsFile.h"

namespace plz {

inline constexpr const char* AccentedDefaultMaterialName = "Réglage par défaut";
inline constexpr const char* LibraryFolderName = "Bibliotheque";
inline constexpr const char* AccentedLibraryFolderName = "Bibliothèque";
inline constexpr const char* MyCutsFolderName = "Mes Decoupes";

// Renames the accented default material of older files, or writes the
// defaults of a first start when there is no settings file (in language,
// the code of the set the program starts in).
void MigrateSettings(const SettingsFile& settings, const std::string& programFolder,
                     const std::string& language = "francais");

// Reads a value; when it is empty, stores fallback and returns it.
std::string ReadOrStoreDefault(const SettingsFile& settings, std::string_view section, std::string_view key,
                               std::string_view fallback);

// Renames an accented library folder left by older versions, then tells
// whether the library folder is missing.
bool LibraryFolderMissing(const std::string& programFolder);
// Creates the library folder and "Mes Decoupes" below it when missing.
bool CreateLibraryFolders(const std::string& programFolder);
std::string LibraryRootOf(const std::string& programFolder);

// The default material always cuts at 4.0 mm/s; a section that lost its heat
// (or a file without the default material) gets the factory heat back, so the
// material list always has a usable first entry.
void EnsureDefaultMaterial(const SettingsFile& settings);

// A stored value turned into a slider position: the rounded value when it
// fits under the maximum, else the maximum with the message to show.
struct SliderStart {
    int Value = 0;
    int Message = 0;  // 0 when nothing is to be said
};
SliderStart HeatSliderStart(std::string_view storedHeat, int sliderMaximum);
SliderStart SpeedSliderStart(std::string_view storedSpeed, int sliderMaximum);

} // namespace plz
