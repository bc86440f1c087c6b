#pragma once
// The main window frmPlenzor: the tab control at the left with its overlay
// panels, the source preview, the project view and the entry strip at the
// right. It runs the start-up and close sequences of program/StartAndClose.h
// and fills its controls between their steps.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "core/Project.h"
#include "i18n/LanguageSet.h"
#include "machine/sim/Clock.h"
#include "machine/interpolator/InterpolatorLink.h"
#include "machine/MachineContext.h"
#include "panels/ManualControl.h"
#include "settings/Materials.h"
#include "settings/SettingsFile.h"
#include "settings/TableDrawing.h"

class QTabWidget;
class QStackedWidget;
class QTimer;

namespace plz::ui {

class DrawingSurface;
class EditorPart;
class QtOperator;

// What the welcome window answered.
struct WelcomeChoice {
    std::string MachineTypeName;
    LinkKind Kind = LinkKind::Simulation;
    // The G-code machine the cut tab starts on: a name, SimulatedGrblPortName, or empty.
    std::string GcodeMachine = {};
    // The language picked on the window (empty: the one it opened in).
    std::string Language = {};
    // The person closed the window (Esc or its close button) instead of choosing.
    bool Closed = false;
};

struct MainWindowOptions {
    std::string ProgramFolder;
    // The person at the machine; the window makes a widget-based one when null.
    Operator* Person = nullptr;
    // The welcome window; tests answer it without showing anything.
    std::function<WelcomeChoice(QWidget* parent)> ChooseMachine;
    // The clock of the simulated machine; the wall clock when null.
    Clock* Time = nullptr;
    // Shows the main window once the machine is chosen, so the welcome window
    // never lies over a window still being built (the program's start).
    bool ShowWhenChosen = false;
    // The shipped starter library, copied into the library folder when the
    // program makes that folder; none when empty.
    std::string StarterLibrary;
    // The language of the system (a code of LanguageCodes()), spoken at the
    // first start; French when empty.
    std::string SystemLanguage;
};

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(MainWindowOptions options);
    ~MainWindow() override;

    // The start-up sequence; false when the program must end (library too old,
    // or the welcome window closed: ClosedAtWelcome).
    bool Startup();
    bool ClosedAtWelcome() const { return closedAtWelcome_; }
    // Opens a file as the Open command does once it is chosen (a project
    // given on the command line, after start-up).
    void OpenFile(const QString& path);

    AppState& App() { return app_; }
    MachineContext& Machine() { return *machine_; }
    // False before start-up opened the machine (while the welcome window shows).
    bool HasMachine() const { return machine_ != nullptr; }
    // The manual panel's procedures; they exist from start-up on, with the machine.
    ManualControl& Manual() { return *manual_; }
    const SettingsFile& Settings() const { return settings_; }
    const LanguageSet& Texts() const { return texts_; }
    MaterialDatabase& MaterialsDb() { return materials_; }
    SimulatedInterpolator* Simulator() { return link_.Simulator; }
    // The machine cut with is a simulated one (the caption says so): the
    // simulated interpolator, or the simulated GRBL controller when a G-code
    // machine is chosen.
    bool RunsSimulated() const;
    Operator& Person() { return *person_; }

    const TableDrawing& Table() const { return table_; }
    DrawingSurface* PreviewSurface() const { return preview_; }
    DrawingSurface* ProjectSurface() const { return projectView_; }
    DrawingSurface* CutSurface() const { return cutView_; }
    QTabWidget* Tabs() const { return tabs_; }
    bool EnlargedView() const { return enlargedView_; }
    void SetEnlargedView(bool enlarged);

    // Applies the current language to every window's controls.
    void ApplyLanguage();
    // Reloads the texts of the current language (machine values included) and applies them.
    void ReloadLanguage();
    // Speaks another language from now on (stored for the next starts).
    void ChooseLanguage(const std::string& code);
    // Applies the operating mode to the controls.
    void ApplyMode();
    // Reloads the materials database and fills the material list again.
    void ReloadMaterials();
    // After a new machine type was loaded: the default block and its limits,
    // the frame drawing and the caption follow it (MachineTypeChanged tells the views).
    void MachineTypeApplied();
    // Fills the material list and its sliders from the database's selection.
    void FillMaterialList();
    // Shows the messages a material command produced.
    void ShowOutcome(const MaterialOutcome& outcome);

