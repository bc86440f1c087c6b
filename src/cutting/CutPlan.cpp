/*
 * Turns a project and its settings into a finished cut plan. PlanCut hands a project with a panel
 * to PlanPanelCut; otherwise it builds the path, shifts it when an offset is set, joins the wire
 * and has the machine time it. The later steps write into the CutPath that PlanPath filled, so
 * this order must hold. Failures are kept as flags and message numbers, which Messages turns into
 * an ordered list.
 */
#include "cutting/CutPlan.h"

#include <algorithm>

#include "core/Messages.h"
#include "cutting/PanelPlan.h"
#include "cutting/WireOffset.h"

namespace plz {

PathPlan PlanPath(const Project& project, float simplifyDivisor, const TravelZone& zone) {
    PathPlan plan;
    if (project.ProjectSequences.empty()) return plan;
    plan.SimplifyTolerance = AssemblageSequencesPourDecoupe(project, simplifyDivisor, plan.Cut);
    plan.Truncated = ClipToTravel(plan.Cut.Path, zone);
    if (!plan.Cut.Path.Points.empty()) RecomputeBounds(plan.Cut.Path);
    // The moves end on the path's first and last points, so they are made after the clip has
    // settled which points those are.
    CreationTrajetsEntreeSortie(plan.Cut, project.EntryType, project.ExitType, project.BlockWidth, zone);
    return plan;
}

// Writes the offset members of cut and leaves Path, Entry and Exit alone, so the caller can still
// use them or try another offset on the same path.
OffsetPlan PlanOffset(CutPath& cut, float offset, const Project& project, const TravelZone& zone) {
    OffsetPlan plan;
    if (offset != 0.0f) {
        OffsetResult shifted = ComputeWireOffset(cut.Path, offset);
        if (shifted.Message != 0) plan.FailureMessage = shifted.Message;
        else cut.OffsetPath = std::move(shifted.Path);
    }
    if (offset == 0.0f || plan.FailureMessage != 0) cut.OffsetPath = cut.Path;
    plan.Truncated = ClipToTravel(cut.OffsetPath, zone);
    // A shifted path with nothing left to cut is no choice either.
    if (!plan.FellBack() && offset != 0.0f && cut.OffsetPath.Points.size() < 2) {
        plan.NothingLeft = true;
        cut.OffsetPath = cut.Path;
        ClipToTravel(cut.OffsetPath, zone);
    }
    if (!cut.OffsetPath.Points.empty()) RecomputeBounds(cut.OffsetPath);
    CreationTrajetsEntreeSortieDecalage(cut, project.EntryType, project.ExitType, project.BlockWidth, zone);
    return plan;
}

bool CutPlan::HasPath() const {
    const CutPath& cut = Path.Cut;
    return cut.Path.Points.size() >= 2 && !cut.Entry.Points.empty() && !cut.Exit.Points.empty();
}

std::vector<int> CutPlan::Messages() const {
    std::vector<int> out;
    if (Refusal != 0) {
        out.push_back(Refusal);
        return out;
    }
    // Truncation comes before the test for a path, so a clip that removed everything is reported
    // ahead of NothingToCut.
    if (Path.Truncated) out.push_back(Msg::Truncated);
    if (!HasPath()) {
        out.push_back(Msg::NothingToCut);
        return out;
    }
    if (Offset.FailureMessage) out.push_back(Offset.FailureMessage);
    if (Offset.Truncated) out.push_back(Msg::OffsetTruncated);
    if (Offset.NothingLeft) out.push_back(Msg::CoincidentPoints);
    if (!Timing.Valid) out.push_back(Msg::DurationFailed);
    // Each kind of warning is listed once, in this fixed order, however many places it occurs in.
    for (const int warning : {Msg::PanelTowerTurnedOver, Msg::PanelWireLeaning, Msg::PanelTowerSpeedLimited})
        if (std::any_of(Warnings.begin(), Warnings.end(), [&](const PlanWarning& w) { return w.Message == warning; }))
            out.push_back(warning);
    return out;
}

CutPlan PlanCut(const Project& project, const PlanSettings& settings, const Cutter& machine) {
    if (project.Panel) return PlanPanelCut(project, *project.Panel, settings, machine);
    CutPlan plan;
    const TravelZone zone = machine.Travel();
    plan.Path = PlanPath(project, settings.SimplifyDivisor, zone);
    if (!plan.HasPath()) return plan;
    CutPath& cut = plan.Path.Cut;
    bool zeroOffset = settings.Offset == 0.0f;
    if (!zeroOffset) {
        plan.Offset = PlanOffset(cut, settings.Offset, project, zone);
        // After a fallback the wire is joined from the unshifted set, although the offset members
        // hold a path too.
        zeroOffset = plan.Offset.FellBack();
    }
    AssemblageTrajetComplet(cut, zeroOffset, settings.SpeedMmPerS);
    plan.Job.Wire = cut.Wire;
    plan.Job.HeatPercent = settings.HeatPercent;
    plan.Job.SpeedMmPerS = settings.SpeedMmPerS;
    plan.Job.WarmUpSeconds = machine.WarmUpSeconds(settings.HeatPercent);
    plan.Job.Material = settings.Material;
    plan.Timing = machine.Time(plan.Job);
    // Both faces of a constant section are its one wire, and so are both towers.
    plan.Faces.Root = plan.Faces.Tip = plan.Faces.Left = plan.Faces.Right = plan.Job.Wire;
    plan.Faces.RootSection = plan.Faces.TipSection = cut.Path;
    return plan;
}

} // namespace plz
