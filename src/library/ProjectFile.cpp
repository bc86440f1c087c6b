/*
 * Turns a project into sectioned key=value text and back. Writing builds the whole text in one
 * string, section by section, then hands it over to be stored. Reading goes the other way: the
 * bytes are indexed once into sections of views, and the read functions pull counts, points and
 * panel values from that index, each passing a problem up as text until it becomes a failed
 * result. The index points into the file's bytes, so these must stay alive while it is used.
 * Counts announced by the file are checked against what it holds before memory is sized from them.
 */
#include "library/ProjectFile.h"

#include <algorithm>

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Messages.h"
#include "core/Numbers.h"
#include "settings/IniFile.h"

namespace plz {

std::string FormatProjectNumber(float value) { return FormatNumber(value, 6); }

namespace {

// The panel's sections and keys. French, as the rest of the file.
constexpr std::string_view PanelParameters = "PanneauAile";
// This name and the next also serve as stems: the outlines of a face go in sections with a number
// added, PanneauEmplanture1, PanneauEmplanture2 and so on. Writer and reader build those names the
// same way.
constexpr std::string_view RootSectionName = "PanneauEmplanture";
constexpr std::string_view TipSectionName = "PanneauSaumon";

// Appends to a string owned by the caller, which must outlive the writer. A key belongs to the
// last header written, so the order of calls decides which section it lands in.
class FileWriter {
public:
    explicit FileWriter(std::string& out) : out_(out) {}
    void Header(std::string_view name) {
        out_ += '[';
        out_ += name;
        out_ += "]\r\n";
    }
    // The value goes out as it is, with no escaping, so text that may hold a line break has to
    // pass through OneLine first.
    void Key(std::string_view name, std::string_view value) {
        out_ += name;
        out_ += '=';
        out_ += value;
        out_ += "\r\n";
    }
    // NombrePoints and the numbered points of one profile or outline.
    void Points(const Sequence& s) {
        // The count comes from PointCount while the loop runs over Points; ReadPoints refuses a
        // section with fewer points than the count announces.
        Key("NombrePoints", std::to_string(s.PointCount()));
        std::string value;
        for (size_t j = 0; j < s.Points.size(); ++j) {
            const SequencePoint& p = s.Points[j];
            value = FormatProjectNumber(p.X);
            value += ':';
            value += FormatProjectNumber(p.Y);
            value += ':';
            value += std::to_string(p.LimitCode);
            // Keys count from 1: the point at index 0 with limit code 2 is written under key 1 as
            // X:Y:2.
            Key(std::to_string(j + 1), value);
        }
    }

private:
    std::string& out_;
};

// Takes a double so that the placement's values, held as doubles, are not narrowed to float before
// they are written.
std::string Decimal(double value) { return FormatNumber(value, 6); }

// A value is one line: a line break in a file name would end it early.
std::string OneLine(std::string text) {
    // Each break character becomes one space, so a CR LF pair leaves two and the length is
    // unchanged.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

// The face's own keys must be complete before the first outline header, since that header closes
// the section for them.
void WritePanelSection(FileWriter& w, std::string_view name, const PanelSection& section) {
    w.Header(name);
    w.Key("Source", OneLine(section.Source));
    w.Key("Profil", section.Airfoil ? "1" : "0");
    w.Key("NombreContours", std::to_string(section.Outlines.size()));
    for (size_t k = 0; k < section.Outlines.size(); ++k) {
        w.Header(std::string(name) + std::to_string(k + 1));
        w.Points(section.Outlines[k]);
    }
}

void WritePanel(FileWriter& w, const WingPanel& panel) {
    w.Header(PanelParameters);
    w.Key("CordeEmplanture", Decimal(panel.RootChord));
    w.Key("CordeSaumon", Decimal(panel.TipChord));
    w.Key("Envergure", Decimal(panel.Span));
    w.Key("Fleche", Decimal(panel.Sweep));
    w.Key("Elevation", Decimal(panel.Raise));
    w.Key("Vrillage", Decimal(panel.WashoutDegrees));
    w.Key("Pivot", Decimal(panel.Pivot));
    w.Key("PointsParSurface", std::to_string(panel.PointsPerSurface));
    w.Key("CoteEmplanture", panel.RootSide == TowerSide::Left ? "Gauche" : "Droite");
    // An unset option writes no key at all, and ReadPanel leaves the field unset when the key is
    // absent; writing 0 instead would read back as a chosen value of zero.
    if (panel.Gap) w.Key("Ecart", Decimal(*panel.Gap));
    if (panel.TipKerf) w.Key("SaigneeSaumon", Decimal(*panel.TipKerf));
    w.Key("NombreLongerons", std::to_string(panel.Spars.size()));
    for (size_t k = 0; k < panel.Spars.size(); ++k) {
        const SparSlot& spar = panel.Spars[k];
        // Four fields joined by colons, in the order ReadPanel splits them: chord fraction, width,
        // depth, surface.
        w.Key("Longeron" + std::to_string(k + 1), Decimal(spar.ChordFraction) + ':' + Decimal(spar.Width) + ':' +
                                                       Decimal(spar.Depth) + ':' +
                                                       (spar.Surface == PanelSurface::Upper ? "Extrados" : "Intrados"));
    }
    const PanelPlacement& m = panel.Placement;
    w.Key("Placement", Decimal(m.A) + ':' + Decimal(m.B) + ':' + Decimal(m.C) + ':' + Decimal(m.D) + ':' +
                           Decimal(m.Tx) + ':' + Decimal(m.Ty));
    // The faces come after the last panel key, because their headers start new sections.
    WritePanelSection(w, RootSectionName, panel.Root);
    WritePanelSection(w, TipSectionName, panel.Tip);
}

// Serves the size estimate in FormatProjectFile; the text itself does not depend on it.
size_t PanelPoints(const WingPanel& panel) {
    size_t points = 0;
    for (const PanelSection* section : {&panel.Root, &panel.Tip})
        for (const Sequence& s : section->Outlines) points += s.Points.size();
    return points;
}

} // namespace

std::string FormatProjectFile(const Project& project) {
    std::string out;
    size_t points = 0;
    for (const Sequence& s : project.ProjectSequences) points += s.Points.size();
    if (project.Panel) points = PanelPoints(*project.Panel);
    // A guess that saves regrowth, not a limit: two profiles of 100 points reserve 1024 + 200 * 40
    // + 2 * 48 = 9120 bytes, and a longer text still grows.
    out.reserve(1024 + points * 40 + project.ProjectSequences.size() * 48);
    FileWriter w(out);
    w.Header("ParametresSequences");
    if (project.Panel) {
        // The shown root face is the panel's, rebuilt from its parameters on
        // opening: never a plain profile that would be cut as one.
        w.Key("NombreSequences", "0");
        // The zero count above is also what lets the file be read back: ParseProjectFile refuses a
        // panel beside a positive NombreSequences.
        WritePanel(w, *project.Panel);
    } else {
        w.Key("NombreSequences", std::to_string(project.ProjectCount()));
        for (size_t i = 0; i < project.ProjectSequences.size(); ++i) {
            w.Header("Sequence" + std::to_string(i + 1));
            w.Points(project.ProjectSequences[i]);
        }
    }
    w.Header("Bloc");
    w.Key("BlocX", FormatProjectNumber(project.BlockWidth));
    w.Key("BlocY", FormatProjectNumber(project.BlockHeight));
    // Only 0, 1 and 2 are written, the range ParseProjectFile accepts; for any other value the key
    // is left out.
    const bool entry = project.EntryType >= 0 && project.EntryType <= 2;
    const bool exit = project.ExitType >= 0 && project.ExitType <= 2;
    if (entry || exit) {
        w.Header("Decoupe");
        if (entry) w.Key("TypeEntree", std::to_string(project.EntryType));
        if (exit) w.Key("TypeSortie", std::to_string(project.ExitType));
    }
    // The links and the offset: written only when chosen, so a project
    // without them reads back as it was.
    if (project.Links == PieceLinks::Around || project.WireOffset) {
        // The header is added only if the types above did not open the section. A second [Decoupe]
        // would lose its keys on reading, since ProjectText drops the keys of a repeated section.
        if (!entry && !exit) w.Header("Decoupe");
        if (project.Links == PieceLinks::Around) w.Key(LinksKey, LinksAroundValue);
        if (project.WireOffset) w.Key(WireOffsetKey, FormatProjectNumber(*project.WireOffset));
    }
    return out;
}

bool WriteProjectFile(const std::string& path, const Project& project) {
    // The text is complete in memory before the file is touched, and the result of the write is
    // passed straight to the caller.
    return WriteFileAtomically(path, FormatProjectFile(project));
}

namespace {

// Strips spaces and tabs only. The result is a view into the same text, except that a blank input
// gives a view with a null pointer, which ProjectText has to allow for when it stores an empty
// value.
std::string_view Trim(std::string_view s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    const size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Folds the letters A to Z alone; other bytes, accented letters included, must match exactly.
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
    // A null data pointer marks a number that no line has set, which differs from a key present
    // with an empty value.
    std::vector<std::string_view> numbered;  // numbered[j] is key "j"; index 0 unused
    std::vector<std::pair<std::string_view, std::string_view>> named;
    // Counts each key line, repeated keys and named ones included, so it is an upper bound on the
    // points the section can hold.
    size_t keyLines = 0;

    std::string_view Get(std::string_view key, bool* found) const {
        size_t number = 0;
        // The same test as in the ProjectText constructor, and the two must stay alike or keys
        // would be stored in one place and sought in another. "12" counts as a number; "012" and
        // "12a" are names. Nine digits at most keep the value far from overflow.
        if (!key.empty() && key.front() != '0' && key.size() < 10 &&
            std::from_chars(key.data(), key.data() + key.size(), number).ptr == key.data() + key.size()) {
            if (number < numbered.size() && numbered[number].data() != nullptr) {
                *found = true;
                return numbered[number];
            }
            *found = false;
            return {};
        }
        // Entries stand in file order, so stopping at the first match is what makes the first line
        // win.
        for (const auto& [k, v] : named)
            if (EqualNoCase(k, key)) {
                *found = true;
                return v;
            }
        *found = false;
        return {};
    }
};

// Index of the file by section. It stores views, not copies, so the bytes given to the constructor
// must outlive it and everything taken from it, unless copied.
class ProjectText {
public:
    explicit ProjectText(std::string_view bytes) {
        Section* current = nullptr;
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find('\n', start);
            // The last line may lack a line break: it then ends at the end of the text, and next
            // stops the loop.
            const size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
            if (end == std::string_view::npos) end = bytes.size();
            std::string_view line = bytes.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            start = next;
            const std::string_view t = Trim(line);
            if (t.empty()) continue;
            if (t.front() == '[') {
                const size_t close = t.find(']');
                // A header with no closing bracket is skipped like a blank line, so the keys after
                // it still go to the section already open.
                if (close == std::string_view::npos) continue;
                const std::string name = ToLowerAscii(t.substr(1, close - 1));
                // Holding a pointer to the entry is sound although the map grows later: an
                // unordered_map keeps its elements in place when it rehashes.
                auto [it, added] = sections_.try_emplace(name);
                current = added ? &it->second : nullptr;  // keys of a repeated section are never read
                continue;
            }
            // Also drops key lines that stand before the first header, as no section is open yet.
            if (!current || t.front() == ';') continue;
            // The first equals sign splits the line, so a value, such as a file name, may contain
            // others.
            const size_t eq = t.find('=');
            if (eq == std::string_view::npos) continue;
            const std::string_view key = Trim(t.substr(0, eq));
            const std::string_view value = Trim(t.substr(eq + 1));
            // Counted before the key is sorted into either list, so that ReadPoints can compare
            // its announced count with one total.
            ++current->keyLines;
            size_t number = 0;
            if (!key.empty() && key.front() != '0' && key.size() < 10 &&
                std::from_chars(key.data(), key.data() + key.size(), number).ptr == key.data() + key.size()) {
                // Bounded by the lines of the file: a number past them is kept in the
                // named list instead of growing the array.
                if (number <= bytes.size() / 2) {
                    // In a file of 1000 bytes the array takes numbers up to 500. A line with key
                    // 999999999 costs one pair in the named list rather than an array of a billion
                    // views.
                    if (current->numbered.size() <= number) current->numbered.resize(number + 1);
                    // A later line with the same number finds the slot taken and is ignored. For
                    // an empty value the null view from Trim is replaced by a zero-length view at
                    // the end of the line: the key then counts as found, and LineAt can still
                    // place it.
                    if (current->numbered[number].data() == nullptr)
                        current->numbered[number] = value.empty() ? std::string_view(t.data() + t.size(), 0) : value;
                    continue;
                }
            }
            current->named.emplace_back(key, value);
        }
    }

