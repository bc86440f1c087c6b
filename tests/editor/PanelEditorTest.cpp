// A wing panel in the editor: put in the project as one piece, moved, turned
// and mirrored through its placement so that the tip follows, its points
// refused to the point tools, restored by undo, kept a panel by the file.
#include <cmath>
#include <functional>

#include "EditorFixture.h"
#include "Panels.h"
#include "TestSupport.h"
#include "core/Messages.h"
#include "library/ProjectFile.h"

namespace plz::test {
namespace {

// A 120 mm root and an 80 mm tip, swept and twisted: both faces fit the 240 x 210 block.
WingPanel SmallPanel() {
    WingPanel panel;
    panel.Root = NacaPanelSection("2412");
    panel.Tip = NacaPanelSection("0009");
    panel.RootChord = 120.0f;
    panel.TipChord = 80.0f;
    panel.Span = 600.0f;
    panel.Sweep = 20.0f;
    panel.WashoutDegrees = 2.0f;
    // An airfoil face gets twice this number of points less one, as both surfaces share the
    // leading edge: 59 here.
    panel.PointsPerSurface = 30;
    return panel;
}

// A square root with a square hole, the tip alike and smaller: a section of two outlines.
WingPanel FramePanel() {
    WingPanel panel;
    // Root and tip get the same drawing and differ in their chords alone, so the tip face is
    // 60/100 of the root's size. The loop goes over pointers so that it fills the panel's own
    // sections.
    for (PanelSection* s : {&panel.Root, &panel.Tip}) {
        s->Source = "frame.dxf";
        s->Outlines = {Square(0, 0, 50), Square(15, 15, 20)};
    }
    panel.RootChord = 100.0f;
    panel.TipChord = 60.0f;
    panel.Span = 500.0f;
    panel.PointsPerSurface = 20;
    return panel;
}

struct Point2 {
    double X, Y;
};
// The test's own arithmetic for a placement, so that the expected points do not come from the face
// builder. With A = D = 0, B = -1, C = 1 and no shift, (30, 0) goes to (0, 30), a quarter turn
// anticlockwise.
Point2 Apply(const PanelPlacement& m, double x, double y) {
    return {m.A * x + m.B * y + m.Tx, m.C * x + m.D * y + m.Ty};
}

// Adds panel helpers to the started editor. The tests put a panel in, select it, run a tool and
// then compare the profiles shown with faces built afresh from the stored panel.
class PanelEditing : public EditorTest {
protected:
    // SetPanel returns 0 when it takes the panel and a message number otherwise. The fatal check
    // leaves this helper only; the calling test runs on after it.
    void Put(const WingPanel& panel) { ASSERT_EQ(editor.SetPanel(panel), 0); }
    // Valid only while the project holds a panel, as the optional is read unchecked. It refers to
    // the live panel, so a test that needs the state before a step has to copy it.
    const WingPanel& panel() { return *project().Panel; }

