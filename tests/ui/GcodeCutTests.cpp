// The G-code side of the cut tab: defining a G-code machine in its dialog,
// planning the cut for it, and exporting the planned cut.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

#include "GuiTestSupport.h"
#include "core/Messages.h"
#include "cutting/CutPath.h"
#include "machine/Cutter.h"
#include "machine/sim/GrblSimulator.h"
#include "settings/GcodeMachine.h"
#include "ui/AboutDialog.h"
#include "ui/GcodeCutPart.h"
#include "ui/GcodeMachineDialog.h"

namespace plz {
namespace {

struct GcodeGui : test::SimulatedMachineGui {
    using test::SimulatedMachineGui::SimulatedMachineGui;
    ui::GcodeCutPart* Part() { return window->findChild<ui::GcodeCutPart*>("GcodeCutPart"); }

    // Stores a machine through the dialog as a person types it (the warm-up
    // left as the dialog offers it when none is given).
    void DefineMachine(const QString& name, const QString& travelX, const QString& warmUp = {}) {
        ui::GcodeMachineDialog dialog(*window);
        dialog.Changed = [this] { Part()->FillMachines(); };
        dialog.findChild<QAbstractButton*>("cmdNouvelleMachine")->click();
        dialog.findChild<QLineEdit*>("txtNomMachine")->setText(name);
        dialog.findChild<QLineEdit*>("txtCourseX")->setText(travelX);
        dialog.findChild<QLineEdit*>("txtCourseY")->setText("150");
        if (!warmUp.isEmpty()) dialog.findChild<QLineEdit*>("txtMiseEnTemperature")->setText(warmUp);
        dialog.findChild<QAbstractButton*>("cmdEnregistrerMachine")->click();
    }
    void PlanOnMachine(int row) {
        window->Tabs()->setCurrentIndex(1);
        auto* combo = Find<QComboBox>("comboMachineDecoupe");
        combo->setCurrentIndex(row);
        emit combo->activated(row);
        Click("cmdDecouper");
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
    // The built-in type, the machine defined, and the simulated controller.
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0).toStdString(), gui.window->App().MachineTypeName);
    EXPECT_EQ(combo->itemData(2).toString().toStdString(), SimulatedGrblPortName);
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

// The dwell is the machine's own setting, whatever the interpolator type of
// the welcome window (this one warms its wire for 28 s at 65 %).
TEST(GcodeCutGui, TheWarmUpDwellIsTheMachinesOwnSetting) {
    GcodeGui gui("Plenzor_v1.0");
    gui.DefineMachine("Atelier", "400", "2,5");
    ASSERT_FALSE(gui.person.Shown.empty());
    EXPECT_NE(gui.person.Shown.back().Text.find("Mise en température (s)"), std::string::npos);
    EXPECT_TRUE(ReadGcodeMachines(gui.window->Settings()).Machines.empty());

    gui.DefineMachine("Atelier", "400", "7");
    ASSERT_EQ(ReadGcodeMachines(gui.window->Settings()).Machines.size(), 1u);
    EXPECT_EQ(gui.window->Settings().ReadSetting("MachineGCode_Atelier", "MiseEnTemperature", ""), "7");
    {
        ui::GcodeMachineDialog dialog(*gui.window);  // shows the stored value
        EXPECT_EQ(dialog.findChild<QLineEdit*>("txtMiseEnTemperature")->text(), "7");
    }
    gui.PlaceSquare();
    gui.PlanOnMachine(1);
    ASSERT_FALSE(gui.Hidden("pctValidationDecoupe"));
    EXPECT_NE(gui.Find<QLabel>("lblDureeDecoupe")->text().toStdString().find(" 7 s. de mise en température"),
              std::string::npos) << gui.Find<QLabel>("lblDureeDecoupe")->text().toStdString();
    const std::string out = gui.folder.File("square.nc");
    gui.Part()->AskFile = [&](QWidget*, const ui::FileDialogRequest&) {
        return ui::FileDialogAnswer{QString::fromStdString(out), 0};
    };
    gui.Click("cmdExporterGCode");
    const std::string gcode = test::ReadBytes(out);
    EXPECT_NE(gcode.find("\nG4 P7\n"), std::string::npos) << gcode.substr(0, 600);
    EXPECT_NE(gcode.find(", warm-up 7 s)"), std::string::npos);
}

// The controller's acceleration and junction deviation are fields of the
// dialog with their units: a text is refused with the field named, values
// are stored under the machine and shown again; the controller's values are
// not offered while no controller is connected.
TEST(GcodeCutGui, TheControllersMotionIsEditedInTheDialog) {
    GcodeGui gui;
    const struct {
        const char* edit;
        const char* caption;
    } fields[] = {{"txtAccelerationX", "Accélération X (mm/s²)"},
                  {"txtAccelerationY", "Accélération Y (mm/s²)"},
                  {"txtDeviationJonction", "Déviation de jonction (mm)"}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.edit);
        ui::GcodeMachineDialog dialog(*gui.window);
        dialog.findChild<QAbstractButton*>("cmdNouvelleMachine")->click();
        EXPECT_FALSE(dialog.findChild<QAbstractButton*>("cmdValeursControleur")->isEnabled());
        dialog.findChild<QLineEdit*>("txtNomMachine")->setText("Atelier");
        dialog.findChild<QLineEdit*>(f.edit)->setText("vite");
        gui.person.Shown.clear();
        EXPECT_FALSE(dialog.SaveMachine());
        ASSERT_FALSE(gui.person.Shown.empty());
        EXPECT_NE(gui.person.Shown.back().Text.find(f.caption), std::string::npos) << gui.person.Shown.back().Text;
        EXPECT_TRUE(ReadGcodeMachines(gui.window->Settings()).Machines.empty());
    }
    {
        ui::GcodeMachineDialog dialog(*gui.window);
        dialog.findChild<QAbstractButton*>("cmdNouvelleMachine")->click();
        EXPECT_EQ(dialog.findChild<QLineEdit*>("txtAccelerationX")->text(), "10");  // GRBL's defaults
        EXPECT_EQ(dialog.findChild<QLineEdit*>("txtDeviationJonction")->text(), "0.01");
        dialog.findChild<QLineEdit*>("txtNomMachine")->setText("Atelier");
        dialog.findChild<QLineEdit*>("txtAccelerationX")->setText("250");
        dialog.findChild<QLineEdit*>("txtAccelerationY")->setText("120,5");
        dialog.findChild<QLineEdit*>("txtDeviationJonction")->setText("0.02");
        ASSERT_TRUE(dialog.SaveMachine());
    }
    const std::optional<GcodeMachine> stored = FindGcodeMachine(gui.window->Settings(), "Atelier");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->AccelerationX, 250.0f);
    EXPECT_EQ(stored->AccelerationY, 120.5f);
    EXPECT_EQ(stored->JunctionDeviation, 0.02f);
    ui::GcodeMachineDialog dialog(*gui.window);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("txtAccelerationY")->text(), "120.5");
}

} // namespace
} // namespace plz

