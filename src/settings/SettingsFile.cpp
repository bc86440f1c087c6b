/*
 * Treats each change to the settings file as a full round trip: load the document, alter it in
 * memory, save it whole. Nothing is cached between calls, so each read sees what is on disk at
 * that moment. A false result means the change was refused before saving or the save itself
 * failed.
 */
#include "settings/SettingsFile.h"

#include <filesystem>
#include <system_error>

#include "core/Numbers.h"
#include "core/Paths.h"
#include "settings/IniFile.h"
#include "settings/SettingsKeys.h"

namespace plz {
namespace {

// Loads the file for a change; false when it is there but cannot be read, so
// that a change never replaces a file the program could not see.
bool LoadForChange(const std::string& path, IniDocument& doc) {
    bool existed = false;
    doc = IniDocument::Load(path, &existed);
    std::error_code ec;
    // A file that does not exist passes, which lets the first write create it; one that exists but
    // did not load is refused.
    return existed || !std::filesystem::exists(path, ec);
}

} // namespace

SettingsFile SettingsFile::InFolder(const std::string& programFolder) {
    return SettingsFile(JoinPath(programFolder, SettingsFileName));
}

bool SettingsFile::Exists() const { return FileExists(path_); }

std::string SettingsFile::ReadSetting(std::string_view section, std::string_view key,
                                      std::string_view fallback) const {
    return IniDocument::Load(path_).Get(section, key, fallback);
}

bool SettingsFile::WriteSetting(std::string_view section, std::string_view key, std::string_view value) const {
    IniDocument doc;
    if (!LoadForChange(path_, doc)) return false;
    doc.Set(section, key, value);
    return doc.Save(path_);
}

bool SettingsFile::DeleteSection(std::string_view section) const {
    IniDocument doc;
    // An absent section gives false and no save, so false does not always mean a disk error.
    if (!LoadForChange(path_, doc) || !doc.HasSection(section)) return false;
    doc.DeleteSection(section);
    return doc.Save(path_);
}

bool SettingsFile::ClearSection(std::string_view section) const {
    IniDocument doc;
    if (!LoadForChange(path_, doc) || !doc.ClearSection(section)) return false;
    return doc.Save(path_);
}

// Needs a file that was read: unlike WriteSetting, it returns false for a missing file and creates
// none.
bool SettingsFile::DeleteLinesContaining(std::string_view text) const {
    bool existed = false;
    IniDocument doc = IniDocument::Load(path_, &existed);
    if (!existed) return false;  // a file that cannot be read is left untouched
    doc.DeleteLinesContaining(text);
    return doc.Save(path_);
}

// Heat and speed go out in one save, so this call cannot store one without the other.
bool SettingsFile::WriteMaterial(std::string_view name, float heat, float speed) const {
    IniDocument doc;
    if (!LoadForChange(path_, doc)) return false;
    const std::string section = Ini::MaterialSection(name);
    doc.Set(section, Ini::HeatKey, FormatNumber(heat, ShortestDecimals, 0));
    doc.Set(section, Ini::SpeedKey, FormatNumber(speed, 1));
    return doc.Save(path_);
}

} // namespace plz
