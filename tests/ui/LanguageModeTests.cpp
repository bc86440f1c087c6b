// The language sets in the windows, the About box with the operating mode, the
// machine-type dialog and the arrangement of the controls by mode.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <map>

#include <QTreeWidget>
#include "core/Labels.h"
#include "GuiTestSupport.h"
#include "core/Messages.h"
#include "i18n/LanguageFile.h"
#include "machine/sim/SimulatedInterpolator.h"
#include "ui/AboutDialog.h"
#include "ui/ApplyTexts.h"
#include "ui/LanguageDialog.h"
#include "ui/MachineTypeDialog.h"
#include "ui/PanelDialog.h"
#include "ui/PanelView3D.h"
#include "ui/WelcomeWindow.h"

namespace plz {
namespace {

using test::GuiFixture;

// Drives a real main window, opened on a simulated machine in a temporary program folder, to check
// its texts, operating modes and layout. A typical test writes the settings file first, because
// the window takes its language, mode and materials from it when it opens. It then clicks controls
// found by object name and compares three places: the controls, the window's application state and
// the settings file. The last part measures widget geometry instead, so it lets Qt process its
// events before reading a position. The expected texts are partly literals and partly read from
// the same language sets that the program loads.
QString U(const char* text) { return QString::fromUtf8(text); }

// A program folder with its library and a settings file holding these lines.
void PrepareFolder(GuiFixture& gui, const std::string& settings) {
    // The library folder must exist before the window opens: one test expects the tree to show
    // this sub-folder under a translated name while the folder on disk keeps its own.
    std::filesystem::create_directories(gui.folder.Path() + "/Bibliotheque/Mes Decoupes");
    // The caller's lines come last, so further sections such as more materials can follow. The
    // default material, 65 % heat at 4.0 mm/s, is the one in use unless a test selects another.
    gui.folder.WriteSettings("[BDDMatieres]\r\nMatiereUtilisee=Reglage par defaut\r\n"
                     "[Matiere_Reglage par defaut]\r\nChauffeDecoupe=65\r\nVitesseDecoupe=4.0\r\n" +
                         settings);
}

// Both sections end with a line break, so a caller can append another section directly, as the
// material tests do.
std::string ModeAndLanguage(const std::string& mode, const std::string& language) {
    return "[Logiciel]\r\nMode=" + mode + "\r\n[Parametres]\r\nLangue=" + language + "\r\n";
}

// Chooses a language the way a person does: the dialog, an option, OK.
void ChooseLanguage(ui::MainWindow& window, int option) {
    // The dialog is never shown or executed: click() emits its signals synchronously even on a
    // hidden button, so the new language is in force when this function returns. The option number
    // is the suffix of the button's object name.
    ui::LanguageDialog dialog(window);
    dialog.findChild<QAbstractButton*>(QString("optLangue_%1").arg(option))->click();
    dialog.findChild<QAbstractButton*>("cmdValiderLangue")->click();
}

// QIcon offers no comparison, so an icon is rendered to an image and compared by its pixels. This
// and ButtonPicture ask for the same 24 by 16 size, since images of different sizes would never be
// equal.
QImage FlagPicture(const QString& flag) { return QIcon(":/flags/" + flag + ".svg").pixmap(24, 16).toImage(); }
QImage ButtonPicture(QAbstractButton* button) { return button->icon().pixmap(24, 16).toImage(); }

// Every caption, title and tooltip of a window by control name.
std::map<QString, QString> WindowTexts(QWidget* root) {
    // The map is sorted by key, so two snapshots of the same window can be walked together and a
    // list of differences comes out in a fixed order.
    std::map<QString, QString> texts;
    texts["windowTitle"] = root->windowTitle();
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        // Qt's own helper widgets and plain containers may have no name; without this they would
        // all share one key and overwrite each other.
        if (name.isEmpty()) continue;
        texts[name + ".toolTip"] = w->toolTip();
        if (auto* label = qobject_cast<QLabel*>(w)) texts[name + ".text"] = label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) texts[name + ".text"] = button->text();
        if (auto* frame = qobject_cast<QGroupBox*>(w)) texts[name + ".title"] = frame->title();
        // Tab captions belong to the tab widget and not to the pages, so each gets a key with its
        // index, for example SSTab1.tab0.
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int k = 0; k < tabs->count(); ++k) texts[name + ".tab" + QString::number(k)] = tabs->tabText(k);
    }
    return texts;
}

// One language with the texts expected in it. They are written out here as literals, so an error
// in a language set can't confirm itself, as it could where a test reads its expectation from that
// set.
struct LanguageCase {
    const char* code;
    int option;
    const char* flag;
    const char* creationTab;
    const char* cutTab;
    const char* wireDriver;       // lblPiloterLeFil
    const char* cancelOrQuit;     // frameAnnulationFil
    const char* machineDialog;    // the machine-type dialog's caption
    const char* labelWireMoving;  // label text 18
};

// The option is the number in the language dialog's button names and the code is what the settings
// file stores. Comparisons are exact, so the leading and trailing spaces in the wire driver
// captions count.
const LanguageCase Languages[] = {
    {"francais", 0, "fr", "Création", "Découpe", " Piloter le fil ", "Annuler / Quitter", "Paramètres de la machine",
     "LE FIL SE DEPLACE"},
    {"USA", 1, "us", "Creation", "Cut", " Wire driver ", "Cancel / End Session", "Machine parameters",
     "THE WIRE IS MOVING"},
    {"english", 2, "gb", "Creation", "Cut", " Wire driver ", "Cancel / End Session", "Machine parameters",
     "THE WIRE IS MOVING"},
    {"deutsch", 3, "de", "Entwurf", "Schneiden", " Draht steuerung ", "Stornieren / Verlassen",
     "Maschinenparameter", "Der Draht bewehgt sich"},
    {"espanol", 4, "es", "Creación", "Recorte", " Conducir el hilo ", "Cancelar / Salir",
     "Parámetros de la máquina", "EL HILO SE DESPLAZA"},
};

