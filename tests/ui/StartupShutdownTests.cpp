/*
 * Starts and closes the main window on a fixture's folder and checks what the user sees and what
 * reaches the settings file. The fixture's person stands in for message boxes: it records the
 * messages shown and gives the answers queued beforehand. Where a modal window blocks the
 * start-up, a timer set before the start acts on it from inside its event loop. Tests of
 * remembered choices destroy one window and start another on the same folder, so the settings file
 * alone carries the choice across.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>

#include <filesystem>

#include <map>
#include "settings/GcodeMachine.h"
#include "GuiTestSupport.h"
#include "core/Messages.h"
#include "i18n/LanguageFile.h"
#include "machine/sim/SimulatedInterpolator.h"
#include "ui/AboutDialog.h"
#include "ui/EditorPart.h"
#include "ui/WelcomeWindow.h"

namespace plz {
namespace {

using test::GuiFixture;

// The settings are compared byte for byte, so the order of the sections, the CRLF line ends and
// the empty MachineGCode entry all count. A new default written at start-up must be added here
// too.
TEST(Startup, FirstStartWritesDefaultsAndCreatesTheLibrary) {
    GuiFixture gui(LinkKind::Simulation, "Plenzor_v1.0");
    gui.Open();
    ASSERT_TRUE(gui.started);
    // The whole list is compared: making the library is announced, and nothing else may be.
    EXPECT_EQ(gui.person.Numbers(), std::vector<int>{Msg::LibraryFolderCreated});
    EXPECT_TRUE(std::filesystem::is_directory(gui.folder.Path() + "/Bibliotheque/Mes Decoupes"));
    EXPECT_EQ(gui.folder.SettingsBytes(),
              "[BDDMatieres]\r\nMatiereUtilisee=Reglage par defaut\r\n"
              "[Matiere_Reglage par defaut]\r\nChauffeDecoupe=65\r\nVitesseDecoupe=4.0\r\n"
              "[Fichiers]\r\nDernierRepertoire=" + gui.folder.Path() + "/Bibliotheque/Mes Decoupes/\r\n"
              "[Parametres]\r\nLangue=francais\r\n[Logiciel]\r\nMode=Normal\r\n[Machine]\r\nType=Plenzor_v1.0\r\nLien=simulation\r\n"
              "MachineGCode=\r\n");
    auto* tabs = gui.Find<QTabWidget>("SSTab1");
    EXPECT_EQ(tabs->tabText(0), QString::fromUtf8("Création"));
    EXPECT_EQ(tabs->tabText(1), QString::fromUtf8("Découpe"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(gui.Find<QLineEdit>("txtBloc_0")->text(), "210");
    EXPECT_EQ(gui.Find<QLineEdit>("txtBloc_1")->text(), "240");
    EXPECT_EQ(gui.Find<QLabel>("lblBlocMaxi_1")->text(), "< 300 mm");
    EXPECT_TRUE(gui.window->windowTitle().endsWith(QString::fromUtf8(" — simulation")));
    EXPECT_TRUE(gui.window->App().InterpolatorReady);
    // isHidden asks whether the widget itself was hidden. A test for not visible would also pass
    // for an overlay that merely sits in a window or tab not shown, and so would prove nothing.
    for (const char* overlay : {"pctMasquage", "pctValidationDecoupe", "pctRepriseDecoupe", "pctFil", "cmdSTOP"})
        EXPECT_TRUE(gui.Find<QWidget>(overlay)->isHidden()) << overlay;
}

// The welcome window opens centred on the screen; Esc or a close request ends
// the choice without a machine, and the start-up then stops with nothing written.
TEST(Startup, ClosingTheWelcomeWindowEndsTheProgramCleanly) {
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Esc" : "close request");
        GuiFixture gui;
        // Stays false if the timer's function never reaches the window, so the check after the
        // start also proves that the welcome window was really opened.
        bool centred = false;
        // A timer of 0 ms fires only once an event loop runs. Startup blocks in the welcome
        // window's own loop, so this must be queued before the start and runs while that window is
        // open.
        QTimer::singleShot(0, [&] {
            auto* welcome = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(welcome, nullptr);
            EXPECT_EQ(welcome->objectName(), "frmSplashScreen");
            const QRect screen = welcome->screen()->availableGeometry();
            // Two pixels of tolerance, horizontal and vertical added together, leave room for the
            // rounding of the centres.
            centred = (welcome->frameGeometry().center() - screen.center()).manhattanLength() <= 2;
            if (escape)
                QTest::keyClick(welcome, Qt::Key_Escape);
            else
                welcome->close();
        });
        ui::MainWindowOptions options;
        options.ProgramFolder = gui.folder.Path();
        options.Person = &gui.person;
        options.Time = &gui.clock;
        // Opens the real welcome window but always in French, whatever the system's language. The
        // texts are a local here and outlive the window, because the call returns only after the
        // choice has ended.
        options.ChooseMachine = [](QWidget* parent) {
            LanguageLoadResult french = LoadLanguage("francais");
            return ui::AskMachine(parent, *french.Set);
        };
        ui::MainWindow window(std::move(options));
        EXPECT_FALSE(window.Startup());
        EXPECT_TRUE(window.ClosedAtWelcome());
        EXPECT_TRUE(centred);
        EXPECT_FALSE(window.isVisible());
        // No machine chosen, no library made: the next start is a first start again.
        EXPECT_EQ(gui.person.Numbers(), std::vector<int>{});
        EXPECT_FALSE(std::filesystem::exists(gui.folder.Path() + "/Bibliotheque"));
        // The missing library is not enough: without a [Machine] section in the settings, no
        // choice has been recorded either.
        EXPECT_EQ(gui.folder.SettingsBytes().find("[Machine]"), std::string::npos);
    }
}

TEST(Startup, StoredHeatAndSpeedReachTheSliders) {
    // Halves go to the even neighbour: 65.5 gives 66, but 64.5 gives 64. The speed slider counts
    // tenths, so 4.0 is 40; a speed of 7 would be 70 but ends at 60, and two messages are then
    // expected in this order.
    const struct {
        const char* heat;
        const char* speed;
        int heatSlider;
        int speedSlider;
        std::vector<int> messages;
    } cases[] = {
        {"65.5", "4.0", 66, 40, {}},
        {"64.5", "4.0", 64, 40, {}},
        {"65", "7", 65, 60, {58, 56}},
    };
    for (const auto& c : cases) {
        GuiFixture gui;
        // Made beforehand, since start-up would otherwise announce the new library and its message
        // would appear in the lists compared below.
        std::filesystem::create_directories(gui.folder.Path() + "/Bibliotheque/Mes Decoupes");
        // The selected material is Balsa, while the default one holds 65 and 4.0. A slider at 66
        // or 64 therefore shows that the selected material's section was read and not the
        // default's.
        gui.folder.WriteSettings(std::string("[BDDMatieres]\r\nMatiereUtilisee=Balsa\r\n[Matiere_Reglage par defaut]\r\n"
                                     "ChauffeDecoupe=65\r\nVitesseDecoupe=4.0\r\n[Logiciel]\r\nMode=Expert\r\n"
                                     "[Matiere_Balsa]\r\nChauffeDecoupe=") +
                             c.heat + "\r\nVitesseDecoupe=" + c.speed + "\r\n");
        gui.Open();
        EXPECT_EQ(gui.Find<QSlider>("hscChauffeDecoupe")->value(), c.heatSlider) << c.heat;
        EXPECT_EQ(gui.Find<QSlider>("hscVitesseBDD")->value(), c.speedSlider) << c.speed;
        // The stored speed feeds both speed sliders, so they must agree after the start.
        EXPECT_EQ(gui.Find<QSlider>("hscVitesseManuel")->value(), c.speedSlider) << c.speed;
        EXPECT_EQ(gui.person.Numbers(), c.messages) << c.heat << " " << c.speed;
    }
}

TEST(Startup, GarbageSettingsFileStillStarts) {
    GuiFixture gui;
    // Unreadable bytes before any section, one valid section, then a line of 100000 characters
    // with no line end.
    std::string bytes = "\x01\x02\xff\xfe garbage\r\n[Parametres]\r\nLangue=francais\r\n" + std::string(100000, 'x');
    gui.folder.WriteSettings(bytes);
    gui.Open();
    ASSERT_TRUE(gui.started);
    EXPECT_GT(gui.Find<QComboBox>("comboMatieres")->count(), 0);
    // The file names no material, so the heat comes from the defaults.
    EXPECT_EQ(gui.Find<QSlider>("hscChauffeDecoupe")->value(), 65);
    // What start-up writes must not cost the user the rest of the file: the valid section and the
    // overlong line both have to be there afterwards.
    const std::string after = gui.folder.SettingsBytes();
    EXPECT_NE(after.find("[Parametres]\r\nLangue=francais\r\n"), std::string::npos);
    EXPECT_NE(after.find(std::string(100000, 'x')), std::string::npos);
}

// A project double-clicked in the file manager: the program starts with its
// path and opens it once start-up has ended.
TEST(Startup, ProjectGivenAtStartOpensAndABadOneLeavesAnEmptyProject) {
    // One readable project, one whose first point is no pair of numbers, and one path without a
    // file. The last two must leave the project empty and the caption without the name.
    const struct {
        const char* name;
        const char* bytes;  // null: no such file
        int sequences;
        bool named;  // the caption names the file
    } cases[] = {
        {"given.plz",
         "[ParametresSequences]\r\nNombreSequences=1\r\n[Sequence1]\r\nNombrePoints=2\r\n"
         "1=10.000000:20.000000:0\r\n2=30.000000:40.000000:0\r\n[Bloc]\r\nBlocX=200.000000\r\n"
         "BlocY=100.000000\r\n[Decoupe]\r\nTypeEntree=1\r\nTypeSortie=2\r\n",
         1, true},
        {"broken.plz", "[ParametresSequences]\r\nNombreSequences=1\r\n[Sequence1]\r\nNombrePoints=2\r\n1=oops\r\n",
         0, false},
        {"gone.plz", nullptr, 0, false},
    };
    for (const auto& c : cases) {
        GuiFixture gui;
        gui.Open();
        // Opening the window on a new folder shows a message of its own; it is cleared so that
        // only those of OpenFile are counted.
        gui.person.Shown.clear();
        const std::string path = gui.folder.File(c.name);
        if (c.bytes) test::WriteBytes(path, c.bytes);
        gui.window->OpenFile(QString::fromStdString(path));
        const Project& project = gui.window->App().CurrentProject;
        EXPECT_EQ(project.ProjectCount(), c.sequences) << c.name;
        EXPECT_EQ(gui.window->windowTitle().contains(c.name), c.named) << c.name;
        if (c.named) {
            EXPECT_TRUE(gui.person.Shown.empty()) << c.name;
            // Read from the given file, BlocX and TypeSortie, which shows that the sections after
            // the outlines are loaded too.
            EXPECT_EQ(project.BlockWidth, 200.0f);
            EXPECT_EQ(project.ExitType, 2);
        } else {
            EXPECT_EQ(gui.person.Shown.size(), 1u) << c.name;  // the reading error, and nothing else
        }
    }
}

TEST(Shutdown, ParkingQuestionBeforeConfirmationAndNoKeepsRunning) {
    GuiFixture gui;
    gui.Open();
    gui.person.Shown.clear();
    // With the wire away from its rest position, closing first asks about parking.
    gui.window->App().WireAtRest = false;
    // A change not saved: the close's question is the one of the changes.
    Sequence line;
    line.Points = {SequencePoint{10.0f, 10.0f}, SequencePoint{50.0f, 20.0f}};
    // A sequence keeps its bounds beside its points, so after the points are filled in by hand the
    // bounds have to be computed.
    RecomputeBounds(line);
    gui.window->App().CurrentProject.ProjectSequences = {line};
    gui.window->Editor()->Model().TraceTransf(0);
    // Answers are used in the order of the questions: No to parking, then Cancel to saving the
    // changes. The Cancel is what makes the close sequence return false.
    gui.person.Answers = {MessageAnswer::No, MessageAnswer::Cancel};
    EXPECT_FALSE(gui.window->RunCloseSequence());
    EXPECT_EQ(gui.person.Numbers(), (std::vector<int>{Msg::ParkBeforeClosing, Msg::SaveChangesBeforeClosing}));
    // Parking was declined, so no exit may be left pending for the end of a later parking move.
    EXPECT_FALSE(gui.window->App().QuitAfterParking);
}

TEST(Shutdown, YesRemembersTheSelectedMaterial) {
    GuiFixture gui;
    gui.Open();
    // Drops the first start's message, so that the empty list below speaks for the closing alone:
    // no wire to park, no changes to save, no question.
    gui.person.Shown.clear();
    EXPECT_TRUE(gui.window->RunCloseSequence());
    EXPECT_EQ(gui.person.Numbers(), std::vector<int>{});
    // The fallback is empty, so a missing entry would fail the comparison and not pass as the
    // default material.
    EXPECT_EQ(gui.window->Settings().ReadSetting("BDDMatieres", "MatiereUtilisee", ""), "Reglage par defaut");
}

// The window's close button: a simulation has no power supply to switch off
// and a project without changes nothing to lose, so only a run on a machine
// asks; No keeps the window open.
TEST(Shutdown, OnlyAMachineIsToBeSwitchedOffBeforeClosing) {
    {
        GuiFixture gui(LinkKind::Simulation);
        gui.Open();
        gui.window->show();
        gui.person.Shown.clear();
        // QWidget::close returns false when the window refuses the close event, so the result
        // tells whether the closing went through.
        EXPECT_TRUE(gui.window->close());
        EXPECT_EQ(gui.person.Numbers(), std::vector<int>{});
        EXPECT_FALSE(gui.window->isVisible());
    }
    GuiFixture gui(LinkKind::VendorLibrary);
    gui.Open();
    gui.window->show();
    gui.person.Shown.clear();
    // Just one answer is queued: it refuses the first close, and the second one further down has
    // to go through without it.
    gui.person.Answers = {MessageAnswer::No};
    EXPECT_FALSE(gui.window->close());
    EXPECT_TRUE(gui.window->isVisible());
    EXPECT_EQ(gui.person.Numbers(), std::vector<int>{Msg::ConfirmClose});
    const std::string text = gui.window->Texts().Messages.Text(Msg::ConfirmClose);
    // The question has to mention the power supply, since switching it off is the reason for
    // asking at all.
    EXPECT_NE(text.find("alimentation"), std::string::npos) << text;
    EXPECT_TRUE(gui.window->close());
    EXPECT_FALSE(gui.window->isVisible());
}

TEST(Startup, UnpluggedMachineShowsNothingAndGuardsMachineCommands) {
    GuiFixture gui;
    gui.window = nullptr;
    gui.Open();
    ASSERT_NE(gui.window->Simulator(), nullptr);
    // Unplugged only after the start, so it is the click on the command that meets the missing
    // machine. The command must then show the notice that cutting is disabled, exactly once.
    gui.window->Simulator()->Unplug();
    gui.person.Shown.clear();
    gui.Find<QAbstractButton>("cmdRetourOrigine")->click();
    EXPECT_EQ(gui.person.CuttingDisabledShown, 1);
}


// Loads each language once and keeps it for the whole run. Later insertions into a std::map do not
// move its elements, so the returned reference stays valid. The language and the key must exist,
// as both results are dereferenced unchecked.
const std::string& WelcomeText(const char* language, const char* key) {
    static std::map<std::string, LanguageSet> sets;
    if (!sets.count(language)) sets[language] = *LoadLanguage(language).Set;
    return *sets[language].Controls.Find(key);
}

// The first start opens the welcome window in the system's language; the
// picker re-texts it at once and becomes the program's language; the choice
// is kept, so the next start asks nothing.
TEST(Welcome, OpensInTheSystemsLanguageAndItsChoiceIsKept) {
    GuiFixture gui;
    QString before, after;
    // Queued before Startup, which blocks in the welcome window; the function then plays the user
    // from inside that window's event loop.
    QTimer::singleShot(0, [&] {
        auto* welcome = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(welcome, nullptr);
        before = welcome->findChild<QLabel*>("lblCliquez")->text();
        auto* languages = welcome->findChild<QComboBox*>("comboLangueAccueil");
        ASSERT_NE(languages, nullptr);
        EXPECT_EQ(languages->currentData().toString(), "deutsch");
        const int english = languages->findData("english");
        languages->setCurrentIndex(english);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the signal is sent by hand to act as the user's pick.
        emit languages->activated(english);
        after = welcome->findChild<QLabel*>("lblCliquez")->text();
        // Choosing a machine ends the modal window and lets Startup go on, so the new text has to
        // be read before this click.
        welcome->findChild<QAbstractButton*>("cmdSimulateurGrbl")->click();
    });
    ui::MainWindowOptions options;
    options.ProgramFolder = gui.folder.Path();
    options.Person = &gui.person;
    options.Time = &gui.clock;
    options.SystemLanguage = "deutsch";
    {
        // The options are copied, not moved as in the closing test, because the second start uses
        // them again. The inner block destroys this window before the next one opens on the same
        // folder.
        ui::MainWindow window(options);
        ASSERT_TRUE(window.Startup());
        EXPECT_EQ(before, QString::fromStdString(WelcomeText("deutsch", "lblCliquez.text")));
        EXPECT_EQ(after, QString::fromStdString(WelcomeText("english", "lblCliquez.text")));
        EXPECT_EQ(window.App().LanguageName, "english");
        EXPECT_EQ(window.Settings().ReadSetting("Parametres", "Langue", ""), "english");
        EXPECT_EQ(window.findChild<QComboBox*>("comboMachineDecoupe")->currentData().toString(),
                  QString::fromUtf8(SimulatedGrblPortName));
    }
    int asked = 0;
    // Counts the calls and would answer with a different machine, so a start that asked again
    // would show both in the count and in the machine selected.
    options.ChooseMachine = [&asked](QWidget*) {
        ++asked;
        return ui::WelcomeChoice{"Plenzor_v1.2", LinkKind::Simulation};
    };
    ui::MainWindow again(options);
    ASSERT_TRUE(again.Startup());
    EXPECT_EQ(asked, 0);
    // The system language in the options is still German, so English can only come from the stored
    // choice.
    EXPECT_EQ(again.App().LanguageName, "english");
    EXPECT_EQ(again.findChild<QComboBox*>("comboMachineDecoupe")->currentData().toString(),
              QString::fromUtf8(SimulatedGrblPortName));
}

// What each button answers; the G-code button answers only once its dialog
// saved a machine.
TEST(Welcome, EachButtonChoosesItsMachine) {
    const LanguageSet english = *LoadLanguage("english").Set;
    // Three buttons share the same model and the simulation link; the G-code machine's name alone
    // tells them apart.
    const struct {
        const char* button;
        const char* model;
        LinkKind kind;
        const char* gcode;
    } cases[] = {
        {"cmdTypeMachine_0", "Plenzor_v1.2", LinkKind::VendorLibrary, ""},
        {"cmdTypeMachine_1", "Plenzor_v1.0", LinkKind::VendorLibrary, ""},
        {"cmdPasDeMachine", "Plenzor_v1.2", LinkKind::Simulation, ""},
        {"cmdSimulateurGrbl", "Plenzor_v1.2", LinkKind::Simulation, SimulatedGrblPortName},
        {"cmdMachineGCodeAccueil", "Plenzor_v1.2", LinkKind::Simulation, "Atelier"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Answers of the G-code dialog in turn: an empty name for a dialog left without saving,
        // then a saved machine. Only the G-code button uses them, so that case alone needs two
        // clicks.
        std::vector<std::string> dialogAnswers = {"", "Atelier"};
        ui::WelcomeHooks hooks;
        hooks.DefineGcodeMachine = [&dialogAnswers](QWidget*) {
            const std::string name = dialogAnswers.front();
            dialogAnswers.erase(dialogAnswers.begin());
            return name;
        };
        // The window is never run as a modal one; the click alone sets its result. A QDialog's
        // result starts at 0, so 0 after the first G-code click means that no choice was accepted.
        ui::WelcomeWindow welcome(nullptr, english, "english", hooks);
        auto* button = welcome.findChild<QAbstractButton*>(c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->text().isEmpty());
        button->click();
        if (std::string(c.gcode) == "Atelier") {
            EXPECT_EQ(welcome.result(), 0) << "the dialog saved nothing: the window waits";
            button->click();
        }
        EXPECT_EQ(welcome.result(), QDialog::Accepted);
        EXPECT_EQ(welcome.Choice().MachineTypeName, c.model);
        EXPECT_EQ(welcome.Choice().Kind, c.kind);
        EXPECT_EQ(welcome.Choice().GcodeMachine, c.gcode);
    }
}


// Enter on the welcome window answers "no machine": it never opens the
// G-code machine's dialog unasked, whichever language it opens in.
TEST(Welcome, EnterAnswersNoMachine) {
    for (const char* language : {"english", "francais"}) {
        SCOPED_TRACE(language);
        const LanguageSet texts = *LoadLanguage(language).Set;
        bool dialogOpened = false;
        ui::WelcomeHooks hooks;
        hooks.DefineGcodeMachine = [&dialogOpened](QWidget*) {
            dialogOpened = true;
            return std::string();
        };
        ui::WelcomeWindow welcome(nullptr, texts, language, hooks);
        // Enter presses the dialog's default button, which Qt settles when the dialog is shown;
        // without showing it first the key would not be tested as the user meets it.
        welcome.show();
        QApplication::processEvents();
        QTest::keyClick(&welcome, Qt::Key_Return);
        EXPECT_FALSE(dialogOpened);
        EXPECT_EQ(welcome.result(), QDialog::Accepted);
        EXPECT_EQ(welcome.Choice().Kind, LinkKind::Simulation);
        // Simulation is also the link of the G-code buttons, so the empty name is needed to show
        // that "no machine" was the answer.
        EXPECT_TRUE(welcome.Choice().GcodeMachine.empty());
    }
}

// The settings' "choose the machine again" brings the welcome window back at
// the next start, and only then.
TEST(Welcome, TheSettingsAskForTheMachineAgainAtTheNextStart) {
    GuiFixture gui;
    gui.Open();
    ASSERT_TRUE(gui.started);
    {
        // In a block of its own, so that the dialog is gone before the window it refers to is
        // destroyed.
        ui::AboutDialog about(*gui.window);
        auto* again = about.findChild<QAbstractButton*>("cmdChoisirMachine");
        ASSERT_NE(again, nullptr);
        EXPECT_FALSE(again->text().isEmpty());
        EXPECT_NE(about.findChild<QAbstractButton*>("cmdMachinesGCodeReglages"), nullptr);
        gui.person.Shown.clear();
        again->click();
        // The click must be acknowledged with one message that has a text, since its effect shows
        // only at the next start.
        ASSERT_EQ(gui.person.Shown.size(), 1u);
        EXPECT_FALSE(gui.person.Shown[0].Text.empty());
    }
    // Ends the first program before another window opens on the same folder, as a real restart
    // would.
    gui.window.reset();
    // Counts over both starts that follow: the first has to ask and the second must not, so the
    // final count is 1. A request that was never cleared would give 2.
    int asked = 0;
    ui::MainWindowOptions options;
    options.ProgramFolder = gui.folder.Path();
    options.Person = &gui.person;
    options.Time = &gui.clock;
    options.ChooseMachine = [&asked](QWidget*) {
        ++asked;
        return ui::WelcomeChoice{"Plenzor_v1.0", LinkKind::Simulation};
    };
    {
        ui::MainWindow window(options);
        ASSERT_TRUE(window.Startup());
        // The answer given at the renewed question must take effect in that same start.
        EXPECT_EQ(window.App().MachineTypeName, "Plenzor_v1.0");
    }
    ui::MainWindow after(options);
    ASSERT_TRUE(after.Startup());
    EXPECT_EQ(asked, 1);
}

} // namespace
} // namespace plz