    // Lower-cases the name as the constructor does. The pointer is valid as long as this object;
    // null means the file has no such section.
    const Section* Find(std::string_view section) const {
        const auto it = sections_.find(ToLowerAscii(section));
        return it == sections_.end() ? nullptr : &it->second;
    }

    // A missing section and a missing key look the same to the caller: an empty view with found
    // set to false.
    std::string_view Get(std::string_view section, std::string_view key, bool* found) const {
        const Section* s = Find(section);
        if (!s) {
            *found = false;
            return {};
        }
        return s->Get(key, found);
    }

    // Counts distinct names, a repeated header once. Each profile or outline needs a section of
    // its own, so no honest count of them can exceed this.
    size_t SectionCount() const { return sections_.size(); }

private:
    std::unordered_map<std::string, Section> sections_;
};

// Data stays as constructed, so nothing read before the failure reaches the caller. A line of 0
// means that the place is not known.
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
    // A pointer outside the text, such as the null one of an unset value, gives 0. The very end is
    // allowed because an empty value on the last line points there.
    if (at < bytes.data() || at > bytes.data() + bytes.size()) return 0;
    const auto before = static_cast<size_t>(at - bytes.data());
    return 1 + static_cast<int64_t>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(before), '\n'));
}

// The last line of the file, where a file cut short stops.
int64_t LastLine(std::string_view bytes) {
    int64_t lines = static_cast<int64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    // Text after the last break is a line too: two lines give 2 with or without a final break, and
    // an empty file gives 0.
    if (!bytes.empty() && bytes.back() != '\n') ++lines;
    return lines;
}

