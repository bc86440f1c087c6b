// DXF drawings (ASCII, every version from R10 on): the ENTITIES section is
// drawn, blocks only through their inserts. The group codes are read by our
// own tokenizer over the whole file in memory: dxflib's parse alone takes five
// times a bare tokenizer on a large file, while this whole load stays within
// twice it (bench/bench_library.cpp).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <unordered_map>

#include "library/Polylines.h"
#include "library/ProfileFiles.h"

namespace plz {
namespace {

// Reads an ASCII DXF held in memory into exchange points. Tokenizer delivers pairs of group code
// and value, Parse gathers them in the current entity, and FinishEntity, run at the next group 0,
// hands the completed entity to Dispatch, which draws it at once or stores it in the open block.
// Drawing adds pieces to one PolylineSet, with inserts expanding their blocks recursively through
// Affine maps. After parsing, Read draws the inserts that were waiting for their block, chains the
// pieces and converts them. A failure recorded in failure_ is never cleared and stops further
// drawing.
constexpr double Pi = std::numbers::pi;
// Entity visits at most (block inserts can multiply a small file's content).
constexpr size_t MaxEntityVisits = 4'000'000;
// Inserts nested deeper than this are passed over without failing the file, unlike an excess of
// entity visits, which makes the read fail.
constexpr int MaxInsertDepth = 16;

// Lines are split at LF alone, so this also removes the CR of files with CR LF line ends.
std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}
std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// std::from_chars ignores the locale but takes neither leading blanks nor a plus sign, so both are
// removed first. Trailing blanks make it fail; the tokenizer has already cut them. The number may
// have been written to out even when the result is false, as with "1.5x".
bool ParseDouble(std::string_view text, double& out) {
    text = TrimLeft(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(out);
}

bool ParseInt(std::string_view text, long long& out) {
    text = TrimLeft(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec == std::errc() && ptr == text.data() + text.size()) return true;
    double d;  // some writers put "1.0" where an integer belongs
    // For "1.0" the integer parse stops at the point and the text is read as a double, giving 1; a
    // fraction is cut off, so "2.7" gives 2. The bound keeps the cast within the range of long
    // long.
    if (ParseDouble(text, d) && std::fabs(d) < 9e18) {
        out = static_cast<long long>(d);
        return true;
    }
    return false;
}

// Block names are matched without regard to ASCII case, so storing and looking up in blocks_ must
// both go through this key.
std::string UpperKey(std::string_view s) {
    std::string k(TrimLeft(s));
    for (char& c : k)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return k;
}

class Tokenizer {
public:
    // The values handed out are views into these bytes, which must outlive them; whatever has to
    // last is copied by the caller.
    explicit Tokenizer(std::string_view bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}
    // 1: a pair was read; 0: end of the bytes; -1: not a group code pair.
    int Next(int& code, std::string_view& value) {
        std::string_view line;
        if (!Line(line)) return 0;
        line = TrimRight(TrimLeft(line));
        const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), code);
        // The code must fill its whole line. An empty line counts as the end only if nothing but
        // blanks follows; elsewhere it is a broken pair.
        if (ec != std::errc() || ptr != line.data() + line.size() || line.empty()) {
            // Blank lines at the very end are harmless.
            if (line.empty() && OnlyBlanksLeft()) return 0;
            return -1;
        }
        // A code without a value line is a broken pair as well. AtEnd is then true, which lets
        // Parse treat it as a file cut short.
        if (!Line(value)) return -1;
        value = TrimRight(value);
        return 1;
    }

    // Number of the last line read (1-based), 0 before the first.
    int64_t LineNumber() const { return line_; }
    bool AtEnd() const { return p_ >= end_; }

private:
    bool Line(std::string_view& line) {
        if (p_ >= end_) return false;
        ++line_;
        const char* nl = static_cast<const char*>(std::memchr(p_, '\n', static_cast<size_t>(end_ - p_)));
        // A last line without a line feed is still delivered.
        const char* stop = nl ? nl : end_;
        line = std::string_view(p_, static_cast<size_t>(stop - p_));
        p_ = nl ? nl + 1 : end_;
        return true;
    }
    bool OnlyBlanksLeft() const {
        for (const char* q = p_; q < end_; ++q)
            if (*q != '\r' && *q != '\n' && *q != ' ' && *q != '\t') return false;
        return true;
    }
    const char* p_;
    const char* end_;
    int64_t line_ = 0;
};

struct Vec3 {
    double X = 0, Y = 0, Z = 0;
};

