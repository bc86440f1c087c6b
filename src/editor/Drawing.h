#pragma once
// Colours and small marks shared by the editor's views.
#include "editor/Canvas.h"

namespace plz {

namespace colours {
inline constexpr Rgb Black{0, 0, 0};
inline constexpr Rgb White{255, 255, 255};
inline constexpr Rgb Blue{0, 0, 255};
inline constexpr Rgb Red{255, 0, 0};
inline constexpr Rgb Magenta{255, 0, 255};
inline constexpr Rgb Block{110, 110, 219};
inline constexpr Rgb StartArrow{230, 61, 61};
inline constexpr Rgb PointMark{144, 0, 82};
inline constexpr Rgb Transition{0, 122, 11};
inline constexpr Rgb EndMark{0, 144, 61};
inline constexpr Rgb SelectedAlternate{0, 169, 207};
inline constexpr Rgb Frame{112, 0, 105};
inline constexpr Rgb HandleOutline{156, 86, 228};
inline constexpr Rgb HandleFill{220, 114, 228};
inline constexpr Rgb CarriedPoint{4, 0, 0};
} // namespace colours

// An X of two lines through (x, y), each reaching half to either side along both axes.
void DrawCross(Canvas& canvas, float x, float y, float half);
// The start arrow: a line of width 2 from the first point, length long, towards
// the second point; nothing when the two points are the same.
void DrawStartArrow(Canvas& canvas, const SequencePoint& first, const SequencePoint& second, float length);

} // namespace plz
