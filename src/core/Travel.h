#pragma once

namespace plz {

// The travel a machine offers the cut path (lengths in mm): the wire may go
// from the margin to the travel less the margin, and no lower than the bottom.
struct TravelZone {
    float TravelX = 304.0f;
    float TravelY = 266.0f;
    float TravelMargin = 2.0f;
    float TravelBottom = 2.0f;
    // How far from the travel's edges the editor places what it is given.
    float PlacementMarginX = 3.0f;
    float PlacementMarginY = 3.0f;
    // The distance between the two towers (mm), along the wire: what a wing
    // panel's faces are projected onto.
    float TowerDistance = 1000.0f;
};

// The foam block stands on the table from the margin on: a wire inside it
// is in the foam, where a cold wire must never move.
inline bool InsideBlock(double x, double y, const TravelZone& zone, float blockWidth, float blockHeight) {
    return x > zone.TravelMargin && x < zone.TravelMargin + blockWidth && y > 0.0 && y < blockHeight;
}

} // namespace plz
