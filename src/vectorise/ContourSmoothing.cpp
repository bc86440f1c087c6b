#include "vectorise/ContourSmoothing.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace plz {

namespace {

// A fitted line: y = A x + B when flat, x = A y + B when steep.
struct FittedLine {
    bool Steep = false;
    float A = 0.0f;
    float B = 0.0f;
};

struct Corner {
    float X, Y;
};

// Least-squares line through points[first .. first + count - 1], in single
// precision as the rest of the smoothing.
FittedLine FitLine(const std::vector<ExchangePoint>& points, size_t first, size_t count, SmoothingReport* report) {
    const float c = static_cast<float>(count);
    float sumX = 0.0f, sumY = 0.0f;
    for (size_t k = first; k < first + count; ++k) {
        sumX += points[k].X;
        sumY += points[k].Y;
    }
    const float meanX = sumX / c, meanY = sumY / c;
    float sxx = 0.0f, syy = 0.0f, sxy = 0.0f;
    for (size_t k = first; k < first + count; ++k) {
        const float dx = points[k].X - meanX, dy = points[k].Y - meanY;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    sxx /= c;
    syy /= c;
    sxy /= c;
    FittedLine line;
    if (sxx != 0.0f && syy != 0.0f) {
        line.Steep = std::abs(sxy / sxx) > 1.0f;
    } else if (sxx == 0.0f && syy != 0.0f) {
        line.Steep = true;
    } else if (sxx == 0.0f && syy == 0.0f) {
        if (report) ++report->DegenerateRuns;
        return line;  // flat, y = 0
    }
    if (line.Steep) {
        line.A = sxy / syy;
        line.B = meanX - meanY * line.A;
    } else {
        line.A = sxy / sxx;
        line.B = meanY - meanX * line.A;
    }
    return line;
}

// Where the lines before and after a corner meet; fallback is the end point
// of the later run, taken when they are parallel.
Corner Meet(const FittedLine& before, const FittedLine& after, Corner fallback) {
    if (!before.Steep && !after.Steep) {
        if (before.A == after.A) return fallback;
        const float x = (after.B - before.B) / (before.A - after.A);
        return {x, after.A * x + after.B};
    }
    if (before.Steep && after.Steep) {
        if (before.A == after.A) return fallback;
        const float y = (after.B - before.B) / (before.A - after.A);
        return {after.A * y + after.B, y};
    }
    // One flat line y = m x + q and one steep line x = a y + b.
    const FittedLine& flat = before.Steep ? after : before;
    const FittedLine& steep = before.Steep ? before : after;
    const float m = flat.A, q = flat.B, a = steep.A, b = steep.B;
    if (m == 0.0f) return {a * q + b, q};
    if (a == 0.0f) return {b, m * b + q};
    const float den = 1.0f - a * m;
    if (den == 0.0f) return fallback;
    const float y = (b * m + q) / den;
    return {a * y + b, y};
}

} // namespace

float SmoothingFactor(int sliderValue) { return static_cast<float>(sliderValue) / 10.0f; }

int32_t VectoriserContour(std::vector<ExchangePoint>& points, float tolerance, float smoothingFactor,
                          SmoothingReport* report) {
    const size_t n = points.size();
    if (n < 4) return static_cast<int32_t>(n);
    const float tol2 = tolerance * tolerance;
    const float sumLimit = smoothingFactor * tol2;

    // Traced outlines hold a point at every pixel edge, so a long straight
    // side makes the chord test below quadratic in its length. Where the
    // points from Ps to the chord's end run along one horizontal or vertical
    // line in unit steps, the chord is at least 2 long (over the tolerance),
    // each point's deviation is only rounding, under 2^-16 while coordinates
    // stay below 2^13, and fewer than 2^16 of them sum to less than 1: the
    // chord is accepted without looking at them. straightTo[i] is the last
    // point of such a line from Pi.
    float largest = 0.0f;
    for (const ExchangePoint& p : points) largest = std::max({largest, std::abs(p.X), std::abs(p.Y)});
    const bool shortcut = largest < 8192.0f && n < 65536 && tol2 < 4.0f && tol2 >= 1.0f && sumLimit >= 1.0f;
    std::vector<size_t> straightTo;
    if (shortcut) {
        // The unit step from Pi to Pi+1: 1 to 4 for +X, -X, +Y, -Y, 0 for any other move.
        const auto step = [&](size_t i) {
            const float dx = points[i + 1].X - points[i].X, dy = points[i + 1].Y - points[i].Y;
            if (dy == 0.0f && (dx == 1.0f || dx == -1.0f)) return dx > 0 ? 1 : 2;
            if (dx == 0.0f && (dy == 1.0f || dy == -1.0f)) return dy > 0 ? 3 : 4;
            return 0;
        };
        straightTo.assign(n, n - 1);
        for (size_t i = n - 1; i-- > 0;) {
            const int here = step(i);
            straightTo[i] = here == 0 ? i : (i + 2 < n && step(i + 1) == here) ? straightTo[i + 1] : i + 1;
        }
    }

    std::vector<FittedLine> lines;
    std::vector<Corner> ends;  // G: the last point of each run
    size_t s = 0;
    while (s + 3 <= n) {
        const ExchangePoint start = points[s];
        const size_t straight = shortcut ? straightTo[s] : s;
        size_t c = 1;
        bool accepted = true;
        do {
            if (s + c + 1 <= straight) {
                ++c;
                continue;
            }
            // The chord from Ps to Ps+c+1 against the points between them.
            const float dx = points[s + c + 1].X - start.X, dy = points[s + c + 1].Y - start.Y;
            const float length2 = dx * dx + dy * dy;
            float sum = 0.0f;
            for (size_t k = 1; k <= c; ++k) {
                const float px = points[s + k].X - start.X, py = points[s + k].Y - start.Y;
                float deviation;
                if (length2 > tol2) {
                    float t = (px * dx + py * dy) / length2;
                    t = std::clamp(t, 0.0f, 1.0f);
                    const float ex = start.X + t * dx - points[s + k].X;
                    const float ey = start.Y + t * dy - points[s + k].Y;
                    deviation = ex * ex + ey * ey;
                } else {
                    deviation = px * px + py * py;
                }
                sum += deviation;
                if (deviation > tol2 || sum > sumLimit) {
                    accepted = false;
                    break;
                }
            }
            ++c;
        } while (s + c + 1 <= n - 1 && accepted);
        lines.push_back(FitLine(points, s, c, report));
        ends.push_back({points[s + c - 1].X, points[s + c - 1].Y});
        s += c - 1;
    }

    const size_t k = lines.size();
    std::vector<Corner> corners(k + 1);
    for (size_t i = 1; i <= k; ++i) {
        const Corner ownEnd = ends[i % k];
        const Corner previousEnd = ends[i - 1];
        Corner q = Meet(lines[i - 1], lines[i % k], ownEnd);
        // Nearly parallel lines meet far away: keep the point where their runs join.
        const float ex = q.X - previousEnd.X, ey = q.Y - previousEnd.Y;
        if (ex * ex + ey * ey > 2.0f * tol2) q = previousEnd;
        corners[i] = q;
    }
    corners[0] = corners[k];

    points.assign(k + 1, ExchangePoint{});
    for (size_t i = 0; i <= k; ++i) {
        points[i].X = corners[i].X;
        points[i].Y = corners[i].Y;
    }
    return static_cast<int32_t>(k + 1);
}

std::vector<Sequence> SmoothOutlines(const std::vector<TracedContour>& contours, int smoothingSlider,
                                     SmoothingReport* report) {
    const float factor = SmoothingFactor(smoothingSlider);
    std::vector<Sequence> outlines(contours.size());
    std::vector<ExchangePoint> exchange;
    for (size_t o = 0; o < contours.size(); ++o) {
        const std::vector<TracedPoint>& traced = contours[o].Points;
        exchange.assign(traced.size(), ExchangePoint{});
        for (size_t i = 0; i < traced.size(); ++i) {
            exchange[i].X = traced[i].X;
            exchange[i].Y = traced[i].Y;
        }
        const int32_t count = VectoriserContour(exchange, SmoothingTolerance, factor, report);
        Sequence& outline = outlines[o];
        outline.Points.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            outline.Points[static_cast<size_t>(i)].X = exchange[static_cast<size_t>(i)].X;
            outline.Points[static_cast<size_t>(i)].Y = exchange[static_cast<size_t>(i)].Y;
        }
        std::vector<SequencePoint>& p = outline.Points;
        if (p.size() == 2 && p[0].X == p[1].X && p[0].Y == p[1].Y) p.pop_back();
        if (p.size() > 1) {
            // Re-start at the first point of smallest X, then run clockwise.
            size_t j = 0;
            for (size_t i = 1; i < p.size(); ++i)
                if (p[i].X < p[j].X) j = i;
            if (j == p.size() - 1) j = 0;
            p.pop_back();
            std::rotate(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(j), p.end());
            p.push_back(p.front());
            ReversePoints(outline);
        }
        if (!p.empty()) RecomputeBounds(outline);
    }
    return outlines;
}

