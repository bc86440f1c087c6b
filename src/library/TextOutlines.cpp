/*
 * Converts a list of move, line and cubic steps into scaled, flattened polylines, passes them on
 * as exchange points and splits those into profiles. Bad sizes or unusable outlines return early
 * with Message and Detail set.
 */
#include "library/TextOutlines.h"

#include <cmath>

#include "core/Messages.h"
#include "library/ProfileFiles.h"

namespace plz {

ProfilesRead TextOutlineProfiles(const std::vector<OutlineStep>& steps, double capHeight, double heightMm,
                                 float simplifyDivisor) {
    ProfilesRead result;
    // Written as !(x > 0.0) so that NaN, which fails every comparison, is refused along with zero
    // and negatives.
    if (!(capHeight > 0.0) || !(heightMm > 0.0) || !std::isfinite(capHeight) || !std::isfinite(heightMm)) {
        result.Message = Msg::ReadFailed;
        result.Detail = "the height of the text is not a positive number";
        return result;
    }
    const double scale = heightMm / capHeight;
    // With capHeight 500 and heightMm 10 the scale is 0.02, so the outline point (100, -500) lands
    // at (2, 10).
    auto mm = [scale](Point2 p) { return Point2{p.X * scale, -p.Y * scale}; };

    PolylineSet set;
    Point2 start{}, last{};
    bool open = false;
    // Glyph outlines are closed shapes; a font that leaves one open still
    // gets it closed, since a wire cannot cut half a letter.
    auto close = [&]() {
        if (!open) return;
        // Compared in unscaled font units. A contour that already returned has its end
        // overwritten, which avoids a zero-length closing edge.
        if (last.X != start.X || last.Y != start.Y) set.Add(mm(start));
        else set.Points.back() = mm(start);
        set.DropIfDegenerate();
        open = false;
    };
    for (const OutlineStep& step : steps) {
        if (step.Type == OutlineStep::Move) {
            close();
            start = last = step.P[0];
            continue;
        }
        // Started only by a drawing step, so consecutive moves leave no empty polylines behind.
        if (!open) {
            set.StartPolyline();
            set.Add(mm(start));
            open = true;
        }
        if (step.Type == OutlineStep::Line) {
            set.Add(mm(step.P[0]));
            last = step.P[0];
        } else {
            AppendCubic(set, mm(last), mm(step.P[0]), mm(step.P[1]), mm(step.P[2]), CurveTolerance);
            last = step.P[2];
        }
    }
    // No move follows the last contour, so it is closed here.
    close();

    std::vector<ExchangePoint> points;
    const int32_t code = ToExchangePoints(set, points);
    if (IsReadFailure(code)) {
        result.Message = Msg::ReadFailed;
        result.Detail = code == ReadNothingDrawn ? "the text has no outline to cut" : ReadResultText(code);
        return result;
    }
    result.Profiles = SplitByTag(points, simplifyDivisor);
    for (Sequence& s : result.Profiles) CloseAndReverse(s);
    return result;
}

} // namespace plz
