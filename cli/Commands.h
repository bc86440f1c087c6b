#pragma once
// Subcommands of plenzor-cli register themselves here, one file each, with
// their help (CommandHelp.h): `plenzor-cli COMMAND --help` prints it instead
// of running the command, and an option it does not declare stops the run.
// A command prints JSON on standard output and returns 0, or writes the
// message text on standard error and returns 1.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommandHelp.h"
#include "CutArguments.h"
#include "core/Project.h"

namespace plz::cli {

using Command = std::function<int(const std::vector<std::string>& args)>;

struct RegisteredCommand {
    CommandHelp Help;
    Command Run;
};

// Every command, by name.
std::map<std::string, RegisteredCommand>& CommandTable();

struct CommandRegistration {
    CommandRegistration(const std::string& name, CommandHelp help, Command command) {
        CommandTable()[name] = {std::move(help), std::move(command)};
    }
};

// The whole of a run: the arguments after the program's name; the exit code.
int RunCommandLine(std::vector<std::string> args);

// "usage: plenzor-cli COMMAND ...", a line a form of the command.
std::string UsageText(const std::string& command);

// What `plenzor-cli COMMAND --help` prints: the usage, the summary, a line for
// each argument and option, and the settings file of the run.
std::string HelpText(const std::string& command);

// export --format gcode: every argument but the format pair.
int ExportGcode(const std::vector<std::string>& args);

// The settings file of this run: the one named with --settings (any command
// takes it), else Plenzor_Software.ini in the working folder when there is
// one, else the window's own file. Commands only read it.
const std::string& SettingsPath();

// Fails with a message on standard error; returns 1 for the caller to return.
int Fail(const std::string& message);

// Message n of the French table, the language the command line speaks.
std::string MessageText(int number);

// Why a cut was refused: the texts of the messages shown on the way, one a
// line (number 0 is a box with a fixed text, taken in turn from fixedTexts).
std::string RefusalText(const std::vector<int>& numbers, const std::vector<std::string>& fixedTexts);

// A file named on the command line, made absolute against the working folder:
// the core takes a name without a folder for no file at all.
std::string ArgumentPath(const std::string& argument);

// The project file named on the command line, placed as the editor holds it
// (block, profiles, entry and exit; a panel with its root face built). When it cannot be read, the reason is
// written on standard error and there is no project: the command returns 1.
std::optional<Project> LoadProjectArgument(const std::string& argument);

// The cut the parsed arguments ask for, planned as the validation panel plans
// it, with the French labels on the panels. When the project cannot be read,
// the machine is unknown or the cut is refused, the reason (for a refusal the
// messages shown on the way) is on standard error and there is no cut: the
// command returns 1. A panel the plan refuses gives its message and the text
// naming the tower and the point.
std::unique_ptr<HeadlessCut> PlanCut(const CutArguments& parsed);

} // namespace plz::cli