namespace plz {
namespace {

// Without a board, the simulated controller stands in the machine list: the
// cut is planned for its travel, the choice outlives a restart of the list,
// and its port answers as a GRBL 1.1 controller.
TEST(GcodeCutGui, TheSimulatedControllerCanBeChosenAndAnswers) {
    GcodeGui gui;
    auto* combo = gui.Find<QComboBox>("comboMachineDecoupe");
    const int simulator = combo->findData(QString(SimulatedGrblPortName));
    ASSERT_GT(simulator, 0);
    EXPECT_EQ(combo->itemText(simulator), QString::fromUtf8("Simulateur GRBL"));
    gui.Part()->MachineChosen(simulator);
    gui.Part()->FillMachines();
    EXPECT_EQ(combo->currentIndex(), simulator);
    ASSERT_TRUE(gui.M().ChosenGcodeMachine().has_value());
    const CutterCapabilities can = gui.M().Machine().Capabilities();
    EXPECT_TRUE(can.ReadsGcode);
    EXPECT_EQ(gui.M().Machine().Travel().TravelX, 600.0f);
    EXPECT_EQ(gui.M().Grbl.Connect(gui.person), GrblEnd::Completed) << gui.M().Grbl.Problem;
    EXPECT_EQ(gui.M().Grbl.Link()->Version().rfind("1.1", 0), 0u) << gui.M().Grbl.Link()->Version();

    // Back to the built-in type: the interpolator is the machine again.
    gui.Part()->MachineChosen(0);
    EXPECT_FALSE(gui.M().ChosenGcodeMachine().has_value());
    EXPECT_FALSE(gui.M().Machine().Capabilities().ReadsGcode);
}

} // namespace
} // namespace plz

