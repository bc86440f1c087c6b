#pragma once
// The project editor below the widgets: the placed profiles and every
// operation on them (placement, selection, the drag tools fed with millimetre
// positions and modifier flags, numeric entry, point tools, arrange commands,
// undo and redo), the project view drawn on a Canvas, the source preview, and
// the project file commands. The windows only translate pointer and key
// events into these calls and show the state read back from here.
//
// Operations that can fail or need to tell the user something return a
// message number of the message table (0 when there is nothing to show);
// nothing here opens a dialog.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Travel.h"
#include "core/Project.h"
#include "editor/Canvas.h"
#include "editor/History.h"
#include "editor/PanelFaces.h"
#include "editor/SourcePreview.h"
#include "library/TextOutlines.h"

namespace plz {

class SettingsFile;

// The machine values the editor works with: the travel of the machine chosen.
using MachineLimits = TravelZone;

enum class Tool : int16_t { Move = 0, Rotate = 1, Stretch = 2, Measure = 4, Cut = 5, EntryPoint = 6 };

struct Modifiers {
    bool Ctrl = false;
    bool Shift = false;
    bool Alt = false;
    bool Any() const { return Ctrl || Shift || Alt; }
    bool OnlyCtrl() const { return Ctrl && !Shift && !Alt; }
};

enum class MouseButton { Left, Right, Middle };

// The pointer picture the project view should show.
enum class PointerShape { Tool, Ctrl, SizeNWSE, SizeNS, SizeNESW, SizeWE };

// What a carry takes: one profile of the preview, the preview's whole drawing
// (a carry that starts on no profile), or a point of the add-point box.
enum class CarrySource { None, Preview, PreviewWhole, AddPointBox };

enum class DragKind { None, Move, Rotate, Stretch };

// What the selection, transform and numeric-entry tools keep between events.
struct ToolState {
    Tool CurrentTool = Tool::Move;
    int16_t HitIndex = 0;
    float SelMinX = 0.0f, SelMaxX = 0.0f, SelMinY = 0.0f, SelMaxY = 0.0f;
    float SelWidth = 0.0f, SelHeight = 0.0f;
    bool BandActive = false;
    float BandStartX = 0.0f, BandStartY = 0.0f;
    float DragStartX = 0.0f, DragStartY = 0.0f, DragDX = 0.0f, DragDY = 0.0f;
    float MoveTotalX = 0.0f, MoveTotalY = 0.0f;
    float RotCentreX = 0.0f, RotCentreY = 0.0f, RotHalfWidth = 0.0f, RotHalfHeight = 0.0f;
    double PointerAngle = 0.0, StartAngle = 0.0, StepAngle = 0.0;
    float RotationTotal = 0.0f;
    double DragRotation = 0.0;
    std::string ActiveHandle = "00";
    float StretchStartX = 0.0f, StretchStartY = 0.0f;
    float StretchRefX = 0.0f, StretchRefY = 0.0f;
    float StretchFactorX = 1.0f, StretchFactorY = 1.0f;
    float StretchTotalX = 1.0f, StretchTotalY = 1.0f;
    float PressX = 0.0f;  // X of the last left press on the view
};

// The measure, cut and entry-point tools.
struct PointToolState {
    bool SnapFound = false;
    float SnapX = 0.0f, SnapY = 0.0f;
    int32_t SnapSequence = 0, SnapPoint = 0;
    bool MeasureStarted = false;
    float MeasureX1 = 0.0f, MeasureY1 = 0.0f;
};

struct ViewState {
    ViewWindow Window;
    float PixelSize = 1.0f;
    int32_t ZoomCentreX = 0, ZoomCentreY = 0;
    bool Enlarged = false;
    bool ZoomBloc = false;          // chkZoomProjet
    bool ShowPoints = false;        // chkVoirPoints
    bool AlternateColours = false;  // chkCouleurProfils
};

// A label the view places itself. X and Y are in the view's units; what they
// anchor is given with each label.
struct TextLabel {
    bool Visible = false;
    std::string Text;
    float X = 0.0f;
    float Y = 0.0f;
};

// The strip under the project view.
struct EntryStrip {
    bool MetreVisible = false;
    bool MetreEnabled = true;
    bool MetreRightOfBoxes = false;
    std::string MetreText;
    std::array<std::string, 2> Captions;
    std::array<bool, 2> CaptionVisible{true, true};
    std::array<std::string, 2> Boxes;
    std::array<bool, 2> BoxVisible{true, true};
    bool FieldsEnabled = false;  // captions and boxes
};

struct BlockBoxes {
    std::array<std::string, 2> Text;        // 0 height, 1 width
    std::array<bool, 2> LimitAlarm{false, false};  // limit label white on red
    // Why the box's last entry was refused (a Lbl:: number, 0 when it was not)
    // and that label's text, shown beside the boxes until the box is left or typed in.
    std::array<int, 2> Refusal{0, 0};
    std::array<std::string, 2> RefusalText;
};

// What a project file command asks the window to do besides showing a message.
struct FileCommandResult {
    int Message = 0;
    bool Done = false;  // the command wrote or opened something
    // A project that could not be read: what was wrong (English, for the
    // curious), the line where reading stopped (0: none to blame), and
    // whether the file was cut short or could not be read at all.
    std::string Detail = {};
    int64_t Line = 0;
    bool EndsEarly = false;
    bool CannotOpen = false;
};

enum class SaveAsType { Project, Dxf };

// Writes a DXF drawing from points in drawing order; returns 1 when written. The
// library's own DXF writer is used when none is given.
using DxfWriterFunction =
    std::function<int(const std::vector<ExchangePoint>& points, const std::string& path, const std::string& comment)>;

class Editor {
public:
    using LabelLookup = std::function<std::string(int)>;

