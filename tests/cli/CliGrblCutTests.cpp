// plenzor-cli cut on a G-code machine: the cut streamed through the
// machine's serial port, here a pseudo-terminal with the simulated GRBL
// controller behind it, in real time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "TestSupport.h"
#include "machine/sim/Clock.h"
#include "machine/sim/GrblSimulator.h"

namespace plz {
namespace {

// A controller on a pseudo-terminal, and the command line run against it in
// a child process: the test serves the controller until the child ends.
class PortRig {
public:
    explicit PortRig(double speedFactor) : clock_(speedFactor), sim_(clock_, Setup()) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        slave_ = ptsname(master_);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PortRig() {
        if (master_ >= 0) close(master_);
    }
    static GrblSimulator::Setup Setup() {
        GrblSimulator::Setup setup;
        setup.Homing = false;
        return setup;
    }
    const std::string& Slave() const { return slave_; }
    GrblSimulator& Sim() { return sim_; }

    struct Run {
        int Code = -1;
        std::string Out, Err;
    };
    // Runs the command line in folder; interruptAfter (seconds, 0 never)
    // sends it Ctrl-C once the wire moves, as a person at the terminal would.
    Run Cli(const test::TempFolder& folder, const std::string& args, double interruptAfter = 0.0) {
        const std::string command = "cd '" + folder.Path() + "' && exec '" + std::string(PLENZOR_CLI) + "' " + args +
                                    " >stdout 2>stderr </dev/null";
        const pid_t child = fork();
        if (child == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        Run run;
        const auto start = std::chrono::steady_clock::now();
        bool interrupted = false;
        for (;;) {
            Serve();
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (interruptAfter > 0.0 && !interrupted && elapsed > interruptAfter && sim_.State == "Run") {
                kill(child, SIGINT);
                interrupted = true;
            }
            if (elapsed > 60.0) {
                kill(child, SIGKILL);
                waitpid(child, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // What the controller was still answering when the program ended.
        for (int k = 0; k < 20; ++k) Serve();
        run.Out = test::ReadBytes(folder.File("stdout"));
        run.Err = test::ReadBytes(folder.File("stderr"));
        return run;
    }

private:
    // A board resets when its port is opened and greets only then: until the
    // program has opened the other end (the master side reads a hang-up) and
    // made it raw (the pair's line settings lose their echo and line editing,
    // which would otherwise mangle the greeting), the controller's words go
    // nowhere; then it restarts.
    void Serve() {
        pollfd side{master_, POLLIN, 0};
        poll(&side, 1, 0);
        termios line{};
        const bool raw = tcgetattr(master_, &line) == 0 && (line.c_lflag & (ICANON | ECHO)) == 0;
        const bool open = (side.revents & POLLHUP) == 0 && raw;
        if (!open) {
            sim_.TakeOutput();
            slaveOpen_ = false;
            return;
        }
        if (!slaveOpen_) {
            slaveOpen_ = true;
            sim_.Receive("\x18");
            sim_.TakeOutput();
        }
        char buffer[4096];
        ssize_t n;
        while ((n = read(master_, buffer, sizeof buffer)) > 0) sim_.Receive(std::string_view(buffer, static_cast<size_t>(n)));
        sim_.Advance();
        const std::string out = sim_.TakeOutput();
        if (!out.empty() && write(master_, out.data(), out.size()) != static_cast<ssize_t>(out.size()))
            ADD_FAILURE() << "the pseudo-terminal did not take the controller's reply";
    }

    WallClock clock_;
    GrblSimulator sim_;
    int master_ = -1;
    std::string slave_;
    bool slaveOpen_ = false;
};

// The square of 20 mm in a 200 x 100 mm block and a G-code machine on port.
void WriteSquareAndMachine(const test::TempFolder& folder, const std::string& port) {
    test::WriteBytes(folder.File("Plenzor_Software.ini"),
                     "[MachineGCode_Banc]\r\nCourseX=600\r\nCourseY=300\r\nMargeCourse=2\r\nAvanceRapide=1200\r\n"
                     "AvanceMaxi=600\r\nPleineChauffe=1000\r\nAxes=XY\r\nPriseOrigine=0\r\nPort=" +
                         port + "\r\nBauds=115200\r\n");
    test::WriteBytes(folder.File("square.plz"),
                     "[ParametresSequences]\r\nNombreSequences=1\r\n[Sequence1]\r\nNombrePoints=5\r\n"
                     "1=40.000000:20.000000:0\r\n2=60.000000:20.000000:0\r\n3=60.000000:40.000000:0\r\n"
                     "4=40.000000:40.000000:0\r\n5=40.000000:20.000000:0\r\n"
                     "[Bloc]\r\nBlocX=200.000000\r\nBlocY=100.000000\r\n[Decoupe]\r\nTypeEntree=0\r\nTypeSortie=0\r\n");
}

bool Near(const std::array<double, 4>& p, double x, double y) { return std::hypot(p[0] - x, p[1] - y) < 0.01; }

TEST(CliGrblCut, StreamsEveryPointInOrderAndEndsAtRestCold) {
    PortRig rig(150.0);  // the controller's time runs fast: the cut takes a second or two
    ASSERT_FALSE(rig.Slave().empty());
    test::TempFolder folder;
    WriteSquareAndMachine(folder, rig.Slave());
    const PortRig::Run run = rig.Cli(folder, "cut square.plz --machine Banc --heat 60 --speed 6");
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_NE(run.Out.find("\"outcome\": \"completed\""), std::string::npos) << run.Out;
    // Both towers at rest, as one on two axes.
    EXPECT_NE(run.Out.find("\"final_position\": [0, 300], \"final_right\": [0, 300]"), std::string::npos) << run.Out;
    // The progress goes to standard error, the JSON document alone to standard output.
    EXPECT_NE(run.Err.find("cutting"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out.find("cutting"), std::string::npos);

    // In to the square along the entry at x 0, round it, and back to rest.
    const std::vector<std::array<double, 2>> expected = {{0, 20}, {40, 20}, {60, 20}, {60, 40}, {40, 40},
                                                         {40, 20}, {0, 20}, {0, 300}};
    const auto& visited = rig.Sim().Visited;
    size_t next = 0;
    for (const auto& p : visited)
        if (next < expected.size() && Near(p, expected[next][0], expected[next][1])) ++next;
    EXPECT_EQ(next, expected.size()) << "reached " << next << " of the planned points in order";
    ASSERT_FALSE(visited.empty());
    EXPECT_TRUE(Near(visited.back(), 0, 300));
    EXPECT_FALSE(rig.Sim().Overrun);
    EXPECT_FALSE(rig.Sim().SpindleOn);
    EXPECT_EQ(rig.Sim().State, "Idle");
}

TEST(CliGrblCut, StopAtARecordThenResumeOrReturn) {
    const struct {
        std::string then, outcome;
    } cases[] = {{"resume", "completed"}, {"return-1", "returned"}, {"abandon", "abandoned"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.then);
        PortRig rig(50.0);  // slow enough for the stop to land in its segment
        test::TempFolder folder;
        WriteSquareAndMachine(folder, rig.Slave());
        const PortRig::Run run =
            rig.Cli(folder, "cut square.plz --machine Banc --heat 60 --speed 6 --stop-at-record 2 --then " + c.then);
        ASSERT_EQ(run.Code, 0) << run.Err;
        EXPECT_NE(run.Out.find("\"outcome\": \"" + c.outcome + "\""), std::string::npos) << run.Out;
        EXPECT_FALSE(rig.Sim().SpindleOn);
        // Resumed to the end or returned by the left: at rest; abandoned: where it stopped, on the way in.
        const bool atRest = Near(rig.Sim().Position, 0, 300);
        EXPECT_EQ(atRest, c.then != "abandon");
    }
}

TEST(CliGrblCut, CtrlCStopsTheWireSwitchesTheHeatOffAndFails) {
    PortRig rig(5.0);
    ASSERT_FALSE(rig.Slave().empty());
    test::TempFolder folder;
    WriteSquareAndMachine(folder, rig.Slave());
    const PortRig::Run run = rig.Cli(folder, "cut square.plz --machine Banc --heat 60 --speed 6", 0.3);
    EXPECT_NE(run.Code, 0);
    EXPECT_NE(run.Err.find("interrupted"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out.find("\"outcome\": \"completed\""), std::string::npos) << run.Out;
    EXPECT_FALSE(rig.Sim().SpindleOn);
    EXPECT_NE(rig.Sim().State, "Run");
    EXPECT_NE(run.Out.find("\"outcome\": \"abandoned\""), std::string::npos) << run.Out;
}

TEST(CliGrblCut, APortThatCannotBeOpenedIsRefusedAndNothingMoves) {
    test::TempFolder folder;
    WriteSquareAndMachine(folder, folder.File("no-such-port"));
    PortRig rig(1.0);
    const PortRig::Run run = rig.Cli(folder, "cut square.plz --machine Banc --heat 60");
    EXPECT_NE(run.Out.find("\"outcome\": \"refused\""), std::string::npos) << run.Out << run.Err;
    EXPECT_TRUE(rig.Sim().Visited.empty());
}

} // namespace
} // namespace plz
