/*
 * Builds and runs the modal dialog that asks which machine to work with and in which language. The
 * constructor creates the controls and then has ApplyTexts fill them from texts_. Picking a
 * language goes through ChooseLanguage, which replaces language_ and texts_ and fits and centres
 * the window again. A machine button ends in Choose, which either stores the answer in choice_ and
 * accepts or leaves the window open. AskMachine runs the dialog and hands back that choice, or one
 * marked Closed.
 */
#include "ui/WelcomeWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "i18n/LanguageFile.h"
#include "settings/MachineType.h"
#include "ui/ApplyTexts.h"
#include "ui/LanguageDialog.h"
#include "ui/Widgets.h"

namespace plz::ui {

// texts is copied into texts_, because a language change replaces the set while the window is
// open. An empty language falls back to the code of the texts given.
WelcomeWindow::WelcomeWindow(QWidget* parent, const LanguageSet& texts, std::string language, WelcomeHooks hooks)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog),
      texts_(texts),
      language_(language.empty() ? texts.Code : std::move(language)),
      hooks_(std::move(hooks)) {
    setObjectName("frmSplashScreen");
    setStyleSheet("QDialog#frmSplashScreen { background: white; border: 1px solid #7c7a7c; }");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);

    // The language first: the person may not read the one the window opened in.
    auto* languageRow = new QHBoxLayout;
    languageRow->addStretch();
    auto* languageLabel = new QLabel(this);
    languageLabel->setObjectName("lblLangueAccueil");
    languageRow->addWidget(languageLabel);
    languages_ = new QComboBox(this);
    languages_->setObjectName("comboLangueAccueil");
    for (const LanguageCode& code : LanguageCodes()) {
        languages_->addItem(QIcon(QString(":/flags/%1.svg").arg(QString::fromLatin1(code.Flag))),
                            LanguageCaption(code.DialogOption), QString::fromLatin1(code.Code));
        // The entry just added is the last one, so count() - 1 is its index.
        if (code.Code == ResolveLanguageCode(language_)) languages_->setCurrentIndex(languages_->count() - 1);
    }
    languageRow->addWidget(languages_);
    column->addLayout(languageRow);
    // activated fires only when the person picks an entry, so the setCurrentIndex calls here and
    // in ChooseLanguage do not start another language change.
    connect(languages_, &QComboBox::activated, this,
            [this](int index) { ChooseLanguage(languages_->itemData(index).toString().toStdString()); });

    auto* caption = new QLabel(this);
    caption->setObjectName("lblCliquez");
    caption->setFont(QFont("Arial", 18, QFont::Bold));
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);

    auto* machines = new QHBoxLayout;
    const struct {
        const char* name;
        const char* caption;
        const char* machine;
    } models[] = {{"cmdTypeMachine_0", "Plenzor v1.2", MachineTypeV12}, {"cmdTypeMachine_1", "Plenzor v1", MachineTypeV10}};
    for (const auto& b : models) {
        auto* button = new QToolButton(this);
        button->setObjectName(b.name);
        button->setText(b.caption);
        button->setIcon(Icon("scissors"));
        button->setIconSize(QSize(96, 96));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setMinimumSize(200, 160);
        // The handler outlives models and b, so it captures a copy of the pointer and not the loop
        // variable.
        const char* machine = b.machine;
        connect(button, &QToolButton::clicked, this, [this, machine] { Choose(WelcomeButton::Model, machine); });
        machines->addWidget(button);
    }
    column->addLayout(machines);

    QFont font("Arial");
    font.setPointSizeF(9.75);
    font.setBold(true);
    const struct {
        const char* name;
        WelcomeButton button;
    } others[] = {{"cmdMachineGCodeAccueil", WelcomeButton::GcodeMachine},
                  {"cmdSimulateurGrbl", WelcomeButton::GrblSimulator},
                  {"cmdPasDeMachine", WelcomeButton::NoMachine}};
    for (const auto& b : others) {
        auto* button = new QPushButton(this);
        button->setObjectName(b.name);
        button->setFont(font);
        const WelcomeButton which = b.button;
        connect(button, &QPushButton::clicked, this, [this, which] { Choose(which, MachineTypeV12); });
        // Enter answers "no machine", the choice that commits to nothing; the
        // G-code machine's dialog opens only when asked for.
        button->setAutoDefault(false);
        button->setDefault(which == WelcomeButton::NoMachine);
        column->addWidget(button);
    }
    // The texts go in once all the controls exist, and before adjustSize, which measures them.
    ApplyTexts();
    // Placed before it is shown: a window manager may not report a move made
    // once the window is up, and the language list would open elsewhere.
    adjustSize();
    Centre();
}

void WelcomeWindow::ApplyTexts() {
    ApplyControlTexts(this, objectName(), texts_);
}

// The code is resolved first, so the hook, the list and the final choice all use the same form.
// Without a hook the texts are loaded here, and a failed load leaves the previous ones in place.
void WelcomeWindow::ChooseLanguage(const std::string& code) {
    language_ = ResolveLanguageCode(code);
    if (hooks_.LanguageChosen) {
        texts_ = hooks_.LanguageChosen(language_);
    } else if (LanguageLoadResult loaded = LoadLanguage(language_); loaded.Set) {
        texts_ = *loaded.Set;
    }
    for (int k = 0; k < languages_->count(); ++k)
        if (languages_->itemData(k).toString().toStdString() == language_) languages_->setCurrentIndex(k);
    ApplyTexts();
    adjustSize();
    Centre();
}

// Centres on the screen area free of task bars. In an area of 1920 x 1040 at 0,0 the centre is
// 959,519; a window of 600 x 400 has its own at 299,199, so it moves to 660,320. The size must be
// final before the call.
void WelcomeWindow::Centre() {
    if (const QScreen* shown = screen()) move(shown->availableGeometry().center() - rect().center());
}

void WelcomeWindow::Choose(WelcomeButton button, const char* machineTypeName) {
    std::string gcodeMachine;
    if (button == WelcomeButton::GcodeMachine) {
        if (!hooks_.DefineGcodeMachine) return;
        gcodeMachine = hooks_.DefineGcodeMachine(this);
    }
    const std::optional<MachineChoice> answer = WelcomeAnswer(button, machineTypeName, gcodeMachine);
    // The G-code dialog closed without a machine: the window waits for another choice.
    if (!answer) return;
    // choice_ is written only once there is an answer, so a cancelled G-code dialog leaves it
    // untouched. The language comes from the window itself, and accept() ends the exec() in
    // AskMachine.
    choice_.MachineTypeName = answer->MachineTypeName;
    choice_.Kind = answer->Kind;
    choice_.GcodeMachine = answer->GcodeMachine;
    choice_.Language = language_;
    accept();
}

void WelcomeWindow::showEvent(QShowEvent* event) {
    // Centred on the screen: the main window behind it is not shown yet.
    adjustSize();
    // The move also marks the window as placed, so QDialog's own show handler does not position it
    // over its parent.
    Centre();
    QDialog::showEvent(event);
}

WelcomeChoice AskMachine(QWidget* parent, const LanguageSet& texts, const std::string& language, WelcomeHooks hooks) {
    WelcomeWindow window(parent, texts, language, std::move(hooks));
    if (window.exec() != QDialog::Accepted) {
        // A fresh choice is returned, so a language picked before closing has reached the
        // LanguageChosen hook but is not carried here.
        WelcomeChoice closed;
        closed.Closed = true;
        return closed;
    }
    return window.Choice();
}

}  // namespace plz::ui
