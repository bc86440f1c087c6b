#pragma once
// The welcome window frmSplashScreen, shown at every start: the person picks
// the machine model, or the simulated machine when they have none.
#include <QDialog>

#include "i18n/LanguageSet.h"
#include "ui/MainWindow.h"

namespace plz::ui {

class WelcomeWindow : public QDialog {
    Q_OBJECT
public:
    WelcomeWindow(QWidget* parent, const LanguageSet& texts);
    const WelcomeChoice& Choice() const { return choice_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Choose(const char* machineTypeName, LinkKind kind);

    WelcomeChoice choice_;
};

// Shows the window modally and returns the choice; Closed when the person
// closed the window without choosing.
WelcomeChoice AskMachine(QWidget* parent, const LanguageSet& texts);

} // namespace plz::ui