    explicit Editor(AppState& app, MachineLimits machine = {});

    // --- wiring -------------------------------------------------------------------------
    void AttachView(Canvas* canvas) { view_ = canvas; }
    void AttachPreview(Canvas* canvas) { preview_.AttachCanvas(canvas); }
    void AttachAddPointBox(Canvas* canvas) { addBox_ = canvas; }
    void SetLabelLookup(LabelLookup lookup) { labelText_ = std::move(lookup); }
    void SetMachine(const MachineLimits& machine) { machine_ = machine; }
    const MachineLimits& Machine() const { return machine_; }
    // Start-up: the whole travel in the view, the first redraw saves the empty project.
    void Start();

    // --- project view (zoom, options, drawing) ---------------------------------------------
    void TraceTransf(int omitSelected);
    void RedrawViewOnly();
    void SetViewWindow(float left, float right, float bottom, float top);
    void ZoomAutoToutVoir();
    void ZoomSlider(int value);
    // Right or middle press at (x, y): the zoom centre; the window then moves the
    // screen pointer to the middle of the view and gives the slider the focus.
    void ZoomPress(float x, float y);
    void SetZoomBloc(bool on);
    void SetShowPoints(bool on);
    void SetAlternateColours(bool on);
    // The enlarge button: toggles Enlarged and hides the measure label; the window then lays
    // the views out again and calls AfterEnlargeLayout.
    bool ToggleEnlarged();
    void AfterEnlargeLayout();
    // The view's pixel size changed: the window keeps its centre and scale (or shows the
    // block when "Zoom Bloc" is on), and the view is redrawn without an undo entry.
    void ViewLayoutChanged();
    // Pointer over the main window outside the pictures.
    void PointerOutsidePictures();
    std::pair<float, float> PixelToView(float px, float py) const;