// An affine map of 3D space; only X and Y of its results are drawn.
struct Affine {
    // Three rows of four: columns 0 to 2 hold the linear part and column 3 the shift. The default
    // is the identity.
    double M[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    Point2 Apply(double x, double y, double z) const {
        return {M[0][0] * x + M[0][1] * y + M[0][2] * z + M[0][3], M[1][0] * x + M[1][1] * y + M[1][2] * z + M[1][3]};
    }
    // Leaves out the shift, for directions such as the half axes of a conic or the end tangents of
    // a spline; shifting those would distort the curve.
    Point2 ApplyVector(double x, double y, double z) const {
        return {M[0][0] * x + M[0][1] * y + M[0][2] * z, M[1][0] * x + M[1][1] * y + M[1][2] * z};
    }
    // The product applies o first and this map second. The fourth row is taken as 0, 0, 0, 1,
    // which is why the last column starts from this map's own shift.
    Affine operator*(const Affine& o) const {
        Affine r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j) {
                double s = j == 3 ? M[i][3] : 0.0;
                for (int k = 0; k < 3; ++k) s += M[i][k] * o.M[k][j];
                r.M[i][j] = s;
            }
        return r;
    }
    // How much the map can stretch a length in the drawing plane, at most.
    double Stretch() const {
        double s = 0;
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 3; ++k) s += M[i][k] * M[i][k];
        return std::sqrt(s);
    }
    static Affine Translate(double x, double y, double z) {
        Affine a;
        a.M[0][3] = x;
        a.M[1][3] = y;
        a.M[2][3] = z;
        return a;
    }
    static Affine Scale(double x, double y, double z) {
        Affine a;
        a.M[0][0] = x;
        a.M[1][1] = y;
        a.M[2][2] = z;
        return a;
    }
    // Positive angles turn counterclockwise, from X towards Y.
    static Affine RotateZ(double radians) {
        Affine a;
        const double c = std::cos(radians), s = std::sin(radians);
        a.M[0][0] = c;
        a.M[0][1] = -s;
        a.M[1][0] = s;
        a.M[1][1] = c;
        return a;
    }
};

// The object coordinate system of an extrusion direction (the arbitrary axis
// rule of the format): its columns are the OCS axes in world coordinates.
// (0, 0, -1) gives X mirrored.
bool OcsMatrix(Vec3 n, Affine& out) {
    const double len = std::sqrt(n.X * n.X + n.Y * n.Y + n.Z * n.Z);
    // Refuses a zero direction, and NaN too because the comparison is negated. The callers then
    // leave the entity out.
    if (!(len > 1e-12)) return false;
    n = {n.X / len, n.Y / len, n.Z / len};
    out = Affine();
    if (std::fabs(n.X) < 1e-12 && std::fabs(n.Y) < 1e-12 && n.Z > 0) return true;
    Vec3 ax;
    // Near the world Z axis, Z cross N would be almost zero and could not be normalised, so world
    // Y is used there. For N = (0, 0, -1) this gives the X axis (-1, 0, 0), and N cross that gives
    // the Y axis (0, 1, 0).
    if (std::fabs(n.X) < 1.0 / 64.0 && std::fabs(n.Y) < 1.0 / 64.0)
        ax = {n.Z, 0.0, -n.X};  // world Y cross N
    else
        ax = {-n.Y, n.X, 0.0};  // world Z cross N
    const double al = std::sqrt(ax.X * ax.X + ax.Y * ax.Y + ax.Z * ax.Z);
    ax = {ax.X / al, ax.Y / al, ax.Z / al};
    const Vec3 ay{n.Y * ax.Z - n.Z * ax.Y, n.Z * ax.X - n.X * ax.Z, n.X * ax.Y - n.Y * ax.X};
    const Vec3 cols[3] = {ax, ay, n};
    for (int j = 0; j < 3; ++j) {
        out.M[0][j] = cols[j].X;
        out.M[1][j] = cols[j].Y;
        out.M[2][j] = cols[j].Z;
    }
    return true;
}

enum class Kind : uint8_t { Other, Line, Arc, Circle, Ellipse, LwPolyline, Polyline, Vertex, SeqEnd, Spline, Insert, Block, EndBlock };

// Names must match exactly, in capitals. Anything else becomes Other, whose values Parse passes
// over unread.
Kind KindOf(std::string_view name) {
    switch (name.empty() ? '\0' : name.front()) {
    case 'L':
        if (name == "LINE") return Kind::Line;
        if (name == "LWPOLYLINE") return Kind::LwPolyline;
        break;
    case 'A':
        if (name == "ARC") return Kind::Arc;
        break;
    case 'C':
        if (name == "CIRCLE") return Kind::Circle;
        break;
    case 'E':
        if (name == "ELLIPSE") return Kind::Ellipse;
        if (name == "ENDBLK") return Kind::EndBlock;
        break;
    case 'P':
        if (name == "POLYLINE") return Kind::Polyline;
        break;
    case 'V':
        if (name == "VERTEX") return Kind::Vertex;
        break;
    case 'S':
        if (name == "SEQEND") return Kind::SeqEnd;
        if (name == "SPLINE") return Kind::Spline;
        break;
    case 'I':
        if (name == "INSERT") return Kind::Insert;
        break;
    case 'B':
        if (name == "BLOCK") return Kind::Block;
        break;
    default: break;
    }
    return Kind::Other;
}

// Slots of the single-valued group codes an entity keeps (first occurrence).
enum Slot {
    // Entity keeps one presence bit per slot in a 64-bit word, so SlotCount must not go beyond 64.
    S10, S20, S30, S11, S21, S31, S12, S22, S32, S13, S23, S33, S38, S40, S41, S42, S43, S44, S45, S50, S51,
    S70, S71, S72, S73, S74, S210, S220, S230, S67, SlotCount
};

