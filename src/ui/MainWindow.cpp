/*
 * Builds and runs the main window, from choosing the machine to closing. The constructor makes the
 * controls and connections, but the machine and its manual control exist only once Startup has got
 * past the welcome window. Afterwards, handlers pass slider, material, language and machine
 * changes to the shared application state and write the results back into controls found by object
 * name. Signals tell the other parts what changed. Closing goes through closeEvent, which first
 * waits for a running procedure to stop and then runs the close sequence.
 */
#include "ui/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

#include "core/Messages.h"
#include "core/Numbers.h"
#include "i18n/LanguageFile.h"
#include "machine/interpolator/Initialisation.h"
#include "settings/MachineType.h"
#include "program/StartAndClose.h"
#include "ui/ApplyTexts.h"
#include "settings/SettingsKeys.h"
#include "ui/DrawingSurface.h"
#include "ui/EditorPart.h"
#include "ui/GcodeMachineDialog.h"
#include "ui/QtOperator.h"
#include "ui/QtTranslations.h"
#include "ui/WelcomeWindow.h"
#include "ui/Widgets.h"

namespace plz::ui {
namespace {

// A material of the list as the person reads it: the default material keeps
// its stored name in the file and shows in the language of the moment.
QString MaterialCaption(const LanguageSet& texts, const std::string& entry) {
    const std::string stored = std::string(DefaultMaterialName) + " - ";
    // rfind from position 0 tests the start of the entry alone, so a material that has the default
    // name further on keeps its text as stored.
    if (entry.rfind(stored, 0) != 0) return Qs(entry);
    return NamedQs(texts, "defaultMaterial.text") + " - " + Qs(entry.substr(stored.size()));
}

QString FormatPercent(float value) { return QString::number(RoundHalfEven(value)) + " %"; }
QString FormatSpeed(double mmPerSecond) {
    return QLocale().toString(mmPerSecond, 'f', 1) + " mm/s";
}

// The screen-saver keep-alive has nothing to call outside Windows.
void KeepScreenSaverActive() {}

} // namespace

// The initialisers depend on the order in which the members are declared: options_ takes over the
// argument, settings_ reads the folder from options_, and materials_ is given settings_. Moving
// these members in the header would make one of them use another before it is built.
MainWindow::MainWindow(MainWindowOptions options)
    : options_(std::move(options)),
      settings_(SettingsFile::InFolder(options_.ProgramFolder)),
      materials_(settings_) {
    app_.ProgramFolder = options_.ProgramFolder;
    app_.CurrentProject.Links = PieceLinks::Around;  // the window's first project is a new one
    if (options_.Person) {
        person_ = options_.Person;
        // An operator handed in from outside is not owned here. If it is a QtOperator it still
        // needs this window as its parent and a pointer to its texts; other kinds are used as they
        // come.
        if (auto* widgets = dynamic_cast<QtOperator*>(person_)) widgets->Bind(this, &texts_);
    } else {
        ownOperator_ = std::make_unique<QtOperator>(this, &texts_);
        person_ = ownOperator_.get();
    }
    setWindowTitle("Plenzor Software");
    resize(1024, 720);
    BuildControls();

    // The connections look their widgets up by name, so they must follow BuildControls.
    connect(tabs_, &QTabWidget::currentChanged, this, &MainWindow::OnTabChanged);
    connect(this, &MainWindow::MachineChosen, this, [this] {
        if (machine_) ShowBlockLimits();
    });
    connect(Control<QSlider>("hscChauffeDecoupe"), &QSlider::valueChanged, this, &MainWindow::ApplyCutHeat);
    connect(Control<QSlider>("hscVitesseBDD"), &QSlider::valueChanged, this, &MainWindow::ApplySpeedSlider);
    // activated fires when the person picks an entry, not when code changes the index, so
    // refilling the list inside the handler does not call it again.
    connect(Control<QComboBox>("comboMatieres"), &QComboBox::activated, this, [this](int index) {
        ShowOutcome(materials_.ApplyListedMaterial(index, app_));
        FillMaterialList();
    });
    screenSaverTimer_ = new QTimer(this);
    screenSaverTimer_->setInterval(30000);
    connect(screenSaverTimer_, &QTimer::timeout, this, [] { KeepScreenSaverActive(); });
    CreateParts();
}

MainWindow::~MainWindow() = default;

bool MainWindow::Startup() {
    const StartupChoices choices = ReadStartupChoices(settings_, options_.ProgramFolder, options_.SystemLanguage);
    app_.OperatingMode = choices.Mode;
    LayoutControls();
    ApplyModeLayout(app_.OperatingMode);
    app_.LanguageName = choices.Language;
    // First of two loads: no machine is open yet, so the figures in the texts hold just the
    // machine type's name. The welcome window needs the language already.
    LoadLanguageTexts();
    ApplyLanguage();
    WelcomeChoice choice;
    const std::optional<MachineChoice> kept = KeptMachineChoice(settings_);
    if (kept) {
        choice.MachineTypeName = kept->MachineTypeName;
        choice.Kind = kept->Kind;
        choice.GcodeMachine = kept->GcodeMachine;
    } else {
        WelcomeHooks hooks;
        // Applies the language at once and returns the rebuilt texts, so that the welcome window
        // can show itself in the language just picked.
        hooks.LanguageChosen = [this](const std::string& code) {
            ChooseLanguage(code);
            return texts_;
        };
        hooks.DefineGcodeMachine = [this](QWidget* parent) {
            GcodeMachineDialog dialog(*this, parent);
            dialog.exec();
            return dialog.SavedName();
        };
        choice = options_.ChooseMachine ? options_.ChooseMachine(this)
                                        : AskMachine(this, texts_, app_.LanguageName, std::move(hooks));
        if (choice.Closed) {
            // Nothing chosen, nothing written: the program ends as if never started.
            closedAtWelcome_ = true;
            return false;
        }
        // The hook above may already have switched to this language; the comparison avoids
        // applying and storing it a second time.
        if (!choice.Language.empty() && choice.Language != app_.LanguageName) ChooseLanguage(choice.Language);
    }
    if (options_.ShowWhenChosen) show();
    BeginRun(app_, settings_, options_.ProgramFolder, options_.StarterLibrary, choice.MachineTypeName, *person_);
    // Once chosen, the machine stays chosen until the person asks again.
    if (!kept) KeepMachineChoice(settings_, {choice.MachineTypeName, choice.Kind, choice.GcodeMachine});
    screenSaverTimer_->start();
    // The clock is kept in a member because OpenMachine receives it by reference and it has to
    // outlive this function.
    if (!options_.Time) ownClock_ = std::make_unique<WallClock>(SimulationSpeedFactor(settings_));
    Clock& clock = options_.Time ? *options_.Time : *ownClock_;
    RunMachine run = OpenMachine(app_, choice.Kind, options_.ProgramFolder, clock, *person_);
    link_ = std::move(run.Link);
    machine_ = std::move(run.Context);
    // The label is looked up in texts_ at each call, so it follows a later change of language.
    machine_->Labels = [this](int n) { return texts_.Labels(n); };
    machine_->Panels.Published = [this] { emit PanelsPublished(); };
    manual_ = std::make_unique<ManualControl>(*machine_, [this](int n) { return texts_.Labels(n); });
    ApplyMachineCaption();
    // Second load, now that machine_ exists: LoadLanguageTexts takes the figures from the
    // machine's real type this time.
    LoadLanguageTexts();
    ApplyLanguage();
    BuildTableDrawing(app_.MachineTypeName, table_);
    DeriveBlockBounds();
    LayoutControls();
    StartEmptyProject(app_, options_.ProgramFolder);
    enlargedView_ = false;
    Control<QAbstractButton>("optOutils", 0)->setChecked(true);
    const StartSliders sliders = StartMaterials(app_, settings_, materials_, *person_);
    FillMaterialList();
    auto* heatSlider = Control<QSlider>("hscChauffeDecoupe");
    heatSlider->setValue(sliders.Heat);
    // Read back from the slider, which clamps to its range, so the state and the control agree.
    // Set here directly because valueChanged stays silent when the slider already held that value.
    app_.CutHeat = static_cast<float>(heatSlider->value());
    for (const char* name : {"hscChauffeStop", "hscChauffeFilManuel", "hscChauffePendantDecoupe"})
        Control<QSlider>(name)->setValue(heatSlider->value());
    for (const char* name : {"lblChauffeDecoupe", "lblChauffeManuel", "lblChauffeStop", "lblChauffePendantDecoupe"})
        Control<QLabel>(name)->setText(FormatPercent(app_.CutHeat));
    Control<QSlider>("hscVitesseBDD")->setValue(sliders.Speed);
    Control<QSlider>("hscVitesseManuel")->setValue(sliders.Speed);
    // Called by hand for the same reason: if the slider did not move, no signal would bring the
    // speed and its label up to date.
    ApplySpeedSlider(sliders.Speed);
    emit ViewsReady();
    const StartupLink detected = DetectInterpolator(*machine_);
    // Must be set before LayoutOnResize, which emits Resized only once start-up has got this far.
    startedUp_ = true;
    LayoutOnResize();
    // The machine and the views exist by now, but StartupFinished is not emitted and the caller is
    // told to end the program.
    if (detected == StartupLink::TooOld) return false;
    emit StartupFinished();
    return true;
}

// Puts the default block of the current machine type into the project and the entry fields. Field
// 0 is the height and field 1 the width. machine_ must be open.
void MainWindow::DeriveBlockBounds() {
    const BlockSize block = DefaultBlockSize(machine_->Type);
    app_.CurrentProject.BlockWidth = block.Width;
    app_.CurrentProject.BlockHeight = block.Height;
    Control<QLineEdit>("txtBloc", 0)->setText(QString::number(RoundHalfEven(block.Height)));
    Control<QLineEdit>("txtBloc", 1)->setText(QString::number(RoundHalfEven(block.Width)));
    ShowBlockLimits();
}

// The largest block the chosen machine takes.
void MainWindow::ShowBlockLimits() {
    // The height loses one margin and the width two. With a travel of 800 mm in X, 400 mm in Y and
    // a margin of 10 mm, the labels read < 390 mm and < 780 mm.
    const TravelZone zone = machine_->Machine().Travel();
    Control<QLabel>("lblBlocMaxi", 0)->setText(QString("< %1 mm").arg(RoundHalfEven(zone.TravelY - zone.TravelMargin)));
    Control<QLabel>("lblBlocMaxi", 1)->setText(
        QString("< %1 mm").arg(RoundHalfEven(zone.TravelX - 2 * zone.TravelMargin)));
}


// Expects app_.MachineTypeName and the machine to hold the new type already. The signal comes
// last, so that listeners find the new block and drawing in place.
void MainWindow::MachineTypeApplied() {
    DeriveBlockBounds();
    BuildTableDrawing(app_.MachineTypeName, table_);
    ApplyMachineCaption();
    emit MachineTypeChanged();
}

void MainWindow::ReloadMaterials() {
    ShowOutcome(materials_.LoadMaterials(app_));
    FillMaterialList();
}

bool MainWindow::RunsSimulated() const {
    // A chosen G-code machine answers for itself; otherwise the presence of the simulated
    // interpolator decides. Before the machine is open the second test applies.
    if (machine_ && machine_->ChosenGcodeMachine()) return machine_->Machine().Capabilities().Simulated;
    return link_.Simulator != nullptr;
}

void MainWindow::ApplyMachineCaption() {
    QString caption = "Plenzor Software";
    if (RunsSimulated()) caption += QString::fromUtf8(SimulationCaptionSuffix);
    setWindowTitle(caption);
}

void MainWindow::LoadLanguageTexts() {
    LanguageLoadResult loaded = LoadLanguage(app_.LanguageName);
    if (!loaded.Set) {
        // The fallback changes the texts, not app_.LanguageName, which keeps the language that was
        // asked for. If this load fails too, texts_ stays as it was.
        loaded = LoadLanguage("francais");
        if (!loaded.Set) return;  // the embedded sets always load; nothing better to do
    }
    MachineFigures figures;
    figures.MachineTypeName = app_.MachineTypeName;
    if (machine_) figures = FiguresOf(app_.MachineTypeName, machine_->Type);
    texts_ = BuildLanguageTexts(*loaded.Set, figures, QLocale().decimalPoint().toStdString());
}

void MainWindow::ApplyLanguage() {
    InstallQtTranslations(app_.LanguageName);
    ApplyControlTexts(this, "frmPlenzor", texts_);
    Control<QAbstractButton>("cmdLangue")->setIcon(QIcon(QString(":/flags/%1.svg").arg(Qs(texts_.Flag))));
    auto* materials = Control<QComboBox>("comboMatieres");
    const std::vector<std::string>& entries = materials_.ListEntries();
    // Rewrites the captions in place, which keeps the selection. Both bounds are needed because
    // the list may not have been filled from the database yet.
    for (int k = 0; k < materials->count() && k < static_cast<int>(entries.size()); ++k)
        materials->setItemText(k, MaterialCaption(texts_, entries[static_cast<size_t>(k)]));
    emit LanguageApplied();
}

void MainWindow::ReloadLanguage() {
    LoadLanguageTexts();
    ApplyLanguage();
}

void MainWindow::ChooseLanguage(const std::string& code) {
    // The name has to change before the reload, which reads it from app_.
    app_.LanguageName = code;
    ReloadLanguage();
    settings_.WriteSetting(Ini::ParametersSection, Ini::LanguageKey, code);
}

void MainWindow::ApplyMode() {
    ApplyModeLayout(app_.OperatingMode);
    emit ModeApplied();
}

void MainWindow::SetEnlargedView(bool enlarged) {
    enlargedView_ = enlarged;
    LayoutOnResize();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Overlays are placed from here because the left panel can change size without the window
    // doing so. The event is then passed on as usual.
    if (watched == leftPanel_ && event->type() == QEvent::Resize) PlaceOverlays();
    return QWidget::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        emit StopKeyPressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutOnResize();
}

void MainWindow::LayoutOnResize() {
    // A minimised window keeps its last layout.
    if (isMinimized()) return;
    // The preview takes half of the height above the entry strip, or a fixed
    // height on a tall window; the enlarged view gives it all to the project view.
    const int h = height();
    const int strip = entryStrip_->height();
    // Below 305 the height is computed as if it were 305, and from 674 on the preview stays at
    // 321. In between it is half of what the strip leaves: a height of 600 with a strip of 40
    // gives (600 - 40 - 3) / 2 = 278.
    int previewHeight = h < 305 ? (305 - strip - 3) / 2 : (h < 674 ? (h - strip - 3) / 2 : 321);
    preview_->parentWidget()->setVisible(true);
    if (enlargedView_) previewHeight = 0;
    preview_->setVisible(previewHeight > 0);
    // The enlarged view hides the preview, yet its fixed height is kept at 1 or more.
    preview_->setFixedHeight(std::max(previewHeight, 1));
    if (startedUp_) emit Resized();
}

void MainWindow::OnTabChanged(int index) {
    // Index 1 is the cut tab with its own view; any other tab shows the first view. Going back to
    // tab 0 also selects the first tool again.
    views_->setCurrentIndex(index == 1 ? 1 : 0);
    Control<QWidget>("cmdSimulation")->setVisible(index == 1);
    Control<QWidget>("chkZoomDecoupe")->setVisible(index == 1);
    if (index == 0) Control<QAbstractButton>("optOutils", 0)->setChecked(true);
}

void MainWindow::FillMaterialList() {
    auto* combo = Control<QComboBox>("comboMatieres");
    // Without the blockers, refilling the list and setting the heat slider would send signals as
    // if the person had made the change, and ApplyCutHeat would run in the middle of the refill.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const std::string& entry : materials_.ListEntries()) combo->addItem(MaterialCaption(texts_, entry));
    combo->setCurrentIndex(materials_.SelectedIndex());
    const QSignalBlocker blockHeat(Control<QSlider>("hscChauffeDecoupe"));
    Control<QSlider>("hscChauffeDecoupe")->setValue(materials_.HeatSlider());
    Control<QLabel>("lblChauffeDecoupe")->setText(FormatPercent(app_.CutHeat));
    // This slider is not blocked: if its value changes, ApplySpeedSlider runs and updates the
    // cutting speed and its label.
    Control<QSlider>("hscVitesseBDD")->setValue(materials_.SpeedSlider());
    Control<QSlider>("hscVitesseManuel")->setValue(materials_.SpeedSlider());
    Control<QLineEdit>("txtSaignee")->setText(Qs(KerfText(app_.CutKerf, QLocale().decimalPoint().at(0).toLatin1())));
}

void MainWindow::ShowOutcome(const MaterialOutcome& outcome) { ShowMaterialOutcome(outcome, *person_); }

void MainWindow::ApplyCutHeat(int sliderValue) {
    // Shows the slider's position at once, even when the database does not take the change and the
    // function returns on the next line. When it does, the label is written again from
    // app_.CutHeat.
    Control<QLabel>("lblChauffeDecoupe")->setText(QString::number(sliderValue) + " %");
    if (!materials_.HeatSliderChanged(sliderValue, cutView_->isVisible(), app_)) return;
    for (const char* name : {"hscChauffeStop", "hscChauffeFilManuel", "hscChauffePendantDecoupe"})
        Control<QSlider>(name)->setValue(sliderValue);
    Control<QLabel>("lblChauffeDecoupe")->setText(FormatPercent(app_.CutHeat));
}

void MainWindow::ApplySpeedSlider(int sliderValue) {
    materials_.SpeedSliderChanged(sliderValue, app_);
    Control<QSlider>("hscVitesseManuel")->setValue(sliderValue);
    // Written after the database has handled the change, so the label shows the speed in app_ and
    // not the slider's raw value.
    Control<QLabel>("lblVitesseDecoupe")->setText(FormatSpeed(app_.CutSpeed));
}

void MainWindow::ProcedureEnded() {
    // Does nothing unless a close is waiting and the machine is at rest, so handlers can call it
    // each time they return.
    if (!closeWhenIdle_ || (machine_ && machine_->Gate.Running())) return;
    closeWhenIdle_ = false;
    closeConfirmed_ = true;
    // Posted to the event loop instead of called directly, so the handler that reported the end
    // can return before the window closes.
    QTimer::singleShot(0, this, [this] { close(); });
}

bool MainWindow::RunCloseSequence() {
    // The confirmation is used up here. If this close is then abandoned, the next one starts
    // without it.
    const bool confirmed = closeConfirmed_;
    closeConfirmed_ = false;
    // A G-code machine is real unless it is the simulator or its port is
    // closed; the built-in model is real unless simulated.
    bool simulated = link_.Simulator != nullptr;
    if (machine_ && machine_->ChosenGcodeMachine())
        simulated = machine_->Machine().Capabilities().Simulated || !machine_->Machine().Connected();
    // The editor can be null; then nothing counts as unsaved and no save action is offered.
    EditorPart* editor = Editor();
    CloseContext close{app_, settings_, materials_, *person_, machine_.get(), manual_.get(), simulated, confirmed};
    close.Unsaved = editor && editor->Model().HasUnsavedChanges();
    if (editor) close.Save = [editor] { return editor->SaveProjectForClose(); };
    // The plz:: prefix is needed: without it the name would mean this member function and not the
    // free one.
    return plz::RunCloseSequence(std::move(close));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // closeAllWindows below can send a close to this window again; the flag lets it through
    // without running the sequence twice.
    if (closing_) {
        event->accept();
        return;
    }
    if (machine_ && machine_->Gate.Running()) {
        // The close arrives while a procedure polls the machine: it is asked
        // to stop, and the window closes once the machine rests.
        event->ignore();
        // A close is already waiting, so a second click on the close button does not ask the
        // question again.
        if (closeWhenIdle_) return;
        if (person_->ShowMessage(Msg::CloseDuringProcedure, MessageIcon::Warning, MessageButtons::YesNo) !=
            MessageAnswer::Yes)
            return;
        // Set before the stop request, so that ProcedureEnded finds the waiting close when the
        // procedure returns. Any answer but Yes leaves the procedure running and the window open.
        closeWhenIdle_ = true;
        machine_->Gate.RequestStop(StopReason::Closing);
        return;
    }
    if (!RunCloseSequence()) {
        event->ignore();
        return;
    }
    closing_ = true;
    event->accept();
    QApplication::closeAllWindows();
}

} // namespace plz::ui
