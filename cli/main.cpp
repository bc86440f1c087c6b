/*
 * Runs the command line: main picks a command from the table by its first argument, hands it the
 * rest and returns its exit code. The helpers here serve those commands. PlanCut chains most of
 * them: it loads the project, loads the French labels, builds the cut and plans it, and each
 * failure writes its reason on standard error before an empty pointer is returned. The JSON
 * writers build text only and print nothing.
 */
#include <cstdio>
#include <iostream>

#include "Commands.h"
#include "Json.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "i18n/LanguageFile.h"
#include "library/ProjectFile.h"

namespace plz::cli {

std::map<std::string, Command>& CommandTable() {
    // The table is created on first use because registrations may run during static
    // initialisation, whose order across source files is not fixed. A plain global could still be
    // unbuilt when the first command registers.
    static std::map<std::string, Command> table;
    return table;
}

int Fail(const std::string& message) {
    std::cerr << message << '\n';
    return 1;
}

std::string MessageText(int number) {
    // The language is loaded again at each call; if that fails, the number alone still identifies
    // the message.
    const LanguageLoadResult loaded = LoadLanguage(FrenchCode);
    if (loaded.Set) return loaded.Set->Messages.Text(number);
    return "message " + std::to_string(number);
}

std::string RefusalText(const std::vector<int>& numbers, const std::vector<std::string>& fixedTexts) {
    std::string out;
    size_t nextFixed = 0;
    for (const int n : numbers) {
        if (!out.empty()) out += '\n';
        // Each 0 uses up the next fixed text: numbers 0, 12, 0 with texts "a" and "b" give "a",
        // the text of message 12, then "b". Should the texts run out, a placeholder keeps the
        // line.
        if (n == 0) out += nextFixed < fixedTexts.size() ? fixedTexts[nextFixed++] : std::string("(a message)");
        else if (n < 0) out += "cutting is disabled";
        else out += MessageText(n) + " (message " + std::to_string(n) + ")";
    }
    // A plan can fail with no message shown, and the user still needs a reason.
    return out.empty() ? "the cut cannot be planned" : out;
}

std::string ArgumentPath(const std::string& argument) {
    if (argument.empty()) return argument;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(argument, error);
    // Dots are resolved on the text alone, without following links: from /work/cut, "../a.plz"
    // becomes "/work/a.plz". If the working folder cannot be had, the argument is used as given.
    return error ? argument : absolute.lexically_normal().string();
}

std::optional<Project> LoadProjectArgument(const std::string& argument) {
    const ProjectReadResult read = ReadProjectFile(ArgumentPath(argument));
    if (!read.Ok) {
        Fail(MessageText(read.Message) + " (cannot read the project " + argument + ": " + read.Detail + ")");
        return std::nullopt;
    }
    return ProjectFromFile(read.Data);
}

std::unique_ptr<HeadlessCut> PlanCut(const CutArguments& parsed) {
    const std::optional<Project> project = LoadProjectArgument(parsed.ProjectPath);
    if (!project) return nullptr;
    const LanguageLoadResult language = LoadLanguage(FrenchCode);
    if (!language.Set) {
        Fail(language.Error);
        return nullptr;
    }
    // The lambda owns a copy of the labels, since the session keeps it after the loaded language
    // here is gone.
    auto cut = std::make_unique<HeadlessCut>(parsed.Settings,
                                             [labels = language.Set->Labels](int n) { return labels(n); });
    // A G-code machine is not one of the built-in types with a calibration.
    if (!parsed.Settings.Gcode && !cut->Valid()) {
        Fail("unknown machine type: " + parsed.Settings.Machine);
        return nullptr;
    }
    if (!cut->Plan(*project)) {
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
    // The unsigned type matters: as negative chars, UTF-8 bytes from 0x80 up would pass the test
    // below 0x20 and be escaped. They are copied through unchanged instead.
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

std::string JsonNumber(double value) {
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(value)) return "null";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace plz::cli

int main(int argc, char** argv) {
    using namespace plz::cli;
    std::vector<std::string> args(argv + 1, argv + argc);
    // Emptiness is tested first, since args[0] does not exist without arguments.
    if (args.empty() || args[0] == "--help") {
        // Asked for, the usage is the answer; without a command it is an error.
        std::ostream& out = args.empty() ? std::cerr : std::cout;
        out << "usage: plenzor-cli --version | <command> [arguments]\ncommands:";
        for (const auto& entry : CommandTable()) out << ' ' << entry.first;
        out << '\n';
        return args.empty() ? 1 : 0;
    }
    if (args[0] == "--version") {
        std::cout << "{\"program\": \"Plenzor Software\", \"version\": " << JsonString(PLENZOR_VERSION) << "}\n";
        return 0;
    }
    const auto found = CommandTable().find(args[0]);
    if (found == CommandTable().end()) return Fail("unknown command: " + args[0]);
    // The command's name is dropped so that the command sees only its own arguments; found points
    // into the table and is not affected.
    args.erase(args.begin());
    return found->second(args);
}
