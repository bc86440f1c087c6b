/*
 * Checks how the interpolator is brought into service: the four configuration packets, the
 * detection at start-up, the guard that runs before a command, and the change of machine type. The
 * packets go out in the order T4, T6, T8, T1, and App.InterpolatorReady records whether the
 * program may count on them having arrived. DetectInterpolator sets that flag at start-up;
 * EnsureInterpolatorReady clears it when the link is gone and configures again once it is back.
 * Faults come from the simulated machine itself or from a link placed in front of it.
 */
#include <gtest/gtest.h>

#include "SimulatedMachine.h"
#include "TestSupport.h"
#include "core/Messages.h"
#include "machine/Cutter.h"
#include "machine/interpolator/Initialisation.h"
#include "machine/interpolator/VendorLibraryLink.h"

namespace plz {
namespace {

// Delegates to the simulated machine and fails chosen packets.
struct FailingLink : InterpolatorLink {
    // Held by reference, so the wrapped link must outlive this one.
    InterpolatorLink& inner;
    // Chooses the packets to fail; while it is empty, each packet goes through to the inner link.
    std::function<bool(const CommandBuffer&)> fails;
    int32_t code = LinkSendFailed;
    std::vector<CommandBuffer> sent;
    explicit FailingLink(InterpolatorLink& link) : inner(link) {}
    std::optional<int32_t> DllVersion() override { return inner.DllVersion(); }
    int32_t IsConnected() override { return inner.IsConnected(); }
    int32_t Send(CommandBuffer& b) override {
        // Recorded before the failure is decided, so a refused packet counts as sent too. The copy
        // is also taken before the inner link gets the buffer, which it may write to.
        sent.push_back(b);
        if (fails && fails(b)) return code;
        return inner.Send(b);
    }
};

TEST(Initialisation, ConfigurePacketsOfTheShippedCalibration) {
    for (const char* model : {"Plenzor_v1.0", "Plenzor_v1.2"}) {
        SCOPED_TRACE(model);
        MachineType t;
        LoadMachineType(model, t);
        const auto p = BuildConfigurePackets(t);
        // The two models differ in two bytes of T4: the last digit of the identification, and 178
        // against 204. Those two values are also the outputs the manual heat tests read at 100 %
        // for the same models.
        const bool v12 = std::string(model) == "Plenzor_v1.2";

        const std::vector<uint8_t> t4(p[0].begin() + 1, p[0].begin() + 34);
        std::vector<uint8_t> expected4 = {84, 4, 0, 'K', 'v', '4', 'r', ' ', 'v', '1', static_cast<uint8_t>(v12 ? '2' : '0'),
                                          5,  9, 6, 10,  0,   129, 1,   0,   0,   0,   0,   130, 66,  132, 68, 5, 7,
                                          static_cast<uint8_t>(v12 ? 178 : 204), 1, 5, 1, 0};
        EXPECT_EQ(t4, expected4);

        // The comparison starts at byte 4; the packet's letter and number, bytes 1 and 2, are
        // checked separately below.
        const std::vector<uint8_t> t6(p[1].begin() + 4, p[1].begin() + 34);
        const std::vector<uint8_t> expected6 = {64, 6,  64, 6,  64, 6,  64, 6,  0, 0, 64, 31, 64, 31, 64,
                                                31, 64, 31, 0,  0,  0,  50, 0,  50, 0, 50, 0,  50, 0,  0};
        EXPECT_EQ(t6, expected6);
        EXPECT_EQ(p[1][1], 84);
        EXPECT_EQ(p[1][2], 6);

        const std::vector<uint8_t> t8(p[2].begin() + 2, p[2].begin() + 14);
        EXPECT_EQ(t8, (std::vector<uint8_t>{8, 0, 64, 6, 64, 6, 64, 6, 64, 6, 0, 0}));

        // T1 carries no data: the whole buffer is compared, so a stray byte anywhere beyond the
        // letter and the number fails the test.
        CommandBuffer t1{};
        t1[1] = 84;
        t1[2] = 1;
        EXPECT_EQ(p[3], t1);
    }
}

TEST(Initialisation, SixteenBitFieldsKeepTheirLowBits) {
    MachineType t;
    LoadMachineType("Plenzor_v1.2", t);
    t.RapidSpeed = 50.0f;  // 80000 steps/s, above 65535
    const auto p = BuildConfigurePackets(t);
    // 50 mm/s times 1600 micro-steps is 80000, which does not fit in 16 bits. The field keeps
    // 80000 - 65536 = 14464, low byte first, and is not clamped to 65535.
    EXPECT_EQ(p[1][24] | (p[1][25] << 8), 80000 & 0xFFFF);
}

TEST(Initialisation, ConfiguresTheSimulatedMachine) {
    // The second argument leaves the machine unconfigured, so the test can watch the configuration
    // happen.
    test::SimRig rig("Plenzor_v1.2", false);
    EXPECT_FALSE(rig.Machine->Configured());
    EXPECT_EQ(InitialiseInterpolator(rig.M()), LinkDone);
    EXPECT_TRUE(rig.Machine->Configured());
    const auto t4 = rig.Machine->ConfigurePacket(4);
    ASSERT_TRUE(t4);
    EXPECT_EQ(std::string(t4->begin() + 4, t4->begin() + 12), "Kv4r v12");
}

TEST(Initialisation, AFailedT6StopsTheSequenceAndTheGuardReportsIt) {
    test::SimRig rig("Plenzor_v1.2", false);
    FailingLink link(*rig.Machine);
    // Byte 1 holds the packet's letter and byte 2 its number.
    link.fails = [](const CommandBuffer& b) { return b[1] == 'T' && b[2] == 6; };
    rig.M().Link = &link;
    // The guard announces the initialisation first and reports the failure afterwards, hence two
    // messages. The second carries the text of the link's code as its prefix.
    EXPECT_FALSE(EnsureInterpolatorReady(rig.M()));
    ASSERT_EQ(link.sent.size(), 2u);  // T4 and T6, no T8, no T1
    EXPECT_EQ(link.sent[1][2], 6);
    EXPECT_FALSE(rig.App.InterpolatorReady);
    ASSERT_EQ(rig.Person.Messages.size(), 2u);
    EXPECT_EQ(rig.Person.Messages[0].Number, Msg::Initialising);
    EXPECT_EQ(rig.Person.Messages[1].Number, Msg::InitialisationFailed);
    EXPECT_EQ(rig.Person.Messages[1].Icon, MessageIcon::Information);
    EXPECT_EQ(rig.Person.Messages[1].Prefix,
              "Erreur -202 : une erreur s'est produite durant l'envoi des données à l'interpolateur.");

    // The next guarded command tries again.
    link.fails = nullptr;
    EXPECT_TRUE(EnsureInterpolatorReady(rig.M()));
    EXPECT_TRUE(rig.App.InterpolatorReady);
}

TEST(Initialisation, AFailedT1IsNotTested) {
    test::SimRig rig("Plenzor_v1.2", false);
    FailingLink link(*rig.Machine);
    link.fails = [](const CommandBuffer& b) { return b[1] == 'T' && b[2] == 1; };
    rig.M().Link = &link;
    // T1 is the last packet, so its failure cuts nothing short: all four are sent, and its code
    // still reaches the caller as the result.
    EXPECT_EQ(InitialiseInterpolator(rig.M()), LinkSendFailed);
    EXPECT_EQ(link.sent.size(), 4u);
}

TEST(Initialisation, StartUpStates) {
    {
        test::SimRig rig("Plenzor_v1.2", false);
        EXPECT_EQ(DetectInterpolator(rig.M()), StartupLink::Ready);
        EXPECT_TRUE(rig.App.InterpolatorReady);
        EXPECT_TRUE(rig.Machine->Configured());
        EXPECT_TRUE(rig.Person.Messages.empty());
    }
    {
        test::SimRig rig("Plenzor_v1.2", false);
        rig.Machine->SetVersion(15);
        // A library that is too old is refused before any configuration: the person gets one error
        // and the machine stays unconfigured.
        EXPECT_EQ(DetectInterpolator(rig.M()), StartupLink::TooOld);
        EXPECT_EQ(rig.Person.Numbers(), std::vector<int>{Msg::TooOldLibrary});
        EXPECT_EQ(rig.Person.Messages[0].Icon, MessageIcon::Error);
        EXPECT_FALSE(rig.Machine->Configured());
    }
    {
        test::SimRig rig("Plenzor_v1.2", false);
        FailingLink link(*rig.Machine);
        // Every packet fails, yet IsConnected still answers from the simulated machine, so
        // detection gets as far as the initialisation and fails there.
        link.fails = [](const CommandBuffer&) { return true; };
        link.code = -203;
        rig.M().Link = &link;
        EXPECT_EQ(DetectInterpolator(rig.M()), StartupLink::InitFailed);
        ASSERT_EQ(rig.Person.Numbers(), std::vector<int>{Msg::InitialisationFailed});  // no message 22 at start-up
        EXPECT_EQ(rig.Person.Messages[0].Prefix, LinkErrorText(-203));
        EXPECT_FALSE(rig.App.InterpolatorReady);
    }
}

TEST(Initialisation, UnpluggedThenReplugged) {
    test::SimRig rig("Plenzor_v1.2", false);
    rig.Machine->Unplug();
    // At start-up a missing machine is an ordinary state and raises no message. The guard, called
    // when a command is wanted, shows the cutting-disabled notice instead.
    EXPECT_EQ(DetectInterpolator(rig.M()), StartupLink::NotConnected);
    EXPECT_TRUE(rig.Person.Messages.empty());
    EXPECT_FALSE(rig.App.InterpolatorReady);

    EXPECT_FALSE(EnsureInterpolatorReady(rig.M()));
    EXPECT_EQ(rig.Person.CuttingDisabledShown, 1);
    EXPECT_TRUE(rig.Person.Messages.empty());

    rig.Machine->Replug();
    EXPECT_TRUE(EnsureInterpolatorReady(rig.M()));
    EXPECT_EQ(rig.Person.Numbers(), std::vector<int>{Msg::Initialising});
    EXPECT_TRUE(rig.App.InterpolatorReady);
    EXPECT_TRUE(rig.Machine->Configured());

    // Ready and connected: nothing more is shown or sent.
    const uint64_t exchanges = rig.Machine->Exchanges();
    // The count of exchanges shows that the guard costs no packet when the flag is set and the
    // machine is connected, so it can precede each command.
    EXPECT_TRUE(EnsureInterpolatorReady(rig.M()));
    EXPECT_EQ(rig.Machine->Exchanges(), exchanges);
    EXPECT_EQ(rig.Person.Messages.size(), 1u);
}

TEST(Initialisation, UnplugAfterStartClearsReadyAndReplugInitialisesAgain) {
    test::SimRig rig("Plenzor_v1.2", false);
    ASSERT_EQ(DetectInterpolator(rig.M()), StartupLink::Ready);
    rig.Machine->Unplug();
    // The flag is still set from the start-up; the guard has to notice the lost connection and
    // clear it. Otherwise, after the replug, a machine without configuration would pass for ready.
    EXPECT_FALSE(EnsureInterpolatorReady(rig.M()));
    EXPECT_FALSE(rig.App.InterpolatorReady);
    rig.Machine->Replug();
    EXPECT_FALSE(rig.Machine->Configured());  // a replugged machine has forgotten
    EXPECT_TRUE(EnsureInterpolatorReady(rig.M()));
    EXPECT_TRUE(rig.Machine->Configured());
    EXPECT_EQ(rig.Person.Numbers(), std::vector<int>{Msg::Initialising});
}

TEST(Initialisation, MissingLibraryCannotBeCalled) {
    test::TempFolder folder;
    // A path in a fresh temporary folder is sure to name no library. The link object can still be
    // called: it answers with no version, not connected, and its own error code.
    VendorLibraryLink link(folder.File("libNoSuchZentrik.so"));
    EXPECT_FALSE(link.Loaded());
    EXPECT_FALSE(link.DllVersion());
    EXPECT_NE(link.IsConnected(), 1);
    CommandBuffer b{};
    EXPECT_EQ(link.Send(b), LinkLibraryMissing);

    test::SimRig rig("Plenzor_v1.2", false);
    rig.M().Link = &link;
    EXPECT_EQ(DetectInterpolator(rig.M()), StartupLink::NoLibrary);
    EXPECT_EQ(rig.Person.Numbers(), std::vector<int>{Msg::LibraryMissing});
    EXPECT_EQ(rig.Person.Messages[0].Icon, MessageIcon::Error);
    EXPECT_FALSE(EnsureInterpolatorReady(rig.M()));
    EXPECT_EQ(rig.Person.CuttingDisabledShown, 1);
}

TEST(Initialisation, ApplyMachineType) {
    test::ProgramFolder folder;
    const SettingsFile settings = folder.Settings();
    test::SimRig rig("Plenzor_v1.2", false);
    ASSERT_EQ(DetectInterpolator(rig.M()), StartupLink::Ready);

    // The index picks the model: 0 is Plenzor_v1.0, 1 is Plenzor_v1.2, and -1 means no selection,
    // which leaves the type as it was.
    EXPECT_EQ(ApplyMachineType(rig.M(), settings, -1), ApplyMachineTypeResult::NothingSelected);
    EXPECT_EQ(rig.App.MachineTypeName, "Plenzor_v1.2");

    // A speed other than the default, to show that applying a type puts the cut speed back to 4
    // mm/s.
    rig.App.CutSpeed = 2.5f;
    EXPECT_EQ(ApplyMachineType(rig.M(), settings, 0), ApplyMachineTypeResult::Applied);
    EXPECT_EQ(rig.App.MachineTypeName, "Plenzor_v1.0");
    EXPECT_EQ(settings.ReadSetting("Machine", "Type", ""), "Plenzor_v1.0");
    EXPECT_EQ(rig.M().Type.Identification, "Kv4r v10");
    EXPECT_EQ(rig.App.CutSpeed, 4.0f);
    // The interpolator was configured for the other model: it is configured again.
    EXPECT_EQ(rig.Person.Numbers(), std::vector<int>{Msg::Initialising});
    const auto t4 = rig.Machine->ConfigurePacket(4);
    EXPECT_EQ(std::string(t4->begin() + 4, t4->begin() + 12), "Kv4r v10");

    rig.Machine->Unplug();
    // Without a machine the type is still applied; the ready flag falls, so the configuration is
    // left to a later attempt.
    EXPECT_EQ(ApplyMachineType(rig.M(), settings, 1), ApplyMachineTypeResult::Applied);
    EXPECT_FALSE(rig.App.InterpolatorReady);
    EXPECT_EQ(rig.Person.CuttingDisabledShown, 1);

    rig.Machine->Replug();
    // One failed exchange is enough to fail the initialisation: its packets are not retried.
    rig.Machine->FailNextExchanges(1, -201);
    EXPECT_EQ(ApplyMachineType(rig.M(), settings, 1), ApplyMachineTypeResult::InitFailed);
    EXPECT_EQ(rig.Person.Messages.back().Prefix, LinkErrorText(-201));
}

// The towers' distance goes with the machine type: stored for the type in
// use and taken by the machine at once; another type has its own, read when
// it is chosen; a distance out of range changes nothing.
TEST(Initialisation, TheTowersDistanceFollowsTheMachineType) {
    test::ProgramFolder folder;
    const SettingsFile settings = folder.Settings();
    test::SimRig rig("Plenzor_v1.2", false);
    ASSERT_EQ(DetectInterpolator(rig.M()), StartupLink::Ready);
    EXPECT_EQ(rig.M().Machine().Travel().TowerDistance, DefaultTowerDistance);
    ASSERT_TRUE(StoreTowerDistance(rig.M(), settings, 1500.0f));
    EXPECT_EQ(rig.M().Machine().Travel().TowerDistance, 1500.0f);
    EXPECT_FALSE(StoreTowerDistance(rig.M(), settings, 0.0f));
    EXPECT_EQ(rig.M().Machine().Travel().TowerDistance, 1500.0f);
    EXPECT_EQ(ReadTowerDistance(settings, "Plenzor_v1.2"), 1500.0f);

    // Going to the other type and back shows that the stored 1500 belongs to Plenzor_v1.2 and is
    // read again, while Plenzor_v1.0 keeps the default.
    EXPECT_EQ(ApplyMachineType(rig.M(), settings, 0), ApplyMachineTypeResult::Applied);
    EXPECT_EQ(rig.M().Machine().Travel().TowerDistance, DefaultTowerDistance);
    EXPECT_EQ(ApplyMachineType(rig.M(), settings, 1), ApplyMachineTypeResult::Applied);
    EXPECT_EQ(rig.M().Machine().Travel().TowerDistance, 1500.0f);
}

} // namespace
} // namespace plz
