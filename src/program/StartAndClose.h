#pragma once
// The program's start-up and close sequences without the window: what they
// read and write in the settings file, what they ask the person (through the
// Operator) and the machine they open on the clock. The window runs the steps
// in order and fills its controls in between (language, layout, sliders).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Project.h"
#include "machine/sim/Clock.h"
#include "machine/interpolator/InterpolatorLink.h"
#include "machine/MachineContext.h"
#include "panels/ManualControl.h"
#include "machine/Operator.h"
#include "settings/Materials.h"
#include "settings/SettingsFile.h"

namespace plz {

// --- Start-up ---

// Before the welcome window: old settings brought up to date, then the
// operating mode and the language (each stored when missing).
struct StartupChoices {
    std::string Mode;
    std::string Language;
};
// At the first start the language is the system's (systemLanguage, a code
// of LanguageCodes(); French when empty).
StartupChoices ReadStartupChoices(const SettingsFile& settings, const std::string& programFolder,
                                  const std::string& systemLanguage = {});

// The buttons of the welcome window.
enum class WelcomeButton { Model, NoMachine, GcodeMachine, GrblSimulator };

// The machine a run starts with: the interpolator model and how it is
// reached, and the G-code machine the cut tab starts on (a name,
// SimulatedGrblPortName, or empty for the model itself).
struct MachineChoice {
    std::string MachineTypeName;
    LinkKind Kind = LinkKind::Simulation;
    std::string GcodeMachine;
};

// What one button of the welcome window chooses: machineTypeName is the
// model of the Model button; gcodeMachine the machine the G-code dialog saved
// for the GcodeMachine button (nullopt when it saved none: nothing chosen).
// Every choice but a model runs the built-in model simulated, so no vendor
// library is looked for.
std::optional<MachineChoice> WelcomeAnswer(WelcomeButton button, const std::string& machineTypeName,
                                           const std::string& gcodeMachine = {});

// The choice an earlier start kept; nullopt when the welcome window is to be
// shown: the first start, a settings file of an older version, or after the
// person asked to choose again.
std::optional<MachineChoice> KeptMachineChoice(const SettingsFile& settings);
// Keeps the welcome window's choice for the next starts; false when the file
// cannot be written.
bool KeepMachineChoice(const SettingsFile& settings, const MachineChoice& choice);
// The settings' "choose the machine again": the next start shows the welcome
// window. The machine in use stays as it is until then.
bool ForgetMachineChoice(const SettingsFile& settings);

// Once the welcome window named the machine model: stores it, starts a fresh
// run (no machine ready yet, the wire taken to be at rest), makes the library
// folders (a new one gets the starter library, and the person is told where
// it is) and drops the section no longer used. An empty starterLibrary copies
// nothing.
void BeginRun(AppState& app, const SettingsFile& settings, const std::string& programFolder,
              const std::string& starterLibrary, const std::string& machineTypeName, Operator& person);

// The machine of the run: the link the welcome window chose, on clock, and
// the context of the procedures over it with the calibration of
// app.MachineTypeName (a model without a calibration of its own moves with
// the first model's figures).
struct RunMachine {
    LinkChoice Link;
    std::unique_ptr<MachineContext> Context;
};
RunMachine OpenMachine(AppState& app, LinkKind kind, const std::string& programFolder, Clock& clock,
                       Operator& person);

// Shows the messages a material command produced (an out-of-range value as an error).
void ShowMaterialOutcome(const MaterialOutcome& outcome, Operator& person);

// The material in use and where its stored heat and speed put the sliders;
// a stored value above the machine's maximum is said.
struct StartSliders {
    int Heat = 0;
    int Speed = 0;
};
StartSliders StartMaterials(AppState& app, const SettingsFile& settings, MaterialDatabase& materials,
                            Operator& person);

// The editor of a fresh run: an empty project and the library's root.
void StartEmptyProject(AppState& app, const std::string& programFolder);

// --- Close ---

// What the close sequence works on. Machine and Manual are null before the
// machine is opened.
struct CloseContext {
    AppState& App;
    const SettingsFile& Settings;
    const MaterialDatabase& Materials;
    Operator& Person;
    MachineContext* Machine = nullptr;
    ManualControl* Manual = nullptr;
    // The run has no machine: nothing to switch off, so the confirmation
    // does not ask for it.
    bool Simulated = false;
    // The person has said to close already (while a procedure ran, which
    // has stopped since): the confirmation is not asked again.
    bool Confirmed = false;
    // The project has changes not saved: closing offers Save, Discard and
    // Cancel in place of the confirmation. Save saves (asking for a file when
    // the project has none) and says whether it did; a save not done keeps
    // the program open.
    bool Unsaved = false;
    std::function<bool()> Save = {};
};

// With a stopped cut's wire still in the foam, whether to leave it there (No
// changes nothing: the stop panel's returns stay offered); then a jog of the
// manual panel stopped and its heat switched off, a G-code controller left
// stopped and cold, the interpolator stopped with its power off, the parking
// offered when the wire is away from rest and out of the foam (a parking is
// a cold move), the heat of the cut tab locked again, then the
// confirmation: Save, Discard or Cancel when the project has changes, and
// with a real machine the reminder to switch its power off. True when the program may end; the material in use is then
// remembered.
bool RunCloseSequence(CloseContext close);

} // namespace plz