// One window lives through all the languages, so every step after the first is a real switch and a
// text left over from the previous language would show up.
TEST(LanguageChoice, EachLanguageReachesEveryWindowAndIsStored) {
    GuiFixture gui;
    PrepareFolder(gui, ModeAndLanguage("Normal", "francais"));
    ui::MainWindow& window = gui.Open();
    for (const LanguageCase& c : Languages) {
        SCOPED_TRACE(c.code);
        ChooseLanguage(window, c.option);
        // The set is loaded a second time, independently of the window, to serve as the
        // expectation. The assertion must come before the lambda below, which reads from the set
        // without testing that it is there.
        const LanguageLoadResult set = LoadLanguage(c.code);
        ASSERT_TRUE(set.Set);
        // The result of the lookup is dereferenced at once, so a key used with this lambda has to
        // exist in all five language sets.
        auto text = [&](const char* key) { return ui::Qs(*set.Set->Controls.Find(key)); };

        EXPECT_EQ(window.App().LanguageName, c.code);
        // The choice must reach the settings file at once, not only when the window closes.
        EXPECT_EQ(window.Settings().ReadSetting("Parametres", "Langue", ""), c.code);
        EXPECT_EQ(ButtonPicture(gui.Find<QAbstractButton>("cmdLangue")), FlagPicture(c.flag));

        auto* tabs = gui.Find<QTabWidget>("SSTab1");
        EXPECT_EQ(tabs->tabText(0), U(c.creationTab));
        EXPECT_EQ(tabs->tabText(1), U(c.cutTab));
        EXPECT_EQ(gui.Find<QLabel>("lblPiloterLeFil")->text(), U(c.wireDriver));
        EXPECT_EQ(gui.Find<QGroupBox>("frameAnnulationFil")->title(), U(c.cancelOrQuit));
        for (const char* control : {"cmdSTOP", "cmdSettings", "cmdLangue", "chkZoomProjet", "optOutils_6",
                                    "cmdGestionMatiere_2", "optHomeX"})
            EXPECT_EQ(gui.Find<QWidget>(control)->toolTip(), text((std::string(control) + ".toolTip").c_str()))
                << control;
        EXPECT_EQ(window.Texts().Labels(18), c.labelWireMoving);
        // The block's sides are named in the language too (the width is no "L" in English).
        for (const char* side : {"lblCoteBloc_0", "lblCoteBloc_1"})
            EXPECT_EQ(gui.Find<QLabel>(side)->text(), text((std::string(side) + ".text").c_str())) << side;
        // The Expert offset frame is titled in the language; its options read their offsets.
        EXPECT_EQ(gui.Find<QGroupBox>("frmDecalageExpert")->title(), text("frmDecalageExpert.title"));
        EXPECT_EQ(gui.Find<QAbstractButton>("optDecalageExpert_7")->text(), "+0.55");
        // The tooltip gives the offset together with a width twice as large: 1.1 / 2 = 0.55. Both
        // texts are plain literals inside the language loop, so they must be the same in every
        // language.
        EXPECT_EQ(gui.Find<QAbstractButton>("optDecalageExpert_7")->toolTip(), "+0.55mm (S=1.1mm)");

        // The dialogs below are built after the switch and never shown; their texts must be
        // complete once the constructor has run.
        ui::AboutDialog about(window);
        EXPECT_EQ(about.windowTitle(), text("frmAboutAndSettings.windowTitle"));
        EXPECT_EQ(about.findChild<QGroupBox*>("frmModeExpert")->title(), text("frmModeExpert.title"));
        EXPECT_EQ(about.findChild<QGroupBox*>("frmParametres")->title(), text("frmParametres.title"));
        EXPECT_EQ(about.findChild<QAbstractButton*>("optNormalExpert_1")->text(), text("optNormalExpert_1.text"));
        // The title carries the machine's name, here the fixture's default model, and is the same
        // in all languages.
        EXPECT_EQ(about.findChild<QLabel*>("lblTitle")->text(), "Plenzor_v1.2 Software");
        // Only the beginning is compared, so the button may add something after the caption of the
        // dialog it opens.
        EXPECT_TRUE(about.findChild<QAbstractButton*>("cmdParametresMachine")->text().startsWith(U(c.machineDialog)));

        ui::MachineTypeDialog machine(window, &about);
        EXPECT_EQ(machine.windowTitle(), U(c.machineDialog));

        ui::LanguageDialog languages(window);
        // This caption stays French whatever language is chosen, unlike the other windows checked
        // here.
        EXPECT_EQ(languages.windowTitle(), "Choix de la langue");
        EXPECT_TRUE(languages.findChild<QAbstractButton*>(QString("optLangue_%1").arg(c.option))->isChecked());

        ui::WelcomeWindow welcome(&window, window.Texts());
        EXPECT_EQ(welcome.findChild<QLabel*>("lblCliquez")->text(), text("lblCliquez.text"));
    }
}

TEST(LanguageChoice, UsThenUkChangesOnlyTheFlagAndTheProfileColourTooltip) {
    GuiFixture gui;
    PrepareFolder(gui, ModeAndLanguage("Normal", "USA"));
    ui::MainWindow& window = gui.Open();
    // Taken before the switch; the flag is a picture and doesn't appear in these texts, so it is
    // compared separately at the end.
    const auto before = WindowTexts(&window);
    EXPECT_EQ(gui.Find<QWidget>("chkCouleurProfils")->toolTip(), "Alternate profile colors");
    ChooseLanguage(window, 2);
    const auto after = WindowTexts(&window);
    // Equal sizes are needed before the loop, because after.at() throws for a key that is missing
    // in the second snapshot.
    ASSERT_EQ(before.size(), after.size());
    // Filled in the key order of the map, so the expected list has to be alphabetical too: the chk
    // name stands before the cmd name.
    std::vector<QString> changed;
    for (const auto& [key, text] : before)
        if (after.at(key) != text) changed.push_back(key);
    // The vectorisation's tip is spelled in each English too.
    EXPECT_EQ(changed, (std::vector<QString>{"chkCouleurProfils.toolTip", "cmdImporterImage.toolTip"}));
    EXPECT_EQ(after.at("chkCouleurProfils.toolTip"), "Alternate profile colours");
    EXPECT_EQ(ButtonPicture(gui.Find<QAbstractButton>("cmdLangue")), FlagPicture("gb"));
}

// An unknown code in the settings file is no error: the text set, the flag and the option
// preselected in the dialog must all agree on French, so that the person sees one consistent
// language.
TEST(LanguageChoice, UnknownCodeGivesFrenchAndTheDialogOffersFrench) {
    GuiFixture gui;
    PrepareFolder(gui, ModeAndLanguage("Normal", "klingon"));
    ui::MainWindow& window = gui.Open();
    EXPECT_EQ(window.Texts().Code, "francais");
    EXPECT_EQ(gui.Find<QTabWidget>("SSTab1")->tabText(1), U("Découpe"));
    EXPECT_EQ(ButtonPicture(gui.Find<QAbstractButton>("cmdLangue")), FlagPicture("fr"));
    ui::LanguageDialog languages(window);
    EXPECT_TRUE(languages.findChild<QAbstractButton*>("optLangue_0")->isChecked());
}

// Opens a modal window by a click and hands it to check before closing it.
template <class Check>
void WithModalWindowOf(QAbstractButton* button, Check check) {
    bool seen = false;
    // The timer has to be set before the click, because click() doesn't return while the modal
    // window runs its own event loop. That inner loop fires the timer, and the local variables
    // captured by reference still exist then.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        seen = true;
        check(modal);
        // Ends the modal window's event loop; without it the click below would wait forever.
        modal->close();
    });
    button->click();
    // Tells a check that passed from one that never ran, for example because the button opened
    // nothing.
    EXPECT_TRUE(seen);
}

