/*
 * Stores the texts of a language and fills in their placeholders. Messages and labels are looked
 * up by number and controls by key, and an unknown one gives an empty or null result instead of an
 * error. BuildLanguageTexts combines the loaded templates with the figures from FiguresOf and a
 * program version, passing messages and controls through FillTemplate. It works on a copy, so the
 * same templates can be filled again for another machine.
 */
#include "i18n/LanguageSet.h"

#include <cmath>

#include "core/Numbers.h"
#include "settings/MachineType.h"

namespace plz {

namespace {
// Lookups return references, so the answer for a number out of range has to be an object that
// outlives the call.
const MessageEntry EmptyMessage{};
const std::string EmptyText;
} // namespace

// Numbers start at 1 and index entries_ directly, so 0 is out of range like a negative number.
const MessageEntry& MessageTable::operator()(int n) const {
    if (n < 1 || n > MessageCount) return EmptyMessage;
    return entries_[static_cast<size_t>(n)];
}

// A number out of range is dropped without notice, so callers have to check it if they need to
// know.
void MessageTable::Set(int n, MessageEntry entry) {
    if (n < 1 || n > MessageCount) return;
    entries_[static_cast<size_t>(n)] = std::move(entry);
}

const std::string& LabelTable::operator()(int n) const {
    if (n < 1 || n > LabelCount) return EmptyText;
    return entries_[static_cast<size_t>(n)];
}

void LabelTable::Set(int n, std::string text) {
    if (n < 1 || n > LabelCount) return;
    entries_[static_cast<size_t>(n)] = std::move(text);
}

// The key alone identifies an entry. Setting a known key again replaces its window and text but
// keeps its place in the order.
void ControlTexts::Set(std::string_view window, std::string_view key, std::string text) {
    const auto found = index_.find(std::string(key));
    if (found != index_.end()) {
        texts_[found->second].Window = std::string(window);
        texts_[found->second].Text = std::move(text);
        return;
    }
    // Must come before the push_back: the size at this moment is the position the new entry will
    // take.
    index_.emplace(std::string(key), texts_.size());
    texts_.push_back({std::string(window), std::string(key), std::move(text)});
}

// The pointer leads into texts_, so do not keep it across a Set, which may move the entries.
const std::string* ControlTexts::Find(std::string_view key) const {
    const auto found = index_.find(std::string(key));
    return found == index_.end() ? nullptr : &texts_[found->second].Text;
}

MachineFigures FiguresOf(std::string_view machineTypeName, const MachineType& type) {
    MachineFigures figures;
    figures.MachineTypeName = std::string(machineTypeName);
    figures.TravelX = type.TravelX;
    figures.TravelY = type.TravelY;
    // The About box shows the axes X, YG and YD: motor channels 1, 2 and 4.
    const size_t axes[] = {0, 1, 3};
    for (size_t k = 0; k < 3; ++k) {
        figures.HomeOffsetMm[k] = type.HomeOffsetMm[axes[k]];
        figures.HomeOffsetSteps[k] = type.HomeOffsetSteps[axes[k]];
    }
    return figures;
}

// Reads up to three numbers and stops at the first other character: "2.13.4-beta" gives 2, 13 and
// 4. Parts that are absent keep their initial value.
ProgramVersion ParseProgramVersion(std::string_view text) {
    ProgramVersion version;
    int* parts[] = {&version.Major, &version.Minor, &version.Revision};
    size_t part = 0;
    for (char c : text) {
        if (c == '.') {
            // Stops before a third dot could move part past the end of parts.
            if (++part == 3) break;
        } else if (c >= '0' && c <= '9') {
            // Versions are small; stop growing well before an int overflows.
            if (*parts[part] < 100000) *parts[part] = *parts[part] * 10 + (c - '0');
        } else {
            break;
        }
    }
    return version;
}

ProgramVersion CurrentProgramVersion() {
#ifdef PLENZOR_VERSION
    return ParseProgramVersion(PLENZOR_VERSION);
#else
    return {};
#endif
}

std::string FormatWhole(double value) {
    // NaN and infinity have no whole number to convert to.
    if (!std::isfinite(value)) return "0";
    // A blank where a travel should be reads as a fault, so zero shows as "0".
    return std::to_string(RoundHalfEven(value));
}

// Only the point is exchanged, so "12.5" with the separator "," becomes "12,5"; a text without a
// point is returned as it is.
std::string FormatOneToThreeDecimals(double value, std::string_view decimalSeparator) {
    std::string text = FormatNumber(value, 3, 1);
    const size_t point = text.find('.');
    if (point != std::string::npos) text.replace(point, 1, decimalSeparator);
    return text;
}

// Replaces {name} by its value and leaves unknown names as written. Inserted values are not
// scanned again, so a brace in a machine type name stays literal.
std::string FillTemplate(std::string_view text, const MachineFigures& machine, std::string_view decimalSeparator,
                         const ProgramVersion& version) {
    if (text.find('{') == std::string_view::npos) return std::string(text);
    const std::pair<std::string_view, std::string> values[] = {
        {"machine", machine.MachineTypeName},
        {"major", std::to_string(version.Major)},
        {"minor", std::to_string(version.Minor)},
        {"revision", std::to_string(version.Revision)},
        {"travelX", FormatWhole(machine.TravelX)},
        {"travelY", FormatWhole(machine.TravelY)},
        {"offsetMmX", FormatOneToThreeDecimals(machine.HomeOffsetMm[0], decimalSeparator)},
        {"offsetMmYG", FormatOneToThreeDecimals(machine.HomeOffsetMm[1], decimalSeparator)},
        {"offsetMmYD", FormatOneToThreeDecimals(machine.HomeOffsetMm[2], decimalSeparator)},
        {"offsetStepsX", FormatWhole(machine.HomeOffsetSteps[0])},
        {"offsetStepsYG", FormatWhole(machine.HomeOffsetSteps[1])},
        {"offsetStepsYD", FormatWhole(machine.HomeOffsetSteps[2])},
    };
    std::string out;
    out.reserve(text.size() + 32);
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('{', i);
        if (open == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, open - i));
        const size_t close = text.find('}', open);
        // With no closing brace left, no later placeholder can be complete either, so the rest is
        // copied unchanged.
        if (close == std::string_view::npos) {
            out.append(text.substr(open));
            break;
        }
        const std::string_view name = text.substr(open + 1, close - open - 1);
        bool known = false;
        for (const auto& [placeholder, value] : values) {
            if (placeholder == name) {
                out += value;
                known = true;
                break;
            }
        }
        if (known) {
            i = close + 1;
        } else {
            // Only the brace is copied and the scan resumes right after it, so a placeholder
            // nested behind it is still found: for a machine named M1, "{{machine}" becomes "{M1".
            out += '{';
            i = open + 1;
        }
    }
    return out;
}

LanguageSet BuildLanguageTexts(const LanguageSet& templates, const MachineFigures& machine,
                               std::string_view decimalSeparator, const ProgramVersion& version) {
    // The copy carries over everything that is not filled below, labels included, so braces in a
    // label stay as they are.
    LanguageSet built = templates;
    for (int n = 1; n <= MessageCount; ++n) {
        const MessageEntry& entry = templates.Messages(n);
        built.Messages.Set(n, {FillTemplate(entry.Text, machine, decimalSeparator, version),
                               FillTemplate(entry.Title, machine, decimalSeparator, version)});
    }
    // Refilled in the order of All(), which keeps the order in which controls are applied.
    ControlTexts controls;
    for (const ControlText& control : templates.Controls.All())
        controls.Set(control.Window, control.Key, FillTemplate(control.Text, machine, decimalSeparator, version));
    built.Controls = std::move(controls);
    return built;
}

// A key that is not found gives an empty text. Otherwise the reference leads into set, so set must
// outlive its use.
const std::string& NamedText(const LanguageSet& set, std::string_view key) {
    static const std::string none;
    const std::string* text = set.Controls.Find(key);
    return text ? *text : none;
}

} // namespace plz
