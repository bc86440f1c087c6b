/*
 * Turns sections of the settings file into GcodeMachine values and back, with the same range check
 * in both directions. Reading loads the document once and passes the sections whose name starts
 * with the prefix through ReadSection, which ends in CheckGcodeMachine; a section yields either a
 * machine or a problem text. Writing runs that check first, then sets the keys in a freshly loaded
 * document and saves it whole. The chosen machine is kept apart, as a plain name in another
 * section.
 */
#include "settings/GcodeMachine.h"

#include "settings/SettingsKeys.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/Numbers.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"

namespace plz {
namespace {

// The casts to unsigned char are required: tolower is undefined for negative values, which a plain
// char can hold for a non-ASCII byte.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t k = 0; k < prefix.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(text[k])) != std::tolower(static_cast<unsigned char>(prefix[k])))
            return false;
    return true;
}

// With equal lengths the prefix test covers the whole text, so "Foam" matches "foam" but not
// "Foam2".
bool SameNameNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

// Both ends belong to the range; NaN and the infinities are refused.
bool Within(float value, float low, float high) { return std::isfinite(value) && value >= low && value <= high; }

// A number of a section, or nullopt when the key is missing or not a number.
std::optional<float> ReadNumber(const IniDocument& doc, const std::string& section, const char* key) {
    const std::optional<std::string> text = doc.Get(section, key);
    if (!text) return std::nullopt;
    std::string value = *text;
    if (!IsDecimalNumber(value)) return std::nullopt;
    return static_cast<float>(ParseNumber(value));
}

// Reading and writing share these names. The keys are optional when read, so a changed spelling
// would pass for a missing key and files already written would silently fall back to the defaults.
constexpr const char* WarmUpKey = "MiseEnTemperature";
constexpr const char* AccelerationXKey = "AccelerationX";
constexpr const char* AccelerationYKey = "AccelerationY";
constexpr const char* JunctionDeviationKey = "DeviationJonction";
constexpr const char* TowerDistanceKey = "TowerDistance";
std::string WarmUpRange() { return "0 to " + std::to_string(GcodeMaxWarmUpSeconds) + " whole seconds"; }

std::string SectionOf(std::string_view name) { return GcodeMachineSectionPrefix + std::string(name); }

// Builds the machine on top of the struct's defaults and returns it only when every check passes.
// On nullopt, problem holds a text that starts with the machine's name; on success it ends empty.
std::optional<GcodeMachine> ReadSection(const IniDocument& doc, const std::string& section, std::string& problem) {
    GcodeMachine m;
    // Cut by length, so the prefix may be in any case. The caller must have matched the prefix
    // already, since substr throws when the section is shorter. A section that is just the prefix
    // gives an empty name, which the check below refuses.
    m.Name = section.substr(std::string_view(GcodeMachineSectionPrefix).size());
    struct Field {
        const char* Key;
        float* Into;
    };
    // Required keys: one that is missing or malformed rejects the section. The pointers lead into
    // the local m, so the table must not outlive it.
    const Field fields[] = {{"CourseX", &m.TravelX},        {"CourseY", &m.TravelY},
                            {"MargeCourse", &m.TravelMargin}, {"AvanceRapide", &m.RapidFeed},
                            {"AvanceMaxi", &m.MaxFeed},      {"PleineChauffe", &m.HeatFullScale}};
    for (const Field& f : fields) {
        const std::optional<float> value = ReadNumber(doc, section, f.Key);
        if (!value) {
            problem = m.Name + ": " + f.Key + " is missing or not a number";
            return std::nullopt;
        }
        *f.Into = *value;
    }
    // Files from before the setting dwell as the machines did then.
    if (const std::optional<std::string> warmUp = doc.Get(section, WarmUpKey)) {
        const std::optional<int> seconds = ParseWarmUpSeconds(*warmUp);
        if (!seconds) {
            problem = m.Name + ": " + WarmUpKey + " is not " + WarmUpRange();
            return std::nullopt;
        }
        m.WarmUpSeconds = *seconds;
    }
    // Files from before the controller's motion was kept: GRBL's defaults.
    const Field motion[] = {{AccelerationXKey, &m.AccelerationX},
                            {AccelerationYKey, &m.AccelerationY},
                            {JunctionDeviationKey, &m.JunctionDeviation},
                            {TowerDistanceKey, &m.TowerDistance}};
    for (const Field& f : motion) {
        // ReadNumber answers nullopt for a missing key and for a malformed one alike. Testing the
        // presence first lets an absent key keep its default while a malformed one rejects the
        // section.
        if (!doc.Get(section, f.Key)) continue;
        const std::optional<float> value = ReadNumber(doc, section, f.Key);
        if (!value) {
            problem = m.Name + ": " + f.Key + " is not a number";
            return std::nullopt;
        }
        *f.Into = *value;
    }
    m.Axes = MachineAxes(doc.Get(section, "Axes", "XY"));
    // Any value but exactly "0" means homing, an empty one included.
    m.Homes = doc.Get(section, "PriseOrigine", "1") != "0";
    m.Port = doc.Get(section, "Port", "");
    const std::optional<float> baud = ReadNumber(doc, section, "Bauds");
    // Without a readable number the rate is 115200; a number outside GcodeBaudRates, such as
    // 12345, is left for the check below to refuse.
    m.Baud = baud ? static_cast<int>(RoundHalfEven(*baud)) : 115200;
    // Runs once all fields are filled, because the limit of the margin depends on both travels.
    problem = CheckGcodeMachine(m);
    if (!problem.empty()) {
        problem = m.Name + ": " + problem;
        return std::nullopt;
    }
    return m;
}

} // namespace

