// What plenzor-cli tells a person finding their way: the help of each
// command, and messages that name the machine that was asked for.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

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