TEST(SettingsButtons, OpenTheAboutBoxAndTheLanguageDialog) {
    GuiFixture gui;
    PrepareFolder(gui, ModeAndLanguage("Normal", "english"));
    gui.Open();
    // The checks run inside the modal loop, while the window is really open, so they cover the
    // connection from the button to the dialog as well as the dialog itself.
    WithModalWindowOf(gui.Find<QAbstractButton>("cmdSettings"), [](QWidget* modal) {
        EXPECT_EQ(modal->objectName(), "frmAboutAndSettings");
        EXPECT_EQ(modal->windowTitle(), "Settings");
    });
    WithModalWindowOf(gui.Find<QAbstractButton>("cmdLangue"), [](QWidget* modal) {
        EXPECT_EQ(modal->objectName(), "frmLangue");
        EXPECT_TRUE(modal->findChild<QAbstractButton*>("optLangue_2")->isChecked());
    });
    // Closing the language dialog by its close box keeps the language.
    EXPECT_EQ(gui.window->App().LanguageName, "english");
}

// --- About box and operating mode ---

struct AboutControls {
    // Looks up the four controls once for a dialog. The pointers belong to the dialog and are
    // valid only as long as it lives; a name that isn't found gives a null pointer.
    explicit AboutControls(ui::AboutDialog& d)
        : modeSwitch(d.findChild<QAbstractButton*>("chkActiverLeChangementDeMode")),
          normal(d.findChild<QAbstractButton*>("optNormalExpert_0")),
          expert(d.findChild<QAbstractButton*>("optNormalExpert_1")),
          ok(d.findChild<QAbstractButton*>("cmdOK")) {}
    // Only greys or frees the two options; it doesn't select a mode by itself.
    QAbstractButton* modeSwitch;
    QAbstractButton* normal;
    QAbstractButton* expert;
    // The mode selected by the options takes effect through this button, not through the options
    // themselves.
    QAbstractButton* ok;
};

TEST(AboutBox, OptionsAreGreyedUntilTheSwitchIsTicked) {
    for (const char* mode : {"Normal", "Expert"}) {
        SCOPED_TRACE(mode);
        GuiFixture gui;
        PrepareFolder(gui, ModeAndLanguage(mode, "francais"));
        gui.Open();
        ui::AboutDialog about(*gui.window);
        AboutControls c(about);
        // All expectations derive from this flag: the switch starts ticked in Expert mode and
        // unticked in Normal mode, and the options are enabled exactly when it is ticked.
        const bool expert = std::string(mode) == "Expert";
        EXPECT_EQ(c.modeSwitch->isChecked(), expert);
        EXPECT_EQ(c.expert->isChecked(), expert);
        EXPECT_EQ(c.normal->isChecked(), !expert);
        EXPECT_EQ(c.normal->isEnabled(), expert);
        EXPECT_EQ(c.expert->isEnabled(), expert);
        // The first click reverses the starting state, the second brings it back. In Expert mode
        // this means enabled, greyed, enabled; in Normal mode greyed, enabled, greyed.
        c.modeSwitch->click();
        EXPECT_EQ(c.normal->isEnabled(), !expert);
        EXPECT_EQ(c.expert->isEnabled(), !expert);
        c.modeSwitch->click();
        EXPECT_EQ(c.normal->isEnabled(), expert);
        EXPECT_EQ(c.expert->isChecked(), expert) << "the switch never changes the selected mode";
        EXPECT_TRUE(gui.person.Shown.empty() || gui.person.Numbers() == std::vector<int>{}) << "nothing asked";
    }
}

// The language is German on purpose: the warning is a fixed French text and must not follow the
// language of the windows.
TEST(AboutBox, ChoosingExpertWarnsEachTimeInFrench) {
    GuiFixture gui;
    PrepareFolder(gui, ModeAndLanguage("Normal", "deutsch"));
    gui.Open();
    // Forgets what was shown so far, so that the count below covers only the clicks of this test.
    gui.person.Shown.clear();
    ui::AboutDialog about(*gui.window);
    AboutControls c(about);
    // Frees the options first; click() on a disabled button does nothing, and no warning would
    // come.
    c.modeSwitch->click();
    c.expert->click();
    c.normal->click();
    c.expert->click();
    // Three clicks on the options give two boxes: each choice of Expert warns, the return to
    // Normal between them doesn't.
    ASSERT_EQ(gui.person.Shown.size(), 2u);
    for (const MessageRequest& box : gui.person.Shown) {
        EXPECT_EQ(box.Number, 0);
        EXPECT_EQ(box.Icon, MessageIcon::None);
        EXPECT_EQ(box.Buttons, MessageButtons::Ok);
        EXPECT_EQ(box.Title, "Plenzor Software");
        EXPECT_EQ(box.Text, ui::ExpertModeWarning);
    }
    // Pins the accented wording and the line breaks around it, which the comparison with the
    // constant itself couldn't do.
    EXPECT_NE(std::string(ui::ExpertModeWarning).find("\r\nCe mode n'est pas destiné aux débutants.\r\n"),
              std::string::npos);
    EXPECT_EQ(gui.window->App().OperatingMode, "Normal") << "nothing changes before OK";
}

// Three materials: two at 4.0 mm/s and one faster, the fast one in use.
const std::string ThreeMaterials =
    "[Matiere_Balsa]\r\nChauffeDecoupe=70\r\nVitesseDecoupe=4.0\r\n"
    "[Matiere_Depron]\r\nChauffeDecoupe=55\r\nVitesseDecoupe=2.5\r\n";

std::vector<std::string> ListedNames(const ui::MainWindow& window) {
    // The names come in the order of the material list, which lets a test compare an entry with
    // the combo box at the same index. The const_cast is there only because the accessor isn't
    // callable on a const window; nothing is changed.
    std::vector<std::string> names;
    for (const Material& m : const_cast<ui::MainWindow&>(window).MaterialsDb().ListedMaterials())
        names.push_back(m.Name);
    return names;
}

