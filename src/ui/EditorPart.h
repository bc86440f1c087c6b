#pragma once
// The project editor's widgets: the project view (pctTransf) with its zoom and
// view options, the tool box, the arrange and undo buttons, the fit options,
// the block size boxes, the entry strip and the project file commands of the
// tool bar. Pointer, wheel and key events become calls into plz::Editor; after
// each call the editor's state is written back into the controls (Sync).
// The source preview is its own part (PreviewPart), created here because both
// work on the same editor.
#include <array>
#include <functional>
#include <optional>
#include <memory>
#include <string>

#include <QObject>
#include <QString>
#include <QStringList>

#include "editor/Editor.h"
#include "i18n/LanguageSet.h"
#include "ui/PainterCanvas.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QKeyEvent;
class QLineEdit;
class QMouseEvent;
class QSlider;
class QWheelEvent;

namespace plz::ui {

class DrawingSurface;
class MainWindow;
class PreviewPart;

// What the open and save dialogs are asked, and what they answer.
struct FileDialogRequest {
    bool Save = false;
    QString Title;
    QString Folder;
    QStringList Filters;  // "Plenzor Software (*.plz)", ...
    int SelectedFilter = 0;
};
struct FileDialogAnswer {
    QString Path;  // empty when the dialog was cancelled
    int Filter = 0;  // index of the file type chosen
};
using FileDialogFunction = std::function<FileDialogAnswer(QWidget* parent, const FileDialogRequest& request)>;

// The program's own dialogs (QFileDialog); tests put a script in their place.
FileDialogAnswer AskFileWithDialog(QWidget* parent, const FileDialogRequest& request);

// What the text tool's dialog answers: the text, the font family, the height
// of the capitals in mm as typed.
struct TextDialogAnswer {
    bool Accepted = false;
    QString Text;
    QString Family;
    QString Height;
};
using TextDialogFunction = std::function<TextDialogAnswer(QWidget* parent, const LanguageSet& texts)>;
TextDialogAnswer AskTextWithDialog(QWidget* parent, const LanguageSet& texts);

class EditorPart : public QObject {
    Q_OBJECT
public:
    explicit EditorPart(MainWindow& window);
    ~EditorPart() override;

    Editor& Model() { return editor_; }
    PreviewPart& Preview() { return *preview_; }
    PainterCanvas& ViewCanvas() { return viewCanvas_; }

    // The file dialogs of the tool-bar commands.
    FileDialogFunction AskFile = AskFileWithDialog;
    // The text tool's dialog.
    TextDialogFunction AskText = AskTextWithDialog;

    // The tool-bar commands (the buttons and their keyboard shortcuts run these).
    void NewProjectCommand();
    void OpenCommand();
    void OpenChosenFile(const QString& path);
    void SaveCommand();
    // False when nothing was written (dialog cancelled, or a failure shown).
    bool SaveAsCommand();
    // The text tool: a line of text in an installed font, its outlines placed as one piece.
    void TextCommand();
    // Save of the close question: the project's own file, or the Save As
    // dialog for a project without one. False when nothing was saved (a
    // failure is shown).
    bool SaveProjectForClose();
    // The whole drawing of the preview placed in the block's free space (a
    // double-click or Enter on a library file).
    void PlaceWholeDrawing();

    // The panel dialog: a new wing panel, or the project's to edit. A new one
    // starts from the airfoil the library shows. The tests answer it.
    std::function<std::optional<WingPanel>(const std::optional<WingPanel>& start)> AskPanel;
    void PanelCommand();

    // Writes the editor's state into the controls. Boxes being typed in keep
    // their text unless force is set.
    void Sync(bool force = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FindControls();
    void Connect();
    void ConnectFileCommands();
    void ConnectKeys();
    void Started();
    void ApplyMachine();

    // project view
    void OnViewPress(QMouseEvent* event);
    void OnViewMove(QMouseEvent* event);
    void OnViewRelease(QMouseEvent* event);
    void OnViewWheel(QWheelEvent* event);
    void OnViewResized();
    void AfterZoomPress();
    void OnSliderValue(int value);
    void OnEnlarge();

    // keys and boxes
    bool KeyFilter(QObject* watched, QEvent* event);
    bool DrawingUndoKey(QObject* watched, QKeyEvent* key);
    bool BlockBoxEvent(int index, QEvent* event);
    bool StripBoxEvent(int index, QEvent* event);
    void EnterBlock(int index);
    void ApplyStrip(int index);

    // project file commands
    bool AskToSaveFirst(bool cancelStops);
    QString LastFolder() const;

    // write-back pieces
    void SyncStrip(bool force);
    void SyncLabels();
    void SyncButtons();
    void SetEditText(QLineEdit* edit, const std::string& text, bool force);
    void ShowMessage(int message);
    void AfterChange(int message);

    MainWindow& window_;
    Editor editor_;
    DrawingSurface* view_;
    PainterCanvas viewCanvas_;
    std::unique_ptr<PreviewPart> preview_;
    bool started_ = false;
    // The view shows the whole travel and project as ZoomAutoToutVoir made it:
    // a new size of the view fits it again instead of keeping the scale.
    bool viewFitted_ = true;
    bool tabbing_ = false;     // a box handles Tab itself; its focus change is no lost focus
    bool escapeDown_ = false;  // the key was pressed in this window, so its release counts
    bool deleteDown_ = false;

    std::array<QAbstractButton*, 7> tools_{};
    std::array<QCheckBox*, 3> fit_{};
    std::array<QAbstractButton*, 2> undo_{};
    std::array<QAbstractButton*, 2> save_{};
    std::array<QLineEdit*, 2> blockBoxes_{};
    std::array<QLabel*, 2> blockLimits_{};
    QLabel* blockRefusal_ = nullptr;       // lblBlocRefus
    std::array<QLabel*, 2> blockCaptions_{};
    QLabel* overhang_ = nullptr;           // lblDepassementBloc
    QAbstractButton* fitOnce_ = nullptr;   // cmdAjusterAuBloc
    std::array<QLineEdit*, 2> stripBoxes_{};
    std::array<QLabel*, 2> stripCaptions_{};
    QCheckBox* zoomBlock_ = nullptr;
    QCheckBox* showPoints_ = nullptr;
    QCheckBox* alternate_ = nullptr;
    QAbstractButton* enlarge_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* zoomInfo_ = nullptr;
    QLabel* metre_ = nullptr;
    QLabel* selection_ = nullptr;
    QLabel* viewWarning_ = nullptr;
    QLabel* measure_ = nullptr;
};

} // namespace plz::ui
