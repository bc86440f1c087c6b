// SVG drawings: every shape element (path, rect, circle, ellipse, line,
// polyline, polygon) as outlines in true size. Groups, nested svg elements and
// `use` of any element (symbols included) carry their transforms; the root's
// width and height with their units and its viewBox give the size in
// millimetres (px at 96 to the inch, 90 in drawings of Inkscape before 0.92,
// which counted so). Painting (fill, stroke, clips, masks)
// does not change an outline and is passed over; elements with display:none
// are skipped. Texts and pictures are not outlines: they are counted and
// named in the reader's remark, so the person learns why they are missing.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_map>

#include "library/Polylines.h"
#include "library/ProfileFiles.h"
#include "library/XmlDocument.h"

namespace plz {
namespace {

constexpr double Pi = std::numbers::pi;
constexpr double CssPxPerInch = 96.0;
// A drawing is a few thousand elements; these bounds keep a hostile file to
// seconds: elements in the file, elements visited (a `use` visits its target
// again), and the nesting of groups and uses.
constexpr size_t MaxElements = 1'000'000;
// Needed beside the element limit because uses multiply: a group that shows another twice,
// repeated over 20 levels, already makes 1,048,576 visits from a few dozen elements.
constexpr size_t MaxVisits = 1'000'000;
constexpr int MaxNesting = 200;
constexpr int MaxUseNesting = 32;

// A 2 by 3 matrix in the order of SVG's matrix(a,b,c,d,e,f). Vector leaves out the shift e, f,
// which is right for directions and half-axes but not for positions.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;  // x' = a x + c y + e, y' = b x + d y + f
    Point2 Apply(Point2 p) const { return {a * p.X + c * p.Y + e, b * p.X + d * p.Y + f}; }
    Point2 Vector(double x, double y) const { return {a * x + c * y, b * x + d * y}; }
    // This map after n: (this * n)(p) = this(n(p)).
    Affine operator*(const Affine& n) const {
        return {a * n.a + c * n.b, b * n.a + d * n.b, a * n.c + c * n.d, b * n.c + d * n.d, a * n.e + c * n.f + e,
                b * n.e + d * n.f + f};
    }
    static Affine Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine Scale(double x, double y) { return {x, 0, 0, y, 0, 0}; }
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The number and separator grammar of path data, point lists, transforms and
// viewBox: numbers may follow each other without a separator ("1-2", "1.5.5"),
// separators are blanks with at most one comma.
class Scanner {
public:
    // Keeps only a view, so the scanned text must outlive the scanner.
    explicit Scanner(std::string_view s) : s_(s) {}
    void SkipBlanks() {
        while (i_ < s_.size() && IsSpace(s_[i_])) ++i_;
    }
    void SkipSeparator() {
        SkipBlanks();
        if (i_ < s_.size() && s_[i_] == ',') {
            ++i_;
            SkipBlanks();
        }
    }
    // Moves past blanks before it answers, so a Peek straight afterwards sees the next significant
    // character.
    bool AtEnd() {
        SkipBlanks();
        return i_ >= s_.size();
    }
    char Peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
    void Skip() { ++i_; }
    // Finds the extent of the number first and converts it afterwards. "1.5.5" gives 1.5, because
    // the second point ends the number, and the next call gives 0.5. On failure the separator
    // before it has been consumed but the text of the number has not.
    bool Number(double& v) {
        SkipSeparator();
        size_t j = i_;
        if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
        const size_t digitsStart = j;
        while (j < s_.size() && s_[j] >= '0' && s_[j] <= '9') ++j;
        // At least one digit is needed before or after the point, so "5." and ".5" are numbers
        // while "." and "-" are not.
        bool digits = j > digitsStart;
        if (j < s_.size() && s_[j] == '.') {
            const size_t f = ++j;
            while (j < s_.size() && s_[j] >= '0' && s_[j] <= '9') ++j;
            digits = digits || j > f;
        }
        if (!digits) return false;
        if (j < s_.size() && (s_[j] == 'e' || s_[j] == 'E')) {
            size_t k = j + 1;
            if (k < s_.size() && (s_[k] == '+' || s_[k] == '-')) ++k;
            const size_t expStart = k;
            while (k < s_.size() && s_[k] >= '0' && s_[k] <= '9') ++k;
            if (k > expStart) j = k;  // "1em" is the number 1 and a unit
        }
        size_t start = i_;
        // from_chars does not accept a leading plus sign.
        if (s_[start] == '+') ++start;
        const auto r = std::from_chars(s_.data() + start, s_.data() + j, v);
        if (r.ec != std::errc() || !std::isfinite(v)) return false;
        i_ = j;
        return true;
    }
    // An arc flag: a single 0 or 1, which needs no separator after it.
    bool Flag(bool& v) {
        SkipSeparator();
        if (i_ >= s_.size() || (s_[i_] != '0' && s_[i_] != '1')) return false;
        v = s_[i_++] == '1';
        return true;
    }
    std::string_view Rest() const { return s_.substr(std::min(i_, s_.size())); }
    size_t Position() const { return i_; }
    void Seek(size_t i) { i_ = i; }

private:
    std::string_view s_;
    size_t i_ = 0;
};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A length in user units (px at pxPerInch): a number and an optional unit; a
// percentage is of the reference length. False when the text is no length.
bool Length(std::string_view text, double reference, double& px, double pxPerInch = CssPxPerInch) {
    Scanner scan(Trim(text));
    double v;
    if (!scan.Number(v)) return false;
    const std::string_view unit = Trim(scan.Rest());
    // The factor turns the unit into px. At 96 to the inch "10mm" gives 10 * 96 / 25.4, about 37.8
    // px; "50%" with a reference of 200 gives 100.
    double factor;
    if (unit.empty() || unit == "px") factor = 1.0;
    else if (unit == "mm") factor = pxPerInch / 25.4;
    else if (unit == "cm") factor = pxPerInch / 2.54;
    else if (unit == "in") factor = pxPerInch;
    else if (unit == "pt") factor = pxPerInch / 72.0;
    else if (unit == "pc") factor = pxPerInch / 6.0;
    else if (unit == "em") factor = 16.0;  // the default font size
    else if (unit == "ex") factor = 8.0;
    else if (unit == "%") factor = reference / 100.0;
    else return false;
    px = v * factor;
    return std::isfinite(px);
}

bool IsPercentage(const std::string* text) { return text && Trim(*text).ends_with('%'); }

// The local name of an SVG element: unprefixed, or prefixed "svg:". Elements
// of other vocabularies (an editor's own "sodipodi:namedview") give "".
std::string_view LocalName(const std::string& name) {
    // The result is a view into the element's name, so the element must outlive it.
    const size_t colon = name.find(':');
    if (colon == std::string::npos) return name;
    if (std::string_view(name).substr(0, colon) == "svg") return std::string_view(name).substr(colon + 1);
    return {};
}

// A transform list; false (and identity) when it is malformed, as a viewer
// then leaves the element untransformed.
bool ParseTransform(std::string_view text, Affine& out) {
    out = Affine{};
    size_t i = 0;
    while (true) {
        while (i < text.size() && (IsSpace(text[i]) || text[i] == ',')) ++i;
        if (i >= text.size()) return true;
        const size_t nameStart = i;
        while (i < text.size() && ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z'))) ++i;
        const std::string_view name = text.substr(nameStart, i - nameStart);
        while (i < text.size() && IsSpace(text[i])) ++i;
        if (i >= text.size() || text[i] != '(') break;
        const size_t close = text.find(')', i);
        if (close == std::string_view::npos) break;
        Scanner scan(text.substr(i + 1, close - i - 1));
        double v[6];
        size_t n = 0;
        while (n < 6 && scan.Number(v[n])) ++n;
        // At most six numbers are read. A seventh, or any other leftover before the closing
        // bracket, makes the whole list malformed.
        if (!scan.AtEnd()) break;
        i = close + 1;
        Affine t;
        if (name == "matrix" && n == 6) t = {v[0], v[1], v[2], v[3], v[4], v[5]};
        else if (name == "translate" && (n == 1 || n == 2)) t = Affine::Translate(v[0], n == 2 ? v[1] : 0.0);
        else if (name == "scale" && (n == 1 || n == 2)) t = Affine::Scale(v[0], n == 2 ? v[1] : v[0]);
        else if (name == "rotate" && (n == 1 || n == 3)) {
            const double r = v[0] * Pi / 180.0;
            // With Y pointing down, a positive angle turns clockwise on the page: rotate(90) takes
            // (1, 0) to (0, 1).
            t = {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
            // Turning about a centre moves the centre to the origin, rotates, and moves it back;
            // the rightmost map acts first.
            if (n == 3) t = Affine::Translate(v[1], v[2]) * t * Affine::Translate(-v[1], -v[2]);
        } else if (name == "skewX" && n == 1) t = {1, 0, std::tan(v[0] * Pi / 180.0), 1, 0, 0};
        else if (name == "skewY" && n == 1) t = {1, std::tan(v[0] * Pi / 180.0), 0, 1, 0, 0};
        else break;
        // Each new map goes on the right and so acts before those already read. "translate(10,0)
        // scale(2)" takes (1, 0) to (2, 0) and then to (12, 0); the other order would give (22,
        // 0).
        out = out * t;
    }
    // Reached by every break above. Transforms already read are dropped as well, so no partial
    // list is applied.
    out = Affine{};
    return false;
}

struct ViewBox {
    double X = 0, Y = 0, W = 0, H = 0;
};

bool ParseViewBox(const std::string* text, ViewBox& box) {
    if (!text) return false;
    Scanner scan(*text);
    if (!scan.Number(box.X) || !scan.Number(box.Y) || !scan.Number(box.W) || !scan.Number(box.H)) return false;
    // The size is used as a divisor in ViewBoxMap and RootMap, so a zero or negative one counts as
    // no viewBox.
    return box.W > 0.0 && box.H > 0.0;
}

// The map from a viewBox onto a viewport of width w and height h at (x, y),
// after preserveAspectRatio (default xMidYMid meet).
Affine ViewBoxMap(const ViewBox& box, double x, double y, double w, double h, const std::string* aspect) {
    double sx = w / box.W, sy = h / box.H;
    std::string_view align = "xMidYMid";
    bool slice = false;
    if (aspect) {
        std::string_view text = Trim(*aspect);
        if (text.starts_with("defer")) text = Trim(text.substr(5));
        const size_t blank = text.find_first_of(" \t\r\n");
        align = text.substr(0, blank);
        slice = blank != std::string_view::npos && Trim(text.substr(blank)) == "slice";
    }
    double tx = x - box.X * sx, ty = y - box.Y * sy;
    if (align != "none") {
        // One scale for both axes keeps the proportions: the smaller one fits the whole box in,
        // the larger one fills the viewport. A 100 by 50 box in a 200 by 200 viewport has scales 2
        // and 4. "meet" takes 2 and leaves 100 spare in height, so xMidYMid moves the drawing down
        // by 50; "slice" takes 4 and the spare width is -200.
        const double s = slice ? std::max(sx, sy) : std::min(sx, sy);
        const double spareX = w - box.W * s, spareY = h - box.H * s;
        sx = sy = s;
        tx = x - box.X * s;
        ty = y - box.Y * s;
        if (align.find("xMid") != std::string_view::npos) tx += spareX / 2.0;
        else if (align.find("xMax") != std::string_view::npos) tx += spareX;
        if (align.find("YMid") != std::string_view::npos) ty += spareY / 2.0;
        else if (align.find("YMax") != std::string_view::npos) ty += spareY;
    }
    return {sx, 0, 0, sy, tx, ty};
}

// Subpaths in user units, flattened in millimetres through the current map.
class Pen {
public:
    // Keeps a reference to the set, which must outlive the pen. start_ and current_ are in user
    // units before the map; only points put into the set are mapped.
    explicit Pen(PolylineSet& set) : set_(set) {}
    void SetMap(const Affine& m) { m_ = m; }

    // Only notes the position. The polyline is started by the first line or curve, so a move
    // followed by another move leaves nothing in the set.
    void MoveTo(Point2 p) {
        End();
        start_ = current_ = p;
    }
    void LineTo(Point2 p) {
        Begin();
        set_.Add(m_.Apply(p));
        current_ = p;
    }
    void CubicTo(Point2 p1, Point2 p2, Point2 p3) {
        Begin();
        // An affine map of a Bezier curve is the curve of its mapped control points. Mapping first
        // lets the tolerance apply to final millimetres, whatever scale the groups bring.
        AppendCubic(set_, m_.Apply(current_), m_.Apply(p1), m_.Apply(p2), m_.Apply(p3), CurveTolerance);
        current_ = p3;
    }
    void QuadraticTo(Point2 q, Point2 p) {
        const Point2 p0 = current_;
        // The same curve written as a cubic: each inner control point lies two thirds of the way
        // from an end to q. With ends 0 and 6 and q at 3 they are 2 and 4.
        CubicTo({p0.X + 2.0 / 3.0 * (q.X - p0.X), p0.Y + 2.0 / 3.0 * (q.Y - p0.Y)},
                {p.X + 2.0 / 3.0 * (q.X - p.X), p.Y + 2.0 / 3.0 * (q.Y - p.Y)}, p);
    }
    // An elliptical arc to p, from its endpoint form.
    void ArcTo(double rx, double ry, double degrees, bool large, bool sweep, Point2 p) {
        const Point2 p0 = current_;
        // An arc that ends where it starts has no defined centre and draws nothing.
        if (p0.X == p.X && p0.Y == p.Y) return;
        rx = std::fabs(rx), ry = std::fabs(ry);
        // A zero radius turns the arc into a straight line.
        if (!(rx > 0.0) || !(ry > 0.0)) return LineTo(p);
        const double phi = std::fmod(degrees, 360.0) * Pi / 180.0;
        const double cs = std::cos(phi), sn = std::sin(phi);
        const double hx = (p0.X - p.X) / 2.0, hy = (p0.Y - p.Y) / 2.0;
        // Half the chord, turned into the ellipse's own axes, where the centre can be computed
        // without the rotation.
        const double x1 = cs * hx + sn * hy, y1 = -sn * hx + cs * hy;
        const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
        // Radii too small to reach both ends are enlarged until they just do. With ends 10 apart
        // and both radii 2, lambda is 25 / 4 = 6.25, so the radii grow by 2.5 to 5 and the arc is
        // a half circle.
        if (lambda > 1.0) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
        const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
        // After the radii were enlarged, num should be zero and rounding may push it just below,
        // hence the max. The sign chosen next picks one of the two possible centres from the
        // flags.
        double coef = den > 0.0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
        if (large == sweep) coef = -coef;
        const double cx1 = coef * rx * y1 / ry, cy1 = -coef * ry * x1 / rx;
        const Point2 centre{cs * cx1 - sn * cy1 + (p0.X + p.X) / 2.0, sn * cx1 + cs * cy1 + (p0.Y + p.Y) / 2.0};
        const double t0 = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
        const double t1 = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx);
        // The difference of two atan2 results may point the wrong way round, so a full turn is
        // added or taken off until its sign agrees with sweep. A quarter turn of -90 degrees with
        // sweep set becomes 270.
        double dt = t1 - t0;
        if (sweep && dt < 0.0) dt += 2.0 * Pi;
        if (!sweep && dt > 0.0) dt -= 2.0 * Pi;
        if (!std::isfinite(dt) || !std::isfinite(centre.X) || !std::isfinite(centre.Y)) return LineTo(p);
        Begin();
        // The two half-axes are mapped as vectors, so the arc stays right under skews and unequal
        // scales, where the mapped axes need not be perpendicular.
        AppendConic(set_, m_.Apply(centre), m_.Vector(rx * cs, rx * sn), m_.Vector(-ry * sn, ry * cs), t0, dt,
                    CurveTolerance, false);
        if (!set_.Overflowed()) set_.Points.back() = m_.Apply(p);  // the exact end, not a recomputed one
        current_ = p;
    }
    // A whole ellipse as one closed outline.
    void Ellipse(Point2 c, double rx, double ry) {
        // The outline starts at angle 0, the point where AppendConic begins too. current_ is not
        // moved along, so Close finds it equal to start_ and replaces the last computed point with
        // the exact start.
        MoveTo({c.X + rx, c.Y});
        Begin();
        AppendConic(set_, m_.Apply(c), m_.Vector(rx, 0.0), m_.Vector(0.0, ry), 0.0, 2.0 * Pi, CurveTolerance, false);
        Close();
    }
    void Close() {
        if (open_) {
            // Adds the closing side when the outline ended elsewhere. If it ended at its start,
            // the last point is overwritten instead, which avoids a doubled point and removes
            // rounding from curves.
            if (current_.X != start_.X || current_.Y != start_.Y) set_.Add(m_.Apply(start_));
            else if (!set_.Overflowed()) set_.Points.back() = m_.Apply(start_);
        }
        End();
        // Drawing that goes on after a close without a new move starts from this point.
        current_ = start_;
    }
    // Every outline has to pass through here before the next begins. When none is open the call
    // changes nothing, so callers may end twice.
    void End() {
        if (open_) set_.DropIfDegenerate();
        open_ = false;
    }
    Point2 Current() const { return current_; }

private:
    // Starts the polyline late, with the current point as its first. start_ is set again here for
    // commands that follow a close without a move.
    void Begin() {
        if (open_) return;
        set_.StartPolyline();
        set_.Add(m_.Apply(current_));
        start_ = current_;
        open_ = true;
    }

    PolylineSet& set_;
    Affine m_;
    Point2 start_, current_;
    bool open_ = false;
};

// Path data: every command, absolute and relative, with implicit repeats; a
// syntax error ends the path there and keeps what came before, as viewers do.
void DrawPathData(Pen& pen, std::string_view data) {
    Scanner scan(data);
    char command = 0;
    Point2 lastCubic{}, lastQuad{};
    char previous = 0;
    // Path data starts with a move; anything else is an error at once.
    if (scan.AtEnd() || (scan.Peek() != 'M' && scan.Peek() != 'm')) return;
    // The pen is shared by all elements and still stands where the last shape ended, so without
    // this reset a first "m" would be relative to that shape.
    pen.MoveTo({0, 0});  // a first "m" is relative to the origin
    while (!scan.AtEnd()) {
        const char c = scan.Peek();
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter) {
            // The command stays in force until the next letter, so further groups of numbers
            // repeat it. After a close there is nothing to repeat.
            command = c;
            scan.Skip();
        } else if (command == 0 || command == 'z' || command == 'Z') {
            break;  // numbers with no command to take them
        }
        const bool rel = command >= 'a' && command <= 'z';
        // Taken once before the command draws: in a relative curve the control points and the end
        // are all measured from this same point.
        const Point2 cur = pen.Current();
        auto at = [&](double x, double y) { return rel ? Point2{cur.X + x, cur.Y + y} : Point2{x, y}; };
        const char upper = static_cast<char>(rel ? command - 32 : command);
        double v[7];
        auto numbers = [&](int n) {
            for (int k = 0; k < n; ++k)
                if (!scan.Number(v[k])) return false;
            return true;
        };
        switch (upper) {
        case 'M':
            // As with the other commands, missing numbers end the path here; segments drawn so far
            // are kept and the incomplete one is not drawn.
            if (!numbers(2)) return pen.End();
            pen.MoveTo(at(v[0], v[1]));
            command = rel ? 'l' : 'L';  // further pairs are lines
            break;
        case 'L':
            if (!numbers(2)) return pen.End();
            pen.LineTo(at(v[0], v[1]));
            break;
        case 'H':
            if (!numbers(1)) return pen.End();
            pen.LineTo({rel ? cur.X + v[0] : v[0], cur.Y});
            break;
        case 'V':
            if (!numbers(1)) return pen.End();
            pen.LineTo({cur.X, rel ? cur.Y + v[0] : v[0]});
            break;
        case 'C':
            if (!numbers(6)) return pen.End();
            lastCubic = at(v[2], v[3]);
            pen.CubicTo(at(v[0], v[1]), lastCubic, at(v[4], v[5]));
            break;
        case 'S': {
            if (!numbers(4)) return pen.End();
            // Only directly after another cubic is the earlier control point mirrored. From
            // current point (10, 0) with the last control at (8, 3), the new one is (12, -3).
            // Otherwise the control point falls on the current point.
            const bool follows = previous == 'C' || previous == 'S';
            const Point2 p1 = follows ? Point2{2 * cur.X - lastCubic.X, 2 * cur.Y - lastCubic.Y} : cur;
            lastCubic = at(v[0], v[1]);
            pen.CubicTo(p1, lastCubic, at(v[2], v[3]));
            break;
        }
        case 'Q':
            if (!numbers(4)) return pen.End();
            lastQuad = at(v[0], v[1]);
            pen.QuadraticTo(lastQuad, at(v[2], v[3]));
            break;
        case 'T': {
            if (!numbers(2)) return pen.End();
            const bool follows = previous == 'Q' || previous == 'T';
            // The mirrored point is stored in lastQuad again, so in a run of T commands each one
            // mirrors the control point derived for the one before.
            lastQuad = follows ? Point2{2 * cur.X - lastQuad.X, 2 * cur.Y - lastQuad.Y} : cur;
            pen.QuadraticTo(lastQuad, at(v[0], v[1]));
            break;
        }
        case 'A': {
            bool large = false, sweep = false;
            // The flags need their own reader because they may be run together with what follows:
            // in "a5 5 0 0110 10" the flags are 0 and 1 and the end is (10, 10). Number would read
            // "0110" as one value.
            if (!numbers(3) || !scan.Flag(large) || !scan.Flag(sweep) || !scan.Number(v[3]) || !scan.Number(v[4]))
                return pen.End();
            pen.ArcTo(v[0], v[1], v[2], large, sweep, at(v[3], v[4]));
            break;
        }
        case 'Z': pen.Close(); break;
        default: return pen.End();
        }
        // Holds the upper-case command, so that S and T treat relative and absolute predecessors
        // alike.
        previous = upper;
    }
    pen.End();
}

class SvgReader {
public:
    int32_t Read(std::string_view bytes, std::vector<ExchangePoint>& out, std::string* remark) {
        doc_ = ParseXml(bytes, MaxElements);
        // The element limit is recognised by wording in the XML error text. If that wording
        // changes, such a file is reported as a bad format instead.
        if (!doc_.Ok()) return doc_.Error.find("more elements") != std::string::npos ? ReadTooLarge : ReadBadFormat;
        const XmlElement& root = doc_.Elements[0];
        if (LocalName(root.Name) != "svg") return ReadBadFormat;
        // All names are gathered before anything is drawn, so a use may refer to an element that
        // comes later in the file.
        for (size_t k = 0; k < doc_.Elements.size(); ++k)
            if (const std::string* id = doc_.Elements[k].Attribute("id"))
                ids_.emplace(*id, static_cast<uint32_t>(k));  // the first of a name wins

        // Must run before Children: it also sets the px per inch and the viewport size that
        // lengths and percentages below depend on.
        Affine page = RootMap(root);
        Children(root, page);
        pen_.End();
        if (remark) *remark = Remark();
        if (tooLarge_ || set_.Overflowed()) return ReadTooLarge;
        return ToExchangePoints(set_, out);
    }

private:
    // User units of the root to millimetres, Y upwards with the page's
    // bottom edge at 0 when the page size is known.
    Affine RootMap(const XmlElement& root) {
        // Inkscape before 0.92 counted 90 px to the inch; its drawings
        // without a viewBox are in those px.
        if (const std::string* version = root.Attribute("inkscape:version")) {
            Scanner scan(*version);
            double number;
            // Reads the leading number only: "0.48.4" gives 0.48 and selects 90, "1.2" stays at
            // 96.
            if (scan.Number(number) && number < 0.92) pxPerInch_ = 90.0;
        }
        ViewBox box;
        const bool hasBox = ParseViewBox(root.Attribute("viewBox"), box);
        const std::string* wText = root.Attribute("width");
        const std::string* hText = root.Attribute("height");
        double w = 0.0, h = 0.0;
        // A percentage has nothing to refer to at the root, so it counts as not given, like a
        // length that is zero or unreadable.
        bool hasW = wText && !IsPercentage(wText) && Length(*wText, 0.0, w, pxPerInch_) && w > 0.0;
        bool hasH = hText && !IsPercentage(hText) && Length(*hText, 0.0, h, pxPerInch_) && h > 0.0;
        Affine user;
        if (hasBox) {
            // A missing size follows the viewBox: its units taken as px, or
            // the given side scaled to the viewBox's proportions.
            if (!hasW && !hasH) w = box.W, h = box.H;
            else if (!hasW) w = h * box.W / box.H;
            else if (!hasH) h = w * box.H / box.W;
            hasW = hasH = true;
            user = ViewBoxMap(box, 0, 0, w, h, root.Attribute("preserveAspectRatio"));
        }
        // Percentages inside the drawing refer to the viewBox size when there is one, as its units
        // are those the children use. With no size known, 100 stands in.
        viewportW_ = hasBox ? box.W : (hasW ? w : 100.0);
        viewportH_ = hasBox ? box.H : (hasH ? h : 100.0);
        // Sizes given in physical units do not depend on the px count: "100mm" is multiplied by
        // pxPerInch / 25.4 in Length and divided by the same factor here.
        const double mmPerPx = 25.4 / pxPerInch_;
        const double bottom = hasH ? h * mmPerPx : 0.0;
        // Flips Y after the viewBox map. On a page 100 mm high the top edge goes to 100 and the
        // bottom edge to 0. With no known height bottom is 0, and points below the top edge get
        // negative Y.
        return Affine{mmPerPx, 0, 0, -mmPerPx, 0, bottom} * user;
    }