TEST(AboutBox, ExpertToNormalResetsBothSpeedsAndKeepsOnlyTheSlowMaterials) {
    GuiFixture gui;
    PrepareFolder(gui, ModeAndLanguage("Expert", "francais") + ThreeMaterials);
    ui::MainWindow& window = gui.Open();
    auto* combo = gui.Find<QComboBox>("comboMatieres");
    // Searches by the beginning, because in Expert mode the entry goes on after the name with the
    // heat and the speed.
    combo->setCurrentIndex(combo->findText("Depron", Qt::MatchStartsWith));
    // setCurrentIndex doesn't emit activated, which Qt keeps for a choice made by the person.
    // Emitting it by hand makes the window react as it would to a real selection.
    emit combo->activated(combo->currentIndex());
    ASSERT_EQ(window.App().CurrentMaterialName, "Depron");
    // The slider counts tenths of a mm/s: the 2.5 of this material gives 25, and the 4.0 expected
    // after the change gives 40. Starting away from 40 makes the reset visible.
    ASSERT_EQ(gui.Find<QSlider>("hscVitesseBDD")->value(), 25);
    ASSERT_EQ(combo->count(), 3);
    ASSERT_FALSE(gui.Find<QWidget>("hscVitesseBDD")->isHidden());

    ui::AboutDialog about(window);
    AboutControls c(about);
    c.normal->click();  // greyed: the switch is ticked in Expert mode already
    c.ok->click();

    EXPECT_EQ(window.App().OperatingMode, "Normal");
    // The mode must be in the file as well as in memory, or the next start would come up in Expert
    // again.
    EXPECT_EQ(window.Settings().ReadSetting("Logiciel", "Mode", ""), "Normal");
    EXPECT_EQ(gui.Find<QSlider>("hscVitesseBDD")->value(), 40);
    EXPECT_EQ(gui.Find<QSlider>("hscVitesseManuel")->value(), 40);
    EXPECT_FLOAT_EQ(window.App().CutSpeed, 4.0f);
    // Of the three materials only the two at 4.0 mm/s remain; Depron, at 2.5, leaves the list
    // although it was the one in use.
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->findText("Depron", Qt::MatchStartsWith), -1);
    EXPECT_EQ(combo->itemText(0).toStdString().find("mm/s"), std::string::npos) << "Normal entries show no speed";
    EXPECT_TRUE(gui.Find<QWidget>("hscVitesseBDD")->isHidden());
    EXPECT_TRUE(gui.Find<QWidget>("hscVitesseManuel")->isHidden());
    // The two offset frames exclude each other: the Expert one goes and the Normal one comes back.
    EXPECT_TRUE(gui.Find<QWidget>("frmDecalageExpert")->isHidden());
    EXPECT_FALSE(gui.Find<QWidget>("frameDecalage")->isHidden());
}

TEST(AboutBox, NormalToExpertShowsEveryMaterialWithItsSpeed) {
    GuiFixture gui;
    PrepareFolder(gui, ModeAndLanguage("Normal", "francais") + ThreeMaterials);
    ui::MainWindow& window = gui.Open();
    // Three materials are in the file but Normal mode lists two, so the later count of three
    // proves that the list was filled again.
    ASSERT_EQ(gui.Find<QComboBox>("comboMatieres")->count(), 2);
    ui::AboutDialog about(window);
    AboutControls c(about);
    // The order matters: in Normal mode the options are greyed until the switch is ticked, and a
    // click on a greyed option would be lost.
    c.modeSwitch->click();
    c.expert->click();
    c.ok->click();
    EXPECT_EQ(window.App().OperatingMode, "Expert");
    EXPECT_EQ(window.Settings().ReadSetting("Logiciel", "Mode", ""), "Expert");
    auto* combo = gui.Find<QComboBox>("comboMatieres");
    EXPECT_EQ(combo->count(), 3);
    EXPECT_TRUE(combo->itemText(0).endsWith("mm/s"));
    EXPECT_FALSE(gui.Find<QWidget>("hscVitesseBDD")->isHidden());
    EXPECT_FALSE(gui.Find<QWidget>("frmDecalageExpert")->isHidden());
    EXPECT_TRUE(gui.Find<QWidget>("frameDecalage")->isHidden());
}

TEST(AboutBox, OkWithoutChangeSelectsTheFirstMaterialButDoesNotReloadTheList) {
    GuiFixture gui;
    PrepareFolder(gui, ModeAndLanguage("Normal", "francais") + ThreeMaterials);
    ui::MainWindow& window = gui.Open();
    auto* combo = gui.Find<QComboBox>("comboMatieres");
    const std::vector<std::string> listed = ListedNames(window);
    ASSERT_EQ(listed.size(), 2u);
    // Selects the second entry, so that the jump back to the first is a change the test can see.
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    ASSERT_EQ(window.App().CurrentMaterialName, listed[1]);
    // A material written behind the window's back shows only when the list is reloaded.
    window.Settings().WriteSetting("Matiere_Pin", "ChauffeDecoupe", "60");
    window.Settings().WriteSetting("Matiere_Pin", "VitesseDecoupe", "4.0");
    // Moves the slider off 40 for the same reason: 40 afterwards can come only from the reset.
    gui.Find<QSlider>("hscVitesseBDD")->setValue(30);

    ui::AboutDialog about(window);
    AboutControls(about).ok->click();
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(window.App().CurrentMaterialName, listed[0]);
    // Going back to the first material is stored too, so the file and the combo box name the same
    // one.
    EXPECT_EQ(window.Settings().ReadSetting("BDDMatieres", "MatiereUtilisee", ""), listed[0]);
    EXPECT_EQ(gui.Find<QSlider>("hscVitesseBDD")->value(), 40);
    EXPECT_EQ(gui.Find<QSlider>("hscVitesseManuel")->value(), 40);
    // The new material has a speed of 4.0 and would be listed in Normal mode, so a reload would
    // give 3. Staying at 2 shows that OK without a change of mode leaves the list alone.
    EXPECT_EQ(combo->count(), 2) << "the list was reloaded";
}

TEST(AboutBox, EscapeValidatesAndTheCloseBoxChangesNothing) {
    GuiFixture gui;
    PrepareFolder(gui, ModeAndLanguage("Normal", "francais"));
    ui::MainWindow& window = gui.Open();
    {
        // Each dialog has its own block, so the first is destroyed before the second is built. As
        // closing discards the choice, both begin from Normal mode and make the same clicks.
        ui::AboutDialog about(window);
        AboutControls c(about);
        about.show();
        c.modeSwitch->click();
        c.expert->click();
        // The selected option is dropped here, although Expert was already chosen and its warning
        // shown.
        about.close();
        EXPECT_EQ(window.App().OperatingMode, "Normal");
        EXPECT_EQ(window.Settings().ReadSetting("Logiciel", "Mode", ""), "Normal");
    }
    {
        ui::AboutDialog about(window);
        AboutControls c(about);
        about.show();
        c.modeSwitch->click();
        c.expert->click();
        // Escape counts as OK in this dialog, where a plain Qt dialog would reject. A maintainer
        // who restores the default behaviour would lose the chosen mode.
        QTest::keyClick(&about, Qt::Key_Escape);
        // Means something only because the dialog was shown before; a dialog that never opened
        // would pass too.
        EXPECT_FALSE(about.isVisible());
        EXPECT_EQ(window.App().OperatingMode, "Expert");
        EXPECT_EQ(window.Settings().ReadSetting("Logiciel", "Mode", ""), "Expert");
    }
}

// --- Machine-type dialog ---

