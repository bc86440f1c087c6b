#include "machine/grbl/GrblConnection.h"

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
    if (link_ && !port_->Lost() && portName_ == Chosen->Port && baud_ == Chosen->Baud) return GrblEnd::Completed;
    Drop();
    if (OpenPort) port_ = OpenPort(Chosen->Port, Chosen->Baud);
    if (!port_ || port_->Lost() || !Time) {
        ProblemLabel = Lbl::PortNotOpened;
        Problem = Chosen->Port + ": the port could not be opened.";
        Drop();
        return GrblEnd::NoController;
    }
    link_ = std::make_unique<GrblLink>(*port_, *Time, person);
    GrblEnd end = link_->Connect();
    if (end == GrblEnd::Completed) end = link_->ReadSettings();
    if (end != GrblEnd::Completed) {
        ProblemLabel = end == GrblEnd::LinkLost ? Lbl::PortLost : Lbl::NoControllerAnswers;
        Problem = Chosen->Port + (end == GrblEnd::LinkLost ? ": the port was lost." : ": no GRBL 1.1 controller answers.");
        Drop();
        return end == GrblEnd::LinkLost ? GrblEnd::LinkLost : GrblEnd::NoController;
    }
    ++openings_;
    portName_ = Chosen->Port;
    baud_ = Chosen->Baud;
    return GrblEnd::Completed;
}

void GrblConnection::Drop() {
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

std::optional<GcodeMachine> WithControllerMotion(const GcodeMachine& machine, const std::map<int, double>& settings) {
    GcodeMachine taken = machine;
    const struct {
        int Code;
        float* Into;
    } fields[] = {{120, &taken.AccelerationX}, {121, &taken.AccelerationY}, {11, &taken.JunctionDeviation}};
    bool differs = false;
    for (const auto& f : fields) {
        const auto found = settings.find(f.Code);
        if (found == settings.end()) continue;
        // $$ gives three decimals: a stored value that rounds to it is the same.
        if (std::fabs(found->second - static_cast<double>(*f.Into)) < 0.0005) continue;
        *f.Into = static_cast<float>(found->second);
        differs = true;
    }
    if (!differs || !CheckGcodeMachine(taken).empty()) return std::nullopt;
    return taken;
}

int GrblFailureMessage(GrblEnd end, int code) {
    if (end == GrblEnd::Alarm) return Msg::GrblAlarm;
    return end == GrblEnd::Error && code == 5 ? Msg::GrblHomingDisabled : Msg::GrblError;
}

std::string GrblCodeText(GrblEnd end, int code) {
    if (end == GrblEnd::Alarm) return "ALARM:" + std::to_string(code) + "  " + GrblAlarmMeaning(code);
    return "error:" + std::to_string(code) + "  " + GrblErrorMeaning(code);
}

} // namespace plz
