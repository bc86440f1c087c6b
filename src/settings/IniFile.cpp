/*
 * Holds an INI file as a list of lines that keep their text beside the parsed section, key and
 * value, so comments, blank lines and order survive an edit. Bytes are split into lines, decoded
 * to UTF-8 and classified by MakeLine. Lookups ignore ASCII case and go through an index that is
 * built on demand; an edit that moves lines must clear indexed_, or lookups would hit wrong lines.
 * Saving encodes line by line, to Windows-1252 where the text fits, and swaps the finished file in
 * by a rename.
 */
#include "settings/IniFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace plz {
namespace {

// Windows-1252 bytes 0x80..0x9F; the five unassigned ones map to the C1
// controls of the same number, so every byte survives a read and a write.
constexpr char32_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Splits the code point into groups of six bits behind a lead byte that tells the length. U+00E9
// gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 character at pos; returns false on an invalid sequence.
bool NextUtf8(std::string_view s, size_t& pos, char32_t& c) {
    // The caller guarantees pos < s.size(). On failure pos stays where it was, but c may already
    // have been changed.
    const auto b0 = static_cast<unsigned char>(s[pos]);
    int extra;
    if (b0 < 0x80) {
        c = b0;
        ++pos;
        return true;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2;
        c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3;
        c = b0 & 0x07;
    } else {
        // A continuation byte cannot start a character, 0xC0 and 0xC1 could only start an overlong
        // form of ASCII, and leads above 0xF4 lie beyond U+10FFFF.
        return false;
    }
    // pos + extra is the index of the character's last byte, so a sequence cut off by the end of
    // the text is refused before it is read.
    if (pos + static_cast<size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[pos + k]);
        if ((b & 0xC0) != 0x80) return false;
        c = (c << 6) | (b & 0x3F);
    }
    // Refuses what the lead byte alone does not exclude: overlong forms (E0 80 80 would decode to
    // 0), surrogates, and values past the Unicode limit (F4 90 80 80 would be 0x110000).
    if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    pos += static_cast<size_t>(extra) + 1;
    return true;
}

bool IsValidUtf8(std::string_view s) {
    size_t pos = 0;
    char32_t c;
    while (pos < s.size())
        if (!NextUtf8(s, pos, c)) return false;
    return true;
}

// Outside 0x80..0x9F the byte equals the code point. The rest is looked up by position: U+20AC
// stands at index 0 and gives 0x80. Returns -1 when Windows-1252 has no byte for the character.
int ToCp1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (int k = 0; k < 32; ++k)
        if (Cp1252High[k] == c) return 0x80 + k;
    return -1;
}

// Strips spaces and tabs only; a text of nothing else becomes empty.
std::string Trim(std::string_view s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    const size_t e = s.find_last_not_of(" \t");
    return std::string(s.substr(b, e - b + 1));
}

// The separator keeps pairs apart that would otherwise join to the same text, such as "ab" with
// "c" and "a" with "bc".
std::string KeyIndexName(std::string_view sectionLower, std::string_view keyLower) {
    std::string k(sectionLower);
    k += '\x1f';
    k += keyLower;
    return k;
}

} // namespace

// Changes A to Z alone, whatever the locale, so the bytes of a multi-byte UTF-8 character are left
// whole. Accented letters therefore keep their case and must match exactly.
std::string ToLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Decided line by line, so one file may mix both encodings. Valid UTF-8 is kept as it is;
// otherwise each byte is taken as Windows-1252, where 0xA0 and up already equal their code points.
std::string DecodeLine(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (unsigned char b : bytes) {
        if (b >= 0x80 && b < 0xA0) AppendUtf8(out, Cp1252High[b - 0x80]);
        else AppendUtf8(out, b);
    }
    return out;
}

// A line is converted as a whole or not at all, since a half-converted one could not be decoded
// again. Text that is not valid UTF-8 goes out byte for byte.
std::string EncodeLine(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    char32_t c;
    while (pos < utf8.size()) {
        if (!NextUtf8(utf8, pos, c)) return std::string(utf8);
        const int b = ToCp1252(c);
        if (b < 0) return std::string(utf8);  // does not fit: the line stays UTF-8
        out += static_cast<char>(b);
    }
    return out;
}

// Sorts a line into header, key or neither. An opening bracket without a closing one, a line
// starting with ';' and a line without '=' are neither, and survive as text alone.
IniDocument::Line IniDocument::MakeLine(std::string text) {
    Line line;
    const std::string trimmed = Trim(text);
    if (!trimmed.empty() && trimmed.front() == '[') {
        const size_t close = trimmed.find(']');
        if (close != std::string::npos) {
            line.kind = Line::Header;
            line.section = trimmed.substr(1, close - 1);
        }
    } else if (!trimmed.empty() && trimmed.front() != ';') {
        // The first '=' separates, so "a=b=c" is the key "a" with the value "b=c".
        const size_t eq = trimmed.find('=');
        if (eq != std::string::npos) {
            line.kind = Line::Key;
            line.key = Trim(std::string_view(trimmed).substr(0, eq));
            line.value = Trim(std::string_view(trimmed).substr(eq + 1));
        }
    }
    // The untrimmed text is stored because ToBytes writes it, not key and value; an untouched line
    // thus keeps its indentation.
    line.text = std::move(text);
    return line;
}

