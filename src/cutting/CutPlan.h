#pragma once
// Planning a cut, as plain functions of the drawing, the settings and what
// the machine offers: no window, no session, no clock. The cut tab runs the
// steps one by one as the person chooses (the path when the tab opens, the
// wire when the cut is asked for, the offset when one is picked) and shows
// what they report; the command line and the export take the whole plan at
// once. Both machines are given the plan's job.
#include <optional>
#include <string>
#include <vector>

#include "core/Project.h"
#include "cutting/CutPath.h"
#include "cutting/LinksAroundPieces.h"
#include "machine/Cutter.h"

namespace plz {

// The path of a project: its profiles joined as its links ask, thinned,
// clipped to the travel, with the entry and exit moves of the project's
// choices (bent around the pieces when the links go around them), and every
// move between pieces that runs through one.
struct PathPlan {
    CutPath Cut;
    float SimplifyTolerance = 0.0f;
    bool Truncated = false;  // the clip removed points: Msg::Truncated
    std::vector<LinkCrossing> Crossings;  // Msg::LinksCrossPieces
    int FirstPiece = 0, LastPiece = 0;    // 1-based: the pieces the entry and exit reach
};
PathPlan PlanPath(const Project& project, float simplifyDivisor, const TravelZone& zone);
// How far links keep from the pieces: the kerf of the project's offset and the clearance.
float LinkGrowth(const Project& project);

// The offset path beside the path (offset mm, 0 for none), clipped, with its
// entry and exit. A shift that cannot be made, or leaves nothing to cut,
// falls back to no offset.
struct OffsetPlan {
    int FailureMessage = 0;  // why the shift could not be made (shown as an error)
    bool Truncated = false;  // the clip removed points: Msg::OffsetTruncated
    bool NothingLeft = false;  // the shifted path has no segment: Msg::CoincidentPoints
    bool FellBack() const { return FailureMessage != 0 || NothingLeft; }
};
OffsetPlan PlanOffset(CutPath& cut, float offset, const Project& project, const TravelZone& zone);

struct PlanSettings {
    float SimplifyDivisor = 5000.0f;
    float Offset = 0.0f;        // mm
    float HeatPercent = 65.0f;
    float SpeedMmPerS = 4.0f;
    std::string Material;
    float TowerDistance = 0.0f;  // mm; 0: the machine's own
};

// A warning of a panel's plan, at the place it concerns.
struct PlanWarning {
    int Message = 0;     // what is wrong (a tower path turned over, the wire leaning, a feed slowed)
    size_t Point = 0;    // 0-based point of the wire where it starts
    int Tower = 0;       // 1 the left tower, 2 the right, 0 both or none
    size_t Last = 0;     // 0-based point where its run ends (Point or after)
};

// The wire on both faces and on both towers, one point each per point of the
// job's wire (entry and exit included, after the offset), and the placed
// sections before the offset. A constant section has Root = Tip = the wire,
// Left = Right = the wire, and its joined path as both sections.
struct FacePlan {
    Sequence Root, Tip, Left, Right;
    Sequence RootSection, TipSection;
};

// The whole plan: path, offset, the wire the machine cuts and how long it takes.
struct CutPlan {
    PathPlan Path;
    OffsetPlan Offset;
    CutJob Job;             // the wire, heat, speed and warm-up the machine is given
    MachineTiming Timing;   // Valid false: the machine cannot run it (Msg::DurationFailed)
    FacePlan Faces;
    // A panel that cannot be cut (a tower point leaves the travel, sections
    // that cannot be matched): the message, and the text naming the tower and
    // point; the job is then empty. Never clipped, unlike a constant section.
    int Refusal = 0;
    std::string RefusalDetail;
    std::vector<PlanWarning> Warnings;
    // The moves between pieces, and the entry and exit, that run through a piece.
    std::vector<LinkCrossing> Crossings;
    // Something to cut: a path of two points or more, with its entry and exit.
    bool HasPath() const;
    bool Ready() const { return HasPath() && !Job.Wire.Points.empty() && Timing.Valid; }
    // The messages planning gives, in the order the cut tab shows them.
    std::vector<int> Messages() const;
};
CutPlan PlanCut(const Project& project, const PlanSettings& settings, const Cutter& machine);

} // namespace plz
