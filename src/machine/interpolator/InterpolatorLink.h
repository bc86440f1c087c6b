#pragma once
// The three calls of the interpolator's interface library. Every exchange is
// one 65-byte packet, overwritten in place with the reply.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "machine/interpolator/Packets.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

namespace plz {

class InterpolatorLink {
public:
    virtual ~InterpolatorLink() = default;
    // The library's version number; nullopt when the library cannot be called.
    virtual std::optional<int32_t> DllVersion() = 0;
    // 1 when an interpolator is plugged in and reachable, anything else when not.
    virtual int32_t IsConnected() = 0;
    // One exchange: 1 when done (the buffer then holds the reply), a negative
    // link error code otherwise.
    virtual int32_t Send(CommandBuffer& buffer) = 0;
    // A simulated machine switched off and on again; false for a real one.
    virtual bool PowerCycle() { return false; }
};

class Clock;
class SimulatedInterpolator;

// What the welcome window chose for the run.
enum class LinkKind {
    VendorLibrary,  // the machine buttons: the vendor's own interface library
    Simulation,     // "no machine": the simulated interpolator
};

// The link of a run and what it is made of. For a simulation, Simulator points
// at the same object as Link so the caller can reach its fault injection.
struct LinkChoice {
    std::unique_ptr<InterpolatorLink> Link;
    SimulatedInterpolator* Simulator = nullptr;
};

// Makes the link for a run. VendorLibrary looks for the library in
// programFolder first, then on the system's search path; when it is missing
// the link still exists but its calls cannot be made (DllVersion is nullopt).
// Simulation makes a simulated interpolator of the named machine type on clock.
LinkChoice MakeInterpolatorLink(LinkKind kind, const std::string& programFolder, const std::string& machineTypeName,
                                Clock& clock);

// How much faster than the wall clock the simulated machine runs in the
// program: "Machine"/"FacteurSimulation" of the settings file, 1 when absent,
// unreadable or not above 0.
inline constexpr const char* SimulationSpeedSection = Ini::MachineSection;
inline constexpr const char* SimulationSpeedKey = "FacteurSimulation";
double SimulationSpeedFactor(const SettingsFile& settings);

// The caption suffix shown while the simulated machine is in use.
inline constexpr const char* SimulationCaptionSuffix = " \u2014 simulation";

} // namespace plz
