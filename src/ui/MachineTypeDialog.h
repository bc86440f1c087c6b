#pragma once
// The machine-type dialog frmParametres: the calibrated machine models and OK,
// which loads the chosen model, configures the interpolator for it and
// re-applies the captions that show the machine's figures. Reached from the
// About box.
#include <QDialog>

class QButtonGroup;

namespace plz::ui {

class MainWindow;

class MachineTypeDialog : public QDialog {
    Q_OBJECT
public:
    MachineTypeDialog(MainWindow& window, QWidget* parent);

private:
    void Validate();

    MainWindow& window_;
    QButtonGroup* options_ = nullptr;
};

} // namespace plz::ui