    double Attr(const XmlElement& e, const char* name, double reference, double fallback = 0.0) const {
        const std::string* text = e.Attribute(name);
        double v;
        // A missing attribute and one that is no length are treated alike: both give the fallback.
        return text && Length(*text, reference, v, pxPerInch_) ? v : fallback;
    }
    double X(const XmlElement& e, const char* name, double fallback = 0.0) const {
        return Attr(e, name, viewportW_, fallback);
    }
    double Y(const XmlElement& e, const char* name, double fallback = 0.0) const {
        return Attr(e, name, viewportH_, fallback);
    }
    double R(const XmlElement& e, const char* name, double fallback = 0.0) const {
        // Lengths with no direction refer to the diagonal divided by the square root of 2. A
        // viewport of 30 by 40 gives 50 / 1.414, about 35.4.
        return Attr(e, name, std::hypot(viewportW_, viewportH_) / std::sqrt(2.0), fallback);
    }

    static bool Hidden(const XmlElement& e) {
        if (const std::string* display = e.Attribute("display"); display && Trim(*display) == "none") return true;
        const std::string* style = e.Attribute("style");
        if (!style) return false;
        std::string_view rest = *style;
        while (!rest.empty()) {
            const size_t semi = rest.find(';');
            const std::string_view declaration = rest.substr(0, semi);
            rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
            const size_t colon = declaration.find(':');
            if (colon == std::string_view::npos || Trim(declaration.substr(0, colon)) != "display") continue;
            std::string_view value = Trim(declaration.substr(colon + 1));
            // Removes the ten characters of "!important", so that the value before it can be
            // compared.
            if (value.ends_with("!important")) value = Trim(value.substr(0, value.size() - 10));
            if (value == "none") return true;
        }
        return false;
    }

