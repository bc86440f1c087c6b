/*
 * Shows one option button for each entry of LanguageCodes() and hands the checked one to the main
 * window when OK is pressed. The DialogOption number ties the steps together: it picks the
 * caption, serves as the button's id in the group, and is what Validate matches to find the
 * language code again. Leaving the dialog without OK applies nothing.
 */
#include "ui/LanguageDialog.h"

#include <QButtonGroup>
#include <QIcon>
#include <QVBoxLayout>

#include <iterator>

#include "i18n/LanguageFile.h"
#include "settings/SettingsKeys.h"
#include "ui/Fonts.h"
#include "ui/MainWindow.h"
#include "ui/Widgets.h"

namespace plz::ui {
namespace {

// Each language is named in its own words, the same in every set.
const char* const OptionCaptions[] = {"Français", "US english", "UK english", "Deutsch", "Español"};

} // namespace

// A number outside the table gives an empty text: 3 answers "Deutsch", while -1 and 5 answer
// nothing.
QString LanguageCaption(int dialogOption) {
    constexpr int count = static_cast<int>(std::size(OptionCaptions));
    return dialogOption >= 0 && dialogOption < count ? QString::fromUtf8(OptionCaptions[dialogOption]) : QString();
}

LanguageDialog::LanguageDialog(MainWindow& window)
    : QDialog(&window, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), window_(window) {
    setObjectName("frmLangue");
    setWindowTitle("Choix de la langue");
    setFont(PlainFont());
    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->setSpacing(6);
    options_ = new QButtonGroup(this);
    options_->setObjectName("optLangue");
    for (const LanguageCode& language : LanguageCodes()) {
        const int k = language.DialogOption;
        // The caption is read with no range check here, so every DialogOption must be an index of
        // OptionCaptions, 0 to 4.
        auto* option = Option(this, ArrayName("optLangue", k), QString::fromUtf8(OptionCaptions[k]), options_, k);
        option->setIcon(QIcon(QString(":/flags/%1.svg").arg(QString::fromLatin1(language.Flag))));
        option->setIconSize(QSize(24, 16));
        column->addWidget(option);
    }
    // Option 0 is the fallback when the current language name has no option (a negative number
    // below). The group is exclusive, so checking another button releases this one.
    options_->button(0)->setChecked(true);
    const int current = LanguageDialogOption(window_.App().LanguageName);
    if (current >= 0) options_->button(current)->setChecked(true);

    // Wide enough for the window's caption to show in its title bar.
    column->addSpacerItem(new QSpacerItem(220, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto* ok = Button(this, "cmdValiderLangue", "OK");
    ok->setDefault(true);
    ok->setMinimumWidth(90);
    column->addSpacing(4);
    column->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &LanguageDialog::Validate);
}

void LanguageDialog::Validate() {
    const int chosen = options_->checkedId();
    for (const LanguageCode& language : LanguageCodes()) {
        // The button id is turned back into a language code; an id that matches no entry just
        // closes the dialog.
        if (language.DialogOption != chosen) continue;
        window_.ChooseLanguage(language.Code);
    }
    accept();
}

} // namespace plz::ui
