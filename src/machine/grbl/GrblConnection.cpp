/*
 * Opens, reuses and closes the serial link to a GRBL controller, and compares the values it
 * reports with those stored for a machine. A connection counts as made only once both the greeting
 * and the settings have been read; any failure before that drops link and port together. The
 * comparisons read the settings the link holds, so they give nothing until a connection exists.
 * The port probe follows the same sequence on a port and link of its own, leaving a shared
 * connection's state alone.
 */
#include "machine/grbl/GrblConnection.h"

#include <algorithm>

#include "core/Labels.h"

#include <cmath>
#include <cstdio>

#include "core/Messages.h"

namespace plz {
namespace {

std::string Millimetres(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
}

} // namespace

GrblEnd GrblConnection::Connect(Operator& person) {
    Problem.clear();
    ProblemLabel = 0;
    if (!Chosen || Chosen->Port.empty()) return GrblEnd::NoController;
    // An open link is reused only for the same port at the same speed; changing just the baud rate
    // reopens it. Reuse leaves the opening count as it was, so a position already confirmed stays
    // valid.
    if (link_ && !port_->Lost() && portName_ == Chosen->Port && baud_ == Chosen->Baud) return GrblEnd::Completed;
    Drop();
    if (OpenPort) port_ = OpenPort(Chosen->Port, Chosen->Baud);
    // Without an opener port_ is still null after the Drop above, so that case ends here too. Time
    // is tested before it is dereferenced below.
    if (!port_ || port_->Lost() || !Time) {
        ProblemLabel = Lbl::PortNotOpened;
        Problem = Chosen->Port + ": the port could not be opened.";
        Drop();
        return GrblEnd::NoController;
    }
    link_ = std::make_unique<GrblLink>(*port_, *Time, person);
    GrblEnd end = link_->Connect();
    if (end == GrblEnd::Completed) end = link_->ReadSettings();
    // Anything but a lost link is reported as NoController, even an error or alarm while the
    // settings were being read.
    if (end != GrblEnd::Completed) {
        ProblemLabel = end == GrblEnd::LinkLost ? Lbl::PortLost : Lbl::NoControllerAnswers;
        Problem = Chosen->Port + (end == GrblEnd::LinkLost ? ": the port was lost." : ": no GRBL 1.1 controller answers.");
        Drop();
        return end == GrblEnd::LinkLost ? GrblEnd::LinkLost : GrblEnd::NoController;
    }
    // GrblCutter compares this count with the one it last saw and asks about the position again
    // when it has changed.
    ++openings_;
    portName_ = Chosen->Port;
    baud_ = Chosen->Baud;
    return GrblEnd::Completed;
}

void GrblConnection::Drop() {
    // The link was built on the object port_ owns, so it goes first.
    link_.reset();
    port_.reset();
    portName_.clear();
    baud_ = 0;
}

std::string GrblConnection::TravelShortfall() const {
    if (!link_ || !Chosen) return {};
    std::string out;
    const double wanted[2] = {Chosen->TravelX, Chosen->TravelY};
    for (int axis = 0; axis < 2; ++axis) {
        const auto travel = link_->Travel(axis);
        // An axis the controller did not report is skipped. The small tolerance keeps
        // floating-point noise from counting as a shortfall: 600 against 600 passes, 500 against
        // 600 is listed.
        if (!travel || *travel + 1e-6 >= wanted[axis]) continue;
        if (!out.empty()) out += ", ";
        out += std::string(axis == 0 ? "X " : "Y ") + Millimetres(*travel) + " mm < " + Millimetres(wanted[axis]) + " mm";
    }
    return out;
}

std::optional<GcodeMachine> GrblConnection::ControllerMotion() const {
    if (!link_ || !Chosen) return std::nullopt;
    return WithControllerMotion(*Chosen, link_->Settings);
}

namespace {

// The values of a machine a controller's $$ can give, by setting number.
std::optional<GcodeMachine> WithControllerValues(const GcodeMachine& machine, const std::map<int, double>& settings,
                                                 bool all) {
    // The fields below point into this copy, so the caller's machine is never changed.
    GcodeMachine taken = machine;
    const struct {
        int Code;
        float* Into;
        bool Motion;
    } fields[] = {{120, &taken.AccelerationX, true}, {121, &taken.AccelerationY, true},
                  {11, &taken.JunctionDeviation, true}, {130, &taken.TravelX, false},
                  {131, &taken.TravelY, false}};
    bool differs = false;
    for (const auto& f : fields) {
        if (!f.Motion && !all) continue;
        const auto found = settings.find(f.Code);
        if (found == settings.end()) continue;
        // $$ gives three decimals: a stored value that rounds to it is the same.
        if (std::fabs(found->second - static_cast<double>(*f.Into)) < 0.0005) continue;
        *f.Into = static_cast<float>(found->second);
        differs = true;
    }
    if (all) {
        // The feed both axes of a tower can keep.
        const auto x = settings.find(110), y = settings.find(111);
        if (x != settings.end() || y != settings.end()) {
            // When one axis is missing the other stands in for it: 3000 and 2400 give 2400, 3000
            // alone gives 3000.
            const double feed = std::min(x != settings.end() ? x->second : y->second,
                                         y != settings.end() ? y->second : x->second);
            if (std::fabs(feed - static_cast<double>(taken.MaxFeed)) >= 0.0005) {
                taken.MaxFeed = static_cast<float>(feed);
                differs = true;
            }
        }
        if (const auto homing = settings.find(22); homing != settings.end() && (homing->second != 0.0) != taken.Homes) {
            taken.Homes = homing->second != 0.0;
            differs = true;
        }
    }
    // One unacceptable value rejects the whole set; nothing is taken over in part.
    if (!differs || !CheckGcodeMachine(taken).empty()) return std::nullopt;
    return taken;
}

} // namespace

std::optional<GcodeMachine> WithControllerMotion(const GcodeMachine& machine, const std::map<int, double>& settings) {
    return WithControllerValues(machine, settings, false);
}

std::optional<GcodeMachine> WithControllerSettings(const GcodeMachine& machine,
                                                   const std::map<int, double>& settings) {
    return WithControllerValues(machine, settings, true);
}

GrblProbe ProbeGrblPort(const SerialPortOpener& open, const std::string& port, int baud, Clock& clock,
                        Operator& person) {
    GrblProbe probe;
    // Calling an empty std::function would throw, hence the test before the call.
    std::unique_ptr<SerialPort> serial = open && !port.empty() ? open(port, baud) : nullptr;
    if (!serial || serial->Lost()) {
        probe.ProblemLabel = Lbl::PortNotOpened;
        return probe;
    }
    GrblLink link(*serial, clock, person);
    GrblEnd end = link.Connect();
    // Each answer is copied before the result is judged, so a probe that fails later still shows
    // what was learned.
    probe.Version = link.Version();
    if (end == GrblEnd::Completed) end = link.ReadBuildInfo();
    probe.BuildInfo = link.BuildInfo;
    if (end == GrblEnd::Completed) end = link.ReadSettings();
    probe.Settings = link.Settings;
    probe.End = end;
    if (end != GrblEnd::Completed)
        probe.ProblemLabel = end == GrblEnd::LinkLost ? Lbl::PortLost : Lbl::NoControllerAnswers;
    return probe;
}

int GrblFailureMessage(GrblEnd end, int code) {
    if (end == GrblEnd::Alarm) return Msg::GrblAlarm;
    // Code 5 has its own message only as an error; ALARM:5 has already returned above.
    return end == GrblEnd::Error && code == 5 ? Msg::GrblHomingDisabled : Msg::GrblError;
}

std::string GrblCodeText(GrblEnd end, int code) {
    if (end == GrblEnd::Alarm) return "ALARM:" + std::to_string(code) + "  " + GrblAlarmMeaning(code);
    return "error:" + std::to_string(code) + "  " + GrblErrorMeaning(code);
}

} // namespace plz
