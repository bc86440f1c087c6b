#pragma once
// Where a panel's section comes from, as the dialog and the library give it:
// NACA digits ("2412" or "naca:2412"), an airfoil DAT file, or any drawing
// the library reads. And a NACA section written out as a DAT, for the library.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Sequence.h"
#include "core/WingPanel.h"

namespace plz {

struct SectionRead {
    int Message = 0;     // 0, or why the source gives no section
    std::string Detail;  // the source as typed
    PanelSection Section;
    bool Ok() const { return Message == 0; }
};
// "naca:..." in any case: a NACA section is asked for, whatever the digits.
bool NamesNacaSection(std::string_view source);

// The section a source names: typed digits become "naca:DIGITS" (made with
// at least pointsPerSurface points a surface); a ".dat" file is an airfoil
// brought to unit chord (Msg::PanelSectionNotAirfoil when its points do not
// run from the trailing edge round the leading edge and back); another
// drawing keeps its outlines in mm.
SectionRead ReadPanelSection(std::string_view source, int pointsPerSurface = 80, float simplifyDivisor = 5000.0f);
// The file name the library gives a NACA section: "NACA 2412.dat".
std::string NacaFileName(std::string_view digits);
// A section as a person knows it, the same in every language: "NACA 2412"
// for digits, else its file's name without the folder; empty when it has
// no source.
std::string SectionShownName(const PanelSection& section);
// Whether a panel's message is about its two sections, which then name it.
bool ConcernsSections(int message);

// Writes a NACA section into the library (its "Profils" folder when there is
// one, else its root) as NacaFileName; an existing file of that name is
// written again, with the same points.
struct LibraryWrite {
    int Message = 0;   // Msg::NacaUnknownDigits, Msg::LibraryFileNotWritten
    std::string Path;  // the file written
};
LibraryWrite AddNacaToLibrary(const std::string& libraryRoot, std::string_view digits);

// The airfoil of a DAT file fitted into a picture of width × height pixels
// (y down, a pixel's margin), for the library's small drawings; empty when
// the file holds no airfoil.
std::vector<std::pair<float, float>> AirfoilThumbnail(const std::string& path, int width, int height);

} // namespace plz
