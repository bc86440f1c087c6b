#include "ui/GcodeCutPart.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QSignalBlocker>

#include "core/Labels.h"
#include "core/Messages.h"
#include "panels/GcodeExport.h"
#include "machine/grbl/GcodeWriter.h"
#include "settings/SettingsKeys.h"
#include "ui/CutPart.h"
#include "ui/GcodeMachineDialog.h"
#include "ui/MainWindow.h"
#include "ui/QtSerialPort.h"
#include "machine/sim/GrblSimulator.h"

namespace plz::ui {
namespace {

// A read of the serial port that finds nothing waits this long for a byte:
// the cut's polling then sleeps between two replies instead of spinning.
constexpr int SerialWaitMilliseconds = 5;

} // namespace

// The signal activated is used because it reports a choice made by the person, not an index set by
// code. The list is not filled here; that waits for a call of FillMachines.
GcodeCutPart::GcodeCutPart(MainWindow& window, CutPart& cut) : QObject(&window), window_(window), cut_(cut) {
    setObjectName("GcodeCutPart");
    combo_ = window_.findChild<QComboBox*>("comboMachineDecoupe");
    connect(combo_, &QComboBox::activated, this, &GcodeCutPart::MachineChosen);
    connect(window_.findChild<QAbstractButton*>("cmdMachinesGCode"), &QAbstractButton::clicked, this,
            &GcodeCutPart::OpenMachinesDialog);
    connect(window_.findChild<QAbstractButton*>("cmdExporterGCode"), &QAbstractButton::clicked, this,
            &GcodeCutPart::ExportCommand);
    connect(&window_, &MainWindow::MachineTypeChanged, this, &GcodeCutPart::FillMachines);
}

void GcodeCutPart::FillMachines() {
    CutSession* session = cut_.Session();
    const std::string chosen = ChosenGcodeMachineName(window_.Settings());
    GcodeMachineList list = ReadGcodeMachines(window_.Settings());
    // Last, the simulated controller, chosen under its port's name.
    list.Machines.push_back(SimulatedGrblMachine(window_.Texts().Labels(Lbl::SimulatedControllerName)));
    const QSignalBlocker block(combo_);
    combo_->clear();
    combo_->addItem(QString::fromStdString(window_.App().MachineTypeName));
    int current = 0;
    for (size_t k = 0; k < list.Machines.size(); ++k) {
        // The built-in simulated controller is chosen under its port's name; a
        // machine of the person's is chosen by its own name, whatever its port.
        const GcodeMachine& m = list.Machines[k];
        const bool builtIn = k + 1 == list.Machines.size();
        const std::string key = builtIn ? std::string(SimulatedGrblPortName) : m.Name;
        combo_->addItem(QString::fromStdString(m.Name), QString::fromStdString(key));
        if (key == chosen) current = combo_->count() - 1;
    }
    combo_->setCurrentIndex(current);
    std::optional<GcodeMachine> machine;
    if (current > 0) machine = list.Machines[static_cast<size_t>(current - 1)];
    // The link to a G-code machine goes through Qt's serial port and keeps
    // real time (tests put a simulated controller and their clock in place).
    GrblConnection& grbl = window_.Machine().Grbl;
    if (!grbl.OpenPort)
        grbl.OpenPort = [this](const std::string& port, int baud) -> std::unique_ptr<SerialPort> {
            if (port == SimulatedGrblPortName) return OpenSimulator();
            return std::make_unique<QtSerialPort>(port, baud, SerialWaitMilliseconds);
        };
    if (!grbl.Time) grbl.Time = &clock_;
    // A machine of another travel plans the cut again.
    const std::optional<GcodeMachine>& before = window_.Machine().ChosenGcodeMachine();
    // Any change of it may change the plan: the travel, the axes a panel
    // needs, the towers' distance and fastest speed.
    const bool changed = before != machine;
    window_.Machine().ChooseGcodeMachine(machine);
    window_.findChild<QAbstractButton*>("cmdExporterGCode")->setEnabled(machine.has_value());
    emit window_.MachineChosen();
    if (!session) return;
    if (changed) cut_.Replan();
}

// The simulated controller keeps real time, as a board does, and like a board
// it restarts each time its port is opened. It is built as the chosen machine
// is (its axes, travel and rates), and built again when that machine changes.
std::unique_ptr<SerialPort> GcodeCutPart::OpenSimulator() {
    const std::optional<GcodeMachine>& machine = window_.Machine().ChosenGcodeMachine();
    const GrblSimulator::Setup setup = machine ? GrblSimulatorSetupFor(*machine) : GrblSimulator::Setup{};
    if (!simulator_ || setup != simulatorSetup_) {
        simulator_ = std::make_unique<GrblSimulator>(clock_, setup);
        simulatorSetup_ = setup;
    } else {
        simulator_->Receive(std::string(1, GrblSoftReset));
    }
    return std::make_unique<SimulatedGrblPort>(*simulator_);
}

void GcodeCutPart::MachineChosen(int index) {
    const std::string name = index > 0 ? combo_->itemData(index).toString().toStdString() : std::string();
    StoreChosenGcodeMachine(window_.Settings(), name);
    FillMachines();
}

void GcodeCutPart::OpenMachinesDialog() {
    GcodeMachineDialog dialog(window_);
    // Refills while the dialog is still open, after each successful save or deletion.
    dialog.Changed = [this] { FillMachines(); };
    dialog.exec();
}

bool GcodeCutPart::ExportCommand() {
    CutSession* session = cut_.Session();
    if (!session) return false;
    FileDialogRequest request;
    request.Save = true;
    request.Title = QString::fromUtf8("Exporter en G-code");
    request.Folder = QString::fromStdString(window_.Settings().ReadSetting(Ini::FilesSection, Ini::LastFolderKey,
                                                                            window_.App().ProgramFolder));
    request.Filters = {QString::fromUtf8("G-code (*.nc)"), QString::fromUtf8("G-code (*.gcode)")};
    const FileDialogAnswer answer = AskFile(&window_, request);
    if (answer.Path.isEmpty()) return false;
    QString path = answer.Path;
    if (QFileInfo(path).suffix().isEmpty()) path += answer.Filter == 1 ? ".gcode" : ".nc";
    const std::vector<std::string> lines =
        GcodeOfPlannedCut(*session, window_.App(), QFileInfo(path).completeBaseName().toStdString());
    if (lines.empty() || !SaveGcodeFile(path.toStdString(), lines)) {
        window_.Person().ShowMessage(Msg::GcodeNotWritten, MessageIcon::Error);
        return false;
    }
    return true;
}

} // namespace plz::ui
