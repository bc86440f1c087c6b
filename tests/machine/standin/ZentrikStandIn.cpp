// A stand-in for the interpolator's interface library: the three functions the
// program calls, answered by the simulated machine, plus a few controls the
// tests use to unplug the machine or age the library.
#include <cstdint>
#include <memory>

#include "machine/sim/Clock.h"
#include "machine/sim/SimulatedInterpolator.h"
#include "settings/MachineType.h"

namespace {

struct StandIn {
    plz::VirtualClock clock;
    std::unique_ptr<plz::SimulatedInterpolator> machine;
    StandIn() {
        plz::MachineType model;
        plz::LoadMachineType(plz::MachineTypeV12, model);
        machine = std::make_unique<plz::SimulatedInterpolator>(clock, model);
    }
};

StandIn& Instance() {
    static StandIn standIn;
    return standIn;
}

} // namespace

#if defined(_WIN32)
#define STANDIN_EXPORT extern "C" __declspec(dllexport)
#else
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

STANDIN_EXPORT int32_t Zentrik_Dll_Version() { return Instance().machine->DllVersion().value_or(0); }

STANDIN_EXPORT int32_t Zentrik_IsConnected() { return Instance().machine->IsConnected(); }

STANDIN_EXPORT int32_t Zentrik_Send(uint8_t* buffer, int32_t* /*reserved*/) {
    plz::CommandBuffer packet;
    for (size_t k = 0; k < packet.size(); ++k) packet[k] = buffer[k];
    const int32_t status = Instance().machine->Send(packet);
    if (status == 1)
        for (size_t k = 0; k < packet.size(); ++k) buffer[k] = packet[k];
    return status;
}

// Controls for the tests.
STANDIN_EXPORT void StandIn_SetVersion(int32_t version) { Instance().machine->SetVersion(version); }
STANDIN_EXPORT void StandIn_Unplug() { Instance().machine->Unplug(); }
STANDIN_EXPORT void StandIn_Replug() { Instance().machine->Replug(); }
STANDIN_EXPORT int32_t StandIn_Configured() { return Instance().machine->Configured() ? 1 : 0; }