IniDocument IniDocument::FromBytes(std::string_view bytes) {
    IniDocument doc;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        // Must be worked out before end is clamped below, while npos still tells that no line feed
        // follows. For "a\r\nb" the first round has end = 2 and next = 3, the second runs to the
        // end at 4. A final line feed adds no empty line.
        const size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view raw = bytes.substr(start, end - start);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        doc.lines_.push_back(MakeLine(DecodeLine(raw)));
        start = next;
    }
    return doc;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    // An empty file copies nothing, which sets the fail bit of out, not of in; the result is then
    // an empty string and not nullopt.
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return out.str();
}

// The optional existed tells an empty file from one that could not be read, as both give a
// document without lines.
IniDocument IniDocument::Load(const std::string& path, bool* existed) {
    const auto bytes = ReadWholeFile(path);
    if (existed) *existed = bytes.has_value();
    if (!bytes) return {};
    return FromBytes(*bytes);
}

// Maps lower-case names to line numbers. Keys before the first header are left out, and so are the
// keys of a section whose name came earlier.
void IniDocument::Reindex() const {
    if (indexed_) return;
    sectionIndex_.clear();
    keyIndex_.clear();
    std::string current;
    bool inSection = false;
    bool firstOccurrence = false;
    for (size_t k = 0; k < lines_.size(); ++k) {
        const Line& line = lines_[k];
        if (line.kind == Line::Header) {
            current = ToLowerAscii(line.section);
            inSection = true;
            // emplace does not overwrite, and second is true just for a new name. With [A] x=1
            // followed by [a] x=2, the key x is found with the value 1.
            firstOccurrence = sectionIndex_.emplace(current, k).second;
        } else if (line.kind == Line::Key && inSection && firstOccurrence) {
            keyIndex_.emplace(KeyIndexName(current, ToLowerAscii(line.key)), k);
        }
    }
    indexed_ = true;
}

size_t IniDocument::FindSection(std::string_view section) const {
    Reindex();
    const auto found = sectionIndex_.find(ToLowerAscii(section));
    return found == sectionIndex_.end() ? std::string::npos : found->second;
}

// header must be an index that FindSection returned. The search goes by that line's section name,
// not by its position.
size_t IniDocument::FindKey(size_t header, std::string_view key) const {
    Reindex();
    const auto found = keyIndex_.find(KeyIndexName(ToLowerAscii(lines_[header].section), ToLowerAscii(key)));
    return found == keyIndex_.end() ? std::string::npos : found->second;
}

// One past the section's last line: the next header, or the number of lines for the last section.
size_t IniDocument::SectionEnd(size_t header) const {
    size_t k = header + 1;
    while (k < lines_.size() && lines_[k].kind != Line::Header) ++k;
    return k;
}

// A missing section and a missing key both give nullopt, whereas a key stored without a value, as
// in "Port=", gives an empty string.
std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
    const size_t header = FindSection(section);
    if (header == std::string::npos) return std::nullopt;
    const size_t line = FindKey(header, key);
    if (line == std::string::npos) return std::nullopt;
    return lines_[line].value;
}

// The fallback stands in for a missing key; a stored empty value is returned as empty.
std::string IniDocument::Get(std::string_view section, std::string_view key, std::string_view fallback) const {
    auto value = Get(section, key);
    return value ? *value : std::string(fallback);
}

bool IniDocument::HasSection(std::string_view section) const { return FindSection(section) != std::string::npos; }

// Replaces the key's line if there is one, otherwise adds a line to the section, otherwise appends
// header and line at the end of the document.
void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string text(key);
    text += '=';
    text += value;
    const size_t header = FindSection(section);
    if (header == std::string::npos) {
        lines_.push_back(MakeLine("[" + std::string(section) + "]"));
        lines_.push_back(MakeLine(std::move(text)));
        indexed_ = false;
        return;
    }
    const size_t line = FindKey(header, key);
    if (line != std::string::npos) {
        std::string keep = lines_[line].key;  // the stored spelling of the name stays
        // Neither the line's position nor its key changes, so the index stays valid and indexed_
        // is left alone.
        lines_[line] = MakeLine(keep + "=" + std::string(value));
        return;
    }
    // After the section's last non-blank line.
    size_t insertAt = SectionEnd(header);
    while (insertAt > header + 1 && Trim(lines_[insertAt - 1].text).empty()) --insertAt;
    // Blank lines before the next header stay there as the gap between sections. With a header at
    // 0, a key at 1, a blank at 2 and the next header at 3, the new line goes to 2.
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), MakeLine(std::move(text)));
    indexed_ = false;
}

// Takes out the first section of that name from its header up to the next one, comments included.
void IniDocument::DeleteSection(std::string_view section) {
    const size_t header = FindSection(section);
    if (header == std::string::npos) return;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
    indexed_ = false;
}

