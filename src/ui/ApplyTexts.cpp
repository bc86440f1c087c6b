/*
 * Converts language set texts to Qt strings and distributes the control texts over a window's
 * widgets. ApplyControlTexts walks the entries, keeps those of the named window, splits each key
 * into control name and property, and sets that property; unknown controls and properties are
 * passed over, so one set can serve windows that lack some of them.
 */
#include "ui/ApplyTexts.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

namespace plz::ui {

QString Qs(std::string_view text) {
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    s.replace("\r\n", "\n");
    return s;
}

QString MessageText(const LanguageSet& texts, int n) { return Qs(texts.Messages.Text(n)); }
QString LabelText(const LanguageSet& texts, int n) { return Qs(texts.Labels(n)); }
QString NamedQs(const LanguageSet& texts, std::string_view key) { return Qs(NamedText(texts, key)); }

void ApplyControlTexts(QWidget* window, const QString& windowName, const LanguageSet& texts) {
    for (const ControlText& entry : texts.Controls.All()) {
        if (Qs(entry.Window) != windowName) continue;
        const QString key = Qs(entry.Key);
        // The split is at the last dot: "frmParametres.windowTitle" gives control frmParametres
        // and property windowTitle.
        const qsizetype dot = key.lastIndexOf('.');
        if (dot < 0) continue;
        const QString name = key.left(dot);
        const QString property = key.mid(dot + 1);
        const QString text = Qs(entry.Text);
        // findChild searches descendants only, so the window itself must be matched by name first.
        QWidget* control = name == windowName || name == window->objectName() ? window
                                                                              : window->findChild<QWidget*>(name);
        if (!control) continue;
        if (property == "toolTip") {
            control->setToolTip(text);
        } else if (property == "windowTitle") {
            control->setWindowTitle(text);
        } else if (property == "title") {
            if (auto* frame = qobject_cast<QGroupBox*>(control)) frame->setTitle(text);
        } else if (property == "text") {
            if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
            else if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(text);
            else if (auto* frame = qobject_cast<QGroupBox*>(control)) frame->setTitle(text);
        } else if (property.startsWith("tabText_")) {
            // The prefix has 8 characters, so "tabText_2" sets the caption of tab index 2.
            if (auto* tabs = qobject_cast<QTabWidget*>(control)) tabs->setTabText(property.mid(8).toInt(), text);
        }
    }
}

} // namespace plz::ui
