/*
 * Turns the loaded machine type into four configuration packets, sends them over the link, and
 * keeps InterpolatorReady in step with the outcome. Start-up, the guard before commands and a
 * change of machine type share the same path: reset the link watch, check the connection, send the
 * packets, then raise the flag only if the last exchange succeeded. The packets are built from
 * m.Type, so the type must be loaded before any of these paths sends them.
 */
#include "machine/interpolator/Initialisation.h"

#include "core/Messages.h"
#include "core/Numbers.h"
#include "settings/SettingsKeys.h"

namespace plz {

namespace {

int64_t RoundedRate(double speed, double stepsPerMm) { return RoundHalfEven(speed * stepsPerMm); }

CommandBuffer Configure(uint8_t subCode) {
    CommandBuffer b{};
    b[1] = CmdConfigure;
    b[2] = subCode;
    b[3] = 0;
    return b;
}

} // namespace

std::array<CommandBuffer, 4> BuildConfigurePackets(const MachineType& t) {
    std::array<CommandBuffer, 4> packets{};

    CommandBuffer& t4 = packets[0];
    t4 = Configure(4);
    const std::string id = t.PaddedIdentification();
    // The padded identification must hold at least eight characters, since exactly eight are read
    // without a length check.
    for (size_t k = 0; k < 8; ++k) t4[4 + k] = static_cast<uint8_t>(id[k]);
    for (size_t k = 0; k < 5; ++k) t4[12 + k] = t.AxisMap[k];
    for (size_t k = 0; k < 10; ++k) t4[17 + k] = t.AxisPatterns[k];
    // The clock travels in one byte in units of 10 kHz, any remainder dropped: 2,000,000 Hz is
    // sent as 200, and 2,560,000 Hz or more would not fit.
    t4[27] = static_cast<uint8_t>(t.ClockHz / 10000);
    t4[28] = t.RampExponent;
    t4[29] = t.HeatMaxByte;
    t4[30] = t.OptionByte;
    t4[31] = 5;
    t4[32] = 1;
    t4[33] = 0;

    CommandBuffer& t6 = packets[1];
    t6 = Configure(6);
    for (int k = 1; k <= 4; ++k) {
        // The speeds below are multiplied by this rounded figure, not the exact one, so that they
        // agree with the steps per mm sent beside them: 160.4 becomes 160, and 10 mm/s is sent as
        // 1600, not 1604. Each value has 16 bits.
        const int64_t stepsPerMm = RoundHalfEven(t.StepsPerMm(k));
        const size_t i = static_cast<size_t>(k - 1);
        WriteLe16(t6, 4 + 2 * i, stepsPerMm);
        WriteLe16(t6, 14 + 2 * i, RoundedRate(t.StartSpeed, static_cast<double>(stepsPerMm)));
        WriteLe16(t6, 24 + 2 * i, RoundedRate(t.RapidSpeed, static_cast<double>(stepsPerMm)));
    }

    CommandBuffer& t8 = packets[2];
    t8 = Configure(8);
    for (size_t i = 0; i < 4; ++i) WriteLe16(t8, 4 + 2 * i, t.HomeOffsetSteps[i]);

    packets[3] = Configure(1);
    return packets;
}

int32_t InitialiseInterpolator(MachineContext& m) {
    const auto packets = BuildConfigurePackets(m.Type);
    for (size_t k = 0; k < packets.size(); ++k) {
        m.Buffer = packets[k];
        m.Exchange();
        // Stopping here keeps the failed result in LastLinkResult; a later packet that succeeded
        // would overwrite it.
        if (k < 3 && m.LastLinkResult != LinkDone) break;
    }
    return m.LastLinkResult;
}

void ShowInitialisationError(MachineContext& m, int32_t status) {
    MessageRequest box;
    box.Number = Msg::InitialisationFailed;
    box.Icon = MessageIcon::Information;
    box.Prefix = LinkErrorText(status);
    m.Person->Show(box);
}

bool EnsureInterpolatorReady(MachineContext& m) {
    m.ResetLinkWatch();
    if (m.Link->IsConnected() != 1) {
        // Clearing the flag makes the first command after a reconnection configure the
        // interpolator again.
        m.App.InterpolatorReady = false;
        m.Person->ShowCuttingDisabled();
        return false;
    }
    if (!m.App.InterpolatorReady) {
        m.Person->ShowMessage(Msg::Initialising, MessageIcon::Information);
        if (InitialiseInterpolator(m) != LinkDone) {
            // The flag is still false here, so the next command tries the configuration again.
            ShowInitialisationError(m, m.LastLinkResult);
            return false;
        }
        m.App.InterpolatorReady = true;
    }
    return true;
}

StartupLink DetectInterpolator(MachineContext& m) {
    m.ResetLinkWatch();
    const std::optional<int32_t> version = m.Link->DllVersion();
    if (!version) {
        m.Person->ShowMessage(Msg::LibraryMissing, MessageIcon::Error);
        return StartupLink::NoLibrary;
    }
    if (*version < 16) {
        m.Person->ShowMessage(Msg::TooOldLibrary, MessageIcon::Error);
        return StartupLink::TooOld;
    }
    if (m.Link->IsConnected() != 1) return StartupLink::NotConnected;
    if (InitialiseInterpolator(m) != LinkDone) {
        ShowInitialisationError(m, m.LastLinkResult);
        return StartupLink::InitFailed;
    }
    m.App.InterpolatorReady = true;
    return StartupLink::Ready;
}

ApplyMachineTypeResult ApplyMachineType(MachineContext& m, const SettingsFile& settings, int optionIndex) {
    const std::string name = MachineTypeNameOfOption(optionIndex);
    if (name.empty()) return ApplyMachineTypeResult::NothingSelected;
    // An interpolator configured for another model holds that model's
    // identification and heating limit: configure it again.
    if (name != m.App.MachineTypeName) m.App.InterpolatorReady = false;
    m.App.MachineTypeName = name;
    settings.WriteSetting(Ini::MachineSection, Ini::MachineTypeKey, name);
    // Must come before the initialisation below, which builds its packets from the loaded type.
    m.LoadMachineType();
    m.TowerDistance = ReadTowerDistance(settings, name);
    m.ResetLinkWatch();
    if (m.Link->IsConnected() != 1) {
        m.App.InterpolatorReady = false;
        m.Person->ShowCuttingDisabled();
        // The choice is already stored and loaded without a machine; EnsureInterpolatorReady
        // configures it at the first command once connected.
        return ApplyMachineTypeResult::Applied;
    }
    if (!m.App.InterpolatorReady) {
        m.Person->ShowMessage(Msg::Initialising, MessageIcon::Information);
        if (InitialiseInterpolator(m) != LinkDone) {
            ShowInitialisationError(m, m.LastLinkResult);
            // The new type stays stored and in use; only the flag remains false.
            return ApplyMachineTypeResult::InitFailed;
        }
        m.App.InterpolatorReady = true;
    }
    return ApplyMachineTypeResult::Applied;
}

bool StoreTowerDistance(MachineContext& m, const SettingsFile& settings, float mm) {
    // Written first, so a refused or failed write leaves the distance in memory unchanged.
    if (!WriteTowerDistance(settings, m.App.MachineTypeName, mm)) return false;
    m.TowerDistance = mm;
    return true;
}

} // namespace plz
