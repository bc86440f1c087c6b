// The GRBL link and the cut on a G-code machine, with the controller's
// replies as the fuzz input: connecting, settings, homing, jogging, and a
// whole cut from the cut tab's session with its stop, resume, return or
// abandon. Whatever the controller sends, a procedure must end (when the
// input runs out the controller falls silent and the link has to notice),
// and the link never has more unacknowledged bytes than its receive buffer.
//
// Input: byte 0 picks the procedure, byte 1 the poll at which the person
// presses STOP (0: never); then the controller's output, one line (up to its
// line feed) per read, a zero byte standing for a read that finds nothing.
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "HeadlessCut.h"
#include "machine/grbl/GrblLink.h"

namespace {

using namespace plz;

class ReplyPort : public SerialPort {
public:
    explicit ReplyPort(std::string_view replies) : replies_(replies) {}
    bool Write(std::string_view bytes) override {
        written_ += bytes.size();
        return true;
    }
    std::string Read() override {
        if (replies_.empty()) return {};
        if (replies_.front() == '\0') {
            replies_.remove_prefix(1);
            return {};
        }
        const size_t end = std::min(replies_.find('\n'), replies_.size() - 1) + 1;
        std::string line(replies_.substr(0, end));
        replies_.remove_prefix(end);
        return line;
    }
    bool Lost() const override { return false; }

private:
    std::string_view replies_;
    size_t written_ = 0;
};

class FuzzPerson : public Operator {
public:
    explicit FuzzPerson(int stopAtPump) : stopAtPump_(stopAtPump) {}
    MessageAnswer Show(const MessageRequest& box) override {
        return box.Buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
    }
    void ShowCuttingDisabled() override {}
    void Pump() override {
        if (++pumps_ == stopAtPump_) StopRequested = true;
    }

private:
    int stopAtPump_;
    int pumps_ = 0;
};

void RunLink(uint8_t choice, int stopAt, std::string_view replies) {
    VirtualClock clock(0.01);
    ReplyPort port(replies);
    FuzzPerson person(stopAt);
    GrblLink link(port, clock, person);
    if (link.Connect() != GrblEnd::Completed) return;
    switch (choice) {
    case 0: (void)link.ReadSettings(), (void)link.Travel(0); break;
    case 1: (void)link.Home(5.0); break;
    case 2: (void)link.Jog(12.5, -3.0, 300.0, true), link.JogCancel(); break;
    default: {
        std::vector<std::string> program = {"G21 G90 G94", "G0 X10 Y10", "M3 S650", "G4 P1"};
        for (int k = 0; k < 40; ++k) program.push_back("G1 X" + std::to_string(10 + k) + " Y" + std::to_string(10 + k % 3) + " F600");
        program.insert(program.end(), {"M5", "G0 X0 Y300"});
        GrblEnd end = link.Stream(program);
        if (end == GrblEnd::Held) end = choice == 3 ? link.Resume() : link.Abandon();
        fuzz::Require(link.MostUnacknowledged <= GrblReceiveBuffer, "never more unacknowledged bytes than the buffer");
    }
    }
}

// A small square planned for a G-code machine, cut through the cut tab's session.
void RunCut(uint8_t choice, int stopAt, std::string_view replies) {
    CutSettings settings;
    GcodeMachine machine;
    machine.Name = "Fuzz";
    machine.Port = "fuzz";
    machine.Homes = (choice & 1) != 0;
    settings.Gcode = machine;
    HeadlessCut cut(settings, [](int) { return std::string(); });
    if (!cut.Valid()) return;
    if (!cut.Plan(fuzz::SquareProject())) return;
    FuzzPerson person(stopAt);
    cut.Context->Person = &person;
    GrblConnection& grbl = cut.Context->Grbl;
    grbl.Time = &cut.Clock;
    grbl.OpenPort = [replies](const std::string&, int) { return std::make_unique<ReplyPort>(replies); };
    cut.Run();
    if (cut.Session->StopPanelVisible) {
        switch (choice % 3) {
        case 0: cut.Session->RepriseDecoupe(); break;
        case 1: cut.Session->LancerRetour(); break;
        default: cut.Session->AnnulerReprise(); break;
        }
    }
    const WireState& wire = cut.Context->Panels.Wire;
    fuzz::Require(std::isfinite(wire.X) && std::isfinite(wire.Y), "the wire shown has a finite position");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t choice = data[0] % 8;
    const std::string_view replies = fuzz::Text(data + 2, size - 2);
    if (choice < 5) RunLink(choice, data[1], replies);
    else RunCut(choice, data[1], replies);
    return 0;
}