// A code that gives -1 is ignored before its value is read as a number, so text under such a code
// cannot fail the file. A newly needed code must be added both here and to the enum.
int SlotOf(int code) {
    switch (code) {
    case 10: return S10; case 20: return S20; case 30: return S30;
    case 11: return S11; case 21: return S21; case 31: return S31;
    case 12: return S12; case 22: return S22; case 32: return S32;
    case 13: return S13; case 23: return S23; case 33: return S33;
    case 38: return S38; case 40: return S40; case 41: return S41; case 42: return S42;
    case 43: return S43; case 44: return S44; case 45: return S45; case 50: return S50; case 51: return S51;
    case 70: return S70; case 71: return S71; case 72: return S72; case 73: return S73; case 74: return S74;
    case 210: return S210; case 220: return S220; case 230: return S230; case 67: return S67;
    default: return -1;
    }
}

struct Entity {
    Kind kind = Kind::Other;
    double v[SlotCount] = {};
    uint64_t has = 0;
    std::string name;  // INSERT and BLOCK: the block name
    // Repeated codes: vertices and control points (10/20/30), fit points
    // (11/21/31), knots (40), weights (41), bulges by vertex (42).
    std::vector<double> x, y, z, fx, fy, fz, knots, weights, bulges;
    std::vector<int> vertexFlags;  // POLYLINE: VERTEX flags

    // The values in v are left as they were; clearing has makes them count as absent, so they must
    // be read through Has and Get. The vectors keep their capacity, which saves allocations from
    // one entity to the next.
    void Reset(Kind k) {
        kind = k;
        has = 0;
        name.clear();
        x.clear(), y.clear(), z.clear(), fx.clear(), fy.clear(), fz.clear();
        knots.clear(), weights.clear(), bulges.clear(), vertexFlags.clear();
    }
    bool Has(int slot) const { return (has >> slot) & 1u; }
    double Get(int slot, double fallback) const { return Has(slot) ? v[slot] : fallback; }
    // Fractions are cut off, and a value too large for int gives the fallback rather than an
    // undefined cast.
    int Int(int slot, int fallback) const {
        const double d = Get(slot, fallback);
        return std::fabs(d) < 2e9 ? static_cast<int>(d) : fallback;
    }
    // Without the codes the direction is (0, 0, 1), for which OcsMatrix returns the identity.
    Vec3 Extrusion() const { return {Get(S210, 0.0), Get(S220, 0.0), Get(S230, 1.0)}; }
};

// The entities are stored in the block's own coordinates, and Base is the point that lands on the
// insertion point. Expanding is true only while an insert is drawing the block and stops recursion
// into itself.
struct BlockDef {
    Vec3 Base;
    std::vector<Entity> Entities;
    bool Expanding = false;
};

// One object reads one file: Read does not reset the members, so pieces, blocks and failures of a
// first call would carry over into a second.
class DxfReader {
public:
    // Line where reading stopped, on a failure or a file cut short.
    int64_t StoppedAt() const { return stoppedAt_; }

    int32_t Read(std::string_view bytes, std::vector<ExchangePoint>& out) {
        if (bytes.substr(0, 18) == "AutoCAD Binary DXF") return ReadBadFormat;
        // A LINE takes some 40 bytes of the file for each of its points: room
        // in proportion to the file saves regrowing on large drawings.
        pieces_.Points.reserve(std::min(bytes.size() / 40, MaxDrawingPoints));
        pieces_.Starts.reserve(std::min(bytes.size() / 80, MaxDrawingPoints));
        const int32_t parsed = Parse(bytes);
        if (parsed != ReadSucceeded) return parsed;
        // Must be set before the loop: EmitInsert would otherwise append an insert whose block is
        // still unknown to deferred_ while the loop walks it, which can invalidate the iterators.
        expandingDeferred_ = true;
        for (auto& deferred : deferred_) EmitInsert(deferred.first, deferred.second, 0);
        if (failure_ != 0) return failure_;
        if (pieces_.Overflowed()) return ReadTooLarge;
        const PolylineSet chained = ChainPolylines(pieces_, ChainTolerance);
        const int32_t converted = ToExchangePoints(chained, out);
        // A cut-short file is reported as incomplete only when its conversion succeeded; a
        // conversion failure keeps its own code.
        return converted == ReadSucceeded && cutShort_ ? ReadIncomplete : converted;
    }

private:
    enum class Section { None, Header, Blocks, Entities, Other };

