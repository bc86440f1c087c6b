#pragma once
// The language dialog frmLangue: five options with their flags and OK, which
// applies the chosen set to every window and stores it.
#include <QDialog>
#include <QString>

class QButtonGroup;

namespace plz::ui {

class MainWindow;

// The name of the language of a dialog option, in its own words (the same in every set).
QString LanguageCaption(int dialogOption);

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
