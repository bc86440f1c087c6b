#pragma once
// A started editor on the machine values of the shipped machines (travel 304 x 266,
// margins 2 and 3), a 240 x 210 block, a 600 x 300 view and a 400 x 200 preview.
#include <gtest/gtest.h>

#include <utility>

#include "Profiles.h"
#include "RecordingCanvas.h"
#include "editor/Editor.h"

namespace plz::test {

class EditorTest : public ::testing::Test {
protected:
    EditorTest() : view(600, 300), preview(400, 200), editor(app) {
        app.CurrentProject.BlockWidth = 240.0f;
        app.CurrentProject.BlockHeight = 210.0f;
        editor.AttachView(&view);
        editor.AttachPreview(&preview);
        editor.RefreshBlockBoxes();
        editor.Start();
    }

    Project& project() { return app.CurrentProject; }
    std::vector<Sequence>& list() { return app.CurrentProject.ProjectSequences; }

    // Places profiles directly, as if loaded, and redraws (one undo entry).
    void SetProject(std::vector<Sequence> profiles) {
        list() = std::move(profiles);
        int32_t selected = 0;
        for (const Sequence& s : list()) selected += s.IsSelected() ? 1 : 0;
        project().SelectedCount = selected;
        editor.ResetToolState();
        editor.TraceTransf(0);
    }

    // Loads profiles into the preview and points at profile index (1-based).
    void LoadPreview(std::vector<Sequence> profiles) {
        app.PreviewSequences = std::move(profiles);
        editor.Preview().CalculAffichageInitial();
        editor.Preview().TraceSequ();
    }
    void PointAtPreview(int index) {
        const Sequence& s = app.PreviewScreenSequences[static_cast<size_t>(index - 1)];
        editor.PreviewPointerMove((s.MinX + s.MaxX) / 2, (s.MinY + s.MaxY) / 2, false);
    }
    int DoubleClickPreview(const Sequence& s) {
        LoadPreview({s});
        PointAtPreview(1);
        return editor.AddByDoubleClick();
    }

    // A left click (press and release) on the project view.
    void Click(float x, float y, Modifiers mods = {}) {
        editor.ViewPress(x, y, MouseButton::Left, mods);
        editor.ViewRelease(x, y, MouseButton::Left, mods);
    }
    // A left drag from (x1, y1) to (x2, y2) in a few steps.
    int Drag(float x1, float y1, float x2, float y2, Modifiers mods = {}, int steps = 4) {
        editor.ViewPress(x1, y1, MouseButton::Left, mods);
        for (int k = 1; k <= steps; ++k)
            editor.ViewMove(x1 + (x2 - x1) * k / steps, y1 + (y2 - y1) * k / steps, true, mods);
        return editor.ViewRelease(x2, y2, MouseButton::Left, mods);
    }

    AppState app;
    RecordingCanvas view;
    RecordingCanvas preview;
    Editor editor;
};

} // namespace plz::test
