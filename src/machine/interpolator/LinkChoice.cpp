/*
 * Builds the link a run talks through, the vendor's library or a simulated interpolator, and reads
 * the simulation's speed factor.
 */
#include <cmath>

#include "core/Numbers.h"
#include "machine/interpolator/InterpolatorLink.h"
#include "machine/sim/SimulatedInterpolator.h"
#include "machine/interpolator/VendorLibraryLink.h"
#include "settings/MachineType.h"

namespace plz {

LinkChoice MakeInterpolatorLink(LinkKind kind, const std::string& programFolder, const std::string& machineTypeName,
                                Clock& clock) {
    LinkChoice choice;
    if (kind == LinkKind::VendorLibrary) {
        choice.Link = LoadVendorLibrary(programFolder);
        return choice;
    }
    MachineType model;
    // A type that cannot be loaded is replaced by MachineTypeV12.
    if (!LoadMachineType(machineTypeName, model)) LoadMachineType(MachineTypeV12, model);
    auto simulator = std::make_unique<SimulatedInterpolator>(clock, model);
    // Taken before the move below empties simulator; valid only while choice.Link owns the object.
    choice.Simulator = simulator.get();
    choice.Link = std::move(simulator);
    return choice;
}

double SimulationSpeedFactor(const SettingsFile& settings) {
    const std::string text = settings.ReadSetting(SimulationSpeedSection, SimulationSpeedKey, "1");
    const double factor = ParseNumber(text);
    // Infinity, NaN, 0 and -2 all give 1; 2.5 is kept.
    return std::isfinite(factor) && factor > 0.0 ? factor : 1.0;
}

} // namespace plz
