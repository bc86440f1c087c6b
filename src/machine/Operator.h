#pragma once
// What a machine procedure needs from the person at the machine: message
// boxes by message number and letting pending events run between two
// exchanges. The window implements it with widgets; tests script it. The flags
// are set by buttons while a procedure polls and are read by the procedure at
// its next poll. What the panels show is not here: see PanelState.
#include <string>

namespace plz {

enum class MessageIcon { None, Information, Question, Warning, Error };
// SaveDiscardCancel answers Yes for Save and No for Discard.
enum class MessageButtons { Ok, YesNo, YesNoCancel, SaveDiscardCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel };

struct MessageRequest {
    // Entry of the message table whose text and title are shown; 0 for a box
    // with the fixed Text and Title below.
    int Number = 0;
    MessageIcon Icon = MessageIcon::None;
    MessageButtons Buttons = MessageButtons::Ok;
    // Shown above the entry's text, followed by CR LF (the link error text).
    std::string Prefix;
    // Shown below the entry's text after a blank line (which file, and why).
    std::string Suffix;
    // Fixed texts for Number 0; an empty Title leaves the window's default (or
    // the entry's title for a numbered message, whose title Title replaces).
    std::string Text;
    std::string Title;
};

class Operator {
public:
    virtual ~Operator() = default;

    virtual MessageAnswer Show(const MessageRequest& box) = 0;
    // The modal "Découpe inactive" notice.
    virtual void ShowCuttingDisabled() = 0;
    // Lets pending user-interface events run; buttons then set the flags below.
    virtual void Pump() = 0;

    bool StopRequested = false;
    bool HomingCancelled = false;
    bool JogStop = false;
    bool JogDirectionChanged = false;
    bool HeatChangedDuringCut = false;

    // Message shorthands.
    MessageAnswer ShowMessage(int number, MessageIcon icon = MessageIcon::None,
                              MessageButtons buttons = MessageButtons::Ok) {
        MessageRequest box;
        box.Number = number;
        box.Icon = icon;
        box.Buttons = buttons;
        return Show(box);
    }
    MessageAnswer ShowText(std::string text, MessageIcon icon = MessageIcon::None, std::string title = {}) {
        MessageRequest box;
        box.Icon = icon;
        box.Text = std::move(text);
        box.Title = std::move(title);
        return Show(box);
    }
};

} // namespace plz
