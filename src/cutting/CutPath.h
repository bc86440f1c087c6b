#pragma once
// The continuous wire path of a cut: the project's profiles joined into one
// polyline, thinned, clipped to the machine's usable zone, with the moves that
// bring the wire in from its start point (0, TravelY) and take it back there,
// the same three pieces for the sideways-offset path, and the final move list.
#include <cstdint>
#include <vector>

#include "core/Project.h"
#include "core/Sequence.h"
#include "core/Travel.h"

namespace plz {


struct CutPath {
    Sequence Path;         // the project joined, thinned and clipped
    Sequence Entry;        // start point to the first point of Path
    Sequence Exit;         // last point of Path back to the start point
    Sequence OffsetPath;   // Path shifted by the wire offset, clipped
    Sequence OffsetEntry;
    Sequence OffsetExit;
    Sequence Wire;         // entry, path and exit of the chosen set: what is cut
};

// Joins every profile of the project, in order, into cut.Path and thins it with
// the tolerance max(width, height) / simplifyDivisor, which is returned (the
// caller keeps it as SimplifyTolerance). An empty project leaves Path empty.
float AssemblageSequencesPourDecoupe(const Project& project, float simplifyDivisor, CutPath& cut);
// The thinning of a joined path into cut.Path, as above; returns the tolerance.
float ThinJoinedPath(std::vector<SequencePoint> joined, float simplifyDivisor, CutPath& cut);

// The entry move (3 or 4 points from the start point to the path's first point)
// and the exit move (from its last point back) of the chosen routes 0, 1 or 2.
// An empty path leaves both moves empty.
void BuildEntryExit(const Sequence& path, int entryType, int exitType, float blockWidth, const TravelZone& zone,
                    Sequence& entry, Sequence& exit);
// Entry and Exit on Path.
void CreationTrajetsEntreeSortie(CutPath& cut, int entryType, int exitType, float blockWidth,
                                 const TravelZone& zone);
// OffsetEntry and OffsetExit on OffsetPath.
void CreationTrajetsEntreeSortieDecalage(CutPath& cut, int entryType, int exitType, float blockWidth,
                                         const TravelZone& zone);

// Wire = the chosen entry, path from its second point, exit from its second
// point, every point at cutSpeed and not rapid. zeroOffset picks Entry/Path/Exit,
// otherwise the offset set. Wire stays empty when a piece of the chosen set is.
void AssemblageTrajetComplet(CutPath& cut, bool zeroOffset, float cutSpeed);

// A fresh point (LimitCode, Speed and RapidMove zero).
inline SequencePoint MakePoint(float x, float y) {
    SequencePoint p;
    p.X = x;
    p.Y = y;
    return p;
}

} // namespace plz
