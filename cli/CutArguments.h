#pragma once
// The options the cut commands share (plan, cut, export --format gcode).
#include <string>
#include <utility>
#include <vector>

#include "CommandHelp.h"
#include "HeadlessCut.h"

namespace plz {

// The command-line form: PROJECT.plz [--machine NAME] [--material NAME]
// [--heat P] [--speed V] [--entry N] [--exit N] [--offset D] [--mode M],
// plus the options named in extraOptions (each with one value), kept in Extra.
struct CutArguments {
    std::string ProjectPath;
    CutSettings Settings;
    // The machine as it was named (with --machine, or as the window stored
    // it): a G-code machine runs on a built-in calibration whose name is in
    // Settings.Machine, so messages name the machine with this one.
    std::string MachineName;
    std::vector<std::pair<std::string, std::string>> Extra;
    std::string Error;  // what is wrong with the arguments; empty when they are fine
};
// A material named with --material is read from settingsPath (nothing is
// written there); --heat and --speed override its values. A --machine that
// is not a built-in type names a G-code machine of settingsPath.
// The options ParseCutArguments reads itself, with their help, for the
// commands that take them to declare.
const std::vector<CommandOption>& CutOptions();

CutArguments ParseCutArguments(const std::vector<std::string>& args, const std::vector<std::string>& extraOptions,
                               const std::string& settingsPath);

} // namespace plz