TEST(MachineTypeDialog, AnotherModelIsStoredConfiguredAndShownInTheTexts) {
    GuiFixture gui;
    PrepareFolder(gui, ModeAndLanguage("Normal", "francais"));
    ui::MainWindow& window = gui.Open();
    ASSERT_TRUE(window.App().InterpolatorReady);
    ui::AboutDialog about(window);
    // The About box is handed over so that its title can follow the new model while it stays open;
    // this is checked further down.
    ui::MachineTypeDialog dialog(window, &about);
    auto* v10 = dialog.findChild<QAbstractButton*>("optTypeMachine_0");
    auto* v12 = dialog.findChild<QAbstractButton*>("optTypeMachine_1");
    EXPECT_TRUE(v12->isChecked());
    EXPECT_EQ(dialog.findChild<QAbstractButton*>("optTypeMachine_2"), nullptr) << "no calibration, not offered";
    // Clears the list after the window has started, so that only the boxes caused by OK are
    // compared.
    gui.person.Shown.clear();
    dialog.show();
    v10->click();
    dialog.findChild<QAbstractButton*>("cmdOK")->click();

    EXPECT_FALSE(dialog.isVisible());
    // The name must change in memory and in the file, and the machine must be initialised again;
    // the rest of the test checks the traces this leaves in the messages, the title and the table.
    EXPECT_EQ(window.App().MachineTypeName, "Plenzor_v1.0");
    EXPECT_EQ(window.Settings().ReadSetting("Machine", "Type", ""), "Plenzor_v1.0");
    // Message 22 names the model the texts were built for; the new texts name the new one.
    ASSERT_EQ(gui.person.Numbers(), std::vector<int>{Msg::Initialising});
    EXPECT_TRUE(window.App().InterpolatorReady);
    EXPECT_EQ(window.Texts().Messages.Text(22), "Initialisation de la Plenzor_v1.0");
    EXPECT_EQ(about.findChild<QLabel*>("lblTitle")->text(), "Plenzor_v1.0 Software");
    EXPECT_EQ(window.Table().Rects.size(), 11u);
}

TEST(MachineTypeDialog, FailedInitialisationKeepsTheDialogOpen) {
    GuiFixture gui;
    PrepareFolder(gui, ModeAndLanguage("Normal", "francais"));
    ui::MainWindow& window = gui.Open();
    // The About box is optional: the dialog also works without one to update.
    ui::MachineTypeDialog dialog(window, nullptr);
    dialog.show();
    dialog.findChild<QAbstractButton*>("optTypeMachine_0")->click();
    // Set once the window is open, so the start succeeds and the failure hits the initialisation
    // that OK begins. The simulator then answers the coming exchanges with this error code.
    window.Simulator()->FailNextExchanges(1000, -202);
    gui.person.Shown.clear();
    dialog.findChild<QAbstractButton*>("cmdOK")->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(window.App().InterpolatorReady);
    // Only the first and the last box are fixed: the announcement and the report of the failure.
    // Boxes in between are allowed, hence a minimum and no exact count.
    ASSERT_GE(gui.person.Shown.size(), 2u);
    EXPECT_EQ(gui.person.Shown[0].Number, Msg::Initialising);
    EXPECT_EQ(gui.person.Shown.back().Number, Msg::InitialisationFailed);
}

TEST(MachineTypeDialog, UnpluggedMachineShowsTheNoticeAndCloses) {
    GuiFixture gui;
    PrepareFolder(gui, ModeAndLanguage("Normal", "francais"));
    ui::MainWindow& window = gui.Open();
    // Different from failing exchanges: with the machine gone the dialog closes instead of staying
    // open for another try.
    window.Simulator()->Unplug();
    ui::MachineTypeDialog dialog(window, nullptr);
    dialog.show();
    dialog.findChild<QAbstractButton*>("cmdOK")->click();
    EXPECT_FALSE(dialog.isVisible());
    // This notice has its own call on the operator and isn't kept among the numbered message
    // boxes, so it is counted separately.
    EXPECT_EQ(gui.person.CuttingDisabledShown, 1);
    EXPECT_FALSE(window.App().InterpolatorReady);
}

// --- Arrangement of the controls ---

// Tops of the cut tab's controls in window coordinates, in the order of the tab.
std::vector<int> CutTabTops(GuiFixture& gui) {
    std::vector<int> tops;
    // The order of the names is part of the contract: one test checks that the tops are sorted,
    // another takes index 5, lblDecoupe, as the first control below the materials.
    for (const char* name : {"lblTrajet", "frameEntreeBloc", "frameSortieBloc", "lblTitreChauffe", "frameMateriaux",
                             "lblDecoupe", "cmdDecouper", "lblFil", "frameManuel", "frameProcedures"})
        tops.push_back(gui.Find<QWidget>(name)->mapTo(gui.window.get(), QPoint(0, 0)).y());
    return tops;
}

TEST(ModeLayout, OnlyExpertSpelledExactlyGivesTheExpertLayout) {
    const struct {
        const char* stored;
        // The comparison is exact and case-sensitive: any other spelling, and an empty value too,
        // falls back to the Normal layout.
        bool expert;
    } cases[] = {{"Normal", false}, {"Expert", true}, {"expert", false}, {"EXPERT", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        GuiFixture gui;
        PrepareFolder(gui, ModeAndLanguage(c.stored, "francais"));
        ui::MainWindow& window = gui.Open();
        window.show();
        // The cut tab is brought to the front and the events are processed, so that its layout is
        // done before positions are read.
        gui.Find<QTabWidget>("SSTab1")->setCurrentIndex(1);
        QApplication::processEvents();
        // isHidden() reports whether the control itself was hidden, not whether it can be seen, so
        // the result doesn't depend on the tab in front.
        for (const char* name : {"imgVitesse", "hscVitesseBDD", "lblVitesseDecoupe", "frmDecalageExpert"})
            EXPECT_EQ(gui.Find<QWidget>(name)->isHidden(), !c.expert) << name;
        for (const char* name : {"imgVitesseManuel", "hscVitesseManuel", "lblValeurVitesseManuel"})
            EXPECT_EQ(gui.Find<QWidget>(name)->isHidden(), !c.expert) << name;
        EXPECT_EQ(gui.Find<QWidget>("frameDecalage")->isHidden(), c.expert);
        const std::vector<int> tops = CutTabTops(gui);
        // Equal tops count as sorted, so controls standing side by side in one row pass.
        EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end())) << "the cut tab keeps its order";
        EXPECT_EQ(gui.Find<QWidget>("frameEntreeBloc")->y(), gui.Find<QWidget>("frameSimulation")->y());
    }
}

