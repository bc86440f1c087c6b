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
    if (Grbl.Chosen.has_value() != machine.has_value() ||
        (machine && (Grbl.Chosen->Port != machine->Port || Grbl.Chosen->Baud != machine->Baud)))
        Grbl.Drop();
    Grbl.Chosen = std::move(machine);
}

} // namespace plz