    // Looks through nested elements too, since the words of a text may sit in its children. An
    // empty text is thereby not reported as left out. The depth limit bounds the recursion.
    static bool HasText(const XmlDocument& doc, const XmlElement& e, int depth = 0) {
        if (!Trim(e.Text).empty()) return true;
        if (depth > 16) return false;
        for (uint32_t k : e.Children)
            if (HasText(doc, doc.Elements[k], depth + 1)) return true;
        return false;
    }

    void Children(const XmlElement& e, const Affine& m) {
        for (uint32_t k : e.Children) {
            if (tooLarge_) return;
            Element(doc_.Elements[k], m);
        }
    }

    // The map of an element: its parent's, then its own transform.
    static Affine Own(const XmlElement& e, const Affine& m) {
        const std::string* text = e.Attribute("transform");
        Affine t;
        if (text) ParseTransform(*text, t);
        // The element's own transform acts first and the parent's after it. When ParseTransform
        // fails it has set t to identity, so only the parent's map remains.
        return m * t;
    }

    void Element(const XmlElement& e, const Affine& parent) {
        // Every child drawn passes through here, so visits and nesting are counted in one place.
        // Once tooLarge_ is set, Children stops at each level and Read reports the file as too
        // large.
        if (++visits_ > MaxVisits || nesting_ >= MaxNesting || set_.Overflowed()) {
            tooLarge_ = true;
            return;
        }
        const std::string_view name = LocalName(e.Name);
        // Returning here skips the whole subtree, so nothing inside a hidden group or a foreign
        // element is drawn or counted.
        if (name.empty() || Hidden(e)) return;
        ++nesting_;
        Shape(e, name, parent);
        --nesting_;
    }

