// The project file commands of the tool bar: New, Open, Save, Save as / Export.
#include <QAbstractButton>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTabWidget>

#include "core/Messages.h"
#include "library/ProfileLoading.h"
#include "settings/SettingsKeys.h"
#include "ui/ApplyTexts.h"
#include "ui/EditorPart.h"
#include "ui/LoadMessages.h"
#include "ui/MainWindow.h"
#include "ui/PreviewPart.h"
#include "ui/Widgets.h"

namespace plz::ui {

namespace {

// The project, and the drawing the export writes.
QStringList SaveFilters(const LanguageSet& texts) {
    return {FileTypeFilter(texts, *ProfileFileTypeOf(ProfileFileKind::Project)),
            FileTypeFilter(texts, *ProfileFileTypeOf(DrawingFormat::Dxf))};
}

// "DAO (*.dxf)" gives "dxf"; a filter of several patterns gives nothing.
QString SuffixOf(const QString& filter) {
    const QRegularExpressionMatch match = QRegularExpression(R"(\(\*\.(\w+)\)$)").match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

FileDialogAnswer AskFileWithDialog(QWidget* parent, const FileDialogRequest& request) {
    QFileDialog dialog(parent, request.Title, request.Folder);
    dialog.setNameFilters(request.Filters);
    const QString preselected = request.Filters.value(request.SelectedFilter);
    dialog.selectNameFilter(preselected);
    if (request.Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // A name typed without extension takes the one of the chosen type.
        dialog.setDefaultSuffix(SuffixOf(preselected));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& filter) { dialog.setDefaultSuffix(SuffixOf(filter)); });
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    FileDialogAnswer answer;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return answer;
    answer.Path = dialog.selectedFiles().front();
    answer.Filter = static_cast<int>(request.Filters.indexOf(dialog.selectedNameFilter()));
    return answer;
}

void EditorPart::ConnectFileCommands() {
    connect(window_.findChild<QAbstractButton*>("cmdNouveauProjet"), &QAbstractButton::clicked, this,
            &EditorPart::NewProjectCommand);
    connect(window_.findChild<QAbstractButton*>("cmdOuvrirFichierSequ"), &QAbstractButton::clicked, this,
            &EditorPart::OpenCommand);
    connect(window_.findChild<QAbstractButton*>("cmdTexte"), &QAbstractButton::clicked, this,
            &EditorPart::TextCommand);
    connect(window_.findChild<QAbstractButton*>("cmdPanneauAile"), &QAbstractButton::clicked, this,
            &EditorPart::PanelCommand);
    connect(save_[0], &QAbstractButton::clicked, this, [this] { SaveAsCommand(); });
    connect(save_[1], &QAbstractButton::clicked, this, &EditorPart::SaveCommand);
}

QString EditorPart::LastFolder() const {
    return Qs(window_.Settings().ReadSetting(Ini::FilesSection, Ini::LastFolderKey, window_.App().ProgramFolder));
}

// Msg::SaveBeforeReplacing before the project is replaced. Yes saves it first; when that save
// does not happen (dialog cancelled, write failed) the command stops, so that a
// project the person wanted to keep is never dropped.
bool EditorPart::AskToSaveFirst(bool cancelStops) {
    if (!editor_.NeedsSaveQuestion()) return true;
    MessageRequest question;
    question.Number = Msg::SaveBeforeReplacing;
    question.Icon = MessageIcon::Warning;
    question.Buttons = MessageButtons::YesNoCancel;
    // Cancel goes on only when a project is being opened: ask under that title.
    if (!cancelStops) question.Title = NamedText(window_.Texts(), "openProject.title");
    const MessageAnswer answer = window_.Person().Show(question);
    if (answer == MessageAnswer::Cancel) return !cancelStops;
    if (answer != MessageAnswer::Yes) return true;
    if (editor_.SaveEnabled()) {
        const FileCommandResult saved = editor_.SaveProject(&window_.Settings());
        ShowMessage(saved.Message);
        Sync();
        return saved.Message == 0;
    }
    return SaveAsCommand();
}

void EditorPart::NewProjectCommand() {
    if (!started_ || !AskToSaveFirst(true)) return;
    editor_.NewProject();
    viewFitted_ = true;
    window_.Tabs()->setCurrentIndex(0);
    Sync(true);
}

void EditorPart::OpenCommand() {
    if (!started_) return;
    FileDialogRequest request;
    request.Title = NamedQs(window_.Texts(), "openFile.text");
    request.Folder = LastFolder();
    request.Filters = ProfileFileFilters(window_.Texts());
    request.SelectedFilter = 8;
    const FileDialogAnswer answer = AskFile(&window_, request);
    if (answer.Path.isEmpty()) return;
    OpenChosenFile(answer.Path);
}

void EditorPart::OpenChosenFile(const QString& path) {
    const std::string file = path.toStdString();
    AppState& app = window_.App();
    const LoadResult loaded = OpenProfileFile(app, file);
    if (!loaded.OpenAsProject) {
        if (!loaded.Ok()) {
            window_.Person().Show(LoadFailureMessage(window_.Texts(), file, loaded));
            return;
        }
        if (!loaded.RememberFolder.empty())
            window_.Settings().WriteSetting(Ini::FilesSection, Ini::LastFolderKey, loaded.RememberFolder);
        emit window_.PreviewChanged();
        if (!loaded.Note.empty()) window_.Person().ShowMessage(Msg::ElementsLeftOut, MessageIcon::Information);
        if (loaded.Incomplete) window_.Person().Show(IncompleteFileMessage(window_.Texts(), file, loaded));
        return;
    }
    // A project: the question of New project, where Cancel goes on like No.
    if (!AskToSaveFirst(false)) return;
    const FileCommandResult opened =
        editor_.OpenProject(file, &window_.Settings(), window_.Tabs()->currentIndex() == 0);
    if (opened.Message) {
        Sync(true);
        if (opened.Message == Msg::ReadFailed)
            window_.Person().Show(
                ProjectFailureMessage(window_.Texts(), file, opened));
        else
            ShowMessage(opened.Message);
        return;
    }
    viewFitted_ = true;
    window_.Tabs()->setCurrentIndex(0);
    // The entry and exit options of the file, selected as a click selects them.
    const Project& project = app.CurrentProject;
    const std::pair<const char*, int> options[] = {{"optEntrerBloc", project.EntryType},
                                                   {"optSortirBloc", project.ExitType}};
    for (const auto& [name, index] : options) {
        if (index < 0 || index > 2) continue;
        if (auto* option = window_.findChild<QAbstractButton*>(QString("%1_%2").arg(name).arg(index)))
            option->click();
    }
    // The preview's profiles are finished and drawn again as after any load.
    FinishPreview(app);
    emit window_.PreviewChanged();
    Sync(true);
}

void EditorPart::SaveCommand() {
    if (!started_ || !editor_.SaveEnabled()) return;
    ShowMessage(editor_.SaveProject(&window_.Settings()).Message);
    Sync();
}

bool EditorPart::SaveProjectForClose() {
    if (!editor_.SaveEnabled()) return SaveAsCommand();
    const FileCommandResult saved = editor_.SaveProject(&window_.Settings());
    ShowMessage(saved.Message);
    Sync();
    return saved.Message == 0 && saved.Done;
}

bool EditorPart::SaveAsCommand() {
    if (!started_) return false;
    FileDialogRequest request;
    request.Save = true;
    request.Title = NamedQs(window_.Texts(), "saveFile.text");
    request.Folder = LastFolder();
    request.Filters = SaveFilters(window_.Texts());
    request.SelectedFilter = 0;
    const FileDialogAnswer answer = AskFile(&window_, request);
    if (answer.Path.isEmpty()) return false;
    // The type chosen in the dialog, not the typed extension, decides what is written.
    const SaveAsType type = answer.Filter == 1 ? SaveAsType::Dxf : SaveAsType::Project;
    const FileCommandResult written = editor_.SaveProjectAs(answer.Path.toStdString(), type, &window_.Settings());
    if (written.Message) {
        ShowMessage(written.Message);
        return false;
    }
    emit window_.LibraryFilesChanged();
    Sync(true);
    return true;
}

} // namespace plz::ui
