// HP-GL plotter files: pen moves (IN, SP, PU, PD, PA, PR), the user scaling
// of IP and SC, arcs and circles (AA, AR, CI), rectangles (EA, ER, RA, RR)
// and the packed coordinates of PE.
// Plotter units are 40 to the millimetre; every pen-down run is a polyline.
// Labels, line types and device-control escapes are passed over.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

#include "library/Polylines.h"
#include "library/ProfileFiles.h"

namespace plz {
namespace {

constexpr double Pi = std::numbers::pi;
constexpr double UnitsPerMm = 40.0;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

class PltReader {
public:
    // Walks the bytes with one index: escapes and commands with free-form data are consumed by
    // their own branches, and the rest is cut into two letters plus parameters for Params and then
    // Command. A byte that starts neither is stepped over.
    int32_t Read(std::string_view bytes, std::vector<ExchangePoint>& out) {
        size_t odd = 0;
        for (unsigned char c : bytes)
            if (c < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != 0x1B && c != 0x03 && c != '\f') ++odd;
        // More than one byte in a hundred must be an odd control byte: in 1000 bytes, 10 still
        // pass and 11 are refused. Bytes from 0x80 up are not counted, since PE data uses them.
        if (odd * 100 > bytes.size()) return ReadBadFormat;  // a binary file, not plotter text
        Reset();
        size_t i = 0;
        while (i < bytes.size()) {
            const char c = bytes[i];
            if (c == 0x1B) {
                i = SkipEscape(bytes, i);
                continue;
            }
            if (!IsLetter(c) || i + 1 >= bytes.size() || !IsLetter(bytes[i + 1])) {
                ++i;
                continue;
            }
            const char a = Upper(c), b = Upper(bytes[i + 1]);
            i += 2;
            // The text must be skipped as a whole, or its letters would run as commands. Without a
            // terminator the rest of the input is taken as text.
            if ((a == 'L' && b == 'B') || (a == 'B' && b == 'L') || (a == 'W' && b == 'D')) {
                const size_t stop = bytes.find(terminator_, i);
                i = stop == std::string_view::npos ? bytes.size() : stop + 1;
                continue;
            }
            // The byte right after DT becomes the terminator for later labels, whatever it is; a
            // bare DT restores the default.
            if (a == 'D' && b == 'T') {
                if (i < bytes.size() && bytes[i] != ';') terminator_ = bytes[i++];
                else terminator_ = '\x03';
                continue;
            }
            // The symbol is a single character and may be a letter, so it is consumed here before
            // it can pair up as a command.
            if (a == 'S' && b == 'M') {
                if (i < bytes.size() && bytes[i] != ';') ++i;
                continue;
            }
            if (a == 'P' && b == 'E') {
                i = PolylineEncoded(bytes, i);
                if (set_.Overflowed()) return ReadTooLarge;
                continue;
            }
            const size_t start = i;
            // Quoted text is jumped over so that letters or semicolons inside it do not end the
            // parameters.
            while (i < bytes.size() && !IsLetter(bytes[i]) && bytes[i] != ';' && bytes[i] != 0x1B) {
                if (bytes[i] == '"') {
                    const size_t q = bytes.find('"', i + 1);
                    i = q == std::string_view::npos ? bytes.size() : q + 1;
                } else {
                    ++i;
                }
            }
            Params(bytes.substr(start, i - start));
            Command(a, b);
            if (set_.Overflowed()) return ReadTooLarge;
        }
        EndRun();
        return ToExchangePoints(set_, out);
    }

private:
    // Returns the index after the sequence. It can be one past the end of the input when the
    // closing letter is absent, so callers must compare with < and not with !=.
    static size_t SkipEscape(std::string_view bytes, size_t i) {
        ++i;  // ESC
        if (i >= bytes.size()) return i;
        const char c = bytes[i++];
        if (c == '.') {  // device control: ESC . letter [parameters :]
            if (i >= bytes.size()) return i;
            const char k = bytes[i++];
            if (k == '@' || k == 'H' || k == 'I' || k == 'M' || k == 'N' || k == 'T') {
                const size_t stop = bytes.find(':', i);
                return stop == std::string_view::npos ? bytes.size() : stop + 1;
            }
            return i;
        }
        if (c == '%') {  // PCL mode switch: ESC % [-] digits letter
            while (i < bytes.size() && !IsLetter(bytes[i])) ++i;
            return i + 1;
        }
        if (c == '&' || c == '*' || c == '(' || c == ')') {  // PCL parameterised: up to an upper-case letter
            while (i < bytes.size() && !(bytes[i] >= '@' && bytes[i] <= 'Z')) ++i;
            return i + 1;
        }
        return i;
    }

