// What a new user meets: the starter library on first start, a project that
// overhangs the block, every button explained in every language, the texts of
// dialogs and Qt's own words in the chosen language.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

#include <filesystem>
#include <iterator>
#include <set>

#include "EditorTestsSupport.h"
#include "i18n/LanguageFile.h"
#include "ui/ApplyTexts.h"
#include "ui/LanguageDialog.h"
#include "ui/QtTranslations.h"

namespace plz {
namespace {

namespace fs = std::filesystem;
using test::EditorGui;
using test::Profile;

TEST(FirstStart, TheStarterLibraryIsCopiedAndTheMessageNamesTheFolder) {
    test::TempFolder starter;
    fs::create_directories(starter.File("Profils"));
    test::WriteBytes(starter.File("Profils/naca0012.dat"), "NACA 0012\n1 0\n0.5 0.05\n0 0\n0.5 -0.05\n1 0\n");
    test::GuiFixture gui;
    ui::MainWindowOptions options;
    options.ProgramFolder = gui.folder.Path();
    options.Person = &gui.person;
    options.Time = &gui.clock;
    options.StarterLibrary = starter.Path();
    options.ChooseMachine = [](QWidget*) { return ui::WelcomeChoice{"Plenzor_v1.2", LinkKind::Simulation}; };
    {
        ui::MainWindow window(options);
        ASSERT_TRUE(window.Startup());
        ASSERT_EQ(gui.person.Numbers(), std::vector<int>{2});
        EXPECT_EQ(gui.person.Shown[0].Suffix, gui.folder.Path() + "/Bibliotheque");
        EXPECT_TRUE(fs::exists(gui.folder.File("Bibliotheque/Profils/naca0012.dat")));
        EXPECT_TRUE(fs::is_directory(gui.folder.File("Bibliotheque/Mes Decoupes")));
    }
    // The next start finds the library: no message, and a file the person
    // changed or removed is left as it is.
    test::WriteBytes(gui.folder.File("Bibliotheque/Profils/naca0012.dat"), "mine");
    gui.person.Shown.clear();
    ui::MainWindow again(options);
    ASSERT_TRUE(again.Startup());
    EXPECT_TRUE(gui.person.Shown.empty());
    EXPECT_EQ(test::ReadBytes(gui.folder.File("Bibliotheque/Profils/naca0012.dat")), "mine");
}

// A profile larger than the block says so beside the block's size and one
// click fits it; the fit option itself stays as it was.
TEST(FirstUse, AProjectOverhangingTheBlockOffersTheFit) {
    EditorGui gui;
    auto* warning = gui.find<QLabel>("lblDepassementBloc");
    auto* fitOnce = gui.find<QAbstractButton>("cmdAjusterAuBloc");
    EXPECT_FALSE(warning->isVisible());
    gui.ShowInPreview({Profile({{0, 0}, {290, 0}, {290, 100}, {0, 100}, {0, 0}})});
    gui.AddFromPreview(1);
    ASSERT_EQ(gui.project().ProjectCount(), 1);
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text(), "Plus grand que le bloc");
    ASSERT_TRUE(fitOnce->isVisible());
    fitOnce->click();
    const Sequence& s = gui.project().ProjectSequences[0];
    EXPECT_GE(s.MinX, 2.0f);
    EXPECT_LE(s.MaxX, 242.0f);
    EXPECT_FALSE(warning->isVisible());
    EXPECT_FALSE(fitOnce->isVisible());
    EXPECT_FALSE(gui.find<QCheckBox>("chkCentrer_0")->isChecked());
    EXPECT_FLOAT_EQ(gui.window().App().SourceScale, 1.0f);
    // Undo brings the overhang back, and the warning with it.
    gui.click("cmdUndo_0");
    EXPECT_TRUE(warning->isVisible());
}

// The warning row beside the block's size tells a project larger than the
// block from one only outside it, and coming or going it moves nothing above
// it: a click aimed at the block's size or a tool lands where it was aimed.
TEST(FirstUse, TheBlockWarningSaysWhyAndMovesNothing) {
    EditorGui gui;
    auto* warning = gui.find<QLabel>("lblDepassementBloc");
    auto* fitOnce = gui.find<QAbstractButton>("cmdAjusterAuBloc");
    const char* const still[] = {"txtBloc_0", "txtBloc_1", "lblCoteBloc_1", "chkCentrer_0", "cmdAligner_0",
                                 "cmdPoubelle", "lblDimensionsBloc"};
    auto places = [&] {
        QApplication::processEvents();
        std::vector<QRect> at;
        for (const char* name : still) {
            QWidget* w = gui.find<QWidget>(name);
            at.push_back(QRect(w->mapTo(&gui.window(), QPoint(0, 0)), w->size()));
        }
        return at;
    };
    const std::vector<QRect> empty = places();
    const struct {
        const char* name;
        Sequence profile;
        bool shown;
        const char* text;
    } cases[] = {
        {"inside", test::Square(20, 20, 100), false, ""},
        {"partly out on the right", test::Square(200, 20, 100), true, "En dehors du bloc"},
        {"wholly out below", test::Square(20, -300, 50), true, "En dehors du bloc"},
        {"wider than the block", Profile({{0, 10}, {290, 10}, {290, 100}, {0, 10}}), true, "Plus grand que le bloc"},
        {"higher than the block, inside across", Profile({{10, 0}, {50, 0}, {50, 250}, {10, 0}}), true,
         "Plus grand que le bloc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gui.Place({c.profile});
        EXPECT_EQ(warning->isVisible(), c.shown);
        EXPECT_EQ(fitOnce->isVisible(), c.shown);
        if (c.shown) {
            EXPECT_EQ(warning->text().toStdString(), c.text);
        }
        const std::vector<QRect> now = places();
        for (size_t k = 0; k < now.size(); ++k) EXPECT_EQ(now[k], empty[k]) << still[k];
        // The fit brings it in and the row goes, still moving nothing.
        if (c.shown) {
            fitOnce->click();
            EXPECT_FALSE(warning->isVisible());
            EXPECT_EQ(places(), empty);
        }
    }

    // The text follows the language, also while shown, and the row stays on
    // one line within the panel.
    const struct {
        int option;
        const char* outside;
        const char* larger;
    } languages[] = {
        {2, "Outside the block", "Larger than the block"},
        {3, "Außerhalb des Blocks", nullptr},
        {4, "Fuera del bloque", nullptr},
        {0, "En dehors du bloc", "Plus grand que le bloc"},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.outside);
        gui.Place({test::Square(200, 20, 100)});
        ui::LanguageDialog dialog(gui.window());
        dialog.findChild<QAbstractButton*>(QString("optLangue_%1").arg(l.option))->click();
        dialog.findChild<QAbstractButton*>("cmdValiderLangue")->click();
        EXPECT_EQ(warning->text().toStdString(), l.outside);
        for (const Sequence& profile : {test::Square(200, 20, 100), test::Square(-20, 20, 300)}) {
            gui.Place({profile});
            ASSERT_TRUE(fitOnce->isVisible());
            EXPECT_EQ(places(), empty);
            EXPECT_GE(warning->width(), warning->sizeHint().width()) << warning->text().toStdString();
            EXPECT_LT(fitOnce->geometry().right(), fitOnce->parentWidget()->width());
        }
        if (l.larger) {
            EXPECT_EQ(warning->text().toStdString(), l.larger);
        }
    }
}

TEST(FirstUse, NewProjectSwitchesFittingOff) {
    EditorGui gui;
    gui.Place({Profile({{10, 10}, {110, 60}})});
    gui.find<QCheckBox>("chkCentrer_0")->click();
    ASSERT_TRUE(gui.find<QCheckBox>("chkCentrer_0")->isChecked());
    gui.gui.person.Answers.push_back(MessageAnswer::No);
    gui.click("cmdNouveauProjet");
    EXPECT_FALSE(gui.find<QCheckBox>("chkCentrer_0")->isChecked());
    EXPECT_FALSE(gui.model().FitOptions()[0]);
}

TEST(FirstUse, OpeningAProjectAsksUnderItsOwnTitle) {
    EditorGui gui;
    gui.Place({Profile({{10, 10}, {110, 60}})});
    const std::string file = gui.gui.folder.File("other.plz");
    test::WriteBytes(file, "[ParametresSequences]\r\nNombreSequences=1\r\n[Sequence1]\r\nNombrePoints=2\r\n"
                           "1=0:0:0\r\n2=10:0:0\r\n[Decoupe]\r\nTypeEntree=0\r\nTypeSortie=2\r\n");
    gui.gui.person.Shown.clear();
    gui.gui.person.Answers.push_back(MessageAnswer::No);
    gui.part->OpenChosenFile(QString::fromStdString(file));
    ASSERT_FALSE(gui.gui.person.Shown.empty());
    EXPECT_EQ(gui.gui.person.Shown[0].Number, 11);
    EXPECT_EQ(gui.gui.person.Shown[0].Title, "Ouvrir un projet");
}

// Every button of the editing views and of the cut tab's options shows a
// picture and has a tooltip in every language.
TEST(FirstUse, EveryButtonHasAPictureAndATooltipInEveryLanguage) {
    EditorGui gui;
    const char* const buttons[] = {"cmdAfficherSensSequ", "cmdMiroirFichierSource", "cmdInverserSensSequ",
                                   "optEntrerBloc_0",     "optEntrerBloc_1",        "optEntrerBloc_2",
                                   "optSortirBloc_0",     "optSortirBloc_1",        "optSortirBloc_2",
                                   "optDecalage_1",       "optDecalage_2",          "optDecalage_3",
                                   "optTrajetRetour_0",   "optTrajetRetour_1",      "optTrajetRetour_2"};
    for (const char* name : buttons) EXPECT_FALSE(gui.find<QAbstractButton>(name)->icon().isNull()) << name;
    for (int option = 0; option < 5; ++option) {
        ui::LanguageDialog dialog(gui.window());
        dialog.findChild<QAbstractButton*>(QString("optLangue_%1").arg(option))->click();
        dialog.findChild<QAbstractButton*>("cmdValiderLangue")->click();
        SCOPED_TRACE(gui.window().App().LanguageName);
        std::set<QString> tips;
        for (const char* name : buttons) {
            const QString tip = gui.find<QAbstractButton>(name)->toolTip();
            EXPECT_FALSE(tip.isEmpty()) << name;
            tips.insert(tip);
        }
        EXPECT_FALSE(gui.find<QWidget>("pctAjoutPoint")->toolTip().isEmpty());
        // Each says something of its own.
        EXPECT_EQ(tips.size(), std::size(buttons));
    }
}

// The file dialogs speak the interface's language, and Qt's own words follow
// the language chosen.
TEST(FirstUse, DialogTextsAndQtsOwnWordsFollowTheLanguage) {
    EditorGui gui;
    const struct {
        int option;
        const char* code;
        const char* openTitle;
        const char* knownFiles;
        bool qtTranslated;
    } cases[] = {
        {2, "english", "Open a project or a profile file (.plz, .dxf, .dat, .plt, .eps, .svg, .txt)", "All known files", false},
        {3, "deutsch", "Ein Projekt oder eine Profildatei öffnen (.plz, .dxf, .dat, .plt, .eps, .svg, .txt)", "Alle bekannten Dateien", true},
        {4, "espanol", "Abrir un proyecto o un archivo de perfil (.plz, .dxf, .dat, .plt, .eps, .svg, .txt)", "Todos los archivos conocidos", true},
        {0, "francais", "Ouvrir un projet ou un fichier profil (.plz, .dxf, .dat, .plt, .eps, .svg, .txt)", "Tous les fichiers connus", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ui::LanguageDialog dialog(gui.window());
        dialog.findChild<QAbstractButton*>(QString("optLangue_%1").arg(c.option))->click();
        dialog.findChild<QAbstractButton*>("cmdValiderLangue")->click();
        gui.Requests.clear();
        gui.click("cmdOuvrirFichierSequ");
        ASSERT_EQ(gui.Requests.size(), 1u);
        EXPECT_EQ(gui.Requests[0].Title, QString::fromUtf8(c.openTitle));
        const QStringList& filters = gui.Requests[0].Filters;
        EXPECT_TRUE(std::any_of(filters.begin(), filters.end(), [&c](const QString& f) {
            return f.startsWith(QString::fromUtf8(c.knownFiles));
        }));
        const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
        const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
        EXPECT_EQ(cancel != "Cancel", c.qtTranslated) << cancel.toStdString();
        EXPECT_EQ(lookIn != "Look in:", c.qtTranslated) << lookIn.toStdString();
    }
}

// The American set spells as Americans do where the two English sets differ.
TEST(FirstUse, TheUsSetSaysColor) {
    const LanguageLoadResult us = LoadLanguage("USA");
    ASSERT_TRUE(us.Set);
    EXPECT_EQ(us.Set->Labels(36), "Color or grayscale image");
    EXPECT_EQ(NamedText(*us.Set, "vectoriseOutlines.text"), "Vectorized outlines");
    EXPECT_EQ(LoadLanguage("english").Set->Labels(36), "Colour or greyscale image");
}

} // namespace
} // namespace plz