float MettreAEchelle(std::vector<Sequence>& outlines, bool& inMillimetres, float travelX, float travelY) {
    if (inMillimetres) return 1.0f;
    inMillimetres = true;
    bool any = false;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const Sequence& s : outlines) {
        if (s.Points.empty()) continue;
        if (!any) {
            minX = s.MinX, maxX = s.MaxX, minY = s.MinY, maxY = s.MaxY;
            any = true;
        } else {
            minX = std::min(minX, s.MinX), maxX = std::max(maxX, s.MaxX);
            minY = std::min(minY, s.MinY), maxY = std::max(maxY, s.MaxY);
        }
    }
    if (!any) return 1.0f;
    const float w = std::abs(maxX - minX);
    const float h = std::abs(maxY - minY);
    float factor;
    if (h != 0.0f && travelX / travelY >= w / h)
        factor = (travelY - ScaleMargin) / h;
    else if (w != 0.0f)
        factor = (travelX - ScaleMargin) / w;
    else
        return 1.0f;  // a single point: nothing to scale it by
    for (Sequence& s : outlines) {
        for (SequencePoint& p : s.Points) {
            p.X *= factor;
            p.Y *= factor;
        }
        if (!s.Points.empty()) RecomputeBounds(s);
    }
    return factor;
}