// A whole number from a file value, rounded half to even; false when out of range.
bool WholeNumber(std::string_view text, double lo, double hi, int64_t& value) {
    const double v = ParseNumber(text);
    // Written as a negated range so that NaN fails too. The half-unit margin lets values through
    // that may round into range, and it keeps the rounding within int64_t.
    if (!(v >= lo - 0.5 && v <= hi + 0.5)) return false;
    value = RoundHalfEven(v);
    // Checked again after rounding: with a range of 1 to 10, 0.5 passes the first test but rounds
    // to 0 and is refused, while 10.5 rounds to 10 and is accepted.
    return static_cast<double>(value) >= lo && static_cast<double>(value) <= hi;
}

// The points of the profile or outline in section name: empty when read,
// else what is wrong, and where in bytes (the file's text): the line, and
// whether the file ends before what it announces.
std::string ReadPoints(const ProjectText& text, const std::string& name, Sequence& s, std::string_view bytes,
                       int64_t& line, bool& endsEarly) {
    const auto fail = [&](std::string problem, int64_t at, bool early = false) {
        line = at;
        endsEarly = early;
        return problem;
    };
    const Section* section = text.Find(name);
    // An absent section is taken as a file cut short, hence the last line and the early end.
    if (!section) return fail(name + " is missing", LastLine(bytes), true);
    bool found = false;
    int64_t points = 0;
    const std::string_view pointsText = section->Get("NombrePoints", &found);
    if (!found || !WholeNumber(pointsText, 0.0, 2147483647.0, points) || points < 1)
        return fail(name + ": no points", found ? LineAt(bytes, pointsText.data()) : 0);
    // A coarse test that stops a huge count before the resize. NombrePoints is itself a key line,
    // so a count of 3 with only points 1 and 2 has three lines and passes here; the loop then
    // stops at point 3.
    if (points > static_cast<int64_t>(section->keyLines))
        return fail(name + ": fewer points than NombrePoints", LastLine(bytes), true);
    s.Points.resize(static_cast<size_t>(points));
    for (int64_t j = 1; j <= points; ++j) {
        const std::string_view value = section->Get(std::to_string(j), &found);
        // An absent point is an empty view with no colon, so it falls into the same refusal as a
        // malformed one; found tells them apart and decides whether the file is said to end early.
        const size_t c1 = value.find(':');
        const size_t c2 = c1 == std::string_view::npos ? c1 : value.find(':', c1 + 1);
        if (c2 == std::string_view::npos)
            return fail(name + ", point " + std::to_string(j) + ": not three fields",
                        found ? LineAt(bytes, value.data()) : LastLine(bytes), !found);
        // A third colon ends the limit code and the rest is ignored: "1:2:0:9" reads as X 1, Y 2,
        // code 0.
        const size_t c3 = value.find(':', c2 + 1);
        SequencePoint& p = s.Points[static_cast<size_t>(j - 1)];
        p.X = static_cast<float>(ParseNumber(value.substr(0, c1)));
        p.Y = static_cast<float>(ParseNumber(value.substr(c1 + 1, c2 - c1 - 1)));
        int64_t code = 0;
        if (!WholeNumber(value.substr(c2 + 1, c3 == std::string_view::npos ? std::string_view::npos : c3 - c2 - 1),
                         -32768.0, 32767.0, code))
            return fail(name + ", point " + std::to_string(j) + ": limit code out of range", LineAt(bytes, value.data()));
        p.LimitCode = static_cast<int16_t>(code);
        // Tested after the narrowing to float, so a number that is finite as a double but too
        // large for a float is refused as well.
        if (!std::isfinite(p.X) || !std::isfinite(p.Y))
            return fail(name + ", point " + std::to_string(j) + ": coordinate out of range", LineAt(bytes, value.data()));
    }
    // The file stores no box, so it has to be derived from the points before the profile is used.
    RecomputeBounds(s);
    return {};
}