    void Shape(const XmlElement& e, std::string_view name, const Affine& parent) {
        // Containers not named here, such as defs, symbol, clipPath and mask, match no branch of
        // this method. Their children are therefore not drawn in place and appear only when a use
        // refers to them.
        if (name == "g" || name == "a" || name == "switch") return Children(e, Own(e, parent));
        if (name == "svg") return NestedSvg(e, parent, nullptr);
        if (name == "use") return Use(e, parent);
        if (name == "text" || name == "flowRoot") {
            if (HasText(doc_, e)) ++texts_;
            return;
        }
        if (name == "image") {
            ++images_;
            return;
        }
        const Affine m = Own(e, parent);
        // The pen keeps its map from one shape to the next, so it has to be set before any
        // drawing.
        pen_.SetMap(m);
        if (name == "path") {
            if (const std::string* d = e.Attribute("d")) DrawPathData(pen_, *d);
        } else if (name == "rect") {
            Rect(e);
        } else if (name == "circle") {
            const double r = R(e, "r");
            if (r > 0.0) pen_.Ellipse({X(e, "cx"), Y(e, "cy")}, r, r);
        } else if (name == "ellipse") {
            // One radius given stands for both ("auto").
            double rx = X(e, "rx", -1.0), ry = Y(e, "ry", -1.0);
            if (rx < 0.0) rx = ry;
            if (ry < 0.0) ry = rx;
            if (rx > 0.0 && ry > 0.0) pen_.Ellipse({X(e, "cx"), Y(e, "cy")}, rx, ry);
        } else if (name == "line") {
            pen_.MoveTo({X(e, "x1"), Y(e, "y1")});
            pen_.LineTo({X(e, "x2"), Y(e, "y2")});
            pen_.End();
        } else if (name == "polyline" || name == "polygon") {
            const std::string* points = e.Attribute("points");
            if (!points) return;
            Scanner scan(*points);
            double x, y;
            bool first = true;
            // Stops at the first text that is no number. A last X without its Y is dropped, and
            // the pairs before it are kept.
            while (scan.Number(x) && scan.Number(y)) {
                if (first) pen_.MoveTo({x, y});
                else pen_.LineTo({x, y});
                first = false;
            }
            if (name == "polygon") pen_.Close();
            else pen_.End();
        }
    }

