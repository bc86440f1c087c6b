#pragma once
// The calibration of the machine model in use: travel, heating limit, the
// interpolator's identification and configuration bytes, and the per-axis
// step calibration every motion, heating and drawing routine reads.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace plz {

inline constexpr const char* MachineTypeV10 = "Plenzor_v1.0";
inline constexpr const char* MachineTypeV12 = "Plenzor_v1.2";
inline constexpr const char* MachineTypeTrondal = "Trondal";

// Axes 1..4: 1 = X left, 2 = Y left, 3 = X right, 4 = Y right. The arrays of
// per-axis fields are 0-based in memory; the accessors below take the axis
// number the way the motion routines count.
struct MachineType {
    std::string Identification;  // 8 characters sent at initialisation
    int32_t ClockHz = 0;
    float HeatLimitPercent = 0.0f;
    uint8_t HeatMaxByte = 0;
    uint8_t RampExponent = 0;
    uint8_t OptionByte = 0;
    float StartSpeed = 0.0f;
    float RapidSpeed = 0.0f;
    float TravelX = 0.0f;
    float TravelY = 0.0f;
    float TravelMargin = 0.0f;
    float TravelBottom = 0.0f;
    float PlacementMarginX = 0.0f;
    float PlacementMarginY = 0.0f;
    std::array<uint8_t, 5> AxisMap{};
    std::array<uint8_t, 10> AxisPatterns{};
    std::array<float, 4> MmPerRev{};
    std::array<float, 4> FullStepsPerRev{};
    std::array<float, 4> MicrostepFactor{};
    std::array<int32_t, 4> MicrostepsPerRev{};
    std::array<float, 4> HomeOffsetMm{};
    std::array<int32_t, 4> HomeOffsetSteps{};

    int32_t MicrostepsPerRevOf(int axis) const { return MicrostepsPerRev[static_cast<size_t>(axis - 1)]; }
    float MmPerRevOf(int axis) const { return MmPerRev[static_cast<size_t>(axis - 1)]; }
    int32_t HomeOffsetStepsOf(int axis) const { return HomeOffsetSteps[static_cast<size_t>(axis - 1)]; }

    // Micro-steps per mm of an axis, as a double (1600 on the shipped machines).
    double StepsPerMm(int axis) const;
    // mm to micro-steps, rounded half to even.
    int64_t MmToSteps(int axis, double mm) const;
    // Micro-steps to mm.
    double StepsToMm(int axis, int64_t steps) const;
    // The identification padded with blanks (or cut) to exactly 8 characters.
    std::string PaddedIdentification() const;
    // True once a calibrated model has been loaded into the record.
    bool IsCalibrated() const { return ClockHz != 0; }
};

// Fills type from the calibration of name. Only "Plenzor_v1.0" and
// "Plenzor_v1.2" carry a calibration; any other name (the uncalibrated
// "Trondal" among them) leaves the record as it was and returns false.
bool LoadMachineType(std::string_view name, MachineType& type);

// The index of a name in the machine-type dialog (0, 1, 2), -1 for any other.
int MachineTypeOptionIndex(std::string_view name);
// The name behind a dialog index, empty for an index outside 0..2.
std::string MachineTypeNameOfOption(int index);

// Heating output byte for a heat percentage: HeatLimitPercent x p / 100 x 2.55,
// rounded half to even and kept within a byte.
uint8_t HeatOutputOf(const MachineType& type, double percent);

class SettingsFile;

// The distance between the towers of a machine type (mm), along the wire:
// the one value of a type the person sets, as the frames are built in
// several widths. Kept in the settings file, one section a type; a missing
// or unusable value is the default.
inline constexpr float DefaultTowerDistance = 1000.0f;
inline constexpr float MinTowerDistance = 10.0f, MaxTowerDistance = 10000.0f;
inline bool TowerDistanceUsable(float mm) { return mm >= MinTowerDistance && mm <= MaxTowerDistance; }
float ReadTowerDistance(const SettingsFile& settings, std::string_view machineTypeName);
// False, the file as it was, for a distance out of range or a file that cannot be written.
bool WriteTowerDistance(const SettingsFile& settings, std::string_view machineTypeName, float mm);
// The section of a machine type's own settings.
std::string MachineTypeSection(std::string_view machineTypeName);

// The block offered at start-up: 80 % of the usable travel, whole tens of mm.
struct BlockSize {
    float Width = 0.0f;
    float Height = 0.0f;
};
BlockSize DefaultBlockSize(const MachineType& type);

} // namespace plz
