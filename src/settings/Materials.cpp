/*
 * Keeps the list of materials in step with the settings file and copies the chosen one into the
 * application state. ReadMaterials rebuilds the full list from the file, LoadMaterials filters it
 * by operating mode, and ApplyListedMaterial moves one entry into the sliders and the state. The
 * new, overwrite and delete commands change the file first and then reload, so list indexes and
 * references held from before a command are stale. LoadMaterials has to run before the commands,
 * since NewMaterial looks for existing names in the loaded list.
 */
#include "settings/Materials.h"

#include <algorithm>

#include "core/Messages.h"
#include "core/Numbers.h"
#include "settings/IniFile.h"
#include "settings/SettingsKeys.h"

namespace plz {
namespace {

constexpr std::string_view SectionPrefix = Ini::MaterialSectionPrefix;

std::string SectionOf(std::string_view name) { return Ini::MaterialSection(name); }

// Strips blanks and tabs only, so a line break in a typed name survives for NewMaterial to refuse.
std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

Material DefaultMaterial() { return Material{DefaultMaterialName, DefaultMaterialHeat, DefaultSpeedText}; }

} // namespace

// The separator applies to the heat alone; the speed is printed as stored. With a comma, Expert
// mode gives "Depron - 62,5% - 2.5mm/s".
std::string MaterialEntryText(const Material& material, std::string_view mode, char decimalSeparator) {
    std::string heat = FormatNumber(material.Heat, ShortestDecimals, 0);
    std::replace(heat.begin(), heat.end(), '.', decimalSeparator);
    std::string text = material.Name + " - " + heat + "%";
    if (mode == "Expert") text += " - " + material.SpeedText + "mm/s";
    return text;
}

std::string HeatLabelText(double heat) { return std::to_string(RoundHalfEven(heat)) + " %"; }

std::string SpeedLabelText(int tenths, char decimalSeparator) {
    std::string text = FormatNumber(tenths / 10.0, 1);
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
    return text + " mm/s";
}

float StoredMaterialHeat(const SettingsFile& settings, std::string_view name) {
    return static_cast<float>(ParseNumber(settings.ReadSetting(SectionOf(name), Ini::HeatKey, "")));
}

float StoredMaterialSpeed(const SettingsFile& settings, std::string_view name) {
    return static_cast<float>(ParseNumber(settings.ReadSetting(SectionOf(name), Ini::SpeedKey, "")));
}

bool ParseKerf(std::string text, float& kerf) {
    text = Trim(text);
    if (text.empty()) {
        kerf = 0.0f;
        return true;
    }
    if (!IsDecimalNumber(text)) return false;
    const double value = ParseNumber(text);
    // Both limits are allowed, so 3 passes and 3.01 does not. The negated form also refuses a
    // value that is not a number, and a refusal leaves the caller's kerf untouched.
    if (!(value >= 0.0 && value <= MaxKerf)) return false;
    kerf = static_cast<float>(value);
    return true;
}

std::string KerfText(float kerf, char decimalSeparator) {
    if (kerf <= 0.0f) return {};
    // At most two decimals are kept, so a kerf of 1.234 is shown and stored as 1.23.
    std::string text = FormatNumber(kerf, 2, 0);
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
    return text;
}

float StoredMaterialKerf(const SettingsFile& settings, std::string_view name) {
    float kerf = 0.0f;
    return ParseKerf(settings.ReadSetting(SectionOf(name), Ini::KerfKey, ""), kerf) ? kerf : 0.0f;
}

void MaterialDatabase::StoreKerf(const std::string& name, float kerf) {
    // A material without a kerf keeps no key, unless it had one to clear.
    const std::string section = SectionOf(name);
    // KerfText gives an empty text for zero, so "0" is spelled out to replace an old value. A kerf
    // of 0 on a material whose key is missing or blank writes nothing.
    if (kerf > 0.0f || !Trim(settings_.ReadSetting(section, Ini::KerfKey, "")).empty())
        settings_.WriteSetting(section, Ini::KerfKey, kerf > 0.0f ? KerfText(kerf) : "0");
}

int MaterialDatabase::KerfTyped(const std::string& text, AppState& state) {
    float kerf = 0.0f;
    if (!ParseKerf(text, kerf)) return Msg::KerfOutOfRange;
    state.CutKerf = kerf;
    return 0;
}

void MaterialDatabase::ReadMaterials() {
    IniDocument document = IniDocument::Load(settings_.Path());
    bool hasDefault = false;
    for (const std::string& section : document.Sections())
        if (section == SectionOf(DefaultMaterialName)) hasDefault = true;
    if (!hasDefault) {
        // Every other part of the program falls back on the default material;
        // a file that lost it gets it back with the values of a first start.
        settings_.WriteMaterial(DefaultMaterialName, DefaultMaterialHeat, 4.0f);
        // The write went to the file, not to the copy in memory, so the document is loaded again.
        document = IniDocument::Load(settings_.Path());
    }

    // Slot 0 is held for the default material wherever its section stands in the file. The list is
    // therefore never empty after this method, and the duplicate search below starts behind the
    // slot.
    materials_.assign(1, Material{});
    bool defaultFound = false;
    for (const std::string& section : document.Sections()) {
        // A section that consists of the prefix alone has no material name and is skipped too.
        if (section.size() <= SectionPrefix.size() || section.compare(0, SectionPrefix.size(), SectionPrefix) != 0)
            continue;
        Material material;
        material.Name = section.substr(SectionPrefix.size());
        const bool isDefault = material.Name == DefaultMaterialName;
        // A name met twice is one material: its keys are those of the first section.
        if (isDefault ? defaultFound
                      : std::any_of(materials_.begin() + 1, materials_.end(),
                                    [&](const Material& m) { return m.Name == material.Name; }))
            continue;
        const std::string heatText = document.Get(section, Ini::HeatKey, "");
        material.Heat = static_cast<float>(ParseNumber(heatText));
        // Only the default material has a missing heat repaired. Another one reads as 0, which
        // ApplyListedMaterial reports as out of range.
        if (isDefault && Trim(heatText).empty()) {
            material.Heat = DefaultMaterialHeat;
            settings_.WriteSetting(section, Ini::HeatKey, FormatNumber(DefaultMaterialHeat, ShortestDecimals, 0));
        }
        std::string speed = document.Get(section, Ini::SpeedKey, "");
        material.SpeedText = PointDecimal(speed);
        // A missing speed is filled in for every material and written back, which also makes the
        // material visible outside Expert mode.
        if (material.SpeedText.empty()) {
            material.SpeedText = DefaultSpeedText;
            settings_.WriteSetting(section, Ini::SpeedKey, DefaultSpeedText);
        }
        material.KerfText = Trim(document.Get(section, Ini::KerfKey, ""));
        if (isDefault) {
            materials_[0] = material;
            defaultFound = true;
        } else {
            materials_.push_back(material);
        }
    }
    // When the file could not be written, the default still exists for this run.
    if (!defaultFound) materials_[0] = DefaultMaterial();
}

MaterialOutcome MaterialDatabase::LoadMaterials(AppState& state) {
    mode_ = state.OperatingMode;
    ReadMaterials();
    listed_.clear();
    entries_.clear();
    for (const Material& material : materials_) {
        // The speeds are compared as text, not as numbers. The two lists grow together, so one
        // index serves both.
        if (mode_ != "Expert" && material.SpeedText != DefaultSpeedText) continue;
        listed_.push_back(material);
        entries_.push_back(MaterialEntryText(material, mode_));
    }
    selected_ = -1;
    if (listed_.empty()) return {};
    int index = ListedIndexOf(state.CurrentMaterialName);
    // A current material that is filtered out or gone is replaced by entry 0, and applying that
    // entry also changes the current name in the state and in the file.
    if (index < 0) index = 0;
    return ApplyListedMaterial(index, state);
}

int MaterialDatabase::ListedIndexOf(std::string_view name) const {
    for (size_t k = 0; k < listed_.size(); ++k)
        if (listed_[k].Name == name) return static_cast<int>(k);
    return -1;
}

// Heat, speed and kerf are checked separately, so one bad value adds its message without stopping
// the others. A refused heat or speed leaves the previous slider and state value in use.
MaterialOutcome MaterialDatabase::ApplyListedMaterial(int listIndex, AppState& state) {
    MaterialOutcome outcome;
    if (listIndex < 0 || listIndex >= static_cast<int>(listed_.size())) return outcome;
    selected_ = listIndex;
    const Material& material = listed_[static_cast<size_t>(listIndex)];
    if (material.Heat >= HeatSliderMin && material.Heat <= HeatSliderMax) {
        heatSlider_ = static_cast<int>(RoundHalfEven(material.Heat));
        state.CutHeat = static_cast<float>(heatSlider_);
    } else {
        outcome.Messages.push_back(Msg::HeatOutOfRange);
    }
    const double tenths = ParseNumber(material.SpeedText) * 10.0;
    // The range is tested before rounding: a speed of 6.04 is 60.4 tenths and is refused, although
    // it would round to 60.
    if (tenths < SpeedSliderMin || tenths > SpeedSliderMax) {
        outcome.Messages.push_back(Msg::SpeedOutOfRange);
    } else {
        // The state takes the slider's resolution, not the stored text: "2.34" is 23.4 tenths,
        // gives slider 23 and a cut speed of 2.3.
        speedSlider_ = static_cast<int>(RoundHalfEven(tenths));
        state.CutSpeed = static_cast<float>(speedSlider_) / 10.0f;
    }
    float kerf = 0.0f;
    if (ParseKerf(material.KerfText, kerf)) {
        state.CutKerf = kerf;
    } else {
        outcome.Messages.push_back(Msg::KerfOutOfRange);
        // Unlike heat and speed, a bad kerf is reset, so the previous material's offset is not
        // carried over.
        state.CutKerf = 0.0f;
    }
    state.CurrentMaterialName = material.Name;
    settings_.WriteSetting(Ini::MaterialsSection, Ini::MaterialInUseKey, material.Name);
    return outcome;
}

MaterialOutcome MaterialDatabase::NewMaterial(std::string_view typedName, AppState& state, const AskYesNo& ask) {
    MaterialOutcome outcome;
    const std::string name = Trim(typedName);
    // An empty answer ends the command; a line break cannot be part of a section name.
    if (name.empty() || name.find_first_of("\r\n") != std::string::npos) return outcome;
    // The settings file matches section names without regard to case, so
    // "balsa" would silently land in Balsa's section: treat it as Balsa and ask.
    const std::string lowered = ToLowerAscii(name);
    const auto existing = std::find_if(materials_.begin(), materials_.end(),
                                       [&](const Material& m) { return ToLowerAscii(m.Name) == lowered; });
    if (existing != materials_.end()) {
        // Copied because LoadMaterials below rebuilds materials_ and leaves the iterator invalid.
        const std::string storedName = existing->Name;
        // Outside Expert mode a material with another speed is not in the list, so the person gets
        // a different question about overwriting it.
        const int question = (state.OperatingMode != "Expert" && existing->SpeedText != DefaultSpeedText)
                                 ? Msg::OverwriteExpertMaterial
                                 : Msg::OverwriteMaterial;
        if (!ask || !ask(question)) return outcome;
        // The values must be written before the reload, because LoadMaterials applies a material
        // and overwrites CutHeat, CutSpeed and CutKerf.
        settings_.WriteMaterial(storedName, state.CutHeat, state.CutSpeed);
        StoreKerf(storedName, state.CutKerf);
        outcome.Stored = true;
        MaterialOutcome loaded = LoadMaterials(state);
        const int index = ListedIndexOf(storedName);
        // The reload selected the previously current material; this moves the selection to the
        // stored one. When the mode hides that one, the index is -1 and the reload's selection
        // stands.
        if (index >= 0) loaded = ApplyListedMaterial(index, state);
        outcome.Messages = loaded.Messages;
        return outcome;
    }
    settings_.WriteMaterial(name, state.CutHeat, state.CutSpeed);
    StoreKerf(name, state.CutKerf);
    outcome.Stored = true;
    MaterialOutcome loaded = LoadMaterials(state);
    if (!listed_.empty()) loaded = ApplyListedMaterial(static_cast<int>(listed_.size()) - 1, state);
    outcome.Messages = loaded.Messages;
    return outcome;
}

MaterialOutcome MaterialDatabase::OverwriteCurrent(AppState& state) {
    MaterialOutcome outcome;
    if (state.CurrentMaterialName.empty()) return outcome;
    // The default material can take a new heat or kerf, but only at 4.0 mm/s. The exact comparison
    // holds for the slider, since 40 / 10 is exactly 4 in a float.
    if (state.CutSpeed == 4.0f || state.CurrentMaterialName != DefaultMaterialName) {
        settings_.WriteMaterial(state.CurrentMaterialName, state.CutHeat, state.CutSpeed);
        StoreKerf(state.CurrentMaterialName, state.CutKerf);
        outcome.Stored = true;
        outcome.Messages = LoadMaterials(state).Messages;
    } else {
        outcome.Messages.push_back(Msg::SpeedLocked);
    }
    return outcome;
}

MaterialOutcome MaterialDatabase::DeleteCurrent(AppState& state, const AskYesNo& ask) {
    MaterialOutcome outcome;
    const std::string name = state.CurrentMaterialName;
    if (name == DefaultMaterialName) {
        outcome.Messages.push_back(Msg::LineCannotBeDeleted);
        return outcome;
    }
    // A missing callback counts as No, so nothing is deleted without an answer.
    if (name.empty() || !ask || !ask(Msg::ConfirmDeleteMaterial)) return outcome;
    // The keys go before the header; without their header they would fall to the section above.
    // The brackets in the second call keep the deletion of "Bal" from matching the header of
    // "Balsa".
    settings_.ClearSection(SectionOf(name));
    settings_.DeleteLinesContaining("[" + SectionOf(name) + "]");
    outcome.Stored = true;
    // Slot 0 holds the default material, so the reload looks for that one instead of the deleted
    // name.
    state.CurrentMaterialName = materials_.empty() ? std::string(DefaultMaterialName) : materials_[0].Name;
    outcome.Messages = LoadMaterials(state).Messages;
    return outcome;
}

bool MaterialDatabase::HeatSliderChanged(int value, bool cutViewVisible, AppState& state) {
    if (!cutViewVisible) return false;
    // Values outside the slider are pulled in: 0 becomes 1 and 120 becomes 100. The file stays
    // unchanged until a new or overwrite command.
    heatSlider_ = std::clamp(value, HeatSliderMin, HeatSliderMax);
    state.CutHeat = static_cast<float>(heatSlider_);
    return true;
}

void MaterialDatabase::SpeedSliderChanged(int value, AppState& state) {
    speedSlider_ = std::clamp(value, SpeedSliderMin, SpeedSliderMax);
    // Slider 25 gives 2.5 mm/s; 75 is first cut to 60 and gives 6.0.
    state.CutSpeed = static_cast<float>(speedSlider_) / 10.0f;
}

} // namespace plz