void OutlineTag(int32_t number, char tag[2]) {
    if (number < 100) {
        const std::string text = std::to_string(number);
        tag[0] = text.size() > 0 ? text[0] : ' ';
        tag[1] = text.size() > 1 ? text[1] : ' ';
        return;
    }
    // The first two digits would give ten outlines in a row one tag (100 to
    // 109 all "10") and the DXF writer would join them into one polyline.
    // From 100 on the tag is the number in base 62 instead: consecutive
    // numbers always differ, and never repeat the "99" before them.
    static constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const int32_t code = number % (62 * 62);
    tag[0] = digits[code / 62];
    tag[1] = digits[code % 62];
}

std::vector<ExchangePoint> OutlinesToExchangePoints(const std::vector<Sequence>& outlines) {
    size_t total = 0;
    for (const Sequence& s : outlines) total += s.Points.size();
    std::vector<ExchangePoint> result;
    result.reserve(total);
    for (size_t o = 0; o < outlines.size(); ++o) {
        ExchangePoint point;
        OutlineTag(static_cast<int32_t>(o + 1), point.Tag);
        for (const SequencePoint& p : outlines[o].Points) {
            point.X = p.X;
            point.Y = p.Y;
            result.push_back(point);
        }
    }
    return result;
}

void HandOverToPreview(AppState& state, const std::vector<Sequence>& outlines) {
    state.PreviewSequences = outlines;
    for (Sequence& s : state.PreviewSequences) s.Selected = 0;
    state.SourceScale = 1.0f;
}

} // namespace plz