    // --- placement ------------------------------------------------------------------
    bool TakePreviewProfile(int32_t index);
    int AddByDoubleClick();
    // Places profiles made together (the outlines of a typed text) as one
    // piece after the last placed profile, as a double-click places a preview
    // profile when nothing is selected: they keep their places among
    // themselves, the piece's box starts 3 mm inside the block's corner or
    // 10 % of its width right of the project's right edge, with its first
    // point at the height of the last profile's last point. Returns
    // ApplyBlockFit's message.
    int AddProfileGroup(std::vector<Sequence> group);
    // The whole drawing of the preview, every profile at the preview's
    // scale, placed as one piece in the block's free space (AddProfileGroup);
    // nothing when the preview shows nothing.
    int PlaceWholeDrawing();
    // The text tool: glyph outlines of the typed text (from the font engine)
    // whose capitals are capHeight tall, placed as one piece with capitals
    // heightText mm tall. Msg::NotANumber when heightText is no positive
    // number; a text without outline (blanks) places nothing.
    int AddText(const std::vector<OutlineStep>& steps, double capHeight, std::string heightText);
    void ComputeProjectBounds();
    int ApplyBlockFit();
    int SetFitOption(int index, bool on);
    // True when a placed point lies outside the foam block (it would be cut short).
    bool ProjectExceedsBlock();
    // Where what is placed stands against the block: wholly inside, partly
    // or wholly outside though small enough to go in, or larger than the block.
    enum class BlockStanding { Inside, Outside, Larger };
    BlockStanding ProjectStanding();
    // Brings the selected profiles (all of them when none is selected) into the
    // block once, whatever the fit options: moved in at their own size when they
    // fit, scaled down until they fit when they do not, never scaled up; what is
    // already inside is left alone. Then the fit options apply and it redraws.
    int FitToBlockOnce();
    // Enter released in block box i (0 height, 1 width); true when accepted.
    // A refused text keeps the block's size and says why in BlockBoxTexts().
    bool EnterBlockSize(int index, std::string text, int* message = nullptr);
    // Focus left block box i without Tab: the unconfirmed edit is dropped.
    void BlockBoxLostFocus(int index);
    // The person types in block box i again: a refusal shown on its limit label is over.
    void BlockBoxEdited(int index);

    // --- carrying a profile from the preview or the add-point box -----------------------
    void PreviewPointerMove(float px, float py, bool buttonHeld);
    // Left press on the preview; true when a carry starts.
    bool PreviewLeftPress(float px, float py);
    void BeginAddPoint(float bx, float by);
    void CarryOverView(float x, float y);  // TransferOver
    void CarryOverPreview(float px, float py);
    void CarryOverAddBox(float bx, float by);
    int CarryDropOnView(float x, float y);  // TransferDrop
    void CarryDropOnPreview(float px, float py);
    void CarryCancel();
    CarrySource Carrying() const { return carry_; }

    // --- selection and transform tools --------------------------------------------------
    void ChooseTool(Tool tool);
    int16_t HitTestProject(float x, float y) const;
    void DeselectAll();
    void ResetToolState();
    void ComputeSelectionFrame();
    int ViewPress(float x, float y, MouseButton button, Modifiers mods);
    int ViewMove(float x, float y, bool leftHeld, Modifiers mods);
    int ViewRelease(float x, float y, MouseButton button, Modifiers mods);
    // A drag that ended outside the view.
    void CancelDrag();
    DragKind Dragging() const { return drag_; }
    void KeyCtrl(bool down);
    void KeyEscape();
    int KeyDelete() { return Delete(); }

    // --- point tools and numeric entry ---------------------------------------------------
    void ShowToolFields(bool active);
    // Enter released in strip box i (or Tab held when it lost focus); texts are both boxes'.
    // A stretch that would take the selection out of the machine's travel
    // (further than it already is) returns Msg::StretchLeavesTravel and changes
    // nothing, unless leaveTravel says the person agreed to it.
    int ApplyEntry(int index, std::string text0, std::string text1, bool leaveTravel = false);
    int ApplyMoveEntry(int index, std::string text0, std::string text1);
    int ApplyRotateEntry(std::string text0);
    int ApplyStretchEntry(int index, std::string text0, std::string text1, bool leaveTravel = false);
    // Focus left a strip box without Tab: the boxes show the totals again.
    void EntryLostFocus();
    void MeasureMove(float x, float y);
    void MeasureClick();
    void SnapMove(float x, float y);
    int CutClick();
    // Both refuse a wing panel's points with Msg::PanelPointsRefused.
    int EntryPointClick();
    int InsertPoints();

    // --- arrange commands -------------------------------------------------------------
    void Align(int button);
    // Msg::PanelCutAlone for a panel, which is cut alone.
    int Duplicate();
    // Msg::PanelPointsRefused for a panel, whose direction is built with it.
    int ReverseDirection();
    void Mirror();
    int Delete();