TEST(ModeLayout, NormalModeClosesTheGapsOfTheSpeedControls) {
    // Both modes are measured in windows of their own and compared only after the loop, when both
    // sets of numbers exist.
    std::map<std::string, std::vector<int>> tops;
    std::map<std::string, int> comboTop, arrowsTop;
    for (const char* mode : {"Normal", "Expert"}) {
        GuiFixture gui;
        PrepareFolder(gui, ModeAndLanguage(mode, "francais"));
        ui::MainWindow& window = gui.Open();
        window.show();
        gui.Find<QTabWidget>("SSTab1")->setCurrentIndex(1);
        // These panels are hidden at the start, and a Qt layout gives hidden widgets no place.
        // They are shown so that the top of frmFleches is a laid-out position.
        gui.Find<QWidget>("pctFil")->show();
        gui.Find<QWidget>("frameFilManuel")->show();
        QApplication::processEvents();
        tops[mode] = CutTabTops(gui);
        comboTop[mode] = gui.Find<QWidget>("comboMatieres")->y();
        arrowsTop[mode] = gui.Find<QWidget>("frmFleches")->y();
    }
    // Coordinates grow downwards, so a smaller top in Normal mode means that the control has moved
    // up into the gap left by the speed controls.
    EXPECT_LT(comboTop["Normal"], comboTop["Expert"]);
    EXPECT_LT(arrowsTop["Normal"], arrowsTop["Expert"]);
    // Everything below the materials moves up in Normal mode.
    for (size_t k = 5; k < tops["Normal"].size(); ++k) EXPECT_LT(tops["Normal"][k], tops["Expert"][k]) << k;
}

// At the window's first size nothing in the cut tab gives way: every control
// stands where it stands in a taller window, the machine's row right above
// the cut command and the last frame whole inside the tab.
TEST(ModeLayout, TheCutTabFitsTheFirstWindowSizeInEveryMode) {
    for (const char* mode : {"Normal", "Expert"}) {
        SCOPED_TRACE(mode);
        GuiFixture gui;
        PrepareFolder(gui, ModeAndLanguage(mode, "francais"));
        ui::MainWindow& window = gui.Open();
        window.show();
        gui.Find<QTabWidget>("SSTab1")->setCurrentIndex(1);
        QApplication::processEvents();
        // The test doesn't resize the window before this point; if the first size changed, the
        // measurements below would say nothing about it.
        ASSERT_EQ(window.size(), QSize(1024, 720));
        const std::vector<int> tops = CutTabTops(gui);
        auto* tab = gui.Find<QWidget>("tabDecoupe");
        for (const char* name : {"frameEntreeBloc", "frameSortieBloc", "frameMateriaux", "pctMachineDecoupe",
                                 "cmdDecouper", "frameManuel", "frameProcedures"}) {
            auto* control = gui.Find<QWidget>(name);
            // A layout short of space squeezes controls below their size hint before it lets them
            // overlap, so this catches a lack of height early.
            EXPECT_GE(control->height(), control->sizeHint().height()) << name;
            // The position is converted to the tab's coordinates, which also works for a control
            // nested in another frame.
            EXPECT_TRUE(tab->rect().contains(QRect(control->mapTo(tab, QPoint(0, 0)), control->size()))) << name;
        }
        auto* machine = gui.Find<QWidget>("pctMachineDecoupe");
        auto* cut = gui.Find<QWidget>("cmdDecouper");
        EXPECT_LT(gui.Find<QWidget>("lblDecoupe")->y(), machine->y());
        // bottom() of a QRect is the last row inside it: a top of 100 and a height of 20 give 119,
        // so a cut command at 120 just passes and one at 119 fails.
        EXPECT_LT(machine->geometry().bottom(), cut->y());
        EXPECT_TRUE(machine->isAncestorOf(gui.Find<QWidget>("comboMachineDecoupe")));
        EXPECT_TRUE(machine->isAncestorOf(gui.Find<QWidget>("cmdMachinesGCode")));
        // With more height available every control must stay where it was. One that moved would
        // have been pressed together at the first size.
        window.resize(1024, 1000);
        QApplication::processEvents();
        EXPECT_EQ(CutTabTops(gui), tops) << "a gap gave way at the first size";
    }
}

TEST(ModeLayout, SwitchingModesBackAndForthEndsWhereItStarted) {
    GuiFixture gui;
    PrepareFolder(gui, ModeAndLanguage("Normal", "francais"));
    ui::MainWindow& window = gui.Open();
    window.show();
    gui.Find<QTabWidget>("SSTab1")->setCurrentIndex(1);
    QApplication::processEvents();
    const std::vector<int> normal = CutTabTops(gui);
    // Sets the mode directly and lets ApplyMode arrange the controls, without the About box and
    // its other effects on speeds and materials.
    window.App().OperatingMode = "Expert";
    window.ApplyMode();
    QApplication::processEvents();
    // Without this step the last comparison would also pass if ApplyMode did nothing at all.
    EXPECT_NE(CutTabTops(gui), normal);
    window.App().OperatingMode = "Normal";
    window.ApplyMode();
    QApplication::processEvents();
    EXPECT_EQ(CutTabTops(gui), normal);
}

TEST(ModeLayout, FontsAreArialNinePointWithBoldTitles) {
    GuiFixture gui;
    PrepareFolder(gui, ModeAndLanguage("Expert", "francais"));
    gui.Open();
    for (const char* name : {"lblBoiteOutils", "lblTitreChauffe", "lblStopReprise", "lblChauffeDecoupe",
                             "lblChauffeManuel", "lblDecalageExpert"}) {
        // font() gives the font in effect, including what the control takes over from its parent,
        // so it doesn't matter where the font was set.
        const QFont font = gui.Find<QWidget>(name)->font();
        EXPECT_EQ(font.family(), "Arial") << name;
        EXPECT_EQ(font.pointSize(), 9) << name;
        EXPECT_TRUE(font.bold()) << name;
    }
    // The counterpart of the list above: if bold were set on the window or a frame, it would
    // spread to these controls.
    for (const char* name : {"Tree", "SSTab1", "txtBloc_0", "lblBlocMaxi_1", "comboMatieres", "frameMateriaux",
                             "frmDecalageExpert", "lblDureeDecoupe", "lblAvertissementFil2", "frameAnnulationFil"}) {
        const QFont font = gui.Find<QWidget>(name)->font();
        EXPECT_EQ(font.family(), "Arial") << name;
        EXPECT_EQ(font.pointSize(), 9) << name;
        EXPECT_FALSE(font.bold()) << name;
    }
}

