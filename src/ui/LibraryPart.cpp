/*
 * Mirrors the library folder in a tree widget and runs the commands that load, place, import,
 * create and trash its files. BuildTree reads the folder into model_ and makes one item per node;
 * each item carries its node's key, which clicks and expansions use to get back to the path or the
 * model. Loading goes through LoadNode, and the PreviewFilePath it leaves in the application state
 * is what PlaceFile compares and TrashCommand removes. Building, import, NACA and trash do nothing
 * until ViewsReady has set started_.
 */
#include "ui/LibraryPart.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "core/Messages.h"
#include "core/Paths.h"
#include "editor/PanelSections.h"
#include "library/ProfileLoading.h"
#include "ui/ApplyTexts.h"
#include "ui/EditorPart.h"
#include "ui/LoadMessages.h"
#include "ui/MainWindow.h"
#include "ui/Widgets.h"

namespace plz::ui {
namespace {

// The key, not the caption, identifies an item: captions change with the language, keys do not.
constexpr int KeyRole = Qt::UserRole;
constexpr int ImageRole = Qt::UserRole + 1;

// The filter for all files is added last, so the positions of the profile filters stay as
// ProfileFileFilters gives them; ImportCommand selects one by position.
QStringList ImportFilters(const LanguageSet& texts) {
    QStringList filters = ProfileFileFilters(texts);
    filters << NamedQs(texts, "filterAll.text") + " (*)";
    return filters;
}

// A name not listed here gets the picture of a file.
const char* IconOfImage(const std::string& image) {
    if (image == "Bibliotheque") return "books";
    if (image == "Dossier") return "folder-open";
    if (image == "DossierFerme") return "folder";
    return "file-scissors";
}

void ShowImage(QTreeWidgetItem* item, const std::string& image) {
    item->setIcon(0, Icon(IconOfImage(image)));
    item->setData(0, ImageRole, Qs(image));
}

// The folders the program makes keep their names on disk; the tree shows
// them in the language of the moment (the folders of the person as they are).
QString NodeCaption(const LanguageSet& texts, const LibraryTree& tree, const LibraryNode& node) {
    // Pairs a folder's name on disk with the key of its translated caption.
    static const std::pair<const char*, const char*> starter[] = {
        {"Formes", "libraryShapes.text"}, {"Profils", "libraryProfiles.text"}, {"Mes Decoupes", "libraryMyCuts.text"}};
    if (node.Parent < 0 && node.Text == "Bibliotheque") return NamedQs(texts, "libraryRoot.text");
    // Only a folder directly under a root is translated; a "Profils" deeper in the tree, or a file
    // of that name, shows its own name.
    if (node.Parent >= 0 && tree.Nodes[static_cast<size_t>(node.Parent)].Parent < 0)
        for (const auto& [folder, key] : starter)
            if (node.Text == folder && node.NodeKind == LibraryNode::Folder) {
                const QString caption = NamedQs(texts, key);
                // A set without this text falls through to the name on disk, so no node is left
                // blank.
                if (!caption.isEmpty()) return caption;
            }
    return Qs(node.Text);
}

// Empty when the system names no documents folder or the one it names does not exist.
QString DocumentsFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

} // namespace

QStringList AskImportFilesWithDialog(QWidget* parent, const ImportFilesRequest& request) {
    QFileDialog dialog(parent, request.Title, request.Folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(request.Filters);
    // value() answers an empty text for an index beyond the list, where operator[] would be out of
    // bounds.
    dialog.selectNameFilter(request.Filters.value(request.SelectedFilter));
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

QString AskFolderWithDialog(QWidget* parent, const QString& title, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(parent, title, startFolder, QFileDialog::ShowDirsOnly);
}

bool MoveToDesktopTrash(const QString& path) { return QFile::moveToTrash(path); }

// The tree and the buttons are looked up by object name, so the window must have created them
// before this part is constructed.
LibraryPart::LibraryPart(MainWindow& window)
    : QObject(&window), window_(window), tree_(window.findChild<QTreeWidget*>("Tree")) {
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (item) LoadNode(item->data(0, KeyRole).toString().toStdString());
    });
    // A double-click or Enter on a file places its whole drawing.
    connect(tree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        if (item) PlaceFile(item->data(0, KeyRole).toString().toStdString());
    });
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnExpandedChanged(item, true); });
    connect(tree_, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { OnExpandedChanged(item, false); });
    connect(window.findChild<QAbstractButton*>("cmdRafraichir"), &QAbstractButton::clicked, this,
            &LibraryPart::BuildTree);
    connect(window.findChild<QAbstractButton*>("cmdEffacerFichier"), &QAbstractButton::clicked, this,
            &LibraryPart::TrashCommand);
    connect(window.findChild<QAbstractButton*>("cmdImporterProfil"), &QAbstractButton::clicked, this,
            &LibraryPart::ImportCommand);
    connect(window.findChild<QAbstractButton*>("cmdNaca"), &QAbstractButton::clicked, this,
            &LibraryPart::NacaCommand);
    AskNacaDigits = [this](QWidget* parent) {
        return QInputDialog::getText(parent, NamedQs(window_.Texts(), "nacaDigits.title"),
                                     NamedQs(window_.Texts(), "nacaDigits.text"));
    };
    // The first build waits for this signal; a LibraryFilesChanged that comes earlier reaches
    // BuildTree and is dropped there by the started_ test.
    connect(&window, &MainWindow::ViewsReady, this, [this] {
        started_ = true;
        BuildTree();
    });
    connect(&window, &MainWindow::LibraryFilesChanged, this, &LibraryPart::BuildTree);
    // The program's folders in the words of the new language; the tree stays as it is open.
    connect(&window, &MainWindow::LanguageApplied, this, [this] {
        for (const LibraryNode& node : model_.Nodes)
            if (QTreeWidgetItem* item = ItemOf(node.Key)) item->setText(0, NodeCaption(window_.Texts(), model_, node));
    });
}

