#pragma once
// The work placed on the foam block, and the process-wide state several
// subsystems share. One instance of each lives for the whole run.
#include <cstdint>
#include <string>
#include <vector>

#include <optional>

#include "core/Sequence.h"
#include "core/WingPanel.h"

namespace plz {

// How the wire goes from one piece to the next: straight from each profile
// to the next in project order, or in the order and by the ways that keep
// out of every piece.
enum class PieceLinks { AsDrawn, Around };

struct Project {
    float BlockWidth = 0.0f;
    float BlockHeight = 0.0f;
    std::vector<Sequence> ProjectSequences;  // cutting order; ProjectSequences[k] is profile k+1
    int32_t SelectedCount = 0;
    int EntryType = 0;  // 0, 1 or 2
    int ExitType = 2;   // 0, 1 or 2
    bool ProjectHasFile = false;
    PieceLinks Links = PieceLinks::AsDrawn;  // what a project saved without the choice gets
    // The wire offset chosen for its cut (mm, right of the travel when
    // positive); none until one is chosen.
    std::optional<float> WireOffset;
    // A wing panel: the project cuts this one piece, root and tip apart. Its
    // faces are built from its parameters; ProjectSequences then holds its
    // root face as the editor shows it, which the project file never stores.
    std::optional<WingPanel> Panel;

    int32_t ProjectCount() const { return static_cast<int32_t>(ProjectSequences.size()); }
};

struct AppState {
    std::vector<Sequence> PreviewSequences;        // the profiles of the file in the preview, mm
    std::vector<Sequence> PreviewScreenSequences;  // the same in preview pixels
    std::string PreviewFilePath;
    float SourceScale = 1.0f;
    float SimplifyDivisor = 5000.0f;
    float SimplifyTolerance = 0.0f;
    std::string MachineTypeName = "Plenzor_v1.2";
    std::string LanguageName = "francais";
    std::string OperatingMode = "Normal";
    std::string CurrentMaterialName;
    float CutHeat = 0.0f;
    float CutSpeed = 4.0f;
    float CutKerf = 0.0f;  // mm per side: the kerf of the material in use, as shown
    bool InterpolatorReady = false;
    bool WireAtRest = true;
    bool QuitAfterParking = false;
    std::string LibraryRoot;
    bool ShowDirection = true;
    std::string ProgramFolder;
    Project CurrentProject;

    int32_t PreviewCount() const { return static_cast<int32_t>(PreviewSequences.size()); }
};

} // namespace plz
