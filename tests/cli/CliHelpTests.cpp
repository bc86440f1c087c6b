// What plenzor-cli tells a person finding their way: the help of each
// command, and messages that name the machine that was asked for.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "TestSupport.h"

namespace plz {
namespace {

struct Outcome {
    int code = -1;
    std::string out, err;
};

// Runs plenzor-cli in folder with the arguments, each quoted.
Outcome RunIn(const std::string& folder, const std::vector<std::string>& args) {
    std::string command = "cd '" + folder + "' && '" + std::string(PLENZOR_CLI) + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " >stdout 2>stderr";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::ReadBytes(folder + "/stdout"),
            test::ReadBytes(folder + "/stderr")};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The words of the usage lines at the top of a command's help, without the
// brackets around the optional ones: "[--then" and "abandon]" are "--then"
// and "abandon".
std::set<std::string> UsageWords(const std::vector<std::string>& lines, const std::string& command) {
    std::set<std::string> words;
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::string lead = k == 0 ? "usage: plenzor-cli " + command : "       plenzor-cli " + command;
        if (lines[k] != lead && lines[k].rfind(lead + " ", 0) != 0) break;
        std::istringstream in(lines[k].substr(lead.size()));
        for (std::string word; in >> word;) {
            while (!word.empty() && word.front() == '[') word.erase(word.begin());
            while (!word.empty() && word.back() == ']') word.pop_back();
            words.insert(word);
        }
    }
    return words;
}

// The line of the help that begins with "  NAME VALUES" and goes on, after
// two spaces or more, with what it is for; empty when there is none.
std::string HelpLineOf(const std::vector<std::string>& lines, const CommandOption& option) {
    const std::string head = "  " + option.Name + (option.Values.empty() ? "" : " " + option.Values) + "  ";
    for (const std::string& line : lines) {
        if (line.rfind(head, 0) != 0) continue;
        const size_t text = line.find_first_not_of(' ', head.size());
        if (text != std::string::npos) return line.substr(text);
    }
    return {};
}

// Every command answers --help and -h, whatever else is on the line, with
// its usage naming every option it takes, then a line for each argument and
// option; the options are those the command declares, the only ones it is
// given.
TEST(CliHelp, EveryCommandShowsItsUsageAndALineForEachOption) {
    test::TempFolder folder;
    const auto& commands = cli::CommandTable();
    ASSERT_FALSE(commands.empty());
    for (const auto& [name, command] : commands) {
        for (const std::vector<std::string>& asked : {std::vector<std::string>{name, "--help"},
                                                      std::vector<std::string>{name, "-h"},
                                                      std::vector<std::string>{name, "missing.plz", "--help"}}) {
            SCOPED_TRACE(name + " " + asked.back());
            const Outcome run = RunIn(folder.Path(), asked);
            EXPECT_EQ(run.code, 0);
            EXPECT_EQ(run.err, "");
            const std::vector<std::string> lines = Lines(run.out);
            const std::set<std::string> usage = UsageWords(lines, name);
            EXPECT_FALSE(usage.empty()) << "no usage line naming " << name << ":\n" << run.out;
            EXPECT_NE(run.out.find("\n" + command.Help.Summary + "\n"), std::string::npos) << run.out;
            for (const CommandOption& option : command.Help.Options) {
                EXPECT_EQ(usage.count(option.Name), 1u) << option.Name << " is not in the usage:\n" << run.out;
                EXPECT_NE(HelpLineOf(lines, option), "") << option.Name << " has no line of its own:\n" << run.out;
            }
            for (const CommandOption& argument : command.Help.Arguments) {
                EXPECT_EQ(usage.count(argument.Name), 1u) << argument.Name << " is not in the usage:\n" << run.out;
                EXPECT_NE(HelpLineOf(lines, argument), "") << argument.Name << " has no line:\n" << run.out;
            }
            EXPECT_NE(run.out.find("\nsettings file: "), std::string::npos) << run.out;
        }
        // An option the command does not declare never reaches it.
        const Outcome refused = RunIn(folder.Path(), {name, "--no-such-option", "1"});
        EXPECT_EQ(refused.code, 1) << name;
        EXPECT_EQ(refused.out, "") << name;
        EXPECT_NE(refused.err.find("unknown option: --no-such-option\nusage: plenzor-cli " + name), std::string::npos)
            << refused.err;
    }
}

// The list of commands gives each its summary, on a line of its own.
TEST(CliHelp, TheCommandListSaysWhatEachCommandDoes) {
    test::TempFolder folder;
    const Outcome run = RunIn(folder.Path(), {"--help"});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    for (const auto& [name, command] : cli::CommandTable()) {
        EXPECT_FALSE(command.Help.Summary.empty()) << name;
        EXPECT_EQ(HelpLineOf(lines, {name, "", ""}), command.Help.Summary) << run.out;
    }
}

// The options plan, cut and export --format gcode declare for the cut are
// each read by the parser they share, none taken for an unknown one.
TEST(CliHelp, EveryDeclaredCutOptionIsParsed) {
    for (const CommandOption& option : CutOptions()) {
        std::vector<std::string> args = {"a.plz", option.Name};
        for (size_t k = 0; k < ValueCount(option); ++k) args.push_back("1");
        const CutArguments parsed = ParseCutArguments(args, {}, "/nonexistent.ini");
        EXPECT_EQ(parsed.Error.find("unknown option"), std::string::npos) << option.Name << ": " << parsed.Error;
    }
}

// A G-code machine runs on the built-in calibration of Plenzor_v1.2: a
// refusal still names the machine as it was typed.
TEST(CliMachineName, RefusalsNameTheMachineAskedFor) {
    test::TempFolder folder;
    test::WriteBytes(folder.File("atelier.ini"),
                     "[MachineGCode_GRBL-sim]\r\nCourseX=600\r\nCourseY=300\r\nMargeCourse=2\r\nAvanceRapide=1200\r\n"
                     "AvanceMaxi=600\r\nPleineChauffe=1000\r\nAxes=XY\r\n");
    test::WriteBytes(folder.File("square.plz"),
                     "[ParametresSequences]\r\nNombreSequences=1\r\n[Sequence1]\r\nNombrePoints=5\r\n"
                     "1=40.000000:20.000000:0\r\n2=60.000000:20.000000:0\r\n3=60.000000:40.000000:0\r\n"
                     "4=40.000000:40.000000:0\r\n5=40.000000:20.000000:0\r\n"
                     "[Bloc]\r\nBlocX=200.000000\r\nBlocY=100.000000\r\n[Decoupe]\r\nTypeEntree=0\r\nTypeSortie=0\r\n");
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        // A stored G-code machine with no serial port cannot cut.
        {{"cut", "square.plz", "--machine", "GRBL-sim"}, "GRBL-sim is a G-code machine with no serial port"},
        // A name that is neither a built-in type nor a stored machine.
        {{"plan", "square.plz", "--machine", "Atelier-2"}, "unknown machine type: Atelier-2"},
        {{"cut", "square.plz", "--machine", "Atelier-2"}, "unknown machine type: Atelier-2"},
        {{"export", "--format", "gcode", "square.plz", "out.nc", "--machine", "Atelier-2"},
         "no G-code machine named Atelier-2"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--settings", "atelier.ini"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = RunIn(folder.Path(), args);
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Plenzor_v1.2"), std::string::npos) << run.err;
    }
}

} // namespace
} // namespace plz
