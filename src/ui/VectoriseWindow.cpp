/*
 * Runs a modal dialog that turns a bitmap into outlines in stages: import or paste, optional crop,
 * black and white preview, vectorisation, then saving as DXF or handing over on closing. The
 * PictureArea widgets paint and pass mouse events on, while the window holds the state and decides
 * which of the three stacked areas shows. Pixel work is bracketed by StartPixelWork and
 * EndPixelWork; busy_ turns the commands away in between, and a close asked for meanwhile is
 * carried out when the work ends. A preview must be made before the vectorise controls come alive.
 */
#include "ui/VectoriseWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QShortcut>
#include <QSlider>
#include <QVBoxLayout>

#include "core/Labels.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Paths.h"
#include "settings/SettingsKeys.h"
#include "ui/ApplyTexts.h"
#include "ui/DrawingSurface.h"
#include "ui/Fonts.h"
#include "ui/LibraryPart.h"
#include "ui/MainWindow.h"
#include "ui/Widgets.h"

namespace plz::ui {
namespace {

// Label texts of the picture above it.

// The column of controls at the left; the pictures start right of it.
constexpr int ControlsWidth = 214;
constexpr int PictureLeft = ControlsWidth + 6;
constexpr int PictureTop = 22;


} // namespace

// ---- PictureArea

PictureArea::PictureArea(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    // Without tracking, Qt sends moves only while a button is held, and the cross hair could not
    // follow a free pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// The widget takes the size of its image, so a mouse position in the widget is directly a pixel
// position in the displayed picture. A null image shrinks it to nothing.
void PictureArea::SetImage(QImage image) {
    image_ = std::move(image);
    resize(image_.size());
    update();
}

// The widget keeps its size and visibility here; hiding it is left to the caller.
void PictureArea::Clear() {
    image_ = QImage();
    selection_ = QRect();
    crossHair_.reset();
    update();
}

void PictureArea::SetSelection(const QRect& rectangle) {
    selection_ = rectangle;
    update();
}

void PictureArea::SetCrossHair(std::optional<QPoint> point) {
    // Mouse moves arrive in quick succession, so an unchanged point costs no repaint.
    if (crossHair_ == point) return;
    crossHair_ = point;
    update();
}

void PictureArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!image_.isNull()) painter.drawImage(0, 0, image_);
    if (crossHair_) {
        painter.setPen(QPen(Qt::red, 1));
        painter.drawLine(0, crossHair_->y(), width(), crossHair_->y());
        painter.drawLine(crossHair_->x(), 0, crossHair_->x(), height());
    }
    if (!selection_.isNull()) {
        painter.setPen(QPen(Qt::red, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(selection_.normalized());
    }
}

// The four handlers are optional. The window sets them on the colour picture alone, so the other
// two areas take no part in selecting.
void PictureArea::mousePressEvent(QMouseEvent* event) {
    if (Pressed) Pressed(event);
}
void PictureArea::mouseMoveEvent(QMouseEvent* event) {
    if (Moved) Moved(event);
}
void PictureArea::mouseReleaseEvent(QMouseEvent* event) {
    if (Released) Released(event);
}
void PictureArea::leaveEvent(QEvent*) {
    if (Left) Left();
}

// ---- Pictures and dialogs

PixelImage ToPixelImage(const QImage& image) {
    // The picture is first brought to 32-bit ARGB, then copied row by row so that the result is
    // tightly packed whatever the line stride of the QImage. The copy relies on Pixel having the
    // same memory layout as an ARGB32 pixel.
    if (image.isNull()) return {};
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    PixelImage picture;
    picture.Width = argb.width();
    picture.Height = argb.height();
    const size_t width = static_cast<size_t>(picture.Width);
    picture.Pixels.resize(width * static_cast<size_t>(picture.Height));
    for (int row = 0; row < picture.Height; ++row)
        std::memcpy(picture.Pixels.data() + static_cast<size_t>(row) * width, argb.constScanLine(row),
                    width * sizeof(Pixel));
    return picture;
}

// The reverse of ToPixelImage, with the same layout requirement; an empty picture gives a null
// QImage.
QImage ToQImage(const PixelImage& picture) {
    if (picture.Empty()) return {};
    QImage image(picture.Width, picture.Height, QImage::Format_ARGB32);
    const size_t width = static_cast<size_t>(picture.Width);
    for (int row = 0; row < picture.Height; ++row)
        std::memcpy(image.scanLine(row), picture.Pixels.data() + static_cast<size_t>(row) * width,
                    width * sizeof(Pixel));
    return image;
}

// Returns an empty string when the person cancels, which callers take as "do nothing".
QString AskPictureFileWithDialog(QWidget* parent, const PictureFileRequest& request) {
    QFileDialog dialog(parent, request.Title, request.Folder);
    dialog.setNameFilters(request.Filters);
    if (request.Save) {
        // The overwrite question is on by default.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // AnyFile lets the person type a name that does not exist yet, where opening insists on an
        // existing file. A name typed without an extension gets the default suffix: "part" becomes
        // "part.dxf" when the suffix is "dxf".
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(request.DefaultSuffix);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

// ---- The window

VectoriseWindow::VectoriseWindow(MainWindow& window)
    : QDialog(&window, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), window_(window) {
    // The order matters: the object name is passed to ApplyControlTexts, the controls must exist
    // before their texts are applied and their state reset, and the placing measures the controls
    // with their final font and captions.
    setObjectName("frmImpConv");
    setWindowTitle(Tr("vectoriseWindow.text"));
    setModal(true);
    setFont(PlainFont());
    BuildControls();
    ApplyControlTexts(this, objectName(), window_.Texts());
    ResetControls();
    PlaceOnMainWindow();
}

VectoriseWindow::~VectoriseWindow() = default;

// The sliders get their values before their signals are connected, so no handler runs during
// building. ResetControls fills in the labels and threshold_ afterwards.
void VectoriseWindow::BuildControls() {
    controls_ = new QWidget(this);
    controls_->setObjectName("VectoriseControls");
    auto* column = new QVBoxLayout(controls_);
    column->setContentsMargins(6, 6, 6, 6);

    auto* image = Frame(controls_, "frmImporterImage", "Image");
    auto* imageRow = new QHBoxLayout(image);
    import_[0] = PictureButton(image, ArrayName("cmdImporterImage", 0), "photo");
    import_[1] = PictureButton(image, ArrayName("cmdImporterImage", 1), "copy");
    imageRow->addWidget(import_[0]);
    imageRow->addWidget(import_[1]);
    imageRow->addStretch();
    column->addWidget(image);

    auto* crop = Frame(controls_, "frmRecadrer", "Recadrer");
    auto* cropRow = new QHBoxLayout(crop);
    auto* hint = new QLabel(crop);
    hint->setObjectName("imgRecadrer");
    hint->setPixmap(Icon("pointer").pixmap(18, 18));
    hint->setToolTip(Tr("vectoriseCropHint.text"));
    crop_ = PictureButton(crop, "cmdRecadrerLaSelection", "crop");
    cropRow->addWidget(hint);
    cropRow->addWidget(crop_);
    cropRow->addStretch();
    column->addWidget(crop);

    auto* blackWhite = Frame(controls_, "frmApercu", "Noir et Blanc");
    auto* blackWhiteColumn = new QVBoxLayout(blackWhite);
    auto* previewRow = new QHBoxLayout;
    auto* previewGroup = new QButtonGroup(blackWhite);
    preview_[0] = PictureOption(blackWhite, ArrayName("optApercu", 0), "palette", previewGroup, 0);
    preview_[1] = PictureOption(blackWhite, ArrayName("optApercu", 1), "arrow-back-up", previewGroup, 1);
    previewRow->addWidget(preview_[0]);
    previewRow->addWidget(preview_[1]);
    previewRow->addStretch();
    blackWhiteColumn->addLayout(previewRow);
    auto* thresholdRow = new QHBoxLayout;
    thresholdSlider_ = Slider(blackWhite, "hscSensibilite", MinThreshold, MaxThreshold, 10);
    thresholdSlider_->setValue(DefaultThreshold);
    thresholdSlider_->setToolTip(Tr("vectoriseThreshold.text"));
    thresholdLabel_ = Label(blackWhite, "lblSensibilite");
    thresholdLabel_->setToolTip(Tr("vectoriseThreshold.text"));
    thresholdLabel_->setMinimumWidth(28);
    thresholdRow->addWidget(thresholdSlider_, 1);
    thresholdRow->addWidget(thresholdLabel_);
    blackWhiteColumn->addLayout(thresholdRow);
    column->addWidget(blackWhite);

    auto* vectorise = Frame(controls_, "frmLisserTransferer", "Vectoriser");
    auto* vectoriseColumn = new QVBoxLayout(vectorise);
    auto* innerRow = new QHBoxLayout;
    auto* innerGroup = new QButtonGroup(vectorise);
    inner_[0] = PictureOption(vectorise, ArrayName("optInterieur", 0), "x", innerGroup, 0);
    inner_[1] = PictureOption(vectorise, ArrayName("optInterieur", 1), "circle-plus", innerGroup, 1);
    innerRow->addWidget(inner_[0]);
    innerRow->addWidget(inner_[1]);
    innerRow->addStretch();
    vectoriseColumn->addLayout(innerRow);
    auto* smoothingRow = new QHBoxLayout;
    auto* less = new QLabel(vectorise);
    less->setPixmap(Icon("minus").pixmap(14, 14));
    auto* more = new QLabel(vectorise);
    more->setPixmap(Icon("plus").pixmap(14, 14));
    smoothing_ = Slider(vectorise, "hscLissageVecto", MinSmoothing, MaxSmoothing, 5);
    smoothing_->setValue(DefaultSmoothing);
    smoothingLabel_ = Label(vectorise, "lblLissageVecto");
    smoothingLabel_->setMinimumWidth(22);
    smoothingRow->addWidget(less);
    smoothingRow->addWidget(smoothing_, 1);
    smoothingRow->addWidget(more);
    smoothingRow->addWidget(smoothingLabel_);
    vectoriseColumn->addLayout(smoothingRow);
    auto* actionRow = new QHBoxLayout;
    // It gets no button group, so it toggles on its own, unlike the two pairs of options above.
    showPoints_ = PictureOption(vectorise, "chkVoirPointsVecto", "point", nullptr, 0);
    vectorise_ = PictureButton(vectorise, "cmdContoursLissageTransfert", "photo-scan");
    actionRow->addWidget(showPoints_);
    actionRow->addWidget(vectorise_);
    actionRow->addStretch();
    vectoriseColumn->addLayout(actionRow);
    column->addWidget(vectorise);

    auto* endRow = new QHBoxLayout;
    save_ = PictureButton(controls_, "cmdSauverVecto", "device-floppy");
    ok_ = Button(controls_, "cmdQuitterImpConv", "OK");
    ok_->setMinimumWidth(80);
    endRow->addWidget(save_);
    endRow->addStretch();
    endRow->addWidget(ok_);
    column->addLayout(endRow);
    column->addStretch();

    // The label, pictures and progress bar are children of the window, not of controls_, so they
    // stay enabled while pixel work disables the column. They are in no layout; LayoutPictures
    // places them.
    pictureLabel_ = Label(this, "lblCouleur");
    pictureLabel_->setWordWrap(false);
    colour_ = new PictureArea(this, "pctCouleurRedim");
    blackWhite_ = new PictureArea(this, "pctNoirBlancRedim");
    outlines_ = new PictureArea(this, "pctVisuVecto");
    progress_ = Progress(this, "pbConvertir");
    progress_->setRange(0, 1000);

    menu_ = new QMenu(Tr("vectoriseMenu.text"), this);
    menu_->setObjectName("mnuImage");
    menu_->addAction(Tr("vectoriseImport.text"), this, &VectoriseWindow::ImportCommand)->setObjectName("mnuImporterImage");
    menu_->addAction(Tr("vectorisePaste.text"), this, &VectoriseWindow::PasteCommand)->setObjectName("mnuCollerImage");

    auto* paste = new QShortcut(QKeySequence::Paste, this);
    // The window context makes the paste key work whichever control of this window has the focus.
    paste->setContext(Qt::WindowShortcut);
    connect(paste, &QShortcut::activated, this, &VectoriseWindow::PasteCommand);

    connect(import_[0], &QAbstractButton::clicked, this, &VectoriseWindow::ImportCommand);
    connect(import_[1], &QAbstractButton::clicked, this, &VectoriseWindow::PasteCommand);
    connect(crop_, &QAbstractButton::clicked, this, &VectoriseWindow::CropCommand);
    connect(preview_[0], &QAbstractButton::clicked, this, &VectoriseWindow::PreviewCommand);
    connect(preview_[1], &QAbstractButton::clicked, this, &VectoriseWindow::ColourCommand);
    connect(thresholdSlider_, &QSlider::valueChanged, this, [this](int value) {
        // A new threshold shows the colour picture again; the preview is made anew.
        if (!busy_ && !preview_[1]->isChecked()) ColourCommand();
        thresholdLabel_->setText(QString::number(value));
        // PreviewCommand and VectoriseCommand read threshold_, not the slider, so it has to follow
        // every change of value.
        threshold_ = value;
    });
    connect(smoothing_, &QSlider::valueChanged, this,
            [this](int value) { smoothingLabel_->setText(QString::number(value)); });
    // Qt emits sliderMoved during a drag even when tracking is off and valueChanged waits for the
    // release, so the label stays current in both cases.
    connect(smoothing_, &QSlider::sliderMoved, this,
            [this](int value) { smoothingLabel_->setText(QString::number(value)); });
    connect(showPoints_, &QAbstractButton::toggled, this, [this] {
        // The stored outlines are drawn again with or without their points; nothing is vectorised
        // anew.
        if (outlines_->isVisible()) DrawOutlines();
    });
    connect(vectorise_, &QAbstractButton::clicked, this, &VectoriseWindow::VectoriseCommand);
    connect(save_, &QAbstractButton::clicked, this, &VectoriseWindow::SaveCommand);
    connect(ok_, &QAbstractButton::clicked, this, &QDialog::accept);

    colour_->Pressed = [this](QMouseEvent* event) { OnPicturePressed(event); };
    colour_->Moved = [this](QMouseEvent* event) { OnPictureMoved(event); };
    colour_->Released = [this](QMouseEvent* event) { OnPictureReleased(event); };
    colour_->Left = [this] { colour_->SetCrossHair(std::nullopt); };
}

// The state of a window just opened: nothing loaded, nothing to press but the two load buttons.
void VectoriseWindow::ResetControls() {
    colour_->hide();
    blackWhite_->hide();
    outlines_->hide();
    progress_->hide();
    pictureLabel_->clear();
    // Copied by hand because the default values were set before the slider handlers were
    // connected.
    threshold_ = thresholdSlider_->value();
    thresholdLabel_->setText(QString::number(thresholdSlider_->value()));
    smoothingLabel_->setText(QString::number(smoothing_->value()));
    inner_[0]->setChecked(true);
    showPoints_->setChecked(true);
    // With the colour option already checked, the first LoadPicture has no need to call
    // ColourCommand.
    preview_[1]->setChecked(true);
    // This is true although no picture is loaded, which is why the mouse handlers also test the
    // colour image for null.
    colourImageShown_ = true;
    selectionValid_ = false;
    crop_->setEnabled(false);
    SetVectoriseControlsEnabled(false);
    preview_[0]->setEnabled(false);
    preview_[1]->setEnabled(false);
    save_->setEnabled(false);
}

// Below the main window's top fifth, its left edge moved in, most of its size.
void VectoriseWindow::PlaceOnMainWindow() {
    // For a main window of 1000 by 800 the size aimed at is 953 by 633, placed 40 to the right and
    // 160 down. The minimum size wins when it is larger.
    const QRect main = window_.geometry();
    const int minimumWidth = PictureLeft + 320;
    const int minimumHeight = std::max(420, controls_->sizeHint().height());
    setMinimumSize(minimumWidth, minimumHeight);
    const int width = std::max(minimumWidth, main.width() - 47);
    const int height = std::max(minimumHeight, static_cast<int>(RoundHalfEven(main.height() * 0.8)) - 7);
    setGeometry(main.left() + 40, main.top() + static_cast<int>(RoundHalfEven(main.height() * 0.2)), width, height);
    // Qt delays the resize event of a hidden widget until it is shown, so the layout is done
    // directly here. Otherwise the display limits would not be set for a picture loaded before the
    // first showing.
    LayoutPictures();
}

// Sets the largest size a picture may take, besides placing the widgets. A window of 953 by 633
// leaves 953 - 220 - 5 = 728 by 633 - 26 = 607. The limits stop at 0 for a tiny window.
void VectoriseWindow::LayoutPictures() {
    controls_->setGeometry(0, 0, ControlsWidth, height());
    maxDisplayWidth_ = std::max(0, width() - PictureLeft - 5);
    maxDisplayHeight_ = std::max(0, height() - 26);
    pictureLabel_->setGeometry(PictureLeft, 2, std::max(0, width() - PictureLeft - 5), PictureTop - 4);
    for (PictureArea* area : {colour_, blackWhite_, outlines_}) area->move(PictureLeft, PictureTop);
    progress_->move(PictureLeft + 5, PictureTop + 5);
}

void VectoriseWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayoutPictures();
    // Only the outlines are redrawn to the new limits. The colour and black and white pictures
    // keep their size, and with it the mapping CropCommand uses, until a picture is shown anew.
    if (outlines_->isVisible()) DrawOutlines();
}

// These controls are on from a successful preview until the colour picture comes back or a run
// finds no outline.
void VectoriseWindow::SetVectoriseControlsEnabled(bool enabled) {
    // The casts give the list a single element type; the members are pointers to different widget
    // classes, from which the loop could not deduce one.
    for (QWidget* control : {static_cast<QWidget*>(vectorise_), static_cast<QWidget*>(showPoints_),
                             static_cast<QWidget*>(smoothing_), static_cast<QWidget*>(inner_[0]),
                             static_cast<QWidget*>(inner_[1])})
        control->setEnabled(enabled);
}

void VectoriseWindow::ShowText(const std::string& text) { window_.Person().ShowText(text); }

QString VectoriseWindow::Tr(const char* key) const { return NamedQs(window_.Texts(), key); }

// Everything a new picture replaces: the pictures, the selection, the outlines.
void VectoriseWindow::ClearWork() {
    // This empties data only. Which areas are visible and which buttons are enabled is settled by
    // the caller, as LoadPicture does.
    colour_->Clear();
    blackWhite_->Clear();
    outlines_->Clear();
    original_ = QImage();
    cropped_ = QImage();
    pictureRect_ = QRectF();
    work_.Clear();
    left_ = top_ = right_ = bottom_ = 0;
    selecting_ = false;
    selectionValid_ = false;
}

// ---- Loading

void VectoriseWindow::ImportCommand() {
    if (busy_) return;
    PictureFileRequest request;
    request.Folder = Qs(window_.Settings().ReadSetting(Ini::FilesSection, Ini::LastFolderKey, window_.App().ProgramFolder));
    request.Filters = {Tr("filterImages.text") + " (*.bmp *.jpg *.jpeg *.png *.gif)"};
    const QString path = AskFile(this, request);
    // Cancelling the dialog keeps the picture and the outlines already there.
    if (path.isEmpty()) return;
    QImageReader reader(path);
    // Applies the orientation stored in the file, so a photo taken sideways is loaded upright.
    reader.setAutoTransform(true);
    // The size is asked for before decoding, so an oversized picture is refused without allocating
    // its pixels. A format that cannot tell its size gives an invalid one and goes on to the same
    // test in LoadPicture. The product is 64-bit because 60000 by 60000 already exceeds an int.
    const QSize size = reader.size();
    if (size.isValid() && static_cast<int64_t>(size.width()) * size.height() > MaxPicturePixels) {
        ShowText(NamedText(window_.Texts(), "vectoriseCannotShow.text"));
        return;
    }
    // A file that cannot be decoded gives a null image, which LoadPicture refuses with a message.
    LoadPicture(reader.read());
}

void VectoriseWindow::PasteCommand() {
    if (busy_) return;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // A missing clipboard content, one without a picture and one that cannot be converted all end
    // as a null image, and so in one message.
    const QImage picture = data && data->hasImage() ? QApplication::clipboard()->image() : QImage();
    if (picture.isNull()) {
        ShowText(NamedText(window_.Texts(), "vectoriseNoClipboardPicture.text"));
        return;
    }
    LoadPicture(picture);
}

bool VectoriseWindow::LoadPicture(const QImage& picture) {
    if (busy_) return false;
    // The test comes before ClearWork, so a refused picture leaves the current one and its
    // outlines untouched.
    if (picture.isNull() || static_cast<int64_t>(picture.width()) * picture.height() > MaxPicturePixels) {
        ShowText(NamedText(window_.Texts(), "vectoriseCannotShow.text"));
        return false;
    }
    ClearWork();
    colourImageShown_ = false;
    // Set before ColourCommand, which enables the preview option only when original_ is not null.
    // ColourCommand still finds the colour area empty here; ShowPicture fills it below.
    original_ = picture;
    if (!preview_[1]->isChecked()) ColourCommand();
    colour_->show();
    pictureLabel_->show();
    blackWhite_->hide();
    outlines_->hide();
    ShowPicture(original_);
    // Cropping waits for a rectangle drawn on the picture.
    crop_->setEnabled(false);
    preview_[0]->setEnabled(true);
    selectionValid_ = false;
    return true;
}

void VectoriseWindow::ShowPicture(const QImage& picture) {
    const DisplaySize size = FitPicture(picture.width(), picture.height(), maxDisplayWidth_, maxDisplayHeight_);
    if (size.Width <= 0 || size.Height <= 0) {
        // Without room to display anything the colour area is emptied, and the empty rectangle
        // makes CropCommand skip its mapping.
        ShowDisplay(QImage(), QRectF());
        return;
    }
    QImage display(size.Width, size.Height, QImage::Format_ARGB32);
    // The white ground shows through wherever the picture is transparent, so the preview, which is
    // made from this image, sees white there.
    display.fill(Qt::white);
    QPainter painter(&display);
    QRectF place(0, 0, size.Width, size.Height);
    if (size.Scaled) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A scaled picture is inset: a display of 400 by 300 holds it at (2, 2) with a size of 394
        // by 294. This rectangle is kept in pictureRect_ so that a crop can subtract the margin
        // again.
        place = QRectF(2, 2, std::max(1, size.Width - 6), std::max(1, size.Height - 6));
    }
    painter.drawImage(place, picture);
    painter.end();
    ShowDisplay(display, place);
}

// The image and pictureRect_ must change together, since CropCommand uses the rectangle to turn
// display positions into picture pixels. The old selection goes because it belonged to the
// previous display.
void VectoriseWindow::ShowDisplay(const QImage& display, const QRectF& pictureRect) {
    colour_->SetImage(display);
    colour_->SetSelection(QRect());
    pictureRect_ = pictureRect;
    blackWhite_->resize(display.size());
    progress_->resize(std::max(20, display.width() - 10), progress_->sizeHint().height());
    pictureLabel_->setText(LabelText(window_.Texts(), Lbl::ColourPicture));
    colourImageShown_ = true;
}

// ---- Selection and crop

QPoint VectoriseWindow::PointerOnPicture(QMouseEvent* event) const {
    const QPointF p = event->position();
    const int x = static_cast<int>(RoundHalfEven(p.x()));
    const int y = static_cast<int>(RoundHalfEven(p.y()));
    const QSize size = colour_->Image().size();
    return {std::clamp(x, 0, std::max(0, size.width())), std::clamp(y, 0, std::max(0, size.height()))};
}

void VectoriseWindow::OnPicturePressed(QMouseEvent* event) {
    if (busy_) return;
    // Handled before the tests on the picture, since the menu loads a new one and needs nothing of
    // the old.
    if (event->button() == Qt::RightButton) {
        menu_->popup(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton || !colourImageShown_ || colour_->Image().isNull()) return;
    // A new press gives up the earlier rectangle at once, so the crop button cannot act on it
    // while another is being drawn.
    selectionValid_ = false;
    crop_->setEnabled(false);
    anchor_ = PointerOnPicture(event);
    left_ = right_ = anchor_.x();
    top_ = bottom_ = anchor_.y();
    selecting_ = true;
    colour_->SetCrossHair(std::nullopt);
    colour_->SetSelection(SelectionRectangle());
}

void VectoriseWindow::OnPictureMoved(QMouseEvent* event) {
    if (busy_) return;
    const QPoint p = PointerOnPicture(event);
    if (!selecting_) {
        // The cross hair shows only between drags, with no button down; once a drag starts the
        // dotted rectangle takes its place.
        if (event->buttons() == Qt::NoButton && colourImageShown_ && !colour_->Image().isNull())
            colour_->SetCrossHair(p);
        return;
    }
    // The rectangle always spans the anchor and the pointer, whichever way the drag goes.
    left_ = std::min(anchor_.x(), p.x());
    right_ = std::max(anchor_.x(), p.x());
    top_ = std::min(anchor_.y(), p.y());
    bottom_ = std::max(anchor_.y(), p.y());
    colour_->SetSelection(SelectionRectangle());
}

void VectoriseWindow::OnPictureReleased(QMouseEvent* event) {
    if (busy_ || event->button() != Qt::LeftButton || !selecting_) return;
    selecting_ = false;
    // Both sides must exceed 2 display pixels, so a plain click or a slight slip does not count. A
    // drag from x = 10 to 12 is refused, to 13 accepted if the height passes too.
    if (std::abs(right_ - left_) > 2 && std::abs(bottom_ - top_) > 2) {
        selectionValid_ = true;
        crop_->setEnabled(true);
    }
}

void VectoriseWindow::CropCommand() {
    if (busy_ || !selectionValid_) return;
    // The selection is used up whether or not the crop succeeds; a further crop needs a new
    // rectangle.
    selectionValid_ = false;
    const QImage& source = WorkingPicture();
    const int w = std::abs(right_ - left_), h = std::abs(bottom_ - top_);
    QRect sourceRect;
    if (!source.isNull() && pictureRect_.width() > 0 && pictureRect_.height() > 0) {
        // Display pixels back to the picture's own pixels.
        const double scaleX = source.width() / pictureRect_.width();
        const double scaleY = source.height() / pictureRect_.height();
        // With a picture 1600 wide shown 400 wide at x = 2, scaleX is 4. A selection from 102 to
        // 152 starts at (102 - 2) * 4 = 400 and ends at 400 + 50 * 4 = 600.
        const double x0 = (std::min(left_, right_) - pictureRect_.x()) * scaleX;
        const double y0 = (std::min(top_, bottom_) - pictureRect_.y()) * scaleY;
        const QPoint topLeft(static_cast<int>(RoundHalfEven(x0)), static_cast<int>(RoundHalfEven(y0)));
        const QPoint end(static_cast<int>(RoundHalfEven(x0 + w * scaleX)),
                         static_cast<int>(RoundHalfEven(y0 + h * scaleY)));
        // A QRect built from two corners includes the second one, hence the step back by 1: 400 to
        // 600 becomes columns 400 to 599. A selection begun in the margin gives a negative start,
        // which the intersection cuts off.
        sourceRect = QRect(topLeft, end - QPoint(1, 1)).intersected(source.rect());
    }
    // The corners can be zeroed now because w and h were taken from them above.
    left_ = top_ = right_ = bottom_ = 0;
    colour_->SetSelection(QRect());
    crop_->setEnabled(false);
    const DisplaySize size = FitCrop(w, h, maxDisplayWidth_, maxDisplayHeight_);
    if (sourceRect.isEmpty() || size.Width <= 0 || size.Height <= 0) return;

    // The copy is complete before the assignment, so this holds even if source refers to cropped_
    // itself.
    cropped_ = source.copy(sourceRect);
    QImage display(size.Width, size.Height, QImage::Format_ARGB32);
    display.fill(Qt::white);
    QPainter painter(&display);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, size.Width, size.Height), cropped_);
    painter.end();
    // A crop fills its display without a margin, so the next crop maps from (0, 0).
    ShowDisplay(display, QRectF(0, 0, size.Width, size.Height));
}

// ---- Black and white

ThresholdProgress VectoriseWindow::ProgressCallback() {
    return [this](int32_t rowsDone, int32_t rowsTotal) {
        // The bar runs from 0 to 1000: 300 rows of 1200 give 250. The 64-bit product keeps a large
        // row count from overflowing, and a total of zero shows an empty bar.
        progress_->setValue(rowsTotal > 0 ? static_cast<int>(int64_t{1000} * rowsDone / rowsTotal) : 0);
        window_.Person().Pump();
        // The worker is told to go on until done() sets cancelWork_.
        return !cancelWork_;
    };
}

void VectoriseWindow::StartPixelWork() {
    // Disabling the column is not enough, as the paste shortcut, the menu and the mouse handlers
    // lie outside it; they all test busy_.
    busy_ = true;
    cancelWork_ = false;
    controls_->setEnabled(false);
    progress_->setValue(0);
    progress_->show();
    progress_->raise();
}

// Returns true when a close was waiting and has now been carried out; the caller must then leave
// the pictures alone, since done() has cleared them.
bool VectoriseWindow::EndPixelWork() {
    busy_ = false;
    cancelWork_ = false;
    controls_->setEnabled(true);
    progress_->hide();
    if (!closeAfterWork_) return false;
    // The result is copied and the request reset before done() is called, so the request is not
    // met again after a later run. busy_ is already false, otherwise done() would only postpone
    // the close once more.
    const int result = *closeAfterWork_;
    closeAfterWork_.reset();
    done(result);
    return true;
}

void VectoriseWindow::PreviewCommand() {
    if (busy_) return;
    // A rectangle still waiting is cropped first, so the preview shows what the person selected.
    if (selectionValid_) CropCommand();
    // The preview works on the picture as displayed, while VectoriseCommand works on
    // WorkingPicture().
    const QImage display = colour_->Image();
    if (display.isNull()) {
        preview_[1]->setChecked(true);
        return;
    }
    PixelImage blackWhite;
    StartPixelWork();
    const ThresholdStatus status = SeuillerImage(ToPixelImage(display), threshold_, blackWhite, ProgressCallback());
    // EndPixelWork stands first in the condition so that it runs whatever the status. After a
    // failed or cancelled run ColourCommand puts the options back, unless the window has closed
    // meanwhile.
    if (EndPixelWork() || status != ThresholdStatus::Done) {
        if (status != ThresholdStatus::Done && isVisible()) ColourCommand();
        return;
    }
    blackWhite_->SetImage(ToQImage(blackWhite));
    pictureLabel_->setText(LabelText(window_.Texts(), Lbl::BlackWhitePicture));
    blackWhite_->show();
    colour_->hide();
    outlines_->hide();
    colourImageShown_ = false;
    preview_[0]->setChecked(true);
    // The option of the view on show is disabled and the other one enabled, so each click switches
    // views.
    preview_[0]->setEnabled(false);
    preview_[1]->setEnabled(true);
    SetVectoriseControlsEnabled(true);
    // Saving waits for a vectorisation made from this preview.
    save_->setEnabled(false);
    crop_->setEnabled(false);
}

// Goes back to the colour view and to the state before a preview. work_ is not emptied, so
// outlines already made are still handed over on closing.
void VectoriseWindow::ColourCommand() {
    if (busy_) return;
    outlines_->hide();
    blackWhite_->hide();
    colour_->show();
    colourImageShown_ = !colour_->Image().isNull();
    if (colourImageShown_) pictureLabel_->setText(LabelText(window_.Texts(), Lbl::ColourPicture));
    SetVectoriseControlsEnabled(false);
    save_->setEnabled(false);
    preview_[1]->setChecked(true);
    preview_[0]->setEnabled(!original_.isNull());
    preview_[1]->setEnabled(false);
    crop_->setEnabled(false);
    selectionValid_ = false;
    colour_->SetSelection(QRect());
}

// ---- Vectorisation

void VectoriseWindow::VectoriseCommand() {
    if (busy_ || WorkingPicture().isNull()) return;
    VectoriseOptions options;
    options.Threshold = threshold_;
    options.Inner = inner_[1]->isChecked() ? InnerOutlines::Keep : InnerOutlines::Remove;
    options.Smoothing = smoothing_->value();
    StartPixelWork();
    VectoriseOutcome outcome = VectoriseImage(ToPixelImage(WorkingPicture()), options, ProgressCallback());
    // A cancelled run leaves the outlines of the previous one in place.
    if (EndPixelWork() || outcome.Status == VectoriseStatus::Cancelled) return;
    if (outcome.Status == VectoriseStatus::Refused) {
        ShowText(NamedText(window_.Texts(), "vectoriseCannotShow.text"));
        return;
    }
    if (outcome.Status == VectoriseStatus::NoOutline) {
        // The outlines of an earlier run are not what this picture gives: they go too.
        work_.Clear();
        ShowText(NamedText(window_.Texts(), "vectoriseNoOutline.text"));
        SetVectoriseControlsEnabled(false);
        return;
    }
    // These two messages accompany a usable result; the outlines are still taken below.
    if (outcome.SkippedOutlines > 0) ShowText(VectoriseText::NoPairPartner);
    if (outcome.Smoothing.DegenerateRuns > 0) ShowText(VectoriseText::BothVariancesZero);

    if (DrawingSurface* preview = window_.PreviewSurface()) {
        preview->ClearPersistent();
        preview->update();
        // Remembered so that done() asks for a redraw of the main preview even if no outlines are
        // handed over.
        previewCleared_ = true;
    }
    work_.Take(std::move(outcome.Outlines));
    // The vectorise controls stay enabled, so another smoothing or inner option can be tried
    // without a new preview.
    blackWhite_->hide();
    DrawOutlines();
    pictureLabel_->setText(Tr("vectoriseOutlines.text"));
    save_->setEnabled(true);
}

void VectoriseWindow::DrawOutlines() {
    const QSize shown = colour_->Image().size();
    QSize view = shown;
    // When the colour display reaches neither limit, the view size is worked out afresh from the
    // working picture; otherwise the outlines take the size of the colour display.
    if (shown.width() < maxDisplayWidth_ && shown.height() < maxDisplayHeight_) {
        const QImage& picture = WorkingPicture();
        const DisplaySize fitted = FitCrop(picture.width(), picture.height(), maxDisplayWidth_, maxDisplayHeight_);
        view = QSize(fitted.Width, fitted.Height);
    }
    if (view.width() <= 0 || view.height() <= 0) return;
    QImage image(view, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // The outlines come back fitted to this view. With a height of 300, a point at Y = 20 is drawn
    // on row 280.
    const std::vector<Sequence> display = DisplayOutlines(work_.VectorOutlines, view.width(), view.height());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The view's Y axis points up.
    const auto at = [&view](const SequencePoint& p) { return QPointF(p.X, view.height() - p.Y); };
    const bool points = showPoints_->isChecked();
    for (const Sequence& outline : display) {
        if (outline.Points.empty()) continue;
        const QPointF first = at(outline.Points.front());
        painter.setPen(QPen(Qt::black, 1));
        // The previous outline may have left a red brush behind, which would fill the point
        // circles of this one.
        painter.setBrush(Qt::NoBrush);
        // A lone point has no line to draw and gets a cross. Leaving here also guarantees that
        // line[1] exists further down.
        if (outline.Points.size() == 1) {
            painter.drawLine(first + QPointF(-4, -4), first + QPointF(4, 4));
            painter.drawLine(first + QPointF(-4, 4), first + QPointF(4, -4));
            continue;
        }
        QPolygonF line;
        for (const SequencePoint& p : outline.Points) line << at(p);
        painter.drawPolyline(line);
        if (points) {
            painter.setPen(QPen(Qt::red, 1));
            for (const QPointF& p : line) painter.drawEllipse(p, 3.0, 3.0);
        }
        const QPointF second = line[1];
        const QPointF towards = second - first;
        const double length = std::hypot(towards.x(), towards.y());
        // Two equal first points have no direction, and the division would be by zero. Otherwise
        // the stroke is 10 pixels long whatever the segment: from (10, 10) towards (40, 50) the
        // length is 50, the factor 0.2 and the end (16, 18).
        if (length > 0.0) {
            // The direction of the outline: a short stroke from its first point.
            painter.setPen(QPen(QColor(230, 61, 61), 2));
            painter.drawLine(first, first + towards * (10.0 / length));
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::red);
            painter.drawEllipse(first, 2.0, 2.0);
        }
    }
    painter.end();
    outlines_->SetImage(image);
    outlines_->show();
    outlines_->raise();
    // The outlines were just raised over everything, so the progress bar has to be put back on
    // top.
    progress_->raise();
}

// ---- Saving and closing

void VectoriseWindow::SaveCommand() {
    if (busy_ || work_.VectorOutlineCount() == 0) return;
    PictureFileRequest request;
    request.Save = true;
    request.Title = Tr("vectoriseSave.text");
    request.Folder = Qs(window_.Settings().ReadSetting(Ini::FilesSection, Ini::LastFolderKey, window_.App().ProgramFolder));
    request.Filters = {Tr("filterContours.text") + " (*.dxf)"};
    request.DefaultSuffix = "dxf";
    const QString path = AskFile(this, request);
    if (path.isEmpty()) return;
    const MachineType& type = window_.Machine().Type;
    const std::string file = path.toStdString();
    // A result of 1 means the file was written; anything else is reported, and the remembered
    // folder stays as it was.
    if (SaveOutlinesDxf(work_, file, type.TravelX, type.TravelY) != 1) {
        window_.Person().ShowMessage(Msg::OperationImpossible, MessageIcon::Error);
        return;
    }
    window_.Settings().WriteSetting(Ini::FilesSection, Ini::LastFolderKey, DirectoryOf(file));
    // Sent before ShowNode, so that directly connected listeners have dealt with the new file by
    // the time it is looked up.
    emit window_.LibraryFilesChanged();
    if (auto* library = window_.findChild<LibraryPart*>()) library->ShowNode(file);
}

// Qt brings OK, Escape and the close button all through here. During pixel work the window stays
// open and the result is kept for EndPixelWork.
void VectoriseWindow::done(int result) {
    if (busy_) {
        // The pixel work stops at its next slice; the window closes then.
        cancelWork_ = true;
        closeAfterWork_ = result;
        return;
    }
    // Only a window on show hands over, so a second call after closing does nothing twice.
    if (isVisible()) {
        const MachineType& type = window_.Machine().Type;
        // This reads the outlines, so it must come before ClearWork empties them.
        const bool handed = HandOverOnClose(work_, window_.App(), type.TravelX, type.TravelY);
        // Without outlines the preview shows again what it holds.
        if (handed || previewCleared_) emit window_.PreviewChanged();
        previewCleared_ = false;
        ClearWork();
    }
    QDialog::done(result);
}

} // namespace plz::ui
