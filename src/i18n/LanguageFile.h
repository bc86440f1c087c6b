#pragma once
// Language data files and the choice of a set by its code.
//
// A language file is UTF-8 text, one entry per line, meant to be edited by a
// translator with any text editor:
//
//   # a comment
//   [language]
//   code = "english"
//   flag = "gb"
//   base = "english"          (optional: start from that set, then override)
//
//   [messages]
//   25.text = "The operation was canceled."
//   25.title = "Emergency stop"
//
//   [labels]
//   18 = "THE WIRE IS MOVING"
//
//   [frmPlenzor]               (any other section names a window)
//   cmdSTOP.toolTip = "Emergency stop!"
//
// A value is everything between the first and the last double quote of its
// line, so quotes inside need no escape and blanks at either end are kept.
// Two escapes exist: \n is a line break (CR LF in the program) and \\ a
// backslash. Lines that are blank or start with # or ; are ignored.
//
// The files ship compiled into the program (EmbeddedLanguageFiles); a folder
// holding newer copies can be passed instead, which lets a translator try a
// change without a rebuild.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/LanguageSet.h"

namespace plz {

struct LanguageCode {
    const char* Code;      // the value kept under "Parametres"/"Langue"
    const char* FileName;  // the data file of its set
    const char* Flag;
    int DialogOption;      // index of its option in the language dialog
};

// The five codes in dialog order: "francais", "USA", "english", "deutsch",
// "espanol".
const std::vector<LanguageCode>& LanguageCodes();
inline constexpr const char* FrenchCode = "francais";

// The code whose set a code selects: the code itself when it is one of the
// five (exact spelling), "francais" for anything else.
std::string ResolveLanguageCode(std::string_view code);
// The language dialog's option for a code, or -1 when the code is not one of
// the five (the dialog then keeps its default selection).
int LanguageDialogOption(std::string_view code);
// The code of a system locale's language ("fr_FR" -> "francais", "en_US" ->
// "USA", "en_GB" -> "english", "de_AT" -> "deutsch", "es_MX" -> "espanol"):
// English for a language none of the sets speaks, and for an empty name.
std::string LanguageOfLocale(std::string_view localeName);

// What a file says, before any base set is merged in.
struct LanguageFileContent {
    std::string Code;
    std::string Flag;
    std::string Base;
    struct MessageField {
        int Number;
        bool IsTitle;
        std::string Text;
    };
    std::vector<MessageField> Messages;  // in file order
    std::vector<std::pair<int, std::string>> Labels;
    std::vector<ControlText> Controls;
};

struct LanguageFileResult {
    std::optional<LanguageFileContent> Content;
    std::string Error;  // "line 12: ..." when Content is empty
};

// Parses the bytes of a language file. A broken line stops the parse with
// its line number; nothing partial is returned.
LanguageFileResult ParseLanguageFile(std::string_view bytes);

struct LanguageLoadResult {
    std::optional<LanguageSet> Set;
    std::string Error;  // why Set is empty: unreadable or broken file, with its name
};

// The set a code selects (ResolveLanguageCode), from the files compiled into
// the program. Entries a file lacks come from the French set and are listed
// in Missing.
LanguageLoadResult LoadLanguage(std::string_view code);
// The same from the data files of a folder.
LanguageLoadResult LoadLanguage(std::string_view code, const std::string& folder);

// Folders where copies of the data files may sit, most likely first: "lang"
// beside the executable, then the source tree's copy when the build knows it.
std::vector<std::string> LanguageFolderCandidates(const std::string& executableFolder);

struct EmbeddedFile {
    const char* Name;
    const unsigned char* Data;
    size_t Size;
};
// The data files as compiled into the program (generated at build time).
const std::vector<EmbeddedFile>& EmbeddedLanguageFiles();

} // namespace plz
