#pragma once
// The wire's moves between the pieces of a project. A hot wire cannot be
// lifted: every move from one piece to the next is cut too, so a move that
// runs through a piece ruins it. Around the pieces, each move is the shortest
// way from one piece's end to the next piece's start that stays outside every
// piece (around their outlines grown by the kerf and a clearance, over the
// corners of those grown outlines), and an inner outline is reached by one
// straight slit through its own piece. Whatever the links, the moves that run
// through a piece are found and named, for the plan to warn about.
#include <cstddef>
#include <vector>

#include "core/Project.h"
#include "core/Sequence.h"
#include "core/Travel.h"
#include "cutting/PieceOrder.h"

namespace plz {

// How far from a piece's outline a link keeps, beyond the kerf (mm).
inline constexpr float LinkClearance = 1.0f;

// A move between two pieces (or the entry or exit) that runs through a piece.
struct LinkCrossing {
    int From = 0;     // the piece the move leaves, 1-based in project order; 0 for the entry
    int To = 0;       // the piece it goes to; 0 for the exit
    int Crosses = 0;  // the piece it runs through
    std::vector<SequencePoint> Leg;  // the whole move
    float X = 0.0f, Y = 0.0f;        // where it first meets that piece
};

// The outer outlines of the pieces, with the corners of their grown outlines
// as the places a link may turn at.
class PieceObstacles {
public:
    PieceObstacles(const std::vector<Sequence>& outlines, std::vector<Piece> pieces, float growth,
                   const TravelZone& zone);

    const std::vector<Piece>& Pieces() const { return pieces_; }
    // The piece of each outline.
    const std::vector<size_t>& PieceOfOutline() const { return pieceOf_; }

    // Whether the straight move from u to v stays out of every piece: it may
    // start, end, touch or run along an outline, never go inside one. When it
    // does not stay out, the first piece met and where, in crossed and at.
    // Strict, as links are planned, it may not run along an outline either.
    bool Clear(PlanePoint u, PlanePoint v, int* crossed = nullptr, PlanePoint* at = nullptr,
               bool strict = false) const;
    // Every piece the move from u to v runs through (each once), with where.
    void Crossed(PlanePoint u, PlanePoint v, std::vector<int>& pieces, std::vector<PlanePoint>& where) const;

    // The corners of the shortest move from u to v that stays out of every
    // piece, u and v left out; empty when the straight move does, or when no
    // way around is found (the straight move is then kept). The pieces u and
    // v lie on (-1: none) widen the search to their size.
    std::vector<PlanePoint> Route(PlanePoint u, int fromPiece, PlanePoint v, int toPiece) const;

private:
    struct Outline {
        std::vector<PlanePoint> Points;  // closed: the last point joins the first
        double MinX, MinY, MaxX, MaxY;
    };
    // Whether the side from a to b lies on an edge of the usable zone.
    bool OnTravelEdge(PlanePoint a, PlanePoint b) const;
    void PiecesNear(double minX, double minY, double maxX, double maxY, std::vector<int>& out) const;
    bool SegmentMeets(const Outline& o, PlanePoint u, PlanePoint v, bool strict, PlanePoint& at) const;
    std::vector<PlanePoint> Search(PlanePoint u, PlanePoint v, const std::vector<int>& nodes) const;

    std::vector<Piece> pieces_;
    std::vector<size_t> pieceOf_;
    double zx0_, zx1_, zy0_, zy1_;  // the usable zone
    std::vector<Outline> outer_;  // one per piece
    std::vector<std::vector<SequencePoint>> outerPoints_;
    std::vector<PlanePoint> nodes_;
    std::vector<int> nodePiece_;  // the piece whose grown outline gave the node
    // A grid of the pieces' boxes, for the pieces near a move.
    double gridX0_ = 0.0, gridY0_ = 0.0, cell_ = 1.0;
    int columns_ = 1, rows_ = 1;
    std::vector<std::vector<int>> cells_;
    mutable std::vector<int> stamp_;
    mutable int stampNow_ = 0;
};

// One move of the joined path between two pieces (or the entry and exit),
// as planned before thinning, for the crossing warnings.
struct PathLeg {
    int From = 0, To = 0;  // 1-based pieces; 0 for the entry's start or the exit's end
    std::vector<SequencePoint> Points;
};

// The project joined around the pieces: the pieces in the order that keeps
// the links short, each inner outline first (one slit from its piece's start
// there and back), then the outer outline from its start; links routed
// around. The entry and exit routes of the project's choices price the first
// and last piece. Consecutive points are never the same.
struct AroundJoin {
    std::vector<SequencePoint> Points;
    std::vector<PathLeg> Links;
    int FirstPiece = 0, LastPiece = 0;  // 1-based
};
AroundJoin JoinAroundPieces(const Project& project, const PieceObstacles& obstacles, const TravelZone& zone);

// The links of the project joined as drawn: a straight move from each
// outline to the next (moves between outlines of one piece left out).
std::vector<PathLeg> AsDrawnLinks(const Project& project, const PieceObstacles& obstacles);

// Bends the segments of a move (the entry or the exit) that run through a
// piece around the pieces; its first and last points stay.
void BendAroundPieces(Sequence& move, int fromPiece, int toPiece, const PieceObstacles& obstacles);

// The moves that run through a piece.
std::vector<LinkCrossing> FindCrossings(const std::vector<PathLeg>& legs, const PieceObstacles& obstacles);

} // namespace plz