GcodeMachineField CheckGcodeMachineField(const GcodeMachine& m) {
    using F = GcodeMachineField;
    // The name becomes a section header: a ']' would end it early when the line is parsed again,
    // and a line break would split it in two.
    if (m.Name.empty() || m.Name.size() > 40 || m.Name.find_first_of("[]=\r\n") != std::string::npos ||
        m.Name.front() == ' ' || m.Name.back() == ' ')
        return F::Name;
    if (!Within(m.TravelX, 10.0f, 10000.0f)) return F::TravelX;
    if (!Within(m.TravelY, 10.0f, 10000.0f)) return F::TravelY;
    // Relies on both travels having passed above. A travel of 600 by 300 allows a margin up to 300
    // / 4 = 75 mm.
    if (!Within(m.TravelMargin, 0.0f, std::min(m.TravelX, m.TravelY) / 4.0f)) return F::TravelMargin;
    if (!Within(m.RapidFeed, 1.0f, 100000.0f)) return F::RapidFeed;
    if (!Within(m.MaxFeed, 1.0f, 100000.0f)) return F::MaxFeed;
    if (!Within(m.HeatFullScale, 1.0f, 100000.0f)) return F::HeatFullScale;
    if (m.WarmUpSeconds < 0 || m.WarmUpSeconds > GcodeMaxWarmUpSeconds) return F::WarmUp;
    if (!Within(m.AccelerationX, GcodeMinAcceleration, GcodeMaxAcceleration)) return F::AccelerationX;
    if (!Within(m.AccelerationY, GcodeMinAcceleration, GcodeMaxAcceleration)) return F::AccelerationY;
    if (!Within(m.JunctionDeviation, GcodeMinJunctionDeviation, GcodeMaxJunctionDeviation))
        return F::JunctionDeviation;
    if (!m.Axes.Valid()) return F::Axes;
    if (!Within(m.TowerDistance, GcodeMinTowerDistance, GcodeMaxTowerDistance)) return F::TowerDistance;
    // A line feed would cut the stored line in two at the next reading. An empty port is accepted.
    if (m.Port.find_first_of("\r\n") != std::string::npos) return F::Port;
    if (std::find(std::begin(GcodeBaudRates), std::end(GcodeBaudRates), m.Baud) == std::end(GcodeBaudRates))
        return F::Baud;
    return F::None;
}

// Apart from the warm-up's, the ranges are written out in these texts, so a changed limit in
// CheckGcodeMachineField or in the header's constants must be changed here too.
std::string CheckGcodeMachine(const GcodeMachine& m) {
    switch (CheckGcodeMachineField(m)) {
    case GcodeMachineField::None: return {};
    case GcodeMachineField::Name: return "the name must have 1 to 40 characters, no [ ] =, no blank at either end";
    case GcodeMachineField::TravelX:
    case GcodeMachineField::TravelY: return "the travel must be 10 to 10000 mm";
    case GcodeMachineField::TravelMargin: return "the travel margin must be 0 to a quarter of the smaller travel";
    case GcodeMachineField::RapidFeed:
    case GcodeMachineField::MaxFeed: return "the feeds must be 1 to 100000 mm/min";
    case GcodeMachineField::HeatFullScale: return "the heat's full scale must be 1 to 100000";
    case GcodeMachineField::WarmUp: return "the warm-up must be " + WarmUpRange();
    case GcodeMachineField::AccelerationX: return "the acceleration of X must be 0.1 to 100000 mm/s²";
    case GcodeMachineField::AccelerationY: return "the acceleration of Y must be 0.1 to 100000 mm/s²";
    case GcodeMachineField::JunctionDeviation: return "the junction deviation must be 0 to 10 mm";
    case GcodeMachineField::Axes: return "the axes must be XY or four distinct letters among X Y Z A B C U V W (XYZA, XYUV)";
    case GcodeMachineField::Port: return "the port name may not hold a line break";
    case GcodeMachineField::Baud: return "the baud rate is not one a serial port offers";
    case GcodeMachineField::TowerDistance: return "the distance between the towers must be 10 to 10000 mm";
    }
    return {};
}

std::string ChosenGcodeMachineName(const SettingsFile& settings) {
    // The empty fallback makes a file without the key mean the built-in machine type.
    return settings.ReadSetting(Ini::MachineSection, Ini::ChosenGcodeMachineKey, "");
}

