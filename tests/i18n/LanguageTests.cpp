/*
 * Checks the program's translated texts from the raw file format up to the finished strings shown
 * for a given machine. Sets are loaded either from the compiled-in copies or from a folder, and
 * most checks compare a loaded set with the French one, which also fills the gaps of the others.
 * Further tests cover how a code or a system locale picks a set, how placeholders and numbers are
 * filled in, and how broken, missing or circular files are refused. The folder tests work on
 * temporary copies, so the source files are only read.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TestSupport.h"
#include "core/Labels.h"
#include "i18n/ControlCatalogue.h"
#include "i18n/LanguageFile.h"
#include "i18n/LanguageSet.h"

namespace plz {
namespace {

// PLENZOR_SOURCE_DIR has to be defined by the build as a string. The tests that use this path read
// the language files from the source tree, so they need it at run time too.
const std::string SourceLangFolder = std::string(PLENZOR_SOURCE_DIR) + "/resources/lang";

// A failed load is recorded with its error, and the caller goes on with an empty set. EXPECT is
// used because the ASSERT macros return without a value and cannot stand in a function that
// returns one.
LanguageSet Load(std::string_view code) {
    LanguageLoadResult result = LoadLanguage(code);
    EXPECT_TRUE(result.Set) << result.Error;
    return result.Set ? *result.Set : LanguageSet{};
}

// A missing key fails the test under its own name and then reads as an empty string, so callers
// can compare the result without testing a pointer.
std::string Control(const LanguageSet& set, std::string_view key) {
    const std::string* text = set.Controls.Find(key);
    EXPECT_NE(text, nullptr) << key;
    return text ? *text : std::string();
}

// The figures the about box tests look for: 304 and 266 for the travels, 1.0 mm and 1600 steps for
// all three offsets. Changing one here means changing the expected texts as well.
MachineFigures ShippedMachine(std::string name) {
    MachineFigures figures;
    figures.MachineTypeName = std::move(name);
    figures.TravelX = 304.0f;
    figures.TravelY = 266.0f;
    figures.HomeOffsetMm = {1.0f, 1.0f, 1.0f};
    figures.HomeOffsetSteps = {1600, 1600, 1600};
    return figures;
}

// Splits at CR LF only; a lone CR or LF stays inside its line. The piece after the last break is
// always added, so "a\r\nb" gives two lines, "a\r\n" gives "a" and an empty one, and an empty text
// gives one empty line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return lines;
        start = end + 2;
    }
}

// Each CR needs an LF right after it and each LF a CR right before it: "a\r\nb" passes, "a\nb" and
// "a\r" do not. The tests on i come first so that the neighbour is never read outside the text. An
// empty text passes.
bool OnlyCrLfBreaks(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    }
    return true;
}

// ---- Every shipped set is whole ----------------------------------------

class EverySet : public ::testing::TestWithParam<const char*> {};

TEST_P(EverySet, IsCompleteAndHasNoStrayKeys) {
    // Both sources go through the same checks, since a set could be whole in the folder and not in
    // the compiled copy. The trace tells which pass a failure belongs to.
    for (const bool fromFolder : {false, true}) {
        SCOPED_TRACE(fromFolder ? "from the source folder" : "compiled in");
        LanguageLoadResult result = fromFolder ? LoadLanguage(GetParam(), SourceLangFolder) : LoadLanguage(GetParam());
        ASSERT_TRUE(result.Set) << result.Error;
        const LanguageSet& set = *result.Set;
        EXPECT_EQ(set.Code, GetParam());
        // The streamed front() is evaluated only when the check fails, that is when the list holds
        // at least one entry, so it is not called on an empty list.
        EXPECT_TRUE(set.Missing.empty()) << "first missing: " << set.Missing.front();
        EXPECT_TRUE(set.UnknownKeys.empty()) << "first unknown: " << set.UnknownKeys.front();
        for (int n = 1; n <= MessageCount; ++n) {
            // Message 49 is the one number that must stay blank, in text and in title. It is left
            // out here and checked after the loop.
            if (n == 49) continue;
            EXPECT_FALSE(set.Messages.Text(n).empty()) << "message " << n;
            EXPECT_FALSE(set.Messages.Title(n).empty()) << "message " << n;
        }
        EXPECT_EQ(set.Messages.Text(49), "");
        EXPECT_EQ(set.Messages.Title(49), "");
        for (int n = 1; n <= LabelCount; ++n) EXPECT_FALSE(set.Labels(n).empty()) << "label " << n;
        // The size has to be asserted first, because the loop reads both lists by the same index.
        // A set must hold exactly the catalogue's controls, in the catalogue's order.
        ASSERT_EQ(set.Controls.Size(), TranslatedControls().size());
        for (size_t i = 0; i < TranslatedControls().size(); ++i) {
            const ControlText& control = set.Controls.All()[i];
            EXPECT_EQ(control.Key, TranslatedControls()[i].Key) << "applied out of order";
            EXPECT_EQ(control.Window, TranslatedControls()[i].Window) << control.Key;
            EXPECT_FALSE(control.Text.empty()) << control.Key;
            EXPECT_TRUE(OnlyCrLfBreaks(control.Text)) << control.Key;
        }
    }
}

// Why a block box refused a size stands on one line under the boxes: a break
// or a long text would push what is under it down.
TEST_P(EverySet, BlockRefusalsHoldOneShortLine) {
    LanguageLoadResult result = LoadLanguage(GetParam());
    ASSERT_TRUE(result.Set) << result.Error;
    for (int n : {Lbl::BlockNotANumber, Lbl::BlockTooSmall, Lbl::BlockTooLarge}) {
        const std::string& text = result.Set->Labels(n);
        EXPECT_FALSE(text.empty()) << "label " << n;
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << "label " << n;
        // size() counts bytes, not letters: in UTF-8 an accented letter such as é takes two, so an
        // accented text reaches the limit of 40 with fewer characters.
        EXPECT_LE(text.size(), 40u) << "label " << n;
    }
}

// The codes double as the test names, which works because they are made of plain letters. A new
// code with a dash or a blank would need another name function.
INSTANTIATE_TEST_SUITE_P(Codes, EverySet, ::testing::Values("francais", "USA", "english", "deutsch", "espanol"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Compares the copies byte for byte, so a difference in line endings alone is enough to fail. The
// count is asserted first, as a language without a compiled copy would otherwise go unnoticed by
// the loop.
TEST(LanguageFiles, CompiledCopiesMatchTheSourceFiles) {
    ASSERT_EQ(EmbeddedLanguageFiles().size(), LanguageCodes().size());
    for (const EmbeddedFile& file : EmbeddedLanguageFiles()) {
        const std::string source = test::ReadBytes(SourceLangFolder + "/" + file.Name);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.Data), file.Size), source) << file.Name;
    }
}

// ---- The French set ------------------------------------------------------

TEST(FrenchSet, MessagesKeepTheirExactWording) {
    const LanguageSet fr = Load("francais");
    // The library folder's full path follows this text in the box.
    EXPECT_EQ(fr.Messages.Text(2), "Le dossier de la bibliothèque est absent. Il va être créé avec une bibliothèque de "
                                   "départ (profils d'ailes et formes), que vous pourrez compléter avec vos propres "
                                   "fichiers :");
    // The quotes inside the text, the CR LF breaks and the blank before the second break are all
    // part of the expected wording.
    EXPECT_EQ(fr.Messages.Text(3),
              "Le fichier \"Plenzor Software.ini\" contient des clés qui commencent par \"NbrPasToOri...\".\r\n"
              "Ces clés ne sont plus valides et vont être remplacées par les \r\n"
              "nouvelles clés de type \"MmToOri...\" pour que Plenzor Software puisse fonctionner correctement.");
    EXPECT_EQ(fr.Messages.Title(3), "Ancienne version du .ini");
    EXPECT_EQ(fr.Messages.Text(9), "Coupez l'alimentation de la Plenzor avant de quitter le programme.\r\n"
                                   "Vérifiez également que votre projet est sauvegardé.\r\n\r\n"
                                   "Confirmez-vous la fermeture de l'application ?");
    // Titles 1 and 16 differ only by the full stop, so they must not be merged into one text.
    EXPECT_EQ(fr.Messages.Title(1), "Calcul impossible.");
    EXPECT_EQ(fr.Messages.Title(16), "Calcul impossible");
    EXPECT_EQ(fr.Messages.Text(39), "Découpe terminée, fil en position de repos, chauffe coupée.");
    EXPECT_EQ(fr.Messages.Title(39), "Plenzor disponible");
    EXPECT_EQ(fr.Messages.Text(59), "La vitesse de cette matière ne peut pas être changée. Créez une nouvelle matière.");
    EXPECT_EQ(fr.Messages.Title(59), "Modification impossible");
}

TEST(FrenchSet, LabelsKeepTheirBlanks) {
    const LanguageSet fr = Load("francais");
    // Blanks at either end count in these comparisons, so a loader that trimmed its values would
    // fail on labels 5, 7, 10 and 22.
    EXPECT_EQ(fr.Labels(1), "Cliquez sur un point d'un trajet pour le couper en deux trajets.");
    EXPECT_EQ(fr.Labels(5), "Sélection : ");
    EXPECT_EQ(fr.Labels(7), " Pas de contour sous le pointeur. Double-cliquez \r\n"
                            "  sur un contour ou faites le glisser dans le bloc.");
    EXPECT_EQ(fr.Labels(10), " mm - Suivant Y : ");
    EXPECT_EQ(fr.Labels(22), " s. de mise en température.");
    EXPECT_EQ(fr.Labels(38), "Origine horizontale atteinte");
}

TEST(FrenchSet, ControlTextsOverrideTheWindowDefaults) {
    const LanguageSet fr = Load("francais");
    // The part of the key after the dot names the property: a window title, a title, a text, a
    // tooltip or a numbered tab. Two controls may share a wording, as the two stop buttons do, but
    // each keeps its own key.
    const std::pair<const char*, const char*> cases[] = {
        {"frmAboutAndSettings.windowTitle", "Paramètres"},
        {"frmParametres.windowTitle", "Paramètres de la machine"},
        {"frameAnnulationFil.title", "Annuler / Quitter"},
        {"lblPiloterLeFil.text", " Piloter le fil "},
        {"lblStopReprise.text", " Stop / Reprise "},
        {"lblFil.text", " Fil "},
        {"lblTitreChauffe.text", " Chauffe "},
        {"cmdSettings.toolTip", "Paramètres"},
        {"cmdLangue.toolTip", "Changer la langue"},
        {"chkZoomProjet.toolTip", "Zoomer sur le bloc"},
        {"pctZoomInfo.toolTip", "Zoom : clic droit + molette ou flèches haut et bas"},
        {"cmdSTOP.toolTip", "Arrêt d'urgence !"},
        {"cmdStopRetourApresReprise.toolTip", "Arrêt d'urgence !"},
        {"optTrajetRetour_2.toolTip", "Par le haut"},
        {"optOutils_6.toolTip", "Modifier le point d'entrée"},
        {"cmdGestionMatiere_0.toolTip", "Nouvelle matière"},
        {"cmdGestionMatiere_2.toolTip", "Supprimer la matière"},
        {"optDecalage_3.toolTip", "0.5mm"},
        {"cmdImporterImage_0.toolTip", "Importer..."},
        {"cmdRecadrerLaSelection.toolTip", "Recadrer"},
        {"optApercu_1.toolTip", "Annuler"},
        {"optInterieur_0.toolTip", "Supprimer les tracés intérieurs"},
        {"optInterieur_1.toolTip", "Conserver les tracés intérieurs"},
        {"chkVoirPointsVecto.toolTip", "Affichage des points"},
        {"cmdSauverVecto.toolTip", "Sauver en .DXF"},
        {"cmdQuitterImpConv.toolTip", "Valider"},
        {"SSTab1.tabText_0", "Création"},
        {"SSTab1.tabText_1", "Découpe"},
        {"lblDecoupeInactive.text",
         "L'accès à cette partie du logiciel est impossible\r\ncar l'interface USB n'est pas détectée."},
    };
    for (const auto& [key, text] : cases) EXPECT_EQ(Control(fr, key), text) << key;
    EXPECT_EQ(fr.Flag, "fr");
}

// ---- The other sets ------------------------------------------------------

// Words that are written the same in French and in the other language, and
// the technical texts (offsets, version) that read the same everywhere.
const std::set<std::string> SameInEveryLanguage = {
    "Zoom", "Stop", "Information", "Image", "0mm", "-0.5mm", "0.5mm", "Version {major}.{minor}.{revision}",
    "{machine} Software", "Simulation", "Positions", "Axes", "Plotter", "Encapsulated PostScript", "RPFC",
    "H",  // the block's height: Hauteur, Height, Höhe
};

// A text equal to the French one is accepted only if it is listed in SameInEveryLanguage. This
// also catches a gap that was filled from French, as the filled text is then identical. A new text
// that really reads the same in both languages has to be added to that list.
TEST(OtherSets, HoldNoLeftoverFrenchText) {
    const LanguageSet fr = Load("francais");
    for (const char* code : {"english", "USA", "deutsch", "espanol"}) {
        SCOPED_TRACE(code);
        const LanguageSet set = Load(code);
        for (int n = 1; n <= MessageCount; ++n) {
            if (n == 49) continue;
            // Text and title of a message are each compared with their own French counterpart, so
            // a translated text does not hide a title left in French.
            for (const bool title : {false, true}) {
                const std::string& text = title ? set.Messages.Title(n) : set.Messages.Text(n);
                if (text == (title ? fr.Messages.Title(n) : fr.Messages.Text(n))) {
                    EXPECT_TRUE(SameInEveryLanguage.count(text)) << "message " << n << (title ? " title" : " text")
                                                                  << " is still French: " << text;
                }
            }
        }
        for (int n = 1; n <= LabelCount; ++n) {
            if (set.Labels(n) == fr.Labels(n)) {
                EXPECT_TRUE(SameInEveryLanguage.count(set.Labels(n))) << "label " << n << ": " << set.Labels(n);
            }
        }
        for (const ControlText& control : set.Controls.All()) {
            // The French text is looked up by key and not by position, so the comparison does not
            // depend on the order of the two lists, and a key absent from French is reported too.
            if (control.Text == Control(fr, control.Key)) {
                EXPECT_TRUE(SameInEveryLanguage.count(control.Text)) << control.Key << ": " << control.Text;
            }
        }
    }
}

TEST(OtherSets, EnglishHasNoFrenchLetters) {
    for (const char* code : {"english", "USA"}) {
        const LanguageSet set = Load(code);
        // The place is passed along with the text so that a failure names the message, label or
        // control it came from.
        const auto check = [&](const std::string& text, const std::string& where) {
            // The letters are strings and not single characters because each takes two bytes in
            // UTF-8, and find has to match both.
            for (const char* letter : {"é", "è", "ê", "à", "ç", "ù", "ô", "î"})
                EXPECT_EQ(text.find(letter), std::string::npos) << code << " " << where << ": " << text;
        };
        for (int n = 1; n <= MessageCount; ++n) {
            check(set.Messages.Text(n), "message " + std::to_string(n));
            check(set.Messages.Title(n), "message title " + std::to_string(n));
        }
        for (int n = 1; n <= LabelCount; ++n) check(set.Labels(n), "label " + std::to_string(n));
        for (const ControlText& control : set.Controls.All()) check(control.Text, control.Key);
    }
}

// One expected wording per language. The English column serves both the english and the USA set,
// so only entries spelt alike in both can be listed.
struct TellingRow {
    const char* entry;  // "label N", "message N" or a control key
    const char* english;
    const char* spanish;
    const char* german;
};

std::string Entry(const LanguageSet& set, const std::string& entry) {
    if (entry.rfind("label ", 0) == 0) return set.Labels(std::stoi(entry.substr(6)));
    if (entry.rfind("message ", 0) == 0) return set.Messages.Text(std::stoi(entry.substr(8)));
    const std::string* text = set.Controls.Find(entry);
    return text ? *text : "<none>";
}

TEST(OtherSets, TellingRowsAreVerbatim) {
    // The rows repeat the language files letter for letter, blanks included, so a text changed
    // there must be changed here as well.
    const TellingRow rows[] = {
        {"label 18", "THE WIRE IS MOVING", "EL HILO SE DESPLAZA", "Der Draht bewehgt sich"},
        {"label 19", "THE WIRE IS WARMING", "EL HILO SE CALIENTA", "Der Draht heitzt auf"},
        {"label 20", "THE WIRE IS GETTING TO TEMPERATURE", "HILO TOMANDO TEMPERATURA", "Draht in temperatur setzen"},
        {"label 30", "Control wire", "Pilotaje del hilo", "Fahren des Drahts"},
        {"message 25", "The operation was canceled.", "La operación a sido anulada.", "Der Vorgang wurde abgebrochen."},
        {"lblPiloterLeFil.text", " Wire driver ", " Conducir el hilo ", " Draht steuerung "},
        {"frameAnnulationFil.title", "Cancel / End Session", "Cancelar / Salir", "Stornieren / Verlassen"},
        {"frmParametres.windowTitle", "Machine parameters", "Parámetros de la máquina", "Maschinenparameter"},
        {"SSTab1.tabText_0", "Creation", "Creación", "Entwurf"},
        {"SSTab1.tabText_1", "Cut", "Recorte", "Schneiden"},
    };
    // The four sets are loaded once before the loop, as the rows only read from them.
    const LanguageSet english = Load("english"), usa = Load("USA"), spanish = Load("espanol"),
                      german = Load("deutsch");
    for (const TellingRow& row : rows) {
        EXPECT_EQ(Entry(english, row.entry), row.english) << row.entry;
        EXPECT_EQ(Entry(usa, row.entry), row.english) << row.entry;
        EXPECT_EQ(Entry(spanish, row.entry), row.spanish) << row.entry;
        EXPECT_EQ(Entry(german, row.entry), row.german) << row.entry;
    }
}

TEST(OtherSets, UsAndUkDifferOnlyInFlagAndSpelling) {
    const LanguageSet uk = Load("english"), us = Load("USA");
    EXPECT_EQ(uk.Flag, "gb");
    EXPECT_EQ(us.Flag, "us");
    EXPECT_EQ(Control(uk, "chkCouleurProfils.toolTip"), "Alternate profile colours");
    EXPECT_EQ(Control(us, "chkCouleurProfils.toolTip"), "Alternate profile colors");
    // Messages have no exceptions at all: a spelling difference in one of them would need a skip
    // like the one for label 36.
    for (int n = 1; n <= MessageCount; ++n) {
        EXPECT_EQ(uk.Messages.Text(n), us.Messages.Text(n)) << n;
        EXPECT_EQ(uk.Messages.Title(n), us.Messages.Title(n)) << n;
    }
    // Colour, grey, vectorise and wastebasket are spelt the American way.
    EXPECT_EQ(us.Labels(36), "Color or grayscale image");
    for (int n = 1; n <= LabelCount; ++n) {
        // Label 36 differs on purpose, and its American wording is checked just above.
        if (n == 36) continue;
        EXPECT_EQ(uk.Labels(n), us.Labels(n)) << n;
    }
    // Keys allowed to differ between the two sets. They are skipped and not compared, so only the
    // colour tooltip has both its spellings checked. A new text with two spellings belongs in this
    // list.
    const std::set<std::string> spelt = {"chkCouleurProfils.toolTip", "trashDone.text", "trashFailed.text",
                                         "vectoriseWindow.text", "vectoriseOutlines.text", "filterContours.text"};
    // Equal sizes are asserted because the loop pairs the two lists by index and would otherwise
    // read past the shorter one.
    ASSERT_EQ(uk.Controls.Size(), us.Controls.Size());
    for (size_t i = 0; i < uk.Controls.Size(); ++i) {
        const ControlText& a = uk.Controls.All()[i];
        const ControlText& b = us.Controls.All()[i];
        if (spelt.count(a.Key)) continue;
        EXPECT_EQ(a.Text, b.Text) << a.Key;
    }
}

TEST(OtherSets, GermanHasItsOwnTooltipsForTheTwoControlsLeftOpen) {
    const LanguageSet fr = Load("francais"), de = Load("deutsch");
    // Being non-empty is not enough here, since a missing German text would be filled from French.
    // It must also differ from the French one.
    for (const char* key : {"cmdEffacerFichier.toolTip", "optOutils_6.toolTip"}) {
        EXPECT_FALSE(Control(de, key).empty()) << key;
        EXPECT_NE(Control(de, key), Control(fr, key)) << key;
    }
}

// ---- Choosing a set ------------------------------------------------------

TEST(LanguageChoice, AnyOtherCodeGivesFrench) {
    const LanguageSet fr = Load("francais");
    // Codes are matched exactly: another case, as in "usa" or "English", or a trailing blank makes
    // the code unknown. Such a code loads French without an error.
    for (const char* code : {"", "klingon", "English", "usa", "FRANCAIS", "francais "}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(ResolveLanguageCode(code), "francais");
        // The dialog gives -1, no option, even though the code resolves to French, whose own
        // option is 0. Callers must not use the result as an index without checking it.
        EXPECT_EQ(LanguageDialogOption(code), -1);
        const LanguageSet set = Load(code);
        EXPECT_EQ(set.Code, "francais");
        EXPECT_EQ(set.Flag, "fr");
        EXPECT_EQ(set.Messages.Text(25), fr.Messages.Text(25));
    }
}

TEST(LanguageChoice, DialogOptionsFollowTheCodes) {
    // USA comes before english. These numbers tie the dialog's options to the codes, so reordering
    // one side alone would select the wrong language.
    const std::pair<const char*, int> cases[] = {
        {"francais", 0}, {"USA", 1}, {"english", 2}, {"deutsch", 3}, {"espanol", 4}};
    for (const auto& [code, option] : cases) {
        EXPECT_EQ(LanguageDialogOption(code), option) << code;
        EXPECT_EQ(ResolveLanguageCode(code), code);
    }
}

// Messages and labels count from 1, so 0 and one past the last are both outside. They read as
// empty strings, while an unknown control key gives a null pointer that the caller has to test.
TEST(LanguageChoice, TablesOutsideTheirRangeReadEmpty) {
    const LanguageSet fr = Load("francais");
    for (int n : {-1, 0, MessageCount + 1}) {
        EXPECT_EQ(fr.Messages.Text(n), "");
        EXPECT_EQ(fr.Messages.Title(n), "");
    }
    for (int n : {0, LabelCount + 1}) EXPECT_EQ(fr.Labels(n), "");
    EXPECT_EQ(fr.Controls.Find("cmdNothing.toolTip"), nullptr);
}

TEST(LanguageChoice, FolderCandidatesStartBesideTheProgram) {
    const std::vector<std::string> folders = LanguageFolderCandidates("/opt/plenzor");
    // front() is undefined on an empty list, so this has to stop the test before the next line.
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(folders.front(), "/opt/plenzor/lang");
}

// ---- Texts built from the machine -----------------------------------------

TEST(BuiltTexts, FollowTheMachineType) {
    const LanguageSet fr = Load("francais");
    // Both results are built from the same French set. BuildLanguageTexts has to return a filled
    // copy and leave the placeholders of its input alone, or the second machine would get the name
    // of the first.
    const LanguageSet v10 = BuildLanguageTexts(fr, ShippedMachine("Plenzor_v1.0"), ",");
    const LanguageSet v12 = BuildLanguageTexts(fr, ShippedMachine("Plenzor_v1.2"), ",");
    EXPECT_EQ(v10.Messages.Text(22), "Initialisation de la Plenzor_v1.0");
    EXPECT_EQ(v12.Messages.Text(22), "Initialisation de la Plenzor_v1.2");
    EXPECT_EQ(v12.Messages.Title(22), "Interface USB détectée");
    EXPECT_EQ(Control(v12, "lblTitle.text"), "Plenzor_v1.2 Software");
    // The templates themselves stay untouched for the next machine.
    EXPECT_EQ(fr.Messages.Text(22), "Initialisation de la {machine}");

    const LanguageSet en = BuildLanguageTexts(Load("english"), ShippedMachine("Plenzor_v1.2"), ".");
    // The expected apostrophe is the typographic one, U+2019, and not the plain ASCII quote.
    EXPECT_EQ(en.Messages.Text(22), "Plenzor_v1.2\u2019s initialization");
}

TEST(BuiltTexts, AboutBoxFiguresUseTheSystemSeparator) {
    const LanguageSet fr = Load("francais");
    // The last argument is the program version, major, minor and revision, which fills the three
    // placeholders of the version text. The calls that leave it out do not look at that text.
    const LanguageSet comma = BuildLanguageTexts(fr, ShippedMachine("Plenzor_v1.2"), ",", {1, 2, 3});
    const std::vector<std::string> lines = SplitLines(Control(comma, "lblParametres.text"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Course totale X : 304mm - Course totale Y : 266mm.");
    // The offset 1.0 keeps one decimal and takes the separator passed in, while travels and steps
    // are written as whole numbers.
    EXPECT_EQ(lines[1], "Décalage inter/origine X : 1,0mm, soit 1600 micropas.");
    EXPECT_EQ(lines[2], "Décalage inter/origine YG : 1,0mm, soit 1600 micropas.");
    EXPECT_EQ(lines[3], "Décalage inter/origine YD : 1,0mm, soit 1600 micropas.");
    EXPECT_EQ(Control(comma, "lblVersion.text"), "Version 1.2.3");

    const LanguageSet point = BuildLanguageTexts(fr, ShippedMachine("Plenzor_v1.2"), ".");
    // Only the separator argument changed, from comma to point, and the same line follows it.
    EXPECT_EQ(SplitLines(Control(point, "lblParametres.text"))[1],
              "Décalage inter/origine X : 1.0mm, soit 1600 micropas.");
    // The wording of the other languages is not compared here, only that no placeholder is left
    // over and that the figures got in. A misspelt placeholder in a file would leave its brace in
    // the text.
    for (const char* code : {"english", "deutsch", "espanol"}) {
        const LanguageSet set = BuildLanguageTexts(Load(code), ShippedMachine("Plenzor_v1.2"), ",");
        const std::string text = Control(set, "lblParametres.text");
        EXPECT_EQ(SplitLines(text).size(), 4u) << code;
        EXPECT_EQ(text.find('{'), std::string::npos) << code << ": " << text;
        EXPECT_NE(text.find("304"), std::string::npos) << code;
        EXPECT_NE(text.find("1,0"), std::string::npos) << code;
        EXPECT_NE(text.find("1600"), std::string::npos) << code;
    }
}

TEST(BuiltTexts, NumberForms) {
    // Halves go to the even neighbour: 65.5 gives 66 but 64.5 gives 64, and -3.5 gives -4. Large
    // numbers get no thousands separator.
    const std::pair<double, const char*> whole[] = {
        {304.0, "304"}, {65.5, "66"}, {64.5, "64"}, {0.0, "0"}, {-3.5, "-4"}, {1234567.0, "1234567"}};
    for (const auto& [value, text] : whole) EXPECT_EQ(FormatWhole(value), text) << value;
    // At least one decimal is written and at most three, with trailing zeros dropped: 1.25 keeps
    // two, 0.1234 is cut to 0,123, and 2.0004 rounds to 2.000 and so becomes 2,0.
    const std::pair<double, const char*> decimals[] = {
        {1.0, "1,0"}, {1.25, "1,25"}, {0.1234, "0,123"}, {12.5, "12,5"}, {0.0, "0,0"}, {-0.75, "-0,75"}, {2.0004, "2,0"}};
    for (const auto& [value, text] : decimals) EXPECT_EQ(FormatOneToThreeDecimals(value, ","), text) << value;
}

TEST(BuiltTexts, UnknownPlaceholdersStayAsWritten) {
    const MachineFigures machine = ShippedMachine("Plenzor_v1.0");
    // An unknown name keeps its braces, and a brace that is never closed is copied as it stands
    // instead of being an error.
    EXPECT_EQ(FillTemplate("{machine} {unknown} {", machine, ".", {}), "Plenzor_v1.0 {unknown} {");
    EXPECT_EQ(FillTemplate("no braces", machine, ".", {}), "no braces");
    // Doubled braces are no escape: the inner pair is replaced and the outer one remains around
    // the name.
    EXPECT_EQ(FillTemplate("{{machine}}", machine, ".", {}), "{Plenzor_v1.0}");
}

TEST(BuiltTexts, ProgramVersionIsRead) {
    // The parts are read as numbers between the points, so 12 is one minor version and not two
    // digits.
    const ProgramVersion version = ParseProgramVersion("1.12.3");
    EXPECT_EQ(version.Major, 1);
    EXPECT_EQ(version.Minor, 12);
    EXPECT_EQ(version.Revision, 3);
    // A part that is absent reads as 0.
    const ProgramVersion odd = ParseProgramVersion("2");
    EXPECT_EQ(odd.Major, 2);
    EXPECT_EQ(odd.Minor, 0);
}

// ---- The file format -----------------------------------------------------

TEST(LanguageFileFormat, ValuesKeepQuotesBlanksAndEscapes) {
    // The input mixes what a file may contain: a byte order mark, both comment signs, CR LF and
    // bare LF breaks, blanks around the equals sign or none, blanks after the closing quote, and a
    // last line without a break.
    const LanguageFileResult result = ParseLanguageFile(
        "\xEF\xBB\xBF# comment\r\n"
        "[language]\r\n"
        "code = \"english\"\r\n"
        "\r\n"
        "[messages]\r\n"
        "3.text = \"The file \"a.ini\" is old.\\nSecond line\"  \r\n"
        "3.title=\"  blanks kept  \"\r\n"
        "[labels]\n"
        "7 = \"C:\\\\Bibliotheque\"\n"
        "; another comment\n"
        "[frmPlenzor]\n"
        "cmdSTOP.toolTip = \"Stop!\"");
    ASSERT_TRUE(result.Content) << result.Error;
    const LanguageFileContent& content = *result.Content;
    EXPECT_EQ(content.Code, "english");
    // The counts are asserted before the entries are read by index. They also show that comments
    // and blank lines produce no entries.
    ASSERT_EQ(content.Messages.size(), 2u);
    EXPECT_EQ(content.Messages[0].Number, 3);
    EXPECT_FALSE(content.Messages[0].IsTitle);
    // The two characters \n in the file become a CR LF break in the text, and the quotes around
    // a.ini stay although they are not escaped, because the value runs to the last quote of the
    // line.
    EXPECT_EQ(content.Messages[0].Text, "The file \"a.ini\" is old.\r\nSecond line");
    EXPECT_TRUE(content.Messages[1].IsTitle);
    // Blanks inside the quotes belong to the value; those outside, as after the text of message 3,
    // do not.
    EXPECT_EQ(content.Messages[1].Text, "  blanks kept  ");
    ASSERT_EQ(content.Labels.size(), 1u);
    // A doubled backslash in the file stands for a single one.
    EXPECT_EQ(content.Labels[0].second, "C:\\Bibliotheque");
    ASSERT_EQ(content.Controls.size(), 1u);
    EXPECT_EQ(content.Controls[0].Window, "frmPlenzor");
    EXPECT_EQ(content.Controls[0].Key, "cmdSTOP.toolTip");
    EXPECT_EQ(content.Controls[0].Text, "Stop!");
}

TEST(LanguageFileFormat, BrokenLinesAreRefusedWithTheirNumber) {
    // One past the last message, whatever the count.
    const std::string pastLast = "[messages]\n" + std::to_string(MessageCount + 1) + ".text = \"out of range\"\n";
    // Kept in a named string because the table below stores only the pointer from c_str(), so the
    // string must live as long as the table.
    const std::string labelPastLast = "[labels]\n" + std::to_string(LabelCount + 1) + " = \"out of range\"\n";
    const std::pair<const char*, const char*> cases[] = {
        {"[messages]\n1.text = no quotes\n", "ligne 2"},
        {"[messages]\n1.text = \"unclosed\n", "ligne 2"},
        {"[messages]\n1.text = \"a \\t b\"\n", "ligne 2"},
        {"[messages]\n1.text = \"ends in a backslash\\\"\n", "ligne 2"},
        {"[messages]\n1.text = \"a\"\n1.text = \"b\"\n", "ligne 3"},
        {"1.text = \"before any section\"\n", "ligne 1"},
        {pastLast.c_str(), "ligne 2"},
        {"[messages]\n0.text = \"out of range\"\n", "ligne 2"},
        {"[messages]\n1.body = \"no such field\"\n", "ligne 2"},
        {labelPastLast.c_str(), "ligne 2"},
        {"[labels]\nx = \"not a number\"\n", "ligne 2"},
        {"[language]\ncolour = \"red\"\n", "ligne 2"},
        {"[frmPlenzor]\ncmdSTOP = \"no property\"\n", "ligne 2"},
        {"[frmPlenzor\n", "ligne 1"},
        {"[]\n", "ligne 1"},
        {"[labels]\n1 \"no equals sign\"\n", "ligne 2"},
        {"[labels]\n1 = \"Windows-1252 \xE9t\xE9\"\n", "ligne 2"},
    };
    for (const auto& [text, where] : cases) {
        const LanguageFileResult result = ParseLanguageFile(text);
        EXPECT_FALSE(result.Content) << text;
        EXPECT_NE(result.Error.find(where), std::string::npos) << text << " -> " << result.Error;
    }
}

TEST(LanguageFileFormat, AFileTooBigForASetIsRefused) {
    std::string big = "[labels]\n1 = \"";
    // 2u << 20 is 2,097,152 characters in one value. The line is otherwise well formed, so size is
    // the only ground for refusing it.
    big.append(2u << 20, 'x');
    big += "\"\n";
    const LanguageFileResult result = ParseLanguageFile(big);
    EXPECT_FALSE(result.Content);
    EXPECT_FALSE(result.Error.empty());
}

// ---- Loading from a folder -------------------------------------------------

class LanguageFolder : public ::testing::Test {
protected:
    // Runs before each test and copies every shipped file into that test's own folder. A test can
    // then damage one file while the rest stay whole, and neither the source files nor the other
    // tests notice.
    void SetUp() override {
        for (const LanguageCode& code : LanguageCodes())
            test::WriteBytes(folder.File(code.FileName), test::ReadBytes(SourceLangFolder + "/" + code.FileName));
    }
    test::TempFolder folder;
};

TEST_F(LanguageFolder, AMissingFileIsReportedByName) {
    // With a folder given, a missing file is an error: the compiled-in copy does not step in for
    // it.
    std::remove(folder.File("deutsch.lang").c_str());
    const LanguageLoadResult result = LoadLanguage("deutsch", folder.Path());
    EXPECT_FALSE(result.Set);
    EXPECT_NE(result.Error.find("deutsch.lang"), std::string::npos) << result.Error;
}

TEST_F(LanguageFolder, ABrokenFileIsReportedWithItsLine) {
    test::WriteBytes(folder.File("espanol.lang"), "[language]\ncode = \"espanol\"\n[labels]\n1 = broken\n");
    const LanguageLoadResult result = LoadLanguage("espanol", folder.Path());
    EXPECT_FALSE(result.Set);
    EXPECT_NE(result.Error.find("espanol.lang"), std::string::npos) << result.Error;
    EXPECT_NE(result.Error.find("ligne 4"), std::string::npos) << result.Error;
}

TEST_F(LanguageFolder, GapsAreFilledFromFrenchAndListed) {
    // A Spanish file with one message text, one label and one valid control. The last two entries
    // are wrong in different ways: cmdNoSuchButton is not in the catalogue at all, while
    // cmdDecouper is, but under frmPlenzor and not frmSplashScreen.
    test::WriteBytes(folder.File("espanol.lang"), "[language]\ncode = \"espanol\"\nflag = \"es\"\n"
                                                  "[messages]\n25.text = \"La operación a sido anulada.\"\n"
                                                  "[labels]\n18 = \"EL HILO SE DESPLAZA\"\n"
                                                  "[frmPlenzor]\ncmdSTOP.toolTip = \"¡Parada de emergencia!\"\n"
                                                  "cmdNoSuchButton.toolTip = \"typo\"\n"
                                                  "[frmSplashScreen]\ncmdDecouper.toolTip = \"wrong window\"\n");
    const LanguageLoadResult result = LoadLanguage("espanol", folder.Path());
    ASSERT_TRUE(result.Set) << result.Error;
    const LanguageSet& set = *result.Set;
    const LanguageSet fr = Load("francais");
    EXPECT_EQ(set.Messages.Text(25), "La operación a sido anulada.");
    // Gaps are filled field by field: message 25 has its Spanish text but takes its title from
    // French.
    EXPECT_EQ(set.Messages.Title(25), fr.Messages.Title(25));
    EXPECT_EQ(set.Labels(18), "EL HILO SE DESPLAZA");
    EXPECT_EQ(set.Labels(19), fr.Labels(19));
    EXPECT_EQ(Control(set, "cmdSTOP.toolTip"), "¡Parada de emergencia!");
    // The text given under the wrong window is not used, so the control falls back to French and
    // is listed as missing below.
    EXPECT_EQ(Control(set, "cmdDecouper.toolTip"), Control(fr, "cmdDecouper.toolTip"));
    const std::set<std::string> missing(set.Missing.begin(), set.Missing.end());
    EXPECT_TRUE(missing.count("message 25 title"));
    EXPECT_FALSE(missing.count("message 25 text"));
    EXPECT_TRUE(missing.count("label 19"));
    EXPECT_FALSE(missing.count("label 18"));
    EXPECT_TRUE(missing.count("frmPlenzor cmdDecouper.toolTip"));
    EXPECT_FALSE(missing.count("frmPlenzor cmdSTOP.toolTip"));
    const std::set<std::string> unknown(set.UnknownKeys.begin(), set.UnknownKeys.end());
    // Comparing as sets leaves the order of the report open but allows no further entry.
    EXPECT_EQ(unknown, (std::set<std::string>{"frmPlenzor cmdNoSuchButton.toolTip",
                                              "frmSplashScreen cmdDecouper.toolTip"}));
    // Two keys are unknown, yet the size grows by one only, since cmdDecouper.toolTip already has
    // its entry from the catalogue.
    EXPECT_EQ(set.Controls.Size(), TranslatedControls().size() + 1);
}

TEST_F(LanguageFolder, BaseSetsMustExistAndNotLoop) {
    // A requested code that is unknown falls back to French, but an unknown base does not: the
    // load fails and the error names that base.
    test::WriteBytes(folder.File("USA.lang"), "[language]\ncode = \"USA\"\nbase = \"klingon\"\n");
    LanguageLoadResult result = LoadLanguage("USA", folder.Path());
    EXPECT_FALSE(result.Set);
    EXPECT_NE(result.Error.find("klingon"), std::string::npos) << result.Error;

    // Here the two files name each other as base. The load has to notice the circle and return an
    // error instead of following it without end.
    test::WriteBytes(folder.File("USA.lang"), "[language]\ncode = \"USA\"\nbase = \"english\"\n");
    test::WriteBytes(folder.File("english.lang"), "[language]\ncode = \"english\"\nbase = \"USA\"\n");
    result = LoadLanguage("USA", folder.Path());
    EXPECT_FALSE(result.Set);
    EXPECT_FALSE(result.Error.empty());
}

TEST_F(LanguageFolder, AFileMustCarryItsOwnCode) {
    // The copied file is valid in itself, but the code inside says espanol. The load compares it
    // with the code asked for and names the one it found.
    test::WriteBytes(folder.File("deutsch.lang"), test::ReadBytes(SourceLangFolder + "/espanol.lang"));
    const LanguageLoadResult result = LoadLanguage("deutsch", folder.Path());
    EXPECT_FALSE(result.Set);
    EXPECT_NE(result.Error.find("espanol"), std::string::npos) << result.Error;
}

TEST_F(LanguageFolder, TheFrenchSetIsReadOnlyToFillGaps) {
    // The French file is damaged on purpose. English still loads because it has no gaps, so French
    // is not needed.
    test::WriteBytes(folder.File("francais.lang"), "[labels]\n1 = \"unclosed\n");
    LanguageLoadResult result = LoadLanguage("english", folder.Path());
    ASSERT_TRUE(result.Set) << result.Error;
    EXPECT_TRUE(result.Set->Missing.empty());

    // This set holds nothing but its code, so every text must come from French. The damaged French
    // file now makes the load fail, and the error names francais.lang and not the file asked for.
    test::WriteBytes(folder.File("espanol.lang"), "[language]\ncode = \"espanol\"\n");
    result = LoadLanguage("espanol", folder.Path());
    EXPECT_FALSE(result.Set);
    EXPECT_NE(result.Error.find("francais.lang"), std::string::npos) << result.Error;
}


// The system's locale picks the set the first start speaks.
TEST(Codes, TheSystemLocaleNamesItsSet) {
    // The language part decides, with either an underscore or a dash after it, and an encoding
    // suffix is ignored. The region matters only for English, where US gives USA and the rest
    // english. Other languages, "C" and an empty locale give english, unlike an unknown language
    // code, which gives French.
    const struct {
        const char* locale;
        const char* code;
    } cases[] = {
        {"fr_FR", "francais"}, {"fr_CA.UTF-8", "francais"}, {"en_US", "USA"}, {"en_GB", "english"},
        {"en", "english"},     {"de_AT", "deutsch"},        {"es_MX", "espanol"}, {"it_IT", "english"},
        {"C", "english"},      {"", "english"},             {"de-CH", "deutsch"}, {"en_AU", "english"},
    };
    for (const auto& c : cases) EXPECT_EQ(LanguageOfLocale(c.locale), c.code) << c.locale;
}

} // namespace
} // namespace plz
