/*
 * Turns the bytes of a language file into a LanguageSet ready to apply. LoadLanguage chooses the
 * source, the embedded files or a folder, and hands it to LoadFrom. That calls LoadRaw, which
 * parses the file and merges it over its base, recursively, while Presence records which entries
 * were really given. Complete then fills the gaps from the French set and orders the controls; it
 * has to come last because it needs the record of the whole base chain. Errors travel up as French
 * text naming the file, and a failed load leaves Set empty.
 */
#include "i18n/LanguageFile.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>

#include "core/Paths.h"
#include "i18n/ControlCatalogue.h"

namespace plz {

namespace {

// Far above any real set (a full set is some 25 kB); a bigger file is not one.
constexpr size_t MaxLanguageFileBytes = 1 << 20;
// USA builds on english; a longer chain can only be a loop.
constexpr int MaxBaseDepth = 4;

// The result is a view into the caller's text and must not outlive it. The carriage return counts
// as a blank so that files with CR LF line ends parse like the others.
std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Decodes each sequence to its code point, because well-formed lead and continuation bytes alone
// do not rule out overlong forms or surrogates. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        unsigned int code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra, so this keeps the loop below inside the
        // text when a sequence is cut short.
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            code = (code << 6) | (d & 0x3F);
        }
        // Smallest code point each length may carry, indexed by the number of continuation bytes.
        // C0 80 decodes to 0, below 0x80, and is refused as overlong; C3 A9 gives 0xE9 and passes.
        const unsigned int minimum[] = {0, 0x80, 0x800, 0x10000};
        if (code < minimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// A whole number from 1 to max written with digits only, else 0.
int EntryNumber(std::string_view text, int max) {
    // Three digits at most keep n under 1000, so it cannot overflow whatever the file holds.
    // Leading zeros are accepted: "007" gives 7.
    if (text.empty() || text.size() > 3) return 0;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= max ? n : 0;
}

// Undoes the two escapes; returns false on any other backslash.
bool Unescape(std::string_view raw, std::string& out, std::string& error) {
    out.clear();
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            out += raw[i];
            continue;
        }
        // A backslash at the very end of the value has no partner, matches neither test and is an
        // error.
        if (i + 1 < raw.size() && raw[i + 1] == 'n') {
            out += "\r\n";
        } else if (i + 1 < raw.size() && raw[i + 1] == '\\') {
            out += '\\';
        } else {
            error = "barre oblique inverse isolée : écrivez \\\\ pour « \\ » et \\n pour un saut de ligne";
            return false;
        }
        // Skips the second character of the pair. Without it the raw text \\n would yield a
        // backslash, a line break and an n instead of a backslash and an n.
        ++i;
    }
    return true;
}

// Exact, case-sensitive match. The pointer goes into the static table of LanguageCodes, so it can
// be kept; null means an unknown code.
const LanguageCode* FindCode(std::string_view code) {
    for (const LanguageCode& entry : LanguageCodes())
        if (code == entry.Code) return &entry;
    return nullptr;
}

// Reads a data file by its name; nullopt when there is none.
using FileSource = std::function<std::optional<std::string>(const std::string& fileName)>;

// A parser message already carries its line, so the whole reads for example "Fichier de langue
// USA.lang : ligne 12 : signe = manquant".
std::string FileError(const std::string& fileName, const std::string& what) {
    return "Fichier de langue " + fileName + " : " + what;
}

// The file's own entries on top of what set already holds.
void ApplyContent(const LanguageFileContent& content, LanguageSet& set) {
    // An empty flag counts as not given, so the one already in the set stays.
    if (!content.Flag.empty()) set.Flag = content.Flag;
    for (const auto& field : content.Messages) {
        // Text and title arrive as separate entries, so the stored pair is read, changed in one
        // half and written back. A file that gives only 25.title keeps the base's 25.text.
        MessageEntry entry = set.Messages(field.Number);
        (field.IsTitle ? entry.Title : entry.Text) = field.Text;
        set.Messages.Set(field.Number, std::move(entry));
    }
    for (const auto& [n, text] : content.Labels) set.Labels.Set(n, text);
    for (const ControlText& control : content.Controls) set.Controls.Set(control.Window, control.Key, control.Text);
}

// Which entries were given by a file or its bases. The set alone cannot tell, since a text given
// as "" looks the same there as one never given.
struct Presence {
    std::set<std::pair<int, bool>> messages;
    std::set<int> labels;
    std::set<std::string> controls;

    void Add(const LanguageFileContent& content) {
        for (const auto& field : content.Messages) messages.insert({field.Number, field.IsTitle});
        for (const auto& label : content.Labels) labels.insert(label.first);
        // A line feed cannot occur in a section name or a key, because the parser splits lines on
        // it, so the joined string is unambiguous.
        for (const auto& control : content.Controls) controls.insert(control.Window + '\n' + control.Key);
    }
};

