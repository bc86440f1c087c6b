#include "cutting/CutPlan.h"

#include <algorithm>
#include <cmath>

#include "core/Messages.h"
#include "cutting/PanelPlan.h"
#include "cutting/WireOffset.h"

namespace plz {

float LinkGrowth(const Project& project) {
    return std::abs(project.WireOffset.value_or(0.0f)) + LinkClearance;
}

namespace {

PieceObstacles ObstaclesOf(const Project& project, const TravelZone& zone) {
    return PieceObstacles(project.ProjectSequences, FindPieces(project.ProjectSequences), LinkGrowth(project), zone);
}

} // namespace

PathPlan PlanPath(const Project& project, float simplifyDivisor, const TravelZone& zone) {
    PathPlan plan;
    if (project.ProjectSequences.empty()) return plan;
    const PieceObstacles obstacles = ObstaclesOf(project, zone);
    std::vector<PathLeg> legs;
    const bool around = project.Links == PieceLinks::Around;
    if (around) {
        AroundJoin joined = JoinAroundPieces(project, obstacles, zone);
        plan.SimplifyTolerance = ThinJoinedPath(std::move(joined.Points), simplifyDivisor, plan.Cut);
        legs = std::move(joined.Links);
        plan.FirstPiece = joined.FirstPiece;
        plan.LastPiece = joined.LastPiece;
    } else {
        plan.SimplifyTolerance = AssemblageSequencesPourDecoupe(project, simplifyDivisor, plan.Cut);
        legs = AsDrawnLinks(project, obstacles);
        const std::vector<size_t>& pieceOf = obstacles.PieceOfOutline();
        for (size_t k = 0; k < project.ProjectSequences.size(); ++k) {
            if (project.ProjectSequences[k].Points.empty()) continue;
            if (plan.FirstPiece == 0) plan.FirstPiece = static_cast<int>(pieceOf[k]) + 1;
            plan.LastPiece = static_cast<int>(pieceOf[k]) + 1;
        }
    }
    plan.Truncated = ClipToTravel(plan.Cut.Path, zone);
    if (!plan.Cut.Path.Points.empty()) RecomputeBounds(plan.Cut.Path);
    CreationTrajetsEntreeSortie(plan.Cut, project.EntryType, project.ExitType, project.BlockWidth, zone);
    if (around) {
        BendAroundPieces(plan.Cut.Entry, -1, plan.FirstPiece - 1, obstacles);
        BendAroundPieces(plan.Cut.Exit, plan.LastPiece - 1, -1, obstacles);
    }
    if (!plan.Cut.Entry.Points.empty()) legs.push_back(PathLeg{0, plan.FirstPiece, plan.Cut.Entry.Points});
    if (!plan.Cut.Exit.Points.empty()) legs.push_back(PathLeg{plan.LastPiece, 0, plan.Cut.Exit.Points});
    plan.Crossings = FindCrossings(legs, obstacles);
    return plan;
}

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
    if (project.Links == PieceLinks::Around && !cut.OffsetPath.Points.empty()) {
        // The shifted ends lie beside their outlines, not on them: the bends
        // keep to the outside of every piece all the same.
        const PieceObstacles obstacles = ObstaclesOf(project, zone);
        BendAroundPieces(cut.OffsetEntry, -1, -1, obstacles);
        BendAroundPieces(cut.OffsetExit, -1, -1, obstacles);
    }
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
    if (Path.Truncated) out.push_back(Msg::Truncated);
    if (!HasPath()) {
        out.push_back(Msg::NothingToCut);
        return out;
    }
    if (Offset.FailureMessage) out.push_back(Offset.FailureMessage);
    if (Offset.Truncated) out.push_back(Msg::OffsetTruncated);
    if (Offset.NothingLeft) out.push_back(Msg::CoincidentPoints);
    if (!Crossings.empty()) out.push_back(Msg::LinksCrossPieces);
    if (!Timing.Valid) out.push_back(Msg::DurationFailed);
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
    plan.Crossings = plan.Path.Crossings;
    if (!plan.HasPath()) return plan;
    CutPath& cut = plan.Path.Cut;
    bool zeroOffset = settings.Offset == 0.0f;
    if (!zeroOffset) {
        plan.Offset = PlanOffset(cut, settings.Offset, project, zone);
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
