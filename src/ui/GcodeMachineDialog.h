#pragma once
// The dialog frmMachinesGCode: the G-code machines of the settings file in a
// list, the values of the one selected, and New, Save, Delete and Close.
#include <functional>
#include <vector>

#include <QDialog>

#include "settings/GcodeMachine.h"

class QComboBox;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace plz::ui {

class MainWindow;

class GcodeMachineDialog : public QDialog {
    Q_OBJECT
public:
    GcodeMachineDialog(MainWindow& window, QWidget* parent = nullptr);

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

private:
    void Reload(const QString& select);
    void ShowMachine(const GcodeMachine& machine);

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
    QLineEdit* port_ = nullptr;
    QComboBox* baud_ = nullptr;
    QPushButton* takeController_ = nullptr;  // offered when the controller's $$ differs
};

} // namespace plz::ui
