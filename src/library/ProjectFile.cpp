#include "library/ProjectFile.h"

#include <algorithm>

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "core/Messages.h"
#include "core/Numbers.h"
#include "settings/IniFile.h"

namespace plz {

std::string FormatProjectNumber(float value) { return FormatNumber(value, 6); }

std::string FormatProjectFile(const Project& project) {
    std::string out;
    size_t points = 0;
    for (const Sequence& s : project.ProjectSequences) points += s.Points.size();
    out.reserve(128 + points * 40 + project.ProjectSequences.size() * 48);
    auto header = [&](std::string_view name) {
        out += '[';
        out += name;
        out += "]\r\n";
    };
    auto key = [&](std::string_view name, std::string_view value) {
        out += name;
        out += '=';
        out += value;
        out += "\r\n";
    };
    header("ParametresSequences");
    key("NombreSequences", std::to_string(project.ProjectCount()));
    for (size_t i = 0; i < project.ProjectSequences.size(); ++i) {
        const Sequence& s = project.ProjectSequences[i];
        header("Sequence" + std::to_string(i + 1));
        key("NombrePoints", std::to_string(s.PointCount()));
        std::string value;
        for (size_t j = 0; j < s.Points.size(); ++j) {
            const SequencePoint& p = s.Points[j];
            value = FormatProjectNumber(p.X);
            value += ':';
            value += FormatProjectNumber(p.Y);
            value += ':';
            value += std::to_string(p.LimitCode);
            key(std::to_string(j + 1), value);
        }
    }
    header("Bloc");
    key("BlocX", FormatProjectNumber(project.BlockWidth));
    key("BlocY", FormatProjectNumber(project.BlockHeight));
    const bool entry = project.EntryType >= 0 && project.EntryType <= 2;
    const bool exit = project.ExitType >= 0 && project.ExitType <= 2;
    if (entry || exit) {
        header("Decoupe");
        if (entry) key("TypeEntree", std::to_string(project.EntryType));
        if (exit) key("TypeSortie", std::to_string(project.ExitType));
    }
    return out;
}

bool WriteProjectFile(const std::string& path, const Project& project) {
    return WriteFileAtomically(path, FormatProjectFile(project));
}

namespace {

std::string_view Trim(std::string_view s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    const size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        char x = a[k], y = b[k];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The key lines of one section. Numbered keys (the points) are held by number so
// that a profile of many points is looked up without a string map; the first
// line with a given key wins, as everywhere in this file syntax.
struct Section {
    std::vector<std::string_view> numbered;  // numbered[j] is key "j"; index 0 unused
    std::vector<std::pair<std::string_view, std::string_view>> named;
    size_t keyLines = 0;

    std::string_view Get(std::string_view key, bool* found) const {
        size_t number = 0;
        if (!key.empty() && key.front() != '0' && key.size() < 10 &&
            std::from_chars(key.data(), key.data() + key.size(), number).ptr == key.data() + key.size()) {
            if (number < numbered.size() && numbered[number].data() != nullptr) {
                *found = true;
                return numbered[number];
            }
            *found = false;
            return {};
        }
        for (const auto& [k, v] : named)
            if (EqualNoCase(k, key)) {
                *found = true;
                return v;
            }
        *found = false;
        return {};
    }
};

class ProjectText {
public:
    explicit ProjectText(std::string_view bytes) {
        Section* current = nullptr;
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find('\n', start);
            const size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
            if (end == std::string_view::npos) end = bytes.size();
            std::string_view line = bytes.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            start = next;
            const std::string_view t = Trim(line);
            if (t.empty()) continue;
            if (t.front() == '[') {
                const size_t close = t.find(']');
                if (close == std::string_view::npos) continue;
                const std::string name = ToLowerAscii(t.substr(1, close - 1));
                auto [it, added] = sections_.try_emplace(name);
                current = added ? &it->second : nullptr;  // keys of a repeated section are never read
                continue;
            }
            if (!current || t.front() == ';') continue;
            const size_t eq = t.find('=');
            if (eq == std::string_view::npos) continue;
            const std::string_view key = Trim(t.substr(0, eq));
            const std::string_view value = Trim(t.substr(eq + 1));
            ++current->keyLines;
            size_t number = 0;
            if (!key.empty() && key.front() != '0' && key.size() < 10 &&
                std::from_chars(key.data(), key.data() + key.size(), number).ptr == key.data() + key.size()) {
                // Bounded by the lines of the file: a number past them is kept in the
                // named list instead of growing the array.
                if (number <= bytes.size() / 2) {
                    if (current->numbered.size() <= number) current->numbered.resize(number + 1);
                    if (current->numbered[number].data() == nullptr)
                        current->numbered[number] = value.empty() ? std::string_view(t.data() + t.size(), 0) : value;
                    continue;
                }
            }
            current->named.emplace_back(key, value);
        }
    }

    const Section* Find(std::string_view section) const {
        const auto it = sections_.find(ToLowerAscii(section));
        return it == sections_.end() ? nullptr : &it->second;
    }

    std::string_view Get(std::string_view section, std::string_view key, bool* found) const {
        const Section* s = Find(section);
        if (!s) {
            *found = false;
            return {};
        }
        return s->Get(key, found);
    }

    size_t SectionCount() const { return sections_.size(); }

private:
    std::unordered_map<std::string, Section> sections_;
};

ProjectReadResult Fail(std::string detail, int64_t line = 0, bool endsEarly = false) {
    ProjectReadResult r;
    r.Message = Msg::ReadFailed;
    r.Detail = std::move(detail);
    r.Line = line;
    r.EndsEarly = endsEarly;
    return r;
}

// The line (from 1) of the file that holds at, a place inside bytes.
int64_t LineAt(std::string_view bytes, const char* at) {
    if (at < bytes.data() || at > bytes.data() + bytes.size()) return 0;
    const auto before = static_cast<size_t>(at - bytes.data());
    return 1 + static_cast<int64_t>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(before), '\n'));
}

