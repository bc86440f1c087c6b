#pragma once
// Qt's own words (Yes, No, Cancel, the file dialog's "Look in", "File name")
// in the language the person chose, from the translations installed with Qt.
#include <string>

#include <QString>

namespace plz::ui {

// The Qt locale name of a language code ("francais" gives "fr"); English for
// the two English sets and anything unknown.
QString QtLanguageOf(const std::string& languageCode);

// Replaces the Qt translation in use by the one of the language; English
// needs none. False when the language has one but it is not installed.
bool InstallQtTranslations(const std::string& languageCode);

} // namespace plz::ui
