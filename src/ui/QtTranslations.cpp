/*
 * Maps the program's language codes to Qt's and keeps at most one Qt translator installed, held in
 * a static because the application stores only a pointer to it.
 */
#include "ui/QtTranslations.h"

#include <memory>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace plz::ui {

QString QtLanguageOf(const std::string& languageCode) {
    if (languageCode == "francais") return "fr";
    if (languageCode == "deutsch") return "de";
    if (languageCode == "espanol") return "es";
    return "en";
}

bool InstallQtTranslations(const std::string& languageCode) {
    // One translator for the whole program, swapped at every change of language.
    static std::unique_ptr<QTranslator> installed;
    // The old translator goes before the new one is loaded, so a failed load leaves Qt's built-in
    // English, not the previous language.
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const QString language = QtLanguageOf(languageCode);
    if (language == "en") return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load("qt_" + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

} // namespace plz::ui
