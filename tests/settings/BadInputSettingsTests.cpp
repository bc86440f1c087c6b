// Broken settings files at start-up: whatever the file holds, the material
// list keeps a usable default entry, the sliders start inside their range,
// and a value that cannot be read gives the default.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/Messages.h"
#include "core/Project.h"
#include "settings/Materials.h"
#include "settings/SettingsFile.h"
#include "settings/Startup.h"

namespace plz {
namespace {

// Builds a well-formed file around the two values, which are inserted exactly as given. A case can
// thus break the numbers alone, or damage the finished text afterwards.
std::string MaterialFile(std::string_view heat, std::string_view speed) {
    return "[BDDMatieres]\r\nMatiereUtilisee=Depron\r\n[Matiere_Depron]\r\nChauffeDecoupe=" + std::string(heat) +
           "\r\nVitesseDecoupe=" + std::string(speed) + "\r\n";
}

TEST(BadInputSettings, StartUpReadsOfABrokenFileStayInRange) {
    std::string noise;
    for (int k = 0; k < 4096; ++k) noise += static_cast<char>((k * 197 + 11) & 0xFF);
    // 1 followed by 60 zeros is 1e60: a double can hold it, but it is far beyond the largest
    // float, about 3.4e38, and beyond any integer type.
    const std::string huge = "1" + std::string(60, '0');
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"binary", test::NoiseBytes()},
        {"UTF-16", test::Utf16(MaterialFile("70", "3.0"))},
        {"cut inside a value", MaterialFile("70", "3.0").substr(0, 70)},
        {"numbers past any range", MaterialFile(huge, huge)},
        {"negative numbers past any range", MaterialFile("-" + huge, "-" + huge)},
        {"negative numbers", MaterialFile("-5", "-2,5")},
        {"numbers of 400 digits", MaterialFile(std::string(400, '9'), std::string(400, '9'))},
        {"words for numbers", MaterialFile("NaN", "inf")},
        {"a line of a megabyte", MaterialFile(std::string(1 << 20, '7'), "3")},
        {"a section header never closed", "[Matiere_Depron\r\nChauffeDecoupe=70\r\n"},
    };
    for (const auto& [name, bytes] : cases) {
        test::TempFolder folder;
        const SettingsFile settings = SettingsFile::InFolder(folder.Path());
        test::WriteBytes(settings.Path(), bytes);
        EXPECT_EQ(settings.ReadSetting("Machine", "Type", "Plenzor_v1.2"), "Plenzor_v1.2") << name;

        // This must come before the name is read: a file without a usable material entry gets one
        // here, and the reads below depend on it.
        EnsureDefaultMaterial(settings);
        AppState state;
        state.CurrentMaterialName = settings.ReadSetting("BDDMatieres", "MatiereUtilisee", "");
        MaterialDatabase materials(settings);
        (void)materials.LoadMaterials(state);
        // ASSERT ends the test at once, since the checks below make no sense without a listed
        // material.
        ASSERT_FALSE(materials.ListedMaterials().empty()) << name;
        // A number too large for a float can turn into infinity, and "NaN" and "inf" are words
        // some parsers accept as numbers. Neither may reach the cutting values.
        EXPECT_TRUE(std::isfinite(state.CutHeat) && std::isfinite(state.CutSpeed)) << name;

        // The section is named only after LoadMaterials has had the state, so it follows whatever
        // material name the load left there.
        const std::string section = "Matiere_" + state.CurrentMaterialName;
        // The raw text is passed on, and it is empty when the key cannot be read. The start
        // functions must therefore cope with an empty string as well as with bad numbers; 100 and
        // 60 are the slider ends.
        const SliderStart heat = HeatSliderStart(settings.ReadSetting(section, "ChauffeDecoupe", ""), 100);
        const SliderStart speed = SpeedSliderStart(settings.ReadSetting(section, "VitesseDecoupe", ""), 60);
        EXPECT_TRUE(heat.Value >= 0 && heat.Value <= 100) << name << ": " << heat.Value;
        EXPECT_TRUE(speed.Value >= 0 && speed.Value <= 60) << name << ": " << speed.Value;
    }
}

// Speed is counted in tenths, so "-2,5" would be -25 before it is held at 0. Sixty nines check
// that the limit is applied before any conversion to an integer could overflow. At the upper end
// the heat also carries a message.
TEST(BadInputSettings, StoredValuesBelowTheSlidersStartThemAtZero) {
    EXPECT_EQ(HeatSliderStart("-5", 100).Value, 0);
    EXPECT_EQ(HeatSliderStart("-" + std::string(60, '9'), 100).Value, 0);
    EXPECT_EQ(SpeedSliderStart("-2,5", 60).Value, 0);
    EXPECT_EQ(SpeedSliderStart("-" + std::string(60, '9'), 60).Value, 0);
    EXPECT_EQ(HeatSliderStart(std::string(60, '9'), 100).Message, Msg::HeatAboveMaximum);
}

} // namespace
} // namespace plz
