#include "panels/CutSession.h"

#include "cutting/CutPlan.h"
#include "cutting/View3D.h"

#include "core/Messages.h"
#include "core/Numbers.h"
#include "cutting/WireOffset.h"
#include "editor/PanelSections.h"
#include "library/ProjectFile.h"
#include "machine/interpolator/Bursts.h"

namespace plz {

namespace {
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

TravelZone CutSession::Zone() const { return m_.Machine().Travel(); }

bool CutSession::OffsetIsZero() const { return ChosenOffset() == 0.0f; }

float CutSession::ChosenOffset() const {
    if (m_.App.OperatingMode == "Expert") return TypedOffset ? *TypedOffset : ExpertOffsetOf(ExpertOffsetIndex);
    return NormalOffsetValue(NormalOffsetIndex);
}

float CutSession::NormalOffsetValue(int index) const {
    // Half a millimetre either way is what the buttons offered before a kerf was set.
    if (NormalStep == 0.5f) return NormalOffsetOf(index);
    if (index == NormalOffsetFirst) return -NormalStep;
    if (index == NormalOffsetLast) return NormalStep;
    return 0.0f;
}

std::string CutSession::NormalOffsetText(int index, char decimalSeparator) const {
    const float d = NormalOffsetValue(index);
    std::string text = FormatNumber(d, 2, 0);
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
    if (d > 0.0f) text = "+" + text;
    else if (d < 0.0f) text = "\u2212" + text.substr(1);  // a minus sign, not a hyphen
    return text + " mm";
}

void CutSession::SelectOffsetValue(float d) {
    TypedOffset.reset();
    ExpertOffsetIndex = ExpertZeroOffsetIndex;
    bool button = false;
    for (int k = 0; k <= ExpertOffsetLast && !button; ++k)
        if (ExpertOffsetOf(k) == d) ExpertOffsetIndex = k, button = true;
    if (!button) TypedOffset = d;
    Panel().ExpertOffsetText = TypedOffset ? FormatNumber(d, 2, 0) + "mm" : ExpertOffsetText(ExpertOffsetIndex);
    if (d == 0.0f) {
        NormalOffsetIndex = NormalZeroOffsetIndex;
    } else {
        NormalStep = std::abs(d);
        NormalOffsetIndex = d < 0.0f ? NormalOffsetFirst : NormalOffsetLast;
    }
}

bool CutSession::ProjectEmpty() const { return m_.App.CurrentProject.ProjectSequences.empty(); }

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
    TypedOffset.reset();
}

void CutSession::ClearPreparedCut() {
    Cut.Wire.Points.clear();
    Cut.OffsetPath.Points.clear();
    m_.BurstRecords.clear();
}

// --- Cut tab and view ---

void CutSession::SelectTab(int tab) {
    // The animation never outlives the tab it plays on.
    if (AnimationPlaying) EndAnimation();
    if (tab == 1) {
        Panel().TabShown = true;
        CutTabShown = true;
        InitialisationDessinDecoupe();
    } else if (tab == 0) {
        Panel().TabShown = false;
        Panel().ViewShown = false;
        CutTabShown = false;
        Publish();
        // The window then resets the editor's tool to "Déplacer" and redraws the project.
    }
}

void CutSession::InitialisationDessinDecoupe() {
    const TravelZone zone = Zone();
    const Project& project = m_.App.CurrentProject;
    if (view_ && table_) {
        pixel_ = CalculRepAffDecoupe(*view_, *table_, zone, {ZoomBlock, project.BlockWidth, project.BlockHeight},
                                     window_);
        TraceTableDecoupe(*view_, *table_);
    }
    Panel().ViewShown = true;
    Publish();
    if (view_) TraceBlocEtOrigine(*view_, zone, project.BlockWidth, project.BlockHeight, pixel_);
    if (ProjectEmpty()) return;

    if (project.Panel) {
        PlanPanel(0.0f);
        TraceDecoupe();
        return;
    }
    panelPlan_.reset();
    ++PlanVersion;
    PathPlan planned = PlanPath(project, m_.App.SimplifyDivisor, zone);
    const bool truncated = planned.Truncated;
    TakePath(std::move(planned));
    if (truncated) Show(Msg::Truncated, MessageIcon::Information);
    TraceDecoupe();
}

void CutSession::TakePath(PathPlan planned) {
    m_.App.SimplifyTolerance = planned.SimplifyTolerance;
    // The path changes; a wire asked for already stays until it is asked for again.
    Cut.Path = std::move(planned.Cut.Path);
    Cut.Entry = std::move(planned.Cut.Entry);
    Cut.Exit = std::move(planned.Cut.Exit);
    Crossings = std::move(planned.Crossings);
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
    how.IntoBackground = AnimationPlaying;
    how.ShowOffset = ValidationPanelVisible && !OffsetIsZero();
    how.Crossings = &Crossings;
    plz::TraceDecoupe(*view_, Cut, pixel_, how);
    if (panelPlan_ && !how.ProjectEmpty) TracePanel(*view_, *panelPlan_, Zone(), pixel_);
    drawnX_ = drawnY_ = INT32_MIN;
}

void CutSession::PlanPanel(float offset) {
    PlanSettings how;
    how.SimplifyDivisor = m_.App.SimplifyDivisor;
    how.Offset = offset;
    how.HeatPercent = m_.App.CutHeat;
    how.SpeedMmPerS = m_.App.CutSpeed;
    how.Material = m_.App.CurrentMaterialName;
    panelPlan_ = PlanCut(m_.App.CurrentProject, how, Machine());
    ++PlanVersion;
    const CutPlan& plan = *panelPlan_;
    Cut = plan.Path.Cut;
    // A refused panel has no wire to cut: nothing may run it as a constant section.
    if (plan.Refusal) Cut.Wire.Points.clear();
    // The job takes the towers as long as the tab shows this plan's wire.
    const bool panel = plan.Job.Panel();
    panelFace_ = panel ? plan.Path.Cut.Wire : Sequence{};
    panelLeft_ = panel ? plan.Job.Wire : Sequence{};
    panelRight_ = panel ? plan.Job.RightTower : Sequence{};
    panelSeconds_ = panel ? plan.Job.SegmentSeconds : std::vector<double>{};
}

std::optional<double> CutSession::WirePointAt(double x, double y, bool onRootFace) const {
    const Sequence* path = &Cut.Wire;
    if (panelPlan_) {
        const Sequence& faces = onRootFace ? panelPlan_->Faces.Root : panelPlan_->Faces.Left;
        if (!faces.Points.empty()) path = &faces;
    }
    return NearestPathPosition(*path, x, y);
}

void CutSession::ZoomBlockClicked(int state) {
    ZoomBlock = state;
    InitialisationDessinDecoupe();
}

void CutSession::EntryExitClicked(int entryType, int exitType) {
    Project& project = m_.App.CurrentProject;
    project.EntryType = entryType;
    project.ExitType = exitType;
    if (!CutTabShown || ProjectEmpty()) return;
    if (project.Panel) {
        // Both faces enter and leave alike: the panel is planned again with its new moves.
        PlanPanel(0.0f);
        TraceDecoupe();
        return;
    }
    if (project.Links == PieceLinks::Around) {
        // The first and last pieces, and the bends of the entry and exit,
        // follow the routes chosen.
        TakePath(PlanPath(project, m_.App.SimplifyDivisor, Zone()));
    } else {
        CreationTrajetsEntreeSortie(Cut, entryType, exitType, project.BlockWidth, Zone());
        const PathPlan crossings = PlanPath(project, m_.App.SimplifyDivisor, Zone());
        Crossings = crossings.Crossings;
    }
    TraceDecoupe();
}

void CutSession::LinksClicked(PieceLinks links) {
    Project& project = m_.App.CurrentProject;
    if (project.Links == links) return;
    project.Links = links;
    if (!CutTabShown || ProjectEmpty()) return;
    // A wire asked for was planned on the other links: the cut is asked for again.
    if (ValidationPanelVisible) AnnulerDecoupe();
    InitialisationDessinDecoupe();
}

// --- Wire offset ---

void CutSession::OffsetClicked(bool expertGroup, int index) {
    if (expertGroup) {
        if (index < 0 || index > ExpertOffsetLast) return;
        ExpertOffsetIndex = index;
        Panel().ExpertOffsetText = ExpertOffsetText(index);
        Publish();
    } else {
        if (index < NormalOffsetFirst || index > NormalOffsetLast) return;
        NormalOffsetIndex = index;
    }
    const bool expertMode = m_.App.OperatingMode == "Expert";
    if (expertGroup) TypedOffset.reset();
    if (expertGroup != expertMode || !ValidationPanelVisible) return;
    ApplyChosenOffset();
}

void CutSession::OffsetTyped(const std::string& text) {
    std::string number = text;
    const bool isNumber = IsDecimalNumber(number);
    const double d = isNumber ? ParseNumber(number) : 0.0;
    if (!isNumber || !(std::abs(d) <= MaxWireOffset)) {
        Show(Msg::OffsetOutOfRange, MessageIcon::Error);
        return;
    }
    TypedOffset = static_cast<float>(d);
    Panel().ExpertOffsetText = FormatNumber(d, 2, 0) + "mm";
    Publish();
    if (m_.App.OperatingMode != "Expert" || !ValidationPanelVisible) return;
    ApplyChosenOffset();
}

// The offset chosen on the panel: its path, wire and duration, and the
// project keeps it for the next time the cut is asked for.
void CutSession::ApplyChosenOffset() {
    Project& project = m_.App.CurrentProject;
    const float chosen = ChosenOffset();
    if (panelPlan_) {
        // A panel's offset is laid on each face before the towers are found: planned whole again.
        PlanPanel(chosen);
        for (int message : panelPlan_->Messages()) Show(message, MessageIcon::Information);
        // An offset that cannot be made, or takes a tower out of the travel,
        // goes back to none: the panel keeps the wire it could cut.
        if (panelPlan_->Offset.FellBack() || panelPlan_->Refusal) {
            SelectZeroOffsets();
            Panel().ExpertOffsetText = ExpertOffsetText(ExpertZeroOffsetIndex);
            PlanPanel(0.0f);
        } else {
            project.WireOffset = chosen;
        }
        CalculDureeDecoupe();
        TraceDecoupe();
        return;
    }
    if (project.Links == PieceLinks::Around && std::abs(chosen) != std::abs(project.WireOffset.value_or(0.0f))) {
        // The links keep the kerf of the new offset away from the pieces.
        Project planned = project;
        planned.WireOffset = chosen;
        TakePath(PlanPath(planned, m_.App.SimplifyDivisor, Zone()));
    }
    const OffsetPlan offset = PlanOffset(Cut, ChosenOffset(), m_.App.CurrentProject, Zone());
    if (offset.FailureMessage) Show(offset.FailureMessage, MessageIcon::Error);
    if (offset.Truncated) Show(Msg::OffsetTruncated, MessageIcon::Information);
    if (offset.NothingLeft) Show(Msg::CoincidentPoints, MessageIcon::Error);
    if (offset.FellBack()) {
        // Back to no offset, so the panel keeps the wire it showed.
        SelectZeroOffsets();
        Panel().ExpertOffsetText = ExpertOffsetText(ExpertZeroOffsetIndex);
    } else {
        project.WireOffset = chosen;
    }
    AssemblageTrajetComplet(Cut, OffsetIsZero(), m_.App.CutSpeed);
    CalculDureeDecoupe();
    TraceDecoupe();
}

void CutSession::TakePlan(const CutPlan& plan, int normalOffsetIndex, int expertOffsetIndex) {
    Cut = plan.Path.Cut;
    Crossings = plan.Crossings;
    // A panel's towers come with its job, whose wire is the left tower's.
    const bool panel = plan.Job.Panel();
    panelFace_ = panel ? plan.Path.Cut.Wire : Sequence{};
    panelLeft_ = panel ? plan.Job.Wire : Sequence{};
    panelRight_ = panel ? plan.Job.RightTower : Sequence{};
    panelSeconds_ = panel ? plan.Job.SegmentSeconds : std::vector<double>{};
    m_.App.SimplifyTolerance = plan.Path.SimplifyTolerance;
    NormalOffsetIndex = plan.Offset.FellBack() ? NormalZeroOffsetIndex : normalOffsetIndex;
    ExpertOffsetIndex = plan.Offset.FellBack() ? ExpertZeroOffsetIndex : expertOffsetIndex;
    Outcome = CutOutcome::Refused;
    if (!plan.Ready()) {
        // What the machine said of it stays for the cut's refusal.
        timing_ = plan.Timing;
        MotionSeconds = -1.0f;
        return;
    }
    WarmUpSeconds = static_cast<int16_t>(plan.Job.WarmUpSeconds);
    timing_ = plan.Timing;
    MotionSeconds = static_cast<float>(timing_.MotionSeconds);
    DurationText = FormatDurationText(MotionSeconds, WarmUpSeconds, m_.App.CutHeat, m_.App.CutSpeed,
                                      m_.App.OperatingMode, labels_);
    Panel().DurationText = DurationText;
    ShowValidationPanel();
}

// --- Duration and animation ---

bool CutSession::CalculDureeDecoupe() {
    WarmUpSeconds = static_cast<int16_t>(Machine().WarmUpSeconds(m_.App.CutHeat));
    timing_ = Machine().Time(PlannedJob());
    const float seconds = timing_.Valid ? static_cast<float>(timing_.MotionSeconds) : -1.0f;
    if (seconds < 0.0f) {
        MotionSeconds = -1.0f;
        Show(timing_.Problem != 0 ? timing_.Problem : Msg::DurationFailed, MessageIcon::Error);
        return false;
    }
    MotionSeconds = seconds;
    DurationText = FormatDurationText(seconds, WarmUpSeconds, m_.App.CutHeat, m_.App.CutSpeed,
                                      m_.App.OperatingMode, labels_);
    Panel().DurationText = DurationText;
    Publish();
    return true;
}

void CutSession::AnimationClicked() {
    if (!AnimationPlaying) {
        if (ProjectEmpty()) return;
        BlinkCount = 4.0f;
        BlinkTimerRunning = true;
        AnimationPlaying = true;
        Panel().AnimationRunning = true;
        Publish();
        TraceDecoupe();  // into the background: each frame clears back to it
        AnimationPoints = AnimationFrames(Cut.Entry, Cut.Path, Cut.Exit);
        AnimationFrame = 1;
        if (AnimationPoints.empty()) EndAnimation();
        return;
    }
    Panel().WarningShown = false;
    Panel().WarningText.clear();
    EndAnimation();
}

void CutSession::EndAnimation() {
    AnimationPlaying = false;
    RedrawAll();
    Panel().AnimationRunning = false;
    Publish();
}

bool CutSession::AnimationTick() {
    if (!AnimationPlaying) return false;
    if (view_) view_->ClearLayer(Layer::Temporary);
    if (AnimationFrame >= 1 && AnimationFrame <= static_cast<int32_t>(AnimationPoints.size())) {
        const FramePoint& p = AnimationPoints[static_cast<size_t>(AnimationFrame - 1)];
        if (view_) {
            view_->SetLayer(Layer::Temporary);
            view_->SetPen(cutcolours::Offset, 1);
            view_->SetFill(true, cutcolours::Offset);
            view_->Circle(p.X, p.Y, 1.5f);
            view_->SetFill(false);
            view_->SetLayer(Layer::Persistent);
        }
    }
    if (AnimationFrame >= static_cast<int32_t>(AnimationPoints.size())) {
        EndAnimation();
        ++AnimationFrame;
        return false;
    }
    ++AnimationFrame;
    return true;
}

bool CutSession::BlinkTick() {
    if (!BlinkTimerRunning) return false;
    // Two toggles per start: the label shows, then hides again.
    Panel().WarningShown = BlinkCount == 4.0f;
    Publish();
    BlinkCount += 1.0f;
    if (BlinkCount >= 6.0f) BlinkTimerRunning = false;
    return BlinkTimerRunning;
}

// --- Validation panel ---

void CutSession::SetCutPanelMode(int mode) {
    CutPanelState& panel = Panel();
    panel.Running = mode == 1;
    panel.WarningShown = false;
    if (mode != 1) {
        panel.WarningText.clear();
        panel.DurationText.clear();
        panel.WarmUpPercent = 0;
        panel.WarmUpShown = false;
        panel.Phase = CutPhase::Idle;
    }
    Publish();
}

void CutSession::ShowPanelRefusal() {
    MessageRequest box;
    box.Number = panelPlan_->Refusal;
    box.Icon = MessageIcon::Error;
    // Sections that cannot go together are named as the person knows them,
    // a tower leaving the travel by the tower and the point where it leaves;
    // the plan's own detail is the command line's, in English.
    const std::optional<WingPanel>& panel = m_.App.CurrentProject.Panel;
    const std::vector<PanelMessageLine> lines = PanelMessageLines(*panelPlan_, Zone(), labels_);
    const auto refused = std::find_if(lines.begin(), lines.end(),
                                      [&](const PanelMessageLine& l) { return l.Message == box.Number; });
    if (ConcernsSections(box.Number) && panel) {
        box.Suffix = SectionShownName(panel->Root) + ", " + SectionShownName(panel->Tip);
    } else if (refused != lines.end()) {
        for (const std::string& place : refused->Places) box.Suffix += (box.Suffix.empty() ? "" : "; ") + place;
    } else {
        box.Suffix = panelPlan_->RefusalDetail;
    }
    MessagesShown.push_back(box.Number);
    Person().Show(box);
}

void CutSession::Decouper() {
    SelectZeroOffsets();
    Outcome = CutOutcome::Refused;
    // A project whose path is a single point, or was clipped away entirely,
    // has no segment to cut either.
    if (ProjectEmpty() || Cut.Path.Points.size() < 2 || Cut.Entry.Points.empty() || Cut.Exit.Points.empty()) {
        // A panel refused before it has a path says why, not that nothing is there.
        if (panelPlan_ && panelPlan_->Refusal && !ProjectEmpty()) ShowPanelRefusal();
        else Show(Msg::NothingToCut, MessageIcon::Information);
        return;
    }
    if (materials_) {
        const SettingsFile& settings = materials_->Settings();
        const float heat = StoredMaterialHeat(settings, m_.App.CurrentMaterialName);
        const float speed = StoredMaterialSpeed(settings, m_.App.CurrentMaterialName);
        const float kerf = StoredMaterialKerf(settings, m_.App.CurrentMaterialName);
        if (heat != m_.App.CutHeat || speed != m_.App.CutSpeed || kerf != m_.App.CutKerf) {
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
    if (panelPlan_) {
        PlanPanel(0.0f);
        if (panelPlan_->Refusal) {
            ShowPanelRefusal();
            TraceDecoupe();
            return;
        }
    }
    SetCutPanelMode(0);
    // The offset the project was last cut with, else the material's kerf.
    const Project& project = m_.App.CurrentProject;
    const float start = project.WireOffset ? *project.WireOffset : m_.App.CutKerf;
    if (!project.WireOffset) NormalStep = m_.App.CutKerf > 0.0f ? m_.App.CutKerf : 0.5f;
    if (start != 0.0f) {
        SelectOffsetValue(start);
        Publish();
        ShowValidationPanel();
        ApplyChosenOffset();
        if (MotionSeconds < 0.0f) {
            // The machine cannot time it: no panel, as without an offset.
            AnnulerDecoupe();
            Outcome = CutOutcome::Refused;
        }
        return;
    }
    if (!panelPlan_) AssemblageTrajetComplet(Cut, true, m_.App.CutSpeed);
    if (!CalculDureeDecoupe()) {
        ClearPreparedCut();
        return;
    }
    ShowValidationPanel();
    TraceDecoupe();
}

// A planned cut is ready: the validation panel shows it, the heat locked.
void CutSession::ShowValidationPanel() {
    Panel().HeatLocked = true;
    Panel().HeatLockEnabled = false;
    ValidationPanelVisible = true;
    Panel().ValidationShown = true;
    Publish();
    Outcome = CutOutcome::Ready;
}

void CutSession::AnnulerDecoupe() {
    ValidationPanelVisible = false;
    Panel().ValidationShown = false;
    Publish();
    SelectZeroOffsets();
    ClearPreparedCut();
    TraceDecoupe();
}

void CutSession::StopClicked() { m_.Gate.RequestStop(StopReason::Button); }

void CutSession::HeatLockClicked(int index) {
    Panel().HeatLocked = index == 1;
    Publish();
}

void CutSession::HeatDuringCutChanged(int value) {
    if (!CutTabShown) return;
    m_.App.CutHeat = static_cast<float>(std::clamp(value, HeatSliderMin, HeatSliderMax));
    Panel().HeatDuringCutText = HeatLabelText(m_.App.CutHeat);
    Publish();
    Person().HeatChangedDuringCut = true;
}

void CutSession::StopHeatChanged(int value) {
    if (!CutTabShown) return;
    m_.App.CutHeat = static_cast<float>(std::clamp(value, HeatSliderMin, HeatSliderMax));
    Panel().StopHeatText = HeatLabelText(m_.App.CutHeat);
    Publish();
}

} // namespace plz
