/*
 * Builds the error box for a lost link: the heat flag picks its number and closing sentence, the
 * last answer adds a time.
 */
#include "machine/LinkLoss.h"

#include "core/Messages.h"

namespace plz {

MessageRequest LinkLostMessage(const LabelText& labels, std::time_t lastAnswer, bool heatWasOn) {
    MessageRequest box;
    box.Number = heatWasOn ? Msg::HeatNotSwitchedOff : Msg::LinkLost;
    box.Icon = MessageIcon::Error;
    if (!labels) return box;
    // Zero means no answer ever came, so the sentence with the time is left out.
    if (lastAnswer != 0) {
        std::tm local{};
        localtime_r(&lastAnswer, &local);
        char time[16];
        std::strftime(time, sizeof time, "%H:%M:%S", &local);
        box.Suffix = labels(Lbl::NoAnswerSince) + " " + time + ".\n";
    }
    box.Suffix += labels(heatWasOn ? Lbl::HeatLastKnownOn : Lbl::HeatLastKnownOff);
    return box;
}

} // namespace plz