LibraryPart::~LibraryPart() = default;

void LibraryPart::BuildTree() {
    if (!started_) return;
    model_ = plz::BuildLibraryTree(window_.App().LibraryRoot);
    // The widgets follow the model; no expand signal may touch the model meanwhile.
    const QSignalBlocker quiet(tree_);
    tree_->clear();
    // Runs parallel to model_.Nodes, so a node's Parent index finds the parent's item directly.
    // This needs each parent to stand before its children in Nodes; otherwise the entry would
    // still be null.
    std::vector<QTreeWidgetItem*> items(model_.Nodes.size(), nullptr);
    for (size_t k = 0; k < model_.Nodes.size(); ++k) {
        const LibraryNode& node = model_.Nodes[k];
        QTreeWidgetItem* item = node.Parent < 0 ? new QTreeWidgetItem(tree_)
                                                : new QTreeWidgetItem(items[static_cast<size_t>(node.Parent)]);
        item->setText(0, NodeCaption(window_.Texts(), model_, node));
        item->setData(0, KeyRole, Qs(node.Key));
        item->setToolTip(0, QDir::toNativeSeparators(Qs(node.Key)));
        ShowImage(item, node.Image);
        if (node.NodeKind == LibraryNode::File && DrawingFormatOf(node.Key) == DrawingFormat::Dat) {
            // The airfoil's drawing replaces the file picture just set; a null icon, from a file
            // that gave no points, leaves that picture in place.
            const QIcon drawing = AirfoilIcon(node.Key);
            if (!drawing.isNull()) item->setIcon(0, drawing);
        }
        items[k] = item;
    }
    // Signals are still blocked here, so OnExpandedChanged does not run and the first item keeps
    // the picture set from its node.
    if (!items.empty()) items.front()->setExpanded(true);
}

// Walks the whole tree and compares keys as exact text, so path must be spelt just as the model
// spells it.
QTreeWidgetItem* LibraryPart::ItemOf(const std::string& path) const {
    const QString key = Qs(path);
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if ((*it)->data(0, KeyRole).toString() == key) return *it;
    return nullptr;
}

