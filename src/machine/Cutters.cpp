// The one place that knows the kinds of machine: it makes the chosen one.
#include "machine/Cutter.h"
#include "machine/MachineContext.h"
#include "machine/grbl/GrblCutter.h"
#include "machine/interpolator/InterpolatorCutter.h"

namespace plz {

MachineContext::~MachineContext() = default;

Cutter& MachineContext::Machine() {
    const bool gcode = Grbl.Chosen.has_value();
    if (!cutter_ || gcode != cutterReadsGcode_) {
        if (gcode) cutter_ = std::make_unique<GrblCutter>(*this, Grbl);
        else cutter_ = std::make_unique<InterpolatorCutter>(*this);
        cutterReadsGcode_ = gcode;
    }
    return *cutter_;
}

void MachineContext::ChooseGcodeMachine(std::optional<GcodeMachine> machine) {
    // A real board on the same port stays the same board, whatever it is
    // called; the simulated one is built as its machine is, so another
    // machine on it means another board.
    const bool otherSimulatedBoard =
        machine && Grbl.Chosen && machine->Port == SimulatedGrblPortName && *machine != *Grbl.Chosen;
    if (Grbl.Chosen.has_value() != machine.has_value() || otherSimulatedBoard ||
        (machine && (Grbl.Chosen->Port != machine->Port || Grbl.Chosen->Baud != machine->Baud)))
        Grbl.Drop();
    Grbl.Chosen = std::move(machine);
}

} // namespace plz
