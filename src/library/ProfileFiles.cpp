/*
 * Leads from a path or from bytes in memory to tagged points. LireFichier checks the file, reads
 * it whole and hands the bytes to ReadDrawing, which finds the reader for the format in the table
 * of file types. ToExchangePoints converts a PolylineSet to the same tagged form, with PolylineTag
 * supplying tags that keep outlines apart. Results travel as codes, and IsReadFailure separates
 * failures from a drawing that was cut short but kept.
 */
#include "library/ProfileFiles.h"

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/Paths.h"
#include "library/DrawingFormats.h"
#include "library/Polylines.h"

namespace plz {

const char* ReadResultText(int32_t result) {
    switch (result) {
    case ReadCannotOpen: return "the file cannot be opened";
    case ReadBadFormat: return "the file is not in the format its extension names";
    case ReadBadNumber: return "the file holds a coordinate that is not a finite number";
    case ReadNothingDrawn: return "the file holds no outline that can be drawn";
    case ReadTooLarge: return "the drawing holds more points than the program can take";
    case ReadUnknownType: return "the extension names no drawing format";
    case ReadIncomplete: return "the file ends early; what was read before the break is kept";
    default: return result < -99 ? "the file cannot be read" : "read";
    }
}

DrawingFormat DrawingFormatOf(std::string_view path) {
    const ProfileFileType* type = ProfileFileTypeOf(path);
    return type ? type->Format : DrawingFormat::Unknown;
}

void PolylineTag(size_t index, size_t count, char tag[2]) {
    static constexpr char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    constexpr size_t base = sizeof alphabet - 1;
    // Tags count in base 62: index 0 gives "00", 61 gives "0z", 62 gives "10", and after 3844 tags
    // they start again. With 3845 polylines the last would be "00" once more, so it becomes "01",
    // which also differs from the "zz" before it.
    size_t code = index % (base * base);
    // Cycling through every tag could give the last polyline the first one's
    // tag; the loader would then take the whole drawing as one outline.
    if (count >= 2 && index == count - 1 && code == 0) code = 1;
    tag[0] = alphabet[code / base];
    tag[1] = alphabet[code % base];
}

int32_t ToExchangePoints(const PolylineSet& set, std::vector<ExchangePoint>& out) {
    out.clear();
    if (set.Overflowed()) return ReadTooLarge;
    // A first pass counts the polylines that will be kept, because PolylineTag must know which one
    // is last.
    size_t kept = 0, total = 0;
    for (size_t i = 0; i < set.Count(); ++i)
        if (set.Size(i) >= 2) {
            ++kept;
            total += set.Size(i);
        }
    if (kept == 0) return ReadNothingDrawn;
    out.reserve(total);
    size_t k = 0;
    for (size_t i = 0; i < set.Count(); ++i) {
        if (set.Size(i) < 2) continue;
        ExchangePoint e;
        // k counts kept polylines only, so a skipped one uses up no tag and the last kept one has
        // index kept - 1.
        PolylineTag(k++, kept, e.Tag);
        for (size_t j = set.Begin(i); j < set.End(i); ++j) {
            const Point2 p = set.Points[j];
            // Written as a negation so that NaN, for which every such comparison is false, is
            // refused too. The test comes before the casts because converting a double beyond the
            // range of float is undefined.
            if (!(std::fabs(p.X) <= FLT_MAX) || !(std::fabs(p.Y) <= FLT_MAX)) {
                out.clear();
                return ReadBadNumber;
            }
            e.X = static_cast<float>(p.X);
            e.Y = static_cast<float>(p.Y);
            if (!std::isfinite(e.X) || !std::isfinite(e.Y)) {
                out.clear();
                return ReadBadNumber;
            }
            out.push_back(e);
        }
    }
    return ReadSucceeded;
}

int32_t ReadDrawing(DrawingFormat format, std::string_view bytes, std::vector<ExchangePoint>& points,
                    std::string* comment, ReadDetails* details) {
    if (comment) comment->clear();
    if (details) *details = ReadDetails{};
    if (const ProfileFileType* type = ProfileFileTypeOf(format)) return type->Read(bytes, points, comment, details);
    points.clear();
    return ReadUnknownType;
}

int32_t LireFichier(std::vector<ExchangePoint>& points, const std::string& path, std::string* comment,
                    ReadDetails* details) {
    points.clear();
    if (comment) comment->clear();
    if (details) *details = ReadDetails{};
    const DrawingFormat format = DrawingFormatOf(path);
    if (format == DrawingFormat::Unknown) return ReadUnknownType;
    std::error_code ec;
    const std::filesystem::path file(path);
    if (!std::filesystem::is_regular_file(file, ec)) return ReadCannotOpen;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return ReadCannotOpen;
    // Drawings this large are not profiles for a foam cutter; refusing them
    // keeps a stray disk image from taking the memory.
    if (size > (std::uintmax_t{1} << 30)) return ReadTooLarge;
    std::ifstream in(file, std::ios::binary);
    if (!in) return ReadCannotOpen;
    std::string bytes(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The file may have shrunk since its size was taken; cutting to the count really read keeps
    // the zero padding away from the reader.
    bytes.resize(static_cast<size_t>(in.gcount()));
    const int32_t result = ReadDrawing(format, bytes, points, comment, details);
    // A reader may have stored points before it failed. ReadIncomplete is positive, so its points
    // survive this.
    if (IsReadFailure(result)) points.clear();
    return result;
}

} // namespace plz