    void Rect(const XmlElement& e) {
        const double x = X(e, "x"), y = Y(e, "y"), w = X(e, "width"), h = Y(e, "height");
        if (!(w > 0.0) || !(h > 0.0)) return;
        double rx = X(e, "rx", -1.0), ry = Y(e, "ry", -1.0);
        if (rx < 0.0) rx = ry;
        if (ry < 0.0) ry = rx;
        // Radii are cut to half a side so that opposite corners cannot overlap: at a width of 10,
        // an rx of 8 becomes 5. The clamp also turns the -1 of radii not given into 0, which
        // selects square corners below.
        rx = std::clamp(rx, 0.0, w / 2.0);
        ry = std::clamp(ry, 0.0, h / 2.0);
        if (rx > 0.0 && ry > 0.0) {
            pen_.MoveTo({x + rx, y});
            pen_.LineTo({x + w - rx, y});
            pen_.ArcTo(rx, ry, 0, false, true, {x + w, y + ry});
            pen_.LineTo({x + w, y + h - ry});
            pen_.ArcTo(rx, ry, 0, false, true, {x + w - rx, y + h});
            pen_.LineTo({x + rx, y + h});
            pen_.ArcTo(rx, ry, 0, false, true, {x, y + h - ry});
            pen_.LineTo({x, y + ry});
            // The last arc ends at the first point, so Close adds no side. In the square case
            // below, Close draws the fourth side.
            pen_.ArcTo(rx, ry, 0, false, true, {x + rx, y});
        } else {
            pen_.MoveTo({x, y});
            pen_.LineTo({x + w, y});
            pen_.LineTo({x + w, y + h});
            pen_.LineTo({x, y + h});
        }
        pen_.Close();
    }

