// plenzor-cli probe PORT [--baud RATE] [--machine NAME]: the connection test
// of the machines' dialog. Opens PORT (a serial port, a pseudo-terminal, or
// "(simulator)" for the simulated controller), waits for the banner, asks $I
// and $$, and prints
// {"port", "ok", "version", "build", "settings": {"130": 600, ...}}, with
// "problem" when no controller answered and, for a machine of the settings
// file named with --machine, "offered": the values $$ would give it.
#include <iostream>
#include <sstream>

#include "Commands.h"
#include "HeadlessCut.h"
#include "Json.h"
#include "core/Labels.h"
#include "machine/grbl/GrblConnection.h"
#include "machine/sim/GrblSimulator.h"
#include "settings/GcodeMachine.h"
#include "settings/SettingsFile.h"

namespace plz::cli {
namespace {

// A read that finds nothing waits this long for a byte.
constexpr int SerialWaitMilliseconds = 5;

int Probe(const std::vector<std::string>& args) {
    std::string port, machineName;
    int baud = 115200;
    for (size_t k = 0; k < args.size(); ++k) {
        if ((args[k] == "--baud" || args[k] == "--machine") && k + 1 >= args.size())
            return Fail("missing value for " + args[k]);
        if (args[k] == "--baud") {
            baud = std::atoi(args[++k].c_str());
            bool offered = false;
            for (int rate : GcodeBaudRates) offered |= rate == baud;
            if (!offered) return Fail("the baud rate " + args[k] + " is not one a serial port offers");
        } else if (args[k] == "--machine") {
            machineName = args[++k];
        } else if (port.empty()) {
            port = args[k];
        } else {
            return Fail(UsageText("probe"));
        }
    }
    if (port.empty()) return Fail(UsageText("probe"));
    std::optional<GcodeMachine> machine;
    if (!machineName.empty()) {
        machine = FindGcodeMachine(SettingsFile(SettingsPath()), machineName);
        if (!machine) return Fail("no G-code machine named " + machineName + " in " + SettingsPath());
    }

    // The simulated controller keeps a virtual clock, as every simulated run
    // of the command line does; a real port keeps real time.
    VirtualClock virtualClock(0.005);
    WallClock wallClock;
    const bool simulated = port == SimulatedGrblPortName;
    Clock& clock = simulated ? static_cast<Clock&>(virtualClock) : static_cast<Clock&>(wallClock);
    GrblSimulator simulator(virtualClock, GrblSimulatorSetupFor(SimulatedGrblMachine({})));  // the window's
    const SerialPortOpener open = [&](const std::string& name, int rate) -> std::unique_ptr<SerialPort> {
        if (simulated) return std::make_unique<SimulatedGrblPort>(simulator);
        return std::make_unique<FdSerialPort>(name, rate, SerialWaitMilliseconds);
    };
    HeadlessOperator person;
    const GrblProbe probe = ProbeGrblPort(open, port, baud, clock, person);

    std::ostringstream out;
    const bool ok = probe.End == GrblEnd::Completed;
    out << "{\"port\": " << JsonString(port) << ", \"ok\": " << (ok ? "true" : "false");
    if (!ok) {
        const char* problem = probe.ProblemLabel == Lbl::PortNotOpened ? "the port could not be opened"
                              : probe.ProblemLabel == Lbl::PortLost    ? "the port was lost"
                                                                       : "no GRBL 1.1 controller answers";
        out << ", \"problem\": " << JsonString(problem);
    }
    out << ", \"version\": " << JsonString(probe.Version) << ", \"build\": " << JsonString(probe.BuildInfo)
        << ", \"settings\": {";
    bool first = true;
    for (const auto& [code, value] : probe.Settings) {
        out << (first ? "" : ", ") << '"' << code << "\": " << JsonNumber(value);
        first = false;
    }
    out << '}';
    if (machine && ok) {
        const std::optional<GcodeMachine> taken = WithControllerSettings(*machine, probe.Settings);
        out << ", \"offered\": ";
        if (!taken) {
            out << "null";
        } else {
            out << "{\"travel_x\": " << JsonFloat(taken->TravelX) << ", \"travel_y\": " << JsonFloat(taken->TravelY)
                << ", \"max_feed\": " << JsonFloat(taken->MaxFeed)
                << ", \"acceleration_x\": " << JsonFloat(taken->AccelerationX)
                << ", \"acceleration_y\": " << JsonFloat(taken->AccelerationY)
                << ", \"junction_deviation\": " << JsonFloat(taken->JunctionDeviation)
                << ", \"homes\": " << (taken->Homes ? "true" : "false") << '}';
        }
    }
    out << "}\n";
    std::cout << out.str();
    return ok ? 0 : 1;
}

const CommandRegistration registration(
    "probe",
    {"tests the connection to a GRBL controller: banner, $I and $$",
     {"PORT [--baud RATE] [--machine NAME]"},
     {{"PORT", "", std::string("a serial port, a pseudo-terminal, or ") + SimulatedGrblPortName +
                       " for the simulated controller"}},
     {{"--baud", "RATE", "the port's speed (115200 when not given)"},
      {"--machine", "NAME", "a G-code machine of the settings file: the values $$ would give it are listed"}}},
    Probe);

} // namespace
} // namespace plz::cli
