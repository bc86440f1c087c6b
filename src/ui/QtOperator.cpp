/*
 * Puts the program's messages to the person as modal boxes and lets window events run during long
 * procedures. Show takes its words from TextsOf, runs the box and reduces the button pressed to a
 * MessageAnswer. Pump is meant to be called often and does nothing on calls that come too soon.
 * The window and texts are borrowed pointers, so they must outlive their use here.
 */
#include "ui/QtOperator.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace plz::ui {
namespace {

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QMessageBox::Icon IconOf(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

std::pair<QString, QString> QtOperator::TextsOf(const MessageRequest& box) const {
    QString text, title;
    // Without a message number or a language set, the request's own text is shown instead of the
    // table's.
    if (box.Number > 0 && texts_) {
        text = FromUtf8(texts_->Messages.Text(box.Number));
        // A question asked in another command than its entry's keeps its text under that command's title.
        title = FromUtf8(box.Title.empty() ? texts_->Messages.Title(box.Number) : box.Title);
    } else {
        text = FromUtf8(box.Text);
        title = box.Title.empty() ? QStringLiteral("Plenzor Software") : FromUtf8(box.Title);
    }
    if (!box.Prefix.empty()) text = FromUtf8(box.Prefix) + "\r\n" + text;
    if (!box.Suffix.empty()) text += "\r\n\r\n" + FromUtf8(box.Suffix);
    // Done last, so line ends from the table and those added above are both converted: prefix A,
    // text B and suffix C give A, B, an empty line, then C.
    text.replace("\r\n", "\n");
    return {text, title};
}

MessageAnswer QtOperator::Show(const MessageRequest& box) {
    const auto [text, title] = TextsOf(box);
    QMessageBox message(IconOf(box.Icon), title, text, QMessageBox::NoButton, window_);
    switch (box.Buttons) {
    case MessageButtons::Ok: message.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::YesNo: message.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MessageButtons::YesNoCancel:
        message.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MessageButtons::SaveDiscardCancel:
        message.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        message.setDefaultButton(QMessageBox::Save);
        break;
    }
    // Save counts as Yes and Discard as No, so callers handle one set of answers. Closing the box
    // without a choice gives its escape button, which is Cancel where there is one.
    switch (message.exec()) {
    case QMessageBox::Yes:
    case QMessageBox::Save: return MessageAnswer::Yes;
    case QMessageBox::No:
    case QMessageBox::Discard: return MessageAnswer::No;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    default: return MessageAnswer::Ok;
    }
}

void QtOperator::ShowCuttingDisabled() {
    if (texts_) ShowCuttingDisabledNotice(window_, *texts_);
}

void QtOperator::Pump() {
    // 4 ms keeps the window at its frame rate and STOP well inside 100 ms,
    // without paying an event-loop pass for every exchange with the machine.
    constexpr qint64 kPumpIntervalMs = 4;
    // The timer is invalid until the first pass, so the first call runs events at once.
    if (sincePump_.isValid() && sincePump_.elapsed() < kPumpIntervalMs) return;
    // Handlers run inside this call, so a click can change state before the polling procedure gets
    // control back.
    QApplication::processEvents(QEventLoop::AllEvents);
    // Started after the events have run, so the interval counts from the end of a pass and slow
    // handlers do not use it up.
    sincePump_.start();
}

void ShowCuttingDisabledNotice(QWidget* parent, const LanguageSet& texts) {
    QDialog notice(parent);
    notice.setObjectName("frmDecoupeInactive");
    const std::string& title = NamedText(texts, "cuttingDisabled.text");
    notice.setWindowTitle(title.empty() ? QString::fromUtf8("Découpe inactive") : FromUtf8(title));
    auto* layout = new QVBoxLayout(&notice);
    // The built-in caption is used only when the entry is absent; an empty entry shows an empty
    // label, whereas an empty title falls back.
    const std::string* caption = texts.Controls.Find("lblDecoupeInactive.text");
    auto* label = new QLabel(caption ? FromUtf8(*caption).replace("\r\n", "\n")
                                     : QString::fromUtf8("L'accès à cette partie du logiciel est impossible\n"
                                                         "car l'interface USB n'est pas détectée."),
                             &notice);
    label->setObjectName("lblDecoupeInactive");
    layout->addWidget(label);
    auto* ok = new QPushButton("OK", &notice);
    ok->setObjectName("cmdOK");
    QObject::connect(ok, &QPushButton::clicked, &notice, &QDialog::accept);
    layout->addWidget(ok);
    // Taken once the label and button are in the layout, so the fixed size fits the caption in the
    // current language.
    notice.setFixedSize(notice.sizeHint());
    notice.exec();
}

} // namespace plz::ui
