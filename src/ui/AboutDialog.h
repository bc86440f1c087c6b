#pragma once
// The About box frmAboutAndSettings: the program's title, version and machine
// figures at the left, the Normal / Expert mode switch at the right, and the
// way to the machine-type dialog. Nothing changes until OK; Escape presses OK,
// the window's close box changes nothing.
#include <string>

#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace plz::ui {

class MainWindow;

// The warning shown each time "Mode Expert" is chosen; French in every language.
extern const char* const ExpertModeWarning;

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(MainWindow& window);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplyTexts();
    void ModeSwitchClicked(bool checked);
    void ExpertChosen();
    void Validate();
    void ShowMachineTypes();
    // The next start shows the welcome window again.
    void ChooseMachineAgain();

    MainWindow& window_;
    std::string modeAtOpening_;
    // False while the dialog sets its own controls; the click handlers wait for it.
    bool ready_ = false;
    QCheckBox* modeSwitch_ = nullptr;
    QRadioButton* modes_[2] = {nullptr, nullptr};
    QPushButton* machineTypes_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace plz::ui
