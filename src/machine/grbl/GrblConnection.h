#pragma once
// The link to the G-code machine chosen on the cut tab, shared by the cut
// and the manual panel: the serial port (opened by the window through Qt's
// serial port, or by tests on a simulated controller), the GRBL link on it,
// and what the controller said when it was connected. The port stays open
// between two procedures: opening it again restarts most boards.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "machine/sim/Clock.h"
#include "machine/grbl/GrblLink.h"
#include "machine/Operator.h"
#include "machine/grbl/SerialPort.h"
#include "settings/GcodeMachine.h"

namespace plz {

using SerialPortOpener = std::function<std::unique_ptr<SerialPort>(const std::string& port, int baud)>;

class GrblConnection {
public:
    // How a port is opened; none (the command line, most tests) leaves every
    // G-code machine unreachable.
    SerialPortOpener OpenPort;
    // The clock the link's timeouts read: the wall clock in the program (a
    // real controller keeps real time), a virtual clock in tests.
    Clock* Time = nullptr;

    // The G-code machine the cut tab has chosen; none for the built-in type.
    std::optional<GcodeMachine> Chosen;
    // A G-code machine with a serial port is chosen: the cut and the manual
    // panel go through this link.
    bool Active() const { return Chosen.has_value() && !Chosen->Port.empty(); }

    // Opens the chosen machine's port (unless the link to it is open
    // already), waits for the banner and reads $$. NoController when the
    // port cannot be opened or nothing on it greets as GRBL 1.1 (Problem
    // then says what happened); the link is dropped on every failure.
    GrblEnd Connect(Operator& person);
    GrblLink* Link() { return link_.get(); }
    // Counts the links opened: a new one means the controller restarted
    // (opening a port resets most boards).
    int Openings() const { return openings_; }
    bool Connected() const { return link_ != nullptr; }
    // Forgets the link and closes the port (after a loss or a failure).
    void Drop();

    // The controller's travel that is smaller than the machine's, as text
    // ("X 500 mm < 600 mm"), empty when it is not (or was not reported).
    std::string TravelShortfall() const;
    // The chosen machine with the acceleration of X and Y and the junction
    // deviation its controller reported in $$ on connecting, when they
    // differ from the stored ones; nullopt when they do not, or nothing was
    // read. Nothing is stored: the person decides (the machines' dialog).
    std::optional<GcodeMachine> ControllerMotion() const;

    // Why the last Connect failed: a label of the language tables (see
    // Lbl::PortNotOpened), and the same in English for a caller without them.
    int ProblemLabel = 0;
    std::string Problem;

private:
    std::unique_ptr<SerialPort> port_;
    std::unique_ptr<GrblLink> link_;
    std::string portName_;
    int openings_ = 0;
    int baud_ = 0;
};

// The machine with $120, $121 and $11 of a controller's $$, when one of
// them (read to the controller's three decimals) differs from the machine's
// and all it reports are values the machine may hold; nullopt otherwise.
std::optional<GcodeMachine> WithControllerMotion(const GcodeMachine& machine, const std::map<int, double>& settings);
// The same with every value a controller's $$ gives a machine: its travel
// ($130, $131), highest cutting feed (the smaller of $110 and $111),
// acceleration ($120, $121), junction deviation ($11) and homing ($22).
std::optional<GcodeMachine> WithControllerSettings(const GcodeMachine& machine,
                                                   const std::map<int, double>& settings);

// The connection test of the machines' dialog: opens the port, waits for the
// banner, asks $I and $$, and closes the port again. Nothing is stored.
struct GrblProbe {
    GrblEnd End = GrblEnd::NoController;  // Completed when all three answered
    int ProblemLabel = 0;                 // why not, as GrblConnection::ProblemLabel
    std::string Version;                  // the banner's, "1.1h"
    std::string BuildInfo;                // $I's line, "[VER:1.1h.20190825:]"
    std::map<int, double> Settings;       // $$
};
GrblProbe ProbeGrblPort(const SerialPortOpener& open, const std::string& port, int baud, Clock& clock,
                        Operator& person);

// The message that reports a failed command: Msg::GrblAlarm or
// Msg::GrblError, and for a homing the controller does not do (error:5)
// the one that says so.
int GrblFailureMessage(GrblEnd end, int code);

// "error:33 The motion target is not valid." and "ALARM:1 Hard limit...":
// the controller's code with its meaning, for the message that reports it.
std::string GrblCodeText(GrblEnd end, int code);

} // namespace plz
