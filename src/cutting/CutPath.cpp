/*
 * Turns the project's outlines into the one line the wire follows. The outlines are joined and
 * thinned into Path, a lead-in and a lead-out are built from the two ends of that path, and the
 * three are strung into Wire at one speed. All results live in the CutPath passed along, so the
 * order matters: a path must be filled before its entry and exit, and these before the wire. The
 * offset set runs in parallel and needs OffsetPath filled beforehand.
 */
#include "cutting/CutPath.h"

#include <algorithm>
#include <cmath>

namespace plz {

// Nothing is inserted between two outlines, so the wire crosses from the last point of one
// straight to the first of the next, in project order.
float AssemblageSequencesPourDecoupe(const Project& project, float simplifyDivisor, CutPath& cut) {
    std::vector<SequencePoint> joined;
    size_t total = 0;
    for (const Sequence& s : project.ProjectSequences) total += s.Points.size();
    joined.reserve(total);
    for (const Sequence& s : project.ProjectSequences) joined.insert(joined.end(), s.Points.begin(), s.Points.end());
    return ThinJoinedPath(std::move(joined), simplifyDivisor, cut);
}

// Returns the tolerance used, or 0 with an emptied path when there is nothing to join. Only X and
// Y survive the trip through the exchange records.
float ThinJoinedPath(std::vector<SequencePoint> joined, float simplifyDivisor, CutPath& cut) {
    Sequence& path = cut.Path;
    path.Points.clear();
    if (joined.empty()) return 0.0f;

    std::vector<ExchangePoint> exchange;
    exchange.reserve(joined.size());
    for (const SequencePoint& p : joined) {
        ExchangePoint e;
        e.X = p.X;
        e.Y = p.Y;
        exchange.push_back(e);
    }
    // The bounds of the joined path, as RecomputeBounds would give them.
    float minX = exchange.front().X, maxX = minX, minY = exchange.front().Y, maxY = minY;
    for (const ExchangePoint& e : exchange) {
        minX = std::min(minX, e.X);
        maxX = std::max(maxX, e.X);
        minY = std::min(minY, e.Y);
        maxY = std::max(maxY, e.Y);
    }
    const float width = std::abs(maxX - minX);
    const float height = std::abs(maxY - minY);
    // The tolerance follows the larger side: a path 250 mm by 40 mm with a divisor of 5000 is
    // thinned within 0.05 mm.
    const float tolerance = std::max(width, height) / simplifyDivisor;

    const int32_t kept = SimplifySequence(exchange, tolerance);
    path.Points.resize(static_cast<size_t>(kept));
    for (int32_t i = 0; i < kept; ++i) path.Points[static_cast<size_t>(i)] = MakePoint(exchange[i].X, exchange[i].Y);
    RecomputeBounds(path);
    return tolerance;
}

void BuildEntryExit(const Sequence& path, int entryType, int exitType, float blockWidth, const TravelZone& zone,
                    Sequence& entry, Sequence& exit) {
    if (path.Points.empty()) {
        entry.Points.clear();
        exit.Points.clear();
        return;
    }
    // One margin beyond the block's far face, capped at the travel: with a margin of 2, a 200 mm
    // block gives 204.
    float farX = blockWidth + 2.0f * zone.TravelMargin;
    if (farX > zone.TravelX) farX = zone.TravelX;
    const SequencePoint start = MakePoint(0.0f, zone.TravelY);
    const float x1 = path.Points.front().X, y1 = path.Points.front().Y;
    const float xn = path.Points.back().X, yn = path.Points.back().Y;

    // Unknown types fall back to 0 for the entry but to 2 for the exit.
    switch (entryType) {
    case 1: entry.Points = {start, MakePoint(x1, zone.TravelY), MakePoint(x1, y1)}; break;
    case 2:
        entry.Points = {start, MakePoint(farX, zone.TravelY), MakePoint(farX, y1), MakePoint(x1, y1)};
        break;
    default: entry.Points = {start, MakePoint(0.0f, y1), MakePoint(x1, y1)}; break;
    }
    switch (exitType) {
    case 0: exit.Points = {MakePoint(xn, yn), MakePoint(0.0f, yn), start}; break;
    case 1: exit.Points = {MakePoint(xn, yn), MakePoint(xn, zone.TravelY), start}; break;
    default: exit.Points = {MakePoint(xn, yn), MakePoint(farX, yn), MakePoint(farX, zone.TravelY), start}; break;
    }
    RecomputeBounds(entry);
    RecomputeBounds(exit);
}

void CreationTrajetsEntreeSortie(CutPath& cut, int entryType, int exitType, float blockWidth,
                                 const TravelZone& zone) {
    BuildEntryExit(cut.Path, entryType, exitType, blockWidth, zone, cut.Entry, cut.Exit);
}

void CreationTrajetsEntreeSortieDecalage(CutPath& cut, int entryType, int exitType, float blockWidth,
                                         const TravelZone& zone) {
    BuildEntryExit(cut.OffsetPath, entryType, exitType, blockWidth, zone, cut.OffsetEntry, cut.OffsetExit);
}

void AssemblageTrajetComplet(CutPath& cut, bool zeroOffset, float cutSpeed) {
    const Sequence& entry = zeroOffset ? cut.Entry : cut.OffsetEntry;
    const Sequence& path = zeroOffset ? cut.Path : cut.OffsetPath;
    const Sequence& exit = zeroOffset ? cut.Exit : cut.OffsetExit;
    Sequence& wire = cut.Wire;
    wire.Points.clear();
    if (entry.Points.empty() || path.Points.empty() || exit.Points.empty()) return;
    // Each joint point is held by both neighbours and kept once: 3 + 100 + 4 points make 105.
    wire.Points.reserve(entry.Points.size() + path.Points.size() + exit.Points.size() - 2);
    wire.Points.insert(wire.Points.end(), entry.Points.begin(), entry.Points.end());
    wire.Points.insert(wire.Points.end(), path.Points.begin() + 1, path.Points.end());
    wire.Points.insert(wire.Points.end(), exit.Points.begin() + 1, exit.Points.end());
    for (SequencePoint& p : wire.Points) {
        p.Speed = cutSpeed;
        p.RapidMove = 0;
    }
    RecomputeBounds(wire);
}

} // namespace plz
