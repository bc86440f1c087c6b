/*
 * Keeps the table of file types and finds its rows by file extension, drawing format or kind. The
 * rows of the drawings point at adapters that give the readers one common signature, so a caller
 * can find a row and call its Read without knowing the format. Read is null in the other rows, so
 * it has to be tested first. The lookups return pointers into the constant table, or nullptr.
 */
#include "library/DrawingFormats.h"

#include <cctype>

#include "core/Paths.h"

namespace plz {
namespace {

// Each adapter drops what its reader has no parameter for: only Dxf hands on details, only Dat and
// Svg hand on the comment.
int32_t Dxf(std::string_view bytes, std::vector<ExchangePoint>& points, std::string*, ReadDetails* details) {
    return ReadDxf(bytes, points, details);
}
int32_t Dat(std::string_view bytes, std::vector<ExchangePoint>& points, std::string* comment, ReadDetails*) {
    return ReadDat(bytes, points, comment);
}
int32_t Plt(std::string_view bytes, std::vector<ExchangePoint>& points, std::string*, ReadDetails*) {
    return ReadPlt(bytes, points);
}
int32_t Eps(std::string_view bytes, std::vector<ExchangePoint>& points, std::string*, ReadDetails*) {
    return ReadEps(bytes, points);
}
int32_t Svg(std::string_view bytes, std::vector<ExchangePoint>& points, std::string* comment, ReadDetails*) {
    return ReadSvg(bytes, points, comment);
}

// The lookups below take the first match, so asking for the kind Drawing gives the dxf row.
constexpr ProfileFileType Types[] = {
    {"plz", ProfileFileKind::Project, DrawingFormat::Unknown, nullptr, "filterProject.text", ""},
    {"dxf", ProfileFileKind::Drawing, DrawingFormat::Dxf, Dxf, "filterDrawing.text", ""},
    {"txt", ProfileFileKind::Txt, DrawingFormat::Unknown, nullptr, "filterPoints.text", ""},
    {"dat", ProfileFileKind::Drawing, DrawingFormat::Dat, Dat, "filterAirfoil.text", ""},
    {"plt", ProfileFileKind::Drawing, DrawingFormat::Plt, Plt, "filterPlotter.text", ""},
    {"eps", ProfileFileKind::Drawing, DrawingFormat::Eps, Eps, "filterEps.text", ""},
    {"svg", ProfileFileKind::Drawing, DrawingFormat::Svg, Svg, "", "Scalable Vector Graphics"},
    {"cpx", ProfileFileKind::Cpx, DrawingFormat::Unknown, nullptr, "filterComplex.text", ""},
    {"fc", ProfileFileKind::Fc, DrawingFormat::Unknown, nullptr, "filterFc.text", ""},
};

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

std::span<const ProfileFileType> ProfileFileTypes() { return Types; }

const ProfileFileType* ProfileFileTypeOf(std::string_view path) {
    const std::string extension = ExtensionOf(path);
    for (const ProfileFileType& type : Types)
        if (extension == type.Extension || extension == Upper(type.Extension)) return &type;
    return nullptr;
}

const ProfileFileType* ProfileFileTypeOf(DrawingFormat format) {
    // The plz, txt, cpx and fc rows also hold Unknown; without this test the plz row would come
    // back.
    if (format == DrawingFormat::Unknown) return nullptr;
    for (const ProfileFileType& type : Types)
        if (type.Format == format) return &type;
    return nullptr;
}

const ProfileFileType* ProfileFileTypeOf(ProfileFileKind kind) {
    for (const ProfileFileType& type : Types)
        if (type.Kind == kind) return &type;
    return nullptr;
}

} // namespace plz
