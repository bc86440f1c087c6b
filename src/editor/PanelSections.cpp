/*
 * Turns what was typed or chosen for a wing section into outlines, and helps to name, save and
 * sketch such a section. The reader tries its input in a fixed order: NACA digits, an empty
 * source, a DAT airfoil, and last another drawing. NACA and DAT sections are flagged as airfoils,
 * with DAT points rescaled to a chord of one, while drawings pass through as read. Failures travel
 * as message numbers in the result, and nothing is kept between calls.
 */
#include "editor/PanelSections.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/Paths.h"

#include "core/Messages.h"
#include "library/Naca.h"
#include "library/ProfileFiles.h"
#include "library/ProfileLoading.h"
#include "settings/IniFile.h"

namespace plz {
namespace {

std::string Trimmed(std::string_view text) {
    // The casts to unsigned char matter: std::isspace has undefined behaviour for a negative char,
    // which an accented letter can be. Text made only of blanks ends with a equal to b and gives
    // an empty string.
    size_t a = 0, b = text.size();
    while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
    return std::string(text.substr(a, b - a));
}

bool AllDigits(std::string_view text) {
    // std::all_of is true for an empty range, so without the first test an empty source would
    // count as digits.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

bool NamesNacaSection(std::string_view source) {
    const std::string text = Trimmed(source);
    // The length test must come first, as it keeps text[4] in range. A bare "naca:" passes, while
    // "naca2412" fails because its fifth character is '2'.
    if (text.size() < 5 || text[4] != ':') return false;
    for (size_t k = 0; k < 4; ++k)
        if (std::tolower(static_cast<unsigned char>(text[k])) != "naca"[k]) return false;
    return true;
}

SectionRead ReadPanelSection(std::string_view typed, int pointsPerSurface, float simplifyDivisor) {
    SectionRead read;
    const std::string source = Trimmed(typed);
    read.Detail = source;
    // Bare digits are taken as a NACA designation, as a person types them.
    const std::optional<std::string> digits = AllDigits(source) ? std::optional(source) : NacaDigitsOf(source);
    // A "naca:" prefix enters here even without usable digits, so it is reported as unknown digits
    // and never tried as a file name.
    if (digits || NamesNacaSection(source)) {
        // The section at least as finely as the panel is sampled.
        NacaOptions options;
        // Requests under the generator's default are raised to it and those over 2000 are cut, so
        // 5000 gives 2000.
        options.PointsPerSurface = std::clamp(pointsPerSurface, NacaOptions{}.PointsPerSurface, 2000);
        std::optional<Sequence> section = digits ? NacaSection(*digits, options) : std::nullopt;
        if (!section) {
            read.Message = Msg::NacaUnknownDigits;
            return read;
        }
        RecomputeBounds(*section);
        read.Section.Source = "naca:" + *digits;
        read.Section.Airfoil = true;
        read.Section.Outlines.push_back(std::move(*section));
        return read;
    }
    if (source.empty()) {
        read.Message = Msg::ReadFailed;
        return read;
    }
    read.Section.Source = source;
    if (DrawingFormatOf(source) == DrawingFormat::Dat) {
        // An airfoil as its file gives it, brought to unit chord.
        std::vector<ExchangePoint> points;
        const int32_t code = LireFichier(points, source);
        if (IsReadFailure(code) || points.size() < 3) {
            read.Message = Msg::ReadFailed;
            return read;
        }
        Sequence s;
        for (const ExchangePoint& p : points) s.Points.push_back({p.X, p.Y});
        RecomputeBounds(s);
        // The width becomes a divisor below, so points all on one vertical line have to be refused
        // here.
        if (s.Width <= 0.0f) {
            read.Message = Msg::ReadFailed;
            return read;
        }
        // Selig order: from the trailing edge (the right end) round the
        // leading edge (the left end) and back to the trailing edge.
        const bool airfoil = s.Points.front().X - s.MinX > 0.9f * s.Width &&
                             s.Points.back().X - s.MinX > 0.9f * s.Width &&
                             std::any_of(s.Points.begin(), s.Points.end(),
                                         [&](const SequencePoint& q) { return q.X - s.MinX < 0.1f * s.Width; });
        // With X running from 0 to 200, the first and last points must lie beyond 180 and at least
        // one point below 20.
        if (!airfoil) {
            read.Message = Msg::PanelSectionNotAirfoil;
            return read;
        }
        // X is shifted and scaled but Y only scaled, so zero height stays at zero: with x0 = 10
        // and chord = 200, the point (110, 12) becomes (0.5, 0.06).
        const float x0 = s.MinX, chord = s.Width;
        for (SequencePoint& p : s.Points) {
            p.X = (p.X - x0) / chord;
            p.Y /= chord;
        }
        RecomputeBounds(s);
        read.Section.Airfoil = true;
        read.Section.Outlines.push_back(std::move(s));
        return read;
    }
    ProfilesRead profiles = ReadProfileFile(source, simplifyDivisor);
    if (!profiles.Ok() || profiles.Profiles.empty()) {
        // A file can be read without error and still hold no profile; it then has no message to
        // pass on, so the general read failure is used.
        read.Message = profiles.Ok() ? Msg::ReadFailed : profiles.Message;
        return read;
    }
    read.Section.Outlines = std::move(profiles.Profiles);
    return read;
}

std::string NacaFileName(std::string_view digits) { return "NACA " + std::string(digits) + ".dat"; }

std::string SectionShownName(const PanelSection& section) {
    if (const std::optional<std::string> digits = NacaDigitsOf(section.Source)) return "NACA " + *digits;
    const size_t slash = section.Source.find_last_of("/\\");
    return slash == std::string::npos ? section.Source : section.Source.substr(slash + 1);
}

bool ConcernsSections(int message) {
    return message == Msg::PanelSectionsUnmatched || message == Msg::PanelSectionNotAirfoil;
}

LibraryWrite AddNacaToLibrary(const std::string& libraryRoot, std::string_view typed) {
    LibraryWrite out;
    const std::string text = Trimmed(typed);
    const std::optional<std::string> digits = AllDigits(text) ? std::optional(text) : NacaDigitsOf(text);
    const std::optional<Sequence> section = digits ? NacaSection(*digits) : std::nullopt;
    if (!section) {
        out.Message = Msg::NacaUnknownDigits;
        return out;
    }
    const std::string profiles = JoinPath(libraryRoot, "Profils");
    const std::string folder = FolderExists(profiles) ? profiles : libraryRoot;
    out.Path = JoinPath(folder, NacaFileName(*digits));
    // A missing folder stops the write before it is tried. Clearing Path on failure keeps the rule
    // that a non-empty Path names a written file.
    if (!FolderExists(folder) || !WriteFileAtomically(out.Path, SeligDatText("NACA " + *digits, *section))) {
        out.Message = Msg::LibraryFileNotWritten;
        out.Path.clear();
    }
    return out;
}

std::vector<std::pair<float, float>> AirfoilThumbnail(const std::string& path, int width, int height) {
    std::vector<ExchangePoint> points;
    if (IsReadFailure(LireFichier(points, path)) || points.size() < 3) return {};
    float minX = points[0].X, maxX = minX, minY = points[0].Y, maxY = minY;
    for (const ExchangePoint& p : points) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    if (!(maxX > minX)) return {};
    // The chord across the picture; a thin airfoil keeps its own proportions.
    const float scale = std::min((width - 2.0f) / (maxX - minX), (height - 2.0f) / std::max(1e-6f, maxY - minY));
    // Centres the drawing. For a 100 by 40 picture and an airfoil 1 long and 0.12 thick, the scale
    // is min(98, 316.7) = 98, so left is 1 and top is 14.12.
    const float left = (width - scale * (maxX - minX)) / 2.0f, top = (height - scale * (maxY - minY)) / 2.0f;
    std::vector<std::pair<float, float>> out;
    out.reserve(points.size());
    for (const ExchangePoint& p : points) out.emplace_back(left + (p.X - minX) * scale, top + (maxY - p.Y) * scale);
    return out;
}

} // namespace plz