    // PE: coordinates packed as base-64 (base-32 in 7-bit mode) digits, least
    // significant first, the last digit marked, the sign in the lowest bit;
    // relative moves with the pen down unless a flag says otherwise.
    size_t PolylineEncoded(std::string_view bytes, size_t i) {
        // The 7-bit mode and the fraction hold until the command ends, while the pen-up and
        // absolute flags apply to the next coordinate pair only.
        bool sevenBit = false, penUpNext = false, absoluteNext = false;
        // Files that went through a text editor carry the high digits as UTF-8
        // pairs. Bytes 128 to 190 are no digit; where they occur, pairs are decoded.
        bool utf8 = false;
        for (size_t k = i; k < bytes.size() && bytes[k] != ';' && !utf8; ++k) {
            const unsigned char b = static_cast<unsigned char>(bytes[k]);
            utf8 = b >= 0x80 && b <= 0xBE;
        }
        int fraction = 0;
        // Reads one number at i and advances past its digits; ok stays false if a byte is no digit
        // or the input ends first. In 8-bit mode 100 is stored as 200 = 8 + 3 * 64, the bytes 71
        // and 194: 71 - 63 = 8, then 194 - 191 = 3 with the end mark. An odd total is negative, so
        // 72 and 194 give -100.
        auto number = [&](bool& ok) -> double {
            ok = false;
            double value = 0.0, scale = 1.0;
            while (i < bytes.size()) {
                int c = static_cast<unsigned char>(bytes[i]);
                size_t width = 1;
                // The pair C3 89 becomes (3 << 6) | 9 = 201, a last digit of value 10, hence the
                // number 5.
                if (utf8 && (c == 0xC2 || c == 0xC3) && i + 1 < bytes.size() &&
                    (static_cast<unsigned char>(bytes[i + 1]) & 0xC0) == 0x80) {
                    c = ((c & 0x1F) << 6) | (static_cast<unsigned char>(bytes[i + 1]) & 0x3F);
                    width = 2;
                }
                const int base = sevenBit ? 32 : 64;
                const bool digit = sevenBit ? (c >= 63 && c <= 126) : ((c >= 63 && c <= 126) || (c >= 191 && c <= 254));
                if (!digit) return 0.0;
                i += width;
                const bool last = sevenBit ? c >= 95 : c >= 191;
                const int d = sevenBit ? (last ? c - 95 : c - 63) : (last ? c - 191 : c - 63);
                value += d * scale;
                scale *= base;
                if (last) {
                    ok = true;
                    const double magnitude = std::floor(value / 2.0);
                    return std::fmod(value, 2.0) != 0.0 ? -magnitude : magnitude;
                }
                // Stops a number that has no end mark after ten base-64 or twelve base-32 digits.
                if (scale > 1e18) return 0.0;
            }
            return 0.0;
        };
        const bool penBefore = penDown_;
        while (i < bytes.size() && bytes[i] != ';') {
            const char c = bytes[i];
            bool ok = false;
            if (c == ':') {
                ++i;
                number(ok);  // pen number
                EndRun();
            } else if (c == '<') {
                ++i;
                penUpNext = true;
            } else if (c == '>') {
                ++i;
                const double f = number(ok);
                // The count of binary places: with 3, a stored 20 becomes 20 / 8 = 2.5 in the code
                // below. Values out of range fall back to whole units.
                fraction = ok && f >= 0 && f <= 26 ? static_cast<int>(f) : 0;
            } else if (c == '=') {
                ++i;
                absoluteNext = true;
            } else if (c == '7') {
                ++i;
                sevenBit = true;
            } else if (static_cast<unsigned char>(c) >= 63) {
                const double x = number(ok);
                if (!ok) break;
                const double y = number(ok);
                if (!ok) break;
                const double unit = std::ldexp(1.0, -fraction);
                const double tx = absoluteNext ? x * unit : x_ + x * unit;
                const double ty = absoluteNext ? y * unit : y_ + y * unit;
                // The run must end before the move, so that the next drawn pair starts a new
                // polyline from the new position.
                if (penUpNext) EndRun();
                penDown_ = !penUpNext;
                LineTo(tx, ty);
                penUpNext = absoluteNext = false;
            } else {
                ++i;  // line breaks and other bytes inside the data
            }
        }
        EndRun();
        // The pen state from before PE is put back, but the position stays where the data ended.
        penDown_ = penBefore;
        return i < bytes.size() ? i + 1 : i;
    }

    void Params(std::string_view text) {
        params_.clear();
        size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            // A sign starts a new number even without a separator, so "10-5" gives 10 and -5.
            // from_chars rejects a leading plus, which is why it is removed below.
            if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')) {
                size_t j = i + 1;
                while (j < text.size() && (text[j] == '.' || (text[j] >= '0' && text[j] <= '9'))) ++j;
                std::string_view token = text.substr(i, j - i);
                if (!token.empty() && token.front() == '+') token.remove_prefix(1);
                double v;
                const auto r = std::from_chars(token.data(), token.data() + token.size(), v);
                if (r.ec == std::errc() && std::isfinite(v)) params_.push_back(v);
                i = j;
            } else {
                ++i;
            }
        }
    }

