#pragma once
// The texts of one language: the numbered message and label tables the rest of
// the program refers to by number, the captions and tooltips of the translated
// controls of every window, and the flag shown on the language button.
//
// A set comes from a data file (see LanguageFile.h for the format). Texts may
// hold line breaks, always as CR LF. A few texts are templates that the About
// box and message 22 fill with the machine's values: BuildLanguageTexts does
// that, so a set is rebuilt whenever the machine type changes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plz {

inline constexpr int MessageCount = 106;
inline constexpr int LabelCount = 59;

struct MessageEntry {
    std::string Text;
    std::string Title;
};

// Entries 1..MessageCount; any other number reads as an empty entry.
class MessageTable {
public:
    const MessageEntry& operator()(int n) const;
    const std::string& Text(int n) const { return (*this)(n).Text; }
    const std::string& Title(int n) const { return (*this)(n).Title; }
    // Ignored for a number outside 1..MessageCount.
    void Set(int n, MessageEntry entry);

private:
    std::array<MessageEntry, MessageCount + 1> entries_{};  // [0] stays empty
};

// Entries 1..LabelCount; any other number reads as an empty text.
class LabelTable {
public:
    const std::string& operator()(int n) const;
    void Set(int n, std::string text);

private:
    std::array<std::string, LabelCount + 1> entries_{};
};

// One translated property of one control. Key is "objectName.property" with
// property one of windowTitle (a window's caption), text (label, button,
// check box or option caption), title (frame caption), toolTip, or
// tabText_N (caption of tab N of a tab control). Element k of a control array
// has the objectName name_k. Window is the objectName of the window that holds
// the control, so the same objectName may be looked up window by window.
struct ControlText {
    std::string Window;
    std::string Key;
    std::string Text;
};

// The control texts of a set in the order they are applied.
class ControlTexts {
public:
    // Adds a text or replaces the one already held under the same key.
    void Set(std::string_view window, std::string_view key, std::string text);
    // Null when the set has no text for the key.
    const std::string* Find(std::string_view key) const;
    const std::vector<ControlText>& All() const { return texts_; }
    size_t Size() const { return texts_.size(); }

private:
    std::vector<ControlText> texts_;
    std::unordered_map<std::string, size_t> index_;
};

struct LanguageSet {
    std::string Code;  // one of the five codes of LanguageCodes()
    std::string Flag;  // picture name of the flag: "fr", "us", "gb", "de", "es"
    MessageTable Messages;
    LabelTable Labels;
    ControlTexts Controls;
    // Entries the file did not give, which were taken from the French set
    // instead ("message 12 text", "label 7", "frmPlenzor cmdSTOP.toolTip").
    std::vector<std::string> Missing;
    // Keys of the file that name no translated control: most likely a typing
    // mistake in the file; they are kept but nothing uses them.
    std::vector<std::string> UnknownKeys;
};

// A text of the set's "texts" section, shown outside any control ("openFile.text",
// "readIncomplete.title"); empty when the set has none.
const std::string& NamedText(const LanguageSet& set, std::string_view key);

// The values the built texts show. Axis values are for the axes X, YG and YD
// (motor channels 1, 2 and 4).
struct MachineFigures {
    std::string MachineTypeName;
    float TravelX = 0.0f;
    float TravelY = 0.0f;
    std::array<float, 3> HomeOffsetMm{};
    std::array<int32_t, 3> HomeOffsetSteps{};
};

struct MachineType;
// The figures of a loaded machine type.
MachineFigures FiguresOf(std::string_view machineTypeName, const MachineType& type);

struct ProgramVersion {
    int Major = 0;
    int Minor = 0;
    int Revision = 0;
};

// The version this program was built as ("1.0.0" gives 1, 0, 0).
ProgramVersion CurrentProgramVersion();
ProgramVersion ParseProgramVersion(std::string_view text);

// Fills the templates of a set: message 22 and lblTitle get the machine type
// name; lblVersion the version; lblParametres the travel and home offsets,
// written with decimalSeparator as the system writes decimals. Placeholders
// are {machine}, {major}, {minor}, {revision}, {travelX}, {travelY},
// {offsetMmX}, {offsetMmYG}, {offsetMmYD}, {offsetStepsX}, {offsetStepsYG},
// {offsetStepsYD}; any other text in braces is left as it is.
LanguageSet BuildLanguageTexts(const LanguageSet& templates, const MachineFigures& machine,
                               std::string_view decimalSeparator,
                               const ProgramVersion& version = CurrentProgramVersion());

// Replaces the placeholders of one template.
std::string FillTemplate(std::string_view text, const MachineFigures& machine, std::string_view decimalSeparator,
                         const ProgramVersion& version);

// Number forms of the About box: a whole number without leading zeros
// ("#####"), and one with one to three decimals ("#0.0##"). Halves round to
// even.
std::string FormatWhole(double value);
std::string FormatOneToThreeDecimals(double value, std::string_view decimalSeparator);

} // namespace plz
