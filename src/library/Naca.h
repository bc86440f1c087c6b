#pragma once
// NACA sections from their published equations: the 4-digit series
// (camber, its position, thickness) and the 5-digit series (design lift,
// the position of the camber's maximum, reflex or not, thickness). The
// thickness is laid off normal to the camber line.
#include <optional>
#include <string>
#include <string_view>

#include "core/Sequence.h"

namespace plz {

struct NacaOptions {
    int PointsPerSurface = 80;  // cosine spaced, denser at both edges
    bool ClosedTrailingEdge = false;  // the closing term of the thickness, else the published open edge
};

// The section at unit chord in Selig order: from the trailing edge over the
// upper surface to the leading edge and back along the lower surface.
// nullopt for digits that name no 4- or 5-digit section.
std::optional<Sequence> NacaSection(std::string_view digits, const NacaOptions& options = {});

// "naca:2412" (any case, with or without a blank) gives "2412"; nullopt when
// the text does not name a NACA section that way.
std::optional<std::string> NacaDigitsOf(std::string_view section);

// A section as an airfoil DAT file in Selig order: the name line, then one
// "x y" line a point, six decimals, whatever the locale.
std::string SeligDatText(std::string_view name, const Sequence& section);

} // namespace plz
