/*
 * Opens the About and language dialogs from two buttons of the window; both are modal and live on
 * the stack, so each handler returns only once its dialog is closed.
 */
#include "ui/SettingsPart.h"

#include <QAbstractButton>

#include "ui/AboutDialog.h"
#include "ui/LanguageDialog.h"
#include "ui/MainWindow.h"

namespace plz::ui {

SettingsPart::SettingsPart(MainWindow& window) : window_(window) {
    // A window without this button simply gets no connection.
    if (auto* about = window.findChild<QAbstractButton*>("cmdSettings"))
        connect(about, &QAbstractButton::clicked, this, &SettingsPart::ShowAbout);
    if (auto* language = window.findChild<QAbstractButton*>("cmdLangue"))
        connect(language, &QAbstractButton::clicked, this, &SettingsPart::ShowLanguages);
}

void SettingsPart::ShowAbout() {
    // The About box shows the machine's figures as they are now.
    window_.ReloadLanguage();
    AboutDialog about(window_);
    about.exec();
}

void SettingsPart::ShowLanguages() {
    LanguageDialog languages(window_);
    languages.exec();
}

} // namespace plz::ui
