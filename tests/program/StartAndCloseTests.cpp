/*
 * Drives the program's start and its closing sequence with scripted answers, and checks which
 * messages appear, what is stored and whether the machine ends up still and cold. ProgramRun
 * repeats the start-up steps in order and then clears the messages, so a closing test sees only
 * its own. The closing tests vary the answers, the kind of machine and the state it is left in.
 * The start and welcome tests work on settings files in temporary folders and read them again, as
 * a second start would.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/Messages.h"
#include "machine/interpolator/Initialisation.h"
#include "machine/sim/GrblSimulator.h"
#include "SimulatedMachine.h"
#include "program/StartAndClose.h"
#include "settings/GcodeMachine.h"
#include "settings/Startup.h"

namespace plz {
namespace {

using test::ScriptedOperator;

// A program folder, its settings, and the machine start-up opens in it.
struct ProgramRun {
    // The order of the members matters: the settings come from the folder, the materials from the
    // settings, and the machine and manual control refer to those above them. Destruction runs
    // backwards, so the manual control goes before the context it was given.
    test::ProgramFolder folder;
    SettingsFile settings{folder.Settings()};
    MaterialDatabase materials{settings};
    AppState app;
    VirtualClock clock;
    ScriptedOperator person;
    RunMachine machine;
    std::unique_ptr<ManualControl> manual;

    explicit ProgramRun(LinkKind kind = LinkKind::Simulation) {
        ReadStartupChoices(settings, folder.Path());
        BeginRun(app, settings, folder.Path(), "", "Plenzor_v1.2", person);
        // BeginRun has to come first, because the machine is opened from the app state it fills
        // in. The manual control then needs the context that this call creates.
        machine = OpenMachine(app, kind, folder.Path(), clock, person);
        manual = std::make_unique<ManualControl>(*machine.Context, nullptr);
        StartMaterials(app, settings, materials, person);
        DetectInterpolator(*machine.Context);
        // Start-up may have shown messages of its own, for instance when the interface library is
        // absent. Clearing them lets each test compare the whole list.
        person.Messages.clear();
    }
    bool Close(bool simulated) {
        // Unsaved and Save keep their defaults here, so the tests that use this shortcut expect no
        // question about saving.
        return RunCloseSequence({app, settings, materials, person, machine.Context.get(), manual.get(), simulated});
    }
};

TEST(Close, AsksWhatTheRunNeedsAndRemembersTheMaterialOnlyOnYes) {
    using A = MessageAnswer;
    // NotAsked means the save callback must not run at all; Works and Fails are the result it
    // returns when it does run.
    enum class Save { NotAsked, Works, Fails };
    // Each row gives the state before closing, the answers in the order they are used, the
    // messages expected in that order, and whether the program may close. In the row "wire away,
    // left there, close refused" the first No declines parking and the second No declines the
    // close, so two messages appear and the result is false. Unsaved changes are asked about
    // before the machine's power, as the last row shows.
    const struct {
        const char* name;
        bool simulated;
        bool wireAway;
        bool unsaved;
        Save save;
        std::vector<MessageAnswer> answers;
        std::vector<int> shown;
        bool closes;
    } cases[] = {
        {"simulation, nothing changed: no question", true, false, false, Save::NotAsked, {}, {}, true},
        {"machine: switch its power off", false, false, false, Save::NotAsked, {}, {Msg::ConfirmClose}, true},
        {"wire away, parked first", true, true, false, Save::NotAsked, {A::Yes},
         {Msg::ParkBeforeClosing, Msg::Parked}, true},
        {"wire away, left there, close refused", false, true, false, Save::NotAsked, {A::No, A::No},
         {Msg::ParkBeforeClosing, Msg::ConfirmClose}, false},
        {"changes saved, then closed", true, false, true, Save::Works, {A::Yes},
         {Msg::SaveChangesBeforeClosing}, true},
        {"changes not saved: the close waits", true, false, true, Save::Fails, {A::Yes},
         {Msg::SaveChangesBeforeClosing}, false},
        {"changes discarded", true, false, true, Save::NotAsked, {A::No}, {Msg::SaveChangesBeforeClosing}, true},
        {"close cancelled", true, false, true, Save::NotAsked, {A::Cancel}, {Msg::SaveChangesBeforeClosing}, false},
        {"changes discarded, then the machine's power", false, false, true, Save::NotAsked, {A::No, A::Yes},
         {Msg::SaveChangesBeforeClosing, Msg::ConfirmClose}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run;
        run.app.WireAtRest = !c.wireAway;
        size_t next = 0;
        // Scripted answers are used up one per message; after that a box with only Ok gets Ok and
        // the others get Yes. The row "machine: switch its power off" scripts nothing, so its
        // ConfirmClose is met by this fallback and the program closes. Parking works the same way:
        // Yes is scripted for the offer, and the Parked message that follows gets the fallback.
        run.person.OnMessage = [&](ScriptedOperator&, const MessageRequest& box) {
            if (box.Number == Msg::SaveChangesBeforeClosing) {
                EXPECT_EQ(box.Buttons, MessageButtons::SaveDiscardCancel);
            }
            if (next < c.answers.size()) return c.answers[next++];
            return box.Buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
        };
        // This name belongs to no listed material, so a close that goes through must store
        // DefaultMaterialName and not this text. The value "as it was" is a marker: finding it
        // afterwards proves that a refused close wrote nothing.
        run.app.CurrentMaterialName = "not saved yet";
        run.settings.WriteSetting("BDDMatieres", "MatiereUtilisee", "as it was");
        int saves = 0;
        CloseContext close{run.app, run.settings, run.materials, run.person, run.machine.Context.get(),
                           run.manual.get(), c.simulated};
        close.Unsaved = c.unsaved;
        // The callback counts its calls, so the test can tell a save that failed from one that was
        // never tried. Returning false must keep the program open.
        close.Save = [&] {
            ++saves;
            return c.save == Save::Works;
        };
        EXPECT_EQ(RunCloseSequence(std::move(close)), c.closes);
        EXPECT_EQ(run.person.Numbers(), c.shown);
        // A failed save is tried once and not repeated, so Works and Fails both expect one call.
        EXPECT_EQ(saves, c.save == Save::NotAsked ? 0 : 1);
        // The listed material in use is written on Yes; a refused close writes nothing.
        EXPECT_EQ(run.settings.ReadSetting("BDDMatieres", "MatiereUtilisee", ""),
                  c.closes ? DefaultMaterialName : "as it was");
        // Checked in every row, including the one that parks: its move has to be over by the time
        // the sequence returns.
        EXPECT_FALSE(run.machine.Link.Simulator->Running());
        EXPECT_FALSE(run.machine.Link.Simulator->HeatOn());
    }
}

TEST(Close, StopsAJogAndSwitchesTheManualHeatOff) {
    ProgramRun run;
    ASSERT_TRUE(run.manual->OpenManualControl());
    run.manual->HeatClicked(0);
    // Without this check the test could pass with heat that never came on.
    ASSERT_TRUE(run.machine.Link.Simulator->HeatOn());
    run.manual->Panel().GoSelected = true;  // a jog runs: its loop reads JogStop at its next poll
    run.manual->Panel().StopInFront = true;
    EXPECT_TRUE(run.Close(true));
    EXPECT_TRUE(run.person.JogStop);
    // Heat is recorded in three places: the manual panel's button, the context's wire state and
    // the machine itself. Closing has to clear all three, or a panel could show a state the
    // machine no longer has.
    EXPECT_FALSE(run.manual->Panel().HeatOnSelected);
    EXPECT_FALSE(run.machine.Context->Panels.Wire.Hot);
    EXPECT_FALSE(run.machine.Link.Simulator->HeatOn());
}

// A workshop with only a G-code machine: no interpolator to switch off, but
// its controller keeps the heat on when the port closes, so closing leaves it
// stopped and cold.
// The run's G-code machine on a simulated controller, its manual panel open
// and the heat on.
void HeatAGcodeMachine(ProgramRun& run, GrblSimulator& sim) {
    GrblConnection& grbl = run.machine.Context->Grbl;
    GcodeMachine machine;
    machine.Name = "Atelier";
    machine.Port = "/dev/ttyGRBL";
    grbl.Chosen = machine;
    // The connection runs on the same virtual clock as the simulated controller, so its waits and
    // the controller's motion advance together without real delays.
    grbl.Time = &run.clock;
    // Replaces the opening of a serial port: the name and speed passed in are ignored, and the
    // port returned talks to the given simulator. The port name above therefore need not exist on
    // the computer.
    grbl.OpenPort = [&sim](const std::string&, int) { return std::make_unique<SimulatedGrblPort>(sim); };
    ASSERT_TRUE(run.manual->OpenManualControl());
    run.manual->HeatClicked(0);
    // The controller's spindle output carries the wire's heat, so SpindleOn is what the tests read
    // as hot or cold.
    ASSERT_TRUE(sim.SpindleOn);
}

TEST(Close, LeavesAGcodeControllerCold) {
    ProgramRun run(LinkKind::VendorLibrary);  // no interface library in the folder
    // Confirms the premise: no interpolator answers, so the heat can only be switched off through
    // the G-code connection.
    ASSERT_NE(run.machine.Context->Link->IsConnected(), 1);
    GrblSimulator sim(run.clock, GrblSimulator::Setup{2, 600, 300, false, 1200, 2});
    HeatAGcodeMachine(run, sim);
    // A failed ASSERT in a helper returns from the helper alone, so the test has to look for the
    // failure and stop itself.
    if (HasFatalFailure()) return;
    // Away from rest, but with no parking place apart from it: nothing to offer.
    run.app.WireAtRest = false;

    EXPECT_TRUE(run.Close(false));
    // The list is compared whole, so it also proves that no offer to park was made although the
    // wire is not at rest.
    EXPECT_EQ(run.person.Numbers(), std::vector<int>{Msg::ConfirmClose});
    EXPECT_FALSE(sim.SpindleOn);
    // The output's value is checked besides its on state, so closing has to bring both down.
    EXPECT_EQ(sim.SpindleValue, 0.0);
    EXPECT_FALSE(run.machine.Context->Panels.Wire.Hot);
}

// A cut stopped out of the foam, held by the controller with its heat for the
// resume: closing asks first, and No leaves the controller as it was, held
// and hot, so the cut can still go on; Yes then leaves it cold, asked once.
TEST(Close, AStoppedCutIsGivenUpOnlyOnceTheCloseIsConfirmed) {
    // Both answers go through the same steps with a fresh run. No must give a result of false with
    // the spindle still on; Yes must give true with it off.
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close);
        ProgramRun run(LinkKind::VendorLibrary);
        GrblSimulator sim(run.clock, GrblSimulator::Setup{2, 600, 300, false, 1200, 2});
        HeatAGcodeMachine(run, sim);
        if (testing::Test::HasFatalFailure()) return;
        run.machine.Context->Panels.Cut.ResumeShown = true;  // the stop panel of a stopped cut
        run.app.WireAtRest = false;
        run.person.OnMessage = [close](ScriptedOperator&, const MessageRequest&) {
            return close ? MessageAnswer::Yes : MessageAnswer::No;
        };
        EXPECT_EQ(run.Close(false), close);
        // The one entry shows that giving up the stopped cut adds no second question to the
        // confirmation.
        EXPECT_EQ(run.person.Numbers(), std::vector<int>{Msg::ConfirmClose});
        EXPECT_EQ(sim.SpindleOn, !close);
    }
}

TEST(Close, WithoutAMachineOnlyConfirms) {
    test::ProgramFolder folder;
    const SettingsFile settings = folder.Settings();
    MaterialDatabase materials(settings);
    AppState app;
    ScriptedOperator person;
    app.WireAtRest = false;
    // With neither a context nor a manual control there is nothing to park or switch off, so the
    // sequence has to manage with null for both. The wire is marked as away, yet only the
    // confirmation appears.
    EXPECT_TRUE(RunCloseSequence({app, settings, materials, person, nullptr, nullptr, false}));
    EXPECT_EQ(person.Numbers(), std::vector<int>{Msg::ConfirmClose});
}

TEST(Start, ANewLibraryIsNamedAndFilledOnceAndAnUncalibratedModelMovesWithTheFirstOne) {
    test::TempFolder folder;
    test::TempFolder starter;
    test::WriteBytes(starter.File("naca.dat"), "NACA\n1 0\n0 0\n");
    const SettingsFile settings = SettingsFile::InFolder(folder.Path());
    AppState app;
    ScriptedOperator person;
    const StartupChoices choices = ReadStartupChoices(settings, folder.Path());
    // The folder holds no settings yet, so these are the defaults.
    EXPECT_EQ(choices.Mode, "Normal");
    EXPECT_EQ(choices.Language, "francais");
    // The same folder is started twice. The first pass creates the library and names its path in
    // the message's suffix; the second finds it there and must stay silent.
    for (const bool first : {true, false}) {
        person.Messages.clear();
        BeginRun(app, settings, folder.Path(), starter.Path(), "Trondal", person);
        EXPECT_EQ(person.Numbers(), first ? std::vector<int>{Msg::LibraryFolderCreated} : std::vector<int>{});
        if (first) {
            EXPECT_EQ(person.Messages[0].Suffix, LibraryRootOf(folder.Path()));
        }
    }
    EXPECT_TRUE(std::filesystem::exists(LibraryRootOf(folder.Path())));
    EXPECT_TRUE(std::filesystem::exists(LibraryRootOf(folder.Path()) + "/naca.dat"));
    EXPECT_EQ(settings.ReadSetting("Machine", "Type", ""), "Trondal");
    EXPECT_EQ(app.MachineTypeName, "Trondal");
    VirtualClock clock;
    RunMachine machine = OpenMachine(app, LinkKind::Simulation, folder.Path(), clock, person);
    ASSERT_NE(machine.Link.Simulator, nullptr);
    // The context has to end up with a calibrated type to move with, while the model's chosen name
    // stays untouched in the app state.
    EXPECT_TRUE(machine.Context->Type.IsCalibrated());
    EXPECT_EQ(app.MachineTypeName, "Trondal");
}

TEST(Start, StoredMaterialValuesAboveTheMachineAreSaid) {
    // The heat slider takes whole units and the speed slider tenths: a stored 65.5 becomes 66 and
    // 4.0 becomes 40. A heat of 120 is held at HeatSliderMax and a speed of 7, which would be 70,
    // at SpeedSliderMax. Each limit brings two messages of its own and leaves the other slider as
    // stored.
    const struct {
        const char* heat;
        const char* speed;
        StartSliders sliders;
        std::vector<int> shown;
    } cases[] = {
        {"65.5", "4.0", {66, 40}, {}},
        {"120", "4.0", {HeatSliderMax, 40}, {Msg::HeatOutOfRange, Msg::HeatAboveMaximum}},
        {"65", "7", {65, SpeedSliderMax}, {Msg::SpeedOutOfRange, Msg::SpeedAboveMaximum}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.heat) + " " + c.speed);
        test::ProgramFolder folder;
        const SettingsFile settings = folder.Settings();
        settings.WriteSetting("BDDMatieres", "MatiereUtilisee", "Balsa");
        settings.WriteSetting("Matiere_Balsa", "ChauffeDecoupe", c.heat);
        settings.WriteSetting("Matiere_Balsa", "VitesseDecoupe", c.speed);
        MaterialDatabase materials(settings);
        AppState app;
        app.OperatingMode = "Expert";  // where the materials of the file are listed
        ScriptedOperator person;
        const StartSliders sliders = StartMaterials(app, settings, materials, person);
        EXPECT_EQ(sliders.Heat, c.sliders.Heat);
        EXPECT_EQ(sliders.Speed, c.sliders.Speed);
        EXPECT_EQ(person.Numbers(), c.shown);
        // Values held at a limit do not change which material is in use.
        EXPECT_EQ(app.CurrentMaterialName, "Balsa");
    }
}


// Each button of the welcome window and what the next start finds: the
// choice stays until the person asks again, whatever it was.
TEST(Welcome, EachChoiceIsKeptUntilThePersonAsksAgain) {
    // Only the model button leads to the interface library; the other three choose simulation. The
    // G-code name stays empty except for a saved machine, which gives its own name, and the GRBL
    // simulator, which gives the simulated port's name.
    const struct {
        const char* name;
        WelcomeButton button;
        const char* model;
        const char* saved;  // the G-code dialog's machine
        LinkKind kind;
        const char* gcode;
    } cases[] = {
        {"a model", WelcomeButton::Model, "Plenzor_v1.0", "", LinkKind::VendorLibrary, ""},
        {"no machine", WelcomeButton::NoMachine, "Plenzor_v1.2", "", LinkKind::Simulation, ""},
        {"a G-code machine", WelcomeButton::GcodeMachine, "Plenzor_v1.2", "Atelier", LinkKind::Simulation, "Atelier"},
        {"the GRBL simulator", WelcomeButton::GrblSimulator, "Plenzor_v1.2", "", LinkKind::Simulation,
         SimulatedGrblPortName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ProgramFolder folder;
        const SettingsFile settings = folder.Settings();
        // Reading the start-up choices comes first, as in a real start, and must not itself count
        // as having chosen a machine.
        ReadStartupChoices(settings, folder.Path());
        EXPECT_FALSE(KeptMachineChoice(settings).has_value()) << "a first start shows the window";
        const std::optional<MachineChoice> answer = WelcomeAnswer(c.button, c.model, c.saved);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->MachineTypeName, c.model);
        EXPECT_EQ(answer->Kind, c.kind);
        EXPECT_EQ(answer->GcodeMachine, c.gcode);
        ASSERT_TRUE(KeepMachineChoice(settings, *answer));
        // Reading twice shows that a start does not use the choice up; it lasts until
        // ForgetMachineChoice.
        for (int start = 0; start < 2; ++start) {
            const std::optional<MachineChoice> kept = KeptMachineChoice(settings);
            ASSERT_TRUE(kept.has_value());
            EXPECT_EQ(kept->MachineTypeName, c.model);
            EXPECT_EQ(kept->Kind, c.kind);
            EXPECT_EQ(kept->GcodeMachine, c.gcode);
        }
        EXPECT_EQ(ChosenGcodeMachineName(settings), c.gcode);
        ASSERT_TRUE(ForgetMachineChoice(settings));
        EXPECT_FALSE(KeptMachineChoice(settings).has_value());
    }
}

TEST(Welcome, AGcodeDialogThatSavedNothingChoosesNothing) {
    // An empty name means that the dialog saved no machine. The answer is then empty too, and not
    // a choice with a nameless machine that could be kept.
    EXPECT_FALSE(WelcomeAnswer(WelcomeButton::GcodeMachine, "Plenzor_v1.2", "").has_value());
}

// A file of an older version names the model but not how it is reached: the
// window shows once more rather than guessing.
TEST(Welcome, AnOlderFileShowsTheWindowOnceMore) {
    test::ProgramFolder folder;
    const SettingsFile settings = folder.Settings();
    settings.WriteSetting("Machine", "Type", "Plenzor_v1.2");
    EXPECT_FALSE(KeptMachineChoice(settings).has_value());
    // A link value that is not recognised counts like a missing one, so a damaged entry shows the
    // window and does not pick a kind.
    settings.WriteSetting("Machine", "Lien", "something else");
    EXPECT_FALSE(KeptMachineChoice(settings).has_value());
}

// The first start speaks the system's language; a stored language wins after.
TEST(Start, TheFirstStartSpeaksTheSystemsLanguage) {
    test::ProgramFolder folder;
    const SettingsFile settings = folder.Settings();
    EXPECT_EQ(ReadStartupChoices(settings, folder.Path(), "deutsch").Language, "deutsch");
    // The first read stores the language it settled on. That is why the next call keeps "deutsch"
    // although it is offered "espanol".
    EXPECT_EQ(settings.ReadSetting("Parametres", "Langue", ""), "deutsch");
    EXPECT_EQ(ReadStartupChoices(settings, folder.Path(), "espanol").Language, "deutsch");
    test::ProgramFolder older;
    // With no system language passed and none stored, French is the fallback.
    EXPECT_EQ(ReadStartupChoices(older.Settings(), older.Path()).Language, "francais");
}

} // namespace
} // namespace plz
