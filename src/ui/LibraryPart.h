#pragma once
// The library tree of the "Création" tab (Tree) and its three buttons:
// cmdImporterProfil copies files into the library, cmdEffacerFichier moves
// the file or folder last clicked to the desktop's trash, cmdRafraichir
// rebuilds the tree. A click on a node loads it into the source preview.
// The dialogs and the trash are functions the tests replace.
#include <functional>
#include <string>

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>

#include "library/LibraryTree.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace plz::ui {

class MainWindow;

// What the import's file dialog is asked.
struct ImportFilesRequest {
    QString Title;
    QString Folder;  // the user's documents folder; empty when there is none
    QStringList Filters;
    int SelectedFilter = 0;
};

using ImportFilesFunction = std::function<QStringList(QWidget* parent, const ImportFilesRequest& request)>;
// Answers the chosen folder, or an empty text when the dialog was cancelled.
using FolderFunction = std::function<QString(QWidget* parent, const QString& title, const QString& startFolder)>;
// True when the item went to the trash.
using TrashFunction = std::function<bool(const QString& path)>;

// The program's own dialogs and the desktop's trash.
QStringList AskImportFilesWithDialog(QWidget* parent, const ImportFilesRequest& request);
QString AskFolderWithDialog(QWidget* parent, const QString& title, const QString& startFolder);
bool MoveToDesktopTrash(const QString& path);

class LibraryPart : public QObject {
    Q_OBJECT
public:
    explicit LibraryPart(MainWindow& window);
    ~LibraryPart() override;

    ImportFilesFunction AskImportFiles = AskImportFilesWithDialog;
    FolderFunction AskFolder = AskFolderWithDialog;
    TrashFunction MoveToTrash = MoveToDesktopTrash;

    // Removes every node and shows the library folder again.
    void BuildTree();
    // Selects the node of path and shows it, its folders expanded; false when
    // the tree has no such node. The vectorisation uses it after a save.
    bool ShowNode(const std::string& path);
    const LibraryTree& Model() const { return model_; }
    // The widget item of a node key, or null.
    QTreeWidgetItem* ItemOf(const std::string& path) const;

    // The buttons' commands.
    void ImportCommand();
    void TrashCommand();
    // A click on a node: the file goes into the preview (false when it
    // cannot be read, which has been said).
    bool LoadNode(const std::string& path);
    // A double-click or Enter on a file: into the preview, and its whole
    // drawing placed in the block.
    void PlaceFile(const std::string& path);
    // The NACA button: digits asked (AskNacaDigits; empty: cancelled), the
    // section written into the library, shown in the tree and the preview.
    std::function<QString(QWidget* parent)> AskNacaDigits;
    void NacaCommand();

private:
    void OnExpandedChanged(QTreeWidgetItem* item, bool expanded);

    // An airfoil file's small drawing, made once per file and change.
    QIcon AirfoilIcon(const std::string& path);

    MainWindow& window_;
    QTreeWidget* tree_;
    QHash<QString, std::pair<qint64, QIcon>> thumbnails_;
    LibraryTree model_;
    bool started_ = false;
};

} // namespace plz::ui
