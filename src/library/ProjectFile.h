#pragma once
// The project file (".plz"): block size, placed profiles and entry and exit
// types in the sectioned key/value syntax of the settings file, and the point
// list of a project exported as a drawing.
//
// A wing panel is kept in sections of its own: [PanneauAile] holds its
// parameters, [PanneauEmplanture] and [PanneauSaumon] its two sections (the
// source, whether it is an airfoil, how many outlines), [PanneauEmplanture1]..
// and [PanneauSaumon1].. their outlines, point by point as a profile's. Such a
// file says NombreSequences=0 and holds no SequenceN: its root face is built
// from the parameters, so a program that knows no panel opens it empty rather
// than as a profile it would cut wrong.
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Project.h"
#include "core/Sequence.h"

namespace plz {

// A coordinate or block size as the file writes it: at least one integer digit,
// exactly six decimals, a point separator ("12.500000", "-5.000000").
std::string FormatProjectNumber(float value);

// The whole file, sections in the order ParametresSequences, Sequence1..n (or
// the panel's sections), Bloc, Decoupe, every line ending in CR LF.
std::string FormatProjectFile(const Project& project);

// Writes the file beside the target and renames it over it, so a failed write
// leaves the previous file whole. False when anything failed.
bool WriteProjectFile(const std::string& path, const Project& project);

// The keys of the links between pieces and of the wire offset, in "Decoupe".
inline constexpr const char* LinksKey = "LiaisonsPieces";
inline constexpr const char* LinksAsDrawnValue = "CommeDessine";
inline constexpr const char* LinksAroundValue = "AutourDesPieces";
inline constexpr const char* WireOffsetKey = "DecalageFil";
inline constexpr float MaxWireOffset = 3.0f;  // mm, either way

struct ProjectFileData {
    float BlockWidth = 0.0f;
    float BlockHeight = 0.0f;
    std::vector<Sequence> Sequences;  // bounds computed
    int EntryType = 0;
    int ExitType = 2;
    std::optional<WingPanel> Panel;  // then Sequences is empty
    PieceLinks Links = PieceLinks::AsDrawn;  // a file without the key: as drawn
    std::optional<float> WireOffset;
};

struct ProjectReadResult {
    bool Ok = false;
    int Message = 0;     // 10 when the file cannot be read as a project
    std::string Detail;  // what was wrong, for the curious
    int64_t Line = 0;    // the line where reading stopped, 0 when none is to blame
    bool EndsEarly = false;  // the file stops before what it announces (a truncated file)
    bool CannotOpen = false; // the file could not be read at all: missing, or not readable
    ProjectFileData Data;
};

// Reads a project; numbers may carry a comma or a point. Nothing is
// half-read: on any error the result holds Msg::ReadFailed and no data.
ProjectReadResult ReadProjectFile(const std::string& path);
ProjectReadResult ParseProjectFile(std::string_view bytes);
// The project a file holds, as the file gives it (the editor then fits the
// block to its machine). A panel comes with no ProjectSequences: its root
// face is built from it above this layer (editor/PanelFaces.h).
Project ProjectFromFile(ProjectFileData data);

// Every point of every placed profile, profiles in project order, tags empty:
// the project as one continuous polyline for the drawing export.
std::vector<ExchangePoint> ProjectExportPoints(const Project& project);

} // namespace plz
