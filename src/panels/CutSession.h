#pragma once
// Everything the cut tab does below its widgets: building the wire path when
// the tab opens, the entry, exit and offset choices, the cut view, the
// duration and the animation, the validation panel, the cutting run with its
// streaming loops, and the stop hand-over with resume, return and abandon.
//
// The window keeps one CutSession, forwards clicks and timer ticks to it, and
// reads its public state back (option indexes). What the tab shows is the
// CutPanelState of the machine's panel state, published after every change;
// while a procedure runs, the session asks the person through the Operator of
// the MachineContext and draws on the Canvas of the cut view.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cutting/CutPath.h"
#include "cutting/CutPlan.h"
#include "cutting/CutView.h"
#include "cutting/Duration.h"
#include "machine/Cutter.h"
#include "machine/MachineContext.h"
#include "settings/Materials.h"
#include "settings/TableDrawing.h"

namespace plz {

// How the last cut command ended (what plenzor-cli reports).
enum class CutOutcome {
    None,
    Refused,             // nothing to cut, or the preparation failed
    Ready,               // the validation panel is shown
    Completed,           // Msg::EndOfCut
    Stopped,             // stopped during a segment: the stop/resume panel is shown
    StoppedBeforeMotion, // stopped while loading or during the warm-up: Msg::StoppedBeforeMotion
    Interrupted,         // homing or the move to the rest position stopped (Msg::Interrupted), or homing failed
    Fault,               // a switch loop opened: Msg::HomeLoopOpen or Msg::LimitLoopOpen
    SwitchTestFailed,    // Msg::SwitchesInactive or Msg::SwitchOpenAtStart at the start of the streaming
    LinkLost,            // Msg::HeatNotSwitchedOff
    Failed,              // a position or tick error ended the run
    Returned,            // the wire went back to its rest position: Msg::ReturnedAfterCut
    ReturnStopped,       // the return was stopped or failed: Msg::Interrupted, Msg::HomeLoopOpen or Msg::LimitLoopOpen
    Abandoned,           // Msg::Abandoned
};
const char* CutOutcomeName(CutOutcome outcome);

class CutSession {
public:
    CutSession(MachineContext& machine, LabelText labels);

    // The cut view and the frame picture it draws (either may be null: nothing is drawn).
    void SetView(Canvas* view, const TableDrawing* table) {
        view_ = view;
        table_ = table;
    }
    // The materials database the cut command compares the heat with.
    void SetMaterials(MaterialDatabase* materials) { materials_ = materials; }

    // --- State the window reads back ---
    CutPath Cut;
    int NormalOffsetIndex = 2;  // optDecalage 1..3
    int ExpertOffsetIndex = 0;  // optDecalageExpert 0..10
    // Expert mode: an offset typed instead of a button (txtDecalageExpert).
    std::optional<float> TypedOffset;
    // The offset of Normal mode's outer buttons (-NormalStep, +NormalStep):
    // the material's kerf, the project's own offset, or half a millimetre.
    float NormalStep = 0.5f;
    // The moves between pieces that run through one, as the path was planned.
    std::vector<LinkCrossing> Crossings;
    int ZoomBlock = 0;          // chkZoomDecoupe: 0, 1 or 2 (greyed)
    bool CutTabShown = false;
    bool ValidationPanelVisible = false;
    bool StopPanelVisible = false;
    int ReturnRoute = 0;        // optTrajetRetour: 0 diagonal, 1 by the left, 2 by the top
    std::string DurationText;
    int16_t WarmUpSeconds = 0;
    float MotionSeconds = -1.0f;
    CutOutcome Outcome = CutOutcome::None;
    std::vector<int> MessagesShown;  // every message number shown by the session, in order

    // Animation.
    bool AnimationPlaying = false;
    std::vector<FramePoint> AnimationPoints;
    int32_t AnimationFrame = 0;  // 1-based index of the next frame
    float BlinkCount = 0.0f;
    bool BlinkTimerRunning = false;

    // What the tab shows lives in the machine's panel state.
    CutPanelState& Panel() { return m_.Panels.Cut; }
    const CutPanelState& Panel() const { return m_.Panels.Cut; }

    // The chosen machine, which plans and runs the cut.
    Cutter& Machine() const { return m_.Machine(); }
    TravelZone Zone() const;
    // The planned cut as the machine is given it.
    CutJob PlannedJob() const;
    bool OffsetIsZero() const;
    float ChosenOffset() const;
    // The value of a Normal offset button (1..3) and the text beside its
    // picture ("-0.5 mm", "0 mm", "+0.8 mm") with the given decimal separator.
    float NormalOffsetValue(int index) const;
    std::string NormalOffsetText(int index, char decimalSeparator = '.') const;
    // Shows the offset d on the buttons of both modes (a typed one in
    // Expert mode when no button has it).
    void SelectOffsetValue(float d);

