#pragma once
// The person at the machine, as the windows meet them: message boxes from the
// language's message table, control updates by control name, and letting the
// window's events run while a machine procedure polls.
#include <string>
#include <unordered_map>

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include "i18n/LanguageSet.h"
#include "machine/Operator.h"

namespace plz::ui {

class QtOperator : public Operator {
public:
    QtOperator(QWidget* window = nullptr, const LanguageSet* texts = nullptr) : window_(window), texts_(texts) {}
    // The window whose controls it updates and the texts its boxes show.
    void Bind(QWidget* window, const LanguageSet* texts) {
        window_ = window;
        texts_ = texts;
        named_.clear();
    }

    MessageAnswer Show(const MessageRequest& box) override;
    void ShowCuttingDisabled() override;
    void Pump() override;
    void SetText(std::string_view control, std::string_view text) override;
    void SetVisible(std::string_view control, bool visible) override;
    void SetEnabled(std::string_view control, bool enabled) override;
    void SetProgress(std::string_view control, int value, int maximum) override;
    bool IsSelected(std::string_view control) const override;

    // The text and title a request shows in the current language.
    std::pair<QString, QString> TextsOf(const MessageRequest& box) const;

protected:
    QWidget* Window() const { return window_; }

private:
    QWidget* Named(std::string_view control) const;

    QWidget* window_;
    mutable std::unordered_map<std::string, QPointer<QWidget>> named_;
    const LanguageSet* texts_;
    // Wall time since the events last ran: a procedure polls far more often
    // than a window needs redrawing, so Pump lets them run every few ms.
    QElapsedTimer sincePump_;
};

// The "Découpe inactive" notice.
void ShowCuttingDisabledNotice(QWidget* parent, const LanguageSet& texts);

} // namespace plz::ui