TEST(ModeLayout, AfterLayoutNoOverlayIsShownAndTheFirstTabIsSelected) {
    GuiFixture gui;
    PrepareFolder(gui, ModeAndLanguage("Expert", "francais"));
    ui::MainWindow& window = gui.Open();
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(gui.Find<QTabWidget>("SSTab1")->currentIndex(), 0);
    auto* tabs = gui.Find<QWidget>("SSTab1");
    // Overlays are laid over the tabs, so one left visible at the start would block the whole cut
    // or creation tab.
    for (const char* overlay : {"pctMasquage", "pctValidationDecoupe", "pctRepriseDecoupe", "pctFil"}) {
        auto* panel = gui.Find<QWidget>(overlay);
        EXPECT_TRUE(panel->isHidden()) << overlay;
        // Shown, each covers the tab control.
        const QRect covered(panel->mapTo(&window, QPoint(0, 0)), panel->size());
        // Both rectangles are in window coordinates, because the overlay and the tabs needn't have
        // the same parent. Geometry can be read from a hidden widget as well.
        const QRect tabArea(tabs->mapTo(&window, QPoint(0, 0)), tabs->size());
        EXPECT_TRUE(covered.contains(tabArea)) << overlay;
    }
    for (const char* hidden : {"cmdSTOP", "cmdStopRetourApresReprise", "progrbarChauffe", "progrbarRetour",
                               "progrbarChauffeManu", "lblMesure", "lblDimensionSelection"})
        EXPECT_TRUE(gui.Find<QWidget>(hidden)->isHidden()) << hidden;
    // The second control of each pair stands where the first stands.
    for (auto [first, second] : {std::pair{"optChauffe_0", "optChauffe_1"}, {"optGoManuel_0", "optGoManuel_1"},
                                 {"cmdAnnulerDecoupe", "cmdSTOP"}, {"frameDecalage", "frmDecalageExpert"}})
        EXPECT_EQ(gui.Find<QWidget>(first)->pos(), gui.Find<QWidget>(second)->pos()) << second;
}

// --- Every window in every language and mode: texts fit, controls apart ---

bool Internal(const QWidget* w) { return w->objectName().startsWith("qt_"); }

QString NameOf(const QWidget* w) {
    // A widget without a name is reported by its class, so that a problem can still be traced.
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// What a person would see as broken: a text that does not fit its control, a
// control sticking out of its parent, two controls on top of each other.
QStringList LayoutProblems(QWidget* root, const QStringList& overlays = {}) {
    // Works in two passes: the first compares each widget with its own text and its parent, the
    // second compares the children of one parent in pairs. All problems are collected, so one run
    // reports everything that is wrong.
    QStringList problems;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // findChildren doesn't return the root itself, but its own children must be compared with each
    // other in the second pass.
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        // isVisibleTo leaves out controls that are hidden on purpose. Child windows are skipped
        // because they have their own place on the screen and aren't laid out in this one.
        if (w != root && (!w->isVisibleTo(root) || w->isWindow())) continue;
        const QString name = NameOf(w);
        // A wrapping label needs enough height for its text at the present width; a label on one
        // line must reach its size hint in both directions.
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
            const bool fits = label->wordWrap() ? label->height() >= label->heightForWidth(label->width())
                                                : label->width() >= label->sizeHint().width() &&
                                                      label->height() >= label->sizeHint().height();
            if (!fits) problems << name + " cut off: " + label->text();
        }
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().isEmpty())
            if (button->width() < button->sizeHint().width()) problems << name + " cut off: " + button->text();
        // Adds 12 pixels to the title's width for the frame around it: a title of 100 pixels needs
        // a frame of at least 112.
        if (auto* frame = qobject_cast<QGroupBox*>(w); frame && !frame->title().isEmpty())
            if (frame->width() < frame->fontMetrics().horizontalAdvance(frame->title()) + 12)
                problems << name + " title cut off: " + frame->title();
        // Has to come before the skip of Qt's internal widgets, because the bar inside a tab
        // widget carries such a qt_ name and would otherwise go unchecked.
        if (auto* bar = qobject_cast<QTabBar*>(w))
            for (int k = 0; k < bar->count(); ++k)
                if (bar->tabRect(k).width() < bar->fontMetrics().horizontalAdvance(bar->tabText(k)))
                    problems << "tab cut off: " + bar->tabText(k);
        // The root has no parent to stick out of, and Qt places its internal widgets itself.
        if (w == root || Internal(w)) continue;
        // A scroll area's content may run past its view the ways the view scrolls, no other.
        if (auto* scroll = qobject_cast<QScrollArea*>(w->parentWidget()->parentWidget()); scroll && scroll->widget() == w) {
            // The content's parent is the viewport, whose size is what can be seen. Where a scroll
            // bar is switched off, nothing beyond this size can be reached.
            const QSize view = w->parentWidget()->size();
            if ((scroll->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && w->width() > view.width()) ||
                (scroll->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && w->height() > view.height()))
                problems << name + " is cut off by " + NameOf(scroll);
            // Skips the parent check below, which would report content that is rightly larger than
            // its viewport.
            continue;
        }
        if (!w->parentWidget()->rect().contains(w->geometry()))
            problems << name + " sticks out of " + NameOf(w->parentWidget());
    }
    // Only direct children of one parent are compared, since their geometries share one coordinate
    // system; a child and its own parent always overlap.
    for (QWidget* parent : widgets) {
        if (parent != root && !parent->isVisibleTo(root)) continue;
        QList<QWidget*> children;
        for (QObject* o : parent->children()) {
            auto* child = qobject_cast<QWidget*>(o);
            // The names in overlays are left out because those panels are meant to cover their
            // neighbours.
            if (child && !child->isWindow() && !Internal(child) && child->isVisibleTo(root) &&
                !overlays.contains(child->objectName()))
                children << child;
        }
        // Starting at i + 1 takes each pair once: 4 children give 6 comparisons. Edges that only
        // touch don't intersect, so a control at x 10 may follow one at x 0 with width 10.
        for (int i = 0; i < children.size(); ++i)
            for (int j = i + 1; j < children.size(); ++j)
                if (children[i]->geometry().intersects(children[j]->geometry()))
                    problems << NameOf(children[i]) + " overlaps " + NameOf(children[j]);
    }
    return problems;
}

// Checks a window and, when PLENZOR_SCREENSHOTS names a folder, saves its picture there.
void CheckAndKeep(QWidget* window, const QString& picture, const QStringList& overlays = {}) {
    // Pending layout work must run first, or sizes from before the last change would be measured.
    QApplication::processEvents();
    const QStringList problems = LayoutProblems(window, overlays);
    // A failed expectation doesn't stop the function, so the picture of a faulty window is saved
    // too.
    EXPECT_TRUE(problems.isEmpty()) << picture.toStdString() << ": " << problems.join("; ").toStdString();
    // An unset variable gives an empty string, and then no file is written.
    const QString folder = qEnvironmentVariable("PLENZOR_SCREENSHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(window->grab().save(folder + "/" + picture + ".png")) << picture.toStdString();
    }
}

