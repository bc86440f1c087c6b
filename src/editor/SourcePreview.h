#pragma once
// The source preview: the profiles of the file last loaded, fitted to the
// preview picture; which profile lies under the pointer; rearranging the
// file's profiles by dragging them inside the preview; and the mirror,
// reverse and direction buttons. Preview coordinates are pixels with the
// origin at the lower-left corner and Y upwards.
#include <cstdint>
#include <string>

#include "core/Project.h"
#include "editor/Canvas.h"

namespace plz {

struct PreviewLabel {
    bool Visible = false;
    int LabelNumber = 0;  // entry of the label table shown (6 or 7)
    float Left = 0.0f;    // preview pixels, Y up
    float Top = 0.0f;
};

class SourcePreview {
public:
    explicit SourcePreview(AppState& app) : app_(app) {}

    void AttachCanvas(Canvas* canvas) { canvas_ = canvas; }
    Canvas* GetCanvas() const { return canvas_; }

    // Fits the profiles to the picture and converts them to pixels.
    void CalculAffichageInitial();
    // Draws the converted profiles on the persistent picture.
    void TraceSequ();

    // Pointer moved over the preview with no carry in progress.
    void PointerMove(float x, float y, bool buttonHeld);
    // Left press: true when a carry of PreviewHotIndex starts.
    bool LeftPress(float x, float y);
    // Any other press only records its X (the warning label hides when the pointer leaves it).
    void OtherPress(float x) { lastPressX_ = x; }

    // A carry that started in the preview, over the preview and dropped on it.
    void CarryOver(float x, float y);
    void CarryDrop(float x, float y);

    // The three buttons.
    void MirrorProfiles();
    void ReverseProfiles();
    void ToggleDirection();

    int32_t HotIndex() const { return hotIndex_; }
    int32_t HitCount() const { return hitCount_; }
    void ClearHot() {
        hotIndex_ = 0;
        hitCount_ = 0;
    }
    const PreviewLabel& WarningLabel() const { return warning_; }
    void HideWarning() { warning_.Visible = false; }

    float PreviewMinX = 0.0f, PreviewMaxX = 0.0f, PreviewMinY = 0.0f, PreviewMaxY = 0.0f;
    float PreviewCentreX = 0.0f, PreviewCentreY = 0.0f;
    float PreviewScale = 1.0f;
    static constexpr float PreviewMargin = 8.0f;
    float DragStartX = 0.0f, DragStartY = 0.0f;

private:
    float W() const;
    float H() const;
    void DrawProfile(const Sequence& s, float dx, float dy);

    AppState& app_;
    Canvas* canvas_ = nullptr;
    int32_t hotIndex_ = 0;
    int32_t hitCount_ = 0;
    float lastPressX_ = -1.0e30f;
    PreviewLabel warning_;
};

} // namespace plz
