/*
 * Checks what startup does to the settings file and the library folders, and where the heat and
 * speed sliders begin. Each fixture test gets a temporary folder of its own, puts raw bytes or
 * folders there if it needs them, runs a startup function and looks at what is left on disk. The
 * slider tests touch no files.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "settings/Startup.h"

namespace plz {
namespace {

class StartupTest : public ::testing::Test {
protected:
    test::ProgramFolder folder;
    // Built from folder, so it must stay declared after it: members are initialised in declaration
    // order.
    SettingsFile settings = folder.Settings();
};

TEST_F(StartupTest, FirstStartWritesExactlyTheDefaults) {
    MigrateSettings(settings, folder.Path());
    // Compared as raw bytes, so the order of the sections and the CRLF line ends count too.
    EXPECT_EQ(test::ReadBytes(settings.Path()),
              "[BDDMatieres]\r\nMatiereUtilisee=Reglage par defaut\r\n"
              "[Matiere_Reglage par defaut]\r\nChauffeDecoupe=65\r\nVitesseDecoupe=4.0\r\n"
              "[Fichiers]\r\nDernierRepertoire=" + folder.Path() + "/Bibliotheque/Mes Decoupes/\r\n"
              "[Parametres]\r\nLangue=francais\r\n[Logiciel]\r\nMode=Normal\r\n");
}

TEST_F(StartupTest, AccentedDefaultMaterialIsMigrated) {
    // The literals break after \xE9 because a hex escape takes in every hex digit that follows,
    // and the f and a of "faut" are hex digits.
    test::WriteBytes(settings.Path(),
                     "[BDDMatieres]\r\nMatiereUtilisee=R\xE9glage par d\xE9" "faut\r\n"
                     "[Matiere_R\xE9glage par d\xE9" "faut]\r\nChauffeDecoupe=70\r\nVitesseDecoupe=3.0\r\n"
                     "[Matiere_Balsa]\r\nChauffeDecoupe=60\r\nVitesseDecoupe=4.0\r\n");
    MigrateSettings(settings, folder.Path());
    const std::string bytes = test::ReadBytes(settings.Path());
    EXPECT_EQ(bytes.find("R\xE9glage"), std::string::npos) << bytes;
    // The 70 and 3.0 stored under the accented name are not carried over; Balsa keeps its 60.
    EXPECT_EQ(settings.ReadSetting("Matiere_Reglage par defaut", "ChauffeDecoupe", ""), "65");
    EXPECT_EQ(settings.ReadSetting("Matiere_Reglage par defaut", "VitesseDecoupe", ""), "4.0");
    EXPECT_EQ(settings.ReadSetting("BDDMatieres", "MatiereUtilisee", ""), "Reglage par defaut");
    EXPECT_EQ(settings.ReadSetting("Matiere_Balsa", "ChauffeDecoupe", ""), "60");
}

TEST_F(StartupTest, EmptyValuesAreStoredBack) {
    test::WriteBytes(settings.Path(), "[Logiciel]\r\nMode=\r\n");
    EXPECT_EQ(ReadOrStoreDefault(settings, "Logiciel", "Mode", "Normal"), "Normal");
    EXPECT_EQ(settings.ReadSetting("Logiciel", "Mode", ""), "Normal");
    // The first call stored Normal, so this other default is not used.
    EXPECT_EQ(ReadOrStoreDefault(settings, "Logiciel", "Mode", "Expert"), "Normal");
}

TEST_F(StartupTest, LibraryFolders) {
    EXPECT_TRUE(LibraryFolderMissing(folder.Path()));
    EXPECT_TRUE(CreateLibraryFolders(folder.Path()));
    EXPECT_FALSE(LibraryFolderMissing(folder.Path()));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() + "/Bibliotheque/Mes Decoupes"));
}

TEST_F(StartupTest, AccentedLibraryFolderIsRenamedUnlessBothExist) {
    std::filesystem::create_directories(folder.Path() + "/Bibliothèque/Ailes");
    // Asking the question also does the rename, contents included, so Ailes turns up under the
    // unaccented name.
    EXPECT_FALSE(LibraryFolderMissing(folder.Path()));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() + "/Bibliotheque/Ailes"));

    // The unaccented folder is still there from the rename above, so now both exist.
    std::filesystem::create_directories(folder.Path() + "/Bibliothèque");
    EXPECT_FALSE(LibraryFolderMissing(folder.Path()));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() + "/Bibliothèque")) << "left alone when both exist";
}

TEST_F(StartupTest, DefaultMaterialIsRepaired) {
    test::WriteBytes(settings.Path(), "[Matiere_Reglage par defaut]\r\nVitesseDecoupe=3.5\r\n");
    EnsureDefaultMaterial(settings);
    // Only the heat was missing, yet the speed goes from 3.5 back to 4.0 as well.
    EXPECT_EQ(settings.ReadSetting("Matiere_Reglage par defaut", "ChauffeDecoupe", ""), "65");
    EXPECT_EQ(settings.ReadSetting("Matiere_Reglage par defaut", "VitesseDecoupe", ""), "4.0");
}

TEST(SliderStart, StoredHeatAndSpeed) {
    // Halves go to the even neighbour: 65.5 gives 66 but 64.5 gives 64. A comma works as the
    // decimal sign, and 120 is cut to the maximum of 100 with message 4.
    const struct {
        const char* heat;
        int value;
        int message;
    } heats[] = {{"65.5", 66, 0}, {"64.5", 64, 0}, {"65", 65, 0}, {"100", 100, 0}, {"120", 100, 4}, {"64,5", 64, 0}};
    for (const auto& c : heats) {
        const SliderStart s = HeatSliderStart(c.heat, 100);
        EXPECT_EQ(s.Value, c.value) << c.heat;
        EXPECT_EQ(s.Message, c.message) << c.heat;
    }
    // The slider counts tenths: 4.0 gives 40. 7 would be 70, so it is held at 60 with message 56,
    // while 6.0 lands on the limit without one.
    const struct {
        const char* speed;
        int value;
        int message;
    } speeds[] = {{"4.0", 40, 0}, {"7", 60, 56}, {"6.0", 60, 0}, {"2,5", 25, 0}};
    for (const auto& c : speeds) {
        const SliderStart s = SpeedSliderStart(c.speed, 60);
        EXPECT_EQ(s.Value, c.value) << c.speed;
        EXPECT_EQ(s.Message, c.message) << c.speed;
    }
}

} // namespace
} // namespace plz
