#pragma once
// What a command of plenzor-cli says of itself: a one-line summary for
// `plenzor-cli --help`, and its usage, arguments and options for
// `plenzor-cli COMMAND --help`. The options listed are the only ones the
// command is given: an option it does not declare is refused before it runs.
#include <cstddef>
#include <string>
#include <vector>

namespace plz {

// An option, or a plain argument: its name ("--machine", "PROJECT.plz"), the
// words standing for its values ("NAME", "START CRUISE END"; none for a
// switch or a plain argument), and a line saying what it is for.
struct CommandOption {
    std::string Name;
    std::string Values;
    std::string Text;
};

// How many values follow the option: one a word of Values.
inline size_t ValueCount(const CommandOption& option) {
    size_t count = 0;
    bool inWord = false;
    for (const char c : option.Values) {
        if (c != ' ' && !inWord) ++count;
        inWord = c != ' ';
    }
    return count;
}

struct CommandHelp {
    std::string Summary;                    // what the command does, one line
    std::vector<std::string> Usage;         // each form after "plenzor-cli COMMAND", naming every option
    std::vector<CommandOption> Arguments;   // the plain arguments
    std::vector<CommandOption> Options;
};

} // namespace plz
