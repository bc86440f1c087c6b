#pragma once
// What the person is told when the machine stops answering: that the link
// is lost, since when, and whether the heat was on when the machine last
// answered. A warning that the heat may still be on is only given when it was.
#include <ctime>

#include "core/Labels.h"
#include "machine/Operator.h"

namespace plz {

// lastAnswer: the time of day of the machine's last answer (0: none came).
MessageRequest LinkLostMessage(const LabelText& labels, std::time_t lastAnswer, bool heatWasOn);

} // namespace plz
