// What the commands of plenzor-cli share (Commands.h, Json.h), and the run
// of a command line: the settings file, the help, and the command named.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "Commands.h"
#include "Json.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/Numbers.h"
#include "core/Paths.h"
#include "editor/PanelFaces.h"
#include "i18n/LanguageFile.h"
#include "library/ProjectFile.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"

namespace plz::cli {

namespace {

// Holds what the commands share and runs a command line from start to end. RunCommandLine takes
// out --settings first and stores the chosen path here, then answers general help or the version,
// or looks the command up in CommandTable, checks its options against its declared help and calls
// its Run. The path must be set before a command or a help text asks for it. The helpers turn
// message numbers, paths, projects and numbers into what commands print: errors go to standard
// error through Fail, which also supplies the exit status.
std::string settingsPath;

// The file a run reads when --settings names none: the one in the working
// folder, where scripts have always kept it, else the window's own.
std::string DefaultSettingsFile() {
    // Made absolute at once, so the path shown and used no longer depends on the working folder.
    if (FileExists(SettingsFileName)) return ArgumentPath(SettingsFileName);
    return JoinPath(ChooseProgramFolder(ReadProgramFolderFacts(PLENZOR_INSTALLED_BIN_DIR)), SettingsFileName);
}

// Why a settings file named on the command line cannot serve, or empty.
std::string SettingsFileProblem(const std::string& path) {
    // The error_code overload reports a failure through the status instead of throwing.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) return "the settings file " + path + " does not exist";
    // Tested before opening, because on Linux a folder can be opened for reading and would pass
    // for a readable file.
    if (std::filesystem::is_directory(status)) return "the settings file " + path + " is a folder, not a file";
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return "cannot read the settings file " + path + ": " + std::strerror(errno);
    return {};
}

// Takes "--settings FILE" out of the arguments, before or after the command;
// the settings file of the run, or the message that refuses it.
struct SettingsChoice {
    std::string Path;
    std::string Problem;
};
// Removes the option and its value from args, so that the command comes first whichever side the
// option was on: --settings my.cfg wing a.plz leaves wing a.plz. After a problem args may be
// partly changed, which does not matter because the run ends there.
SettingsChoice TakeSettingsOption(std::vector<std::string>& args) {
    SettingsChoice out;
    bool given = false;
    for (size_t k = 0; k < args.size();) {
        if (args[k] != "--settings") {
            ++k;
            continue;
        }
        if (k + 1 >= args.size()) return {{}, "missing value for --settings"};
        if (given) return {{}, "--settings is given twice"};
        given = true;
        out.Path = ArgumentPath(args[k + 1]);
        // The index stays put after the erase, since the next argument has moved into its place.
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(k), args.begin() + static_cast<std::ptrdiff_t>(k + 2));
    }
    // Only a file the user named has to exist. The default may be absent, and the help then says
    // that none is read.
    if (!given) out.Path = DefaultSettingsFile();
    else out.Problem = SettingsFileProblem(out.Path);
    return out;
}

} // namespace

// Empty until RunCommandLine has chosen the file, so it is of use from within a command's run and
// not during static initialisation.
const std::string& SettingsPath() { return settingsPath; }

// The table is a local static, built on the first call. Registrations made during static
// initialisation can therefore reach it whatever order the source files are initialised in. The
// map keeps the commands sorted by name for the help.
std::map<std::string, RegisteredCommand>& CommandTable() {
    static std::map<std::string, RegisteredCommand> table;
    return table;
}

// Returns the exit status so that a command can report and leave in one statement. Helpers that
// return an object call it for the printing alone.
int Fail(const std::string& message) {
    std::cerr << message << '\n';
    return 1;
}

// Loads the French language set on each call. If that fails, the number itself is given, so an
// error is still reported.
std::string MessageText(int number) {
    const LanguageLoadResult loaded = LoadLanguage(FrenchCode);
    if (loaded.Set) return loaded.Set->Messages.Text(number);
    return "message " + std::to_string(number);
}

// Gives one line per number. A 0 stands for the next unused fixed text, a negative number for
// disabled cutting, and any other for a numbered message. Numbers 0 and 12 with the one fixed text
// Stop give Stop, then the text of message 12 followed by its number.
std::string RefusalText(const std::vector<int>& numbers, const std::vector<std::string>& fixedTexts) {
    std::string out;
    size_t nextFixed = 0;
    for (const int n : numbers) {
        if (!out.empty()) out += '\n';
        if (n == 0) out += nextFixed < fixedTexts.size() ? fixedTexts[nextFixed++] : std::string("(a message)");
        else if (n < 0) out += "cutting is disabled";
        else out += MessageText(n) + " (message " + std::to_string(n) + ")";
    }
    return out.empty() ? "the cut cannot be planned" : out;
}