    // The polylines gathered so far stay in set_; only the plotter's state goes back to its
    // defaults. The scaling factors can keep old values because scaled_ is false.
    void Reset() {
        EndRun();
        penDown_ = false;
        absolute_ = true;
        x_ = y_ = 0.0;
        scaled_ = false;
        scale_.clear();
        p1x_ = 250, p1y_ = 596, p2x_ = 10250, p2y_ = 7796;
        terminator_ = '\x03';
    }

    // User units to plotter units.
    double Px(double x) const { return scaled_ ? p1x_ + (x - ux_) * sx_ : x; }
    double Py(double y) const { return scaled_ ? p1y_ + (y - uy_) * sy_ : y; }
    // With the default P1 and P2 and SC 0,100,0,100, the x factor is 10000 / 100 = 100, so x = 50
    // becomes 250 + 5000 = 5250 units, or 131.25 mm.
    Point2 Mm(double x, double y) const { return {Px(x) / UnitsPerMm, Py(y) / UnitsPerMm}; }

    void EndRun() {
        if (running_) set_.DropIfDegenerate();
        running_ = false;
    }
    // A polyline is opened by the first drawn move and not by lowering the pen, so PD without
    // movement leaves nothing behind. The old position is its first point, hence x_ and y_ change
    // last.
    void LineTo(double x, double y) {
        if (penDown_) {
            if (!running_) {
                set_.StartPolyline();
                set_.Add(Mm(x_, y_));
                running_ = true;
            }
            set_.Add(Mm(x, y));
        }
        x_ = x;
        y_ = y;
    }

    // Relative pairs add up, since LineTo updates the position in between. A single leftover value
    // is ignored.
    void Moves(bool relative) {
        for (size_t k = 0; k + 1 < params_.size(); k += 2) {
            if (relative) LineTo(x_ + params_[k], y_ + params_[k + 1]);
            else LineTo(params_[k], params_[k + 1]);
        }
    }

    // An arc in user units from the current point around (cx, cy), drawn when
    // the pen is down (or always, for a circle), flattened in millimetres.
    void Arc(double cx, double cy, double degrees, bool alwaysDraw) {
        const double r = std::hypot(x_ - cx, y_ - cy);
        const double a0 = std::atan2(y_ - cy, x_ - cx);
        const double sweep = degrees * Pi / 180.0;
        const Point2 c = Mm(cx, cy);
        // The two axes can have different or negative factors, so a circle in user units may come
        // out as an ellipse or mirrored; that is why AppendConic draws it.
        const double fx = (scaled_ ? sx_ : 1.0) / UnitsPerMm, fy = (scaled_ ? sy_ : 1.0) / UnitsPerMm;
        const bool draw = penDown_ || alwaysDraw;
        if (draw && r > 0.0) {
            if (!running_) {
                set_.StartPolyline();
                set_.Add(Mm(x_, y_));
                running_ = true;
            }
            AppendConic(set_, c, {r * fx, 0.0}, {0.0, r * fy}, a0, sweep, CurveTolerance, false);
        }
        x_ = cx + r * std::cos(a0 + sweep);
        y_ = cy + r * std::sin(a0 + sweep);
        // Replaces the last flattened point with the converted position, so that a following line
        // starts exactly where the arc ends.
        if (draw && running_ && !set_.Points.empty()) set_.Points.back() = Mm(x_, y_);
    }

    // Draws the outline as a polyline of its own with the pen forced down, then restores the pen.
    // The last side returns to the start, so the position is unchanged.
    void Rectangle(double x, double y) {
        const double x0 = x_, y0 = y_;
        const bool pen = penDown_;
        EndRun();
        penDown_ = true;
        LineTo(x, y0);
        LineTo(x, y);
        LineTo(x0, y);
        LineTo(x0, y0);
        EndRun();
        penDown_ = pen;
    }

