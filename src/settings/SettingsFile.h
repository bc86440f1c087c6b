#pragma once
// The program's settings file, Plenzor_Software.ini in the program folder.
#include <string>
#include <string_view>

namespace plz {

class SettingsFile {
public:
    explicit SettingsFile(std::string path) : path_(std::move(path)) {}
    // The settings file inside a program folder.
    static SettingsFile InFolder(const std::string& programFolder);

    const std::string& Path() const { return path_; }
    bool Exists() const;

    std::string ReadSetting(std::string_view section, std::string_view key, std::string_view fallback) const;
    bool WriteSetting(std::string_view section, std::string_view key, std::string_view value) const;
    bool DeleteSection(std::string_view section) const;
    bool ClearSection(std::string_view section) const;
    bool DeleteLinesContaining(std::string_view text) const;
    // Stores a material's heat and speed ("70", "2.5").
    bool WriteMaterial(std::string_view name, float heat, float speed) const;

private:
    std::string path_;
};

inline constexpr const char* SettingsFileName = "Plenzor_Software.ini";

} // namespace plz