// A number of the panel: a plain decimal (a comma or a point), finite as a float.
bool PanelNumber(std::string_view text, double& value) {
    // Stricter than ReadPoints, which takes what ParseNumber returns: here the form of the text is
    // checked before it is parsed. The callers use value only when the result is true.
    std::string copy(text);
    if (!IsDecimalNumber(copy)) return false;
    value = ParseNumber(copy);
    return std::isfinite(value) && std::abs(value) <= std::numeric_limits<float>::max();
}

// Splits a value at its colons.
std::vector<std::string_view> Fields(std::string_view value) {
    // Gives one field more than there are colons, so an empty value yields one empty field and
    // "a:b:" yields three. Callers must check the size before indexing.
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t colon = value.find(':', start);
        fields.push_back(Trim(value.substr(start, colon == std::string_view::npos ? colon : colon - start)));
        if (colon == std::string_view::npos) return fields;
        start = colon + 1;
    }
}

std::string ReadSection(const ProjectText& text, std::string_view bytes, std::string_view name, PanelSection& section) {
    const std::string where(name);
    const Section* keys = text.Find(name);
    if (!keys) return where + " is missing";
    bool found = false;
    // Source is optional: without the key it becomes empty, and found is not tested. The copy
    // frees it from the file's bytes.
    section.Source = std::string(keys->Get("Source", &found));
    const std::string_view airfoil = keys->Get("Profil", &found);
    if (!found || (airfoil != "0" && airfoil != "1")) return where + ": Profil is neither 0 nor 1";
    section.Airfoil = airfoil == "1";
    int64_t outlines = 0;
    const std::string_view count = keys->Get("NombreContours", &found);
    if (!found || !WholeNumber(count, 1.0, 2147483647.0, outlines))
        return where + ": NombreContours is missing or below 1";
    // Must come before the resize, or a count of two billion in a file of six sections would
    // allocate that many outlines.
    if (outlines > static_cast<int64_t>(text.SectionCount()))
        return where + ": NombreContours names more outlines than the file holds";
    section.Outlines.resize(static_cast<size_t>(outlines));
    for (int64_t k = 1; k <= outlines; ++k) {
        Sequence& outline = section.Outlines[static_cast<size_t>(k - 1)];
        int64_t line = 0;
        bool endsEarly = false;
        // The line and early-end values are not passed on, so a problem in an outline reaches the
        // caller as text without a place.
        std::string problem = ReadPoints(text, where + std::to_string(k), outline, bytes, line, endsEarly);
        if (!problem.empty()) return problem;
    }
    return {};
}

