#pragma once
// The welcome window frmSplashScreen, shown at the first start and when the
// person asked to choose again: the machine models, a G-code machine, the
// GRBL simulator or no machine, and the language the program speaks.
#include <functional>
#include <string>

#include <QDialog>

#include "i18n/LanguageSet.h"
#include "program/StartAndClose.h"
#include "ui/MainWindow.h"

class QComboBox;

namespace plz::ui {

// What the window needs from the program beyond its texts. Each may be empty.
struct WelcomeHooks {
    // The language picked: the program speaks it from now on and returns its texts.
    std::function<LanguageSet(const std::string& code)> LanguageChosen;
    // The G-code button: the G-code machine dialog, answering the name of the
    // machine it saved (empty when it saved none).
    std::function<std::string(QWidget* parent)> DefineGcodeMachine;
};

class WelcomeWindow : public QDialog {
    Q_OBJECT
public:
    WelcomeWindow(QWidget* parent, const LanguageSet& texts, std::string language = {}, WelcomeHooks hooks = {});
    const WelcomeChoice& Choice() const { return choice_; }
    const std::string& Language() const { return language_; }
    // Re-texts the window in another language (the picker's handler).
    void ChooseLanguage(const std::string& code);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Choose(WelcomeButton button, const char* machineTypeName);
    void ApplyTexts();
    void Centre();

    LanguageSet texts_;
    std::string language_;
    WelcomeHooks hooks_;
    QComboBox* languages_ = nullptr;
    WelcomeChoice choice_;
};

// Shows the window modally and returns the choice; Closed when the person
// closed the window without choosing.
WelcomeChoice AskMachine(QWidget* parent, const LanguageSet& texts, const std::string& language = {},
                         WelcomeHooks hooks = {});

} // namespace plz::ui