    // A nested svg element (or one a `use` shows, whose width and height
    // then win): a new viewport at x, y with its own viewBox.
    void NestedSvg(const XmlElement& e, const Affine& parent, const XmlElement* use) {
        const Affine m = Own(e, parent);
        // The use's own attribute wins, then the element's, then the full viewport. A text that is
        // no length leaves v at the reference.
        auto size = [&](const char* name, double reference) {
            const std::string* text = use ? use->Attribute(name) : nullptr;
            if (!text) text = e.Attribute(name);
            double v = reference;  // 100 %
            if (text) Length(*text, reference, v, pxPerInch_);
            return v;
        };
        const double w = size("width", viewportW_), h = size("height", viewportH_);
        // x and y are measured in the outer viewport, so they are read before viewportW_ and
        // viewportH_ change. For a use, its x and y are already part of parent.
        const double x = use ? 0.0 : X(e, "x"), y = use ? 0.0 : Y(e, "y");
        ViewBox box;
        const double keepW = viewportW_, keepH = viewportH_;
        if (ParseViewBox(e.Attribute("viewBox"), box)) {
            viewportW_ = box.W, viewportH_ = box.H;
            Children(e, m * ViewBoxMap(box, x, y, w, h, e.Attribute("preserveAspectRatio")));
        } else {
            viewportW_ = w, viewportH_ = h;
            Children(e, m * Affine::Translate(x, y));
        }
        // Puts the outer viewport back, since percentages in the siblings that follow refer to it.
        viewportW_ = keepW, viewportH_ = keepH;
    }