    int32_t Parse(std::string_view bytes) {
        Tokenizer tok(bytes);
        int code = 0;
        std::string_view value;
        Section section = Section::None;
        bool sawEntities = false, sawEof = false;
        bool expectSectionName = false;
        std::string headerVariable;
        bool brokenAtEnd = false;
        for (;;) {
            const int r = tok.Next(code, value);
            if (r < 0) {
                // A pair broken by the end of the file is a file cut short; one
                // broken in the middle is a file of another kind.
                stoppedAt_ = tok.LineNumber();
                if (!tok.AtEnd()) return ReadBadFormat;
                brokenAtEnd = true;
                break;
            }
            if (r == 0) break;
            // The section name has to be the pair right after SECTION. If another code comes
            // first, the section counts as Other and that pair is handled below like any other.
            if (expectSectionName) {
                expectSectionName = false;
                if (code == 2) {
                    const std::string_view name = TrimLeft(value);
                    section = name == "HEADER"     ? Section::Header
                              : name == "BLOCKS"   ? Section::Blocks
                              : name == "ENTITIES" ? Section::Entities
                                                   : Section::Other;
                    if (section == Section::Entities) sawEntities = true;
                    continue;
                }
                section = Section::Other;
            }
            if (code == 0) {
                // Has to run before section changes and before cur_ is reset, since it completes
                // the entity gathered so far in the section that entity belongs to.
                if (!FinishEntity(section)) return failure_;
                const std::string_view name = TrimLeft(value);
                if (name == "SECTION") {
                    expectSectionName = true;
                    section = Section::None;
                    continue;
                }
                if (name == "ENDSEC") {
                    section = Section::None;
                    continue;
                }
                if (name == "EOF") {
                    sawEof = true;
                    break;
                }
                if (section == Section::Entities || section == Section::Blocks) cur_.Reset(KindOf(name));
                else cur_.Reset(Kind::Other);
                inEntity_ = section == Section::Entities || section == Section::Blocks;
                continue;
            }
            if (section == Section::Header) {
                // A header variable is a name under code 9 followed by its values, so the name is
                // remembered until the value arrives. The scale applies to entities dispatched
                // afterwards.
                if (code == 9) headerVariable = std::string(TrimLeft(value));
                else if (code == 70 && headerVariable == "$INSUNITS") {
                    long long units = 0;
                    if (ParseInt(value, units)) unitScale_ = UnitScale(units);
                }
                continue;
            }
            // Values of entities that are not drawn are never parsed, so odd content in them
            // cannot fail the file.
            if (inEntity_ && cur_.kind != Kind::Other && !Accumulate(code, value)) {
                stoppedAt_ = tok.LineNumber();
                return ReadBadNumber;
            }
        }
        // Running out of bytes inside a section counts as a cut; a file that merely lacks EOF
        // after its last ENDSEC does not.
        const bool cutShort = brokenAtEnd || (!sawEof && section != Section::None);
        if (cutShort) {
            stoppedAt_ = tok.LineNumber();
            // Before its entities nothing can be drawn: the file is refused.
            if (!sawEntities) return ReadBadFormat;
            // What was read before the break is drawn, the entity the break
            // fell in excepted: its missing codes would read as zeros. A
            // polyline keeps the vertices it has.
            if (cur_.kind != Kind::LwPolyline) cur_.Reset(Kind::Other);
            cutShort_ = true;
        }
        // After an EOF marker nothing is pending and this does nothing. For a cut file it
        // completes the LWPOLYLINE that was kept, or draws the POLYLINE whose vertices were still
        // arriving.
        if (!FinishEntity(section)) return failure_;
        if (!sawEntities) return ReadBadFormat;
        return ReadSucceeded;
    }

    static double UnitScale(long long units) {
        switch (units) {
        case 1: return 25.4;                      // inches
        case 2: return 304.8;                     // feet
        case 3: return 1609344.0;                 // miles
        case 5: return 10.0;                      // centimetres
        case 6: return 1000.0;                    // metres
        case 7: return 1.0e6;                     // kilometres
        case 8: return 25.4e-6;                   // microinches
        case 9: return 25.4e-3;                   // mils
        case 10: return 914.4;                    // yards
        case 11: return 1.0e-7;                   // angstroms
        case 12: return 1.0e-6;                   // nanometres
        case 13: return 1.0e-3;                   // microns
        case 14: return 100.0;                    // decimetres
        case 15: return 1.0e4;                    // decametres
        case 16: return 1.0e5;                    // hectometres
        case 21: return 1200.0 / 3937.0 * 1000.0; // US survey feet
        default: return 1.0;                      // unitless, millimetres and the astronomical ones
        }
    }

    // Gives false only when a code that has a slot carries a value that cannot be read as a
    // number, which ends the whole read.
    bool Accumulate(int code, std::string_view value) {
        if (code == 2) {
            if (cur_.name.empty()) cur_.name = std::string(TrimLeft(value));
            return true;
        }
        const int slot = SlotOf(code);
        if (slot < 0) return true;
        double d;
        if (!ParseDouble(value, d)) {
            long long i;
            if (!(code >= 60 && code < 100 && ParseInt(value, i))) return false;
            d = static_cast<double>(i);
        }
        // Keeps the first value of a code; repeated values matter only for the vectors filled
        // below.
        if (!cur_.Has(slot)) {
            cur_.v[slot] = d;
            cur_.has |= uint64_t{1} << slot;
        }
        // Only polylines and splines repeat their point codes; the others keep the first.
        if (cur_.kind != Kind::LwPolyline && cur_.kind != Kind::Spline) return true;
        switch (code) {
        case 10:
            cur_.x.push_back(d);
            // Each vertex starts with bulge 0, which keeps bulges aligned with x even though
            // straight segments may omit code 42. Two vertices with 42 = 1 after the second give
            // the bulges 0 and 1.
            if (cur_.kind == Kind::LwPolyline) cur_.bulges.push_back(0.0);
            break;
        case 20: cur_.y.push_back(d); break;
        case 30: cur_.z.push_back(d); break;
        case 11: cur_.fx.push_back(d); break;
        case 21: cur_.fy.push_back(d); break;
        case 31: cur_.fz.push_back(d); break;
        // On an LWPOLYLINE codes 40 and 41 land in these vectors too, but its drawing does not
        // read them.
        case 40: cur_.knots.push_back(d); break;
        case 41: cur_.weights.push_back(d); break;
        case 42:
            // The bulge belongs to the vertex whose code 10 came last; one that arrives before any
            // vertex is ignored.
            if (cur_.kind == Kind::LwPolyline && !cur_.bulges.empty()) cur_.bulges.back() = d;
            break;
        default: break;
        }
        return true;
    }