// Puts the controls in the order they are applied and takes what the set
// lacks from the French one, noting each gap.
void Complete(LanguageSet& set, const Presence& present, const LanguageSet* french) {
    for (int n = 1; n <= MessageCount; ++n) {
        MessageEntry entry = set.Messages(n);
        for (bool title : {false, true}) {
            // Only absence is a gap. A title written as "" was given, so it stays empty and is not
            // replaced by the French one.
            if (present.messages.count({n, title})) continue;
            // Noted even when the French text fills the gap, and also when french is null, as it
            // is while French itself is being completed.
            set.Missing.push_back("message " + std::to_string(n) + (title ? " title" : " text"));
            if (french) (title ? entry.Title : entry.Text) = title ? french->Messages.Title(n) : french->Messages.Text(n);
        }
        set.Messages.Set(n, std::move(entry));
    }
    for (int n = 1; n <= LabelCount; ++n) {
        if (present.labels.count(n)) continue;
        set.Missing.push_back("label " + std::to_string(n));
        if (french) set.Labels.Set(n, french->Labels(n));
    }
    // ControlTexts keeps the order of insertion, so walking the catalogue into a new table gives
    // the order of application whatever the order in the file.
    ControlTexts ordered;
    for (const ControlSlot& slot : TranslatedControls()) {
        // Find goes by key alone, so a hit may belong to another window. The presence record
        // includes the window and decides whether this slot was given.
        const std::string* text = set.Controls.Find(slot.Key);
        const bool given = present.controls.count(slot.Window + '\n' + slot.Key) > 0;
        if (given && text) {
            ordered.Set(slot.Window, slot.Key, *text);
            continue;
        }
        set.Missing.push_back(slot.Window + " " + slot.Key);
        // When French lacks the key too, the slot still gets an empty entry, so each catalogue key
        // can be found in the finished table.
        const std::string* fallback = french ? french->Controls.Find(slot.Key) : nullptr;
        ordered.Set(slot.Window, slot.Key, fallback ? *fallback : std::string());
    }
    // Second pass for controls outside the catalogue: they are reported and, when their key is
    // still free, appended after the known ones.
    for (const ControlText& control : set.Controls.All()) {
        if (IsTranslatedControl(control.Window, control.Key)) continue;
        set.UnknownKeys.push_back(control.Window + " " + control.Key);
        // A translated key filed under the wrong window must not displace
        // the right window's text.
        if (!ordered.Find(control.Key)) ordered.Set(control.Window, control.Key, control.Text);
    }
    set.Controls = std::move(ordered);
}

// A count is enough for messages and labels: the parser admits only numbers in range and the sets
// drop duplicates, so a full count means that no number is absent. Controls may include unknown
// keys, which would distort a count, so they are checked slot by slot.
bool HasGaps(const Presence& present) {
    if (present.messages.size() < 2 * MessageCount || present.labels.size() < LabelCount) return true;
    for (const ControlSlot& slot : TranslatedControls())
        if (!present.controls.count(slot.Window + '\n' + slot.Key)) return true;
    return false;
}

// The set of one file, merged onto its base when it names one, without the
// French completion.
struct RawSet {
    LanguageSet set;
    // Covers the base chain as well, so an entry inherited from a base is not a gap.
    Presence present;
};

// depth is 0 for the set asked for and grows by one with each base. Whenever nullopt comes back,
// error says why; a failure in a base fails the file built on it.
std::optional<RawSet> LoadRaw(const LanguageCode& code, const FileSource& source, int depth, std::string& error) {
    const std::optional<std::string> bytes = source(code.FileName);
    if (!bytes) {
        error = FileError(code.FileName, "introuvable ou illisible");
        return std::nullopt;
    }
    LanguageFileResult parsed = ParseLanguageFile(*bytes);
    if (!parsed.Content) {
        error = FileError(code.FileName, parsed.Error);
        return std::nullopt;
    }
    const LanguageFileContent& content = *parsed.Content;
    // The code entry is optional, but when present it must match the code this file was opened
    // for, which catches a file saved under another language's name.
    if (!content.Code.empty() && content.Code != code.Code) {
        error = FileError(code.FileName, "le code « " + content.Code + " » ne correspond pas à « " + code.Code + " »");
        return std::nullopt;
    }
    RawSet raw;
    if (!content.Base.empty()) {
        const LanguageCode* base = FindCode(content.Base);
        if (!base) {
            error = FileError(code.FileName, "base inconnue « " + content.Base + " »");
            return std::nullopt;
        }
        // A file that names itself as base is read at depths 0 to 4 and refused on the fifth
        // reading, so a loop ends in an error rather than in endless recursion.
        if (depth >= MaxBaseDepth) {
            error = FileError(code.FileName, "chaîne de bases trop longue ou circulaire");
            return std::nullopt;
        }
        std::optional<RawSet> under = LoadRaw(*base, source, depth + 1, error);
        if (!under) return std::nullopt;
        // The base's texts and presence become the starting point. The file's own entries have to
        // be applied afterwards, or the base would override them.
        raw = std::move(*under);
    }
    // Replaces the code left by the base: a USA set built on english must still answer to USA.
    raw.set.Code = code.Code;
    // A merged base has already left its flag here, so the table's flag serves a file without a
    // base. ApplyContent may still replace either one.
    if (raw.set.Flag.empty()) raw.set.Flag = code.Flag;
    ApplyContent(content, raw.set);
    raw.present.Add(content);
    return raw;
}