    // --- wing panel -----------------------------------------------------------------
    // A project with a wing panel holds that one piece and nothing else: the
    // view shows its root face as ProjectSequences, built from the panel
    // (BuildPanelFaces), and selecting any of its outlines selects it whole.
    // Moving, turning and mirroring it compose into its placement and build
    // the face again, so that the tip follows; a point tool is refused with
    // Msg::PanelPointsRefused, a stretch or a scaling fit with
    // Msg::PanelKeepsItsSize (either would change the chords), a profile
    // added to it with Msg::PanelCutAlone.
    //
    // Puts the panel in the project, as the panel dialog and the command line
    // give it: refused with the first problem's message when CheckPanel finds
    // any (PanelProblems() then lists them all, for the fields) or its faces
    // cannot be built. A panel replaces what the project held (the window
    // asks first when SetPanelReplacesProfiles(); undo brings it back). A
    // panel given to a project that has one takes that one's placement; a
    // new one stands in the block's lower-left corner inside the placement
    // margins, both faces in, and the wire carried out to the towers too.
    int SetPanel(WingPanel panel);
    bool SetPanelReplacesProfiles() const { return !project().Panel && project().ProjectCount() > 0; }
    const std::vector<PanelProblem>& PanelProblems() const { return panelProblems_; }
    // The project's panel, for the dialog to edit it, placement included.
    std::optional<WingPanel> PanelForEditing() const { return project().Panel; }
    bool HasPanel() const { return project().Panel.has_value(); }

    // --- undo and redo --------------------------------------------------------------
    bool Undo();
    bool Redo();
    const History& GetHistory() const { return history_; }
    bool RecordHistory = false;

    // --- project file commands -------------------------------------------------------
    bool NeedsSaveQuestion() const { return project().ProjectCount() > 0; }
    void NewProject();
    // Opens a project file (after the window asked Msg::SaveBeforeReplacing and saved if wanted).
    FileCommandResult OpenProject(const std::string& path, const SettingsFile* settings, bool creationTabShown = true);
    FileCommandResult SaveProject(const SettingsFile* settings);
    FileCommandResult SaveProjectAs(const std::string& path, SaveAsType type, const SettingsFile* settings,
                                    const DxfWriterFunction& dxfWriter = {});
    const std::string& Caption() const { return caption_; }
    bool SaveEnabled() const { return app_.CurrentProject.ProjectHasFile; }
    const std::string& ProjectFilePath() const { return projectPath_; }
    // The project differs from what was last opened or saved as a project
    // (an undo back to that state has none). An empty project never saved
    // has nothing to lose.
    bool HasUnsavedChanges() const;

    // --- state read by the windows ----------------------------------------------------
    const ToolState& Tools() const { return tools_; }
    const PointToolState& PointTools() const { return points_; }
    const ViewState& View() const { return viewState_; }
    const std::array<bool, 3>& FitOptions() const { return fit_; }
    const Sequence& TransferSequence() const { return transfer_; }
    const std::string& DropCode() const { return dropCode_; }
    const TextLabel& SelectionLabel() const { return selectionLabel_; }
    const TextLabel& WarningLabel() const { return warningLabel_; }  // left edge, top edge (mm)
    const TextLabel& MeasureLabel() const { return measureLabel_; }  // middle of the two points (mm)
    const EntryStrip& Strip() const { return strip_; }
    const BlockBoxes& BlockBoxTexts() const { return blockBoxes_; }
    PointerShape Pointer() const { return pointer_; }
    SourcePreview& Preview() { return preview_; }
    const SourcePreview& Preview() const { return preview_; }
    float ProjMinX = 0.0f, ProjMaxX = 0.0f, ProjMinY = 0.0f, ProjMaxY = 0.0f;

