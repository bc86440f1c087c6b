#pragma once
// The machine-type dialog frmParametres: the calibrated machine models and OK,
// which loads the chosen model, configures the interpolator for it and
// re-applies the captions that show the machine's figures. Reached from the
// About box. Also the distance between the towers, the one figure of a
// model that depends on the machine built.
#include <QDialog>

class QButtonGroup;
class QLabel;
class QLineEdit;

namespace plz::ui {

class MainWindow;

class MachineTypeDialog : public QDialog {
    Q_OBJECT
public:
    MachineTypeDialog(MainWindow& window, QWidget* parent);

    // OK: the towers' distance first (refused values keep the dialog open), then the model.
    void Validate();

private:

    MainWindow& window_;
    QButtonGroup* options_ = nullptr;
    QLineEdit* towers_ = nullptr;     // the distance between the towers, mm
    QLabel* towersRefused_ = nullptr;  // why a distance is refused
};

} // namespace plz::ui
