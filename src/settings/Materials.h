#pragma once
// The foam materials database: named heat and speed pairs kept as "Matiere_"
// sections of the settings file, the list the cut tab offers (every material
// in Expert mode, only the 4.0 mm/s ones in Normal mode), and the commands
// that add, overwrite and delete materials.
//
// Nothing here shows anything: questions go through the caller's AskYesNo
// and plain notices come back as message numbers in MaterialOutcome.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Project.h"
#include "settings/SettingsFile.h"

namespace plz {

inline constexpr const char* DefaultMaterialName = "Reglage par defaut";
inline constexpr float DefaultMaterialHeat = 65.0f;
inline constexpr const char* DefaultSpeedText = "4.0";

// Slider ranges of the cut tab: heat in percent, speed in tenths of mm/s.
inline constexpr int HeatSliderMin = 1;
inline constexpr int HeatSliderMax = 100;
inline constexpr int SpeedSliderMin = 1;
inline constexpr int SpeedSliderMax = 60;

struct Material {
    std::string Name;
    float Heat = 0.0f;
    std::string SpeedText;  // as stored, with a point ("4.0", "2.5")
    std::string KerfText = {};  // as stored, with a point; empty: no kerf
};

// A material's kerf: the offset the wire needs on each side, 0 to 3 mm.
inline constexpr float MaxKerf = 3.0f;
// The kerf of a text ("0.8", "0,8"; empty is none, 0); false when it is not
// a number from 0 to MaxKerf.
bool ParseKerf(std::string text, float& kerf);
// The kerf as the material's box shows it and the file stores it ("0.8", "" for none).
std::string KerfText(float kerf, char decimalSeparator = '.');

// A question the caller puts to the person (Yes/No, no icon); true for Yes.
using AskYesNo = std::function<bool(int message)>;

struct MaterialOutcome {
    std::vector<int> Messages;  // notices to show in order (error icon for 21 and 58, none for 19 and 59)
    bool Stored = false;        // the settings file was changed
};

class MaterialDatabase {
public:
    explicit MaterialDatabase(SettingsFile settings) : settings_(std::move(settings)) {}

    // Rebuilds Materials and ListedMaterials from the settings file, then selects
    // the entry of state.CurrentMaterialName (entry 0 when it is not listed) and
    // applies it. A file without the default material gets it back (65 %, 4.0).
    MaterialOutcome LoadMaterials(AppState& state);

    // Takes over the heat and speed of the listed material at listIndex.
    MaterialOutcome ApplyListedMaterial(int listIndex, AppState& state);

    // cmdGestionMatiere(0): stores CutHeat and CutSpeed under the typed name.
    MaterialOutcome NewMaterial(std::string_view typedName, AppState& state, const AskYesNo& ask);
    // cmdGestionMatiere(1): overwrites the current material with CutHeat and CutSpeed.
    MaterialOutcome OverwriteCurrent(AppState& state);
    // cmdGestionMatiere(2): deletes the current material after confirmation.
    MaterialOutcome DeleteCurrent(AppState& state, const AskYesNo& ask);

    // Heat slider change: takes effect only while the cut view is shown
    // (the other heat sliders then follow HeatSlider()). True when applied.
    bool HeatSliderChanged(int value, bool cutViewVisible, AppState& state);
    // Speed slider change (the manual speed slider follows SpeedSlider()).
    void SpeedSliderChanged(int value, AppState& state);
    // The kerf box: the typed kerf in use (stored with the material by the
    // new and overwrite commands). Msg::KerfOutOfRange, and the kerf in use
    // kept, when it is not a number from 0 to 3 mm; 0 otherwise.
    int KerfTyped(const std::string& text, AppState& state);

    const std::vector<Material>& Materials() const { return materials_; }
    const std::vector<Material>& ListedMaterials() const { return listed_; }
    // The drop-down entries, one per listed material.
    const std::vector<std::string>& ListEntries() const { return entries_; }
    int SelectedIndex() const { return selected_; }
    int HeatSlider() const { return heatSlider_; }
    int SpeedSlider() const { return speedSlider_; }
    const SettingsFile& Settings() const { return settings_; }

private:
    void ReadMaterials();
    void StoreKerf(const std::string& name, float kerf);
    int ListedIndexOf(std::string_view name) const;

    SettingsFile settings_;
    std::vector<Material> materials_;
    std::vector<Material> listed_;
    std::vector<std::string> entries_;
    int selected_ = -1;
    int heatSlider_ = static_cast<int>(DefaultMaterialHeat);
    int speedSlider_ = 40;
    std::string mode_ = "Normal";
};

// The drop-down text of a material: "Balsa - 65%" in Normal mode,
// "Depron - 65% - 2.5mm/s" in Expert mode. The heat prints in the plain
// number form (no decimals for a whole number) with the given separator.
std::string MaterialEntryText(const Material& material, std::string_view mode, char decimalSeparator = '.');
// Label texts of the sliders: "65 %" and "2.5 mm/s" (the speed in tenths).
std::string HeatLabelText(double heat);
std::string SpeedLabelText(int tenths, char decimalSeparator = '.');

// The stored heat and speed of a material, as the cut command compares them
// with the values in use (missing values read as 0).
float StoredMaterialHeat(const SettingsFile& settings, std::string_view name);
float StoredMaterialSpeed(const SettingsFile& settings, std::string_view name);
// 0 when the material has none (or a stored text that is no kerf).
float StoredMaterialKerf(const SettingsFile& settings, std::string_view name);

} // namespace plz
