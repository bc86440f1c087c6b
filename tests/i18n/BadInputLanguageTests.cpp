// Broken language files: the parser refuses each with its reason, a set
// loaded from a folder names the file, and nothing partial comes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "i18n/LanguageFile.h"

namespace plz {
namespace {

// A complete [language] section, so a case that begins with it is broken by what follows it or by
// its encoding, not by a missing code.
const std::string Head = "[language]\ncode = \"english\"\nflag = \"gb\"\n";

TEST(BadInputLanguage, BrokenFilesAreRefusedWholeAndByName) {
    // The two long numbers are 1 followed by 40 zeros and 9 followed by 40 nines, both past a
    // 64-bit integer. A reader that let them wrap could land on a valid entry.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"binary", test::NoiseBytes()},
        {"UTF-16", test::Utf16(Head + "[labels]\n18 = \"THE WIRE IS MOVING\"\n")},
        {"a label number past any integer", Head + "[labels]\n1" + std::string(40, '0') + " = \"x\"\n"},
        {"a message number past any integer", Head + "[messages]\n9" + std::string(40, '9') + ".text = \"x\"\n"},
        {"a line of a megabyte without its closing quote", Head + "[labels]\n18 = \"" + std::string(1 << 20, 'x') + "\n"},
        {"a section name of a megabyte", Head + "[" + std::string(1 << 20, 'w')},
        {"cut off inside a value", Head + "[labels]\n18 = \"THE WI"},
    };
    for (const auto& [name, bytes] : cases) {
        const LanguageFileResult parsed = ParseLanguageFile(bytes);
        EXPECT_FALSE(parsed.Content) << name;
        EXPECT_FALSE(parsed.Error.empty()) << name;

        // A new folder for each case holds just the broken english.lang, so a refusal cannot come
        // from a file an earlier case left behind.
        test::TempFolder folder;
        test::WriteBytes(folder.File("english.lang"), bytes);
        const LanguageLoadResult loaded = LoadLanguage("english", folder.Path());
        EXPECT_FALSE(loaded.Set) << name;
        EXPECT_NE(loaded.Error.find("english.lang"), std::string::npos) << name << ": " << loaded.Error;
    }
}

TEST(BadInputLanguage, AnEmptyFileHasNoCodeOfItsOwn) {
    test::TempFolder folder;
    test::WriteBytes(folder.File("english.lang"), "");
    const LanguageLoadResult loaded = LoadLanguage("english", folder.Path());
    EXPECT_FALSE(loaded.Set);
    EXPECT_FALSE(loaded.Error.empty());
}

TEST(BadInputLanguage, TheMarkSomeEditorsPutFirstIsAccepted) {
    // The three bytes are the UTF-8 byte order mark. Head ends its lines with a bare line feed and
    // the rest uses CR LF, so one file mixes both.
    const LanguageFileResult parsed = ParseLanguageFile("\xEF\xBB\xBF" + Head + "[labels]\r\n18 = \"MOVING\"\r\n");
    ASSERT_TRUE(parsed.Content) << parsed.Error;
    EXPECT_EQ(parsed.Content->Code, "english");
}

} // namespace
} // namespace plz