// Works on the text of the path alone, so the file need not exist and links are not followed: from
// /work/jobs, ../a/./b.plz becomes /work/a/b.plz. When the path cannot be made absolute, the
// argument comes back unchanged.
std::string ArgumentPath(const std::string& argument) {
    if (argument.empty()) return argument;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(argument, error);
    return error ? argument : absolute.lexically_normal().string();
}

// Reports its own failures, so a caller that gets nullopt only has to stop. For a project with a
// panel, the sequences are built from the panel.
std::optional<Project> LoadProjectArgument(const std::string& argument) {
    const ProjectReadResult read = ReadProjectFile(ArgumentPath(argument));
    if (!read.Ok) {
        Fail(MessageText(read.Message) + " (cannot read the project " + argument + ": " + read.Detail + ")");
        return std::nullopt;
    }
    Project project = ProjectFromFile(read.Data);
    if (project.Panel) {
        // The panel's root face, as the editor shows it.
        PanelFaces faces = BuildPanelFaces(*project.Panel);
        if (!faces.Ok()) {
            Fail(MessageText(faces.Message) + " (the panel of " + argument + " cannot be built" +
                 (faces.Detail.empty() ? std::string() : ": " + faces.Detail) + ")");
            return std::nullopt;
        }
        // The built root face replaces the sequences read from the file. Their bounds are then
        // computed again from the new points.
        project.ProjectSequences = std::move(faces.Root);
        for (Sequence& s : project.ProjectSequences) RecomputeBounds(s);
    }
    return project;
}

// A null result means the reason has already been printed. Otherwise the caller owns the cut, with
// its plan in Planned.
std::unique_ptr<HeadlessCut> PlanCut(const CutArguments& parsed) {
    const std::optional<Project> project = LoadProjectArgument(parsed.ProjectPath);
    if (!project) return nullptr;
    const LanguageLoadResult language = LoadLanguage(FrenchCode);
    if (!language.Set) {
        Fail(language.Error);
        return nullptr;
    }
    auto cut = std::make_unique<HeadlessCut>(parsed.Settings,
                                             [labels = language.Set->Labels](int n) { return labels(n); });
    // A G-code machine is not one of the built-in types with a calibration.
    if (!parsed.Settings.Gcode && !cut->Valid()) {
        Fail("unknown machine type: " + parsed.MachineName);
        return nullptr;
    }
    if (!cut->Plan(*project)) {
        // A panel the plan refuses says why and where (the tower, the point).
        const CutPlan& plan = cut->Planned;
        // A refusal comes from one of two places: the plan's own message number with its detail,
        // or else the messages gathered in Person while planning, which RefusalText joins.
        if (plan.Refusal != 0)
            Fail(MessageText(plan.Refusal) + " (message " + std::to_string(plan.Refusal) + ")" +
                 (plan.RefusalDetail.empty() ? std::string() : ": " + plan.RefusalDetail));
        else
            Fail(RefusalText(cut->Person.Messages, cut->Person.Texts));
        return nullptr;
    }
    return cut;
}