    // The close sequence without the window system's event: true when the
    // program may end.
    bool RunCloseSequence();
    // A handler of the cut tab or the manual panel has returned: a close
    // asked for while its procedure ran goes on now that the machine rests.
    void ProcedureEnded();
    // The editor of the window (null before the window made its areas).
    EditorPart* Editor() const;

signals:
    // Start-up reached the step where the library tree and the views are filled.
    void ViewsReady();
    // Start-up has ended; the window is ready for use.
    void StartupFinished();
    // The captions were rewritten; parts holding built texts rewrite theirs.
    void LanguageApplied();
    // The window's size changed (after the views were laid out again).
    void Resized();
    // The operating mode changed.
    void ModeApplied();
    // Another machine type was loaded (the frame drawing and the block changed).
    void MachineTypeChanged();
    // PreviewSequences were replaced (a file loaded, outlines handed over): the preview redraws.
    void PreviewChanged();
    // A file was written into a folder the library may show: the library tree is rebuilt.
    void LibraryFilesChanged();
    // Esc: stop what runs (a cut, a return, a jog, a homing) or end the animation.
    void StopKeyPressed();
    // A machine procedure published the panels' state: each panel maps it onto its widgets.
    void PanelsPublished();
    // The cut tab chose its machine (the built-in type or a G-code machine):
    // the panels grey what it cannot do, the block limits and the editor
    // follow its travel.
    void MachineChosen();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The parts that bring the panels to life, one object each (MainWindowParts.cpp).
    void CreateParts();
    std::vector<std::unique_ptr<QObject>> parts_;

    // Widget tree (MainWindowPanels.cpp).
    void BuildControls();
    QWidget* BuildCreationTab();
    QWidget* BuildCutTab();
    QWidget* BuildRightSide();
    void BuildValidationPanel(QWidget* parent);
    void BuildStopResumePanel(QWidget* parent);
    void BuildManualPanel(QWidget* parent);

    void LayoutControls();
    void ApplyModeLayout(const std::string& mode);
    void PlaceOverlays();
    void LayoutOnResize();
    void LoadLanguageTexts();
    void DeriveBlockBounds();
    void ShowBlockLimits();
    void ApplyMachineCaption();
    void ApplyCutHeat(int sliderValue);
    void ApplySpeedSlider(int sliderValue);
    void OnTabChanged(int index);

    template <class T>
    T* Control(const char* name) const {
        return findChild<T*>(QString::fromLatin1(name));
    }
    template <class T>
    T* Control(const char* name, int index) const {
        return findChild<T*>(QString("%1_%2").arg(name).arg(index));
    }

    MainWindowOptions options_;
    AppState app_;
    SettingsFile settings_;
    MaterialDatabase materials_;
    LanguageSet texts_;
    TableDrawing table_;
    std::unique_ptr<QtOperator> ownOperator_;
    Operator* person_ = nullptr;
    std::unique_ptr<Clock> ownClock_;
    LinkChoice link_;
    std::unique_ptr<MachineContext> machine_;
    std::unique_ptr<ManualControl> manual_;
    bool enlargedView_ = false;
    bool closing_ = false;
    bool closeWhenIdle_ = false;  // closing waits for the running procedure to stop
    bool closeConfirmed_ = false; // ... and has been confirmed
    bool startedUp_ = false;
    bool closedAtWelcome_ = false;

    QWidget* leftPanel_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QStackedWidget* views_ = nullptr;
    DrawingSurface* preview_ = nullptr;
    DrawingSurface* projectView_ = nullptr;
    DrawingSurface* cutView_ = nullptr;
    QWidget* entryStrip_ = nullptr;
    QWidget* viewButtons_ = nullptr;
    QTimer* screenSaverTimer_ = nullptr;
};

} // namespace plz::ui
