#pragma once
// Writes a language set's captions and tooltips into a window's controls.
#include <QString>
#include <QWidget>

#include "i18n/LanguageSet.h"

namespace plz::ui {

// Applies every control text of the set that belongs to windowName.
void ApplyControlTexts(QWidget* window, const QString& windowName, const LanguageSet& texts);

QString Qs(std::string_view text);
// A text of the set with its line breaks as the widgets want them.
QString MessageText(const LanguageSet& texts, int n);
QString LabelText(const LanguageSet& texts, int n);
// A text of the set's "texts" section ("openFile.text").
QString NamedQs(const LanguageSet& texts, std::string_view key);

} // namespace plz::ui