    void Use(const XmlElement& e, const Affine& parent) {
        const std::string* href = e.Attribute("href");
        if (!href) href = e.Attribute("xlink:href");
        // Only references within the same document are followed.
        if (!href || !Trim(*href).starts_with('#')) return;
        const auto found = ids_.find(std::string(Trim(*href).substr(1)));
        if (found == ids_.end() || uses_.size() >= MaxUseNesting) return;
        // Elements are tracked by index in uses_, which holds the targets now being shown, from
        // the outermost inwards.
        const uint32_t target = found->second;
        // A use inside what it shows would show itself without end.
        if (std::find(uses_.begin(), uses_.end(), target) != uses_.end()) return;
        // The shift by x and y acts before the use's own transform, so a scale on the use also
        // scales that shift.
        const Affine m = Own(e, parent) * Affine::Translate(X(e, "x"), Y(e, "y"));
        const XmlElement& t = doc_.Elements[target];
        const std::string_view name = LocalName(t.Name);
        if (name.empty() || Hidden(t)) return;
        uses_.push_back(target);
        // Counted here as well because the symbol and svg branches do not go through Element for
        // the target itself.
        ++nesting_;
        if (name == "symbol") {
            ViewBox box;
            if (ParseViewBox(t.Attribute("viewBox"), box)) {
                // Without width and height on the use, the viewBox is shown at its own size, which
                // makes the scale 1.
                double w = box.W, h = box.H;
                if (const std::string* text = e.Attribute("width")) Length(*text, viewportW_, w, pxPerInch_);
                if (const std::string* text = e.Attribute("height")) Length(*text, viewportH_, h, pxPerInch_);
                Children(t, Own(t, m) * ViewBoxMap(box, 0, 0, w, h, t.Attribute("preserveAspectRatio")));
            } else {
                Children(t, Own(t, m));
            }
        } else if (name == "svg") {
            NestedSvg(t, m, &e);
        } else {
            Element(t, m);
        }
        --nesting_;
        uses_.pop_back();
    }