// Signals are live here, so opening the folders also updates the model and their pictures through
// OnExpandedChanged. Selecting an item in code emits no itemClicked, so nothing is loaded: a
// caller that wants the preview calls LoadNode as well.
bool LibraryPart::ShowNode(const std::string& path) {
    QTreeWidgetItem* item = ItemOf(path);
    if (!item) return false;
    for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent()) parent->setExpanded(true);
    item->setExpanded(true);
    tree_->setCurrentItem(item);
    tree_->scrollToItem(item);
    return true;
}

void LibraryPart::OnExpandedChanged(QTreeWidgetItem* item, bool expanded) {
    const int node = model_.Find(item->data(0, KeyRole).toString().toStdString());
    if (node < 0) return;
    // The model changes first, because the picture shown below is read from the node afterwards.
    model_.SetExpanded(node, expanded);
    // Only a folder's picture follows it; a file keeps its own (an airfoil's drawing).
    if (model_.Nodes[static_cast<size_t>(node)].NodeKind == LibraryNode::File) return;
    ShowImage(item, model_.Nodes[static_cast<size_t>(node)].Image);
}

void LibraryPart::PlaceFile(const std::string& path) {
    if (!FileExists(path)) return;
    // The click of the double-click has loaded it already; Enter has not.
    if (window_.App().PreviewFilePath != path && !LoadNode(path)) return;
    if (EditorPart* editor = window_.Editor()) editor->PlaceWholeDrawing();
}

bool LibraryPart::LoadNode(const std::string& path) {
    AppState& app = window_.App();
    // A copy, not a reference, so that the earlier path is still at hand to put back after
    // LoadPreview has failed.
    const std::string shown = app.PreviewFilePath;
    const LoadResult loaded = LoadPreview(app, path);
    if (!loaded.Ok()) {
        // The preview keeps what it showed, and the tree goes back to the node
        // of what it shows, so that the two agree (and Delete aims at it).
        app.PreviewFilePath = shown;
        // ShowNode only selects, so going back does not load the earlier file again. With no
        // earlier file, or none in the tree, the selection is cleared.
        if (shown.empty() || !ShowNode(shown)) tree_->setCurrentItem(nullptr);
        window_.Person().Show(LoadFailureMessage(window_.Texts(), path, loaded));
        return false;
    }
    // Listeners are told before any message is shown; a note or an incomplete file still counts as
    // loaded and returns true.
    emit window_.PreviewChanged();
    if (!loaded.Note.empty()) window_.Person().ShowMessage(Msg::ElementsLeftOut, MessageIcon::Information);
    if (loaded.Incomplete) window_.Person().Show(IncompleteFileMessage(window_.Texts(), path, loaded));
    return true;
}

// The cache is keyed by path and holds the modification time in milliseconds beside the icon. A
// rebuild reuses the icon while that time is unchanged; an edited file is drawn again and its
// entry replaced.
QIcon LibraryPart::AirfoilIcon(const std::string& path) {
    const QString key = Qs(path);
    const qint64 changed = QFileInfo(key).lastModified().toMSecsSinceEpoch();
    const auto found = thumbnails_.constFind(key);
    if (found != thumbnails_.constEnd() && found->first == changed) return found->second;
    constexpr int W = 40, H = 16;
    // The points are drawn as they come, with no scaling here, so they have to be in pixels of the
    // 40 by 16 picture already.
    const std::vector<std::pair<float, float>> points = AirfoilThumbnail(path, W, H);
    QIcon icon;
    if (!points.empty()) {
        QPixmap picture(W, H);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 0, 160), 1.2));
        QPolygonF line;
        for (const auto& [x, y] : points) line << QPointF(x, y);
        painter.drawPolyline(line);
        painter.end();
        icon = QIcon(picture);
    }
    // A null icon is stored too, so a file without a usable outline is not read again at each
    // rebuild.
    thumbnails_.insert(key, {changed, icon});
    return icon;
}