    void Command(char a, char b) {
        const auto& p = params_;
        switch (a * 256 + b) {
        case 'I' * 256 + 'N': Reset(); break;
        case 'S' * 256 + 'P': EndRun(); penDown_ = false; break;
        case 'P' * 256 + 'U': EndRun(); penDown_ = false; Moves(!absolute_); break;
        case 'P' * 256 + 'D': penDown_ = true; Moves(!absolute_); break;
        case 'P' * 256 + 'A': absolute_ = true; Moves(false); break;
        case 'P' * 256 + 'R': absolute_ = false; Moves(true); break;
        case 'I' * 256 + 'P':
            if (p.size() >= 4) p1x_ = p[0], p1y_ = p[1], p2x_ = p[2], p2y_ = p[3];
            else if (p.size() >= 2) {
                const double w = p2x_ - p1x_, h = p2y_ - p1y_;
                p1x_ = p[0], p1y_ = p[1], p2x_ = p[0] + w, p2y_ = p[1] + h;
            } else p1x_ = 250, p1y_ = 596, p2x_ = 10250, p2y_ = 7796;
            Rescale();
            break;
        case 'S' * 256 + 'C':
            // The values are kept, not just the factors, because a later IP must work them out
            // again. SC without parameters switches scaling off.
            scale_ = p;
            Rescale();
            break;
        case 'A' * 256 + 'A':
            if (p.size() >= 3) Arc(p[0], p[1], p[2], false);
            break;
        case 'A' * 256 + 'R':
            if (p.size() >= 3) Arc(x_ + p[0], y_ + p[1], p[2], false);
            break;
        case 'C' * 256 + 'I':
            if (!p.empty() && p[0] != 0.0) {
                const double cx = x_, cy = y_;
                const bool pen = penDown_;
                EndRun();
                // Arc takes its radius from the distance to the current position, so the position
                // is moved to the rightmost point first and returned to the centre afterwards.
                x_ = cx + std::fabs(p[0]);
                Arc(cx, cy, 360.0, true);
                // Copies the first point over the last, so rounding cannot leave the circle open.
                if (running_ && set_.Points.size() > set_.Starts.back())
                    set_.Points.back() = set_.Points[set_.Starts.back()];
                EndRun();
                x_ = cx, y_ = cy;
                penDown_ = pen;
            }
            break;
        case 'E' * 256 + 'A':
        case 'R' * 256 + 'A':
            if (p.size() >= 2) Rectangle(p[0], p[1]);
            break;
        case 'E' * 256 + 'R':
        case 'R' * 256 + 'R':
            if (p.size() >= 2) Rectangle(x_ + p[0], y_ + p[1]);
            break;
        default: break;
        }
    }

    void Rescale() {
        const auto& s = scale_;
        // Cleared first, so that the early returns below leave plain plotter units in force.
        scaled_ = false;
        if (s.size() < 4) return;
        const double type = s.size() >= 5 ? s[4] : 0.0;
        if (type == 2.0) {  // point factor: xmin, xfactor, ymin, yfactor
            ux_ = s[0], sx_ = s[1], uy_ = s[2], sy_ = s[3];
            scaled_ = sx_ != 0.0 && sy_ != 0.0;
            return;
        }
        const double w = s[1] - s[0], h = s[3] - s[2];
        if (w == 0.0 || h == 0.0) return;
        ux_ = s[0], uy_ = s[2];
        sx_ = (p2x_ - p1x_) / w;
        sy_ = (p2y_ - p1y_) / h;
        if (type == 1.0) {  // isotropic, centred by the left and bottom percentages
            // The smaller factor serves both axes and the spare room is shared out. For SC
            // 0,100,0,100,1 and the default frame the factors are 100 and 72, so f is 72 and
            // spareX 10000 - 7200 = 2800; half of it shifts x = 0 to 250 + 1400 = 1650.
            const double f = std::min(std::fabs(sx_), std::fabs(sy_));
            const double left = s.size() >= 6 ? s[5] : 50.0, bottom = s.size() >= 7 ? s[6] : 50.0;
            const double spareX = std::fabs(p2x_ - p1x_) - f * std::fabs(w);
            const double spareY = std::fabs(p2y_ - p1y_) - f * std::fabs(h);
            sx_ = std::copysign(f, sx_);
            sy_ = std::copysign(f, sy_);
            ux_ -= spareX * left / 100.0 / sx_;
            uy_ -= spareY * bottom / 100.0 / sy_;
        }
        scaled_ = true;
    }

    // Holds millimetres, already scaled, whereas x_ and y_ below are in user units and P1 and P2
    // in plotter units.
    PolylineSet set_;
    std::vector<double> params_, scale_;
    // running_ means that the last polyline in set_ is still being extended; EndRun closes it.
    bool penDown_ = false, absolute_ = true, running_ = false, scaled_ = false;
    double x_ = 0, y_ = 0;
    double p1x_ = 250, p1y_ = 596, p2x_ = 10250, p2y_ = 7796;
    double ux_ = 0, uy_ = 0, sx_ = 1, sy_ = 1;
    char terminator_ = '\x03';
};

} // namespace

// A failed read returns no points, even if some had been produced before the failure.
int32_t ReadPlt(std::string_view bytes, std::vector<ExchangePoint>& points) {
    points.clear();
    PltReader reader;
    const int32_t result = reader.Read(bytes, points);
    if (IsReadFailure(result)) points.clear();
    return result;
}

} // namespace plz
