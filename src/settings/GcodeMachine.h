#pragma once
// Machines that read G-code (GRBL 1.1 and its forks), defined by the person
// beside the built-in machine types and kept in the settings file, one
// section each.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Axes.h"

namespace plz {

class SettingsFile;

struct GcodeMachine {
    std::string Name;
    float TravelX = 600.0f;        // mm
    float TravelY = 300.0f;        // mm
    float TravelMargin = 2.0f;     // mm, kept clear on every side of the usable zone
    float RapidFeed = 1200.0f;     // mm/min, moves that do not cut
    float MaxFeed = 600.0f;        // mm/min, highest cutting feed
    float HeatFullScale = 1000.0f; // the S value of full heat (the controller's $30)
    int WarmUpSeconds = 2;         // the dwell with the heat on before the wire moves (G4 P)
    // The controller's acceleration of the X and Y axes ($120, $121), which
    // the second tower's third and fourth axes ($122, $123) share, and its junction
    // deviation ($11): what the duration of a cut is estimated with.
    float AccelerationX = 10.0f;      // mm/s²
    float AccelerationY = 10.0f;      // mm/s²
    float JunctionDeviation = 0.010f; // mm
    MachineAxes Axes;              // XY, or four letters: left X, left Y, right X, right Y (XYZA, XYUV)
    // The distance between the two towers along the wire (mm): what a wing
    // panel's faces are projected onto. Files from before it: 1000.
    float TowerDistance = 1000.0f;
    bool Homes = true;             // the controller homes with $H
    std::string Port;              // serial port of the link
    int Baud = 115200;
    bool operator==(const GcodeMachine&) const = default;
};

inline constexpr const char* GcodeMachineSectionPrefix = "MachineGCode_";

// The simulated GRBL controller the window offers beside the machines of the
// settings file, so that the G-code way can be tried without a board: its
// port is this name, which no serial port has, and it is chosen under it.
inline constexpr const char* SimulatedGrblPortName = "(simulator)";
// A four-axis machine (XYZA) of 600 x 300 mm that homes, on the simulated
// controller: both towers apart, so that a wing panel can be tried on it.
GcodeMachine SimulatedGrblMachine(std::string name);

// The machine chosen on the cut tab, stored once for the window, its panels
// and the command line: a G-code machine's name, SimulatedGrblPortName, or
// empty for the built-in machine type.
std::string ChosenGcodeMachineName(const SettingsFile& settings);
bool StoreChosenGcodeMachine(const SettingsFile& settings, const std::string& name);
inline constexpr int GcodeBaudRates[] = {9600, 19200, 38400, 57600, 115200, 230400, 250000, 500000, 1000000};
inline constexpr int GcodeMaxWarmUpSeconds = 300;
inline constexpr float GcodeMinAcceleration = 0.1f, GcodeMaxAcceleration = 100000.0f;       // mm/s²
inline constexpr float GcodeMinTowerDistance = 10.0f, GcodeMaxTowerDistance = 10000.0f;    // mm
inline constexpr float GcodeMinJunctionDeviation = 0.0f, GcodeMaxJunctionDeviation = 10.0f;  // mm

// The first field whose value is not usable, None when all are.
enum class GcodeMachineField {
    None, Name, TravelX, TravelY, TravelMargin, RapidFeed, MaxFeed, HeatFullScale, WarmUp, AccelerationX, AccelerationY,
    JunctionDeviation, Axes, Port, Baud, TowerDistance
};
GcodeMachineField CheckGcodeMachineField(const GcodeMachine& machine);
// The same as a short English text naming the field and its range (for the
// command line and the reading of the settings), or empty.
std::string CheckGcodeMachine(const GcodeMachine& machine);

// A warm-up as typed or stored: whole seconds from 0 to GcodeMaxWarmUpSeconds
// (a comma or a point may separate no decimals: "20", "20.0"); nullopt otherwise.
std::optional<int> ParseWarmUpSeconds(std::string text);

struct GcodeMachineList {
    std::vector<GcodeMachine> Machines;  // in file order
    std::vector<std::string> Problems;   // one per section that could not be read, naming it
};
// Every G-code machine of the settings file. A section with a value that is
// missing or out of range is left out and reported, never half read.
GcodeMachineList ReadGcodeMachines(const SettingsFile& settings);
std::optional<GcodeMachine> FindGcodeMachine(const SettingsFile& settings, std::string_view name);
// Stores a machine (replacing the one of the same name) in one atomic save;
// false when its values are not usable or the file cannot be written.
bool WriteGcodeMachine(const SettingsFile& settings, const GcodeMachine& machine);
bool DeleteGcodeMachine(const SettingsFile& settings, std::string_view name);

} // namespace plz