    // Counts what was met while drawing, so a text shown by two uses counts twice. Three texts and
    // one picture begin the remark with "3 texts and 1 picture left out".
    std::string Remark() const {
        std::string out;
        auto add = [&](size_t n, const char* one, const char* many) {
            if (n == 0) return;
            if (!out.empty()) out += " and ";
            out += n == 1 ? std::string("1 ") + one : std::to_string(n) + " " + many;
        };
        add(texts_, "text", "texts");
        add(images_, "picture", "pictures");
        if (out.empty()) return out;
        return out + " left out: only outlines are read (convert texts to paths in the drawing program)";
    }

    XmlDocument doc_;
    std::unordered_map<std::string, uint32_t> ids_;
    PolylineSet set_;
    // Refers to set_ in this same object, so a copied reader would go on drawing into the set of
    // the original.
    Pen pen_{set_};
    std::vector<uint32_t> uses_;
    double viewportW_ = 100.0, viewportH_ = 100.0;
    double pxPerInch_ = CssPxPerInch;
    size_t visits_ = 0, texts_ = 0, images_ = 0;
    int nesting_ = 0;
    bool tooLarge_ = false;
};

} // namespace

int32_t ReadSvg(std::string_view bytes, std::vector<ExchangePoint>& points, std::string* remark) {
    points.clear();
    if (remark) remark->clear();
    // A new reader for each call, because names, counters and outlines gathered from one file must
    // not carry over to the next.
    SvgReader reader;
    const int32_t result = reader.Read(bytes, points, remark);
    // On failure the caller gets no points at all, while a remark already written is left in
    // place.
    if (IsReadFailure(result)) points.clear();
    return result;
}

} // namespace plz
