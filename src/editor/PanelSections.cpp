#include "editor/PanelSections.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/Messages.h"
#include "library/Naca.h"
#include "library/ProfileFiles.h"
#include "library/ProfileLoading.h"

namespace plz {
namespace {

std::string Trimmed(std::string_view text) {
    size_t a = 0, b = text.size();
    while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
    return std::string(text.substr(a, b - a));
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

SectionRead ReadPanelSection(std::string_view typed, float simplifyDivisor) {
    SectionRead read;
    const std::string source = Trimmed(typed);
    read.Detail = source;
    // Bare digits are taken as a NACA designation, as a person types them.
    const std::optional<std::string> digits = AllDigits(source) ? std::optional(source) : NacaDigitsOf(source);
    if (digits) {
        std::optional<Sequence> section = NacaSection(*digits);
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
        if (s.Width <= 0.0f) {
            read.Message = Msg::ReadFailed;
            return read;
        }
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
        read.Message = profiles.Ok() ? Msg::ReadFailed : profiles.Message;
        return read;
    }
    read.Section.Outlines = std::move(profiles.Profiles);
    return read;
}

std::string SectionDatText(std::string_view name, const Sequence& section) {
    std::string text(name);
    text += "\n";
    char line[64];
    for (const SequencePoint& p : section.Points) {
        std::snprintf(line, sizeof line, "%9.6f %9.6f\n", p.X, p.Y);
        text += line;
    }
    return text;
}

std::string NacaFileName(std::string_view digits) { return "NACA " + std::string(digits) + ".dat"; }

} // namespace plz