// The panel of a file that has [PanneauAile]: empty when read whole, else what is wrong and where.
std::string ReadPanel(const ProjectText& text, std::string_view bytes, WingPanel& panel) {
    // Dereferenced without a test: the caller must have found the section first, as
    // ParseProjectFile does.
    const Section& keys = *text.Find(PanelParameters);
    const std::string where(PanelParameters);
    bool found = false;
    // Writes the target only when the text is a valid number, so a failed read leaves the field as
    // it was.
    auto number = [&](std::string_view key, float& target) -> std::string {
        const std::string_view value = keys.Get(key, &found);
        double v = 0.0;
        if (!found) return where + ": " + std::string(key) + " is missing";
        if (!PanelNumber(value, v))
            return where + ": " + std::string(key) + " is not a number (" + std::string(value) + ")";
        target = static_cast<float>(v);
        return {};
    };
    // Absent is fine and leaves the field unset; present but malformed is an error, not a silent
    // default.
    auto optionalNumber = [&](std::string_view key, std::optional<float>& target) -> std::string {
        keys.Get(key, &found);
        if (!found) return {};
        float v = 0.0f;
        std::string problem = number(key, v);
        if (problem.empty()) target = v;
        return problem;
    };
    const std::pair<std::string_view, float*> required[] = {
        {"CordeEmplanture", &panel.RootChord}, {"CordeSaumon", &panel.TipChord}, {"Envergure", &panel.Span},
        {"Fleche", &panel.Sweep},              {"Elevation", &panel.Raise},      {"Vrillage", &panel.WashoutDegrees},
        {"Pivot", &panel.Pivot}};
    // Stops at the first bad key in table order, so one problem is reported at a time.
    for (const auto& [key, target] : required)
        if (std::string problem = number(key, *target); !problem.empty()) return problem;
    int64_t points = 0;
    const std::string_view pointsText = keys.Get("PointsParSurface", &found);
    if (!found || !WholeNumber(pointsText, 1.0, 1000000.0, points))
        return where + ": PointsParSurface is missing or out of range";
    panel.PointsPerSurface = static_cast<int>(points);
    const std::string_view side = keys.Get("CoteEmplanture", &found);
    if (found && EqualNoCase(side, "Gauche")) panel.RootSide = TowerSide::Left;
    else if (found && EqualNoCase(side, "Droite")) panel.RootSide = TowerSide::Right;
    else return where + ": CoteEmplanture is neither Gauche nor Droite";
    if (std::string problem = optionalNumber("Ecart", panel.Gap); !problem.empty()) return problem;
    if (std::string problem = optionalNumber("SaigneeSaumon", panel.TipKerf); !problem.empty()) return problem;

    int64_t spars = 0;
    const std::string_view sparsText = keys.Get("NombreLongerons", &found);
    // Without NombreLongerons the count stays 0 and the loop below does not run. With it, each
    // announced slot must be there.
    if (found && !WholeNumber(sparsText, 0.0, static_cast<double>(MaxSparSlots), spars))
        return where + ": NombreLongerons is above " + std::to_string(MaxSparSlots);
    for (int64_t k = 1; k <= spars; ++k) {
        const std::string key = "Longeron" + std::to_string(k);
        const std::string_view value = keys.Get(key, &found);
        if (!found) return where + ": " + key + " is missing";
        const std::vector<std::string_view> f = Fields(value);
        SparSlot spar;
        double v[3] = {0.0, 0.0, 0.0};
        const bool upper = f.size() == 4 && EqualNoCase(f[3], "Extrados");
        const bool lower = f.size() == 4 && EqualNoCase(f[3], "Intrados");
        // The order matters: upper or lower is true only with four fields, so the tests that index
        // f[0] to f[2] are not reached with fewer.
        if (!(upper || lower) || !PanelNumber(f[0], v[0]) || !PanelNumber(f[1], v[1]) || !PanelNumber(f[2], v[2]))
            return where + ": " + key + " is not fraction:width:depth:Extrados|Intrados (" + std::string(value) + ")";
        spar.ChordFraction = static_cast<float>(v[0]);
        spar.Width = static_cast<float>(v[1]);
        spar.Depth = static_cast<float>(v[2]);
        spar.Surface = upper ? PanelSurface::Upper : PanelSurface::Lower;
        panel.Spars.push_back(spar);
    }

    const std::string_view placement = keys.Get("Placement", &found);
    // Without the key the panel keeps the placement it was constructed with.
    if (found) {
        const std::vector<std::string_view> f = Fields(placement);
        double v[6] = {};
        bool ok = f.size() == 6;
        // Starting from the size test keeps f[k] within bounds, and the first field that is not a
        // number ends the loop.
        for (size_t k = 0; ok && k < 6; ++k) ok = PanelNumber(f[k], v[k]);
        // A move, a turn and a mirror keep lengths: anything else would change the chords.
        const double det = v[0] * v[3] - v[1] * v[2];
        // The determinant must be 1 or -1, and the columns (A, C) and (B, D) of unit length, each
        // within 0.001 to allow for rounded decimals. A quarter turn 0, -1, 1, 0 passes with
        // determinant 1 and a mirror -1, 0, 0, 1 with -1. Doubling gives 4 and fails; the shear 1,
        // 1, 0, 1 has determinant 1 but a second column of squared length 2, so it fails too.
        if (ok)
            ok = std::abs(std::abs(det) - 1.0) < 1e-3 && std::abs(v[0] * v[0] + v[2] * v[2] - 1.0) < 1e-3 &&
                 std::abs(v[1] * v[1] + v[3] * v[3] - 1.0) < 1e-3;
        if (!ok) return where + ": Placement is not a move, a turn or a mirror (" + std::string(placement) + ")";
        panel.Placement = {v[0], v[1], v[2], v[3], v[4], v[5]};
    }
    if (std::string problem = ReadSection(text, bytes, RootSectionName, panel.Root); !problem.empty()) return problem;
    if (std::string problem = ReadSection(text, bytes, TipSectionName, panel.Tip); !problem.empty()) return problem;
    return {};
}

} // namespace