    // Block size limits accepted by the entry boxes.
    float MaxBlockWidth() const { return machine_.TravelX - machine_.TravelMargin; }
    float MaxBlockHeight() const { return machine_.TravelY - machine_.TravelMargin; }
    // Shows the block size in the boxes as they show it after start-up and a restore.
    void RefreshBlockBoxes();

private:
    Project& project() { return app_.CurrentProject; }
    const Project& project() const { return app_.CurrentProject; }
    std::vector<Sequence>& seqs() { return app_.CurrentProject.ProjectSequences; }
    const std::vector<Sequence>& seqs() const { return app_.CurrentProject.ProjectSequences; }
    std::string Label(int number) const;

    // drawing pieces
    void DrawProfileShape(Canvas& c, const Sequence& s, float dx, float dy);
    void DrawSelectionFrame(Canvas& c);
    void DrawSelectionImage(double xx, double xy, double x0, double yx, double yy, double y0);
    void ClearViewTemporary();

    // selection helpers
    void ToggleSelection(size_t index);
    void StartMoveDrag(float x, float y);
    double AngleOf(float x, float y, double previous) const;
    void MoveDragStep(float x, float y);
    void RotateDragStep(float x, float y);
    void StretchDragStep(float x, float y, Modifiers mods);
    void ClearBlockRefusal(int index);
    void StretchFixedPoint(bool ctrl, float& rx, float& ry) const;
    int DropDrag(float x, float y, Modifiers mods);
    void BandRelease(float x, float y);
    void HandleUnderPointer(float x, float y);
    void SetWarningLabel(bool visible, float x = 0.0f, float y = 0.0f);
    std::string AngleText() const;
    void ShowTotals();

    // placement helpers
    void PlaceAfter(Sequence& placed, const Sequence& previous) const;
    std::vector<Sequence> PreviewDrawing() const;
    float PointGap(const Sequence& s) const;
    void ChooseJoin(float dragDX, float dragDY);
    void SetProjectFile(const std::string& path, const SettingsFile* settings);
    void RestoreCurrentEntry();

    // wing panel helpers
    bool PanelSelected() const;
    // The box around both faces of the panel (the tip must fit the block as
    // the root does); false when there is no panel to build.
    bool PanelBounds(float& minX, float& maxX, float& minY, float& maxY) const;
    // The panel under step after its placement; its face shown again.
    void TransformPanel(const PanelPlacement& step);
    // ProjectSequences made the panel's root face again, the selection kept.
    void ShowPanelFaces();

    AppState& app_;
    MachineLimits machine_;
    Canvas* view_ = nullptr;
    Canvas* addBox_ = nullptr;
    SourcePreview preview_;
    LabelLookup labelText_;

    ToolState tools_;
    PointToolState points_;
    ViewState viewState_;
    std::array<bool, 3> fit_{false, false, false};
    Sequence transfer_;
    std::vector<Sequence> transferGroup_;  // the drawing a PreviewWhole carry takes
    std::string dropCode_;
    CarrySource carry_ = CarrySource::None;
    float carryStartX_ = 0.0f, carryStartY_ = 0.0f;
    DragKind drag_ = DragKind::None;
    bool dragStepped_ = false;
    History history_;
    TextLabel selectionLabel_, warningLabel_, measureLabel_;
    EntryStrip strip_;
    BlockBoxes blockBoxes_;
    PointerShape pointer_ = PointerShape::Tool;
    std::string caption_ = "Plenzor Software";
    std::string projectPath_;
    uint64_t savedRevision_ = 0;  // the history's revision of the last open, save or new project
    bool savedPending_ = false;   // an opened project not drawn yet: its state is the next one pushed
    std::vector<SequencePoint> scratch_;
    std::vector<PanelProblem> panelProblems_;
};

// A wing panel's placement steps: a move, a turn by angle (radians,
// anticlockwise) about (cx, cy), a mirror about the vertical x = axis.
PanelPlacement PlacementMove(double dx, double dy);
PanelPlacement PlacementTurn(double cx, double cy, double angle);
PanelPlacement PlacementMirror(double axis);

// Key filters of the editor's number boxes: the key code, or 0 when the key is dropped.
int FilterDecimalKey(int key);
int FilterDigitKey(int key);

// "##0.0" and "##0" as the editor shows numbers.
std::string FormatOneDecimal(double value);
std::string FormatNoDecimals(double value);

} // namespace plz