// Unlike DeleteSection, keeps the header, the comments and the blank lines, and returns false when
// there is no such section.
bool IniDocument::ClearSection(std::string_view section) {
    const size_t header = FindSection(section);
    if (header == std::string::npos) return false;
    const auto first = lines_.begin() + static_cast<std::ptrdiff_t>(header + 1);
    const auto last = lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header));
    lines_.erase(std::remove_if(first, last, [](const Line& l) { return l.kind == Line::Key; }), last);
    indexed_ = false;
    return true;
}

// Searches the raw text with case, in headers and comments too. An empty text is found in every
// line and would empty the document; removing a header alone leaves its keys to the section above.
void IniDocument::DeleteLinesContaining(std::string_view text) {
    lines_.erase(std::remove_if(lines_.begin(), lines_.end(),
                                [&](const Line& l) { return l.text.find(text) != std::string::npos; }),
                 lines_.end());
    indexed_ = false;
}

std::vector<std::pair<std::string, std::string>> IniDocument::Entries(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> out;
    const size_t header = FindSection(section);
    if (header == std::string::npos) return out;
    const size_t end = SectionEnd(header);
    for (size_t k = header + 1; k < end; ++k)
        if (lines_[k].kind == Line::Key && FindKey(header, lines_[k].key) == k)
            out.emplace_back(lines_[k].key, lines_[k].value);
    return out;
}

// Lists headers in file order and in their stored spelling, repeated ones included; callers that
// need unique names must filter.
std::vector<std::string> IniDocument::Sections() const {
    std::vector<std::string> out;
    for (const Line& l : lines_)
        if (l.kind == Line::Header) out.push_back(l.section);
    return out;
}

// Every line ends in CR LF, whatever ending the file had when it was read.
std::string IniDocument::ToBytes() const {
    std::string out;
    for (const Line& l : lines_) {
        out += EncodeLine(l.text);
        out += "\r\n";
    }
    return out;
}

bool IniDocument::Save(const std::string& path) const { return WriteFileAtomically(path, ToBytes()); }

// Writes a temporary file beside the target and renames it over the target once it is complete.
// When it returns false the target still has its old content.
bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(path);
    // Through a link the file it names is replaced; the link stays a link.
    if (fs::is_symlink(target, ec)) {
        const fs::path real = fs::canonical(target, ec);
        if (!ec) target = real;
    }
    fs::path folder = target.parent_path();
    // A bare file name has no parent path, and the folder is needed both for the temporary file
    // and for the sync at the end.
    if (folder.empty()) folder = ".";
    // A file marked read-only is left alone, as a write in place would leave it;
    // the rename below would otherwise replace it without a word.
#ifdef _WIN32
    const bool existed = ::_access(target.string().c_str(), 0) == 0;
    if (existed && ::_access(target.string().c_str(), 2) != 0) return false;
#else
    // Kept beyond this test: its mode is given to the new file below.
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && ::access(target.c_str(), W_OK) != 0) return false;
#endif
    std::random_device rd;
    fs::path temp;
    std::FILE* f = nullptr;
    // "x": never opened over another save's temporary file.
    for (int attempt = 0; attempt < 16 && !f; ++attempt) {
        // In the target's own folder, because a rename cannot cross file systems.
        temp = folder / (target.filename().string() + ".tmp" + std::to_string(rd() % 1000000));
        f = std::fopen(temp.string().c_str(), "wbx");
        // Only a name already taken is worth another try; a missing folder or a lack of rights
        // would fail again.
        if (!f && errno != EEXIST) return false;
    }
    if (!f) return false;
#ifndef _WIN32
    // The new file keeps the old one's permissions (a private file stays
    // private), where the owner lets us.
    if (existed) (void)::fchmod(fileno(f), old.st_mode & 07777);
#endif
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The call stands before "&& ok" here and below so that it runs even after an earlier failure;
    // otherwise a failed write would leave the file open.
    ok = std::fflush(f) == 0 && ok;
#ifndef _WIN32
    // The content must be on the disk before the rename, or a power cut could leave the new name
    // on an incomplete file.
    ok = ::fsync(fileno(f)) == 0 && ok;
#endif
    // Closed before the rename, since Windows does not rename a file that is open this way. An
    // error reported this late still counts as a failed write.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        fs::remove(temp, ec);
        return false;
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
#ifndef _WIN32
    // The rename itself reaches the disk only with the folder.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure here is ignored, as the new file is already in place.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
#endif
    return true;
}

// Loads the whole file for one value; a missing file, section or key gives the fallback.
std::string ReadIniValue(std::string_view section, std::string_view key, const std::string& path,
                         std::string_view fallback) {
    return IniDocument::Load(path).Get(section, key, fallback);
}

// Reads, changes and rewrites the whole file for one value. A file that does not exist yet is
// created with the section and the key.
bool WriteIniValue(std::string_view section, std::string_view key, std::string_view value, const std::string& path) {
    bool existed = false;
    IniDocument doc = IniDocument::Load(path, &existed);
    std::error_code ec;
    if (!existed && std::filesystem::exists(path, ec)) return false;  // there but unreadable: never overwrite
    doc.Set(section, key, value);
    return doc.Save(path);
}

} // namespace plz