bool StoreChosenGcodeMachine(const SettingsFile& settings, const std::string& name) {
    return settings.WriteSetting(Ini::MachineSection, Ini::ChosenGcodeMachineKey, name);
}

// Travel, homing and the remaining values come from the struct's defaults, so changing those
// changes this machine as well.
GcodeMachine SimulatedGrblMachine(std::string name) {
    GcodeMachine machine;
    machine.Name = std::move(name);
    machine.Port = SimulatedGrblPortName;
    machine.Axes = MachineAxes::Four();
    return machine;
}

std::optional<int> ParseWarmUpSeconds(std::string text) {
    if (!IsDecimalNumber(text)) return std::nullopt;
    const double seconds = ParseNumber(text);
    // Comparing with floor refuses decimals: "20.0" gives 20, while "2.5" differs from its floor 2
    // and is rejected. The range is tested before the cast, so the value is sure to fit an int.
    if (seconds != std::floor(seconds) || seconds < 0.0 || seconds > GcodeMaxWarmUpSeconds) return std::nullopt;
    return static_cast<int>(seconds);
}

GcodeMachineList ReadGcodeMachines(const SettingsFile& settings) {
    GcodeMachineList out;
    // A missing or unreadable file loads as an empty document, which gives an empty list without
    // problems.
    const IniDocument doc = IniDocument::Load(settings.Path());
    for (const std::string& section : doc.Sections()) {
        if (!StartsWithNoCase(section, GcodeMachineSectionPrefix)) continue;
        std::string problem;
        std::optional<GcodeMachine> machine = ReadSection(doc, section, problem);
        // Sections lists repeated headers too, and names that differ just in case count as one.
        // The test of machine comes first because the lambda dereferences it.
        const bool repeated = machine && std::any_of(out.Machines.begin(), out.Machines.end(), [&](const auto& m) {
                                  return SameNameNoCase(m.Name, machine->Name);
                              });
        if (repeated) continue;  // the first section of a name wins, as for every setting
        if (machine)
            out.Machines.push_back(std::move(*machine));
        else
            out.Problems.push_back(problem);
    }
    return out;
}

// Reads the whole list again at each call. A section that was rejected is not found here, just
// like an unknown name.
std::optional<GcodeMachine> FindGcodeMachine(const SettingsFile& settings, std::string_view name) {
    GcodeMachineList list = ReadGcodeMachines(settings);
    for (GcodeMachine& m : list.Machines)
        if (SameNameNoCase(m.Name, name)) return std::move(m);
    return std::nullopt;
}

bool WriteGcodeMachine(const SettingsFile& settings, const GcodeMachine& m) {
    // Tested before the file is touched, so values that the reading would refuse are not stored.
    if (!CheckGcodeMachine(m).empty()) return false;
    bool existed = false;
    // Load returns an empty document for a missing file and for an unreadable one; existed,
    // together with Exists, tells them apart. Saving over an unreadable file would lose all its
    // other settings.
    IniDocument doc = IniDocument::Load(settings.Path(), &existed);
    if (!existed && settings.Exists()) return false;  // there but unreadable: never replace it
    const std::string section = SectionOf(m.Name);
    // The keys must match those in ReadSection. Set changes the document in memory alone, and
    // leaves other lines of the section in place; nothing reaches the disk before the single Save
    // at the end.
    doc.Set(section, "CourseX", FormatNumber(m.TravelX, ShortestDecimals, 0));
    doc.Set(section, "CourseY", FormatNumber(m.TravelY, ShortestDecimals, 0));
    doc.Set(section, "MargeCourse", FormatNumber(m.TravelMargin, ShortestDecimals, 0));
    doc.Set(section, "AvanceRapide", FormatNumber(m.RapidFeed, ShortestDecimals, 0));
    doc.Set(section, "AvanceMaxi", FormatNumber(m.MaxFeed, ShortestDecimals, 0));
    doc.Set(section, "PleineChauffe", FormatNumber(m.HeatFullScale, ShortestDecimals, 0));
    doc.Set(section, WarmUpKey, std::to_string(m.WarmUpSeconds));
    doc.Set(section, AccelerationXKey, FormatNumber(m.AccelerationX, ShortestDecimals, 0));
    doc.Set(section, AccelerationYKey, FormatNumber(m.AccelerationY, ShortestDecimals, 0));
    doc.Set(section, JunctionDeviationKey, FormatNumber(m.JunctionDeviation, ShortestDecimals, 0));
    doc.Set(section, "Axes", m.Axes.Letters());
    doc.Set(section, TowerDistanceKey, FormatNumber(m.TowerDistance, ShortestDecimals, 0));
    doc.Set(section, "PriseOrigine", m.Homes ? "1" : "0");
    doc.Set(section, "Port", m.Port);
    doc.Set(section, "Bauds", std::to_string(m.Baud));
    return doc.Save(settings.Path());
}

// Removes the machine's own section; the chosen name is a separate setting and is not updated
// here.
bool DeleteGcodeMachine(const SettingsFile& settings, std::string_view name) {
    return settings.DeleteSection(SectionOf(name));
}

} // namespace plz
