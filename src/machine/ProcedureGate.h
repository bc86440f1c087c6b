#pragma once
// One machine procedure at a time. A cut, a jog, a homing, a return or a
// parking polls the machine on the window's thread and lets the window's
// events run meanwhile: a click that would start a second one on the same
// machine then finds the gate taken and is refused. The procedure that runs
// owns the stop token; the STOP button, closing the window and Ctrl-C all ask
// it to stop through the gate, which raises the flag the procedure polls and
// keeps why it was asked.
#include <optional>

#include "machine/Operator.h"

namespace plz {

enum class Procedure { Cut, Jog, Homing, MoveToRest, WarmUp };
enum class StopReason { None, Button, Closing, Interrupt };

class ProcedureGate {
public:
    explicit ProcedureGate(Operator& person) : person_(person) {}

    // Takes the gate for a procedure; false when another holds it.
    bool Enter(Procedure procedure) {
        if (running_) return false;
        running_ = procedure;
        reason_ = StopReason::None;
        return true;
    }
    void Leave() { running_.reset(); }
    const std::optional<Procedure>& Running() const { return running_; }

    // The running procedure's stop token: it stops at its next poll.
    void RequestStop(StopReason why) {
        reason_ = why;
        person_.StopRequested = true;
        // Closing and Ctrl-C end a jog as its own STOP does.
        if (why != StopReason::Button) person_.JogStop = true;
    }
    StopReason Reason() const { return reason_; }

private:
    Operator& person_;
    std::optional<Procedure> running_;
    StopReason reason_ = StopReason::None;
};

// Holds the gate for the time of one procedure.
class ProcedureScope {
public:
    ProcedureScope(ProcedureGate& gate, Procedure procedure) : gate_(gate), entered_(gate.Enter(procedure)) {}
    ~ProcedureScope() {
        if (entered_) gate_.Leave();
    }
    ProcedureScope(const ProcedureScope&) = delete;
    ProcedureScope& operator=(const ProcedureScope&) = delete;
    explicit operator bool() const { return entered_; }

private:
    ProcedureGate& gate_;
    bool entered_;
};

} // namespace plz
