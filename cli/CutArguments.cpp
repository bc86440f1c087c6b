/*
 * Turns the words after a cut command into settings for a cut. Reading stops at the first mistake;
 * only after a clean read is the settings file consulted, for the machine when none was named, the
 * tower distance and the material's heat and speed. A heat or speed typed on the command line is
 * applied after the material's, so it wins. A mistake comes back as text in Error with the other
 * fields perhaps half filled, so Error has to be looked at first.
 */
#include "CutArguments.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/Numbers.h"
#include "library/ProjectFile.h"
#include "settings/IniFile.h"
#include "settings/Materials.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

namespace plz {

// Only the declarations and help are here: ParseCutArguments compares the names in its own chain,
// so a new option has to be added in both places. The list is built on the first call and the
// reference stays good for the rest of the run.
const std::vector<CommandOption>& CutOptions() {
    static const std::vector<CommandOption> options = {
        {"--machine", "NAME",
         "the machine: a built-in type such as " + std::string(MachineTypeV12) +
             ", a G-code machine of the settings file, or " + SimulatedGrblPortName +
             " for the simulated GRBL controller; else the one chosen in the window"},
        {"--material", "NAME", "a material of the settings file, for its heat and speed"},
        {"--heat", "P", "the wire's heat, 1 to 100 (instead of the material's)"},
        {"--speed", "V", "the cutting speed, 0.1 to 6.0 (instead of the material's)"},
        {"--entry", "N", "how the wire goes into the block: 0, 1 or 2, as the window's entry buttons"},
        {"--exit", "N", "how the wire comes out of the block: 0, 1 or 2, as the window's exit buttons"},
        {"--offset", "D",
         "the wire's offset in mm: one of the Normal offset buttons, or any of -3 to 3 in Expert mode (the project's "
         "own when not given, else 0)"},
        {"--links", "as-drawn|around",
         "the wire's moves between pieces: straight in project order, or around the pieces (the project's choice "
         "when not given)"},
        {"--mode", "Normal|Expert", "the mode whose offset buttons --offset picks from (Normal when not given)"},
        {"--towers", "MM", "the distance between the towers in mm, over the machine's setting (a wing panel)"},
    };
    return options;
}

CutArguments ParseCutArguments(const std::vector<std::string>& args, const std::vector<std::string>& extraOptions,
                               const std::string& settingsPath) {
    CutArguments out;
    std::optional<std::string> material;
    std::optional<float> heat, speed;
    // Refused text sets Error and gives nothing, so the callers below just skip their assignment
    // and the loop ends at its next test.
    auto number = [&](const std::string& option, std::string text) -> std::optional<double> {
        if (!IsDecimalNumber(text)) {
            out.Error = "not a number for " + option + ": " + text;
            return std::nullopt;
        }
        return ParseNumber(text);
    };
    bool machineGiven = false;
    for (size_t k = 0; k < args.size() && out.Error.empty(); ++k) {
        const std::string& option = args[k];
        // A word with a single dash, such as -x, counts as the project. A negative value after its
        // option does not get here, because the option takes it: --offset -1.5 uses up both words.
        if (option.rfind("--", 0) != 0) {
            if (!out.ProjectPath.empty()) out.Error = "more than one project: " + option;
            out.ProjectPath = option;
            continue;
        }
        if (k + 1 >= args.size()) {
            out.Error = "missing value for " + option;
            break;
        }
        const std::string value = args[++k];
        if (option == "--machine") {
            out.Settings.Machine = value;
            machineGiven = true;
        } else if (option == "--material") {
            material = value;
        } else if (option == "--mode") {
            if (value != "Normal" && value != "Expert") out.Error = "mode must be Normal or Expert: " + value;
            out.Settings.Mode = value;
        } else if (option == "--heat") {
            if (auto v = number(option, value)) {
                // The range is tested before rounding, so 100.4 is refused though it would round
                // to 100, while 64.5 passes and becomes 64, its even neighbour.
                if (*v < HeatSliderMin || *v > HeatSliderMax) out.Error = "heat must be 1 to 100: " + value;
                heat = static_cast<float>(RoundHalfEven(*v));
            }
        } else if (option == "--speed") {
            if (auto v = number(option, value)) {
                // The speed slider counts in tenths: 2.34 gives 23.4, which passes and rounds to
                // 23, stored as 2.3.
                const double tenths = *v * 10.0;
                if (tenths < SpeedSliderMin || tenths > SpeedSliderMax) out.Error = "speed must be 0.1 to 6.0: " + value;
                speed = static_cast<float>(RoundHalfEven(tenths)) / 10.0f;
            }
        } else if (option == "--entry" || option == "--exit") {
            if (value.size() != 1 || value[0] < '0' || value[0] > '2') {
                out.Error = option + " must be 0, 1 or 2: " + value;
            } else {
                (option == "--entry" ? out.Settings.Entry : out.Settings.Exit) = value[0] - '0';
            }
        } else if (option == "--links") {
            if (value == "as-drawn") out.Settings.Links = PieceLinks::AsDrawn;
            else if (value == "around") out.Settings.Links = PieceLinks::Around;
            else out.Error = "links must be as-drawn or around: " + value;
        } else if (option == "--towers") {
            if (auto v = number(option, value)) {
                // Zero has to be refused because Settings.Towers uses it for no distance given.
                if (!(*v > 0.0)) out.Error = "the distance between the towers must be more than 0 mm: " + value;
                else if (*v > MaxTowerDistance) out.Error = "the distance between the towers must be at most " +
                                                             FormatNumber(MaxTowerDistance, ShortestDecimals, 0) + " mm: " + value;
                else out.Settings.Towers = static_cast<float>(*v);
            }
        } else if (option == "--offset") {
            // Only stored here: the values allowed depend on --mode, which may come later on the
            // line.
            if (auto v = number(option, value)) out.Settings.Offset = static_cast<float>(*v);
        } else if (std::find(extraOptions.begin(), extraOptions.end(), option) != extraOptions.end()) {
            out.Extra.emplace_back(option, value);
        } else {
            out.Error = "unknown option: " + option;
        }
    }
    if (!out.Error.empty()) return out;
    if (out.ProjectPath.empty()) {
        out.Error = "no project file given";
        return out;
    }
    // Zero is accepted in both modes without looking for a button. Otherwise Expert takes any
    // value up to MaxWireOffset either way, while Normal needs a button of exactly this value.
    if (out.Settings.Offset && *out.Settings.Offset != 0.0f) {
        const float d = *out.Settings.Offset;
        if (out.Settings.Mode == "Expert" ? !(std::abs(d) <= MaxWireOffset) : OffsetButtonFor(d, out.Settings.Mode) < 0) {
            out.Error = out.Settings.Mode == "Expert"
                            ? "the offset must be -3 to 3 mm: " + FormatNumber(d, ShortestDecimals, 0)
                            : "no offset button of " + FormatNumber(d, ShortestDecimals, 0) + " mm in " + out.Settings.Mode + " mode";
            return out;
        }
    }
    if (!machineGiven) {
        // The machine chosen in the window, as it stored it: a G-code machine,
        // its simulated GRBL controller, or the built-in type.
        const SettingsFile stored(settingsPath);
        const std::string gcode = ChosenGcodeMachineName(stored);
        if (!gcode.empty()) out.Settings.Machine = gcode;
        else out.Settings.Machine = stored.ReadSetting(Ini::MachineSection, Ini::MachineTypeKey, MachineTypeV12);
    }
    out.MachineName = out.Settings.Machine;
    MachineType builtIn;
    // The load serves only to test the name. A G-code machine does not get a stored tower distance
    // here and keeps the default of CutSettings.
    if (LoadMachineType(out.Settings.Machine, builtIn)) {
        out.Settings.TowerDistance = ReadTowerDistance(SettingsFile(settingsPath), out.Settings.Machine);
    } else {
        // The simulated GRBL controller is named by its port, as the window stores it.
        std::optional<GcodeMachine> gcode = out.Settings.Machine == SimulatedGrblPortName
                                                ? std::optional(SimulatedGrblMachine(SimulatedGrblPortName))
                                                : FindGcodeMachine(SettingsFile(settingsPath), out.Settings.Machine);
        // A name found in neither place sets no Error: it stays in Settings.Machine, and a
        // HeadlessCut made from it answers false to Valid().
        if (gcode) {
            out.Settings.Gcode = std::move(gcode);
            // The headless session runs on a built-in calibration; the cut's
            // travel, feeds and warm-up are the G-code machine's.
            out.Settings.Machine = MachineTypeV12;
        }
    }
    if (material) {
        out.Settings.Material = *material;
        const IniDocument settings = IniDocument::Load(settingsPath);
        const std::string section = Ini::MaterialSection(*material);
        // Tested first because Get falls back to the default it is passed, so a mistyped name
        // would otherwise get the default speed.
        if (!settings.HasSection(section)) {
            out.Error = "no material named " + *material + " in " + settingsPath;
            return out;
        }
        out.Settings.Heat = static_cast<float>(ParseNumber(settings.Get(section, Ini::HeatKey, "")));
        const std::string speedText = settings.Get(section, Ini::SpeedKey, DefaultSpeedText);
        out.Settings.Speed = static_cast<float>(ParseNumber(speedText.empty() ? DefaultSpeedText : speedText));
    }
    // Done after the material is read, so --heat wins even when it stands before --material on the
    // line.
    if (heat) out.Settings.Heat = *heat;
    if (speed) out.Settings.Speed = *speed;
    // Typed values have passed the tests above, so what fails here came from the material. The
    // 0.01 slack is in tenths and absorbs float rounding: 6.01 gives 60.1, which is over 60.01 and
    // refused.
    if (out.Settings.Heat < HeatSliderMin || out.Settings.Heat > HeatSliderMax)
        out.Error = "the material's heat is outside 1 to 100";
    else if (out.Settings.Speed * 10.0f < SpeedSliderMin - 0.01f || out.Settings.Speed * 10.0f > SpeedSliderMax + 0.01f)
        out.Error = "the material's speed is outside 0.1 to 6.0";
    return out;
}

} // namespace plz
