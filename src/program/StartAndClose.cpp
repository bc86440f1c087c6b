/*
 * Carries a run from the settings file to an open machine and back to a safe end. The start-up
 * functions share AppState: BeginRun settles the machine type name that OpenMachine then loads a
 * calibration for, and StartMaterials sets the material name that the close sequence later writes
 * back. Questions and errors go through the Operator, so nothing here touches a window.
 * RunCloseSequence asks about a stopped cut first, then stops and cools the machine, offers the
 * parking, and asks for confirmation last if it is still needed.
 */
#include "program/StartAndClose.h"

#include "core/Messages.h"
#include "library/StarterLibrary.h"
#include "machine/Cutter.h"
#include "machine/interpolator/Initialisation.h"
#include "settings/MachineType.h"
#include "settings/Startup.h"

namespace plz {

StartupChoices ReadStartupChoices(const SettingsFile& settings, const std::string& programFolder) {
    // Must come before the reads below, which store a default for a missing key.
    MigrateSettings(settings, programFolder);
    StartupChoices choices;
    choices.Mode = ReadOrStoreDefault(settings, "Logiciel", "Mode", "Normal");
    choices.Language = ReadOrStoreDefault(settings, "Parametres", "Langue", "francais");
    return choices;
}

void BeginRun(AppState& app, const SettingsFile& settings, const std::string& programFolder,
              const std::string& starterLibrary, const std::string& machineTypeName, Operator& person) {
    settings.WriteSetting("Machine", "Type", machineTypeName);
    app.InterpolatorReady = false;
    app.WireAtRest = true;
    app.QuitAfterParking = false;
    app.ShowDirection = true;
    app.PreviewFilePath.clear();
    const std::string libraryRoot = LibraryRootOf(programFolder);
    // Looked up before the folders are created; afterwards a new library could no longer be told
    // from an existing one and the starter files would not be copied.
    const bool newLibrary = LibraryFolderMissing(programFolder);
    if (newLibrary) {
        MessageRequest box;
        box.Number = Msg::LibraryFolderCreated;
        box.Icon = MessageIcon::Information;
        box.Suffix = libraryRoot;
        person.Show(box);
    }
    // A failure is reported but does not end the run; only the starter copy is skipped.
    if (!CreateLibraryFolders(programFolder))
        person.ShowText("Cannot create " + libraryRoot, MessageIcon::Error);
    else if (newLibrary && !starterLibrary.empty())
        CopyStarterLibrary(starterLibrary, libraryRoot);
    settings.DeleteSection("Table");
    app.MachineTypeName = ReadOrStoreDefault(settings, "Machine", "Type", MachineTypeV12);
}

RunMachine OpenMachine(AppState& app, LinkKind kind, const std::string& programFolder, Clock& clock,
                       Operator& person) {
    RunMachine run;
    run.Link = MakeInterpolatorLink(kind, programFolder, app.MachineTypeName, clock);
    // The context works over the link that run.Link holds. Link is declared before Context in
    // RunMachine, so the context is destroyed first.
    run.Context = std::make_unique<MachineContext>(app, *run.Link.Link, clock, person);
    run.Context->Simulated = kind == LinkKind::Simulation;
    // The first model's name is lent to app only for the second load. It is put back so that the
    // tower distance below, and later readers, still use the chosen model.
    if (!run.Context->LoadMachineType() && !run.Context->Type.IsCalibrated()) {
        const std::string name = app.MachineTypeName;
        app.MachineTypeName = MachineTypeV12;
        run.Context->LoadMachineType();
        app.MachineTypeName = name;
    }
    run.Context->TowerDistance = ReadTowerDistance(SettingsFile::InFolder(programFolder), app.MachineTypeName);
    return run;
}

void ShowMaterialOutcome(const MaterialOutcome& outcome, Operator& person) {
    for (int message : outcome.Messages) {
        const bool error = message == Msg::HeatOutOfRange || message == Msg::SpeedOutOfRange;
        person.ShowMessage(message, error ? MessageIcon::Error : MessageIcon::None);
    }
}

StartSliders StartMaterials(AppState& app, const SettingsFile& settings, MaterialDatabase& materials,
                            Operator& person) {
    EnsureDefaultMaterial(settings);
    app.CurrentMaterialName = settings.ReadSetting("BDDMatieres", "MatiereUtilisee", "");
    ShowMaterialOutcome(materials.LoadMaterials(app), person);
    // Each material has its own section: a material named Foam is read from Matiere_Foam.
    const std::string section = "Matiere_" + app.CurrentMaterialName;
    const SliderStart heat = HeatSliderStart(settings.ReadSetting(section, "ChauffeDecoupe", ""), HeatSliderMax);
    // A zero message means there is nothing to report; the slider value is returned in either
    // case.
    if (heat.Message) person.ShowMessage(heat.Message, MessageIcon::Error);
    const SliderStart speed = SpeedSliderStart(settings.ReadSetting(section, "VitesseDecoupe", ""), SpeedSliderMax);
    if (speed.Message) person.ShowMessage(speed.Message, MessageIcon::Error);
    return {heat.Value, speed.Value};
}

void StartEmptyProject(AppState& app, const std::string& programFolder) {
    app.CurrentProject.ProjectHasFile = false;
    app.SourceScale = 1.0f;
    app.SimplifyDivisor = 5000.0f;
    app.CurrentProject.ProjectSequences.clear();
    app.CurrentProject.SelectedCount = 0;
    app.LibraryRoot = LibraryRootOf(programFolder);
}

bool RunCloseSequence(CloseContext close) {
    MachineContext* m = close.Machine;
    const Project& project = close.App.CurrentProject;
    // The null check comes first, so this also works before a machine is opened. A wire whose
    // position is not known counts as out of the foam.
    const bool inFoam = m && m->Panels.Wire.Known &&
                        InsideBlock(m->Panels.Wire.X, m->Panels.Wire.Y, m->Machine().Travel(), project.BlockWidth,
                                    project.BlockHeight);
    // A stopped cut can still be resumed or taken out of the foam: nothing of
    // it is given up before the person has said to close.
    if (m && m->Panels.Cut.ResumeShown) {
        // This question is asked even when closing was already confirmed. A Yes here does not set
        // Confirmed, so the general confirmation can still follow.
        if (inFoam) {
            if (close.Person.ShowMessage(Msg::CloseWithWireInFoam, MessageIcon::Warning, MessageButtons::YesNo) !=
                MessageAnswer::Yes)
                return false;
        } else if (!close.Confirmed) {
            const int confirm = close.Simulated ? Msg::ConfirmCloseSimulation : Msg::ConfirmClose;
            if (close.Person.ShowMessage(confirm, MessageIcon::Warning, MessageButtons::YesNo) != MessageAnswer::Yes)
                return false;
            // close is a copy, so this only spares the person the same question further down.
            close.Confirmed = true;
        }
    }
    if (m && m->Machine().Connected()) {
        Cutter& machine = m->Machine();
        if (close.Manual && m->Panels.Manual.Shown) {
            const ManualPanelState& panel = m->Panels.Manual;
            // The jog and the heat are ended through the panel's own handlers, before MakeSafe
            // acts on the machine directly.
            if (panel.StopInFront && panel.GoSelected) close.Manual->GoClicked(1);
            if (panel.HeatOnSelected) close.Manual->HeatClicked(1);
        }
        // Whatever moves stops and the wire goes cold before anything is asked.
        machine.MakeSafe();
        // A machine with a parking place offers it for a wire left away from
        // it, unless the wire stands in the foam, where a cold move would
        // tear it; elsewhere the return to the origin is the wire's rest.
        if (!close.App.WireAtRest && machine.Capabilities().Folding && machine.State() != CutterState::Lost &&
            !inFoam &&
            close.Person.ShowMessage(Msg::ParkBeforeClosing, MessageIcon::Question, MessageButtons::YesNo) ==
                MessageAnswer::Yes) {
            // Set before Park is called, so that the parking runs knowing that the program is
            // closing.
            close.App.QuitAfterParking = true;
            if (close.Manual) close.Manual->Park();
        }
    }
    // Done even when the machine is not connected; the panels are published only if the lock
    // changes.
    if (m && !m->Panels.Cut.HeatLocked) {
        m->Panels.Cut.HeatLocked = true;
        m->Panels.Publish();
    }
    const int confirm = close.Simulated ? Msg::ConfirmCloseSimulation : Msg::ConfirmClose;
    // A No keeps the program open but undoes nothing: the machine stays stopped and cold, and the
    // cut tab's heat stays locked.
    if (!close.Confirmed &&
        close.Person.ShowMessage(confirm, MessageIcon::Warning, MessageButtons::YesNo) != MessageAnswer::Yes)
        return false;
    // With no valid selection, such as index -1 or an empty list, the name already in app is the
    // one stored.
    const int selected = close.Materials.SelectedIndex();
    if (selected >= 0 && selected < static_cast<int>(close.Materials.ListedMaterials().size()))
        close.App.CurrentMaterialName = close.Materials.ListedMaterials()[static_cast<size_t>(selected)].Name;
    close.Settings.WriteSetting("BDDMatieres", "MatiereUtilisee", close.App.CurrentMaterialName);
    return true;
}

} // namespace plz
