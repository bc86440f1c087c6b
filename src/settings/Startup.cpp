/*
 * Prepares the settings and library folder for use, and turns stored heat and speed texts into
 * slider positions. The settings functions go through SettingsFile, where each write is its own
 * load and save, so an interrupted sequence leaves the earlier values stored. The folder functions
 * judge success by looking at the disk again, not by the error code of the operation.
 */
#include "settings/Startup.h"

#include <filesystem>
#include <system_error>

#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Paths.h"
#include "settings/SettingsKeys.h"

namespace plz {
namespace fs = std::filesystem;

void MigrateSettings(const SettingsFile& settings, const std::string& programFolder, const std::string& language) {
    if (settings.Exists()) {
        const std::string accented = Ini::MaterialSection(AccentedDefaultMaterialName);
        // A non-empty heat is the sign that the accented section is there. Its values are not
        // carried over: the new section gets 65 and 4.0.
        if (!settings.ReadSetting(accented, Ini::HeatKey, "").empty()) {
            settings.DeleteSection(accented);
            settings.WriteSetting(Ini::MaterialSection(DefaultMaterialName), Ini::HeatKey, "65");
            settings.WriteSetting(Ini::MaterialSection(DefaultMaterialName), Ini::SpeedKey, "4.0");
        }
        // The material in use is stored by name in another section, so it is checked separately,
        // even when the accented section is already gone.
        if (settings.ReadSetting(Ini::MaterialsSection, Ini::MaterialInUseKey, "") == AccentedDefaultMaterialName)
            settings.WriteSetting(Ini::MaterialsSection, Ini::MaterialInUseKey, DefaultMaterialName);
        // An existing file gets no first-start defaults, so the person's folder, language and mode
        // stay.
        return;
    }
    settings.WriteSetting(Ini::MaterialsSection, Ini::MaterialInUseKey, DefaultMaterialName);
    settings.WriteSetting(Ini::MaterialSection(DefaultMaterialName), Ini::HeatKey, "65");
    settings.WriteSetting(Ini::MaterialSection(DefaultMaterialName), Ini::SpeedKey, "4.0");
    settings.WriteSetting(Ini::FilesSection, Ini::LastFolderKey,
                          JoinPath(LibraryRootOf(programFolder), std::string(MyCutsFolderName) + "/"));
    settings.WriteSetting(Ini::ParametersSection, Ini::LanguageKey, language);
    settings.WriteSetting(Ini::ProgramSection, Ini::ModeKey, "Normal");
}

std::string ReadOrStoreDefault(const SettingsFile& settings, std::string_view section, std::string_view key,
                               std::string_view fallback) {
    // Missing and empty values look the same here. The fallback is returned even when storing it
    // fails.
    std::string value = settings.ReadSetting(section, key, "");
    if (value.empty()) {
        value = std::string(fallback);
        settings.WriteSetting(section, key, value);
    }
    return value;
}

std::string LibraryRootOf(const std::string& programFolder) { return JoinPath(programFolder, LibraryFolderName); }

bool LibraryFolderMissing(const std::string& programFolder) {
    const std::string root = LibraryRootOf(programFolder);
    const std::string accented = JoinPath(programFolder, AccentedLibraryFolderName);
    std::error_code ec;
    // Renames only when the plain name is free, so an existing library is never replaced. A failed
    // rename shows in the check below.
    if (FolderExists(accented) && !FolderExists(root)) fs::rename(accented, root, ec);
    return !FolderExists(root);
}

bool CreateLibraryFolders(const std::string& programFolder) {
    std::error_code ec;
    fs::create_directories(JoinPath(LibraryRootOf(programFolder), MyCutsFolderName), ec);
    // create_directories returns false for folders that already exist, so the result is taken from
    // the disk.
    return FolderExists(JoinPath(LibraryRootOf(programFolder), MyCutsFolderName));
}

void EnsureDefaultMaterial(const SettingsFile& settings) {
    const std::string section = Ini::MaterialSection(DefaultMaterialName);
    if (settings.ReadSetting(section, Ini::HeatKey, "").empty())
        settings.WriteSetting(section, Ini::HeatKey, "65");
    // Compared as text, so "4" is rewritten as "4.0" too. The heat above is kept whenever it is
    // not empty.
    if (settings.ReadSetting(section, Ini::SpeedKey, "") != "4.0")
        settings.WriteSetting(section, Ini::SpeedKey, "4.0");
}

SliderStart HeatSliderStart(std::string_view storedHeat, int sliderMaximum) {
    const float value = static_cast<float>(ParseNumber(storedHeat));
    // A value below the slider (a hand-edited file) starts it at 0: rounding
    // a huge negative number to an int would be undefined.
    if (!(value >= 0.0f)) return {0, 0};
    // With a maximum of 100, "70" gives position 70 and no message; "120" gives 100 and
    // HeatAboveMaximum.
    if (value <= static_cast<float>(sliderMaximum)) return {static_cast<int>(RoundHalfEven(value)), 0};
    return {sliderMaximum, Msg::HeatAboveMaximum};
}

// The slider counts tenths of mm/s: "2.5" gives position 25. With a maximum of 100, "12" would be
// 120, so it gives 100 and SpeedAboveMaximum. The test on the value before scaling also turns away
// NaN.
SliderStart SpeedSliderStart(std::string_view storedSpeed, int sliderMaximum) {
    const float value = static_cast<float>(ParseNumber(storedSpeed));
    if (!(value >= 0.0f)) return {0, 0};
    if (value * 10.0f <= static_cast<float>(sliderMaximum)) return {static_cast<int>(RoundHalfEven(value * 10.0f)), 0};
    return {sliderMaximum, Msg::SpeedAboveMaximum};
}

} // namespace plz