// The last line of the file, where a file cut short stops.
int64_t LastLine(std::string_view bytes) {
    int64_t lines = static_cast<int64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    if (!bytes.empty() && bytes.back() != '\n') ++lines;
    return lines;
}

// A whole number from a file value, rounded half to even; false when out of range.
bool WholeNumber(std::string_view text, double lo, double hi, int64_t& value) {
    const double v = ParseNumber(text);
    if (!(v >= lo - 0.5 && v <= hi + 0.5)) return false;
    value = RoundHalfEven(v);
    return static_cast<double>(value) >= lo && static_cast<double>(value) <= hi;
}

} // namespace

ProjectReadResult ParseProjectFile(std::string_view bytes) {
    const ProjectText text(bytes);
    ProjectReadResult result;
    ProjectFileData& data = result.Data;
    bool found = false;

    data.BlockWidth = static_cast<float>(ParseNumber(text.Get("Bloc", "BlocX", &found)));
    data.BlockHeight = static_cast<float>(ParseNumber(text.Get("Bloc", "BlocY", &found)));

    int64_t count = 0;
    const std::string_view countText = text.Get("ParametresSequences", "NombreSequences", &found);
    if (found && !WholeNumber(countText, -2147483648.0, 2147483647.0, count))
        return Fail("NombreSequences out of range");
    if (count > static_cast<int64_t>(text.SectionCount()))
        return Fail("NombreSequences names more profiles than the file holds");
    if (count > 0) data.Sequences.reserve(static_cast<size_t>(count));
    for (int64_t i = 1; i <= count; ++i) {
        const std::string name = "Sequence" + std::to_string(i);
        const Section* section = text.Find(name);
        if (!section) return Fail(name + " is missing", LastLine(bytes), true);
        int64_t points = 0;
        const std::string_view pointsText = section->Get("NombrePoints", &found);
        if (!found || !WholeNumber(pointsText, 0.0, 2147483647.0, points) || points < 1)
            return Fail(name + ": no points");
        if (points > static_cast<int64_t>(section->keyLines))
            return Fail(name + ": fewer points than NombrePoints", LastLine(bytes), true);
        Sequence s;
        s.Points.resize(static_cast<size_t>(points));
        for (int64_t j = 1; j <= points; ++j) {
            const std::string_view value = section->Get(std::to_string(j), &found);
            const size_t c1 = value.find(':');
            const size_t c2 = c1 == std::string_view::npos ? c1 : value.find(':', c1 + 1);
            if (c2 == std::string_view::npos)
                return Fail(name + ", point " + std::to_string(j) + ": not three fields",
                            found ? LineAt(bytes, value.data()) : LastLine(bytes), !found);
            const size_t c3 = value.find(':', c2 + 1);
            SequencePoint& p = s.Points[static_cast<size_t>(j - 1)];
            p.X = static_cast<float>(ParseNumber(value.substr(0, c1)));
            p.Y = static_cast<float>(ParseNumber(value.substr(c1 + 1, c2 - c1 - 1)));
            int64_t code = 0;
            if (!WholeNumber(value.substr(c2 + 1, c3 == std::string_view::npos ? std::string_view::npos : c3 - c2 - 1),
                             -32768.0, 32767.0, code))
                return Fail(name + ", point " + std::to_string(j) + ": limit code out of range", LineAt(bytes, value.data()));
            p.LimitCode = static_cast<int16_t>(code);
            if (!std::isfinite(p.X) || !std::isfinite(p.Y))
                return Fail(name + ", point " + std::to_string(j) + ": coordinate out of range", LineAt(bytes, value.data()));
        }
        RecomputeBounds(s);
        data.Sequences.push_back(std::move(s));
    }

    int64_t entry = 0, exit = 0;
    const std::string_view entryText = text.Get("Decoupe", "TypeEntree", &found);
    if (!found || entryText.empty() || !WholeNumber(entryText, 0.0, 2.0, entry))
        return Fail("TypeEntree missing", found ? LineAt(bytes, entryText.data()) : LastLine(bytes), !found);
    const std::string_view exitText = text.Get("Decoupe", "TypeSortie", &found);
    if (!found || exitText.empty() || !WholeNumber(exitText, 0.0, 2.0, exit))
        return Fail("TypeSortie missing", found ? LineAt(bytes, exitText.data()) : LastLine(bytes), !found);
    data.EntryType = static_cast<int>(entry);
    data.ExitType = static_cast<int>(exit);
    if (!std::isfinite(data.BlockWidth) || !std::isfinite(data.BlockHeight)) return Fail("block size out of range");
    result.Ok = true;
    return result;
}

ProjectReadResult ReadProjectFile(const std::string& path) {
    const auto bytes = ReadWholeFile(path);
    if (!bytes) return Fail("cannot read " + path);
    return ParseProjectFile(*bytes);
}

std::vector<ExchangePoint> ProjectExportPoints(const Project& project) {
    std::vector<ExchangePoint> points;
    size_t total = 0;
    for (const Sequence& s : project.ProjectSequences) total += s.Points.size();
    points.reserve(total);
    for (const Sequence& s : project.ProjectSequences) {
        for (const SequencePoint& p : s.Points) {
            ExchangePoint e;
            e.X = p.X;
            e.Y = p.Y;
            points.push_back(e);
        }
    }
    return points;
}

Project ProjectFromFile(ProjectFileData data) {
    Project project;
    project.BlockWidth = data.BlockWidth;
    project.BlockHeight = data.BlockHeight;
    project.ProjectSequences = std::move(data.Sequences);
    project.EntryType = data.EntryType;
    project.ExitType = data.ExitType;
    return project;
}

} // namespace plz
