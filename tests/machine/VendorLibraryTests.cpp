/*
 * Runs start-up, connection checks and a move through the interface library that a link loads from
 * a program folder, then covers a folder without one and a library that lacks the functions.
 * VendorRig joins the link, a virtual clock and a scripted operator into one machine context. The
 * start-up test also looks up control functions in the loaded library, so an unplug or a version
 * change made there is what the link's next call meets. The last two tests need no library: they
 * check the simulated link and its speed setting.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "SimulatedMachine.h"
#include "TestSupport.h"
#include "core/Messages.h"
#include "machine/interpolator/Initialisation.h"
#include "machine/interpolator/Moves.h"
#include "machine/interpolator/VendorLibraryLink.h"

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace plz {
namespace {

#ifdef PLENZOR_STANDIN_LIBRARY

// The context is built on app, the link, the clock and the operator, so it is declared last and
// destroyed first.
struct VendorRig {
    AppState app;
    VirtualClock clock;
    test::ScriptedOperator person;
    std::unique_ptr<InterpolatorLink> link;
    std::unique_ptr<MachineContext> context;

    explicit VendorRig(const std::string& programFolder) {
        LinkChoice choice = MakeInterpolatorLink(LinkKind::VendorLibrary, programFolder, "Plenzor_v1.2", clock);
        EXPECT_EQ(choice.Simulator, nullptr);
        link = std::move(choice.Link);
        context = std::make_unique<MachineContext>(app, *link, clock, person);
        context->LoadMachineType();
    }
};

TEST(VendorLibrary, StartUpThroughTheLoadedLibrary) {
    // The program folder holds the library under its own name.
    test::TempFolder folder;
    std::filesystem::copy_file(PLENZOR_STANDIN_LIBRARY, folder.File(VendorLibraryFileName()));
    VendorRig rig(folder.Path());
    auto* vendor = dynamic_cast<VendorLibraryLink*>(rig.link.get());
    ASSERT_NE(vendor, nullptr);
    ASSERT_TRUE(vendor->Loaded()) << vendor->LoadError();

    using VoidFn = void (*)();
    using SetVersionFn = void (*)(int32_t);
    using ConfiguredFn = int32_t (*)();
    const std::string loaded = folder.File(VendorLibraryFileName());
    // RTLD_NOLOAD gives a handle only if the library is already in the process. The controls
    // therefore act on the copy the link loaded, not on a second one with its own machine.
    void* handle = dlopen(loaded.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto setVersion = reinterpret_cast<SetVersionFn>(dlsym(handle, "StandIn_SetVersion"));
    auto unplug = reinterpret_cast<VoidFn>(dlsym(handle, "StandIn_Unplug"));
    auto replug = reinterpret_cast<VoidFn>(dlsym(handle, "StandIn_Replug"));
    auto configured = reinterpret_cast<ConfiguredFn>(dlsym(handle, "StandIn_Configured"));
    // This gives back only the reference taken by dlopen above; the link still holds its own,
    // which keeps the looked-up functions callable.
    dlclose(handle);
    ASSERT_TRUE(setVersion && unplug && replug && configured);

    MachineContext& m = *rig.context;
    EXPECT_EQ(configured(), 0);
    EXPECT_EQ(DetectInterpolator(m), StartupLink::Ready);
    EXPECT_TRUE(rig.app.InterpolatorReady);
    EXPECT_EQ(configured(), 1);
    EXPECT_TRUE(rig.person.Messages.empty());

    // A move runs through the library like any other.
    EXPECT_EQ(SwitchCheck(m), 1);
    EXPECT_EQ(MouvementUnique(m, 1600, -1600, 1600, -1600, 4.0f), MoveOutcome::Ended);
    EXPECT_EQ(m.Buffer[12], MotionOver | MotionRanToEnd);

    unplug();
    EXPECT_FALSE(EnsureInterpolatorReady(m));
    EXPECT_EQ(rig.person.CuttingDisabledShown, 1);
    replug();
    EXPECT_TRUE(EnsureInterpolatorReady(m));
    // Only the reconnection adds a numbered message; the refusal while unplugged is counted apart,
    // in CuttingDisabledShown.
    EXPECT_EQ(rig.person.Numbers(), std::vector<int>{Msg::Initialising});
    EXPECT_EQ(configured(), 1);

    setVersion(15);
    rig.person.Messages.clear();
    EXPECT_EQ(DetectInterpolator(m), StartupLink::TooOld);
    EXPECT_EQ(rig.person.Numbers(), std::vector<int>{Msg::TooOldLibrary});
    // The machine is a static inside the library, so a version left at 15 could reach a later user
    // of the same loaded copy.
    setVersion(16);
}

#ifdef PLENZOR_PROGRAM_FOLDER
TEST(VendorLibrary, TheProgramsOwnFolderOffersNoStandIn) {
    // The program run from its build folder, with no vendor library installed:
    // the missing library is reported and cutting stays disabled.
    VendorRig rig(PLENZOR_PROGRAM_FOLDER);
    EXPECT_EQ(DetectInterpolator(*rig.context), StartupLink::NoLibrary);
    EXPECT_EQ(rig.person.Numbers(), std::vector<int>{Msg::LibraryMissing});
    EXPECT_FALSE(rig.app.InterpolatorReady);
    EXPECT_FALSE(EnsureInterpolatorReady(*rig.context));
    EXPECT_EQ(rig.person.CuttingDisabledShown, 1);
}
#endif

TEST(VendorLibrary, ALibraryWithoutTheFunctionsCannotBeCalled) {
    // Any shared library that is not the interpolator's: the C library itself.
    VendorLibraryLink link("libc.so.6");
    // The file itself exists and loads, but without the expected functions the link counts as not
    // loaded, its version is empty and a send reports the library missing.
    EXPECT_FALSE(link.Loaded());
    EXPECT_FALSE(link.DllVersion());
    CommandBuffer b{};
    EXPECT_EQ(link.Send(b), LinkLibraryMissing);
}

#endif

TEST(VendorLibrary, SimulationChoiceMakesASimulatedMachine) {
    VirtualClock clock;
    LinkChoice choice = MakeInterpolatorLink(LinkKind::Simulation, "", "Plenzor_v1.2", clock);
    ASSERT_NE(choice.Simulator, nullptr);
    // Simulator is a plain pointer to the object that Link owns, so it must not be used after Link
    // is gone.
    EXPECT_EQ(choice.Link.get(), choice.Simulator);
    EXPECT_EQ(choice.Link->DllVersion(), 16);
    EXPECT_EQ(choice.Link->IsConnected(), 1);
    EXPECT_EQ(std::string(SimulationCaptionSuffix), " \u2014 simulation");
}

TEST(VendorLibrary, SimulationSpeedFactorFromTheSettings) {
    test::ProgramFolder folder;
    const SettingsFile settings = folder.Settings();
    EXPECT_EQ(SimulationSpeedFactor(settings), 1.0);
    struct Case {
        const char* stored;
        double factor;
    };
    // A decimal comma is accepted, so "2,5" gives 2.5. Zero, a negative number and plain text fall
    // back to 1.0, the same factor as a missing setting.
    for (const Case& c : {Case{"10", 10.0}, Case{"2,5", 2.5}, Case{"0", 1.0}, Case{"-3", 1.0}, Case{"fast", 1.0}}) {
        settings.WriteSetting(SimulationSpeedSection, SimulationSpeedKey, c.stored);
        EXPECT_EQ(SimulationSpeedFactor(settings), c.factor) << c.stored;
    }
}

} // namespace
} // namespace plz
