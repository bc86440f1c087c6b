/*
 * Checks the material list kept in the settings file and the heat, speed and kerf it puts in use.
 * A test writes settings text, loads a MaterialDatabase for a mode and a current material, then
 * drives it with slider, typing, new, overwrite and delete calls. Values in use live in the shared
 * AppState, not in the database object: loading or choosing a material fills them, and storing
 * takes them from there. Results are read from the state, from the returned outcome and from the
 * file itself.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/Messages.h"
#include "settings/IniFile.h"
#include "settings/Materials.h"

namespace plz {
namespace {

// Two materials cut at 4.0 mm/s and Depron at 2.5, so Normal mode lists two of them and Expert
// mode all three. The material in use is Balsa, which lets tests see when a load writes another
// name back.
constexpr const char* ThreeMaterials =
    "[BDDMatieres]\r\nMatiereUtilisee=Balsa\r\n"
    "[Matiere_Reglage par defaut]\r\nChauffeDecoupe=65\r\nVitesseDecoupe=4.0\r\n"
    "[Matiere_Balsa]\r\nChauffeDecoupe=65\r\nVitesseDecoupe=4.0\r\n"
    "[Matiere_Depron]\r\nChauffeDecoupe=70\r\nVitesseDecoupe=2.5\r\n";

// Gives the material tests one temporary folder and one AppState. The state lasts through a whole
// test, so a second load starts with the heat, speed and kerf the first one left.
class MaterialsTest : public ::testing::Test {
protected:
    void Write(std::string_view text) { folder.WriteSettings(text); }
    SettingsFile Settings() const { return folder.Settings(); }
    // Reads through a new SettingsFile, so it sees what a command stored. The "<missing>" default
    // tells an absent key from one stored empty.
    std::string Read(std::string_view section, std::string_view key) const {
        return Settings().ReadSetting(section, key, "<missing>");
    }
    // Mode and material name go into the state before LoadMaterials, which works from them. Heat,
    // speed and kerf are left alone, so a test can preset them and see whether a refused stored
    // value keeps them. Messages of the load end up in lastOutcome, since the return value is the
    // database.
    MaterialDatabase Loaded(std::string_view mode, std::string_view current = "Balsa") {
        state.OperatingMode = std::string(mode);
        state.CurrentMaterialName = std::string(current);
        MaterialDatabase db(Settings());
        lastOutcome = db.LoadMaterials(state);
        return db;
    }
    // Stands in for the question box: notes each message number, then gives the fixed answer. The
    // vector is held by pointer and must outlive the callable.
    static AskYesNo Answer(bool yes, std::vector<int>* asked) {
        return [yes, asked](int message) {
            asked->push_back(message);
            return yes;
        };
    }

    test::ProgramFolder folder;
    AppState state;
    MaterialOutcome lastOutcome;
};

TEST_F(MaterialsTest, NormalModeListsOnlyTheFourMillimetreMaterials) {
    Write(ThreeMaterials);
    MaterialDatabase db = Loaded("Normal");
    // The mode filters the list, not the database: Depron is still held here although no entry
    // shows it. Indexes passed to or returned by list calls count the entries shown.
    ASSERT_EQ(db.Materials().size(), 3u);
    EXPECT_EQ(db.Materials()[0].Name, DefaultMaterialName);
    EXPECT_EQ(db.ListEntries(), (std::vector<std::string>{"Reglage par defaut - 65%", "Balsa - 65%"}));
    EXPECT_EQ(db.SelectedIndex(), 1);
    EXPECT_EQ(state.CutHeat, 65.0f);
    EXPECT_EQ(state.CutSpeed, 4.0f);
}

TEST_F(MaterialsTest, ExpertModeListsEveryMaterialWithItsSpeed) {
    Write(ThreeMaterials);
    MaterialDatabase db = Loaded("Expert", "Depron");
    EXPECT_EQ(db.ListEntries(), (std::vector<std::string>{"Reglage par defaut - 65% - 4.0mm/s", "Balsa - 65% - 4.0mm/s",
                                                          "Depron - 70% - 2.5mm/s"}));
    EXPECT_EQ(db.SelectedIndex(), 2);
    EXPECT_EQ(db.HeatSlider(), 70);
    // The speed slider counts tenths of a mm/s, so 2.5 mm/s stands at 25.
    EXPECT_EQ(db.SpeedSlider(), 25);
    EXPECT_EQ(state.CutSpeed, 2.5f);
    // Loading also stores the name of the material in use; the file said Balsa before.
    EXPECT_EQ(Read("BDDMatieres", "MatiereUtilisee"), "Depron");
}

TEST_F(MaterialsTest, CurrentMaterialNotListedSelectsTheFirstEntry) {
    Write(ThreeMaterials);
    MaterialDatabase db = Loaded("Normal", "Depron");  // Depron is an Expert material
    // The fallback changes the name in the state too, so the selection and the material in use
    // stay the same one.
    EXPECT_EQ(db.SelectedIndex(), 0);
    EXPECT_EQ(state.CurrentMaterialName, DefaultMaterialName);
}

TEST_F(MaterialsTest, StoredValuesOutsideTheSlidersAreRefusedAndTheValuesInUseKept) {
    struct Case {
        const char* heat;
        const char* speed;
        std::vector<int> messages;
        float heatInUse;
        float speedInUse;
    };
    // Heat and speed are judged separately: a refused speed (message 58) still lets the stored
    // heat in, and a refused heat (21) still lets the speed in. The refused one keeps the preset
    // 20 % or 3.0 mm/s. For example 7.0 mm/s is 70 tenths, so 65 % is taken and 3.0 stays.
    const Case cases[] = {
        {"65", "7.0", {58}, 65.0f, 3.0f},    // 70 tenths is above 60
        {"65", "0.05", {58}, 65.0f, 3.0f},   // below one tenth
        {"150", "2.5", {21}, 20.0f, 2.5f},
        {"", "2.5", {21}, 20.0f, 2.5f},      // no heat stored: reads as 0
        {"abc", "2,5", {21}, 20.0f, 2.5f},   // comma speed is read too
        {"64.5", "2.5", {}, 64.0f, 2.5f},    // half to even
    };
    for (const Case& c : cases) {
        Write(std::string("[Matiere_Reglage par defaut]\r\nChauffeDecoupe=65\r\nVitesseDecoupe=4.0\r\n") +
              "[Matiere_Mousse]\r\nChauffeDecoupe=" + c.heat + "\r\nVitesseDecoupe=" + c.speed + "\r\n");
        // Set again for each case, and before the load, because the previous case has put its own
        // values in use.
        state.CutHeat = 20.0f;
        state.CutSpeed = 3.0f;
        MaterialDatabase db = Loaded("Expert", "Mousse");
        SCOPED_TRACE(std::string(c.heat) + " / " + c.speed);
        EXPECT_EQ(lastOutcome.Messages, c.messages);
        EXPECT_EQ(state.CutHeat, c.heatInUse);
        EXPECT_EQ(state.CutSpeed, c.speedInUse);
        // A refused value does not reject the material: it stays the current one.
        EXPECT_EQ(state.CurrentMaterialName, "Mousse");
    }
}

TEST_F(MaterialsTest, MaterialWithoutSpeedGetsFourAndItIsWrittenBack) {
    Write("[Matiere_Reglage par defaut]\r\nChauffeDecoupe=65\r\nVitesseDecoupe=4.0\r\n[Matiere_Liege]\r\nChauffeDecoupe=50\r\n");
    MaterialDatabase db = Loaded("Normal", "Liege");
    // The speed of 4 must be filled in before the list is built, otherwise Normal mode would leave
    // this material out.
    ASSERT_EQ(db.ListEntries().size(), 2u);
    EXPECT_EQ(db.ListEntries()[1], "Liege - 50%");
    EXPECT_EQ(Read("Matiere_Liege", "VitesseDecoupe"), "4.0");
}

TEST_F(MaterialsTest, MissingDefaultMaterialIsRecreated) {
    Write("[Matiere_Balsa]\r\nChauffeDecoupe=60\r\nVitesseDecoupe=4.0\r\n");
    // The name matches nothing and the default section is absent. The default is created with 65 %
    // and 4.0 mm/s, placed ahead of Balsa and put in use, so the heat is 65 and not the 60 of
    // Balsa.
    MaterialDatabase db = Loaded("Expert", "nothing");
    EXPECT_EQ(db.Materials()[0].Name, DefaultMaterialName);
    EXPECT_EQ(db.ListEntries()[0], "Reglage par defaut - 65% - 4.0mm/s");
    EXPECT_EQ(Read("Matiere_Reglage par defaut", "ChauffeDecoupe"), "65");
    EXPECT_EQ(Read("Matiere_Reglage par defaut", "VitesseDecoupe"), "4.0");
    EXPECT_EQ(state.CutHeat, 65.0f);

    // A default section whose heat was lost gets the default heat back.
    Write("[Matiere_Reglage par defaut]\r\nVitesseDecoupe=4.0\r\n");
    MaterialDatabase again = Loaded("Normal", DefaultMaterialName);
    // No message, unlike the material with an empty heat in the table above: for the default
    // material the heat is repaired, not refused.
    EXPECT_TRUE(lastOutcome.Messages.empty());
    EXPECT_EQ(Read("Matiere_Reglage par defaut", "ChauffeDecoupe"), "65");
}

TEST_F(MaterialsTest, NoSettingsFileAtAllStillGivesTheDefaultMaterial) {
    MaterialDatabase db = Loaded("Normal", "");
    ASSERT_EQ(db.ListEntries().size(), 1u);
    EXPECT_EQ(state.CurrentMaterialName, DefaultMaterialName);
    EXPECT_EQ(state.CutHeat, 65.0f);
}

TEST_F(MaterialsTest, NewNamesAreTrimmedAndAddedAtTheEnd) {
    Write(ThreeMaterials);
    MaterialDatabase db = Loaded("Expert");
    // Set after the load, which has just put the heat and speed of Balsa in use. NewMaterial
    // stores whatever the state holds at the time of the call.
    state.CutHeat = 72.0f;
    state.CutSpeed = 3.0f;
    std::vector<int> asked;
    db.NewMaterial("  Polystyrene extrude ", state, Answer(true, &asked));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(Read("Matiere_Polystyrene extrude", "ChauffeDecoupe"), "72");
    EXPECT_EQ(Read("Matiere_Polystyrene extrude", "VitesseDecoupe"), "3.0");
    EXPECT_EQ(db.Materials().size(), 4u);
    EXPECT_EQ(db.SelectedIndex(), 3);  // the new material is last
    EXPECT_EQ(state.CurrentMaterialName, "Polystyrene extrude");

    // "  Balsa  " is the existing Balsa: Expert mode asks 18, No keeps it.
    db.NewMaterial("  Balsa  ", state, Answer(false, &asked));
    EXPECT_EQ(asked, std::vector<int>{18});
    EXPECT_EQ(Read("Matiere_Balsa", "ChauffeDecoupe"), "65");

    // Yes overwrites the existing section: its heat goes from 65 to 72, and the selection moves to
    // its old place, index 1, not to the end.
    db.NewMaterial("  Balsa  ", state, Answer(true, &asked));
    EXPECT_EQ(Read("Matiere_Balsa", "ChauffeDecoupe"), "72");
    EXPECT_EQ(state.CurrentMaterialName, "Balsa");
    EXPECT_EQ(db.SelectedIndex(), 1);
}

TEST_F(MaterialsTest, NameDifferingOnlyInCaseIsTheStoredMaterialAndIsAskedFor) {
    // The settings file cannot hold Balsa and balsa apart: writing "balsa"
    // would overwrite Balsa without a question.
    Write(ThreeMaterials);
    MaterialDatabase db = Loaded("Expert");
    state.CutHeat = 72.0f;
    std::vector<int> asked;
    db.NewMaterial("balsa", state, Answer(false, &asked));
    EXPECT_EQ(asked, std::vector<int>{18});
    EXPECT_EQ(Read("Matiere_Balsa", "ChauffeDecoupe"), "65");
    db.NewMaterial("BALSA", state, Answer(true, &asked));
    EXPECT_EQ(Read("Matiere_Balsa", "ChauffeDecoupe"), "72");
    // The answer Yes updated the stored material: no fourth one appears, and the state takes the
    // stored spelling, not the typed one.
    EXPECT_EQ(db.Materials().size(), 3u);
    EXPECT_EQ(state.CurrentMaterialName, "Balsa");
}

TEST_F(MaterialsTest, NewMaterialQuestionsDependOnModeAndStoredSpeed) {
    Write(ThreeMaterials);
    MaterialDatabase db = Loaded("Normal");
    std::vector<int> asked;
    // Normal mode does not show Depron, whose speed is 2.5, so that name brings question 57, while
    // the listed Balsa brings the plain overwrite question 18.
    db.NewMaterial("Depron", state, Answer(false, &asked));  // has its own speed
    db.NewMaterial("Balsa", state, Answer(false, &asked));
    EXPECT_EQ(asked, (std::vector<int>{57, 18}));
    // A name that is empty once trimmed ends the command before any question, so the count stays
    // at two.
    db.NewMaterial("   ", state, Answer(true, &asked));
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(MaterialsTest, OverwriteRefusesAnotherSpeedForTheDefaultMaterial) {
    Write(ThreeMaterials);
    MaterialDatabase db = Loaded("Expert", DefaultMaterialName);
    db.SpeedSliderChanged(25, state);
    EXPECT_EQ(state.CutSpeed, 2.5f);
    // The default material is held at 4.0 mm/s. With 2.5 in use the overwrite is refused and the
    // stored speed stays.
    MaterialOutcome refused = db.OverwriteCurrent(state);
    EXPECT_EQ(refused.Messages, std::vector<int>{Msg::SpeedLocked});
    EXPECT_FALSE(refused.Stored);
    EXPECT_EQ(Read("Matiere_Reglage par defaut", "VitesseDecoupe"), "4.0");

    // Back at 40 tenths the speed equals the locked one, so the same command now goes through and
    // stores the new heat.
    db.SpeedSliderChanged(40, state);
    EXPECT_TRUE(db.HeatSliderChanged(80, true, state));
    EXPECT_TRUE(db.OverwriteCurrent(state).Stored);
    EXPECT_EQ(Read("Matiere_Reglage par defaut", "ChauffeDecoupe"), "80");

    // Another material may change its speed.
    db.ApplyListedMaterial(1, state);
    db.SpeedSliderChanged(33, state);
    EXPECT_TRUE(db.OverwriteCurrent(state).Stored);
    EXPECT_EQ(Read("Matiere_Balsa", "VitesseDecoupe"), "3.3");
}

TEST_F(MaterialsTest, DeleteRemovesTheSectionAndFallsBackToTheDefault) {
    // The extra name begins with "Balsa", so a delete that matched loosely would take it along.
    Write(std::string(ThreeMaterials) + "[Matiere_Balsa 2]\r\nChauffeDecoupe=61\r\nVitesseDecoupe=4.0\r\n");
    MaterialDatabase db = Loaded("Normal", DefaultMaterialName);
    std::vector<int> asked;
    // The default material is refused before the question is put, so even a ready Yes cannot
    // remove it.
    EXPECT_EQ(db.DeleteCurrent(state, Answer(true, &asked)).Messages, std::vector<int>{Msg::LineCannotBeDeleted});
    EXPECT_TRUE(asked.empty());

    db.ApplyListedMaterial(1, state);
    ASSERT_EQ(state.CurrentMaterialName, "Balsa");
    db.DeleteCurrent(state, Answer(false, &asked));
    EXPECT_EQ(asked, std::vector<int>{20});
    EXPECT_EQ(Read("Matiere_Balsa", "ChauffeDecoupe"), "65");

    db.DeleteCurrent(state, Answer(true, &asked));
    const std::string file = folder.SettingsBytes();
    EXPECT_EQ(file.find("[Matiere_Balsa]"), std::string::npos);
    EXPECT_NE(file.find("[Matiere_Balsa 2]"), std::string::npos);
    EXPECT_EQ(state.CurrentMaterialName, DefaultMaterialName);
    EXPECT_EQ(db.SelectedIndex(), 0);
    // Four materials less Balsa leave three, and Normal mode hides Depron, so two entries remain.
    EXPECT_EQ(db.ListEntries().size(), 2u);
}

TEST_F(MaterialsTest, HeatSliderActsOnlyWhileTheCutViewIsShown) {
    Write(ThreeMaterials);
    MaterialDatabase db = Loaded("Normal");
    // The second argument says whether the cut view is shown. When it is false the call returns
    // false and the heat in use stays at 65.
    EXPECT_FALSE(db.HeatSliderChanged(90, false, state));
    EXPECT_EQ(state.CutHeat, 65.0f);
    EXPECT_TRUE(db.HeatSliderChanged(90, true, state));
    EXPECT_EQ(state.CutHeat, 90.0f);
    EXPECT_EQ(HeatLabelText(state.CutHeat), "90 %");
    EXPECT_EQ(SpeedLabelText(25), "2.5 mm/s");
    // The decimal sign is a parameter of the label only; with none given it is a point.
    EXPECT_EQ(SpeedLabelText(40, ','), "4,0 mm/s");
}

TEST_F(MaterialsTest, EntryTextPrintsAFractionalHeatWithItsDecimals) {
    // The speed is handed over as text and does not appear in a Normal entry. The decimal sign
    // given for display also applies to the heat.
    EXPECT_EQ(MaterialEntryText({"Balsa", 65.5f, "4.0"}, "Normal"), "Balsa - 65.5%");
    EXPECT_EQ(MaterialEntryText({"Balsa", 65.5f, "4.0"}, "Normal", ','), "Balsa - 65,5%");
}

} // namespace
} // namespace plz

namespace plz {
namespace {

// The kerf a material keeps: read with the material, typed in the box,
// stored by the new and overwrite commands, refused outside 0 to 3 mm.
TEST_F(MaterialsTest, KerfIsReadTypedAndStoredWithTheMaterial) {
    Write(std::string(ThreeMaterials) + "[Matiere_Styro]\r\nChauffeDecoupe=60\r\nVitesseDecoupe=4.0\r\nSaignee=0,8\r\n");
    MaterialDatabase db = Loaded("Normal", "Styro");
    EXPECT_TRUE(lastOutcome.Messages.empty());
    EXPECT_FLOAT_EQ(state.CutKerf, 0.8f);  // a comma reads as a point
    EXPECT_FLOAT_EQ(StoredMaterialKerf(Settings(), "Styro"), 0.8f);
    // A material without a kerf has none.
    db.ApplyListedMaterial(1, state);
    EXPECT_EQ(state.CurrentMaterialName, "Balsa");
    EXPECT_EQ(state.CutKerf, 0.0f);

    // Typed, then stored by overwriting: the key is written with a point.
    EXPECT_EQ(db.KerfTyped("1.25", state), 0);
    EXPECT_TRUE(db.OverwriteCurrent(state).Stored);
    EXPECT_EQ(Read("Matiere_Balsa", "Saignee"), "1.25");
    // A new material takes the kerf in use.
    EXPECT_EQ(db.KerfTyped("0,4", state), 0);
    std::vector<int> asked;
    EXPECT_TRUE(db.NewMaterial("Depron fin", state, Answer(true, &asked)).Stored);
    EXPECT_EQ(Read("Matiere_Depron fin", "Saignee"), "0.4");
    // No kerf: a material that never had one gets no key; one that had it is cleared.
    EXPECT_EQ(db.KerfTyped("", state), 0);
    EXPECT_TRUE(db.NewMaterial("Mousse", state, Answer(true, &asked)).Stored);
    EXPECT_EQ(Read("Matiere_Mousse", "Saignee"), "<missing>");
    // Choosing the material again brings back its stored 1.25, replacing the empty kerf typed just
    // before.
    db.ApplyListedMaterial(1, state);  // Balsa, 1.25
    EXPECT_FLOAT_EQ(state.CutKerf, 1.25f);
    db.KerfTyped("0", state);
    db.OverwriteCurrent(state);
    EXPECT_EQ(StoredMaterialKerf(Settings(), "Balsa"), 0.0f);
    // Both new names were unknown, so no question was due.
    EXPECT_TRUE(asked.empty());
}

TEST_F(MaterialsTest, KerfOutsideItsRangeIsRefusedAndTheKerfInUseKept) {
    // One value on each side of the range, then texts that are not one number. "nan" needs care:
    // every ordering comparison with it is false, so a test for below 0 or above 3 alone would let
    // it through.
    const char* const refused[] = {"-0.1", "3.5", "abc", "1,2,3", "nan"};
    Write(ThreeMaterials);
    MaterialDatabase db = Loaded("Normal");
    db.KerfTyped("0.6", state);
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_EQ(db.KerfTyped(text, state), Msg::KerfOutOfRange);
        EXPECT_FLOAT_EQ(state.CutKerf, 0.6f);
    }
    // Leaves 3 as the kerf in use, which the load below has to replace.
    EXPECT_EQ(db.KerfTyped("3", state), 0);  // the ends are kerfs
    // A stored kerf that is none: the material is taken without it, and said so.
    const std::string before = std::string(ThreeMaterials) + "[Matiere_Cassee]\r\nChauffeDecoupe=60\r\nVitesseDecoupe=4.0\r\nSaignee=9\r\n";
    Write(before);
    // Only the state and lastOutcome matter here, so the returned database is dropped.
    Loaded("Normal", "Cassee");
    EXPECT_EQ(lastOutcome.Messages, std::vector<int>{Msg::KerfOutOfRange});
    // Unlike a refused typed text, a refused stored kerf does not keep the one in use: the 3 from
    // before would belong to another material, so it becomes 0. The heat of the material is taken
    // all the same.
    EXPECT_EQ(state.CutKerf, 0.0f);
    EXPECT_EQ(state.CutHeat, 60.0f);
    EXPECT_EQ(StoredMaterialKerf(Settings(), "Cassee"), 0.0f);
    EXPECT_EQ(Read("Matiere_Cassee", "Saignee"), "9");  // the file is left as it was
}

} // namespace
} // namespace plz