    // Called at every group 0: completes the entity read so far.
    bool FinishEntity(Section section) {
        if (!inEntity_) return true;
        // Cleared at once so that a later call without a new entity, such as at ENDSEC followed by
        // SECTION, does not complete the same one twice.
        inEntity_ = false;
        Entity& e = cur_;
        if (e.kind == Kind::Block) {
            if (section == Section::Blocks) {
                auto def = std::make_unique<BlockDef>();
                def->Base = {e.Get(S10, 0.0), e.Get(S20, 0.0), e.Get(S30, 0.0)};
                // The definition lives on the heap, so this pointer stays valid when the map
                // rehashes or takes ownership below. A second block of the same name replaces the
                // first.
                currentBlock_ = def.get();
                blocks_[UpperKey(e.name)] = std::move(def);
            }
            return true;
        }
        if (e.kind == Kind::EndBlock) {
            // A polyline without its SEQEND is still stored, and this must happen before
            // currentBlock_ is cleared or Dispatch would have no block to put it in.
            if (polyOpen_) Dispatch(poly_, section);
            polyOpen_ = false;
            currentBlock_ = nullptr;
            return true;
        }
        // The vertices of a POLYLINE follow as entities of their own and are gathered in poly_
        // until something else arrives.
        if (polyOpen_) {
            if (e.kind == Kind::Vertex) {
                poly_.x.push_back(e.Get(S10, 0.0));
                poly_.y.push_back(e.Get(S20, 0.0));
                poly_.z.push_back(e.Get(S30, 0.0));
                poly_.bulges.push_back(e.Get(S42, 0.0));
                poly_.vertexFlags.push_back(e.Int(S70, 0));
                return true;
            }
            // Any entity other than a VERTEX ends the polyline. SEQEND is then used up, while
            // another entity goes on to be handled itself.
            polyOpen_ = false;
            Dispatch(poly_, section);
            if (failure_) return false;
            if (e.kind == Kind::SeqEnd) return true;
        }
        if (e.kind == Kind::Polyline) {
            // The swap takes over flags, elevation and extrusion without copying. From here e
            // names the old content of poly_, so it must not be used any more.
            std::swap(poly_, cur_);
            // The POLYLINE's own point only carries its elevation.
            poly_.x.clear(), poly_.y.clear(), poly_.z.clear(), poly_.bulges.clear();
            polyOpen_ = true;
            return true;
        }
        if (e.kind == Kind::Other || e.kind == Kind::Vertex || e.kind == Kind::SeqEnd) return true;
        Dispatch(e, section);
        return failure_ == 0;
    }

    void Dispatch(const Entity& e, Section section) {
        if (section == Section::Entities) {
            // Tested only for entities of the drawing itself; those stored in a block are kept
            // whatever this flag says.
            if (e.Int(S67, 0) == 1) return;  // paper space
            // The unit scale is the outermost map, so block content receives it through the map of
            // its insert and must not be scaled again.
            Emit(e, Affine::Scale(unitScale_, unitScale_, unitScale_), 0);
        } else if (section == Section::Blocks && currentBlock_) {
            // Stored as a copy, because cur_ and poly_ are reused for later entities.
            currentBlock_->Entities.push_back(e);
        }
    }

    void Emit(const Entity& e, const Affine& m, int depth) {
        if (failure_) return;
        // Counts inserts and every repeated drawing of a block's entities, so nested arrays of
        // inserts cannot run on without bound.
        if (++visits_ > MaxEntityVisits) {
            failure_ = ReadTooLarge;
            return;
        }
        switch (e.kind) {
        case Kind::Line: EmitLine(e, m); break;
        case Kind::Arc:
        case Kind::Circle: EmitArc(e, m); break;
        case Kind::Ellipse: EmitEllipse(e, m); break;
        case Kind::LwPolyline: EmitLwPolyline(e, m); break;
        case Kind::Polyline: EmitPolyline(e, m); break;
        case Kind::Spline: EmitSpline(e, m); break;
        case Kind::Insert: EmitInsert(e, m, depth); break;
        default: break;
        }
        // Checked after each entity, so an overflow ends block expansion early instead of after
        // all copies.
        if (pieces_.Overflowed()) failure_ = ReadTooLarge;
    }