    // What the view shows is the panel's root face, as it builds now.
    void ExpectShowsItsRootFace() {
        ASSERT_TRUE(project().Panel.has_value());
        // Built again from the stored panel, so a tool that moved the points shown but not the
        // placement, or the other way round, fails here.
        const PanelFaces faces = BuildPanelFaces(panel());
        ASSERT_TRUE(faces.Ok());
        // Both counts are fatal checks because the loops index the two sets of outlines side by
        // side.
        ASSERT_EQ(list().size(), faces.Root.size());
        for (size_t k = 0; k < list().size(); ++k) {
            ASSERT_EQ(list()[k].PointCount(), faces.Root[k].PointCount());
            for (size_t j = 0; j < list()[k].Points.size(); ++j) {
                EXPECT_FLOAT_EQ(list()[k].Points[j].X, faces.Root[k].Points[j].X);
                EXPECT_FLOAT_EQ(list()[k].Points[j].Y, faces.Root[k].Points[j].Y);
            }
            EXPECT_FLOAT_EQ(list()[k].MinX, faces.Root[k].MinX);  // its box follows
        }
    }
    // Points the tool at the view's first outline's point k and lets go there.
    int PointAtWith(Tool tool, size_t k) {
        editor.ChooseTool(tool);
        const SequencePoint& p = list()[0].Points[k];
        // The move without a button comes first so that the tool has the point under the pointer
        // when the button is let go. The result is the message of the release.
        editor.ViewMove(p.X, p.Y, false, {});
        return editor.ViewRelease(p.X, p.Y, MouseButton::Left, {});
    }
    // Called with nothing selected. One click in the middle of the first outline must select every
    // outline of the panel, and the click makes an undo entry of its own.
    void SelectPanel() {
        editor.ChooseTool(Tool::Move);
        const Sequence& s = list()[0];
        Click((s.MinX + s.MaxX) / 2, (s.MinY + s.MaxY) / 2);
        ASSERT_EQ(project().SelectedCount, project().ProjectCount());
        // The turn, mirror and stretch tests read the frame's limits from the tool state, so it
        // has to be up to date before they start.
        editor.ComputeSelectionFrame();
    }
};

TEST_F(PanelEditing, APanelIsPutInTheBlocksCornerAndShownByItsRootFace) {
    SetProject({Square(20, 20, 30)});
    // True while plain profiles would be lost to a panel, false once the project holds a panel,
    // which is then just edited.
    EXPECT_TRUE(editor.SetPanelReplacesProfiles());
    Put(SmallPanel());
    EXPECT_FALSE(editor.SetPanelReplacesProfiles());
    ExpectShowsItsRootFace();
    EXPECT_EQ(project().SelectedCount, 0);
    // Both faces inside the placement margins of the block's lower-left
    // corner, moved on as far as the wire's ends at the towers need.
    const PanelFaces faces = BuildPanelFaces(panel());
    float minX = 1e9f, minY = 1e9f;
    // The view shows the root alone, so the tip is measured from the built faces; either of the
    // two may reach farthest left or down.
    for (const auto* face : {&faces.Root, &faces.Tip})
        for (const Sequence& s : *face) {
            minX = std::min(minX, s.MinX);
            minY = std::min(minY, s.MinY);
        }
    EXPECT_GE(minX, 5.0f - 1e-3);  // travel margin 2 + placement margin 3
    EXPECT_GE(minY, 3.0f - 1e-3);
    EXPECT_LT(minX, 20.0f);
    EXPECT_LT(minY, 10.0f);
    const PanelPlacement& m = panel().Placement;
    // The values are compared exactly: putting a panel in the corner may shift it but must not
    // turn, mirror or scale it.
    EXPECT_TRUE(m.A == 1.0 && m.B == 0.0 && m.C == 0.0 && m.D == 1.0);
    EXPECT_FALSE(editor.ProjectExceedsBlock());
    ASSERT_TRUE(editor.PanelForEditing().has_value());
    EXPECT_FLOAT_EQ(editor.PanelForEditing()->TipChord, 80.0f);

    // Moved, then edited again, it keeps its place.
    SelectPanel();
    // The first argument picks the axis, 0 for x and 1 for y, so this moves the panel 12 mm to the
    // right.
    editor.ApplyMoveEntry(0, "12", "0");
    WingPanel edited = *editor.PanelForEditing();
    // Copied before the placement is reset two lines on; it is what the project must still hold
    // after the edit.
    const PanelPlacement where = edited.Placement;
    edited.TipChord = 70.0f;
    edited.Placement = PanelPlacement{};  // as a dialog that knows no placement gives it
    Put(edited);
    // SetPanel on a project that already has a panel takes the new values but keeps the stored
    // placement, whatever placement comes with them.
    EXPECT_EQ(panel().Placement, where);
    EXPECT_FLOAT_EQ(panel().TipChord, 70.0f);
    ExpectShowsItsRootFace();

    // Undo brings back the profiles it replaced.
    while (project().Panel && editor.Undo()) {
    }
    // The undo loop also ends when the history runs out, so this check tells a panel that was
    // undone from one that stayed.
    EXPECT_FALSE(project().Panel.has_value());
    ASSERT_EQ(project().ProjectCount(), 1);
    EXPECT_FLOAT_EQ(list()[0].MinX, 20.0f);
}

TEST_F(PanelEditing, ABadPanelIsRefusedAndChangesNothing) {
    SetProject({Square(20, 20, 30)});
    WingPanel bad = SmallPanel();
    // The one value that is wrong, so the first problem must be about this field and SetPanel must
    // return that problem's message.
    bad.RootChord = 0.0f;
    const int entries = editor.GetHistory().Index();
    const int message = editor.SetPanel(bad);
    EXPECT_NE(message, 0);
    ASSERT_FALSE(editor.PanelProblems().empty());
    EXPECT_EQ(editor.PanelProblems().front().Field, PanelField::RootChord);
    EXPECT_EQ(editor.PanelProblems().front().Message, message);
    EXPECT_FALSE(project().Panel.has_value());
    ASSERT_EQ(project().ProjectCount(), 1);
    EXPECT_FLOAT_EQ(list()[0].MinX, 20.0f);
    EXPECT_EQ(editor.GetHistory().Index(), entries);
}

// Every transform tool on the panel: its placement takes the step, the face
// is built again from it, and the tip moves with the root.
TEST_F(PanelEditing, MovesTurnsAndMirrorsAsOnePieceAndTheTipFollows) {
    // run drives the tool as a user would; step works out the placement change it should make from
    // the selection frame as it was before.
    struct Case {
        const char* name;
        std::function<void()> run;
        // The step the tool makes, given the selection frame before it.
        std::function<PanelPlacement(const ToolState&)> step;
    };
    const Case cases[] = {
        {"drag",
         [this] {
             const Sequence& s = list()[0];
             const float x = (s.MinX + s.MaxX) / 2, y = (s.MinY + s.MaxY) / 2;
             // Four moves of 7.5 by 3 mm that end 30 by 12 from the start. The placement must take
             // the whole way once, not the sum of the positions passed.
             Drag(x, y, x + 30, y + 12);
         },
         [](const ToolState&) { return PlacementMove(30, 12); }},
        {"typed move",
         [this] {
             // Each call applies the box of its own axis. The second one still has 25 in the x box
             // but moves y alone, so the total is 25 by -2.5 and not 50 by -2.5.
             editor.ApplyMoveEntry(0, "25", "0");
             editor.ApplyMoveEntry(1, "25", "-2.5");
         },
         [](const ToolState&) { return PlacementMove(25, -2.5); }},
        {"typed turn",
         [this] {
             editor.ChooseTool(Tool::Rotate);
             editor.ComputeSelectionFrame();
             editor.ApplyRotateEntry("30");
         },
         [](const ToolState& f) {
             // The turn goes about the middle of the selection frame, with the typed 30 degrees
             // given in radians.
             return PlacementTurn((f.SelMinX + f.SelMaxX) / 2, (f.SelMinY + f.SelMaxY) / 2,
                                  static_cast<float>(30 * 3.14159265358979 / 180));
         }},
        {"dragged turn",
         [this] {
             editor.ChooseTool(Tool::Rotate);
             editor.ComputeSelectionFrame();
             const ToolState& f = editor.Tools();
             // The centre is copied out first, as f refers to the live tool state that the drag
             // works on.
             const float cx = (f.SelMinX + f.SelMaxX) / 2, cy = (f.SelMinY + f.SelMaxY) / 2;
             Drag(cx + 30, cy, cx, cy + 30);  // a quarter turn anticlockwise
         },
         [](const ToolState& f) {
             return PlacementTurn((f.SelMinX + f.SelMaxX) / 2, (f.SelMinY + f.SelMaxY) / 2, 3.14159265358979 / 2);
         }},
        {"mirror", [this] { editor.Mirror(); },
         [](const ToolState& f) { return PlacementMirror((static_cast<double>(f.SelMinX) + f.SelMaxX) / 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the panel of the case before, so that Put places this one in the corner afresh
        // instead of keeping the moved placement.
        editor.NewProject();
        Put(SmallPanel());
        SelectPanel();
        // A copy, because running the tool can change the frame while the expected step depends on
        // the one before it.
        const ToolState frame = editor.Tools();
        const WingPanel before = panel();
        const PanelFaces was = BuildPanelFaces(before);
        c.run();
        ExpectShowsItsRootFace();
        const PanelPlacement step = c.step(frame);
        const PanelFaces now = BuildPanelFaces(panel());
        // Both faces are held to the same step about the same centre. A tip turned about its own
        // middle would fail here although the root looks right.
        for (auto [after, earlier] : {std::pair{&now.Root, &was.Root}, {&now.Tip, &was.Tip}}) {
            ASSERT_EQ(after->size(), earlier->size());
            for (size_t k = 0; k < after->size(); ++k)
                for (size_t j = 0; j < (*after)[k].Points.size(); ++j) {
                    const SequencePoint& e = (*earlier)[k].Points[j];
                    const Point2 expected = Apply(step, e.X, e.Y);
                    EXPECT_NEAR((*after)[k].Points[j].X, expected.X, 2e-3) << j;
                    EXPECT_NEAR((*after)[k].Points[j].Y, expected.Y, 2e-3) << j;
                }
        }
        // The chords and the sections are untouched: only the placement moved.
        EXPECT_FLOAT_EQ(panel().RootChord, before.RootChord);
        EXPECT_FLOAT_EQ(panel().TipChord, before.TipChord);
        const PanelPlacement& m = panel().Placement;
        // The determinant is 1 for a move or a turn and -1 for a mirror. A stretch to 1.5 times
        // the width would make it 1.5, so this rules out a change of size.
        EXPECT_NEAR(std::abs(m.A * m.D - m.B * m.C), 1.0, 1e-9);
        EXPECT_EQ(project().SelectedCount, project().ProjectCount());  // still selected
    }
}

// Each case runs an edit that a panel does not allow and expects its message, with placement,
// chord and points left as they were.
TEST_F(PanelEditing, PointToolsStretchAndOtherProfilesAreRefusedWithWhy) {
    struct Case {
        const char* name;
        std::function<int()> run;
        int message;
    };
    const Case cases[] = {
        {"typed stretch", [this] { return editor.ApplyStretchEntry(0, "150", "100"); },
         Msg::PanelKeepsItsSize},
        {"stretch handle",
         [this] {
             editor.ChooseTool(Tool::Stretch);
             editor.ComputeSelectionFrame();
             const ToolState& f = editor.Tools();
             const float x = f.SelMaxX, y = f.SelMaxY;
             editor.ViewMove(x, y, false, {});
             // The refusal comes from the press on the handle. The move and release after it check
             // that going on with the drag still changes nothing.
             const int message = editor.ViewPress(x, y, MouseButton::Left, {});
             editor.ViewMove(x + 40, y + 20, true, {});
             editor.ViewRelease(x + 40, y + 20, MouseButton::Left, {});
             return message;
         },
         Msg::PanelKeepsItsSize},
        {"scaling fit",
         [this] {
             // The root is 100 mm wide, so in a block of 60 the fit could succeed only by scaling,
             // which a panel refuses.
             project().BlockWidth = 60.0f;
             return editor.FitToBlockOnce();
         },
         Msg::PanelKeepsItsSize},
        {"cut a path", [this] { return PointAtWith(Tool::Cut, 5); }, Msg::PanelPointsRefused},
        {"entry point", [this] { return PointAtWith(Tool::EntryPoint, 5); }, Msg::PanelPointsRefused},
        {"insert points", [this] { return editor.InsertPoints(); }, Msg::PanelPointsRefused},
        {"reverse", [this] { return editor.ReverseDirection(); }, Msg::PanelPointsRefused},
        {"duplicate", [this] { return editor.Duplicate(); }, Msg::PanelCutAlone},
        {"double-click a profile", [this] { return DoubleClickPreview(Square(0, 0, 10)); },
         Msg::PanelCutAlone},
        {"a text", [this] { return editor.AddProfileGroup({Square(0, 0, 10)}); }, Msg::PanelCutAlone},
        {"carried profile",
         [this] {
             LoadPreview({Square(0, 0, 10)});
             PointAtPreview(1);
             const Sequence& s = app.PreviewScreenSequences[0];
             // The whole carry is played: pressed on the preview profile, taken over the view and
             // dropped there. The message under test is that of the drop.
             editor.PreviewLeftPress((s.MinX + s.MaxX) / 2, (s.MinY + s.MaxY) / 2);
             editor.CarryOverView(150, 150);
             return editor.CarryDropOnView(150, 150);
         },
         Msg::PanelCutAlone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.NewProject();
        // The scaling fit case narrows the block to 60, so the width is set back before the next
        // panel is placed.
        project().BlockWidth = 240.0f;
        Put(FramePanel());
        SelectPanel();
        const WingPanel before = panel();
        // Copied by value, since list() refers to the live profiles and would otherwise be
        // compared with itself.
        const std::vector<Sequence> shown = list();
        EXPECT_EQ(c.run(), c.message);
        ASSERT_TRUE(project().Panel.has_value());
        EXPECT_EQ(panel().Placement, before.Placement);
        EXPECT_FLOAT_EQ(panel().RootChord, before.RootChord);
        ASSERT_EQ(list().size(), shown.size());
        for (size_t k = 0; k < shown.size(); ++k) EXPECT_TRUE(SamePoints(list()[k].Points, shown[k].Points)) << k;
    }
}

TEST_F(PanelEditing, ItsOutlinesAreSelectedTogetherAndAlignedWithNothing) {
    Put(FramePanel());
    ASSERT_EQ(project().ProjectCount(), 2);
    // A click on the hole alone selects the whole panel; a second click lets it go.
    editor.ChooseTool(Tool::Rotate);
    // A copy keeps the place of the hole for the second click further down, whatever happens to
    // the list in between.
    const Sequence hole = list()[1];
    Click((hole.MinX + hole.MaxX) / 2, (hole.MinY + hole.MaxY) / 2, {true, false, false});
    EXPECT_EQ(project().SelectedCount, 2);
    EXPECT_TRUE(list()[0].IsSelected() && list()[1].IsSelected());
    const std::vector<Sequence> shown = list();
    editor.ComputeSelectionFrame();
    // With both outlines selected there are two profiles to align, yet none of the six buttons may
    // shift the hole against the outline.
    for (int button = 0; button < 6; ++button) editor.Align(button);
    for (size_t k = 0; k < shown.size(); ++k) EXPECT_TRUE(SamePoints(list()[k].Points, shown[k].Points)) << k;
    Click((hole.MinX + hole.MaxX) / 2, (hole.MinY + hole.MaxY) / 2, {true, false, false});
    EXPECT_EQ(project().SelectedCount, 0);

    // Centring moves it whole, both faces centred on the block.
    editor.SetFitOption(1, true);
    ExpectShowsItsRootFace();
    const PanelFaces faces = BuildPanelFaces(panel());
    float minX = 1e9f, maxX = -1e9f;
    for (const auto* face : {&faces.Root, &faces.Tip})
        for (const Sequence& s : *face) {
            minX = std::min(minX, s.MinX);
            maxX = std::max(maxX, s.MaxX);
        }
    // The block starts at x = 2 and is 240 wide, so its middle is at 122. Root and tip are
    // measured together, as the tip is part of what gets centred.
    EXPECT_NEAR((minX + maxX) / 2, 2.0f + 120.0f, 1e-3);
    // Option 0 scales the profiles to the block, so a panel refuses it, while option 1, the
    // centring, is allowed.
    EXPECT_EQ(editor.SetFitOption(0, true), Msg::PanelKeepsItsSize);
    EXPECT_FLOAT_EQ(panel().RootChord, 100.0f);
    ExpectShowsItsRootFace();

    // Deleted, the project holds nothing, not even the panel.
    SelectPanel();
    editor.Delete();
    EXPECT_FALSE(project().Panel.has_value());
    EXPECT_EQ(project().ProjectCount(), 0);
    editor.Undo();
    EXPECT_TRUE(project().Panel.has_value());
}

TEST_F(PanelEditing, UndoAndRedoBringThePanelBack) {
    Put(SmallPanel());
    // Taken by value at each stage; the undo steps below are checked against these copies.
    const PanelPlacement placed = panel().Placement;
    SelectPanel();
    editor.ApplyMoveEntry(0, "10", "0");
    const PanelPlacement moved = panel().Placement;
    ASSERT_NE(moved, placed);
    editor.Mirror();
    // Four steps went in: panel, selection, move and mirror. They come back in reverse, so the
    // first undo must land on the moved placement.
    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(panel().Placement, moved);
    ExpectShowsItsRootFace();
    ASSERT_TRUE(editor.Undo());
    ASSERT_TRUE(editor.Undo());  // the selection
    EXPECT_EQ(panel().Placement, placed);
    ExpectShowsItsRootFace();
    ASSERT_TRUE(editor.Undo());  // before the panel
    EXPECT_FALSE(project().Panel.has_value());
    EXPECT_EQ(project().ProjectCount(), 0);
    // Runs until nothing is left to redo, which ends on the mirror, the last step made.
    while (editor.Redo()) {
    }
    ASSERT_TRUE(project().Panel.has_value());
    EXPECT_NE(panel().Placement, moved);  // mirrored again
    ExpectShowsItsRootFace();
}

TEST_F(PanelEditing, SavedAndOpenedItIsStillAPanel) {
    ProgramFolder folder;
    SettingsFile settings = folder.Settings();
    Put(SmallPanel());
    SelectPanel();
    // A turn gives the placement values other than 0 and 1, so the file has to carry all of them
    // to bring the same face back.
    editor.ApplyRotateEntry("15");
    const std::string path = folder.File("wing.plz");
    ASSERT_TRUE(editor.SaveProjectAs(path, SaveAsType::Project, &settings).Done);
    const std::string bytes = ReadBytes(path);
    // The file holds the panel alone and no profile sections. The header [ParametresSequences]
    // would not match, as the bracket stands directly before the word searched for.
    EXPECT_EQ(bytes.find("[Sequence"), std::string::npos);

    // A second editor with its own state, so whatever it shows can have come from the file only.
    // No view or preview is attached to it.
    AppState other;
    Editor second(other);
    second.Start();
    ASSERT_TRUE(second.OpenProject(path, &settings).Done);
    ASSERT_TRUE(other.CurrentProject.Panel.has_value());
    const Project& opened = other.CurrentProject;
    ASSERT_EQ(opened.ProjectCount(), project().ProjectCount());
    for (size_t j = 0; j < list()[0].Points.size(); ++j) {
        EXPECT_NEAR(opened.ProjectSequences[0].Points[j].X, list()[0].Points[j].X, 1e-3);
        EXPECT_NEAR(opened.ProjectSequences[0].Points[j].Y, list()[0].Points[j].Y, 1e-3);
    }
    EXPECT_EQ(opened.SelectedCount, 0);
    ASSERT_TRUE(second.SaveProject(&settings).Done);
    // Saving what was opened must give the same bytes, so that repeated opening and saving does
    // not let the numbers drift.
    EXPECT_EQ(ReadBytes(path), bytes);

    // A panel whose faces cannot be built is refused like a broken file: nothing changes.
    std::string broken = bytes;
    const std::string chord = "CordeSaumon=80.000000";
    // If the chord were not in the file as spelled above, find would give npos and replace would
    // throw, so the test cannot pass on an unbroken file.
    broken.replace(broken.find(chord), chord.size(), "CordeSaumon=-5");
    WriteBytes(path, broken);
    const FileCommandResult refused = second.OpenProject(path, &settings);
    EXPECT_FALSE(refused.Done);
    EXPECT_NE(refused.Message, 0);
    // The panel opened before stays, with its chord of 80 and not the -5 of the refused file.
    ASSERT_TRUE(other.CurrentProject.Panel.has_value());
    EXPECT_FLOAT_EQ(other.CurrentProject.Panel->TipChord, 80.0f);

    // A new project lets the panel go.
    second.NewProject();
    EXPECT_FALSE(other.CurrentProject.Panel.has_value());
}

} // namespace
} // namespace plz::test
