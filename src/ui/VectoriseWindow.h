#pragma once
// The picture vectorisation window frmImpConv: a picture loaded from a file
// or pasted, shown fitted to the window, cropped to a rectangle drawn with the
// mouse, previewed in black and white with the threshold slider, vectorised
// into smoothed outlines, saved as DXF, and handed to the main window's source
// preview when the window closes. The pixel work, the tracing, the smoothing
// and the scaling are the vectorise layer's; this window only moves pictures
// and control values in and out.
#include <functional>
#include <optional>

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QStringList>

#include "vectorise/Vectorise.h"

class QAbstractButton;
class QGroupBox;
class QLabel;
class QMenu;
class QMouseEvent;
class QProgressBar;
class QSlider;

namespace plz::ui {

class MainWindow;

// One picture area of the window. It shows its image at its top left corner
// and, on the colour picture, the selection rectangle (red, dotted) and the
// cross-hair that follows the pointer. Pointer events go to the window.
class PictureArea : public QWidget {
    Q_OBJECT
public:
    PictureArea(QWidget* parent, const QString& name);

    const QImage& Image() const { return image_; }
    // Shows image and takes its size.
    void SetImage(QImage image);
    void Clear();

    // The selection rectangle (display pixels); empty hides it.
    void SetSelection(const QRect& rectangle);
    QRect Selection() const { return selection_; }
    void SetCrossHair(std::optional<QPoint> point);

    std::function<void(QMouseEvent*)> Pressed;
    std::function<void(QMouseEvent*)> Moved;
    std::function<void(QMouseEvent*)> Released;
    std::function<void()> Left;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage image_;
    QRect selection_;
    std::optional<QPoint> crossHair_;
};

// What the window's file dialogs are asked; the answer is the chosen path,
// empty when the dialog was cancelled.
struct PictureFileRequest {
    bool Save = false;
    QString Title;
    QString Folder;
    QStringList Filters;
    QString DefaultSuffix;  // save: added to a name typed without extension
};
using PictureFileFunction = std::function<QString(QWidget* parent, const PictureFileRequest& request)>;
QString AskPictureFileWithDialog(QWidget* parent, const PictureFileRequest& request);

// A picture of any depth, palette or alpha as the 32-bit buffer the vectoriser reads.
PixelImage ToPixelImage(const QImage& image);
QImage ToQImage(const PixelImage& picture);

class VectoriseWindow : public QDialog {
    Q_OBJECT
public:
    explicit VectoriseWindow(MainWindow& window);
    ~VectoriseWindow() override;

    // The open and save dialogs; tests put a script in their place.
    PictureFileFunction AskFile = AskPictureFileWithDialog;

    // The commands, as the buttons, the menu and the keys run them.
    void ImportCommand();   // cmdImporterImage(0), "&Importer image"
    void PasteCommand();    // cmdImporterImage(1), "&Coller image", Ctrl+V
    void CropCommand();     // cmdRecadrerLaSelection
    void PreviewCommand();  // optApercu(0): black-and-white preview
    void ColourCommand();   // optApercu(1): back to the colour picture
    void VectoriseCommand();  // cmdContoursLissageTransfert
    void SaveCommand();       // cmdSauverVecto

    // Loads a picture already decoded (a file, the clipboard); false and
    // "Impossible d'afficher l'image" when it is empty or too large.
    bool LoadPicture(const QImage& picture);

    // What the window holds, for its tests.
    const VectorWork& Work() const { return work_; }
    const QImage& LoadedPicture() const { return original_; }
    const QImage& CroppedPicture() const { return cropped_; }
    bool Cropped() const { return !cropped_.isNull(); }
    bool SelectionValid() const { return selectionValid_; }
    QSize DisplayRoom() const { return {maxDisplayWidth_, maxDisplayHeight_}; }
    // The rectangle drawn, from its left-top to its right-bottom edge (display pixels).
    QRect SelectionRectangle() const { return QRect(QPoint(left_, top_), QPoint(right_, bottom_)); }

protected:
    void done(int result) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void PlaceOnMainWindow();
    void LayoutPictures();
    void ResetControls();
    void ClearWork();

    // The picture fitted into the display room (AfficherImage).
    void ShowPicture(const QImage& picture);
    void ShowDisplay(const QImage& display, const QRectF& pictureRect);
    const QImage& WorkingPicture() const { return cropped_.isNull() ? original_ : cropped_; }
    void SetVectoriseControlsEnabled(bool enabled);
    // The outline view (TracerVectorisation).
    void DrawOutlines();

    void OnPicturePressed(QMouseEvent* event);
    void OnPictureMoved(QMouseEvent* event);
    void OnPictureReleased(QMouseEvent* event);
    QPoint PointerOnPicture(QMouseEvent* event) const;

    // Pixel work with the progress bar moving and the window's events running.
    ThresholdProgress ProgressCallback();
    void StartPixelWork();
    // Ends the work; true when the window asked to close meanwhile (it then closes).
    bool EndPixelWork();
    void ShowText(const std::string& text);
    // A text of the language set ("vectoriseSave.text").
    QString Tr(const char* key) const;

    MainWindow& window_;
    VectorWork work_;

    QImage original_;  // pctCouleurOriginale
    QImage cropped_;   // pctCouleurOriginaleRecadree; null when not cropped

    int maxDisplayWidth_ = 0;
    int maxDisplayHeight_ = 0;
    bool colourImageShown_ = true;
    bool selectionValid_ = false;
    bool selecting_ = false;
    QPoint anchor_;
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;  // the selection's edges, display pixels
    // Where the working picture lies in the colour display (inside a 2-pixel
    // border when it was scaled down), to map a selection back onto it.
    QRectF pictureRect_;
    int threshold_ = DefaultThreshold;
    bool previewCleared_ = false;

    bool busy_ = false;
    bool cancelWork_ = false;
    std::optional<int> closeAfterWork_;

    QWidget* controls_ = nullptr;
    QAbstractButton* import_[2] = {};
    QAbstractButton* crop_ = nullptr;
    QAbstractButton* preview_[2] = {};
    QSlider* thresholdSlider_ = nullptr;
    QLabel* thresholdLabel_ = nullptr;
    QAbstractButton* inner_[2] = {};
    QSlider* smoothing_ = nullptr;
    QLabel* smoothingLabel_ = nullptr;
    QAbstractButton* showPoints_ = nullptr;
    QAbstractButton* vectorise_ = nullptr;
    QAbstractButton* save_ = nullptr;
    QAbstractButton* ok_ = nullptr;
    QLabel* pictureLabel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QMenu* menu_ = nullptr;
    PictureArea* colour_ = nullptr;
    PictureArea* blackWhite_ = nullptr;
    PictureArea* outlines_ = nullptr;
};

} // namespace plz::ui