ProjectReadResult ParseProjectFile(std::string_view bytes) {
    const ProjectText text(bytes);
    ProjectReadResult result;
    ProjectFileData& data = result.Data;
    bool found = false;

    // Whether the block keys exist is not tested: a missing one is parsed as empty text, and the
    // check at the end refuses a size that is not finite.
    data.BlockWidth = static_cast<float>(ParseNumber(text.Get("Bloc", "BlocX", &found)));
    data.BlockHeight = static_cast<float>(ParseNumber(text.Get("Bloc", "BlocY", &found)));

    int64_t count = 0;
    const std::string_view countText = text.Get("ParametresSequences", "NombreSequences", &found);
    // A missing count leaves 0, and a negative one is accepted; both run the profile loop zero
    // times.
    if (found && !WholeNumber(countText, -2147483648.0, 2147483647.0, count))
        return Fail("NombreSequences out of range");
    // Has to precede the reserve, which would otherwise trust any number the file states.
    if (count > static_cast<int64_t>(text.SectionCount()))
        return Fail("NombreSequences names more profiles than the file holds");
    if (count > 0) data.Sequences.reserve(static_cast<size_t>(count));
    for (int64_t i = 1; i <= count; ++i) {
        const std::string name = "Sequence" + std::to_string(i);
        Sequence s;
        int64_t line = 0;
        bool endsEarly = false;
        // The first profile that fails ends the reading, and its line and early-end flag go into
        // the result.
        if (std::string problem = ReadPoints(text, name, s, bytes, line, endsEarly); !problem.empty())
            return Fail(std::move(problem), line, endsEarly);
        data.Sequences.push_back(std::move(s));
    }
    if (text.Find(PanelParameters)) {
        if (count > 0)
            return Fail(std::string(PanelParameters) + ": the file holds profiles besides the panel (NombreSequences " +
                        std::to_string(count) + "); a panel is cut alone");
        WingPanel panel;
        if (std::string problem = ReadPanel(text, bytes, panel); !problem.empty()) return Fail(std::move(problem));
        data.Panel = std::move(panel);
    }

    int64_t entry = 0, exit = 0;
    const std::string_view entryText = text.Get("Decoupe", "TypeEntree", &found);
    // Both cut types are required. The writer puts this section last, so a missing key is reported
    // as a file that ends early, while a present but unusable value is reported at its own line.
    if (!found || entryText.empty() || !WholeNumber(entryText, 0.0, 2.0, entry))
        return Fail("TypeEntree missing", found ? LineAt(bytes, entryText.data()) : LastLine(bytes), !found);
    const std::string_view exitText = text.Get("Decoupe", "TypeSortie", &found);
    if (!found || exitText.empty() || !WholeNumber(exitText, 0.0, 2.0, exit))
        return Fail("TypeSortie missing", found ? LineAt(bytes, exitText.data()) : LastLine(bytes), !found);
    data.EntryType = static_cast<int>(entry);
    data.ExitType = static_cast<int>(exit);
    const std::string_view linksText = Trim(text.Get("Decoupe", LinksKey, &found));
    // An absent or empty value keeps the default. The writer stores only the Around choice, yet
    // the as-drawn word is accepted too.
    if (found && !linksText.empty()) {
        if (EqualNoCase(linksText, LinksAroundValue)) data.Links = PieceLinks::Around;
        else if (EqualNoCase(linksText, LinksAsDrawnValue)) data.Links = PieceLinks::AsDrawn;
        else return Fail(std::string(LinksKey) + ": neither " + LinksAsDrawnValue + " nor " + LinksAroundValue);
    }
    const std::string_view offsetText = Trim(text.Get("Decoupe", WireOffsetKey, &found));
    if (found && !offsetText.empty()) {
        std::string number(offsetText);
        const double offset = ParseNumber(offsetText);
        // The form is tested as well as the size, and the negated comparison also refuses NaN.
        if (!IsDecimalNumber(number) || !(std::abs(offset) <= MaxWireOffset))
            return Fail(std::string(WireOffsetKey) + ": not an offset of -3 to 3 mm");
        data.WireOffset = static_cast<float>(offset);
    }
    if (!std::isfinite(data.BlockWidth) || !std::isfinite(data.BlockHeight)) return Fail("block size out of range");
    // Set only here, after the last check, so a result marked Ok has passed them all.
    result.Ok = true;
    return result;
}

