// plenzor-cli export --format gcode, with a settings file that defines the
// G-code machine.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "TestSupport.h"

namespace plz {
namespace {

struct Outcome {
    int code = -1;
    std::string err;
};

Outcome RunIn(const std::string& folder, const std::string& args) {
    const std::string command =
        "cd '" + folder + "' && '" + PLENZOR_CLI + "' --settings atelier.ini " + args + " >stdout 2>stderr";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::ReadBytes(folder + "/stderr")};
}

TEST(CliGcodeExport, WritesTheFileForAStoredMachineAndRefusesOthers) {
    test::TempFolder folder;
    test::WriteBytes(folder.File("atelier.ini"),
                     "[MachineGCode_Atelier]\r\nCourseX=600\r\nCourseY=300\r\nMargeCourse=2\r\nAvanceRapide=1200\r\n"
                     "AvanceMaxi=600\r\nPleineChauffe=1000\r\nMiseEnTemperature=9\r\nAxes=XY\r\n");
    test::WriteBytes(folder.File("square.plz"),
                     "[ParametresSequences]\r\nNombreSequences=1\r\n[Sequence1]\r\nNombrePoints=5\r\n"
                     "1=40.000000:20.000000:0\r\n2=60.000000:20.000000:0\r\n3=60.000000:40.000000:0\r\n"
                     "4=40.000000:40.000000:0\r\n5=40.000000:20.000000:0\r\n"
                     "[Bloc]\r\nBlocX=200.000000\r\nBlocY=100.000000\r\n[Decoupe]\r\nTypeEntree=0\r\nTypeSortie=0\r\n");
    const Outcome ok = RunIn(folder.Path(), "export --format gcode square.plz out.nc --machine Atelier --heat 60");
    ASSERT_EQ(ok.code, 0) << ok.err;
    const std::string gcode = test::ReadBytes(folder.File("out.nc"));
    EXPECT_NE(gcode.find("(Project: square.plz)\n"), std::string::npos);
    EXPECT_NE(gcode.find("\nM3 S600\nG4 P9\n"), std::string::npos);  // the machine's own warm-up
    EXPECT_NE(gcode.find("\nG1 X0 Y20 F240\nG1 X40 Y20\n"), std::string::npos);
    // plan shows the same cut for the G-code machine.
    const Outcome planned = RunIn(folder.Path(), "plan square.plz --machine Atelier --heat 60");
    EXPECT_EQ(planned.code, 0) << planned.err;
    EXPECT_NE(test::ReadBytes(folder.File("stdout")).find("\"wire\": [[0, 300], [0, 20], [40, 20], [60, 20]"), std::string::npos);

    test::WriteBytes(folder.File("kept.nc"), "old");
    const struct {
        std::string args, says;
    } refused[] = {
        {"export --format gcode square.plz kept.nc --machine Plenzor_v1.2", "no G-code machine"},
        {"export --format gcode square.plz kept.nc --machine Atelier --heat 0", "heat"},
        {"export --format gcode missing.plz kept.nc --machine Atelier", "cannot read the project"},
        {"export --format gcode square.plz --machine Atelier", "no output file"},
        {"export --format svg square.plz kept.nc", "unknown format: svg"},
        {"cut square.plz --machine Atelier", "is a G-code machine"},
    };
    for (const auto& c : refused) {
        const Outcome run = RunIn(folder.Path(), c.args);
        EXPECT_EQ(run.code, 1) << c.args;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << ": " << run.err;
    }
    EXPECT_EQ(test::ReadBytes(folder.File("kept.nc")), "old");
}

} // namespace
} // namespace plz

namespace plz {
namespace {

// Without --machine the command line plans for the machine the window chose,
// read from the same settings file: a G-code machine, its simulated GRBL
// controller, or the built-in type.
TEST(CliGcodeExport, WithoutMachineTheWindowsChoiceIsPlannedFor) {
    const struct {
        std::string chosen;
        bool gcode;  // planned for a G-code machine (no interpolator records)
    } cases[] = {{"Atelier", true}, {"", false}, {"(simulator)", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        test::TempFolder folder;
        test::WriteBytes(folder.File("atelier.ini"),
                         "[Machine]\r\nType=Plenzor_v1.2\r\nMachineGCode=" + c.chosen +
                             "\r\n[MachineGCode_Atelier]\r\nCourseX=600\r\nCourseY=300\r\nMargeCourse=2\r\n"
                             "AvanceRapide=1200\r\nAvanceMaxi=600\r\nPleineChauffe=1000\r\nAxes=XY\r\n");
        test::WriteBytes(folder.File("square.plz"),
                         "[ParametresSequences]\r\nNombreSequences=1\r\n[Sequence1]\r\nNombrePoints=5\r\n"
                         "1=40.000000:20.000000:0\r\n2=60.000000:20.000000:0\r\n3=60.000000:40.000000:0\r\n"
                         "4=40.000000:40.000000:0\r\n5=40.000000:20.000000:0\r\n"
                         "[Bloc]\r\nBlocX=200.000000\r\nBlocY=100.000000\r\n[Decoupe]\r\nTypeEntree=0\r\nTypeSortie=0\r\n");
        const Outcome planned = RunIn(folder.Path(), "plan square.plz --heat 60");
        ASSERT_EQ(planned.code, 0) << planned.err;
        const std::string out = test::ReadBytes(folder.File("stdout"));
        EXPECT_EQ(out.find("\"records\": 0}") != std::string::npos, c.gcode) << out.substr(out.size() - 120);
        // The wire starts at the rest position of the machine planned for: 300 mm up, or 266.
        EXPECT_NE(out.find(c.gcode ? "\"wire\": [[0, 300]" : "\"wire\": [[0, 266]"), std::string::npos);
    }
}

// The reference circle, planned for its machine as stored before the
// controller's motion was kept, against its time on the GRBL 1.1h firmware:
// the accelerations and junction speeds of GRBL's defaults are counted.
TEST(CliGcodeExport, TheReferenceCircleIsTimedAsTheFirmwareRunsIt) {
    test::TempFolder folder;
    test::WriteBytes(folder.File("atelier.ini"), test::ReadBytes(test::DataFile("machine/grbl-circle-machine.ini")));
    test::WriteBytes(folder.File("circle.plz"), test::ReadBytes(test::DataFile("machine/grbl-circle.plz")));
    const Outcome planned = RunIn(folder.Path(), "plan circle.plz --machine Sim --speed 6 --heat 60");
    ASSERT_EQ(planned.code, 0) << planned.err;
    const std::string out = test::ReadBytes(folder.File("stdout"));
    const size_t at = out.find("\"motion_seconds\": ");
    ASSERT_NE(at, std::string::npos);
    const double seconds = std::stod(out.substr(at + 18));
    RecordProperty("motion_seconds", std::to_string(seconds));
    constexpr double Firmware = 131.58;  // from leaving the first point after the dwell until back at it
    EXPECT_NEAR(seconds, Firmware, 0.01 * Firmware);
    EXPECT_GT(seconds, 129.02 + 1.5);  // more than at constant feed: the accelerations are in it
}

} // namespace
} // namespace plz
