/*
 * Runs the cut tab: it keeps the prepared cut, the chosen offsets and the state of the panel and
 * animation, and answers the person's clicks. Showing the tab builds and draws the path; Decouper
 * joins the wire, times it and opens the validation panel, after which OffsetClicked can replace
 * the wire with a shifted one. Heat, speed and project are read from the shared machine context,
 * so a change there takes effect at the next step that reads it. Drawing is skipped while no view
 * is set, but the planning still runs.
 */
#include "cutting/CutSession.h"

#include "core/Messages.h"
#include "core/Numbers.h"
#include "cutting/WireOffset.h"
#include "machine/Bursts.h"

namespace plz {

namespace {
// The controls the animation disables, in the order it disables them.
const char* const AnimationControls[] = {
    "hscChauffeDecoupe", "comboMatieres",   "cmdGestionMatiere_0", "cmdGestionMatiere_1", "cmdGestionMatiere_2",
    "optEntrerBloc_0",   "optEntrerBloc_1", "optEntrerBloc_2",     "optSortirBloc_0",     "optSortirBloc_1",
    "optSortirBloc_2",   "cmdRetourOrigine", "cmdDecouper",        "SSTab1",
};

// The editing controls the cut tab hides.
const char* const EditingControls[] = {
    "cmdMiroirFichierSource", "cmdInverserSensSequ", "cmdAfficherSensSequ", "chkVoirPoints",
    "chkCouleurProfils",      "cmdAgrandirRetrecir", "chkZoomProjet",       "pctZoomInfo",
    "pctSequ",                "pctTransf",           "pctBandeauSaisie",    "lblDimensionSelection",
};
} // namespace

const char* CutOutcomeName(CutOutcome outcome) {
    switch (outcome) {
    case CutOutcome::None: return "none";
    case CutOutcome::Refused: return "refused";
    case CutOutcome::Ready: return "ready";
    case CutOutcome::Completed: return "completed";
    case CutOutcome::Stopped: return "stopped";
    case CutOutcome::StoppedBeforeMotion: return "stopped-before-motion";
    case CutOutcome::Interrupted: return "interrupted";
    case CutOutcome::Fault: return "fault";
    case CutOutcome::SwitchTestFailed: return "switch-test-failed";
    case CutOutcome::LinkLost: return "link-lost";
    case CutOutcome::Failed: return "failed";
    case CutOutcome::Returned: return "returned";
    case CutOutcome::ReturnStopped: return "return-stopped";
    case CutOutcome::Abandoned: return "abandoned";
    }
    return "none";
}

CutSession::CutSession(MachineContext& machine, LabelText labels) : m_(machine), labels_(std::move(labels)) {}

TravelZone CutSession::Zone() const {
    return TravelZone{m_.Type.TravelX, m_.Type.TravelY, m_.Type.TravelMargin, m_.Type.TravelBottom};
}

// Compares the selected index of the current mode with that mode's zero entry, so no distance is
// compared; the other mode's index has no say.
bool CutSession::OffsetIsZero() const {
    if (m_.App.OperatingMode == "Expert") return ExpertOffsetIndex == ExpertZeroOffsetIndex;
    return NormalOffsetIndex == NormalZeroOffsetIndex;
}

float CutSession::ChosenOffset() const {
    if (m_.App.OperatingMode == "Expert") return ExpertOffsetOf(ExpertOffsetIndex);
    return NormalOffsetOf(NormalOffsetIndex);
}

bool CutSession::ProjectEmpty() const { return m_.App.CurrentProject.ProjectSequences.empty(); }

// The number is recorded before the person is asked, so MessagesShown already holds it while the
// answer is awaited.
MessageAnswer CutSession::Show(int number, MessageIcon icon, MessageButtons buttons) {
    MessagesShown.push_back(number);
    return Person().ShowMessage(number, icon, buttons);
}

void CutSession::ShowPlain(const std::string& text, MessageIcon icon, const std::string& title) {
    MessagesShown.push_back(0);
    Person().ShowText(text, icon, title);
}

void CutSession::SelectZeroOffsets() {
    NormalOffsetIndex = NormalZeroOffsetIndex;
    ExpertOffsetIndex = ExpertZeroOffsetIndex;
}

// Path, Entry and Exit are left in place, so the tab can still draw the cut and Decouper can
// prepare it again without rebuilding the path.
void CutSession::ClearPreparedCut() {
    Cut.Wire.Points.clear();
    Cut.OffsetPath.Points.clear();
    m_.BurstRecords.clear();
}

// --- Cut tab and view ---

void CutSession::SelectTab(int tab) {
    if (tab == 1) {
        for (const char* control : EditingControls) Person().SetVisible(control, false);
        Person().SetVisible("chkZoomDecoupe", true);
        Person().SetVisible("cmdSimulation", true);
        CutTabShown = true;
        InitialisationDessinDecoupe();
    } else if (tab == 0) {
        for (const char* control : EditingControls) Person().SetVisible(control, true);
        Person().SetVisible("chkZoomDecoupe", false);
        Person().SetVisible("cmdSimulation", false);
        Person().SetVisible("pctDecoupe", false);
        CutTabShown = false;
        // The window then resets the editor's tool to "Déplacer" and redraws the project.
    }
}

// Rebuilds the cut from the project, unlike RedrawAll, which draws what Cut already holds. The
// table is drawn first because TraceTableDecoupe clears both layers, and for an empty project the
// method stops after the block and origin.
void CutSession::InitialisationDessinDecoupe() {
    const TravelZone zone = Zone();
    const Project& project = m_.App.CurrentProject;
    if (view_ && table_) {
        pixel_ = CalculRepAffDecoupe(*view_, *table_, zone, {ZoomBlock, project.BlockWidth, project.BlockHeight},
                                     window_);
        TraceTableDecoupe(*view_, *table_);
    }
    Person().SetVisible("pctDecoupe", true);
    if (view_) TraceBlocEtOrigine(*view_, zone, project.BlockWidth, project.BlockHeight, pixel_);
    if (ProjectEmpty()) return;

    m_.App.SimplifyTolerance = AssemblageSequencesPourDecoupe(project, m_.App.SimplifyDivisor, Cut);
    if (ClipToTravel(Cut.Path, zone)) Cut.Truncated = true;
    if (!Cut.Path.Points.empty()) RecomputeBounds(Cut.Path);
    // The flag is cleared once the message has been shown; left set, it would make the next offset
    // choice report a truncation of its own.
    if (Cut.Truncated) {
        Show(Msg::Truncated, MessageIcon::Information);
        Cut.Truncated = false;
    }
    CreationTrajetsEntreeSortie(Cut, project.EntryType, project.ExitType, project.BlockWidth, zone);
    TraceDecoupe();
}

void CutSession::RedrawAll() {
    if (!view_) return;
    const TravelZone zone = Zone();
    const Project& project = m_.App.CurrentProject;
    if (table_) {
        pixel_ = CalculRepAffDecoupe(*view_, *table_, zone, {ZoomBlock, project.BlockWidth, project.BlockHeight},
                                     window_);
        TraceTableDecoupe(*view_, *table_);
    }
    TraceBlocEtOrigine(*view_, zone, project.BlockWidth, project.BlockHeight, pixel_);
    TraceDecoupe();
}

void CutSession::TraceDecoupe() {
    if (!view_) return;
    CutDrawing how;
    how.ProjectEmpty = ProjectEmpty();
    how.IntoBackground = SimulationRunning;
    // The shifted path shows only while the validation panel is open with a nonzero choice; at
    // other times OffsetPath may be empty or out of date.
    how.ShowOffset = ValidationPanelVisible && !OffsetIsZero();
    // The qualifier is needed: the member of the same name hides the free function.
    plz::TraceDecoupe(*view_, Cut, pixel_, how);
    drawnX_ = drawnY_ = INT32_MIN;
}

void CutSession::ZoomBlockClicked(int state) {
    ZoomBlock = state;
    InitialisationDessinDecoupe();
}

// The choice is stored in the project even when the tab is hidden or the project empty;
// InitialisationDessinDecoupe then applies it when the tab is next shown.
void CutSession::EntryExitClicked(int entryType, int exitType) {
    Project& project = m_.App.CurrentProject;
    project.EntryType = entryType;
    project.ExitType = exitType;
    if (!CutTabShown || ProjectEmpty()) return;
    CreationTrajetsEntreeSortie(Cut, entryType, exitType, project.BlockWidth, Zone());
    TraceDecoupe();
}

// --- Wire offset ---

void CutSession::OffsetClicked(bool expertGroup, int index) {
    if (expertGroup) {
        if (index < 0 || index > ExpertOffsetLast) return;
        ExpertOffsetIndex = index;
        Person().SetText("lblDecalageExpert", ExpertOffsetText(index));
    } else {
        if (index < NormalOffsetFirst || index > NormalOffsetLast) return;
        NormalOffsetIndex = index;
    }
    const bool expertMode = m_.App.OperatingMode == "Expert";
    // A choice for the other mode, or one made while the panel is closed, is remembered without
    // touching the prepared wire.
    if (expertGroup != expertMode || !ValidationPanelVisible) return;

    const Project& project = m_.App.CurrentProject;
    const TravelZone zone = Zone();
    const float d = ChosenOffset();
    bool fellBack = false;
    if (d != 0.0f) {
        OffsetResult shifted = ComputeWireOffset(Cut.Path, d);
        if (shifted.Message != 0) {
            Show(shifted.Message, MessageIcon::Error);
            fellBack = true;
        } else {
            Cut.OffsetPath = std::move(shifted.Path);
        }
    }
    if (d == 0.0f || fellBack) Cut.OffsetPath = Cut.Path;
    if (ClipToTravel(Cut.OffsetPath, zone)) Cut.Truncated = true;
    if (Cut.Truncated) {
        Show(Msg::OffsetTruncated, MessageIcon::Information);
        Cut.Truncated = false;
    }
    // A shifted path with nothing left to cut is no choice either.
    if (!fellBack && d != 0.0f && Cut.OffsetPath.Points.size() < 2) {
        Show(Msg::CoincidentPoints, MessageIcon::Error);
        fellBack = true;
        Cut.OffsetPath = Cut.Path;
        ClipToTravel(Cut.OffsetPath, zone);
    }
    if (fellBack) {
        // Back to no offset, so the panel keeps the wire it showed.
        SelectZeroOffsets();
        Person().SetText("lblDecalageExpert", ExpertOffsetText(ExpertZeroOffsetIndex));
    }
    if (!Cut.OffsetPath.Points.empty()) RecomputeBounds(Cut.OffsetPath);
    CreationTrajetsEntreeSortieDecalage(Cut, project.EntryType, project.ExitType, project.BlockWidth, zone);
    // OffsetIsZero reads the indexes that a fallback has just reset, so after a failed shift the
    // wire is joined from Entry, Path and Exit. Deciding by d here would pick the offset set
    // instead.
    AssemblageTrajetComplet(Cut, OffsetIsZero(), m_.App.CutSpeed);
    CalculDureeDecoupe();
    TraceDecoupe();
}

// --- Duration and animation ---

bool CutSession::CalculDureeDecoupe() {
    WarmUpSeconds = WarmUpTime(m_.App.MachineTypeName, m_.App.CutHeat);
    // Works on Cut.Wire as it stands, so the wire must be joined first and the call repeated after
    // it changes.
    const float seconds = plz::PrepareCutBursts(m_, Cut.Wire.Points, WarmUpSeconds,
                                                static_cast<int>(RoundHalfEven(m_.App.CutHeat)));
    // Any negative result counts as failure; MotionSeconds is then set to -1 and the duration text
    // is left as it was.
    if (seconds == -1.0f || seconds < 0.0f) {
        MotionSeconds = -1.0f;
        Show(Msg::DurationFailed, MessageIcon::Error);
        return false;
    }
    MotionSeconds = seconds;
    DurationText = FormatDurationText(seconds, WarmUpSeconds, m_.App.CutHeat, m_.App.CutSpeed,
                                      m_.App.OperatingMode, labels_);
    Person().SetText("lblDureeDecoupe", DurationText);
    return true;
}

void CutSession::SetAnimationControlsEnabled(bool enabled) {
    if (enabled) {
        Person().SetEnabled("SSTab1", true);
        for (const char* control : AnimationControls)
            if (std::string_view(control) != "SSTab1") Person().SetEnabled(control, true);
    } else {
        for (const char* control : AnimationControls) Person().SetEnabled(control, false);
    }
}

void CutSession::SimulationClicked() {
    if (!SimulationRunning) {
        if (ProjectEmpty()) return;
        // BlinkTick shows the label at 4, hides it at 5 and stops when the count reaches 6.
        BlinkCount = 4.0f;
        BlinkTimerRunning = true;
        SimulationRunning = true;
        Person().SetVisible("pctMasquage", true);
        SetAnimationControlsEnabled(false);
        TraceDecoupe();  // into the background: each frame clears back to it
        SimulationFrames = AnimationFrames(Cut.Entry, Cut.Path, Cut.Exit);
        // Frame numbers count from 1, so frame n is element n - 1. An empty list has nothing to
        // tick through, so the animation ends at once and the controls come back.
        SimulationFrame = 1;
        if (SimulationFrames.empty()) EndAnimation();
        return;
    }
    Person().SetVisible("lblAvertissementDecoupe", false);
    Person().SetText("lblAvertissementDecoupe", "");
    EndAnimation();
}

// SimulationRunning is cleared first so that RedrawAll puts the path back in the temporary layer;
// were it still set, the path would be drawn into the background again.
void CutSession::EndAnimation() {
    SimulationRunning = false;
    RedrawAll();
    SetAnimationControlsEnabled(true);
    Person().SetVisible("pctMasquage", false);
}

// Draws one frame and reports whether more follow. With three frames the calls return true, true
// and false: the third draws its point, then ends the animation and moves the counter to 4.
bool CutSession::SimulationTick() {
    if (!SimulationRunning) return false;
    if (view_) view_->ClearLayer(Layer::Temporary);
    if (SimulationFrame >= 1 && SimulationFrame <= static_cast<int32_t>(SimulationFrames.size())) {
        const FramePoint& p = SimulationFrames[static_cast<size_t>(SimulationFrame - 1)];
        if (view_) {
            view_->SetLayer(Layer::Temporary);
            view_->SetPen(cutcolours::Offset, 1);
            view_->SetFill(true, cutcolours::Offset);
            view_->Circle(p.X, p.Y, 1.5f);
            view_->SetFill(false);
            view_->SetLayer(Layer::Persistent);
        }
    }
    if (SimulationFrame >= static_cast<int32_t>(SimulationFrames.size())) {
        EndAnimation();
        ++SimulationFrame;
        return false;
    }
    ++SimulationFrame;
    return true;
}

bool CutSession::BlinkTick() {
    if (!BlinkTimerRunning) return false;
    // Two toggles per start: the label shows, then hides again.
    Person().SetVisible("lblAvertissementDecoupe", BlinkCount == 4.0f);
    BlinkCount += 1.0f;
    if (BlinkCount >= 6.0f) BlinkTimerRunning = false;
    return BlinkTimerRunning;
}

// --- Validation panel ---

void CutSession::SetCutPanelMode(int mode) {
    PanelMode = mode;
    const bool expert = m_.App.OperatingMode == "Expert";
    // Mode 1 shows STOP in place of Cancel and hides the action and both offset frames; any other
    // value brings back the action frame and the offset frame of the current operating mode, and
    // resets the duration text and heating bar.
    if (mode == 1) {
        Person().SetVisible("lblAvertissementDecoupe", false);
        Person().SetVisible("cmdAnnulerDecoupe", false);
        Person().SetVisible("cmdSTOP", true);
        Person().SetVisible("frameAction", false);
        Person().SetVisible("frameDecalage", false);
        Person().SetVisible("frmDecalageExpert", false);
    } else {
        Person().SetVisible("cmdAnnulerDecoupe", true);
        Person().SetVisible("cmdSTOP", false);
        Person().SetVisible("frameAction", true);
        Person().SetVisible(expert ? "frmDecalageExpert" : "frameDecalage", true);
        Person().SetText("lblAvertissementDecoupe", "");
        Person().SetVisible("lblAvertissementDecoupe", false);
        Person().SetText("lblDureeDecoupe", "");
        Person().SetProgress("progrbarChauffe", 0, 100);
        Person().SetVisible("progrbarChauffe", false);
    }
}

// Prepares a cut without starting it. Outcome is set to Refused near the start, so each early
// return leaves that answer, and becomes Ready once the wire is timed and the panel is open.
void CutSession::Decouper() {
    SelectZeroOffsets();
    Outcome = CutOutcome::Refused;
    // A project whose path is a single point, or was clipped away entirely,
    // has no segment to cut either.
    if (ProjectEmpty() || Cut.Path.Points.size() < 2 || Cut.Entry.Points.empty() || Cut.Exit.Points.empty()) {
        Show(Msg::NothingToCut, MessageIcon::Information);
        return;
    }
    if (materials_) {
        const SettingsFile& settings = materials_->Settings();
        const float heat = StoredMaterialHeat(settings, m_.App.CurrentMaterialName);
        const float speed = StoredMaterialSpeed(settings, m_.App.CurrentMaterialName);
        // Asks what to do when the heat or speed in use differs from the stored material: Yes
        // stores the current values, No goes on with them unstored, and Cancel leaves before the
        // panel or the wire is touched.
        if (heat != m_.App.CutHeat || speed != m_.App.CutSpeed) {
            const MessageAnswer answer = Show(Msg::MaterialChanged, MessageIcon::Warning, MessageButtons::YesNoCancel);
            if (answer == MessageAnswer::Cancel) return;
            if (answer == MessageAnswer::Yes) {
                const MaterialOutcome stored = materials_->OverwriteCurrent(m_.App);
                for (int message : stored.Messages)
                    Show(message, message == Msg::HeatOutOfRange || message == Msg::SpeedOutOfRange
                                      ? MessageIcon::Error
                                      : MessageIcon::None);
            }
        }
    }
    SetCutPanelMode(0);
    // True fits the offsets reset on entry: the first wire is the unshifted one, and OffsetClicked
    // replaces it if an offset is picked.
    AssemblageTrajetComplet(Cut, true, m_.App.CutSpeed);
    // A wire that cannot be timed is thrown away, so none without a duration stays behind, and the
    // validation panel is not opened.
    if (!CalculDureeDecoupe()) {
        ClearPreparedCut();
        return;
    }
    // The heat starts locked. Option 0 is the one that unlocks it (see HeatLockClicked), so it is
    // disabled along with the slider; otherwise a click on it would enable the slider again.
    HeatLocked = true;
    Person().SetEnabled("hscChauffePendantDecoupe", false);
    Person().SetEnabled("optChauffePendantDecoupe_0", false);
    ValidationPanelVisible = true;
    Person().SetVisible("pctValidationDecoupe", true);
    Outcome = CutOutcome::Ready;
    TraceDecoupe();
}

// The panel flag and the offsets are reset before the redraw, because TraceDecoupe reads them to
// decide whether to draw the shifted path.
void CutSession::AnnulerDecoupe() {
    ValidationPanelVisible = false;
    Person().SetVisible("pctValidationDecoupe", false);
    SelectZeroOffsets();
    ClearPreparedCut();
    TraceDecoupe();
}

void CutSession::StopClicked() { Person().StopRequested = true; }

void CutSession::HeatLockClicked(int index) {
    HeatLocked = index == 1;
    Person().SetEnabled("hscChauffePendantDecoupe", !HeatLocked);
}

// A value outside the slider's range is brought to its nearest end. Unlike StopHeatChanged, this
// also raises HeatChangedDuringCut, so a new heat can be noticed while a cut is under way.
void CutSession::HeatDuringCutChanged(int value) {
    if (!CutTabShown) return;
    m_.App.CutHeat = static_cast<float>(std::clamp(value, HeatSliderMin, HeatSliderMax));
    Person().SetText("lblChauffePendantDecoupe", HeatLabelText(m_.App.CutHeat));
    Person().HeatChangedDuringCut = true;
}

void CutSession::StopHeatChanged(int value) {
    if (!CutTabShown) return;
    m_.App.CutHeat = static_cast<float>(std::clamp(value, HeatSliderMin, HeatSliderMax));
    Person().SetText("lblChauffeStop", HeatLabelText(m_.App.CutHeat));
}

} // namespace plz