TEST(Layout, EveryWindowFitsItsTextsInEveryLanguageAndMode) {
    const QStringList overlays = {"pctMasquage", "pctValidationDecoupe", "pctRepriseDecoupe", "pctFil"};
    for (const char* mode : {"Normal", "Expert"}) {
        for (const LanguageCase& c : Languages) {
            SCOPED_TRACE(std::string(mode) + " " + c.code);
            const QString name = QString("%1-%2").arg(c.code, mode);
            // A new folder and window for each combination, so that nothing from the previous
            // language or mode can influence the measurement.
            GuiFixture gui;
            PrepareFolder(gui, ModeAndLanguage(mode, c.code));
            ui::MainWindow& window = gui.Open();
            window.resize(1024, 720);
            window.show();
            auto* tabs = gui.Find<QTabWidget>("SSTab1");
            tabs->setCurrentIndex(0);
            // No overlay is excepted for the two tabs: all of them should be hidden here, and one
            // that isn't would be reported as an overlap.
            CheckAndKeep(&window, "main-" + name + "-creation");
            tabs->setCurrentIndex(1);
            CheckAndKeep(&window, "main-" + name + "-cut");
            // Leaves out the first entry, pctMasquage; only the other three are opened one by one.
            for (const QString& overlay : overlays.mid(1)) {
                QWidget* panel = gui.Find<QWidget>(overlay);
                panel->show();
                // pctFil keeps these two frames hidden by default, so showing the panel alone
                // would leave their contents unmeasured.
                const QStringList frames = overlay == "pctFil" ? QStringList{"frameFilManuel", "frameChauffeFil"}
                                                               : QStringList{};
                for (const QString& frame : frames) gui.Find<QWidget>(frame)->show();
                // The panel isn't compared with the tabs it covers, but everything inside it is
                // still checked.
                CheckAndKeep(&window, "panel-" + name + "-" + overlay, overlays);
                // Puts the window back as it was, so that the next panel is measured alone.
                for (const QString& frame : frames) gui.Find<QWidget>(frame)->hide();
                panel->hide();
            }
            // The dialogs are checked once for each language, with the window in Normal mode;
            // repeating them for Expert would also write the same picture names again.
            if (std::string(mode) != "Normal") continue;
            ui::AboutDialog about(window);
            about.show();
            CheckAndKeep(&about, "about-" + QString(c.code));
            ui::MachineTypeDialog machine(window, &about);
            machine.show();
            CheckAndKeep(&machine, "machine-" + QString(c.code));
            ui::LanguageDialog languages(window);
            languages.show();
            CheckAndKeep(&languages, "language-" + QString(c.code));
            ui::WelcomeWindow welcome(&window, window.Texts());
            welcome.show();
            CheckAndKeep(&welcome, "welcome-" + QString(c.code));
            // A new panel as it opens, then with values refused: the
            // explanation under the fields has room for three of them.
            ui::PanelDialog panel(window, std::nullopt);
            panel.show();
            CheckAndKeep(&panel, "panel-dialog-" + QString(c.code));
            for (const char* field : {"txtCordeEmplanture", "txtEnvergure", "txtPointsParFace"})
                panel.findChild<QLineEdit*>(field)->setText("0");
            // Runs the check directly, so that the explanation of the refused values stands under
            // the fields when the dialog is measured.
            panel.Check();
            CheckAndKeep(&panel, "panel-dialog-refused-" + QString(c.code));
            // The 3D view as the cut tab opens it.
            tabs->setCurrentIndex(1);
            gui.Find<QAbstractButton>("cmdVue3D")->click();
            // Looked up after the click that opens it. The view is a child of the main window and
            // is only hidden afterwards; the window destroys it.
            auto* view = window.findChild<ui::PanelView3D*>("frmVue3D");
            ASSERT_NE(view, nullptr);
            CheckAndKeep(view, "view3d-" + QString(c.code));
            view->hide();
        }
    }
}


// What the program shows in words of its own follows a switch of language:
// the heat's state, the default material, the program's library folders and
// the vectorisation's tip; on disk and in the file the names stay.
TEST(LanguageChoice, BuiltTextsFollowTheSwitch) {
    GuiFixture gui;
    PrepareFolder(gui, ModeAndLanguage("Normal", "francais"));
    ui::MainWindow& window = gui.Open();
    // The heat's state, the tree and the materials are filled at the start of the program, so
    // without a finished start the texts below would have nothing to say.
    ASSERT_TRUE(gui.started);
    // The window begins in French and the cases run English, German, French, so each of the three
    // steps changes the language. A null text means that this language isn't checked for it.
    const struct {
        int option;
        const char* heat;
        const char* material;
        const char* library;
        const char* myCuts;
        const char* vectorise;
    } cases[] = {
        {2, "(Heat at 0 %)", "Default setting - 65%", "Library", "My cuts", "Vectorise a picture"},
        {3, "(Heizung bei 0 %)", "Standardeinstellung - 65%", "Bibliothek", "Meine Schnitte", nullptr},
        {0, "(Chauffe à 0 %)", "Réglage par défaut - 65%", "Bibliothèque", "Mes découpes", "Vectoriser une image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        ChooseLanguage(window, c.option);
        const LanguageSet& texts = window.Texts();
        // Builds the text from the label of the set and the heat of 0: "(Heat at" becomes "(Heat
        // at 0 %)". Trimming leaves exactly one space, whatever the label ends with.
        const QString heat = QString::fromStdString(texts.Labels(Lbl::HeatAt)).trimmed() + " 0 %)";
        EXPECT_EQ(gui.Find<QLabel>("lblEtatChauffeDecoupe")->text(), heat);
        EXPECT_EQ(gui.Find<QLabel>("lblEtatChauffeFil")->text(), heat);
        // For option 3 only the text built from the set is compared, not the literal in the table.
        if (c.option != 3) {
            EXPECT_EQ(heat, QString::fromUtf8(c.heat));
        }
        // The 65 % comes from the settings file written at the start. No speed follows, because
        // the window is in Normal mode.
        EXPECT_EQ(gui.Find<QComboBox>("comboMatieres")->itemText(0), QString::fromUtf8(c.material));
        auto* tree = gui.Find<QTreeWidget>("Tree");
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), QString::fromUtf8(c.library));
        // Any child may match, so the test doesn't depend on the order or the number of folders in
        // the library.
        bool myCuts = false;
        for (int k = 0; k < tree->topLevelItem(0)->childCount(); ++k)
            myCuts |= tree->topLevelItem(0)->child(k)->text(0) == QString::fromUtf8(c.myCuts);
        EXPECT_TRUE(myCuts);
        if (c.vectorise) {
            EXPECT_EQ(gui.Find<QWidget>("cmdImporterImage")->toolTip(), QString::fromUtf8(c.vectorise));
        }
    }
    // After three switches the file still holds the unaccented name it was written with. If a
    // translated name were stored, the material's section could no longer be found by it.
    EXPECT_EQ(window.Settings().ReadSetting("BDDMatieres", "MatiereUtilisee", ""), "Reglage par defaut");
    EXPECT_TRUE(std::filesystem::is_directory(gui.folder.Path() + "/Bibliotheque/Mes Decoupes"));
}

} // namespace
} // namespace plz
