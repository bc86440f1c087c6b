// NACA sections from the equations NACA published for them (Abbott and von
// Doenhoff's "Theory of Wing Sections", and NACA reports 460 and 537 for the
// 5-digit series): a thickness distribution laid off on both sides of a
// camber line, normal to it.
#include "library/Naca.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>

namespace plz {
namespace {

// The camber line and its slope at x (0..1 of the chord).
struct Camber {
    double Y = 0.0;
    double Slope = 0.0;
};

// One of the two series, its digits decoded.
struct NacaShape {
    bool FiveDigit = false;
    double Thickness = 0.0;  // of the chord
    // 4-digit: the camber's maximum and where it is.
    double MaxCamber = 0.0, MaxCamberAt = 0.0;
    // 5-digit: where the cubic ends (m), its factors, reflexed or not.
    bool Reflexed = false;
    double M = 0.0, K1 = 0.0, K2OverK1 = 0.0;
};

// The 5-digit series' published constants for a design lift of 0.3 (first
// digit 2), by the second digit (the maximum camber at 5 % steps of the
// chord); other design lifts scale the camber line in proportion.
struct FiveDigitRow {
    double M, K1, K2OverK1;
};
constexpr std::array<FiveDigitRow, 5> StandardRows = {{
    {0.0580, 361.400, 0.0},
    {0.1260, 51.640, 0.0},
    {0.2025, 15.957, 0.0},
    {0.2900, 6.643, 0.0},
    {0.3910, 3.230, 0.0},
}};
// The reflexed lines (third digit 1) exist from the second digit 2 on.
constexpr std::array<FiveDigitRow, 5> ReflexedRows = {{
    {0.0, 0.0, 0.0},
    {0.1300, 51.990, 0.000764},
    {0.2170, 15.793, 0.00677},
    {0.3180, 6.520, 0.0303},
    {0.4410, 3.191, 0.1355},
}};

std::optional<NacaShape> Decode(std::string_view digits) {
    if (digits.size() != 4 && digits.size() != 5) return std::nullopt;
    for (const char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    auto digit = [&](size_t k) { return digits[k] - '0'; };
    NacaShape shape;
    const size_t n = digits.size();
    shape.Thickness = (digit(n - 2) * 10 + digit(n - 1)) / 100.0;
    if (shape.Thickness <= 0.0) return std::nullopt;
    if (n == 4) {
        shape.MaxCamber = digit(0) / 100.0;
        shape.MaxCamberAt = digit(1) / 10.0;
        // A camber needs a place for its maximum; a place without a camber is symmetric.
        if (shape.MaxCamber > 0.0 && shape.MaxCamberAt <= 0.0) return std::nullopt;
        return shape;
    }
    shape.FiveDigit = true;
    const int lift = digit(0), position = digit(1), reflex = digit(2);
    if (lift < 1 || position < 1 || position > 5 || reflex > 1) return std::nullopt;
    shape.Reflexed = reflex == 1;
    const FiveDigitRow& row = (shape.Reflexed ? ReflexedRows : StandardRows)[static_cast<size_t>(position - 1)];
    if (row.M <= 0.0) return std::nullopt;
    shape.M = row.M;
    shape.K1 = row.K1 * lift / 2.0;  // the rows are for a design lift of 0.3, digit 2
    shape.K2OverK1 = row.K2OverK1;
    return shape;
}

Camber CamberAt(const NacaShape& s, double x) {
    Camber c;
    if (!s.FiveDigit) {
        const double m = s.MaxCamber, p = s.MaxCamberAt;
        if (m <= 0.0) return c;
        if (x < p) {
            c.Y = m / (p * p) * (2.0 * p * x - x * x);
            c.Slope = 2.0 * m / (p * p) * (p - x);
        } else {
            const double q = (1.0 - p) * (1.0 - p);
            c.Y = m / q * ((1.0 - 2.0 * p) + 2.0 * p * x - x * x);
            c.Slope = 2.0 * m / q * (p - x);
        }
        return c;
    }
    const double m = s.M, k1 = s.K1, m3 = m * m * m;
    if (!s.Reflexed) {
        if (x < m) {
            c.Y = k1 / 6.0 * (x * x * x - 3.0 * m * x * x + m * m * (3.0 - m) * x);
            c.Slope = k1 / 6.0 * (3.0 * x * x - 6.0 * m * x + m * m * (3.0 - m));
        } else {
            c.Y = k1 * m3 / 6.0 * (1.0 - x);
            c.Slope = -k1 * m3 / 6.0;
        }
        return c;
    }
    const double r = s.K2OverK1, tail = (1.0 - m) * (1.0 - m) * (1.0 - m);
    const double d = x - m;
    if (x < m) {
        c.Y = k1 / 6.0 * (d * d * d - r * tail * x - m3 * x + m3);
        c.Slope = k1 / 6.0 * (3.0 * d * d - r * tail - m3);
    } else {
        c.Y = k1 / 6.0 * (r * d * d * d - r * tail * x - m3 * x + m3);
        c.Slope = k1 / 6.0 * (3.0 * r * d * d - r * tail - m3);
    }
    return c;
}

// The half-thickness at x; the last coefficient closes the trailing edge.
double HalfThickness(double t, double x, bool closed) {
    const double a4 = closed ? -0.1036 : -0.1015;
    return 5.0 * t * (0.2969 * std::sqrt(x) - 0.1260 * x - 0.3516 * x * x + 0.2843 * x * x * x + a4 * x * x * x * x);
}

SequencePoint Point(double x, double y) {
    SequencePoint p;
    p.X = static_cast<float>(x);
    p.Y = static_cast<float>(y);
    return p;
}

} // namespace

std::optional<Sequence> NacaSection(std::string_view digits, const NacaOptions& options) {
    const std::optional<NacaShape> shape = Decode(digits);
    if (!shape || options.PointsPerSurface < 2) return std::nullopt;
    const size_t n = static_cast<size_t>(options.PointsPerSurface);
    std::vector<SequencePoint> upper(n), lower(n);
    for (size_t i = 0; i < n; ++i) {
        // Cosine spacing: points closer together at both edges, where the surface bends most.
        const double beta = std::numbers::pi * static_cast<double>(i) / static_cast<double>(n - 1);
        const double x = i + 1 == n ? 1.0 : (1.0 - std::cos(beta)) / 2.0;
        const double yt = HalfThickness(shape->Thickness, x, options.ClosedTrailingEdge);
        const Camber c = CamberAt(*shape, x);
        const double theta = std::atan(c.Slope);
        const double s = std::sin(theta), k = std::cos(theta);
        upper[i] = Point(x - yt * s, c.Y + yt * k);
        lower[i] = Point(x + yt * s, c.Y - yt * k);
    }
    // Selig order: the upper surface from the trailing edge, the leading edge once, then the lower.
    Sequence section;
    section.Points.reserve(2 * n - 1);
    for (size_t i = n; i-- > 0;) section.Points.push_back(upper[i]);
    for (size_t i = 1; i < n; ++i) section.Points.push_back(lower[i]);
    RecomputeBounds(section);
    return section;
}

std::optional<std::string> NacaDigitsOf(std::string_view section) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!section.empty() && blank(section.front())) section.remove_prefix(1);
    while (!section.empty() && blank(section.back())) section.remove_suffix(1);
    if (section.size() < 4) return std::nullopt;
    for (size_t k = 0; k < 4; ++k)
        if (std::tolower(static_cast<unsigned char>(section[k])) != "naca"[k]) return std::nullopt;
    section.remove_prefix(4);
    if (!section.empty() && section.front() == ':') section.remove_prefix(1);
    while (!section.empty() && blank(section.front())) section.remove_prefix(1);
    if (section.size() != 4 && section.size() != 5) return std::nullopt;
    for (const char c : section)
        if (c < '0' || c > '9') return std::nullopt;
    return std::string(section);
}

std::string SeligDatText(std::string_view name, const Sequence& section) {
    std::string out(name);
    out += '\n';
    char buffer[64];
    for (const SequencePoint& p : section.Points) {
        const float values[2] = {p.X, p.Y};
        for (int k = 0; k < 2; ++k) {
            // No "-0.000000" for a point on the chord line.
            const double value = std::fabs(values[k]) < 5e-7f ? 0.0 : static_cast<double>(values[k]);
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6).ptr;
            out.append(buffer, end);
            out += k == 0 ? ' ' : '\n';
        }
    }
    return out;
}

} // namespace plz