namespace plz {
namespace {

// The block limits the editor shows come from the machine chosen, not from
// the interpolator's type when a smaller G-code machine is chosen.
TEST(GcodeCutGui, TheBlockLimitsFollowTheChosenMachine) {
    GcodeGui gui;
    const QString builtInX = gui.Find<QLabel>("lblBlocMaxi_1")->text();
    gui.DefineMachine("Petit", "200");  // 200 x 150 mm, 2 mm margins
    auto* combo = gui.Find<QComboBox>("comboMachineDecoupe");
    gui.Part()->MachineChosen(combo->findText("Petit"));
    EXPECT_EQ(gui.Find<QLabel>("lblBlocMaxi_1")->text(), QString("< 196 mm"));
    EXPECT_EQ(gui.Find<QLabel>("lblBlocMaxi_0")->text(), QString("< 148 mm"));
    gui.Part()->MachineChosen(0);
    EXPECT_EQ(gui.Find<QLabel>("lblBlocMaxi_1")->text(), builtInX);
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


// The system's ports as a test lists them.
struct FakePorts : SerialPortEnumerator {
    std::vector<SerialPortEntry> Listed;
    std::vector<SerialPortEntry> Ports() const override { return Listed; }
};

// The port field lists the ports found, refreshes, and keeps a typed path.
TEST(GcodeMachineDialog, ListsThePortsFoundAndKeepsATypedPath) {
    GcodeGui gui;
    FakePorts ports;
    ports.Listed = {{"/dev/ttyUSB0", "USB Serial", "FTDI"}, {"/dev/ttyACM0", "", ""}};
    ui::GcodeMachineDialog dialog(*gui.window, nullptr, &ports);
    auto* port = dialog.findChild<QComboBox*>("comboPort");
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(port->count(), 3);  // and the simulated controller, last
    EXPECT_EQ(port->itemText(0), QString::fromUtf8("/dev/ttyUSB0 \u2014 USB Serial (FTDI)"));
    EXPECT_EQ(port->itemText(1), "/dev/ttyACM0");
    port->setCurrentIndex(0);
    EXPECT_EQ(dialog.PortName(), "/dev/ttyUSB0");
    // A port plugged in later shows after a refresh; the choice stays.
    ports.Listed.push_back({"/dev/ttyUSB1", "CH340", "QinHeng"});
    dialog.findChild<QAbstractButton*>("cmdRafraichirPorts")->click();
    EXPECT_EQ(port->count(), 4);
    EXPECT_EQ(port->itemData(3).toString(), QString::fromUtf8(SimulatedGrblPortName));
    EXPECT_EQ(dialog.PortName(), "/dev/ttyUSB0");
    // A path the system does not list (a pseudo-terminal) is kept as typed.
    port->setEditText("/dev/pts/7");
    dialog.RefreshPorts();
    EXPECT_EQ(dialog.PortName(), "/dev/pts/7");
    dialog.findChild<QLineEdit*>("txtNomMachine")->setText("Banc");
    ASSERT_TRUE(dialog.SaveMachine());
    EXPECT_EQ(FindGcodeMachine(gui.window->Settings(), "Banc")->Port, "/dev/pts/7");
    ui::GcodeMachineDialog again(*gui.window, nullptr, &ports);
    EXPECT_EQ(again.PortName(), "/dev/pts/7");
}

// The connection test against the simulated controller: banner, $I and $$
// shown, and the controller's travel, feed, acceleration and homing offered
// for the fields, stored only by Save. A port that does not open says so.
TEST(GcodeMachineDialog, TheConnectionTestShowsTheControllerAndOffersItsValues) {
    GcodeGui gui;
    VirtualClock clock{0.005};
    GrblSimulator::Setup setup;
    setup.TravelX = 480;
    setup.TravelY = 250;
    setup.MaxRate = 900;
    setup.Acceleration = 25;
    setup.JunctionDeviation = 0.02;
    setup.Homing = false;
    GrblSimulator sim(clock, setup);
    FakePorts ports;
    ports.Listed = {{"/dev/ttyUSB0", "USB Serial", "FTDI"}};
    ui::GcodeMachineDialog dialog(*gui.window, nullptr, &ports);
    std::vector<std::string> opened;
    dialog.OpenPort = [&](const std::string& port, int) -> std::unique_ptr<SerialPort> {
        opened.push_back(port);
        if (port != "/dev/ttyUSB0") return nullptr;
        return std::make_unique<SimulatedGrblPort>(sim);
    };
    dialog.Time = &clock;
    auto* result = dialog.findChild<QLabel*>("lblResultatConnexion");
    auto* take = dialog.findChild<QAbstractButton*>("cmdValeursControleur");
    dialog.NewMachine();
    dialog.findChild<QLineEdit*>("txtNomMachine")->setText("Atelier");
    auto* port = dialog.findChild<QComboBox*>("comboPort");

    port->setEditText("/dev/ttyNONE");
    dialog.findChild<QAbstractButton*>("cmdTesterConnexion")->click();
    EXPECT_TRUE(result->text().startsWith("Pas de connexion.")) << result->text().toStdString();
    EXPECT_TRUE(result->text().contains("/dev/ttyNONE"));
    EXPECT_FALSE(take->isEnabled());

    port->setCurrentIndex(0);
    dialog.findChild<QAbstractButton*>("cmdTesterConnexion")->click();
    EXPECT_EQ(opened, (std::vector<std::string>{"/dev/ttyNONE", "/dev/ttyUSB0"}));
    const QString shown = result->text();
    EXPECT_TRUE(shown.contains("GRBL 1.1h")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("[VER:1.1h")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("X 480 mm, Y 250 mm")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("0.02 mm")) << shown.toStdString();
    const std::string before = test::ReadBytes(gui.window->Settings().Path());
    ASSERT_TRUE(take->isEnabled());
    take->click();
    EXPECT_EQ(dialog.findChild<QLineEdit*>("txtCourseX")->text(), "480");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("txtCourseY")->text(), "250");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("txtAvanceMaxi")->text(), "900");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("txtAccelerationX")->text(), "25");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("txtDeviationJonction")->text(), "0.02");
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("chkPriseOrigine")->isChecked());
    EXPECT_FALSE(take->isEnabled());  // nothing more to take
    EXPECT_EQ(test::ReadBytes(gui.window->Settings().Path()), before);
    ASSERT_TRUE(dialog.SaveMachine());
    const std::optional<GcodeMachine> stored = FindGcodeMachine(gui.window->Settings(), "Atelier");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->TravelX, 480.0f);
    EXPECT_EQ(stored->AccelerationY, 25.0f);
    EXPECT_FALSE(stored->Homes);
    EXPECT_EQ(stored->Port, "/dev/ttyUSB0");
}


