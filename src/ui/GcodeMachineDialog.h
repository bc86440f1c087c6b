#pragma once
// The dialog frmMachinesGCode: the G-code machines of the settings file in a
// list, the values of the one selected, and New, Save, Delete and Close.
#include <functional>
#include <memory>
#include <vector>

#include <QDialog>

#include "machine/grbl/GrblConnection.h"
#include "machine/grbl/SerialPort.h"
#include "machine/sim/Clock.h"
#include "machine/sim/GrblSimulator.h"
#include "settings/GcodeMachine.h"
#include "ui/QtSerialPort.h"

class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace plz::ui {

class MainWindow;

class GcodeMachineDialog : public QDialog {
    Q_OBJECT
public:
    // ports lists the serial ports offered (the system's, through Qt, when null).
    GcodeMachineDialog(MainWindow& window, QWidget* parent = nullptr, const SerialPortEnumerator* ports = nullptr);

    // How the connection test opens a port and the clock its link reads: the
    // cut tab's when the machine is open (the simulated controller behind
    // its port name), else Qt's serial port on the wall clock. Tests put a
    // simulated controller in place.
    SerialPortOpener OpenPort;
    Clock* Time = nullptr;

    // Called after every change stored in the settings file.
    std::function<void()> Changed;

    void SelectMachine(int row);
    void NewMachine();
    // False when a value is refused or the file cannot be written (shown).
    bool SaveMachine();
    void DeleteMachine();
    // Puts the acceleration and junction deviation the connected controller
    // reported into the fields of the machine shown (stored only by Save).
    void TakeControllerMotion();
    // Lists the ports again, keeping what the port field holds.
    void RefreshPorts();
    // Opens the port of the field, reads the banner, $I and $$, shows what
    // was found, and offers the controller's values (nothing is stored).
    void TestConnection();
    // The port the field names: a listed port's name, or the path typed.
    std::string PortName() const;
    // The name of the machine saved last (empty when none was): the welcome
    // window chooses it.
    const std::string& SavedName() const { return savedName_; }

private:
    void Reload(const QString& select);
    void ShowMachine(const GcodeMachine& machine);
    // The values the fields hold that read as numbers, over a default machine.
    GcodeMachine FieldsMachine() const;
    void PutNumber(QLineEdit* edit, float value);
    void UpdateTakeButton();

    MainWindow& window_;
    std::vector<GcodeMachine> machines_;
    QListWidget* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* numbers_[6] = {};  // travel X, Y, margin, rapid feed, highest feed, full-scale heat
    QLineEdit* warmUp_ = nullptr;  // whole seconds
    QLineEdit* motion_[3] = {};    // the controller's acceleration of X and Y, junction deviation
    QLineEdit* towers_ = nullptr;  // the distance between the towers, mm
    QComboBox* axes_ = nullptr;
    QCheckBox* homes_ = nullptr;
    QComboBox* port_ = nullptr;  // editable: a listed port, a pty or a socket typed
    QLabel* connectionResult_ = nullptr;
    const SerialPortEnumerator* ports_ = nullptr;
    QtSerialPortEnumerator systemPorts_;
    WallClock ownClock_;
    std::unique_ptr<GrblSimulator> simulator_;  // behind the simulator's port before the machine is open
    std::optional<GrblProbe> probe_;  // the last connection test, while the same machine is shown
    QComboBox* baud_ = nullptr;
    QPushButton* takeController_ = nullptr;  // offered when the controller's $$ differs
    std::string savedName_;
};

} // namespace plz::ui