void LibraryPart::NacaCommand() {
    if (!started_ || !AskNacaDigits) return;
    const QString typed = AskNacaDigits(&window_).trimmed();
    // Cancelling and typing only spaces end the same way, with no message.
    if (typed.isEmpty()) return;
    const LibraryWrite written = AddNacaToLibrary(window_.App().LibraryRoot, typed.toStdString());
    if (written.Message) {
        window_.Person().ShowMessage(written.Message, MessageIcon::Error);
        return;
    }
    // The order matters: the new file has an item only after the rebuild, ShowNode selects that
    // item, and LoadNode then fills the preview.
    BuildTree();
    ShowNode(written.Path);
    LoadNode(written.Path);
}

void LibraryPart::ImportCommand() {
    if (!started_) return;
    ImportFilesRequest request;
    request.Title = NamedQs(window_.Texts(), "importFiles.text");
    request.Folder = DocumentsFolder();
    request.Filters = ImportFilters(window_.Texts());
    // A position counted from 0 in the list made by ImportFilters; it has to follow any change in
    // the order of those filters.
    request.SelectedFilter = 8;
    const QStringList files = AskImportFiles(&window_, request);
    if (files.isEmpty()) return;

    const QString start = Qs(ImportStartFolder(window_.App().LibraryRoot));
    const QString folder = AskFolder(&window_, NamedQs(window_.Texts(), "importFolder.text"), start);
    std::vector<std::string> chosen;
    for (const QString& file : files) chosen.push_back(file.toStdString());
    // The folder's text is passed on without a test for a cancelled dialog; cancelling is
    // recognised by the CopyCancelled answer, which leaves the tree as it is.
    const ImportResult copied = ImportFiles(chosen, folder.toStdString());
    if (copied.Message == Msg::CopyCancelled) {
        window_.Person().ShowMessage(Msg::CopyCancelled, MessageIcon::Information);
        return;
    }
    // Rebuilt before the result is examined, so that files copied before or between failures
    // appear as well.
    BuildTree();
    if (copied.Message == Msg::Copied) {
        window_.Person().ShowMessage(Msg::Copied, MessageIcon::Information);
        return;
    }
    // Some files were not copied: say which instead of announcing success.
    MessageRequest box;
    box.Number = copied.Message;
    box.Icon = MessageIcon::Error;
    for (const std::string& file : copied.FailedFiles) {
        // The break goes between names only: a.dat and b.dat give "a.dat\r\nb.dat", with none at
        // the end.
        if (!box.Prefix.empty()) box.Prefix += "\r\n";
        box.Prefix += FileNameOf(file);
    }
    window_.Person().Show(box);
}

void LibraryPart::TrashCommand() {
    if (!started_) return;
    // The target is the path of the preview, not the tree's current item; LoadNode keeps the two
    // together when a load fails.
    const std::string& path = window_.App().PreviewFilePath;
    Operator& person = window_.Person();
    const LanguageSet& texts = window_.Texts();
    if (path.empty()) {
        person.ShowText(NamedText(texts, "trashNothing.text"), MessageIcon::Information,
                        NamedText(texts, "trashNothing.title"));
        return;
    }
    // The library folder itself stays: without it there is nothing to show
    // or import into until the next start.
    const QString target = Qs(path);
    // QFileInfo compares locations rather than texts, so the library folder is recognised under
    // another spelling of its path. The root test comes first in the condition below, so
    // MoveToTrash is not called for that folder, and both cases show the same failure text.
    const bool isRoot = QFileInfo(target) == QFileInfo(Qs(window_.App().LibraryRoot));
    if (isRoot || !MoveToTrash(target)) {
        person.ShowText(NamedText(texts, "trashFailed.text"), MessageIcon::Error, NamedText(texts, "trashFailed.title"));
        return;
    }
    person.ShowText(NamedText(texts, "trashDone.text"), MessageIcon::Information, NamedText(texts, "trashDone.title"));
    BuildTree();
}

} // namespace plz::ui
