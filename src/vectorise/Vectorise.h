#pragma once
// The whole vectorisation of one picture, as the "Vectoriser" button runs it:
// threshold into the grid, trace, smooth. The window, the command line and
// the benchmark all go through here.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Sequence.h"
#include "vectorise/ContourSmoothing.h"
#include "vectorise/ContourTracing.h"
#include "vectorise/PixelImage.h"
#include "vectorise/Threshold.h"

namespace plz {

// Fixed French texts of the vectorisation window, shown in every language.
namespace VectoriseText {
inline constexpr const char* WindowCaption = "Vectoriser une image";
inline constexpr const char* CannotShowPicture = "Impossible d'afficher l'image";
inline constexpr const char* ClipboardWithoutPicture = "Le presse-papier ne contient pas d'image compatible.";
inline constexpr const char* NoOutlineFound = "Aucun contour trouvé";
inline constexpr const char* OutlinesLabel = "Contours vectorisés";
inline constexpr const char* UpDownCountsDiffer =
    "Erreur - le nombre de vecteurs vers le haut est différent du nombre de vecteurs vers le bas";
inline constexpr const char* NoPairPartner = "Erreur - impossible de former un couple";
inline constexpr const char* BothVariancesZero = "Erreur : varX et varY sont nulles";
} // namespace VectoriseText

struct VectoriseOptions {
    int Threshold = DefaultThreshold;        // hscSensibilite, 1..200
    InnerOutlines Inner = InnerOutlines::Remove;  // optInterieur
    int Smoothing = DefaultSmoothing;        // hscLissageVecto, 3..20
};

enum class VectoriseStatus {
    Done,
    NoOutline,   // "Aucun contour trouvé"
    Cancelled,   // the progress callback asked to stop
    Refused,     // the picture is too large, or its buffer does not match its size
};

struct VectoriseOutcome {
    VectoriseStatus Status = VectoriseStatus::Done;
    std::vector<TracedContour> Traced;  // TracedContours, pixel corners
    std::vector<Sequence> Outlines;     // VectorOutlines, pixel units, clockwise
    int32_t SkippedOutlines = 0;        // could not be paired (never on a sound trace)
    SmoothingReport Smoothing;
};

// Thresholds the picture (progress as for SeuillerImage), traces and smooths.
VectoriseOutcome VectoriseImage(const PixelImage& picture, const VectoriseOptions& options,
                                const ThresholdProgress& progress = {});
// Traces and smooths a thresholded picture (options.Threshold is not used);
// the grid is used up. A picture file read row by row into a GridThreshold
// comes here without ever being held whole.
VectoriseOutcome VectoriseGrid(BlackWhiteGrid& grid, const VectoriseOptions& options);

// The outlines the window holds between "Vectoriser" and closing: in pixels
// until the first export or the closing scales them to millimetres, once.
struct VectorWork {
    std::vector<Sequence> VectorOutlines;
    bool OutlinesInMillimetres = false;

    int32_t VectorOutlineCount() const { return static_cast<int32_t>(VectorOutlines.size()); }
    void Clear() {
        VectorOutlines.clear();
        OutlinesInMillimetres = false;
    }
    // New outlines from a vectorisation, in pixels.
    void Take(std::vector<Sequence> outlines) {
        VectorOutlines = std::move(outlines);
        OutlinesInMillimetres = false;
    }
    float ScaleToMillimetres(float travelX, float travelY) {
        return MettreAEchelle(VectorOutlines, OutlinesInMillimetres, travelX, travelY);
    }
};

// "Sauver en .DXF": scales the outlines to millimetres (once) and writes them
// through the DXF writer, one polyline per outline. Returns the writer's
// result: 1 when written; anything else is a failure (Msg::OperationImpossible), and so is
// an empty outline list (0).
int32_t SaveOutlinesDxf(VectorWork& work, const std::string& path, float travelX, float travelY);

// Closing the window: when outlines exist they are scaled to millimetres
// (once) and become the source preview (HandOverToPreview); the work is then
// emptied. Returns true when the preview was replaced; without outlines the
// preview stays as it was.
bool HandOverOnClose(VectorWork& work, AppState& state, float travelX, float travelY);

// ---- Display geometry of the window (pixels of the window)

struct DisplaySize {
    int32_t Width = 0;
    int32_t Height = 0;
    bool Scaled = false;  // drawn scaled inside a border, not at its own size
    bool operator==(const DisplaySize&) const = default;
};

// The picture fitted into the room: unscaled when it fits, else scaled to the
// room with its proportions (the scaled picture is then drawn from (2, 2)
// with a size 6 pixels smaller).
DisplaySize FitPicture(int32_t pictureWidth, int32_t pictureHeight, int32_t roomWidth, int32_t roomHeight);
// The display size of a crop of w x h display pixels.
DisplaySize FitCrop(int32_t cropWidth, int32_t cropHeight, int32_t roomWidth, int32_t roomHeight);

// VectorDisplayOutlines: the outlines centred in a view of the given size,
// scaled to fill it less an 8-pixel margin on each side (Y upwards).
std::vector<Sequence> DisplayOutlines(const std::vector<Sequence>& outlines, int32_t viewWidth, int32_t viewHeight);

} // namespace plz
