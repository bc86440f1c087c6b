/*
 * Builds the dialog's controls in code, fills their texts by object name and shows the operating
 * mode in force. The mode radio buttons only hold a choice; Validate copies it to the application
 * state and the settings file, and refreshes the main window if the mode differs from the one at
 * opening. The buttons for machine types, G-code machines and choosing again act at once, without
 * waiting for OK. Texts are applied again whenever the main window announces a language change.
 */
#include "ui/AboutDialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QSlider>
#include <QVBoxLayout>

#include "core/Messages.h"
#include "i18n/LanguageFile.h"
#include "program/StartAndClose.h"
#include "settings/SettingsKeys.h"
#include "ui/ApplyTexts.h"
#include "ui/Fonts.h"
#include "ui/GcodeCutPart.h"
#include "ui/MachineTypeDialog.h"
#include "ui/MainWindow.h"
#include "ui/Widgets.h"

namespace plz::ui {

const char* const ExpertModeWarning =
    "Attention, le mode Expert permet de faire varier la vitesse.\r\n"
    "Vos paramètres de chauffe devrot être ajustés en conséquence.\r\n"
    "Ce mode n'est pas destiné aux débutants.\r\n"
    "En choisissant ce mode vous déclarez êtes suffisamment compétent\r\n"
    "pour vous en servir sans dommage pour la machine de découpe.";

namespace {

// These words are stored under the mode key and compared as text elsewhere, so they must not be
// translated.
constexpr const char* Normal = "Normal";
constexpr const char* Expert = "Expert";

} // namespace

AboutDialog::AboutDialog(MainWindow& window)
    : QDialog(&window, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), window_(window) {
    setObjectName("frmAboutAndSettings");
    setFont(PlainFont());
    auto* column = new QVBoxLayout(this);
    // Keeps the dialog at its layout's size hint, so it grows or shrinks with its captions when
    // the language changes.
    column->setSizeConstraint(QLayout::SetFixedSize);
    auto* frames = new QHBoxLayout;
    column->addLayout(frames);

    // Controls created with an empty caption get their text from ApplyTexts, which finds them by
    // object name; renaming one here cuts it off from the language files.
    auto* about = Frame(this, "frmAPropos", {});
    auto* aboutColumn = new QVBoxLayout(about);
    auto* title = Label(about, "lblTitle");
    title->setWordWrap(false);
    aboutColumn->addWidget(title);
    auto* version = Label(about, "lblVersion");
    version->setWordWrap(false);
    aboutColumn->addWidget(version);
    auto* figures = Label(about, "lblParametres");
    figures->setWordWrap(false);
    aboutColumn->addWidget(figures);
    auto* credits = Label(about, "lblTraduction");
    credits->setWordWrap(false);
    aboutColumn->addWidget(credits);
    aboutColumn->addStretch();
    frames->addWidget(about);

    auto* settings = Frame(this, "frmParametres", {});
    auto* settingsColumn = new QVBoxLayout(settings);
    auto* mode = Frame(settings, "frmModeExpert", {});
    auto* modeColumn = new QVBoxLayout(mode);
    modeSwitch_ = Check(mode, "chkActiverLeChangementDeMode");
    modeColumn->addWidget(modeSwitch_);
    auto* modes = new QButtonGroup(mode);
    modes->setObjectName("optNormalExpert");
    // Index 0 is Normal and index 1 is Expert, both in the array and as button ids. Validate and
    // the connection to ExpertChosen rely on this order.
    for (int k = 0; k < 2; ++k) {
        modes_[k] = Option(mode, ArrayName("optNormalExpert", k), {}, modes, k);
        modeColumn->addWidget(modes_[k]);
    }
    settingsColumn->addWidget(mode);
    machineTypes_ = Button(settings, "cmdParametresMachine", {});
    settingsColumn->addWidget(machineTypes_);
    auto* gcodeMachines = Button(settings, "cmdMachinesGCodeReglages", {});
    settingsColumn->addWidget(gcodeMachines);
    auto* chooseAgain = Button(settings, "cmdChoisirMachine", {});
    settingsColumn->addWidget(chooseAgain);
    settingsColumn->addStretch();
    frames->addWidget(settings);

    ok_ = Button(this, "cmdOK", "OK");
    ok_->setDefault(true);
    ok_->setMinimumWidth(90);
    column->addWidget(ok_, 0, Qt::AlignRight);

    // Must come after the widgets are created: ApplyTexts uses machineTypes_ and the figures label
    // without testing them for null.
    ApplyTexts();
    connect(&window_, &MainWindow::LanguageApplied, this, &AboutDialog::ApplyTexts);
    connect(modeSwitch_, &QCheckBox::clicked, this, &AboutDialog::ModeSwitchClicked);
    connect(modes_[1], &QRadioButton::clicked, this, &AboutDialog::ExpertChosen);
    connect(machineTypes_, &QPushButton::clicked, this, &AboutDialog::ShowMachineTypes);
    connect(gcodeMachines, &QPushButton::clicked, this, [this] {
        // The G-code part is looked up at the click, and the button does nothing when there is
        // none.
        if (auto* gcode = window_.findChild<GcodeCutPart*>("GcodeCutPart")) gcode->OpenMachinesDialog();
    });
    connect(chooseAgain, &QPushButton::clicked, this, &AboutDialog::ChooseMachineAgain);
    connect(ok_, &QPushButton::clicked, this, &AboutDialog::Validate);

    // Opening: the controls show the mode in force.
    modeAtOpening_ = window_.App().OperatingMode;
    ready_ = false;
    // Any mode text other than "Expert", an empty one included, shows as Normal.
    const bool expert = modeAtOpening_ == Expert;
    modes_[expert ? 1 : 0]->setChecked(true);
    // In Normal mode both options start disabled; ticking the switch is what opens the choice.
    for (QRadioButton* option : modes_) option->setEnabled(expert);
    modeSwitch_->setChecked(expert);
    ready_ = true;
}

void AboutDialog::ApplyTexts() {
    const LanguageSet& texts = window_.Texts();
    // Runs first, because the G-code case below replaces the figures label that this call may have
    // filled.
    ApplyControlTexts(this, objectName(), texts);
    // With a G-code machine chosen, the figures are its travel alone: the
    // home offsets in microsteps are the built-in machine types' own.
    if (window_.HasMachine())
        if (const std::optional<GcodeMachine>& gcode = window_.Machine().ChosenGcodeMachine()) {
            // The language file is read again to get a figures text that can be filled with this
            // machine's travel. If the file or the text is not found, the label keeps what it
            // already shows.
            const LanguageLoadResult raw = LoadLanguage(window_.App().LanguageName);
            if (const std::string* figures = raw.Set ? raw.Set->Controls.Find("lblParametres.text") : nullptr) {
                MachineFigures travel;
                travel.TravelX = gcode->TravelX;
                travel.TravelY = gcode->TravelY;
                // Keeps what precedes the first line break. Without a break, find gives npos and
                // substr keeps the whole text.
                const std::string firstLine = figures->substr(0, figures->find("\r\n"));
                findChild<QLabel*>("lblParametres")
                    ->setText(Qs(FillTemplate(firstLine, travel, QLocale().decimalPoint().toStdString(),
                                              CurrentProgramVersion())));
            }
        }
    // The way to the machine-type dialog is captioned with that dialog's title.
    const std::string* caption = texts.Controls.Find("frmParametres.windowTitle");
    machineTypes_->setText((caption ? Qs(*caption) : QString::fromUtf8("Paramètres de la machine")) + "...");
}

void AboutDialog::ModeSwitchClicked(bool checked) {
    if (!ready_) return;
    // Only locks or unlocks the two options; the one selected stays selected, and Validate reads
    // the options, not this switch.
    for (QRadioButton* option : modes_) option->setEnabled(checked);
}

void AboutDialog::ExpertChosen() {
    if (!ready_) return;
    window_.Person().ShowText(ExpertModeWarning, MessageIcon::None, "Plenzor Software");
}

// The new mode is set before the material is picked, so handlers that run during the pick already
// see it. The stored mode is written on each OK, but the layout and material list are refreshed
// only when the mode changed.
void AboutDialog::Validate() {
    AppState& app = window_.App();
    app.OperatingMode = modes_[1]->isChecked() ? Expert : Normal;
    // The first material of the list becomes the one in use, as if picked by hand.
    if (auto* materials = window_.findChild<QComboBox*>("comboMatieres"); materials && materials->count() > 0) {
        materials->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so it
        // is emitted by hand.
        emit materials->activated(0);
    }
    if (app.OperatingMode == Normal) {
        // Normal mode cuts at 4.0 mm/s.
        for (const char* name : {"hscVitesseBDD", "hscVitesseManuel"})
            if (auto* slider = window_.findChild<QSlider*>(name)) slider->setValue(40);
    }
    window_.Settings().WriteSetting(Ini::ProgramSection, Ini::ModeKey, app.OperatingMode);
    if (app.OperatingMode != modeAtOpening_) {
        window_.ApplyMode();
        window_.ReloadMaterials();
    }
    accept();
}

void AboutDialog::ShowMachineTypes() {
    MachineTypeDialog machineTypes(window_, this);
    // exec returns only when the inner dialog closes, so the local object lives long enough; this
    // dialog stays open beneath it.
    machineTypes.exec();
}

void AboutDialog::ChooseMachineAgain() {
    // The choice is cleared in the settings first, and the person is told about the next start
    // only if that worked. This dialog stays open either way.
    if (!ForgetMachineChoice(window_.Settings())) {
        window_.Person().ShowMessage(Msg::SettingsNotWritten, MessageIcon::Error);
        return;
    }
    window_.Person().ShowText(NamedText(window_.Texts(), "chooseMachineAgain.text"), MessageIcon::Information,
                              NamedText(window_.Texts(), "chooseMachineAgain.title"));
}

void AboutDialog::keyPressEvent(QKeyEvent* event) {
    // OK is the cancel button as well: Escape validates.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Without this, QDialog would answer Escape with reject and drop the chosen mode. Going
        // through the button takes the same path as a mouse click.
        ok_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace plz::ui