std::string JsonIntegers(const std::vector<int>& numbers) {
    std::string out = "[";
    for (size_t k = 0; k < numbers.size(); ++k) out += (k ? ", " : "") + std::to_string(numbers[k]);
    return out + "]";
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// JSON has no way to write infinity or NaN, so both become null.
std::string JsonNumber(double value) {
    return std::isfinite(value) ? FormatNumber(value, ShortestDecimals, 0) : "null";
}

std::string JsonFloat(float value) {
    return std::isfinite(value) ? FormatNumber(value, ShortestDecimals, 0) : "null";
}

namespace {

// "  NAME VALUES   text", the text in a column of its own.
void OptionLine(std::ostream& out, const CommandOption& option, size_t column = 30) {
    std::string head = "  " + option.Name + (option.Values.empty() ? "" : " " + option.Values);
    // Pads the head up to the column, or adds two spaces when it is too long. With column 30,
    // --root SECTION makes a head of 16 characters and gets 14 spaces; a head of 29 gets two and
    // pushes its text out of line.
    head += head.size() + 2 <= column ? std::string(column - head.size(), ' ') : std::string("  ");
    out << head << option.Text << '\n';
}

std::string SettingsLine() {
    return "settings file: " + settingsPath + (FileExists(settingsPath) ? "" : " (not there: none is read)") + '\n';
}

// "unknown option: X" and the usage when an argument is an option the
// command does not declare, else empty. The values of a declared option are
// passed over, whatever they look like.
std::string UndeclaredOption(const std::string& command, const std::vector<std::string>& args) {
    // The command must be registered, since at throws otherwise; RunCommandLine has found it by
    // then.
    const CommandHelp& help = CommandTable().at(command).Help;
    for (size_t k = 0; k < args.size(); ++k) {
        if (args[k].rfind("--", 0) != 0) continue;
        const auto declared = std::find_if(help.Options.begin(), help.Options.end(),
                                           [&](const CommandOption& option) { return option.Name == args[k]; });
        if (declared == help.Options.end()) return "unknown option: " + args[k] + "\n" + UsageText(command);
        // For --span 900 this passes over one argument, as MM is one word. If the value is
        // missing, the index runs past the end and the loop stops, leaving the command to report
        // it.
        k += ValueCount(*declared);
    }
    return {};
}

} // namespace

// Puts each form on its own line, the later ones indented by seven spaces to stand under the
// first. An unregistered name makes at throw.
std::string UsageText(const std::string& command) {
    std::string out;
    for (const std::string& form : CommandTable().at(command).Help.Usage)
        out += (out.empty() ? "usage: plenzor-cli " : "\n       plenzor-cli ") + command + (form.empty() ? "" : " " + form);
    return out;
}

std::string HelpText(const std::string& command) {
    const CommandHelp& help = CommandTable().at(command).Help;
    std::ostringstream out;
    out << UsageText(command) << "\n\n" << help.Summary << '\n';
    if (!help.Arguments.empty()) {
        out << "\narguments:\n";
        for (const CommandOption& argument : help.Arguments) OptionLine(out, argument);
    }
    out << "\noptions:\n";
    for (const CommandOption& option : help.Options) OptionLine(out, option);
    // These two are added for every command and declared by none, because RunCommandLine deals
    // with them before the command's options are checked.
    OptionLine(out, {"--settings", "FILE", "the settings file to read, before the command or among its arguments"});
    OptionLine(out, {"-h, --help", "", "this help"});
    out << '\n' << SettingsLine();
    return out.str();
}

// Takes the arguments by value because it removes the settings option and the command's name from
// them. A settings file that cannot serve is refused before anything else, even when only help is
// asked for.
int RunCommandLine(std::vector<std::string> args) {
    const SettingsChoice settings = TakeSettingsOption(args);
    if (!settings.Problem.empty()) return Fail(settings.Problem);
    // Set before the help branches below, as SettingsLine prints it.
    settingsPath = settings.Path;
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        // Asked for, the usage is the answer; without a command it is an error.
        std::ostream& out = args.empty() ? std::cerr : std::cout;
        out << "usage: plenzor-cli [--settings FILE] --version | <command> [arguments]\n"
               "       plenzor-cli <command> --help    the usage and options of one command\n\ncommands:\n";
        for (const auto& [name, command] : CommandTable()) OptionLine(out, {name, "", command.Help.Summary}, 14);
        out << '\n' << SettingsLine();
        return args.empty() ? 1 : 0;
    }
    if (args[0] == "--version") {
        std::cout << "{\"program\": \"Plenzor Software\", \"version\": " << JsonString(PLENZOR_VERSION) << "}\n";
        return 0;
    }
    const auto found = CommandTable().find(args[0]);
    if (found == CommandTable().end()) return Fail("unknown command: " + args[0]);
    // Copied because the erase below removes the element it comes from.
    const std::string command = args[0];
    args.erase(args.begin());
    // Help, wherever it is asked for among the arguments, instead of the command.
    if (std::find_if(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; }) !=
        args.end()) {
        std::cout << HelpText(command);
        return 0;
    }
    // Comes after the help check, so an unknown option beside --help still gets the help. A
    // command's Run is thus reached only with options it declares.
    if (const std::string refused = UndeclaredOption(command, args); !refused.empty()) return Fail(refused);
    return found->second.Run(args);
}

} // namespace plz::cli
