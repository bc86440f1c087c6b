// The settings file: its syntax (parse, look up, change, write, parse again),
// then the material list and the slider positions read from it as the window
// reads them at start-up.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "machine/interpolator/InterpolatorLink.h"
#include "settings/IniFile.h"
#include "settings/MachineType.h"
#include "settings/Materials.h"
#include "settings/SettingsFile.h"
#include "settings/Startup.h"

namespace {

// One settings file per fuzzing process, rewritten for every input; in memory
// where the system offers it, since every save of the file waits for the disk.
const std::string& SettingsPath() {
    static const std::string path = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                    "/plenzor-fuzz-settings-" + std::to_string(::getpid()) + ".ini";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace plz;
    const std::string_view bytes = fuzz::Text(data, size);
    IniDocument doc = IniDocument::FromBytes(bytes);
    for (const std::string& section : doc.Sections()) {
        for (const auto& [key, value] : doc.Entries(section)) {
            const auto found = doc.Get(section, key);
            fuzz::Require(found.has_value() && *found == value, "an entry listed is found with its value");
            (void)HeatSliderStart(value, 100);
            (void)SpeedSliderStart(value, 100);
        }
    }
    doc.Set("Machine", "Type", "Plenzor_v1.2");
    fuzz::Require(doc.Get("Machine", "Type", "") == "Plenzor_v1.2", "a value set is read back");
    doc.ClearSection("Fichiers");
    doc.DeleteSection("Matiere_Styrodur");
    const IniDocument again = IniDocument::FromBytes(doc.ToBytes());
    fuzz::Require(again.Get("Machine", "Type", "") == "Plenzor_v1.2", "a value set survives a write");

    {
        std::ofstream out(SettingsPath(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return 0;
    }
    const SettingsFile settings(SettingsPath());
    (void)SimulationSpeedFactor(settings);
    MachineType type;
    (void)LoadMachineType(settings.ReadSetting("Machine", "Type", ""), type);
    EnsureDefaultMaterial(settings);
    AppState state;
    state.CurrentMaterialName = settings.ReadSetting("BDDMatieres", "MatiereUtilisee", "");
    MaterialDatabase materials(settings);
    (void)materials.LoadMaterials(state);
    for (int k = 0; k < static_cast<int>(materials.ListedMaterials().size()) && k < 4; ++k)
        (void)materials.ApplyListedMaterial(k, state);
    (void)StoredMaterialHeat(settings, state.CurrentMaterialName);
    (void)StoredMaterialSpeed(settings, state.CurrentMaterialName);
    return 0;
}