    void EmitLine(const Entity& e, const Affine& m) {
        pieces_.StartPolyline();
        // The end points of a LINE are world coordinates already, so no object coordinate system
        // is applied.
        pieces_.Add(m.Apply(e.Get(S10, 0.0), e.Get(S20, 0.0), e.Get(S30, 0.0)));
        pieces_.Add(m.Apply(e.Get(S11, 0.0), e.Get(S21, 0.0), e.Get(S31, 0.0)));
    }

    static bool WithOcs(const Entity& e, const Affine& m, Affine& out) {
        Affine ocs;
        if (!OcsMatrix(e.Extrusion(), ocs)) return false;
        // The object coordinate system stands on the right, so it is applied to the coordinates
        // before the parent map.
        out = m * ocs;
        return true;
    }

    void EmitArc(const Entity& e, const Affine& parent) {
        Affine m;
        if (!WithOcs(e, parent, m)) return;
        const double r = e.Get(S40, 0.0);
        if (!(r > 0.0)) return;
        double t0 = 0.0, sweep = 2.0 * Pi;
        if (e.kind == Kind::Arc) {
            const double a0 = e.Get(S50, 0.0), a1 = e.Get(S51, 360.0);
            // Brings the sweep into the range above 0 up to 360 degrees. From 350 to 10 the
            // remainder is -340, which becomes 20; equal angles give 0 and so a full turn.
            double degrees = std::fmod(a1 - a0, 360.0);
            if (degrees <= 1e-12) degrees += 360.0;
            t0 = a0 * Pi / 180.0;
            sweep = degrees * Pi / 180.0;
        }
        const double z = e.Get(S30, 0.0);
        const Point2 c = m.Apply(e.Get(S10, 0.0), e.Get(S20, 0.0), z);
        pieces_.StartPolyline();
        // The map is applied to the centre and to both radius vectors, so a circle under unequal
        // scales becomes the right ellipse and a mirrored one runs the other way round. The
        // tolerance then holds for the drawn size.
        AppendConic(pieces_, c, m.ApplyVector(r, 0, 0), m.ApplyVector(0, r, 0), t0, sweep, CurveTolerance, true);
        if (e.kind == Kind::Circle) CloseLast();
    }

    void CloseLast() {
        // Rounding can leave the end of a full turn slightly off its start; copying the first
        // point closes it exactly. The test covers a curve that added no points.
        if (!pieces_.Starts.empty() && pieces_.Points.size() > pieces_.Starts.back())
            pieces_.Points.back() = pieces_.Points[pieces_.Starts.back()];
    }

    void EmitEllipse(const Entity& e, const Affine& m) {
        // The centre and major axis of an ELLIPSE are world coordinates, so the extrusion serves
        // only to find the minor axis and no object coordinate system is applied.
        const Vec3 major{e.Get(S11, 1.0), e.Get(S21, 0.0), e.Get(S31, 0.0)};
        Vec3 n = e.Extrusion();
        const double nl = std::sqrt(n.X * n.X + n.Y * n.Y + n.Z * n.Z);
        const double ratio = e.Get(S40, 1.0);
        if (!(nl > 1e-12) || !(ratio > 0.0)) return;
        n = {n.X / nl, n.Y / nl, n.Z / nl};
        // The minor axis is the normal cross the major axis, times the ratio: a major axis of (10,
        // 0, 0) with ratio 0.5 and normal (0, 0, 1) gives (0, 5, 0).
        const Vec3 minor{ratio * (n.Y * major.Z - n.Z * major.Y), ratio * (n.Z * major.X - n.X * major.Z),
                         ratio * (n.X * major.Y - n.Y * major.X)};
        double t0 = e.Get(S41, 0.0), t1 = e.Get(S42, 2.0 * Pi);
        double sweep = std::fmod(t1 - t0, 2.0 * Pi);
        if (sweep <= 1e-12) sweep += 2.0 * Pi;
        // Files may write the end parameter rounded. An end of 6.283185307 is about 2e-10 short of
        // a full turn and still counts as closed.
        const bool full = std::fabs(sweep - 2.0 * Pi) < 1e-9;
        pieces_.StartPolyline();
        AppendConic(pieces_, m.Apply(e.Get(S10, 0.0), e.Get(S20, 0.0), e.Get(S30, 0.0)),
                    m.ApplyVector(major.X, major.Y, major.Z), m.ApplyVector(minor.X, minor.Y, minor.Z), t0, sweep,
                    CurveTolerance, true);
        if (full) CloseLast();
    }