// A machine of the person's on the simulated controller's port is still
// chosen by its own name, apart from the built-in simulated controller.
TEST(GcodeCutGui, AMachineOnTheSimulatorsPortKeepsItsOwnName) {
    GcodeGui gui;
    GcodeMachine bench = SimulatedGrblMachine("Banc");
    bench.TravelX = 500;
    ASSERT_TRUE(WriteGcodeMachine(gui.window->Settings(), bench));
    ASSERT_TRUE(StoreChosenGcodeMachine(gui.window->Settings(), "Banc"));
    gui.Part()->FillMachines();
    auto* combo = gui.Find<QComboBox>("comboMachineDecoupe");
    EXPECT_EQ(combo->currentText(), "Banc");
    ASSERT_TRUE(gui.window->Machine().ChosenGcodeMachine());
    EXPECT_EQ(gui.window->Machine().ChosenGcodeMachine()->TravelX, 500.0f);
    // The built-in one, last, is chosen under the port's name.
    combo->setCurrentIndex(combo->count() - 1);
    emit combo->activated(combo->count() - 1);
    EXPECT_EQ(ChosenGcodeMachineName(gui.window->Settings()), SimulatedGrblPortName);
    EXPECT_EQ(gui.window->Machine().ChosenGcodeMachine()->TravelX, 600.0f);
}

// The About box gives the chosen G-code machine's travel, not the built-in
// type's figures and home offsets in microsteps; back on the built-in type,
// its own figures come back.
TEST(GcodeCutGui, TheAboutBoxGivesTheChosenMachinesTravel) {
    GcodeGui gui;
    ASSERT_TRUE(StoreChosenGcodeMachine(gui.window->Settings(), SimulatedGrblPortName));
    gui.Part()->FillMachines();
    {
        ui::AboutDialog about(*gui.window);
        const QString figures = about.findChild<QLabel*>("lblParametres")->text();
        EXPECT_TRUE(figures.contains("600") && figures.contains("300")) << figures.toStdString();
        EXPECT_FALSE(figures.contains("304")) << figures.toStdString();
        EXPECT_FALSE(figures.contains('\n')) << figures.toStdString();
    }
    ASSERT_TRUE(StoreChosenGcodeMachine(gui.window->Settings(), ""));
    gui.Part()->FillMachines();
    ui::AboutDialog about(*gui.window);
    const QString figures = about.findChild<QLabel*>("lblParametres")->text();
    EXPECT_TRUE(figures.contains("304")) << figures.toStdString();
    EXPECT_TRUE(figures.contains('\n')) << figures.toStdString();
}

} // namespace
} // namespace plz
