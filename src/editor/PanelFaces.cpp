#include "editor/PanelFaces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

#include "core/Messages.h"
#include "core/Numbers.h"

namespace plz {
namespace {

constexpr int MinPointsPerSurface = 10;
constexpr int MaxPointsPerSurface = 2000;
constexpr float MaxWashoutDegrees = 45.0f;
// A vertex of a drawing that turns the outline by more than this is a corner
// that both faces keep as a point.
constexpr double CornerDegrees = 20.0;
// An airfoil is no thicker than this fraction of its chord.
constexpr double MaxAirfoilThickness = 0.5;

struct V2 {
    double X = 0.0, Y = 0.0;
};
V2 operator-(V2 a, V2 b) { return {a.X - b.X, a.Y - b.Y}; }
double Dot(V2 a, V2 b) { return a.X * b.X + a.Y * b.Y; }
double Cross(V2 a, V2 b) { return a.X * b.Y - a.Y * b.X; }
double Length(V2 a) { return std::sqrt(Dot(a, a)); }

std::string Mm(float value) { return FormatNumber(value, ShortestDecimals, 0) + " mm"; }
std::string Number(float value) { return FormatNumber(value, ShortestDecimals, 0); }

std::string SectionName(const PanelSection& section, const char* which) {
    std::string name = std::string(which) + " " + (section.Source.empty() ? std::string("section") : section.Source);
    name += " (" + std::to_string(section.Outlines.size()) + (section.Outlines.size() == 1 ? " outline" : " outlines");
    if (section.Outlines.size() == 1) name += section.Outlines.front().IsClosed() ? ", closed" : ", open";
    return name + ")";
}

// --- Airfoils ---

// An airfoil at unit chord, its leading edge at the origin and its chord
// along +x: each surface from the leading edge to the trailing edge, as
// (chord fraction, height over the chord).
struct Foil {
    std::vector<V2> Upper, Lower;
};

std::optional<Foil> FoilOf(const PanelSection& section, std::string& why) {
    if (section.Outlines.size() != 1) {
        why = section.Outlines.empty() ? "no outline" : std::to_string(section.Outlines.size()) + " outlines";
        return std::nullopt;
    }
    std::vector<SequencePoint> points = section.Outlines.front().Points;
    const size_t n = points.size();
    if (n < 5) {
        why = std::to_string(n) + " points";
        return std::nullopt;
    }
    for (const SequencePoint& p : points)
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) {
            why = "a point that is not a number";
            return std::nullopt;
        }
    auto at = [&](size_t k) { return V2{points[k].X, points[k].Y}; };
    // A closed loop may start anywhere (the library starts one at its
    // leftmost point, the nose): where the loop runs on smoothly through its
    // start, the start is no trailing edge, and the loop is taken from the
    // point farthest from it instead.
    if (section.Outlines.front().IsClosed()) {
        const V2 in = at(0) - at(n - 2), out = at(1) - at(0);
        const double li = Length(in), lo = Length(out);
        if (li > 0.0 && lo > 0.0 && Dot(in, out) / (li * lo) > 0.5) {
            size_t far = 0;
            for (size_t k = 1; k + 1 < n; ++k)
                if (Dot(at(k) - at(0), at(k) - at(0)) > Dot(at(far) - at(0), at(far) - at(0))) far = k;
            std::vector<SequencePoint> turned(n);
            for (size_t k = 0; k + 1 < n; ++k) turned[k] = points[(far + k) % (n - 1)];
            turned[n - 1] = turned[0];
            points = std::move(turned);
        }
    }
    const V2 first = at(0), last = at(n - 1);
    const V2 te{(first.X + last.X) / 2.0, (first.Y + last.Y) / 2.0};
    size_t le = 0;
    double far = -1.0;
    for (size_t k = 0; k < n; ++k) {
        const V2 d = at(k) - te;
        if (Dot(d, d) > far) {
            far = Dot(d, d);
            le = k;
        }
    }
    if (le < 2 || le + 3 > n) {
        why = "no leading edge between its two ends";
        return std::nullopt;
    }
    // The point of the curve farthest from the trailing edge lies near that
    // vertex, seldom on it: on a parabola through it and its neighbours (by
    // the length between them), so that the chord line does not tilt with
    // where the points of a file happen to fall round the nose.
    const V2 before = at(le - 1), vertex = at(le), after = at(le + 1);
    const double ta = -Length(vertex - before), tb = Length(after - vertex);
    auto curve = [&](double t) {
        if (ta == 0.0 || tb == 0.0) return vertex;
        const double la = t * (t - tb) / (ta * (ta - tb)), l0 = (t - ta) * (t - tb) / (ta * tb),
                     lb = t * (t - ta) / (tb * (tb - ta));
        return V2{la * before.X + l0 * vertex.X + lb * after.X, la * before.Y + l0 * vertex.Y + lb * after.Y};
    };
    double best = 0.0, bestDistance = far;
    for (int k = -64; k <= 64; ++k) {
        const double t = k < 0 ? ta * -k / 64.0 : tb * k / 64.0;
        const V2 d = curve(t) - te;
        if (Dot(d, d) > bestDistance) {
            bestDistance = Dot(d, d);
            best = t;
        }
    }
    const V2 lePoint = curve(best);
    const V2 chord = te - lePoint;
    const double length = Length(chord);
    if (!(length > 0.0)) {
        why = "no chord";
        return std::nullopt;
    }
    const V2 along{chord.X / length, chord.Y / length};
    auto local = [&](V2 p) {
        const V2 d = p - lePoint;
        return V2{std::max(0.0, Dot(d, along) / length), Cross(along, d) / length};
    };
    // Both surfaces from the leading edge; the vertex goes to the side the
    // leading edge was found on the far side of.
    std::vector<V2> a = {V2{0.0, 0.0}}, b = {V2{0.0, 0.0}};
    const size_t lastA = best > 0.0 ? le : le - 1;   // a runs from the leading edge to the first point
    const size_t firstB = best > 0.0 ? le + 1 : le;  // b to the last
    if (best == 0.0) {
        for (size_t k = le; k-- > 0;) a.push_back(local(at(k)));
        for (size_t k = le + 1; k < n; ++k) b.push_back(local(at(k)));
    } else {
        for (size_t k = lastA + 1; k-- > 0;) a.push_back(local(at(k)));
        for (size_t k = firstB; k < n; ++k) b.push_back(local(at(k)));
    }
    double low = 0.0, high = 0.0;
    for (const std::vector<V2>* surface : {&a, &b}) {
        double reached = 0.0;
        for (const V2& p : *surface) {
            // A surface runs from the leading edge to the trailing edge: one
            // that turns back along the chord is no airfoil's.
            if (p.X < reached - 0.02) {
                why = "a surface that turns back along the chord";
                return std::nullopt;
            }
            reached = std::max(reached, p.X);
            low = std::min(low, p.Y);
            high = std::max(high, p.Y);
        }
    }
    if (high - low > MaxAirfoilThickness) {
        why = "thicker than half its chord";
        return std::nullopt;
    }
    auto mean = [](const std::vector<V2>& s) {
        double sum = 0.0;
        for (const V2& p : s) sum += p.Y;
        return sum / static_cast<double>(s.size());
    };
    Foil foil;
    if (mean(a) >= mean(b)) {
        foil.Upper = std::move(a);
        foil.Lower = std::move(b);
    } else {
        foil.Upper = std::move(b);
        foil.Lower = std::move(a);
    }
    return foil;
}

// Chord fractions with cosine spacing, denser at both edges: 0 and 1 exactly.
std::vector<double> CosineFractions(int count) {
    std::vector<double> u(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double beta = std::numbers::pi * i / (count - 1);
        u[static_cast<size_t>(i)] = (1.0 - std::cos(beta)) / 2.0;
    }
    u.front() = 0.0;
    u.back() = 1.0;
    return u;
}

// The surface's height at the fractions (increasing), by a walk along it.
// Between two points the height goes linearly with the square root of the
// fraction: near the leading edge, where a surface rises as that root, a
// few points then follow the nose instead of cutting across it.
std::vector<double> HeightsAt(const std::vector<V2>& surface, const std::vector<double>& fractions) {
    std::vector<double> out(fractions.size());
    size_t j = 0;
    for (size_t i = 0; i < fractions.size(); ++i) {
        const double t = fractions[i];
        if (t <= surface.front().X) {
            out[i] = surface.front().Y;
            continue;
        }
        while (j + 1 < surface.size() && surface[j + 1].X < t) ++j;
        if (j + 1 >= surface.size()) {
            out[i] = surface.back().Y;
            continue;
        }
        const V2 a = surface[j], b = surface[j + 1];
        const double ra = std::sqrt(a.X), rb = std::sqrt(b.X);
        double k = rb > ra ? (std::sqrt(t) - ra) / (rb - ra) : 1.0;
        k = std::clamp(k, 0.0, 1.0);
        out[i] = a.Y + k * (b.Y - a.Y);
    }
    return out;
}

// The height of a face's surface (x increasing, mm) at x, linearly.
double HeightOnFace(const std::vector<V2>& surface, double x) {
    if (x <= surface.front().X) return surface.front().Y;
    const auto next = std::lower_bound(surface.begin(), surface.end(), x, [](const V2& p, double v) { return p.X < v; });
    if (next == surface.end()) return surface.back().Y;
    const V2 b = *next, a = *(next - 1);
    return b.X > a.X ? a.Y + (b.Y - a.Y) * (x - a.X) / (b.X - a.X) : b.Y;
}

// A slot as it lies on both faces: the resampled points it replaces (the
// same on both, as both are sampled at the same fractions) and, on each
// face, its four corners along the surface's direction (x increasing).
struct SlotCut {
    PanelSurface Surface = PanelSurface::Upper;
    size_t First = 0, Last = 0;  // points [First, Last) of the surface are replaced
    std::array<V2, 4> Root{}, Tip{};
};

struct FoilFaces {
    // Face coordinates before the tip's move and the placement (mm, leading
    // edge at the origin), each surface from the leading edge.
    std::vector<V2> RootUpper, RootLower, TipUpper, TipLower;
};

std::vector<V2> Scaled(const std::vector<double>& u, const std::vector<double>& v, double chord) {
    std::vector<V2> out(u.size());
    for (size_t i = 0; i < u.size(); ++i) out[i] = {u[i] * chord, v[i] * chord};
    return out;
}

// The slots' places on both faces, or the problem that stops one.
struct SlotPlan {
    std::vector<SlotCut> Cuts;
    int Message = 0;
    std::string Detail;
};

SlotPlan PlanSlots(const WingPanel& panel, const std::vector<double>& u, const FoilFaces& faces) {
    SlotPlan plan;
    const double rootChord = panel.RootChord, tipChord = panel.TipChord;
    const double narrower = std::min(rootChord, tipChord);
    struct Span {
        double From, To;
        size_t Index;
    };
    std::vector<Span> spans[2];
    for (size_t k = 0; k < panel.Spars.size(); ++k) {
        const SparSlot& slot = panel.Spars[k];
        const std::string name = "spar " + std::to_string(k + 1) + " at " + Number(slot.ChordFraction) + " of the chord";
        const double f = slot.ChordFraction, half = slot.Width / 2.0;
        // The wider of the two slots in chord fractions is the smaller face's.
        const double from = f - half / narrower, to = f + half / narrower;
        if (!(from > 0.0) || !(to < 1.0)) {
            plan.Message = Msg::PanelSlotOutsideChord;
            plan.Detail = name + ", " + Mm(slot.Width) + " wide";
            return plan;
        }
        const bool upper = slot.Surface == PanelSurface::Upper;
        spans[upper ? 0 : 1].push_back({from, to, k});
        SlotCut cut;
        cut.Surface = slot.Surface;
        cut.First = static_cast<size_t>(std::lower_bound(u.begin(), u.end(), from) - u.begin());
        cut.Last = static_cast<size_t>(std::upper_bound(u.begin(), u.end(), to) - u.begin());
        for (int face = 0; face < 2; ++face) {
            const double chord = face == 0 ? rootChord : tipChord;
            const std::vector<V2>& own = face == 0 ? (upper ? faces.RootUpper : faces.RootLower)
                                                   : (upper ? faces.TipUpper : faces.TipLower);
            const std::vector<V2>& other = face == 0 ? (upper ? faces.RootLower : faces.RootUpper)
                                                     : (upper ? faces.TipLower : faces.TipUpper);
            const double a = f * chord - half, b = f * chord + half;
            const double floor = HeightOnFace(own, f * chord) + (upper ? -slot.Depth : slot.Depth);
            // The floor stays inside the section wherever the slot lies.
            std::vector<double> xs = {a, f * chord, b};
            for (size_t i = cut.First; i < cut.Last; ++i)
                if (u[i] * chord > a && u[i] * chord < b) xs.push_back(u[i] * chord);
            for (const double x : xs) {
                const double room = upper ? floor - HeightOnFace(other, x) : HeightOnFace(other, x) - floor;
                if (!(room > 0.0)) {
                    plan.Message = Msg::PanelSlotTooDeep;
                    plan.Detail = name + ", " + Mm(slot.Depth) + " deep, on the " + (face == 0 ? "root" : "tip");
                    return plan;
                }
            }
            std::array<V2, 4>& corners = face == 0 ? cut.Root : cut.Tip;
            corners = {V2{a, HeightOnFace(own, a)}, V2{a, floor}, V2{b, floor}, V2{b, HeightOnFace(own, b)}};
        }
        plan.Cuts.push_back(cut);
    }
    for (std::vector<Span>& side : spans) {
        std::sort(side.begin(), side.end(), [](const Span& a, const Span& b) { return a.From < b.From; });
        for (size_t k = 1; k < side.size(); ++k)
            if (side[k].From <= side[k - 1].To) {
                plan.Message = Msg::PanelSlotsOverlap;
                plan.Detail = "spars " + std::to_string(side[k - 1].Index + 1) + " and " +
                              std::to_string(side[k].Index + 1);
                return plan;
            }
    }
    return plan;
}

// The slots notched into a surface (points from the leading edge), the
// highest fractions first so that the lower ones keep their places.
void Notch(std::vector<V2>& surface, std::vector<SlotCut> cuts, PanelSurface which, bool root) {
    std::sort(cuts.begin(), cuts.end(), [](const SlotCut& a, const SlotCut& b) { return a.First > b.First; });
    for (const SlotCut& cut : cuts) {
        if (cut.Surface != which) continue;
        const std::array<V2, 4>& corners = root ? cut.Root : cut.Tip;
        const auto first = surface.begin() + static_cast<std::ptrdiff_t>(cut.First);
        const auto last = surface.begin() + static_cast<std::ptrdiff_t>(cut.Last);
        const auto at = surface.erase(first, last);
        surface.insert(at, corners.begin(), corners.end());
    }
}

// One face as a loop the way the library gives an airfoil: from the
// trailing edge along the lower surface, round the leading edge, back along
// the upper surface (clockwise).
std::vector<V2> FoilLoop(const std::vector<V2>& upper, const std::vector<V2>& lower) {
    std::vector<V2> loop;
    loop.reserve(upper.size() + lower.size());
    for (size_t i = lower.size(); i-- > 0;) loop.push_back(lower[i]);
    for (size_t i = 1; i < upper.size(); ++i) loop.push_back(upper[i]);
    return loop;
}

// --- Other outlines ---

struct Outline {
    std::vector<V2> Points;
    bool Closed = false;
};

// The outlines of a drawing scaled so that their width is the chord, the
// middle of their left edge at the origin; none when the drawing has no width.
std::optional<std::vector<Outline>> OutlinesOf(const PanelSection& section, double chord) {
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (const Sequence& s : section.Outlines)
        for (const SequencePoint& p : s.Points) {
            minX = std::min(minX, static_cast<double>(p.X));
            maxX = std::max(maxX, static_cast<double>(p.X));
            minY = std::min(minY, static_cast<double>(p.Y));
            maxY = std::max(maxY, static_cast<double>(p.Y));
        }
    if (!(maxX - minX > 0.0) || !std::isfinite(maxX - minX) || !std::isfinite(maxY - minY)) return std::nullopt;
    const double scale = chord / (maxX - minX), middle = (minY + maxY) / 2.0;
    std::vector<Outline> out;
    for (const Sequence& s : section.Outlines) {
        Outline o;
        o.Closed = s.IsClosed();
        for (const SequencePoint& p : s.Points) o.Points.push_back({(p.X - minX) * scale, (p.Y - middle) * scale});
        out.push_back(std::move(o));
    }
    return out;
}

double SignedArea(const std::vector<V2>& p) {
    double area = 0.0;
    for (size_t k = 0; k + 1 < p.size(); ++k) area += Cross(p[k], p[k + 1]);
    return area / 2.0;
}

// A closed outline from its leftmost point, as the library starts one.
void StartLeftmost(Outline& o) {
    if (!o.Closed || o.Points.size() < 3) return;
    const size_t ring = o.Points.size() - 1;
    size_t leftmost = 0;
    for (size_t k = 1; k < ring; ++k)
        if (o.Points[k].X < o.Points[leftmost].X) leftmost = k;
    std::vector<V2> turned(ring + 1);
    for (size_t k = 0; k < ring; ++k) turned[k] = o.Points[(leftmost + k) % ring];
    turned[ring] = turned[0];
    o.Points = std::move(turned);
}

// Each point's fraction of the outline's length from its start.
std::vector<double> LengthFractions(const std::vector<V2>& p) {
    std::vector<double> s(p.size(), 0.0);
    for (size_t k = 1; k < p.size(); ++k) s[k] = s[k - 1] + Length(p[k] - p[k - 1]);
    const double total = s.back();
    for (double& v : s) v = total > 0.0 ? v / total : 0.0;
    return s;
}

void AddCorners(const std::vector<V2>& p, const std::vector<double>& fractions, std::vector<double>& out) {
    const double limit = std::cos(CornerDegrees * std::numbers::pi / 180.0);
    // The ends are kept anyway; a vertex between them is a corner where the
    // outline turns, leaving out points that repeat their neighbour.
    for (size_t k = 1; k + 1 < p.size(); ++k) {
        size_t before = k - 1, after = k + 1;
        while (before > 0 && Length(p[k] - p[before]) == 0.0) --before;
        while (after + 1 < p.size() && Length(p[after] - p[k]) == 0.0) ++after;
        const V2 in = p[k] - p[before], on = p[after] - p[k];
        const double li = Length(in), lo = Length(on);
        if (li == 0.0 || lo == 0.0) continue;
        if (Dot(in, on) / (li * lo) < limit) out.push_back(fractions[k]);
    }
}

// The fractions both outlines of a pair are sampled at: every corner of
// either, and evenly spaced ones between them, count in all (more when the
// corners alone are more).
std::vector<double> MatchedFractions(const Outline& root, const Outline& tip, size_t count) {
    std::vector<double> corners = {0.0, 1.0};
    const std::vector<double> rootFractions = LengthFractions(root.Points), tipFractions = LengthFractions(tip.Points);
    AddCorners(root.Points, rootFractions, corners);
    AddCorners(tip.Points, tipFractions, corners);
    std::sort(corners.begin(), corners.end());
    std::vector<double> kept;
    for (const double c : corners)
        if (kept.empty() || c - kept.back() > 1e-9) kept.push_back(c);
    if (kept.size() >= count) return kept;
    // The points left over go to the gaps between corners in proportion to their length.
    const size_t extra = count - kept.size();
    std::vector<size_t> share(kept.size() - 1);
    std::vector<std::pair<double, size_t>> remainders;
    size_t given = 0;
    for (size_t k = 0; k + 1 < kept.size(); ++k) {
        const double exact = static_cast<double>(extra) * (kept[k + 1] - kept[k]);
        share[k] = static_cast<size_t>(std::floor(exact));
        given += share[k];
        remainders.push_back({exact - std::floor(exact), k});
    }
    std::sort(remainders.begin(), remainders.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t k = 0; given < extra; ++k, ++given) ++share[remainders[k % remainders.size()].second];
    std::vector<double> out;
    out.reserve(count);
    for (size_t k = 0; k + 1 < kept.size(); ++k) {
        out.push_back(kept[k]);
        for (size_t j = 1; j <= share[k]; ++j)
            out.push_back(kept[k] + (kept[k + 1] - kept[k]) * static_cast<double>(j) / static_cast<double>(share[k] + 1));
    }
    out.push_back(kept.back());
    return out;
}

std::vector<V2> SampleByLength(const std::vector<V2>& p, const std::vector<double>& fractions) {
    const std::vector<double> own = LengthFractions(p);
    std::vector<V2> out(fractions.size());
    size_t j = 0;
    for (size_t i = 0; i < fractions.size(); ++i) {
        const double t = fractions[i];
        if (t <= 0.0) {
            out[i] = p.front();
            continue;
        }
        if (t >= 1.0) {
            out[i] = p.back();
            continue;
        }
        while (j + 2 < p.size() && own[j + 1] < t) ++j;
        const double span = own[j + 1] - own[j];
        const double k = span > 0.0 ? std::clamp((t - own[j]) / span, 0.0, 1.0) : 1.0;
        out[i] = {p[j].X + k * (p[j + 1].X - p[j].X), p[j].Y + k * (p[j + 1].Y - p[j].Y)};
    }
    return out;
}

// --- Both faces ---

struct LocalFaces {
    std::vector<std::vector<V2>> Root, Tip;  // mm, before the tip's move and the placement
};

// Every value of the panel that stops its faces being built, in field
// order; with towerDistance > 0 the gap and span between the towers too.
std::vector<PanelProblem> ValueProblems(const WingPanel& panel, float towerDistance, bool towers) {
    std::vector<PanelProblem> out;
    auto add = [&](PanelField field, int message, std::string detail) {
        out.push_back({field, message, std::move(detail)});
    };
    std::string why;
    std::optional<Foil> rootFoil, tipFoil;
    bool rootUsable = true, tipUsable = true;
    for (int face = 0; face < 2; ++face) {
        const PanelSection& section = face == 0 ? panel.Root : panel.Tip;
        const char* which = face == 0 ? "root" : "tip";
        const PanelField field = face == 0 ? PanelField::RootSection : PanelField::TipSection;
        bool& usable = face == 0 ? rootUsable : tipUsable;
        if (section.Airfoil) {
            (face == 0 ? rootFoil : tipFoil) = FoilOf(section, why);
            if (!(face == 0 ? rootFoil : tipFoil)) {
                add(field, Msg::PanelSectionNotAirfoil, SectionName(section, which) + ": " + why);
                usable = false;
            }
        } else {
            size_t points = 0;
            for (const Sequence& s : section.Outlines) points += s.Points.size();
            if (points == 0) {
                add(field, Msg::PanelSectionsUnmatched, SectionName(section, which) + ": nothing to cut");
                usable = false;
            }
        }
    }
    if (rootUsable && tipUsable) {
        std::string mismatch;
        if (panel.Root.Airfoil != panel.Tip.Airfoil) {
            mismatch = "an airfoil and a drawing";
        } else if (!panel.Root.Airfoil) {
            if (panel.Root.Outlines.size() != panel.Tip.Outlines.size()) {
                mismatch = "not as many outlines";
            } else {
                for (size_t k = 0; k < panel.Root.Outlines.size() && mismatch.empty(); ++k) {
                    const Sequence& r = panel.Root.Outlines[k];
                    const Sequence& t = panel.Tip.Outlines[k];
                    if (r.Points.size() < 2 || t.Points.size() < 2)
                        mismatch = "outline " + std::to_string(k + 1) + " is a single point";
                    else if (r.IsClosed() != t.IsClosed())
                        mismatch = "outline " + std::to_string(k + 1) + " is open on one and closed on the other";
                }
            }
        }
        if (!mismatch.empty())
            add(PanelField::TipSection, Msg::PanelSectionsUnmatched,
                SectionName(panel.Root, "root") + " and " + SectionName(panel.Tip, "tip") + ": " + mismatch);
    }
    auto positive = [&](PanelField field, float value, int message, const char* name) {
        if (std::isnan(value)) add(field, Msg::PanelValueNotNumber, name);
        else if (!(value > 0.0f) || !std::isfinite(value)) add(field, message, std::string(name) + " " + Mm(value));
    };
    auto finite = [&](PanelField field, float value, const char* name) {
        if (!std::isfinite(value)) add(field, Msg::PanelValueNotNumber, name);
    };
    positive(PanelField::RootChord, panel.RootChord, Msg::PanelChordNotPositive, "root chord");
    positive(PanelField::TipChord, panel.TipChord, Msg::PanelChordNotPositive, "tip chord");
    positive(PanelField::Span, panel.Span, Msg::PanelSpanNotPositive, "span");
    finite(PanelField::Sweep, panel.Sweep, "sweep");
    finite(PanelField::Raise, panel.Raise, "raise");
    if (std::isnan(panel.WashoutDegrees)) add(PanelField::Washout, Msg::PanelValueNotNumber, "washout");
    else if (!(std::fabs(panel.WashoutDegrees) <= MaxWashoutDegrees))
        add(PanelField::Washout, Msg::PanelWashoutOutOfRange, "washout " + Number(panel.WashoutDegrees) + " degrees");
    if (std::isnan(panel.Pivot)) add(PanelField::Pivot, Msg::PanelValueNotNumber, "pivot");
    else if (!(panel.Pivot >= 0.0f && panel.Pivot <= 1.0f))
        add(PanelField::Pivot, Msg::PanelPivotOutOfRange, "pivot " + Number(panel.Pivot));
    if (panel.PointsPerSurface < MinPointsPerSurface || panel.PointsPerSurface > MaxPointsPerSurface)
        add(PanelField::Points, Msg::PanelPointsOutOfRange, std::to_string(panel.PointsPerSurface) + " points per surface");
    if (towers) {
        const float gap = PanelRootGap(panel, towerDistance);
        if (panel.Gap && std::isnan(*panel.Gap)) add(PanelField::Gap, Msg::PanelValueNotNumber, "gap");
        else if (std::isfinite(panel.Span) && panel.Span > 0.0f && (!(gap >= 0.0f) || !(gap + panel.Span <= towerDistance)))
            add(PanelField::Gap, Msg::PanelBeyondTowers,
                "gap " + Mm(gap) + " and span " + Mm(panel.Span) + " between towers " + Mm(towerDistance) + " apart");
    }
    if (panel.TipKerf) finite(PanelField::TipKerf, *panel.TipKerf, "tip kerf");
    if (panel.Spars.size() > MaxSparSlots) {
        add(PanelField::Spars, Msg::PanelTooManySpars, std::to_string(panel.Spars.size()) + " spar slots");
        return out;
    }
    for (size_t k = 0; k < panel.Spars.size(); ++k) {
        const SparSlot& slot = panel.Spars[k];
        const std::string name = "spar " + std::to_string(k + 1);
        if (!std::isfinite(slot.ChordFraction) || std::isnan(slot.Width) || std::isnan(slot.Depth)) {
            add(PanelField::Spars, Msg::PanelValueNotNumber, name);
            return out;
        }
        if (!(slot.Width > 0.0f) || !(slot.Depth > 0.0f) || !std::isfinite(slot.Width) || !std::isfinite(slot.Depth)) {
            add(PanelField::Spars, Msg::PanelSlotSizeNotPositive,
                name + ": " + Mm(slot.Width) + " wide, " + Mm(slot.Depth) + " deep");
            return out;
        }
    }
    if (!panel.Spars.empty() && (!panel.Root.Airfoil || !panel.Tip.Airfoil))
        add(PanelField::Spars, Msg::PanelSlotNeedsAirfoil,
            SectionName(panel.Root, "root") + " and " + SectionName(panel.Tip, "tip"));
    return out;
}

void Transform(std::vector<V2>& points, double dx, double dy, double pivotX, double pivotY, double turn) {
    const double c = std::cos(turn), s = std::sin(turn);
    for (V2& p : points) {
        const double x = p.X + dx - pivotX, y = p.Y + dy - pivotY;
        p = {pivotX + c * x - s * y, pivotY + s * x + c * y};
    }
}

Sequence Placed(const std::vector<V2>& points, const PanelPlacement& m) {
    Sequence s;
    s.Points.resize(points.size());
    for (size_t k = 0; k < points.size(); ++k) {
        const V2 p = points[k];
        s.Points[k].X = static_cast<float>(m.A * p.X + m.B * p.Y + m.Tx);
        s.Points[k].Y = static_cast<float>(m.C * p.X + m.D * p.Y + m.Ty);
    }
    if (!s.Points.empty()) RecomputeBounds(s);
    return s;
}

// The faces of a panel whose values are all usable, or the slot problem
// that stops them.
PanelFaces Build(const WingPanel& panel) {
    PanelFaces faces;
    LocalFaces local;
    const size_t count = static_cast<size_t>(panel.PointsPerSurface);
    if (panel.Root.Airfoil) {
        std::string why;
        const Foil root = *FoilOf(panel.Root, why), tip = *FoilOf(panel.Tip, why);
        const std::vector<double> u = CosineFractions(panel.PointsPerSurface);
        FoilFaces f;
        f.RootUpper = Scaled(u, HeightsAt(root.Upper, u), panel.RootChord);
        f.RootLower = Scaled(u, HeightsAt(root.Lower, u), panel.RootChord);
        f.TipUpper = Scaled(u, HeightsAt(tip.Upper, u), panel.TipChord);
        f.TipLower = Scaled(u, HeightsAt(tip.Lower, u), panel.TipChord);
        const SlotPlan slots = PlanSlots(panel, u, f);
        if (slots.Message != 0) {
            faces.Message = slots.Message;
            faces.Detail = slots.Detail;
            return faces;
        }
        Notch(f.RootUpper, slots.Cuts, PanelSurface::Upper, true);
        Notch(f.RootLower, slots.Cuts, PanelSurface::Lower, true);
        Notch(f.TipUpper, slots.Cuts, PanelSurface::Upper, false);
        Notch(f.TipLower, slots.Cuts, PanelSurface::Lower, false);
        local.Root.push_back(FoilLoop(f.RootUpper, f.RootLower));
        local.Tip.push_back(FoilLoop(f.TipUpper, f.TipLower));
    } else {
        const std::optional<std::vector<Outline>> root = OutlinesOf(panel.Root, panel.RootChord);
        std::optional<std::vector<Outline>> tip = OutlinesOf(panel.Tip, panel.TipChord);
        if (!root || !tip) {
            faces.Message = Msg::PanelSectionsUnmatched;
            faces.Detail = SectionName(!root ? panel.Root : panel.Tip, !root ? "root" : "tip") + ": no width";
            return faces;
        }
        for (size_t k = 0; k < root->size(); ++k) {
            Outline r = (*root)[k];
            Outline& t = (*tip)[k];
            StartLeftmost(r);
            StartLeftmost(t);
            // Both the same way round: a closed pair turning alike, an open
            // pair running the same way.
            const bool reverse = r.Closed ? (SignedArea(r.Points) > 0.0) != (SignedArea(t.Points) > 0.0)
                                          : Dot(r.Points.back() - r.Points.front(), t.Points.back() - t.Points.front()) < 0.0;
            if (reverse) std::reverse(t.Points.begin(), t.Points.end());
            const std::vector<double> fractions = MatchedFractions(r, t, 2 * count);
            local.Root.push_back(SampleByLength(r.Points, fractions));
            local.Tip.push_back(SampleByLength(t.Points, fractions));
        }
    }
    const double turn = static_cast<double>(panel.WashoutDegrees) * std::numbers::pi / 180.0;
    const double pivotX = static_cast<double>(panel.Sweep) + static_cast<double>(panel.Pivot) * panel.TipChord;
    for (size_t k = 0; k < local.Root.size(); ++k) {
        // Positive washout turns the tip nose down: the leading edge, ahead of the pivot, goes down.
        Transform(local.Tip[k], panel.Sweep, panel.Raise, pivotX, panel.Raise, turn);
        faces.Root.push_back(Placed(local.Root[k], panel.Placement));
        faces.Tip.push_back(Placed(local.Tip[k], panel.Placement));
    }
    return faces;
}

} // namespace

PanelFaces BuildPanelFaces(const WingPanel& panel) {
    const std::vector<PanelProblem> problems = ValueProblems(panel, 0.0f, false);
    if (!problems.empty()) {
        PanelFaces faces;
        faces.Message = problems.front().Message;
        faces.Detail = problems.front().Detail;
        return faces;
    }
    return Build(panel);
}

std::vector<PanelProblem> CheckPanel(const WingPanel& panel, float towerDistance) {
    std::vector<PanelProblem> out = ValueProblems(panel, towerDistance, true);
    // Where the slots lie and how deep they may go needs the sections, the
    // chords and the points; the span, the gap or a turn do not change them.
    bool blocked = false;
    for (const PanelProblem& p : out)
        blocked = blocked || p.Field == PanelField::RootSection || p.Field == PanelField::TipSection ||
                  p.Field == PanelField::RootChord || p.Field == PanelField::TipChord ||
                  p.Field == PanelField::Points || p.Field == PanelField::Spars;
    if (!blocked && !panel.Spars.empty()) {
        const PanelFaces faces = Build(panel);
        if (faces.Message != 0) out.push_back({PanelField::Spars, faces.Message, faces.Detail});
    }
    return out;
}

} // namespace plz
