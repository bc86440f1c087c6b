#pragma once
// Detecting the interpolator, configuring it for the machine model, and the
// guard every machine command runs first.
#include <array>
#include <cstdint>

#include "machine/MachineContext.h"
#include "settings/SettingsFile.h"

namespace plz {

// The four Configure packets for a calibration, in sending order T4, T6, T8, T1.
std::array<CommandBuffer, 4> BuildConfigurePackets(const MachineType& type);

// Sends T4, T6, T8 and T1; a failed T4, T6 or T8 ends the sequence. Success
// is LastLinkResult = 1 afterwards. Returns LastLinkResult.
int32_t InitialiseInterpolator(MachineContext& m);

// Shows the combined box of a failed initialisation: the link error text, a
// line break and Msg::InitialisationFailed (title of Msg::InitialisationFailed, information icon).
void ShowInitialisationError(MachineContext& m, int32_t status);

// The guard of every machine command. False when the command must stop (the
// person has been told why).
bool EnsureInterpolatorReady(MachineContext& m);

// The last step of start-up: library version, connection, initialisation.
enum class StartupLink {
    NoLibrary,     // Msg::LibraryMissing shown; the program runs on without a machine
    TooOld,        // Msg::TooOldLibrary shown; the program must end
    NotConnected,  // nothing shown; the machine commands show the notice
    InitFailed,    // the combined link error box shown
    Ready,         // InterpolatorReady is true
};
StartupLink DetectInterpolator(MachineContext& m);

// The machine-type dialog's OK, without the dialog: stores and loads the type
// of option index (0, 1, 2), then checks and initialises the interpolator.
// The window re-derives the block bounds, rebuilds the table drawing, redraws
// and re-applies the language around it.
enum class ApplyMachineTypeResult {
    NothingSelected,  // close the dialog
    Applied,          // close the dialog
    InitFailed,       // the link error box was shown; keep the dialog open
};
ApplyMachineTypeResult ApplyMachineType(MachineContext& m, const SettingsFile& settings, int optionIndex);

// The distance between the interpolator's towers (mm), for the machine type
// in use: stored in the settings file and taken by the machine at once (its
// travel then names it). False, nothing changed, for a distance out of
// range (TowerDistanceUsable) or a file that cannot be written.
bool StoreTowerDistance(MachineContext& m, const SettingsFile& settings, float mm);

} // namespace plz
