#pragma once
// Running moves on the machine: one move to its end, the switch tests, and
// homing on the switches.
#include <cstdint>
#include <string_view>

#include "machine/MachineContext.h"

namespace plz {

enum class MoveOutcome {
    NotSent,   // a stop was already requested: nothing was sent
    Ended,     // the motion is over; the last reply is in the buffer
    LinkLost,  // the link was lost while polling (already reported)
};

// Runs one move of signed steps s1..s4 at speed v (mm/s) to its end, polling
// the machine and letting events run. Sends Stop while StopRequested or
// HomingCancelled is set. The reply of the last Information request stays in
// the buffer.
MoveOutcome MouvementUnique(MachineContext& m, float s1, float s2, float s3, float s4, float speed);

bool HomeSwitchOpen(MachineContext& m);
bool LimitSwitchOpen(MachineContext& m);

// 1 when the switches are active and closed; -1, -2, -3 after Msg::SwitchesInactive,
// Msg::LimitSwitchOpen, Msg::HomeSwitchOpen.
int SwitchCheck(MachineContext& m);

// HomeAxes results.
inline constexpr int HomeError = 0;
inline constexpr int HomeDone = 1;
inline constexpr int HomeAborted = 2;
inline constexpr int HomeCancelled = 3;
inline constexpr int HomeLinkLost = 4;
inline constexpr int HomeLimitAborted = 5;

// Drives the axes ("X", "Y" or "XetY") into their home switches at approach
// speed v and backs them off until the switches close again.
int HomeAxes(MachineContext& m, std::string_view axes, float speed);

} // namespace plz