    // Vertices in the OCS with bulges; closed adds the segment back to the first.
    void EmitBulgedVertices(const std::vector<double>& xs, const std::vector<double>& ys, const std::vector<double>& bs,
                            double z, bool closed, const Affine& m, const std::vector<int>* skipFlags) {
        // Holds the numbers of the vertices kept, so each one still finds its own bulge after
        // others are skipped. The vector is a member only to reuse its memory.
        std::vector<size_t>& idx = scratchIndex_;
        idx.clear();
        for (size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
            if (skipFlags && i < skipFlags->size() && ((*skipFlags)[i] & 16)) continue;  // spline frame point
            idx.push_back(i);
        }
        if (idx.size() < 2 && !(idx.size() == 1 && closed)) return;
        pieces_.StartPolyline();
        const double tol = CurveTolerance;
        auto at = [&](size_t k) { return m.Apply(xs[idx[k]], ys[idx[k]], z); };
        pieces_.Add(at(0));
        // A closed outline has one segment more: 4 vertices give 4 segments instead of 3, the last
        // one wrapping round to vertex 0.
        const size_t segments = closed ? idx.size() : idx.size() - 1;
        for (size_t s = 0; s < segments; ++s) {
            const size_t a = s, b = (s + 1) % idx.size();
            const double bulge = idx[a] < bs.size() ? bs[idx[a]] : 0.0;
            // The arc is worked out in the untransformed plane, where it is still part of a
            // circle; under unequal scales the mapped arc would no longer be one.
            const Point2 pa{xs[idx[a]], ys[idx[a]]}, pb{xs[idx[b]], ys[idx[b]]};
            Point2 c;
            double r, a0, sweep;
            // The closing segment reuses the stored first point, so both ends of the outline are
            // identical.
            const Point2 end = (closed && b == 0) ? pieces_.Points[pieces_.Starts.back()] : at(b);
            if (BulgeArc(pa, pb, bulge, c, r, a0, sweep)) {
                const size_t before = pieces_.Points.size();
                AppendConic(pieces_, m.Apply(c.X, c.Y, z), m.ApplyVector(r, 0, 0), m.ApplyVector(0, r, 0), a0, sweep,
                            tol, false);
                // Replaces the computed arc end, so rounding does not separate it from the vertex
                // where the next segment starts.
                if (pieces_.Points.size() > before) pieces_.Points.back() = end;  // the exact vertex
            } else {
                pieces_.Add(end);
            }
        }
    }

    void EmitLwPolyline(const Entity& e, const Affine& parent) {
        Affine m;
        if (!WithOcs(e, parent, m)) return;
        EmitBulgedVertices(e.x, e.y, e.bulges, e.Get(S38, 0.0), (e.Int(S70, 0) & 1) != 0, m, nullptr);
    }

    void EmitPolyline(const Entity& e, const Affine& parent) {
        const int flags = e.Int(S70, 0);
        if (flags & (16 | 64)) return;  // polygon and polyface meshes are surfaces, not outlines
        const bool closed = (flags & 1) != 0;
        if (flags & 8) {  // 3D polyline: world coordinates, straight segments
            // A piece left here with fewer than two points does no harm, as ChainPolylines drops
            // it.
            pieces_.StartPolyline();
            for (size_t i = 0; i < e.x.size(); ++i) {
                if (i < e.vertexFlags.size() && (e.vertexFlags[i] & 16)) continue;
                pieces_.Add(parent.Apply(e.x[i], e.y[i], i < e.z.size() ? e.z[i] : 0.0));
            }
            if (closed && pieces_.Points.size() - pieces_.Starts.back() >= 2)
                pieces_.Add(pieces_.Points[pieces_.Starts.back()]);
            return;
        }
        Affine m;
        if (!WithOcs(e, parent, m)) return;
        EmitBulgedVertices(e.x, e.y, e.bulges, e.Get(S30, 0.0), closed, m, &e.vertexFlags);
    }

    void EmitSpline(const Entity& e, const Affine& m) {
        const int degree = e.Int(S71, 3);
        const size_t n = std::min({e.x.size(), e.y.size()});
        std::vector<Point2> control;
        // Control points take precedence. The fit points are used only when the degree is out of
        // range or there are fewer than degree + 1 control points, so a cubic needs at least 4.
        if (degree >= 1 && degree <= 31 && n >= static_cast<size_t>(degree) + 1) {
            control.reserve(n);
            // Mapping the control points maps the whole curve, because weights and knots do not
            // change under an affine map. The curve tolerance therefore applies to the final size.
            for (size_t i = 0; i < n; ++i) control.push_back(m.Apply(e.x[i], e.y[i], i < e.z.size() ? e.z[i] : 0.0));
            std::vector<double> knots = e.knots;
            const size_t p = static_cast<size_t>(degree);
            if (knots.size() != n + p + 1) {
                // No usable knot vector: clamped and uniform.
                knots.assign(n + p + 1, 0.0);
                for (size_t k = 0; k < knots.size(); ++k)
                    knots[k] = k <= p ? 0.0 : (k >= n ? 1.0 : static_cast<double>(k - p) / static_cast<double>(n - p));
            }
            std::vector<double> weights = e.weights;
            // A missing or incomplete list of weights is replaced as a whole by ones, which gives
            // an ordinary B-spline.
            if (weights.size() != n) weights.assign(n, 1.0);
            const size_t before = pieces_.Points.size();
            pieces_.StartPolyline();
            if (!AppendNurbs(pieces_, degree, control, weights, knots, CurveTolerance, true) &&
                !pieces_.Overflowed()) {
                // Takes the piece back completely: its points and its entry in Starts have to go
                // together, or the later pieces would be delimited wrongly. On an overflow it is
                // left alone, since Emit then ends the read.
                pieces_.Points.resize(before);
                pieces_.Starts.pop_back();
            }
            return;
        }
        const size_t nf = std::min(e.fx.size(), e.fy.size());
        if (nf < 2) return;
        std::vector<Point2> fit;
        fit.reserve(nf);
        for (size_t i = 0; i < nf; ++i) fit.push_back(m.Apply(e.fx[i], e.fy[i], i < e.fz.size() ? e.fz[i] : 0.0));
        // An absent tangent is passed as a zero vector.
        const Point2 ts = e.Has(S12) ? m.ApplyVector(e.Get(S12, 0), e.Get(S22, 0), e.Get(S32, 0)) : Point2{};
        const Point2 te = e.Has(S13) ? m.ApplyVector(e.Get(S13, 0), e.Get(S23, 0), e.Get(S33, 0)) : Point2{};
        pieces_.StartPolyline();
        AppendFitSpline(pieces_, fit, ts, te, CurveTolerance, true);
    }

