// The tool-bar commands around the project file: New, Open, Save, Save as / Export.
#include <algorithm>

#include "core/Messages.h"
#include "core/Paths.h"
#include "editor/Editor.h"
#include "library/ProfileFiles.h"
#include "library/ProjectFile.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

namespace plz {

namespace {
// Starts, loads, saves and exports the project, and keeps the caption, the remembered path and the
// settings in line with the file in use. OpenProject builds on NewProject for a clean state, then
// fills in the data and ends with SetProjectFile, which marks the project as having a file.
// SaveProject depends on that mark, while an export leaves it alone. Results pair a message
// number, 0 for none, with a success flag.
constexpr const char* ProgramCaption = "Plenzor Software";
}

void Editor::NewProject() {
    Project& p = project();
    viewState_.ZoomBloc = false;
    p.ProjectSequences.clear();
    p.Panel.reset();
    p.SelectedCount = 0;
    app_.SourceScale = 1.0f;
    p.ProjectHasFile = false;
    // A project begun here keeps its links out of the pieces; one opened
    // takes the file's choice after this.
    p.Links = PieceLinks::Around;
    p.WireOffset.reset();
    caption_ = ProgramCaption;
    drag_ = DragKind::None;
    tools_.BandActive = false;
    points_ = PointToolState{};
    measureLabel_.Visible = false;
    // A new project starts unfitted: options left on would scale its first profile.
    fit_ = {false, false, false};
    SetViewWindow(0.0f, machine_.TravelX, 0.0f, machine_.TravelY);
    TraceTransf(0);
    savedRevision_ = history_.Revision();
    tools_.StretchTotalX = tools_.StretchTotalY = 1.0f;
    tools_.MoveTotalX = tools_.MoveTotalY = 0.0f;
    tools_.RotationTotal = 0.0f;
    ShowToolFields(false);
}

void Editor::SetProjectFile(const std::string& path, const SettingsFile* settings) {
    projectPath_ = path;
    if (settings) {
        settings->WriteSetting(Ini::FilesSection, Ini::LastProjectKey, path);
        settings->WriteSetting(Ini::FilesSection, Ini::LastFolderKey, DirectoryOf(path));
    }
    caption_ = std::string(ProgramCaption) + " - " + FileNameOf(path);
    project().ProjectHasFile = true;
}

FileCommandResult Editor::OpenProject(const std::string& path, const SettingsFile* settings, bool creationTabShown) {
    // The file is read whole before anything changes: a broken file leaves the
    // project as it was.
    ProjectReadResult read = ReadProjectFile(path);
    if (!read.Ok)
        return {read.Message ? read.Message : Msg::ReadFailed, false, read.Detail, read.Line, read.EndsEarly,
                read.CannotOpen};
    // A panel is shown by its root face: one that cannot be built is refused
    // as a broken file is, before anything changes.
    PanelFaces faces;
    if (read.Data.Panel) {
        // Its values as the dialog would take them, whatever this machine's
        // towers: the cut then says whether they stand between them.
        const std::vector<PanelProblem> problems = CheckPanel(*read.Data.Panel, 1e9f);
        if (!problems.empty()) return {problems.front().Message ? problems.front().Message : Msg::ReadFailed, false};
        faces = BuildPanelFaces(*read.Data.Panel);
        if (!faces.Ok()) return {faces.Message ? faces.Message : Msg::ReadFailed, false};
        read.Data.Sequences = std::move(faces.Root);
        for (Sequence& s : read.Data.Sequences) RecomputeBounds(s);
    }
    NewProject();
    Project& p = project();
    p.BlockWidth = std::min(read.Data.BlockWidth, MaxBlockWidth());
    p.BlockHeight = std::min(read.Data.BlockHeight, MaxBlockHeight());
    RefreshBlockBoxes();
    ClearBlockRefusal(0);
    ClearBlockRefusal(1);
    p.ProjectSequences = std::move(read.Data.Sequences);
    p.Panel = std::move(read.Data.Panel);
    for (Sequence& s : p.ProjectSequences) s.Selected = 0;
    p.SelectedCount = 0;
    if (creationTabShown) TraceTransf(0);
    p.EntryType = read.Data.EntryType;
    p.ExitType = read.Data.ExitType;
    p.Links = read.Data.Links;
    p.WireOffset = read.Data.WireOffset;
    SetProjectFile(path, settings);
    // Off the creation tab the opened state enters the history at the next
    // redraw: that state is the one saved.
    savedRevision_ = history_.Revision();
    savedPending_ = !creationTabShown;
    return {0, true};
}

FileCommandResult Editor::SaveProject(const SettingsFile* settings) {
    if (!project().ProjectHasFile) return {0, false};
    std::string path = projectPath_;
    if (settings) path = settings->ReadSetting(Ini::FilesSection, Ini::LastProjectKey, projectPath_);
    if (path.empty()) return {Msg::OperationImpossible, false};
    if (!WriteProjectFile(path, project())) return {Msg::OperationImpossible, false};
    savedRevision_ = history_.Revision();
    return {0, true};
}

bool Editor::HasUnsavedChanges() const {
    if (savedPending_ || history_.Revision() == savedRevision_) return false;
    return project().ProjectHasFile || project().ProjectCount() > 0;
}

FileCommandResult Editor::SaveProjectAs(const std::string& path, SaveAsType type, const SettingsFile* settings,
                                        const DxfWriterFunction& dxfWriter) {
    if (type == SaveAsType::Project) {
        if (!WriteProjectFile(path, project())) return {Msg::OperationImpossible, false};
        SetProjectFile(path, settings);
        savedRevision_ = history_.Revision();
        return {0, true};
    }
    if (project().ProjectCount() == 0) return {Msg::NothingInBlock, false};
    const std::vector<ExchangePoint> points = ProjectExportPoints(project());
    const int written = dxfWriter ? dxfWriter(points, path, std::string()) : EcrireFichier(points, path, "");
    if (written != 1) return {Msg::OperationImpossible, false};
    if (settings) settings->WriteSetting(Ini::FilesSection, Ini::LastFolderKey, DirectoryOf(path));
    return {0, true};
}

} // namespace plz
