#pragma once
// The language dialog frmLangue: five options with their flags and OK, which
// applies the chosen set to every window and stores it.
#include <QDialog>

class QButtonGroup;

namespace plz::ui {

class MainWindow;

class LanguageDialog : public QDialog {
    Q_OBJECT
public:
    explicit LanguageDialog(MainWindow& window);

private:
    void Validate();

    MainWindow& window_;
    QButtonGroup* options_ = nullptr;
};

} // namespace plz::ui
