#pragma once

namespace plz {

// The travel a machine offers the cut path (lengths in mm): the wire may go
// from the margin to the travel less the margin, and no lower than the bottom.
struct TravelZone {
    float TravelX = 304.0f;
    float TravelY = 266.0f;
    float TravelMargin = 2.0f;
    float TravelBottom = 2.0f;
};

} // namespace plz
