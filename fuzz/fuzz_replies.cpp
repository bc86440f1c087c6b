// The machine procedures on an interpolator whose replies are the fuzz input:
// detection, switch test, single moves, homing, the manual panel, the power
// and stop commands, and a whole cutting run with its stop, resume and return.
// Whatever the interpolator answers, a procedure must end: when the input runs
// out every exchange fails, and the link watch has to notice.
//
// Input: byte 0 picks the procedure, byte 1 the poll at which the person
// presses STOP (0: never), bytes 2..9 its numbers; then one reply per
// exchange: a control byte (0xF0 and above: the exchange fails) followed by
// bytes 2..16 of the reply, the part of the packet the program reads.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "HeadlessCut.h"
#include "machine/sim/Clock.h"
#include "machine/interpolator/Initialisation.h"
#include "panels/ManualControl.h"
#include "machine/MachineContext.h"
#include "machine/interpolator/Moves.h"

namespace {

using namespace plz;

class ReplyLink : public InterpolatorLink {
public:
    ReplyLink(std::string_view replies, Clock& clock) : replies_(replies), clock_(clock) {}
    std::optional<int32_t> DllVersion() override { return 16; }
    int32_t IsConnected() override { return 1; }
    int32_t Send(CommandBuffer& buffer) override {
        clock_.OnExchange();
        if (pos_ >= replies_.size()) return LinkSendFailed;
        const auto control = static_cast<uint8_t>(replies_[pos_++]);
        if (control >= 0xF0) return control == 0xFF ? LinkNotFound : -203;
        for (size_t k = 2; k <= 16; ++k)
            buffer[k] = pos_ < replies_.size() ? static_cast<uint8_t>(replies_[pos_++]) : 0;
        return LinkDone;
    }

private:
    std::string_view replies_;
    size_t pos_ = 0;
    Clock& clock_;
};

// A person who answers Yes and OK, and presses STOP (and every other stop) at
// one poll.
class FuzzOperator : public Operator {
public:
    explicit FuzzOperator(int stopAtPump) : stopAtPump_(stopAtPump) {}
    MessageAnswer Show(const MessageRequest& box) override {
        return box.Buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
    }
    void ShowCuttingDisabled() override {}
    void Pump() override {
        if (++pumps_ != stopAtPump_) return;
        StopRequested = true;
        HomingCancelled = true;
        JogStop = true;
    }

private:
    int stopAtPump_;
    int pumps_ = 0;
};

float Steps(uint8_t b) { return static_cast<float>(static_cast<int8_t>(b)) * 97.0f; }
float Speed(uint8_t b) { return 0.5f + static_cast<float>(b) / 16.0f; }

void RunProcedure(uint8_t choice, const uint8_t* p, MachineContext& m) {
    switch (choice) {
    case 0: (void)DetectInterpolator(m); break;
    case 1: (void)SwitchCheck(m); break;
    case 2: (void)MouvementUnique(m, Steps(p[0]), Steps(p[1]), Steps(p[2]), Steps(p[3]), Speed(p[4])); break;
    case 3: (void)HomeAxes(m, p[0] % 3 == 0 ? "X" : p[0] % 3 == 1 ? "Y" : "XetY", Speed(p[1])); break;
    case 4: (void)SendPowerUntilConfirmed(m, (p[0] & 1) != 0, p[1], (p[0] & 2) != 0); break;
    case 5: (void)SendStopUntilConfirmed(m); break;
    default: {
        ManualControl panel(m, {});
        if (!panel.OpenManualControl()) break;
        switch (choice) {
        case 6:
            panel.ArrowClicked(p[0] % 8);
            panel.GoClicked(0);
            break;
        case 7:
            panel.HeatClicked(0);
            for (int k = 0; k < 30 && panel.Panel().WarmUpTimerRunning; ++k) panel.WarmUpTick();
            panel.HeatClicked(1);
            break;
        case 8: panel.HomeClicked(p[0] & 1 ? HomeOption::X : HomeOption::Y); break;
        case 9: panel.ReturnToOrigin(); break;
        default: panel.Park(); break;
        }
        panel.QuitClicked();
    }
    }
}

// A small square project planned on the simulated machine, then cut on the
// fuzzed one.
void RunCut(const uint8_t* p, std::string_view replies) {
    CutSettings settings;
    HeadlessCut cut(settings, [](int) { return std::string(); });
    if (!cut.Valid()) return;
    if (!cut.Plan(fuzz::SquareProject())) return;
    ReplyLink link(replies, cut.Clock);
    FuzzOperator person(p[0]);
    cut.Context->Link = &link;
    cut.Context->Person = &person;
    cut.Run();
    if (cut.Session->StopPanelVisible) {
        if (p[1] & 1) cut.Session->RepriseDecoupe();
        else cut.Session->LancerRetour();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 10) return 0;
    const uint8_t choice = data[0] % 12;
    const uint8_t* p = data + 2;
    const std::string_view replies = fuzz::Text(data + 10, size - 10);
    if (choice == 11) {
        RunCut(data + 1, replies);
        return 0;
    }
    AppState app;
    VirtualClock clock(0.01);
    ReplyLink link(replies, clock);
    FuzzOperator person(data[1]);
    MachineContext m(app, link, clock, person);
    m.LoadMachineType();
    app.InterpolatorReady = true;
    RunProcedure(choice, p, m);
    return 0;
}
