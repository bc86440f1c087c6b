/*
 * Turns a profile file into sequences and installs them as the preview. ReadProfileFile chooses
 * the route by file kind: drawings pass through LireFichier and SplitByTag, cpx, fc and txt files
 * are parsed here from memory, and projects go to ReadProjectPreview. LoadPreview and
 * OpenProfileFile then move the profiles into the state and call FinishPreview, which simplifies
 * them and makes the screen copy. Scaling, placing, mirroring and simplifying all work from a
 * sequence's stored bounds, so these must be current before each such step.
 */
#include "library/ProfileLoading.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Paths.h"
#include "library/ProfileFiles.h"
#include "library/ProjectFile.h"
#include "settings/IniFile.h"

namespace plz {
namespace {

ProfilesRead Failure(std::string detail, int32_t reason = ReadBadFormat, int64_t line = 0) {
    ProfilesRead r;
    r.Message = Msg::ReadFailed;
    r.Detail = std::move(detail);
    r.Reason = reason;
    r.Line = line;
    return r;
}

Sequence FromPoints(const std::vector<SequencePoint>& points) {
    Sequence s;
    s.Points = points;
    if (!s.Points.empty()) RecomputeBounds(s);
    return s;
}

// Compares exactly, and only when two points are left. A longer sequence keeps its repeated
// points, among them the closing point that equals the first.
void KeepOneOfTwoIdentical(Sequence& s) {
    if (s.Points.size() == 2 && s.Points[0].X == s.Points[1].X && s.Points[0].Y == s.Points[1].Y) {
        s.Points.resize(1);
        RecomputeBounds(s);
    }
}

// A carriage return is dropped at the end only, where it remains when CRLF text is split at '\n'.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool Finite(const SequencePoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

} // namespace

ProfileFileKind ProfileFileKindOf(std::string_view path) {
    const ProfileFileType* type = ProfileFileTypeOf(path);
    return type ? type->Kind : ProfileFileKind::Unrecognised;
}

// The tolerance is a fraction of the larger dimension: a profile 100 wide and 12 high with a
// divisor of 1000 gets 0.1. Width and Height must be up to date and the divisor must not be zero.
float SimplifyProfile(Sequence& s, float divisor) {
    if (s.Points.empty()) return 0.0f;
    const float tol = std::max(s.Width, s.Height) / divisor;
    std::vector<ExchangePoint> buffer(s.Points.size());
    for (size_t k = 0; k < s.Points.size(); ++k) {
        buffer[k].X = s.Points[k].X;
        buffer[k].Y = s.Points[k].Y;
    }
    // SimplifySequence works in place and returns how many points it kept; those are read back
    // from the front of the buffer.
    const int32_t kept = SimplifySequence(buffer, tol);
    // Every point is replaced by a default one before X and Y are copied back, so other fields of
    // SequencePoint do not survive simplification.
    s.Points.assign(static_cast<size_t>(kept), SequencePoint{});
    for (size_t k = 0; k < s.Points.size(); ++k) {
        s.Points[k].X = buffer[k].X;
        s.Points[k].Y = buffer[k].Y;
    }
    RecomputeBounds(s);
    return tol;
}

std::vector<Sequence> SplitByTag(const std::vector<ExchangePoint>& points, float divisor) {
    std::vector<Sequence> profiles;
    if (points.empty()) return profiles;
    auto sameTag = [](const ExchangePoint& a, const ExchangePoint& b) {
        return a.Tag[0] == b.Tag[0] && a.Tag[1] == b.Tag[1];
    };
    // Only the first and last tags decide whether to split at all. Tags A A B B give two profiles,
    // but A B A gives a single one, which is why PolylineTag makes the two ends differ.
    const bool split = !sameTag(points.front(), points.back());
    size_t start = 0;
    // k runs one past the last point so that the final run is closed by the same code as the
    // others. For tags A A B, k = 2 closes points 0 and 1, and k = 3 closes point 2.
    for (size_t k = 1; k <= points.size(); ++k) {
        if (k < points.size() && (!split || sameTag(points[k], points[k - 1]))) continue;
        Sequence s;
        s.Points.resize(k - start);
        for (size_t j = start; j < k; ++j) {
            s.Points[j - start].X = points[j].X;
            s.Points[j - start].Y = points[j].Y;
        }
        // The bounds come first because SimplifyProfile derives its tolerance from them.
        RecomputeBounds(s);
        SimplifyProfile(s, divisor);
        KeepOneOfTwoIdentical(s);
        profiles.push_back(std::move(s));
        start = k;
    }
    return profiles;
}

// Brings the chord to 100 and keeps the proportions by dividing both axes by the width: at width
// 1, the point (0.5, 0.06) becomes (50, 6). The profile is scaled about the origin, not moved to
// it. Fewer than two points are left alone and count as success; a width that is zero or NaN gives
// false.
bool ScaleDatProfile(Sequence& s) {
    if (s.Points.size() < 2) return true;
    if (!(s.Width > 0.0f)) return false;
    const float width = s.Width;
    for (SequencePoint& p : s.Points) {
        p.X = p.X / width * 100.0f;
        p.Y = p.Y / width * 100.0f;
    }
    RecomputeBounds(s);
    return true;
}

// A closed outline, whose ends agree within 0.001 on both axes, is turned so that it starts and
// ends at its leftmost point. Every sequence of two or more points is then reversed, open ones
// included. For A B C A with C leftmost, the ring A B C becomes C A B, closes as C A B C and ends
// up as C B A C.
void CloseAndReverse(Sequence& s) {
    const size_t n = s.Points.size();
    if (n < 2) return;
    const SequencePoint& first = s.Points.front();
    const SequencePoint& last = s.Points.back();
    if (std::fabs(last.X - first.X) < 0.001f && std::fabs(last.Y - first.Y) < 0.001f) {
        size_t leftmost = 0;
        for (size_t k = 1; k < n; ++k)
            if (s.Points[k].X < s.Points[leftmost].X) leftmost = k;
        // The last point is left out of the ring below, so its index would be out of place there;
        // the first point, which lies within the tolerance of it, stands in.
        if (leftmost == n - 1) leftmost = 0;
        std::vector<SequencePoint> ring(s.Points.begin(), s.Points.end() - 1);
        std::vector<SequencePoint> rotated(ring.size());
        // Only X and Y travel round the ring.
        for (size_t k = 0; k < ring.size(); ++k) {
            rotated[k] = ring[k];
            rotated[k].X = ring[(leftmost + k) % ring.size()].X;
            rotated[k].Y = ring[(leftmost + k) % ring.size()].Y;
        }
        // Repeating the first point closes the outline exactly, even where the ends were a little
        // apart in the file.
        rotated.push_back(rotated.front());
        s.Points = std::move(rotated);
    }
    ReversePoints(s);
    RecomputeBounds(s);
}

// Mirrors about the middle of the bounding box: with MinX 10 and MaxX 110, an X of 30 becomes 90.
// The two extremes change places, so the stored bounds stay right without being recomputed.
void MirrorProfileX(Sequence& s) {
    for (SequencePoint& p : s.Points) p.X = s.MaxX + s.MinX - p.X;
}

// Lines up the bottoms and leaves a gap of a tenth of the previous width. With previous reaching
// from 0 to 100, current starts at 110 by either formula: 100 + 10 from the right edge, or 0 + 110
// from the left. Nothing moves when either sequence is empty.
void PlaceBeside(const Sequence& previous, Sequence& current, bool afterRightEdge) {
    if (current.Points.empty() || previous.Points.empty()) return;
    const float dx = afterRightEdge ? previous.MaxX - current.MinX + 0.1f * previous.Width
                                    : previous.MinX - current.MinX + 1.1f * previous.Width;
    const float dy = previous.MinY - current.MinY;
    for (SequencePoint& p : current.Points) {
        p.X += dx;
        p.Y += dy;
    }
    RecomputeBounds(current);
}

// --- the program's own formats ---

ProfilesRead ReadCpx(std::string_view bytes) {
    const IniDocument doc = IniDocument::FromBytes(bytes);
    ProfilesRead result;
    for (const char* section : {"Emplanture", "Saumon"}) {
        // The negated test that follows also refuses NaN. Its upper limit keeps a wild count from
        // reaching reserve.
        const double claimed = ParseNumber(doc.Get(section, "NombrePoints", ""));
        // Every point needs a line of its own: more than the file can hold is a broken count.
        if (!(claimed >= 0.0) || claimed > static_cast<double>(bytes.size()))
            return Failure(std::string("section ") + section + ": impossible point count");
        const int64_t n = RoundHalfEven(claimed);
        std::vector<SequencePoint> points;
        points.reserve(static_cast<size_t>(n));
        // Points are looked up by the keys "1" to "n", so their order in the file does not matter
        // and keys beyond the count are ignored. One missing point fails the whole file.
        for (int64_t k = 1; k <= n; ++k) {
            const auto value = doc.Get(section, std::to_string(k));
            if (!value) return Failure(std::string("section ") + section + ": point " + std::to_string(k) + " missing");
            const size_t colon = value->find(':');
            if (colon == std::string::npos)
                return Failure(std::string("section ") + section + ": point " + std::to_string(k) + " without ':'");
            SequencePoint p;
            p.X = static_cast<float>(ParseNumber(std::string_view(*value).substr(0, colon)));
            p.Y = static_cast<float>(ParseNumber(std::string_view(*value).substr(colon + 1)));
            if (!Finite(p)) return Failure("a coordinate is not a finite number", ReadBadNumber);
            points.push_back(p);
        }
        // A section with a count of 0 is left out, so the result may hold a single profile, and
        // the caller then has no pair to place.
        if (!points.empty()) result.Profiles.push_back(FromPoints(points));
    }
    if (result.Profiles.empty()) return Failure("no points in the file", ReadNothingDrawn);
    return result;
}

// Reads fields such as E3=10.5;2, which adds the point (10.5, 2) to the first profile; a field
// starting with any letter but E goes to the second. Fields of another shape are skipped, whereas
// a coordinate that is not finite fails the file. Points keep the order of the file, whatever
// their numbers.
ProfilesRead ReadFc(std::string_view bytes) {
    std::vector<SequencePoint> first, second;
    size_t pos = 0;
    // At pos equal to the size the field is empty and skipped, and pos then passes the end, which
    // stops the loop.
    while (pos <= bytes.size()) {
        // A comma separates fields even between quotes, because the split is made before the
        // quotes are looked at.
        size_t end = bytes.find_first_of(",\n\r", pos);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view field = bytes.substr(pos, end - pos);
        pos = end + 1;
        while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
        if (field.size() >= 2 && field.front() == '"') {
            const size_t close = field.find('"', 1);
            field = field.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        }
        if (field.empty() || field.substr(0, 11) == "Commentaire") continue;
        const size_t eq = field.find('=');
        // At least one letter and one character of the number must stand before '='.
        if (eq == std::string_view::npos || eq < 2) continue;
        std::string number(field.substr(1, eq - 1));
        if (!IsDecimalNumber(number)) continue;  // the point's number is checked, not used
        const std::string_view coordinates = field.substr(eq + 1);
        const size_t semi = coordinates.find(';');
        if (semi == std::string_view::npos) continue;
        SequencePoint p;
        p.X = static_cast<float>(ParseNumber(coordinates.substr(0, semi)));
        p.Y = static_cast<float>(ParseNumber(coordinates.substr(semi + 1)));
        if (!Finite(p)) return Failure("a coordinate is not a finite number", ReadBadNumber);
        (field.front() == 'E' ? first : second).push_back(p);
    }
    ProfilesRead result;
    if (!first.empty()) result.Profiles.push_back(FromPoints(first));
    if (!second.empty()) result.Profiles.push_back(FromPoints(second));
    if (result.Profiles.empty()) return Failure("no points in the file", ReadNothingDrawn);
    return result;
}

// A line that starts with a sign, a point or a digit is a point written X:Y; any other line, blank
// ones included, ends the current profile. Several such lines in a row add nothing, since close
// ignores an empty profile. A text without points gives a result without profiles, not a failure
// as in ReadCpx and ReadFc.
ProfilesRead ReadTxt(std::string_view bytes) {
    ProfilesRead result;
    std::vector<SequencePoint> current;
    auto close = [&]() {
        if (!current.empty()) result.Profiles.push_back(FromPoints(current));
        current.clear();
    };
    size_t pos = 0, lineNumber = 0;
    while (pos < bytes.size()) {
        size_t nl = bytes.find('\n', pos);
        if (nl == std::string_view::npos) nl = bytes.size();
        const std::string_view line = bytes.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNumber;
        const std::string_view t = Trim(line);
        const char c = t.empty() ? '\0' : t.front();
        const bool pointLine = c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9');
        if (!pointLine) {
            close();
            continue;
        }
        const size_t colon = t.find(':');
        if (colon == std::string_view::npos)
            return Failure("line " + std::to_string(lineNumber) + ": a point without ':'", ReadBadFormat, lineNumber);
        SequencePoint p;
        p.X = static_cast<float>(ParseNumber(t.substr(0, colon)));
        p.Y = static_cast<float>(ParseNumber(t.substr(colon + 1)));
        if (!Finite(p))
            return Failure("line " + std::to_string(lineNumber) + ": not a finite number", ReadBadNumber, lineNumber);
        current.push_back(p);
    }
    close();
    return result;
}

// Gives each sequence that has points as a profile of its own, then one more that joins them all,
// set to the right. A project with two such sequences therefore yields three profiles.
ProfilesRead ReadProjectPreview(const std::string& path) {
    const ProjectReadResult project = ReadProjectFile(path);
    if (!project.Ok) return Failure(project.Detail.empty() ? "not a readable project file" : project.Detail);
    ProfilesRead result;
    Sequence whole;
    for (const Sequence& placed : project.Data.Sequences) {
        if (placed.Points.empty()) continue;
        Sequence s;
        s.Points.resize(placed.Points.size());
        for (size_t k = 0; k < placed.Points.size(); ++k) {
            s.Points[k].X = placed.Points[k].X;
            s.Points[k].Y = placed.Points[k].Y;
        }
        RecomputeBounds(s);
        whole.Points.insert(whole.Points.end(), placed.Points.begin(), placed.Points.end());
        result.Profiles.push_back(std::move(s));
    }
    // An empty project shows nothing rather than a profile without points.
    if (whole.Points.empty()) return result;
    RecomputeBounds(whole);
    // Taken from the joined bounds before anything moves: a project 200 wide has its joined copy
    // shifted by 220, which leaves a gap of 20.
    const float shift = 1.1f * whole.Width;
    for (SequencePoint& p : whole.Points) p.X += shift;
    RecomputeBounds(whole);
    result.Profiles.push_back(std::move(whole));
    return result;
}

ProfilesRead ReadProfileFile(const std::string& path, float divisor) {
    const ProfileFileKind kind = ProfileFileKindOf(path);
    if (kind == ProfileFileKind::Project) return ReadProjectPreview(path);
    if (kind == ProfileFileKind::Unrecognised) return Failure("unrecognised extension", ReadUnknownType);
    if (kind == ProfileFileKind::Drawing) {
        std::vector<ExchangePoint> points;
        std::string remark;
        ReadDetails details;
        const int32_t code = LireFichier(points, path, &remark, &details);
        const bool dat = DrawingFormatOf(path) == DrawingFormat::Dat;
        // A DAT remark is the airfoil's name; the others say what was left out.
        if (dat) remark.clear();
        if (IsReadFailure(code)) {
            std::string detail = ReadResultText(code);
            if (details.Line > 0) detail += " (line " + std::to_string(details.Line) + ")";
            if (!remark.empty()) detail += "; " + remark;
            return Failure(std::move(detail), code, details.Line);
        }
        ProfilesRead result;
        result.Note = std::move(remark);
        // A file cut short is no failure: its profiles are still built below, and Detail tells
        // where the break was.
        if (code == ReadIncomplete) {
            result.Incomplete = true;
            result.Line = details.Line;
            result.Detail = std::string(ReadResultText(code)) + " (line " + std::to_string(details.Line) + ")";
        }
        result.Profiles = SplitByTag(points, divisor);
        for (Sequence& s : result.Profiles) {
            // Scaling must come before CloseAndReverse, whose closing tolerance is absolute. A
            // trailing edge gap of 0.0005 on a unit chord would count as closed, but at a chord of
            // 100 it is 0.05 and stays open.
            if (dat && !ScaleDatProfile(s)) return Failure("an airfoil of zero chord", ReadNothingDrawn);
            CloseAndReverse(s);
        }
        return result;
    }
    const auto bytes = ReadWholeFile(path);
    if (!bytes) return Failure("the file cannot be opened", ReadCannotOpen);
    if (kind == ProfileFileKind::Txt) {
        ProfilesRead result = ReadTxt(*bytes);
        if (!result.Ok()) return result;
        // Each profile is placed beside one that has already moved, so the order matters. Widths
        // of 100, 50 and 20 starting at 0 put the second at 110 and the third at 165.
        for (size_t k = 1; k < result.Profiles.size(); ++k)
            PlaceBeside(result.Profiles[k - 1], result.Profiles[k], true);
        for (Sequence& s : result.Profiles) CloseAndReverse(s);
        return result;
    }
    ProfilesRead result = kind == ProfileFileKind::Cpx ? ReadCpx(*bytes) : ReadFc(*bytes);
    if (!result.Ok()) return result;
    if (result.Profiles.size() == 2) PlaceBeside(result.Profiles[0], result.Profiles[1], false);
    // Each profile is mirrored within its own bounds, so the placing done just before still holds.
    for (Sequence& s : result.Profiles) MirrorProfileX(s);
    return result;
}

// Drawings arrive already simplified by SplitByTag and pass through once more; cpx, fc, txt and
// project profiles are simplified here for the first time. SimplifyTolerance ends up as the value
// of the last sequence that has points.
void FinishPreview(AppState& state) {
    for (Sequence& s : state.PreviewSequences) {
        if (s.Points.empty()) continue;
        RecomputeBounds(s);
        state.SimplifyTolerance = SimplifyProfile(s, state.SimplifyDivisor);
        KeepOneOfTwoIdentical(s);
    }
    // Copied after simplification so that both lists hold the same points.
    state.PreviewScreenSequences = state.PreviewSequences;
    state.SourceScale = 1.0f;
}

LoadResult LoadPreview(AppState& state, const std::string& path) {
    state.PreviewFilePath = path;
    LoadResult result;
    // An unrecognised extension gives no message here, unlike in OpenProfileFile; the sequences
    // already in the preview stay.
    if (ProfileFileKindOf(path) == ProfileFileKind::Unrecognised) {
        FinishPreview(state);
        return result;
    }
    ProfilesRead read = ReadProfileFile(path, state.SimplifyDivisor);
    result.Detail = std::move(read.Detail);
    result.Reason = read.Reason;
    result.Line = read.Line;
    result.Incomplete = read.Incomplete;
    // Returning before the move leaves the previous preview sequences in place, although
    // PreviewFilePath already names the new file.
    if (!read.Ok()) {
        result.Message = read.Message;
        return result;
    }
    state.PreviewSequences = std::move(read.Profiles);
    FinishPreview(state);
    result.Note = std::move(read.Note);
    return result;
}

// A project is not read here: OpenAsProject hands that over to the caller, and the state stays as
// it was. PreviewFilePath is not changed on any route.
LoadResult OpenProfileFile(AppState& state, const std::string& path) {
    LoadResult result;
    const ProfileFileKind kind = ProfileFileKindOf(path);
    if (kind == ProfileFileKind::Project) {
        result.OpenAsProject = true;
        return result;
    }
    if (kind == ProfileFileKind::Unrecognised) {
        result.Message = Msg::BadExtension;
        result.Detail = "unrecognised extension";
        result.Reason = ReadUnknownType;
        return result;
    }
    ProfilesRead read = ReadProfileFile(path, state.SimplifyDivisor);
    result.Detail = std::move(read.Detail);
    result.Reason = read.Reason;
    result.Line = read.Line;
    result.Incomplete = read.Incomplete;
    if (!read.Ok()) {
        result.Message = read.Message;
        return result;
    }
    state.PreviewSequences = std::move(read.Profiles);
    FinishPreview(state);
    result.Note = std::move(read.Note);
    // Set only after a successful read, so a file that fails does not change the folder to
    // remember.
    result.RememberFolder = DirectoryOf(path);
    return result;
}

} // namespace plz
