// plenzor-cli: the commands registered in cli/Cmd*.cpp, run by RunCommandLine.
#include <string>
#include <vector>

#include "Commands.h"

int main(int argc, char** argv) { return plz::cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc)); }
