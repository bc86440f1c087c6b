#pragma once
// The person at the machine, as the windows meet them: message boxes from the
// language's message table, and letting the window's events run while a
// machine procedure polls.
#include <string>

#include <QElapsedTimer>
#include <QWidget>

#include "i18n/LanguageSet.h"
#include "machine/Operator.h"

namespace plz::ui {

class QtOperator : public Operator {
public:
    QtOperator(QWidget* window = nullptr, const LanguageSet* texts = nullptr) : window_(window), texts_(texts) {}
    // The window its boxes belong to and the texts they show.
    void Bind(QWidget* window, const LanguageSet* texts) {
        window_ = window;
        texts_ = texts;
    }

    MessageAnswer Show(const MessageRequest& box) override;
    void ShowCuttingDisabled() override;
    void Pump() override;

    // The text and title a request shows in the current language.
    std::pair<QString, QString> TextsOf(const MessageRequest& box) const;

protected:
    QWidget* Window() const { return window_; }

private:
    QWidget* window_;
    const LanguageSet* texts_;
    // Wall time since the events last ran: a procedure polls far more often
    // than a window needs redrawing, so Pump lets them run every few ms.
    QElapsedTimer sincePump_;
};

// The "Découpe inactive" notice.
void ShowCuttingDisabledNotice(QWidget* parent, const LanguageSet& texts);

} // namespace plz::ui
