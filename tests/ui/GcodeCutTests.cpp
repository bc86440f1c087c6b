// The G-code side of the cut tab: defining a G-code machine in its dialog,
// planning the cut for it, and exporting the planned cut.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

#include "GuiTestSupport.h"
#include "core/Messages.h"
#include "cutting/CutPath.h"
#include "settings/GcodeMachine.h"
#include "ui/GcodeCutPart.h"
#include "ui/GcodeMachineDialog.h"

namespace plz {
namespace {

struct GcodeGui : test::SimulatedMachineGui {
    ui::GcodeCutPart* Part() { return window->findChild<ui::GcodeCutPart*>("GcodeCutPart"); }

    // Stores a machine through the dialog as a person types it.
    void DefineMachine(const QString& name, const QString& travelX) {
        ui::GcodeMachineDialog dialog(*window);
        dialog.Changed = [this] { Part()->FillMachines(); };
        dialog.findChild<QAbstractButton*>("cmdNouvelleMachine")->click();
        dialog.findChild<QLineEdit*>("txtNomMachine")->setText(name);
        dialog.findChild<QLineEdit*>("txtCourseX")->setText(travelX);
        dialog.findChild<QLineEdit*>("txtCourseY")->setText("150");
        dialog.findChild<QAbstractButton*>("cmdEnregistrerMachine")->click();
    }
    void PlaceSquare() {
        Sequence s;
        for (auto [x, y] : {std::pair{40.f, 20.f}, {250.f, 20.f}, {250.f, 60.f}, {40.f, 60.f}, {40.f, 20.f}})
            s.Points.push_back(MakePoint(x, y));
        RecomputeBounds(s);
        window->App().CurrentProject.ProjectSequences = {s};
    }
};

TEST(GcodeCutGui, DefinedMachinePlansTheCutWithItsTravelAndExportsIt) {
    GcodeGui gui;
    // A value that is not a number is refused with the field named; nothing is stored.
    gui.DefineMachine("Atelier", "large");
    ASSERT_FALSE(gui.person.Shown.empty());
    EXPECT_NE(gui.person.Shown.back().Text.find("Course X (mm)"), std::string::npos);
    EXPECT_TRUE(ReadGcodeMachines(gui.window->Settings()).Machines.empty());

    gui.DefineMachine("Atelier", "200");
    ASSERT_EQ(ReadGcodeMachines(gui.window->Settings()).Machines.size(), 1u);
    auto* combo = gui.Find<QComboBox>("comboMachineDecoupe");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0).toStdString(), gui.window->App().MachineTypeName);
    EXPECT_FALSE(gui.Find<QAbstractButton>("cmdExporterGCode")->isEnabled());

    gui.PlaceSquare();
    gui.window->Tabs()->setCurrentIndex(1);
    gui.person.Shown.clear();
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    // The square runs past the machine's 200 mm: the cut is clipped to it.
    ASSERT_FALSE(gui.person.Shown.empty());
    EXPECT_EQ(gui.person.Shown.back().Number, Msg::Truncated);
    EXPECT_TRUE(gui.Find<QAbstractButton>("cmdExporterGCode")->isEnabled());
    EXPECT_EQ(gui.window->Settings().ReadSetting("Machine", "MachineGCode", ""), "Atelier");

    gui.Click("cmdDecouper");
    ASSERT_FALSE(gui.Hidden("pctValidationDecoupe"));
    const std::string out = gui.folder.File("square");
    gui.Part()->AskFile = [&](QWidget*, const ui::FileDialogRequest&) {
        return ui::FileDialogAnswer{QString::fromStdString(out), 0};
    };
    gui.Click("cmdExporterGCode");
    const std::string gcode = test::ReadBytes(out + ".nc");
    EXPECT_EQ(gcode.rfind("(Plenzor Software", 0), 0u);
    EXPECT_NE(gcode.find("(Machine: Atelier, axes XY)"), std::string::npos);
    EXPECT_NE(gcode.find("\nG1 X200 Y20"), std::string::npos);  // clipped at the travel
    EXPECT_EQ(gcode.find("X250"), std::string::npos);

    // A folder that cannot be written: the failure is shown.
    gui.Part()->AskFile = [&](QWidget*, const ui::FileDialogRequest&) {
        return ui::FileDialogAnswer{QString::fromStdString(gui.folder.File("missing/square.nc")), 0};
    };
    gui.Click("cmdExporterGCode");
    EXPECT_EQ(gui.person.Shown.back().Number, Msg::GcodeNotWritten);

    // Back to the built-in machine: its own travel again.
    gui.Click("cmdAnnulerDecoupe");
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    EXPECT_FALSE(gui.Find<QAbstractButton>("cmdExporterGCode")->isEnabled());
    EXPECT_EQ(gui.window->Settings().ReadSetting("Machine", "MachineGCode", "?"), "");
}


// The travel margin of the chosen G-code machine changed in its dialog: the
// cut is clipped again, to the new margin.
TEST(GcodeCutGui, AChangedTravelMarginClipsTheCutAgain) {
    GcodeGui gui;
    GcodeMachine machine;
    machine.Name = "Atelier";
    machine.TravelX = 300;
    machine.TravelY = 150;
    machine.TravelMargin = 2;
    ASSERT_TRUE(WriteGcodeMachine(gui.window->Settings(), machine));
    gui.Part()->FillMachines();
    Sequence s;
    for (auto [x, y] : {std::pair{5.f, 20.f}, {100.f, 20.f}, {100.f, 60.f}, {5.f, 60.f}, {5.f, 20.f}})
        s.Points.push_back(MakePoint(x, y));
    RecomputeBounds(s);
    gui.window->App().CurrentProject.ProjectSequences = {s};
    gui.window->Tabs()->setCurrentIndex(1);
    auto* combo = gui.Find<QComboBox>("comboMachineDecoupe");
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_TRUE(gui.person.Shown.empty());  // inside a margin of 2 mm

    const std::string out = gui.folder.File("square");
    gui.Part()->AskFile = [&](QWidget*, const ui::FileDialogRequest&) {
        return ui::FileDialogAnswer{QString::fromStdString(out), 0};
    };
    auto exported = [&] {
        gui.Click("cmdDecouper");
        EXPECT_FALSE(gui.Hidden("pctValidationDecoupe"));
        gui.Click("cmdExporterGCode");
        gui.Click("cmdAnnulerDecoupe");
        return test::ReadBytes(out + ".nc");
    };
    EXPECT_NE(exported().find("\nG1 X5 Y60"), std::string::npos);

    {
        ui::GcodeMachineDialog dialog(*gui.window);
        dialog.Changed = [&gui] { gui.Part()->FillMachines(); };
        dialog.findChild<QListWidget*>("lstMachinesGCode")->setCurrentRow(0);
        dialog.findChild<QLineEdit*>("txtMargeCourse")->setText("10");
        dialog.findChild<QAbstractButton*>("cmdEnregistrerMachine")->click();
    }
    ASSERT_FALSE(gui.person.Shown.empty());
    EXPECT_EQ(gui.person.Shown.back().Number, Msg::Truncated);
    const std::string gcode = exported();
    EXPECT_EQ(gcode.find("X5 "), std::string::npos);
    EXPECT_NE(gcode.find("\nG1 X10 Y60"), std::string::npos);
}

} // namespace
} // namespace plz
