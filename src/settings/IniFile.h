#pragma once
// The sectioned key/value text format of the settings file, the project file
// and one profile format. Names match without regard to case, the first match
// wins, values come back trimmed, lines end with CR LF, and lines the program
// does not understand are kept as they are.
//
// Text is UTF-8 inside the program. On disk a line is Windows-1252 when all its
// characters fit, else UTF-8; on reading, a line that is valid UTF-8 is taken
// as UTF-8 and any other line as Windows-1252.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plz {

class IniDocument {
public:
    IniDocument() = default;
    // Parses raw file bytes.
    static IniDocument FromBytes(std::string_view bytes);
    // Loads a file; a missing or unreadable file gives an empty document.
    static IniDocument Load(const std::string& path, bool* existed = nullptr);

    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    std::string Get(std::string_view section, std::string_view key, std::string_view fallback) const;
    bool HasSection(std::string_view section) const;
    void Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes a section's header and everything up to the next header.
    void DeleteSection(std::string_view section);
    // Removes the key lines of a section, keeping its header.
    bool ClearSection(std::string_view section);
    // Removes every line that contains text anywhere.
    void DeleteLinesContaining(std::string_view text);
    // The keys of a section in file order (first occurrence of each).
    std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;
    // The names of all sections in file order.
    std::vector<std::string> Sections() const;

    // The file's bytes: every line ends with CR LF.
    std::string ToBytes() const;
    // Writes beside the target and renames over it, so the old file stays
    // whole when anything fails. Returns false on failure.
    bool Save(const std::string& path) const;

private:
    struct Line {
        std::string text;     // the whole line as read or written (UTF-8)
        std::string section;  // for a header: the section name
        std::string key;      // for a key line: the trimmed key
        std::string value;    // for a key line: the trimmed value
        enum Kind : unsigned char { Other, Header, Key } kind = Other;
    };
    static Line MakeLine(std::string text);
    void Reindex() const;
    // Index of the first header named section, or npos.
    size_t FindSection(std::string_view section) const;
    size_t FindKey(size_t header, std::string_view key) const;
    size_t SectionEnd(size_t header) const;

    std::vector<Line> lines_;
    mutable bool indexed_ = false;
    mutable std::unordered_map<std::string, size_t> sectionIndex_;
    mutable std::unordered_map<std::string, size_t> keyIndex_;  // "section\x1fkey" -> line
};

// Writes bytes to path through a temporary file beside it and a rename.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);
// Reads a whole file; nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// One-call forms on any file of this syntax.
std::string ReadIniValue(std::string_view section, std::string_view key, const std::string& path,
                         std::string_view fallback);
bool WriteIniValue(std::string_view section, std::string_view key, std::string_view value, const std::string& path);

// Encoding of one line.
std::string DecodeLine(std::string_view bytes);       // to UTF-8
std::string EncodeLine(std::string_view utf8);        // to Windows-1252 when it fits

std::string ToLowerAscii(std::string_view text);

} // namespace plz
