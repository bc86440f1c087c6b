/*
 * Pins down how settings are read, rewritten and removed in the INI text, mostly by comparing the
 * exact bytes left on disk. Fixture tests plant raw bytes or write through SettingsFile, then
 * check the result with ReadSetting, as bytes, or both. One test lowers the size a file of the
 * process may reach, so that a rewrite fails partway, and the last one parses a large document in
 * memory without a file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "TestSupport.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"

namespace plz {
namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    // Must stay above settings: members are initialised in declaration order, and the initialiser
    // of settings calls folder.Settings().
    test::ProgramFolder folder;
    SettingsFile settings = folder.Settings();
};

TEST_F(SettingsFileTest, MissingFileSectionOrKeyGivesTheDefault) {
    // Three kinds of miss follow in turn: no file yet, then a section that exists without the key,
    // then a section that is absent from an existing file.
    EXPECT_EQ(settings.ReadSetting("Logiciel", "Mode", ""), "");
    EXPECT_EQ(settings.ReadSetting("Logiciel", "Mode", "Normal"), "Normal");
    settings.WriteSetting("Logiciel", "Autre", "x");
    EXPECT_EQ(settings.ReadSetting("Logiciel", "Mode", "d"), "d");
    EXPECT_EQ(settings.ReadSetting("Machine", "Type", "d"), "d");
}

TEST_F(SettingsFileTest, NamesMatchWithoutCaseFirstMatchWinsValuesTrimmed) {
    test::WriteBytes(settings.Path(),
                     "[Parametres]\r\n  Langue  =  english  \r\nlangue=deutsch\r\n; a comment\r\n[PARAMETRES]\r\n"
                     "Langue=espanol\r\nExtra=1\r\n");
    EXPECT_EQ(settings.ReadSetting("parametres", "LANGUE", ""), "english");
    // The second section of the same name is never consulted.
    EXPECT_EQ(settings.ReadSetting("Parametres", "Extra", "none"), "none");
    // The write lands on the first match, the same line a read uses. That line keeps its stored
    // spelling "Langue" although "langue" was asked for, and loses the spaces around the equals
    // sign; the duplicate below it is untouched.
    settings.WriteSetting("Parametres", "langue", "francais");
    const std::string bytes = test::ReadBytes(settings.Path());
    EXPECT_NE(bytes.find("Langue=francais\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("; a comment\r\n"), std::string::npos) << "unknown lines are kept";
    EXPECT_NE(bytes.find("langue=deutsch\r\n"), std::string::npos);
}

TEST_F(SettingsFileTest, WritesCreateFileSectionAndKeyWithCrLf) {
    settings.WriteSetting("Fichiers", "DernierRepertoire", "/home/u/Découpes/");
    settings.WriteSetting("Machine", "Type", "Plenzor_v1.0");
    // Fichiers is no longer the last section here, so the new key has to go in at its end, before
    // [Machine], and not at the end of the file.
    settings.WriteSetting("Fichiers", "DernierProjet", "/home/u/a.plz");
    // The é passed as UTF-8 is stored as the single byte E9. The literal is split after \xE9
    // because the "c" that follows is a hex digit and would be read as part of the escape.
    EXPECT_EQ(test::ReadBytes(settings.Path()),
              "[Fichiers]\r\nDernierRepertoire=/home/u/D\xE9" "coupes/\r\nDernierProjet=/home/u/a.plz\r\n"
              "[Machine]\r\nType=Plenzor_v1.0\r\n");
    EXPECT_EQ(settings.ReadSetting("Fichiers", "DernierRepertoire", ""), "/home/u/Découpes/");
}

TEST_F(SettingsFileTest, EncodingIsDecidedPerLine) {
    // A Windows-1252 line from an older file, and a line only UTF-8 can hold.
    test::WriteBytes(settings.Path(), "[Matiere_R\xE9glage par d\xE9" "faut]\r\nChauffeDecoupe=65\r\n");
    EXPECT_EQ(settings.ReadSetting("Matiere_Réglage par défaut", "ChauffeDecoupe", ""), "65");
    settings.WriteSetting("Fichiers", "DernierRepertoire", "/home/u/Проекты/");
    EXPECT_EQ(settings.ReadSetting("Fichiers", "DernierRepertoire", ""), "/home/u/Проекты/");
    // Adding the Cyrillic line must not convert the rest: the old header keeps its single E9 bytes
    // while the new line is stored as UTF-8.
    const std::string bytes = test::ReadBytes(settings.Path());
    EXPECT_NE(bytes.find("[Matiere_R\xE9glage par d\xE9" "faut]"), std::string::npos);
    EXPECT_NE(bytes.find("/home/u/Проекты/"), std::string::npos);
}

TEST_F(SettingsFileTest, LongValuesComeBackWhole) {
    const std::string path(600, 'a');
    settings.WriteSetting("Fichiers", "DernierProjet", path);
    EXPECT_EQ(settings.ReadSetting("Fichiers", "DernierProjet", ""), path);
}

TEST_F(SettingsFileTest, MaterialsWriteWithAPointAndDeleteCleanly) {
    settings.WriteMaterial("Balsa", 70.0f, 2.5f);
    settings.WriteMaterial("Balsa 2", 60.0f, 4.0f);
    EXPECT_EQ(settings.ReadSetting("Matiere_Balsa", "ChauffeDecoupe", ""), "70");
    EXPECT_EQ(settings.ReadSetting("Matiere_Balsa", "VitesseDecoupe", ""), "2.5");
    EXPECT_TRUE(settings.ClearSection("Matiere_Balsa"));
    // The closing bracket belongs to the searched text: without it the header [Matiere_Balsa 2]
    // would match too and its keys would lose their section.
    settings.DeleteLinesContaining("[Matiere_Balsa]");
    EXPECT_EQ(test::ReadBytes(settings.Path()),
              "[Matiere_Balsa 2]\r\nChauffeDecoupe=60\r\nVitesseDecoupe=4.0\r\n");
}

TEST_F(SettingsFileTest, DeleteLinesKeepsAnUnterminatedLastLine) {
    // The last line has no line end. It must survive the rewrite, which gives it the CR LF it
    // lacked.
    test::WriteBytes(settings.Path(), "[A]\r\nx=1\r\n[B]\r\ny=2");
    settings.DeleteLinesContaining("x=");
    EXPECT_EQ(test::ReadBytes(settings.Path()), "[A]\r\n[B]\r\ny=2\r\n");
}

TEST_F(SettingsFileTest, DeleteSectionRemovesItsKeysOnly) {
    test::WriteBytes(settings.Path(), "[Table]\r\na=1\r\nb=2\r\n[Machine]\r\nType=Plenzor_v1.2\r\n");
    settings.DeleteSection("table");
    EXPECT_EQ(test::ReadBytes(settings.Path()), "[Machine]\r\nType=Plenzor_v1.2\r\n");
}

TEST_F(SettingsFileTest, BinaryGarbageAndHugeLinesLoseNoReadableSection) {
    std::string bytes = "[Parametres]\r\nLangue=deutsch\r\n";
    // CR and LF are left out because they would break the line in two. The other 254 values
    // include zero, so code that stops at a terminator would lose the rest of the file.
    for (int k = 0; k < 256; ++k)
        if (k != '\r' && k != '\n') bytes += static_cast<char>(k);
    bytes += "\r\n" + std::string(100000, 'z') + "\r\n[Logiciel]\r\nMode=Expert\r\n";
    test::WriteBytes(settings.Path(), bytes);
    EXPECT_EQ(settings.ReadSetting("Parametres", "Langue", ""), "deutsch");
    EXPECT_EQ(settings.ReadSetting("Logiciel", "Mode", ""), "Expert");
    settings.WriteSetting("Machine", "Type", "Plenzor_v1.0");
    const std::string after = test::ReadBytes(settings.Path());
    // No [Machine] section exists yet, so the new one is appended and the planted bytes must still
    // be an exact prefix of the file.
    EXPECT_TRUE(after.compare(0, bytes.size(), bytes) == 0) << "every byte of the unknown lines survives a rewrite";
}

// While it lives, no file of this process may grow past a few kilobytes: a
// write past that fails as on a full disk, whatever the rights of the user.
class FileSizeLimit {
public:
    // Ignoring SIGXFSZ comes before the limit is lowered: its default action ends the process,
    // whereas an ignored signal lets the write return an error. Both settings are process-wide, so
    // keep the scope of an object short.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Only the soft limit moves. The hard one stays, so the destructor can raise the soft
        // limit again without special rights.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse order, so the limit is never in force while the signal has
    // its old action back.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }

private:
    rlimit old_{};
    void (*oldSignal_)(int) = SIG_DFL;
};

TEST_F(SettingsFileTest, AWriteThatCannotCompleteLeavesTheFileAsItWas) {
    ASSERT_TRUE(settings.WriteSetting("Machine", "Type", "Plenzor_v1.2"));
    ASSERT_TRUE(settings.WriteSetting("Parametres", "Langue", "deutsch"));
    const std::string before = test::ReadBytes(settings.Path());
    {
        // A value that takes the file past what the disk can still hold.
        FileSizeLimit full(4096);
        // The value alone is 8000 bytes against a limit of 4096, so the write cannot fit however
        // small the rest of the file is.
        EXPECT_FALSE(settings.WriteSetting("Machine", "Type", std::string(8000, 'x')));
    }
    EXPECT_EQ(test::ReadBytes(settings.Path()), before);
    EXPECT_EQ(settings.ReadSetting("Machine", "Type", ""), "Plenzor_v1.2");
    // Nothing is left beside it: the unfinished copy is gone.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);
    EXPECT_TRUE(settings.WriteSetting("Machine", "Type", std::string(8000, 'x')));  // room again: it writes
}

// Rescanning the earlier keys for each new one would cost about 20 billion steps for 200000 keys,
// which shows as a stalled run. The last and the first key are read to cover both ends.
TEST(IniDocument, ManyKeysReadInLinearTime) {
    std::string bytes = "[Sequence1]\r\n";
    for (int k = 0; k < 200000; ++k) bytes += "P" + std::to_string(k) + "=" + std::to_string(k) + "\r\n";
    const IniDocument doc = IniDocument::FromBytes(bytes);
    EXPECT_EQ(doc.Get("sequence1", "P199999", ""), "199999");
    EXPECT_EQ(doc.Get("sequence1", "P0", ""), "0");
}

} // namespace
} // namespace plz
