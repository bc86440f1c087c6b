/*
 * Fills a machine record with the calibration of a named model and uses it to convert between
 * millimetres, micro-steps and heating bytes. LoadMachineType has to succeed first: on a record
 * still at its defaults the conversions return 0 instead of dividing by zero. The tower distance
 * is not part of the record and goes through the settings file.
 */
#include "settings/MachineType.h"

#include <algorithm>
#include <cmath>

#include "core/Numbers.h"
#include "settings/SettingsFile.h"

namespace plz {

double MachineType::StepsPerMm(int axis) const {
    // The axis must be 1 to 4, because the accessors subtract one and index without a check. A
    // loaded calibration gives 200 x 8 / 1 = 1600.
    const float mmPerRev = MmPerRevOf(axis);
    return mmPerRev == 0.0f ? 0.0 : static_cast<double>(MicrostepsPerRevOf(axis)) / mmPerRev;
}

int64_t MachineType::MmToSteps(int axis, double mm) const {
    const float mmPerRev = MmPerRevOf(axis);
    if (mmPerRev == 0.0f) return 0;
    // A tie goes to the even step: 2.5 steps become 2 and 3.5 become 4.
    return RoundHalfEven(mm * MicrostepsPerRevOf(axis) / mmPerRev);
}

double MachineType::StepsToMm(int axis, int64_t steps) const {
    const int32_t perRev = MicrostepsPerRevOf(axis);
    if (perRev == 0) return 0.0;
    return static_cast<double>(steps) * MmPerRevOf(axis) / perRev;
}

std::string MachineType::PaddedIdentification() const {
    std::string text = Identification.substr(0, 8);
    text.resize(8, ' ');
    return text;
}

namespace {

// The two models differ in identification and heat limit only. The limit becomes a byte with ties
// to even: 70 % is 178.5 and gives 178, 80 % gives 204.
void FillCalibrated(MachineType& t, bool v12) {
    t.Identification = v12 ? "Kv4r v12" : "Kv4r v10";
    t.ClockHz = 50000;
    t.HeatLimitPercent = v12 ? 70.0f : 80.0f;
    t.RampExponent = 7;
    t.OptionByte = 1;
    t.StartSpeed = 5.0f;
    t.RapidSpeed = 8.0f;
    t.TravelX = 304.0f;
    t.TravelY = 266.0f;
    t.TravelMargin = 2.0f;
    t.TravelBottom = 2.0f;
    t.PlacementMarginX = 3.0f;
    t.PlacementMarginY = 3.0f;
    t.AxisMap = {5, 9, 6, 10, 0};
    t.AxisPatterns = {129, 1, 0, 0, 0, 0, 130, 66, 132, 68};
    t.MmPerRev.fill(1.0f);
    t.FullStepsPerRev.fill(200.0f);
    t.MicrostepFactor.fill(8.0f);
    t.HomeOffsetMm.fill(1.0f);

    // Derived values, in this order: heating limit, steps per revolution, home offsets.
    t.HeatMaxByte = static_cast<uint8_t>(
        std::clamp<int64_t>(RoundHalfEven(static_cast<double>(t.HeatLimitPercent) * 255.0 / 100.0), 0, 255));
    for (size_t i = 0; i < 4; ++i)
        t.MicrostepsPerRev[i] =
            static_cast<int32_t>(RoundHalfEven(static_cast<double>(t.FullStepsPerRev[i]) * t.MicrostepFactor[i]));
    // Needs MicrostepsPerRev from the loop above and a non-zero MmPerRev; 1 mm x 1600 / 1 gives
    // 1600 steps.
    for (size_t i = 0; i < 4; ++i)
        t.HomeOffsetSteps[i] = static_cast<int32_t>(RoundHalfEven(
            static_cast<double>(t.HomeOffsetMm[i]) * t.MicrostepsPerRev[i] / static_cast<double>(t.MmPerRev[i])));
}

} // namespace

bool LoadMachineType(std::string_view name, MachineType& type) {
    if (name == MachineTypeV10) {
        FillCalibrated(type, false);
        return true;
    }
    if (name == MachineTypeV12) {
        FillCalibrated(type, true);
        return true;
    }
    return false;
}

int MachineTypeOptionIndex(std::string_view name) {
    if (name == MachineTypeV10) return 0;
    if (name == MachineTypeV12) return 1;
    // This type has a dialog index although LoadMachineType refuses it, so an index of 0 or more
    // does not mean a calibration exists.
    if (name == MachineTypeTrondal) return 2;
    return -1;
}

std::string MachineTypeNameOfOption(int index) {
    switch (index) {
    case 0: return MachineTypeV10;
    case 1: return MachineTypeV12;
    case 2: return MachineTypeTrondal;
    default: return {};
    }
}

uint8_t HeatOutputOf(const MachineType& type, double percent) {
    const double output = static_cast<double>(type.HeatLimitPercent) * percent / 100.0 * 2.55;
    // An infinite or undefined result has no integer to round to, so it gives 0.
    if (!std::isfinite(output)) return 0;
    return static_cast<uint8_t>(std::clamp<int64_t>(RoundHalfEven(output), 0, 255));
}

BlockSize DefaultBlockSize(const MachineType& type) {
    BlockSize block;
    // With a travel of 304 and a margin of 2, 302 x 0.8 / 10 = 24.16 is cut to 24 and gives 240
    // mm.
    block.Width = static_cast<float>(Int((type.TravelX - type.TravelMargin) * 0.8 / 10.0) * 10);
    block.Height = static_cast<float>(Int((type.TravelY - type.TravelMargin) * 0.8 / 10.0) * 10);
    return block;
}

namespace {
constexpr const char* TowerDistanceKey = "TowerDistance";
} // namespace

std::string MachineTypeSection(std::string_view machineTypeName) { return "TypeMachine_" + std::string(machineTypeName); }

float ReadTowerDistance(const SettingsFile& settings, std::string_view machineTypeName) {
    std::string text = settings.ReadSetting(MachineTypeSection(machineTypeName), TowerDistanceKey, "");
    if (!IsDecimalNumber(text)) return DefaultTowerDistance;
    const float mm = static_cast<float>(ParseNumber(text));
    // A number out of range is replaced, not clamped: 5 gives 1000, not 10.
    return TowerDistanceUsable(mm) ? mm : DefaultTowerDistance;
}

bool WriteTowerDistance(const SettingsFile& settings, std::string_view machineTypeName, float mm) {
    // An empty name is refused because its section would belong to no type.
    if (!TowerDistanceUsable(mm) || machineTypeName.empty()) return false;
    return settings.WriteSetting(MachineTypeSection(machineTypeName), TowerDistanceKey,
                                 FormatNumber(mm, ShortestDecimals, 0));
}

} // namespace plz