    // A wing panel's whole plan (its faces, towers, warnings or refusal), made
    // when the tab opens and again for an offset; null for a constant section.
    const CutPlan* PanelPlan() const { return panelPlan_ ? &*panelPlan_ : nullptr; }
    // The wire's point nearest to where the left tower is, for the views that follow it.
    // On the left tower's path (where a run's wire is), or on the root face
    // (where the animation's frames are).
    // A position along the paths, as Scene3D::WireAt (a point and the fraction to the next).
    std::optional<double> WirePointAt(double x, double y, bool onRootFace = false) const;
    // Counts the plans made, so that a view knows when to take the plan again.
    unsigned PlanVersion = 0;

    // --- Cut tab, view, entry and exit ---
    void SelectTab(int tab);
    void InitialisationDessinDecoupe();
    // The resize: framing, frame, block and cut again.
    void RedrawAll();
    void TraceDecoupe();
    void ZoomBlockClicked(int state);
    void EntryExitClicked(int entryType, int exitType);

    // A whole plan made without the tab (the command line): its path and
    // wire, its duration, and the validation panel shown when it is ready.
    void TakePlan(const CutPlan& plan, int normalOffsetIndex, int expertOffsetIndex);

    // --- Wire offset ---
    void OffsetClicked(bool expertGroup, int index);
    // txtDecalageExpert: a typed offset in mm (-3 to 3). Msg::OffsetOutOfRange
    // for anything else, and the offset stays.
    void OffsetTyped(const std::string& text);
    // The links between pieces of the project (the cut tab's check box).
    void LinksClicked(PieceLinks links);

    // --- Duration and animation ---
    bool CalculDureeDecoupe();
    void AnimationClicked();
    // TimerFilm: false once the animation is over (stop the timer).
    bool AnimationTick();
    // TimerClignotement: false once the blinking is over.
    bool BlinkTick();

    // --- Cutting run ---
    void Decouper();                 // cmdDecouper
    void AnnulerDecoupe();           // cmdAnnulerDecoupe
    void LancerDecoupe();            // cmdFaireOrigineAvantDecoupe
    void StopClicked();              // cmdSTOP
    void HeatLockClicked(int index); // optChauffePendantDecoupe
    void HeatDuringCutChanged(int value);
    void SetCutPanelMode(int mode);
    // The planned cut on the machine, after its homing when asked.
    void RunCut(bool withHoming);

    // --- Stop, resume and return ---
    void RepriseDecoupe();           // cmdRepriseDecoupe
    void LancerRetour();             // cmdLancerRetourApresStop
    void StopRetour();               // cmdStopRetourApresReprise
    void AnnulerReprise();           // cmdAnnulerReprise
    void StopHeatChanged(int value); // hscChauffeStop

private:
    Operator& Person() { return *m_.Person; }
    MessageAnswer Show(int number, MessageIcon icon = MessageIcon::None, MessageButtons buttons = MessageButtons::Ok);
    void ShowPlain(const std::string& text, MessageIcon icon = MessageIcon::None, const std::string& title = {});
    MessageAnswer ShowResult(const MachineResult& result);
    std::string Label(int number) const { return labels_ ? labels_(number) : std::string(); }
    bool ProjectEmpty() const;
    void SelectZeroOffsets();
    void ApplyChosenOffset();
    void TakePath(PathPlan planned);
    void ClearPreparedCut();
    void Publish() { m_.Panels.Publish(); }
    void EndAnimation();
    void PlanPanel(float offset);
    void ShowPanelRefusal();  // the panel plan's refusal, in a box

    bool MachineFree();
    void ShowValidationPanel();
    double ElapsedAt(const CutProgress& progress) const;
    void ShowProgress(const CutProgress& progress);
    void DrawProgress(const SequencePoint& from, double x, double y);
    void HomingEnded(const MachineResult& homed);
    void RunFromStart();
    void RunEnded(const MachineResult& end);
    void EndRunReady(CutOutcome outcome);
    void HeatOffEnd();
    void FaultEnd(const MachineResult& fault);
    void StopHandOver();
    void EndReturn(CutOutcome outcome);

    MachineContext& m_;
    LabelText labels_;
    Canvas* view_ = nullptr;
    const TableDrawing* table_ = nullptr;
    MaterialDatabase* materials_ = nullptr;
    ViewWindow window_;
    float pixel_ = 0.0f;
    // The cut that runs, as the machine was given it, and how it times it.
    CutJob job_;
    MachineTiming timing_;
    double drawnX_ = 0.0, drawnY_ = 0.0;
    StopPoint stop_;  // where the wire stopped, both towers, mm
    // A panel's towers, from the plan it came with: the wire the tab shows
    // then (the face), the left tower's, the right tower's and the
    // segments' times, which the job takes while the tab shows that wire.
    // Empty for a constant section.
    Sequence panelFace_;
    Sequence panelLeft_;
    Sequence panelRight_;
    std::vector<double> panelSeconds_;
    bool PanelWire() const;
    // A panel's whole plan, for its views (faces, towers, marks); none for a constant section.
    std::optional<CutPlan> panelPlan_;
};

} // namespace plz
