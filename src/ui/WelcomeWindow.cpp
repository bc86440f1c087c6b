/*
 * Lets the user pick a machine before the main window appears. AskMachine runs the dialog modally;
 * a click on one of its buttons goes through Choose, which stores the machine type and link kind
 * in choice_ and accepts the dialog. AskMachine then reads choice_ back, or reports Closed when
 * the dialog ended in any other way. Captions come from the language set, with French texts as
 * fallback.
 */
#include "ui/WelcomeWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "settings/MachineType.h"
#include "ui/Widgets.h"

namespace plz::ui {
namespace {

// Find gives a null pointer for a key the language lacks, and only then is the fallback used: a
// text that is present but empty stays empty.
QString TextOr(const LanguageSet& texts, const char* key, const char* fallback) {
    const std::string* text = texts.Controls.Find(key);
    return QString::fromUtf8(text ? text->c_str() : fallback);
}

} // namespace

WelcomeWindow::WelcomeWindow(QWidget* parent, const LanguageSet& texts)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName("frmSplashScreen");
    setWindowTitle(TextOr(texts, "frmSplashScreen.windowTitle", "Plenzor Software - Bienvenue !"));
    setStyleSheet("QDialog#frmSplashScreen { background: white; border: 1px solid #7c7a7c; }");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);

    auto* caption = new QLabel(TextOr(texts, "lblCliquez.text", "Cliquez sur le type de machine que vous utilisez"), this);
    caption->setObjectName("lblCliquez");
    caption->setFont(QFont("Arial", 18, QFont::Bold));
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);

    auto* machines = new QHBoxLayout;
    const struct {
        const char* name;
        const char* caption;
        const char* machine;
    } buttons[] = {{"cmdTypeMachine_0", "Plenzor v1.2", MachineTypeV12}, {"cmdTypeMachine_1", "Plenzor v1", MachineTypeV10}};
    for (const auto& b : buttons) {
        auto* button = new QToolButton(this);
        button->setObjectName(b.name);
        button->setText(b.caption);
        button->setIcon(Icon("scissors"));
        button->setIconSize(QSize(96, 96));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setMinimumSize(200, 160);
        // The lambda copies this pointer because b and the buttons array end with the constructor,
        // long before a click.
        const char* machine = b.machine;
        connect(button, &QToolButton::clicked, this, [this, machine] { Choose(machine, LinkKind::VendorLibrary); });
        machines->addWidget(button);
    }
    column->addLayout(machines);

    auto* none = new QPushButton(TextOr(texts, "cmdPasDeMachine.text", "Si vous n'avez pas de machine, cliquez ici"), this);
    none->setObjectName("cmdPasDeMachine");
    QFont font("Arial");
    font.setPointSizeF(9.75);
    font.setBold(true);
    none->setFont(font);
    // The simulation still needs a machine type to imitate, so it takes the V12 one.
    connect(none, &QPushButton::clicked, this, [this] { Choose(MachineTypeV12, LinkKind::Simulation); });
    column->addWidget(none);
}

// The choice is stored before accept(), which ends the exec() that AskMachine is waiting in.
void WelcomeWindow::Choose(const char* machineTypeName, LinkKind kind) {
    choice_.MachineTypeName = machineTypeName;
    choice_.Kind = kind;
    accept();
}

void WelcomeWindow::showEvent(QShowEvent* event) {
    // Centred on the screen: the main window behind it is not shown yet.
    adjustSize();
    // Needs the size fitted just above. With an available area of 1920 x 1040 at the origin and a
    // window of 480 x 300, the centres are (959, 519) and (239, 149), so the window moves to (720,
    // 370).
    if (const QScreen* shown = screen()) move(shown->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

WelcomeChoice AskMachine(QWidget* parent, const LanguageSet& texts) {
    WelcomeWindow window(parent, texts);
    // Escape also ends here, as a rejected dialog.
    if (window.exec() != QDialog::Accepted) {
        WelcomeChoice closed;
        closed.Closed = true;
        return closed;
    }
    return window.Choice();
}

}  // namespace plz::ui
