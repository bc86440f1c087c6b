#pragma once
// Subcommands of plenzor-cli register themselves here, one file each.
// A command prints JSON on standard output and returns 0, or writes the
// message text on standard error and returns 1.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace plz::cli {

using Command = std::function<int(const std::vector<std::string>& args)>;

std::map<std::string, Command>& CommandTable();

struct CommandRegistration {
    CommandRegistration(const std::string& name, Command command) { CommandTable()[name] = std::move(command); }
};

// Fails with a message on standard error; returns 1 for the caller to return.
int Fail(const std::string& message);

} // namespace plz::cli