    // Draws the referenced block once for each cell of the insert's array. Block children come
    // back here through Emit with depth + 1, each under the accumulated map.
    void EmitInsert(const Entity& e, const Affine& parent, int depth) {
        auto found = blocks_.find(UpperKey(e.name));
        if (found == blocks_.end()) {
            // Blocks defined after the drawing that uses them are drawn at the end.
            if (depth == 0 && !expandingDeferred_) deferred_.emplace_back(e, parent);
            return;
        }
        BlockDef& block = *found->second;
        // Expanding catches cycles, including those through other blocks; the depth limit ends
        // long chains that contain no cycle.
        if (block.Expanding || depth >= MaxInsertDepth) return;  // a block that contains itself
        Affine ocs;
        if (!OcsMatrix(e.Extrusion(), ocs)) return;
        const double sx = e.Get(S41, 1.0), sy = e.Get(S42, 1.0), sz = e.Get(S43, 1.0);
        const double rotation = e.Get(S50, 0.0) * Pi / 180.0;
        // Counts of zero or below mean a single copy. The product is formed in long long because
        // two int counts could overflow int.
        const long long cols = std::max(1, e.Int(S70, 1)), rows = std::max(1, e.Int(S71, 1));
        const double dx = e.Get(S44, 0.0), dy = e.Get(S45, 0.0);
        // Needed beside the visit count: copies of an empty block visit no entity, so that count
        // alone would not bound the loops.
        if (cols * rows > static_cast<long long>(MaxEntityVisits)) {
            failure_ = ReadTooLarge;
            return;
        }
        // Read from right to left, a child is moved by the base point, scaled, shifted to its
        // array cell, rotated, moved to the insertion point, and then taken through the object
        // system and the parent map. Array spacing is therefore rotated but not scaled: with dx =
        // 10 and sx = 2 the columns still start 10 apart.
        const Affine place = parent * ocs * Affine::Translate(e.Get(S10, 0.0), e.Get(S20, 0.0), e.Get(S30, 0.0)) *
                             Affine::RotateZ(rotation);
        const Affine local = Affine::Scale(sx, sy, sz) * Affine::Translate(-block.Base.X, -block.Base.Y, -block.Base.Z);
        block.Expanding = true;
        for (long long r = 0; r < rows && !failure_; ++r)
            for (long long c = 0; c < cols && !failure_; ++c) {
                const Affine m = place * Affine::Translate(static_cast<double>(c) * dx, static_cast<double>(r) * dy, 0) *
                                 local;
                for (const Entity& child : block.Entities) {
                    Emit(child, m, depth + 1);
                    if (failure_) break;
                }
            }
        // The loops are left by break or by their condition, never by return, so this line is
        // reached even after a failure.
        block.Expanding = false;
    }

    // cur_ is the entity being read; poly_ is the POLYLINE still collecting vertices while
    // polyOpen_ is true.
    Entity cur_, poly_;
    bool inEntity_ = false, polyOpen_ = false;
    bool expandingDeferred_ = false;
    double unitScale_ = 1.0;
    // Does not own the block, which belongs to blocks_; null outside a block definition.
    BlockDef* currentBlock_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<BlockDef>> blocks_;
    // Each entry holds copies of the insert and its map, since cur_ has long been overwritten when
    // they are drawn.
    std::vector<std::pair<Entity, Affine>> deferred_;
    std::vector<size_t> scratchIndex_;
    PolylineSet pieces_;
    size_t visits_ = 0;
    int32_t failure_ = 0;
    int64_t stoppedAt_ = 0;
    bool cutShort_ = false;
};

} // namespace

int32_t ReadDxf(std::string_view bytes, std::vector<ExchangePoint>& points, ReadDetails* details) {
    points.clear();
    auto reader = std::make_unique<DxfReader>();
    const int32_t result = reader->Read(bytes, points);
    if (IsReadFailure(result)) points.clear();
    // Stays 0 unless parsing stopped at a broken pair, an unreadable number or the end of a
    // cut-short file.
    if (details) details->Line = reader->StoppedAt();
    return result;
}

} // namespace plz
