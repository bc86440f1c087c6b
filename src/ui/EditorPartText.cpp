// The text tool: its dialog and its command.
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "ui/ApplyTexts.h"
#include "ui/EditorPart.h"
#include "ui/PanelDialog.h"
#include "ui/FontOutlines.h"
#include "ui/MainWindow.h"

namespace plz::ui {

// The fields are read whether the dialog is accepted or cancelled, so a caller must look at
// Accepted before it uses them. Height is handed on as the typed text, unchecked here. The widgets
// are children of the local dialog and go with it, which is why their values are copied before the
// return.
TextDialogAnswer AskTextWithDialog(QWidget* parent, const LanguageSet& texts) {
    QDialog dialog(parent);
    dialog.setObjectName("frmTexte");
    auto* form = new QFormLayout(&dialog);
    auto* text = new QLineEdit(&dialog);
    text->setObjectName("txtTexte");
    auto* font = new QFontComboBox(&dialog);
    font->setObjectName("cboPolice");
    font->setFontFilters(QFontComboBox::ScalableFonts);
    // DejaVu Sans comes first when installed; any other installed font may be picked.
    const QString preferred = QString::fromLatin1(DefaultTextFont);
    if (IsFontInstalled(preferred)) font->setCurrentFont(QFont(preferred));
    auto* height = new QLineEdit(QStringLiteral("50"), &dialog);
    height->setObjectName("txtHauteur");
    auto label = [&](const char* name) {
        auto* l = new QLabel(&dialog);
        l->setObjectName(name);
        return l;
    };
    // These labels have only object names so far; ApplyControlTexts gives them their words, so it
    // has to run after the rows exist and before the dialog is shown.
    form->addRow(label("lblTexte"), text);
    form->addRow(label("lblPolice"), font);
    form->addRow(label("lblHauteur"), height);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    ApplyControlTexts(&dialog, QStringLiteral("frmTexte"), texts);
    TextDialogAnswer answer;
    answer.Accepted = dialog.exec() == QDialog::Accepted;
    answer.Text = text->text();
    answer.Family = font->currentFont().family();
    answer.Height = height->text();
    return answer;
}

// Steps and CapHeight are both in pixels of the font, so they must be passed on together: the
// typed height has a meaning only against that same measure.
void EditorPart::TextCommand() {
    if (!started_) return;
    const TextDialogAnswer asked = AskText(&window_, window_.Texts());
    if (!asked.Accepted) return;
    const TextOutline outline = OutlineOfText(asked.Text, asked.Family);
    if (!outline.FontFound) return;  // the dialog lists installed fonts only
    AfterChange(editor_.AddText(outline.Steps, outline.CapHeight, asked.Height.toStdString()));
}

// The dialog starts from the project's panel if it has one. Otherwise a DAT profile in the preview
// serves as both root and tip, and with neither the start is empty.
void EditorPart::PanelCommand() {
    if (!started_) return;
    std::optional<WingPanel> start = window_.App().CurrentProject.Panel;
    const std::string& shown = window_.App().PreviewFilePath;
    if (!start && DrawingFormatOf(shown) == DrawingFormat::Dat) {
        start = WingPanel{};
        start->Root.Source = start->Tip.Source = shown;
    }
    std::optional<WingPanel> asked;
    // A function set in AskPanel takes the dialog's place; either way an empty answer means
    // cancelled and leaves the project alone.
    if (AskPanel) {
        asked = AskPanel(start);
    } else {
        PanelDialog dialog(window_, start);
        if (dialog.exec() == QDialog::Accepted) asked = dialog.Panel();
    }
    if (!asked) return;
    // The project becomes that one piece; the editor says why when it cannot.
    AfterChange(editor_.SetPanel(*asked));
}

} // namespace plz::ui

