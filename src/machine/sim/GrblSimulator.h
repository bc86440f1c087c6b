#pragma once
// A model of a GRBL 1.1 controller as its serial protocol shows it, run in
// time on a Clock: the start-up banner a short while after the port opens
// (opening it resets the board), $$ settings, ok and error:N for each line,
// a 128-byte receive buffer that garbles a line sent into a full buffer, a
// planner of 15 blocks with the firmware's accelerations and junction
// speeds (GrblMotionPlanner), lines that wait for the motion to end
// (spindle changes, dwells), status reports, feed hold that slows down
// (Hold:1) before it stands (Hold:0), resume, soft reset with its alarm when
// it stops motion, jogging and jog cancel, homing (silent while it runs),
// the spindle override and the spindle stop of a hold, alarms. Faults can be
// injected: an error reply or an alarm at a chosen line, a port lost, a
// controller that stops answering. Tests and the benchmarks drive it.
#include <array>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/grbl/GrblMotionPlanner.h"
#include "machine/grbl/GrblProtocol.h"
#include "machine/grbl/SerialPort.h"
#include "machine/sim/Clock.h"
#include "settings/GcodeMachine.h"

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
        double MaxRate = 1200.0;    // $110.. (mm/min): rapid moves
        double HomingSeconds = 2.0;
        double Acceleration = 10.0;       // $120.. (mm/s²)
        double JunctionDeviation = 0.010; // $11 (mm)
        double StepsPerMm = 250.0;        // $100..
        double BootSeconds = 0.5;         // from a reset of the board to its banner
        // The axis letters the board was built with, in the order of its
        // motors and reports: empty for the usual XYZ (Axes 2, a stock
        // 3-axis board) or XYZA (Axes 4); a four-axis fork may name them
        // otherwise (XYUV). A word for a letter it lacks is error:20.
        std::string Letters{};
        bool operator==(const Setup&) const = default;
    };
    // The letters the board reads, in its order.
    const std::string& Letters() const { return letters_; }

    GrblSimulator(Clock& clock, Setup setup);

    // The port was opened: the board restarts (its position kept, its
    // settings too) and greets after Setup::BootSeconds; what it had to say
    // before is lost, and so is what arrives before the banner.
    void PortOpened();
    // Bytes from the host; real-time commands act at once.
    void Receive(std::string_view bytes);
    // Runs the controller up to the clock's time.
    void Advance();
    // What the controller has sent since the last call.
    std::string TakeOutput();
    // A setting as $n=value would change it (at rest).
    void ChangeSetting(int n, double value);
    const std::map<int, double>& Settings() const { return settings_; }

    GrblSimulatorFaults Faults;
    bool Silent = false;     // answers nothing at all
    bool PortLost = false;

    // What a test looks at. Position may be set by a test at rest: the axes
    // are then there.
    std::array<double, 4> Position{};
    bool SpindleOn = false;        // the spindle's output is on
    double SpindleValue = 0.0;     // the programmed S while it is on
    int SpindleOverride = 100;     // percent of it the spindle gets
    std::string State = "Idle";
    bool Overrun = false;          // a byte arrived with the receive buffer full
    int DroppedLines = 0;          // lines garbled by a full receive buffer, never run
    size_t BytesBeforeBanner = 0;  // bytes that arrived while the board was starting
    size_t MostBufferedBytes = 0;
    int GcodeLines = 0;            // G-code lines received
    int Resets = 0;
    int StatusUnanswered = 0;      // '?' that got no report (during a homing)
    std::vector<std::array<double, 4>> Visited;  // end point of every move run, in order
    std::vector<double> SpindleWhileMoving;      // S in force at each move's end, override applied (0 when off)
    std::vector<std::string> LinesReceived;      // every line taken from the receive buffer, in order
    std::vector<double> MotionStarts;  // clock times at which the axes left rest
    std::vector<double> MotionStops;   // clock times at which the axes came to rest with nothing left to run
    // The S word in force (modal): what a later M3 without S would heat at.
    double ProgrammedSpindle() const { return spindle_; }
    double Speed() const { return planner_.Speed(); }  // mm/s along the path
    size_t PlannerBlocks() const { return planner_.Blocks(); }

private:
    // A line taken from the buffer that waits: for the motion to end, for
    // its dwell, or for room in the planner.
    struct Pending {
        bool Sync = false;        // waits for the motion to end first
        bool Spindle = false;     // then sets the spindle (SpindleOnAfter, S)
        bool SpindleOnAfter = false;
        double DwellLeft = -1.0;  // then dwells
        bool ProgramEnd = false;
        std::optional<GrblMove> Motion;  // then moves
        bool Jog = false;
        int Line = 0;
    };
    struct BlockInfo {
        int Line = 0;
        bool Jog = false;
        std::array<double, 4> End{};
        std::vector<std::array<double, 4>> Then;  // moves of no length after it
    };

    void Reply(const std::string& line);
    void Banner();
    void RealTime(char c);
    void SoftReset();
    void Alarm(int code);
    bool LineReady() const;
    void ProcessInput();
    void ProcessLine(const std::string& line);
    int ProcessGcode(const std::string& line, bool jog, Pending& work);
    bool ContinuePending();  // false while it still waits
    void PlanMotion(const GrblMove& move, int line, bool jog);
    void MoveDone(int tag);
    void Status();
    void SetSpindle(bool on, double s);
    void ApplySpindleOutput();
    void SyncPlannerToPosition();
    GrblMotionLimits Limits() const;
    void RunUntil(double until);

    Clock& clock_;
    Setup setup_;
    GrblMotionPlanner planner_;
    std::string output_;
    std::deque<char> receive_;
    bool dropping_ = false;        // the rest of a garbled line is thrown away
    std::optional<Pending> pending_;
    std::map<int, BlockInfo> blocks_;
    int nextTag_ = 1;
    int lastTag_ = 0;              // the newest block in the planner, 0 when none
    double now_ = 0.0;             // the controller's time, up to which it has run
    double bootUntil_ = -1.0;      // starting up until then
    double homingUntil_ = -1.0;
    bool statusAsked_ = false;     // a '?' came during the homing
    bool held_ = false;            // feed hold: no line is taken, nothing moves on
    bool jogCancel_ = false;       // the jog slows down to be dropped
    int spindleStop_ = 0;          // 0 none, 1 asked (acts when the hold is complete), 2 spindle stopped
    bool moving_ = false;
    bool overrideChanged_ = false; // the next report carries Ov:
    int reportsWithoutOverride_ = 0;
    // Modal state of the G-code parser.
    int motionMode_ = 0;
    double feed_ = 0.0;
    bool inverseTime_ = false;
    double spindle_ = 0.0;
    bool spindleOn_ = false;
    bool absolute_ = true;
    std::map<int, double> settings_;
    std::string letters_;
};

// The simulator behind a SerialPort, in memory: opening it (making it)
// resets the board; every read runs it to the clock's time.
class SimulatedGrblPort : public SerialPort {
public:
    explicit SimulatedGrblPort(GrblSimulator& controller) : controller_(controller) { controller_.PortOpened(); }
    bool Write(std::string_view bytes) override;
    std::string Read() override;
    bool Lost() const override { return controller_.PortLost; }

private:
    GrblSimulator& controller_;
};

// A board built for a machine of the settings: its axes, travel, rapid
// rate, acceleration, junction deviation and homing, so that what is tried on
// the simulator (a wing panel on four axes) behaves as on that machine.
GrblSimulator::Setup GrblSimulatorSetupFor(const GcodeMachine& machine);

} // namespace plz