LanguageLoadResult LoadFrom(const LanguageCode& code, const FileSource& source, int depth) {
    LanguageLoadResult result;
    std::optional<RawSet> raw = LoadRaw(code, source, depth, result.Error);
    if (!raw) return result;
    // The French set is read only when this one has gaps to fill, so a
    // complete set never depends on another file.
    std::optional<LanguageSet> french;
    // Leaving French out ends the recursion, since its own gaps have no other set to come from.
    // The string_view makes this a comparison of text, not of pointers.
    if (std::string_view(code.Code) != FrenchCode && HasGaps(raw->present)) {
        LanguageLoadResult frenchResult = LoadFrom(*FindCode(FrenchCode), source, depth + 1);
        // Without French the gaps cannot be filled, so its error becomes the error of this load.
        if (!frenchResult.Set) {
            result.Error = frenchResult.Error;
            return result;
        }
        french = std::move(frenchResult.Set);
    }
    Complete(raw->set, raw->present, french ? &*french : nullptr);
    result.Set = std::move(raw->set);
    return result;
}

} // namespace

// The part before the first separator is the language, and only English looks at the region.
// "en_US.UTF-8" splits into "en" and "_US.UTF-8", whose characters 1 and 2 are "US", hence "USA".
// Case matters: "en_us" gives "english".
std::string LanguageOfLocale(std::string_view localeName) {
    const std::string_view language = localeName.substr(0, localeName.find_first_of("_-.@"));
    if (language == "fr") return "francais";
    if (language == "de") return "deutsch";
    if (language == "es") return "espanol";
    if (language == "en") {
        const std::string_view rest = localeName.substr(language.size());
        // The size test must come first: for plain "en" rest is empty and substr(1, 2) would
        // throw.
        if (rest.size() >= 3 && rest.substr(1, 2) == "US") return "USA";
    }
    return "english";
}

const std::vector<LanguageCode>& LanguageCodes() {
    // An entry for FrenchCode must remain, because LoadFrom dereferences its lookup without a
    // test.
    static const std::vector<LanguageCode> codes = {
        {"francais", "francais.lang", "fr", 0}, {"USA", "USA.lang", "us", 1},
        {"english", "english.lang", "gb", 2},   {"deutsch", "deutsch.lang", "de", 3},
        {"espanol", "espanol.lang", "es", 4},
    };
    return codes;
}

// The result is a code of the table in both cases, which lets the LoadLanguage functions
// dereference FindCode directly.
std::string ResolveLanguageCode(std::string_view code) {
    const LanguageCode* found = FindCode(code);
    return found ? found->Code : FrenchCode;
}

int LanguageDialogOption(std::string_view code) {
    const LanguageCode* found = FindCode(code);
    return found ? found->DialogOption : -1;
}