ProjectReadResult ReadProjectFile(const std::string& path) {
    const auto bytes = ReadWholeFile(path);
    if (!bytes) {
        ProjectReadResult failed = Fail("cannot read " + path);
        // Separates a file that could not be read at all from one whose content was refused; both
        // carry Msg::ReadFailed.
        failed.CannotOpen = true;
        return failed;
    }
    // The bytes live until this returns, which is enough: the result holds copies of the numbers
    // and names, not views.
    return ParseProjectFile(*bytes);
}

// Joins the profiles end to end in project order. Limit codes are not carried over and nothing
// marks where one profile stops: profiles of 4 and 3 points give 7 points, the fifth being the
// start of the second.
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

// Taken by value so that the profiles and the panel can be moved out instead of copied. Nothing is
// computed here: data from ParseProjectFile that has a panel has no profiles, so the root face
// still has to be built from the panel afterwards.
Project ProjectFromFile(ProjectFileData data) {
    Project project;
    project.BlockWidth = data.BlockWidth;
    project.BlockHeight = data.BlockHeight;
    project.ProjectSequences = std::move(data.Sequences);
    project.EntryType = data.EntryType;
    project.ExitType = data.ExitType;
    project.Panel = std::move(data.Panel);
    project.Links = data.Links;
    project.WireOffset = data.WireOffset;
    return project;
}

} // namespace plz
