#pragma once
// A model of a GRBL 1.1 controller as its serial protocol shows it: the
// banner, $$ settings, ok and error:N for each line, a 128-byte receive
// buffer, a planner of 15 blocks run in time on a Clock, status reports,
// feed hold and resume, soft reset, jogging and homing, alarms. Faults can be
// injected: an error reply or an alarm at a chosen line, a port lost, a
// controller that stops answering. Tests and the benchmarks drive it.
#include <array>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "machine/sim/Clock.h"
#include "machine/grbl/GrblProtocol.h"
#include "machine/grbl/SerialPort.h"

namespace plz {

struct GrblSimulatorFaults {
    int ErrorAtLine = 0;      // the n-th G-code line received is answered error:ErrorCode
    int ErrorCode = 20;
    int AlarmAtLine = 0;      // the move of the n-th G-code line raises ALARM:AlarmCode when it starts
    int AlarmCode = 1;
    int SilentAfterLine = 0;  // after the n-th G-code line nothing is answered any more
    int LostAfterLine = 0;    // after the n-th G-code line the port is gone
};

class GrblSimulator {
public:
    struct Setup {
        int Axes = 2;               // 2: X Y (reports show Z too), 4: X Y Z A
        double TravelX = 600.0;     // $130
        double TravelY = 300.0;     // $131
        bool Homing = true;         // $22: starts locked until $H or $X
        double MaxRate = 1200.0;    // $110, $111 (mm/min): rapid moves
        double HomingSeconds = 2.0;
    };

    GrblSimulator(Clock& clock, Setup setup);

    // Bytes from the host; real-time commands act at once.
    void Receive(std::string_view bytes);
    // Runs the controller up to the clock's time.
    void Advance();
    // What the controller has sent since the last call.
    std::string TakeOutput();

    GrblSimulatorFaults Faults;
    bool Silent = false;     // answers nothing at all
    bool PortLost = false;

    // What a test looks at.
    std::array<double, 4> Position{};
    bool SpindleOn = false;
    double SpindleValue = 0.0;     // the programmed S
    int SpindleOverride = 100;     // percent of it the spindle gets
    std::string State = "Idle";
    bool Overrun = false;          // a byte arrived with the receive buffer full
    size_t MostBufferedBytes = 0;
    int GcodeLines = 0;            // G-code lines received
    int Resets = 0;
    std::vector<std::array<double, 4>> Visited;  // end point of every move run, in order
    std::vector<double> SpindleWhileMoving;      // S in force at each move's end, override applied (0 when off)
    std::vector<std::string> LinesReceived;      // every line taken from the receive buffer, in order
    // The S word in force (modal): what a later M3 without S would heat at.
    double ProgrammedSpindle() const { return spindle_; }

private:
    enum class BlockKind { Move, Dwell, Spindle };
    struct Block {
        BlockKind Kind = BlockKind::Move;
        std::array<double, 4> Target{};
        double Feed = 0.0;        // mm/min
        double Seconds = 0.0;     // dwell
        bool SpindleOn = false;
        double SpindleValue = 0.0;
        bool Jog = false;
        int Line = 0;             // G-code line number, for the alarm fault
    };

    void Reply(const std::string& line);
    void RealTime(char c);
    void SoftReset();
    void Alarm(int code);
    bool LineReady() const;
    void ProcessLine(const std::string& line);
    int ProcessGcode(const std::string& line, bool jog);
    void Status();
    void RunBlocks(double until);

    Clock& clock_;
    Setup setup_;
    std::string output_;
    std::deque<char> receive_;
    std::deque<Block> planner_;
    double blockStarted_ = 0.0;     // time the front block started
    std::array<double, 4> blockFrom_{};
    bool blockRunning_ = false;
    double lastTime_ = 0.0;
    double homingUntil_ = -1.0;
    bool held_ = false;
    // The blocks run on a motion clock: it keeps pace with the clock while
    // the axes run, slows down to a stop over a feed hold's deceleration
    // and stands still while held.
    void RunMotionClock(double now);
    double motion_ = 0.0;           // seconds of motion run
    double motionRead_ = 0.0;       // clock time up to which motion_ is counted
    double holdFrom_ = 0.0;         // clock time of the feed hold
    double holdSeconds_ = 0.0;      // its deceleration
    bool overrideChanged_ = false;  // the next report carries Ov:
    int reportsWithoutOverride_ = 0;
    // Modal state of the G-code parser.
    int motionMode_ = -1;
    double feed_ = 0.0;
    double spindle_ = 0.0;
    bool spindleOn_ = false;
    bool absolute_ = true;
    std::array<double, 4> planned_{};  // position at the end of the planned blocks
    std::map<int, double> settings_;
};

// The simulator behind a SerialPort, in memory: every read runs it to the
// clock's time.
class SimulatedGrblPort : public SerialPort {
public:
    explicit SimulatedGrblPort(GrblSimulator& controller) : controller_(controller) {}
    bool Write(std::string_view bytes) override;
    std::string Read() override;
    bool Lost() const override { return controller_.PortLost; }

private:
    GrblSimulator& controller_;
};

} // namespace plz