// Content stays unset until the last line is accepted, so an early return carries only an error.
// An empty file is accepted and gives empty content, whose gaps Complete then handles.
LanguageFileResult ParseLanguageFile(std::string_view bytes) {
    LanguageFileResult result;
    if (bytes.size() > MaxLanguageFileBytes) {
        result.Error = "fichier trop grand pour un jeu de textes";
        return result;
    }
    // Some editors write a byte order mark first. Left in place it would hide the "#" or "[" that
    // starts the first line.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    LanguageFileContent content;
    std::string section;
    std::set<std::string> seen;
    size_t lineStart = 0;
    int lineNumber = 0;
    // After the last line lineStart becomes size + 1, which ends the loop. When it equals size,
    // substr is still valid and yields one blank line, which is ignored.
    while (lineStart <= bytes.size()) {
        size_t lineEnd = bytes.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = bytes.size();
        const std::string_view line = Trim(bytes.substr(lineStart, lineEnd - lineStart));
        lineStart = lineEnd + 1;
        ++lineNumber;
        const auto fail = [&](const std::string& what) {
            result.Error = "ligne " + std::to_string(lineNumber) + " : " + what;
            return result;
        };
        // Runs before the comment test, so comments must be UTF-8 too.
        if (!IsValidUtf8(line)) return fail("le texte n'est pas en UTF-8");
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[') {
            // A lone "[" fails here, as its last character is that same bracket, so the substr
            // below has two brackets to drop.
            if (line.back() != ']') return fail("crochet fermant manquant");
            section = std::string(Trim(line.substr(1, line.size() - 2)));
            if (section.empty()) return fail("nom de section vide");
            continue;
        }
        // The first = ends the key, so the value may contain others.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) return fail("signe = manquant");
        const std::string key(Trim(line.substr(0, equals)));
        const std::string_view rest = Trim(line.substr(equals + 1));
        if (key.empty()) return fail("nom vide avant le signe =");
        // The size test refuses a single quote mark, which would otherwise pass as both the
        // opening and the closing one. A remark after the value, as in "x" # note, fails because
        // the line no longer ends in a quote.
        if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"')
            return fail("le texte doit être écrit entre guillemets droits \"...\"");
        std::string value, escapeError;
        if (!Unescape(rest.substr(1, rest.size() - 2), value, escapeError)) return fail(escapeError);
        if (section.empty()) return fail("entrée placée avant toute section");
        // seen spans the whole file, so a repeated key is caught even when its section is opened
        // twice, while two windows may use the same key.
        if (!seen.insert(section + '\n' + key).second) return fail("« " + key + " » est donné deux fois");

        if (section == "language") {
            if (key == "code") content.Code = value;
            else if (key == "flag") content.Flag = value;
            else if (key == "base") content.Base = value;
            else return fail("nom inconnu dans [language] : « " + key + " »");
        } else if (section == "messages") {
            const size_t dot = key.find('.');
            // "25.title" splits into 25 and "title". A key without a dot gets 0, the same value as
            // a bad number, and one test refuses both.
            const int n = dot == std::string::npos ? 0 : EntryNumber(std::string_view(key).substr(0, dot), MessageCount);
            const std::string field = dot == std::string::npos ? std::string() : key.substr(dot + 1);
            if (n == 0 || (field != "text" && field != "title"))
                return fail("message attendu sous la forme N.text ou N.title, N de 1 à " + std::to_string(MessageCount));
            content.Messages.push_back({n, field == "title", std::move(value)});
        } else if (section == "labels") {
            const int n = EntryNumber(key, LabelCount);
            if (n == 0) return fail("numéro de texte attendu, de 1 à " + std::to_string(LabelCount));
            content.Labels.emplace_back(n, std::move(value));
        } else {
            // Only the shape is checked here. A window or key outside the catalogue does not fail
            // the parse; Complete lists it in UnknownKeys.
            const size_t dot = key.find('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == key.size())
                return fail("contrôle attendu sous la forme nomDuControle.propriete");
            content.Controls.push_back({section, key, std::move(value)});
        }
    }
    result.Content = std::move(content);
    return result;
}

LanguageLoadResult LoadLanguage(std::string_view code) {
    const FileSource embedded = [](const std::string& fileName) -> std::optional<std::string> {
        for (const EmbeddedFile& file : EmbeddedLanguageFiles())
            if (fileName == file.Name) return std::string(reinterpret_cast<const char*>(file.Data), file.Size);
        return std::nullopt;
    };
    return LoadFrom(*FindCode(ResolveLanguageCode(code)), embedded, 0);
}

LanguageLoadResult LoadLanguage(std::string_view code, const std::string& folder) {
    const FileSource files = [&folder](const std::string& fileName) -> std::optional<std::string> {
        const std::string path = JoinPath(folder, fileName);
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        // One byte past the limit is enough for the parser to refuse a file
        // that is too big; never read such a file whole.
        std::string bytes(MaxLanguageFileBytes + 1, '\0');
        // A file shorter than the buffer sets the fail and end flags, so only bad() tells a real
        // read error, and gcount gives the length actually read.
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (in.bad()) return std::nullopt;
        bytes.resize(static_cast<size_t>(in.gcount()));
        return bytes;
    };
    return LoadFrom(*FindCode(ResolveLanguageCode(code)), files, 0);
}

// Only lists the folders; none is checked for existence, so that is left to the caller. An empty
// executableFolder adds no entry.
std::vector<std::string> LanguageFolderCandidates(const std::string& executableFolder) {
    std::vector<std::string> folders;
    if (!executableFolder.empty()) folders.push_back(JoinPath(executableFolder, "lang"));
#ifdef PLENZOR_LANG_SOURCE_DIR
    folders.push_back(PLENZOR_LANG_SOURCE_DIR);
#endif
    return folders;
}

} // namespace plz
