// Airfoil coordinate files. Selig: an optional name line, then one loop from
// the trailing edge over the upper surface to the leading edge and back along
// the lower surface. Lednicer: a name line, a line with the two point counts,
// then the upper surface and the lower surface, each from the leading edge;
// it is joined into one loop in Selig order. Lines that hold no pair of
// numbers (blank lines, placeholders, trailing notes) are passed over.
#include <charconv>
#include <cmath>
#include <string>

#include "library/Polylines.h"
#include "library/ProfileFiles.h"

namespace plz {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// A whole token as a number: a comma may be the decimal separator, and a
// value in parentheses (a thickened trailing edge in some tables) counts.
bool TokenNumber(std::string_view token, double& out) {
    if (token.size() >= 2 && token.front() == '(' && token.back() == ')') token = token.substr(1, token.size() - 2);
    if (token.empty() || token.size() > 64) return false;
    char buffer[64];
    size_t n = 0;
    size_t start = 0;
    if (token[0] == '+') start = 1;
    for (size_t i = start; i < token.size(); ++i) buffer[n++] = token[i] == ',' ? '.' : token[i];
    const auto [ptr, ec] = std::from_chars(buffer, buffer + n, out);
    return ec == std::errc() && ptr == buffer + n && std::isfinite(out);
}

// The first two numbers of a line, split at blanks, or at commas and
// semicolons when the blanks give fewer than two tokens.
bool LinePair(std::string_view line, double& x, double& y, bool& badNumber) {
    std::string_view tokens[2];
    int count = 0;
    size_t i = 0;
    while (i < line.size() && count < 2) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        const size_t s = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        if (i > s) tokens[count++] = line.substr(s, i - s);
    }
    if (count == 2 && TokenNumber(tokens[0], x) && TokenNumber(tokens[1], y)) return true;
    if (count < 2 || tokens[0].find_first_of(",;") != std::string_view::npos) {
        count = 0;
        i = 0;
        while (i < line.size() && count < 2) {
            while (i < line.size() && (IsBlank(line[i]) || line[i] == ',' || line[i] == ';')) ++i;
            const size_t s = i;
            while (i < line.size() && !(IsBlank(line[i]) || line[i] == ',' || line[i] == ';')) ++i;
            if (i > s) tokens[count++] = line.substr(s, i - s);
        }
        if (count == 2 && TokenNumber(tokens[0], x) && TokenNumber(tokens[1], y)) return true;
    }
    // "nan" and "inf" read as numbers but are no coordinates.
    double d;
    if (count == 2) {
        const std::string_view a = tokens[0], b = tokens[1];
        for (std::string_view t : {a, b}) {
            const auto r = std::from_chars(t.data(), t.data() + t.size(), d);
            if (r.ec == std::errc() && r.ptr == t.data() + t.size() && !std::isfinite(d)) badNumber = true;
        }
    }
    return false;
}

} // namespace

int32_t ReadDat(std::string_view bytes, std::vector<ExchangePoint>& points, std::string* name) {
    points.clear();
    if (name) name->clear();
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (bytes.find('\0') != std::string_view::npos) return ReadBadFormat;  // not a text file

    std::vector<Point2> pts;
    bool named = false, badNumber = false;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t nl = bytes.find('\n', pos);
        if (nl == std::string_view::npos) nl = bytes.size();
        std::string_view line = bytes.substr(pos, nl - pos);
        pos = nl + 1;
        double x, y;
        if (LinePair(line, x, y, badNumber)) {
            if (pts.size() >= MaxDrawingPoints) return ReadTooLarge;
            pts.push_back({x, y});
            named = true;
            continue;
        }
        if (!named) {
            while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
            while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
            if (!line.empty()) {
                if (name) *name = std::string(line);
                named = true;
            }
        }
    }
    if (badNumber) return ReadBadNumber;

    std::vector<Point2> loop;
    const Point2 head = pts.empty() ? Point2{} : pts.front();
    const bool lednicer = pts.size() >= 3 && head.X >= 2.0 && head.Y >= 2.0 && head.X == std::floor(head.X) &&
                          head.Y == std::floor(head.Y);
    if (lednicer) {
        const double remaining = static_cast<double>(pts.size() - 1);
        if (head.X + head.Y > remaining) return ReadBadFormat;  // counts the file does not hold
        const size_t upper = static_cast<size_t>(head.X), lower = static_cast<size_t>(head.Y);
        loop.reserve(upper + lower);
        for (size_t k = upper; k >= 1; --k) loop.push_back(pts[k]);
        for (size_t k = 0; k < lower; ++k) {
            const Point2 p = pts[1 + upper + k];
            if (k == 0 && p.X == pts[1].X && p.Y == pts[1].Y) continue;  // the shared leading edge
            loop.push_back(p);
        }
    } else {
        loop = std::move(pts);
    }
    if (loop.size() < 2) return ReadNothingDrawn;
    PolylineSet set;
    set.StartPolyline();
    set.Points = std::move(loop);
    return ToExchangePoints(set, points);
}

} // namespace plz
