#pragma once
// Loading a profile file into the source preview: the reader chosen by the
// extension, the post-processing of each format, and the finishing steps every
// load ends with (closed profiles start at their leftmost point, every profile
// is thinned to a tolerance of its size). Nothing here shows a message: a
// failure comes back as a message number, and the preview is then left as it
// was. After a successful load the caller fits and draws the preview
// (SourcePreview::CalculAffichageInitial and TraceSequ) and clears its
// highlight.
#include <string>
#include <string_view>
#include <vector>

#include "core/Messages.h"
#include "core/Project.h"
#include "core/Sequence.h"
#include "library/DrawingFormats.h"
#include "library/ProfileFiles.h"

namespace plz {

// Only all-lower-case and all-upper-case extensions are recognised ("Dat" is not).
ProfileFileKind ProfileFileKindOf(std::string_view path);

struct ProfilesRead {
    int Message = 0;     // 0, or Msg::ReadFailed when the file cannot be read
    std::string Detail;  // what was wrong, in English, for logs and the command line
    std::string Note;    // on success, what the file held that did not become a profile (SVG texts)
    int32_t Reason = 0;  // why, as a reader result (ReadBadFormat, ...), for the person's message
    int64_t Line = 0;    // line where reading stopped, 0 when not known
    bool Incomplete = false;  // the file ends early: Profiles hold what was read before the break
    std::vector<Sequence> Profiles;
    bool Ok() const { return Message == 0; }
};

// A file read into profiles with its format's post-processing, before the
// finishing steps. simplifyDivisor is AppState::SimplifyDivisor.
ProfilesRead ReadProfileFile(const std::string& path, float simplifyDivisor);

// The program's own formats, on the file's bytes.
ProfilesRead ReadCpx(std::string_view bytes);
ProfilesRead ReadFc(std::string_view bytes);
ProfilesRead ReadTxt(std::string_view bytes);
// A project file's profiles as the preview shows them: each placed profile,
// then the whole project as one profile beside them.
ProfilesRead ReadProjectPreview(const std::string& path);

// The points of a drawing split into profiles by tag: at every change of tag
// when the first and last tags differ, else as one profile. Each profile is
// bounded and thinned; a profile of two identical points keeps one.
std::vector<Sequence> SplitByTag(const std::vector<ExchangePoint>& points, float simplifyDivisor);

// Thins a profile to max(Width, Height) / divisor and recomputes its box;
// returns the tolerance used. The box must be current.
float SimplifyProfile(Sequence& profile, float simplifyDivisor);
// Airfoil chord to 100 mm; false for a profile of zero width.
bool ScaleDatProfile(Sequence& profile);
// A closed profile is rotated to start at its leftmost point; every profile
// is then reversed. Profiles of fewer than two points are left alone.
void CloseAndReverse(Sequence& profile);
// Mirrors left-right within the profile's own box (the box stays valid).
void MirrorProfileX(Sequence& profile);
// Moves current beside previous, bottoms level: to 1.1 widths of previous
// from its left edge (CPX, FC), or 10 % of its width right of its right
// edge (TXT, afterRightEdge).
void PlaceBeside(const Sequence& previous, Sequence& current, bool afterRightEdge);

// The finishing steps on the profiles in the preview: bounds, thinning, the
// two-identical-points rule, the screen copy sized alike, SourceScale 1.
void FinishPreview(AppState& state);

struct LoadResult {
    int Message = 0;             // 0 on success, Msg::ReadFailed, or Msg::BadExtension (open command)
    std::string Detail;          // what was wrong
    std::string Note;            // on success, what the file held that did not become a profile
    int32_t Reason = 0;          // why, as a reader result (ReadBadFormat, ...)
    int64_t Line = 0;            // line where reading stopped, 0 when not known
    bool Incomplete = false;     // loaded, but the file ends early: only what came before the break is shown
    bool OpenAsProject = false;  // open command on a ".plz": the caller opens it as the project
    std::string RememberFolder;  // open command, on success: store as "Fichiers"/"DernierRepertoire"
    bool Ok() const { return Message == 0; }
};

// A click on a library tree node: records the path as PreviewFilePath and
// loads the file into the preview. An unrecognised extension (a folder, too)
// only runs the finishing steps on the profiles already shown.
LoadResult LoadPreview(AppState& state, const std::string& path);
// The open command on a chosen file: a project file is left to the caller,
// an unrecognised extension gives Msg::BadExtension, PreviewFilePath is unchanged.
LoadResult OpenProfileFile(AppState& state, const std::string& path);

} // namespace plz
