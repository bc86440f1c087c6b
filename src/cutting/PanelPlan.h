#pragma once
// The plan of a wing panel: its two faces joined, each shifted by its own
// kerf and given the same entry and exit, then the wire through each pair of
// face points carried out to the two towers. PlanCut hands a project with a
// panel here.
#include "cutting/CutPlan.h"

namespace plz {

// The distance between the towers a plan projects onto: the settings', else the machine's.
inline float PlanTowerDistance(const PlanSettings& settings, const TravelZone& zone) {
    return settings.TowerDistance > 0.0f ? settings.TowerDistance : zone.TowerDistance;
}

// A tower run backwards over less than this (mm) is the step of a slot wall,
// whose width is the same on a larger and a smaller face, not a turned-over path.
inline constexpr double TurnedOverToleranceMm = 1.0;

CutPlan PlanPanelCut(const Project& project, const WingPanel& panel, const PlanSettings& settings,
                     const Cutter& machine);

} // namespace plz
