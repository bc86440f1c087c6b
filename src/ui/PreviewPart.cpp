/*
 * Turns mouse events on the preview and the add-point box into calls on the editor, and keeps the
 * warning label in step with what the preview reports. A left press sets pressed_, and a move past
 * the drag distance sets carrying_. From then on CarryEvent sends moves to CarryMove and the
 * release to CarryRelease, while a release without enough movement goes to EndClickWithoutCarry.
 * These three ask Locate which picture lies under the pointer and convert the position to that
 * picture's coordinates. Drawing done through the canvases is ended with Flush so that it can be
 * shown.
 */
#include "ui/PreviewPart.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "editor/Editor.h"
#include "ui/ApplyTexts.h"
#include "ui/DrawingSurface.h"
#include "ui/MainWindow.h"

namespace plz::ui {

// The canvases are built from preview_ and addBox_, so those pointers must stay declared before
// them in the class.
PreviewPart::PreviewPart(MainWindow& window, Editor& editor, std::function<void(int)> afterPlacement)
    : QObject(&window),
      window_(window),
      editor_(editor),
      afterPlacement_(std::move(afterPlacement)),
      preview_(window.PreviewSurface()),
      view_(window.ProjectSurface()),
      addBox_(window.findChild<DrawingSurface*>("pctAjoutPoint")),
      previewCanvas_(preview_),
      addBoxCanvas_(addBox_) {
    setObjectName("PreviewPart");
    // The editor receives pointers to members of this object, which the destructor takes back.
    editor_.AttachPreview(&previewCanvas_);
    editor_.AttachAddPointBox(&addBoxCanvas_);
    // Box pixels, Y downwards, as the box's marks are given.
    addBoxCanvas_.SetWindow(ViewWindow{0.0, 0.0, 30.0, -30.0});
    addBox_->setCursor(Qt::CrossCursor);

    // The warning label floats over the window, next to the pointer.
    warning_ = window.findChild<QLabel*>("lblAvertissementSequ");
    // With the window as parent, the label is no longer placed by a layout, and move() in
    // SyncWarning takes window coordinates.
    warning_->setParent(&window);
    warning_->setStyleSheet("QLabel { color: rgb(128, 0, 0); background: white; border: 1px solid rgb(128, 0, 0); }");
    warning_->setWordWrap(false);
    warning_->hide();

    // The order matters: the connections below use the index to pick direction, mirror or reverse.
    // The names must match the object names in the window.
    const char* names[3] = {"cmdAfficherSensSequ", "cmdMiroirFichierSource", "cmdInverserSensSequ"};
    for (int k = 0; k < 3; ++k) buttons_[k] = window.findChild<QAbstractButton*>(names[k]);
    connect(buttons_[0], &QAbstractButton::clicked, this, [this] {
        editor_.Preview().ToggleDirection();
        Redraw();
    });
    connect(buttons_[1], &QAbstractButton::clicked, this, [this] {
        editor_.Preview().MirrorProfiles();
        Redraw();
    });
    connect(buttons_[2], &QAbstractButton::clicked, this, [this] {
        editor_.Preview().ReverseProfiles();
        Redraw();
    });

    connect(preview_, &DrawingSurface::MousePressed, this, &PreviewPart::OnPreviewPress);
    connect(preview_, &DrawingSurface::MouseMoved, this, &PreviewPart::OnPreviewMove);
    connect(preview_, &DrawingSurface::MouseDoubleClicked, this, &PreviewPart::OnPreviewDoubleClick);
    connect(preview_, &DrawingSurface::MouseReleased, this, [this](QMouseEvent* event) { CarryEvent(event, preview_); });
    // During a press, leaving the preview does not end the carry; CarryMove reports the outside
    // itself.
    connect(preview_, &DrawingSurface::PointerLeft, this, [this] {
        if (!pressed_) editor_.PointerOutsidePictures();
    });
    connect(addBox_, &DrawingSurface::MousePressed, this, &PreviewPart::OnAddBoxPress);
    connect(addBox_, &DrawingSurface::MouseMoved, this, [this](QMouseEvent* event) { CarryEvent(event, addBox_); });
    connect(addBox_, &DrawingSurface::MouseReleased, this, [this](QMouseEvent* event) { CarryEvent(event, addBox_); });
    // The box hangs from the bottom edge, so a new height moves it before the profiles are fitted
    // again.
    preview_->OnResized = [this] {
        PlaceAddBox();
        ShowPreview();
    };
    addBox_->OnResized = [this] { DrawAddBox(); };
    connect(&window, &MainWindow::PreviewChanged, this, &PreviewPart::ShowPreview);
    connect(&window, &MainWindow::LanguageApplied, this, &PreviewPart::SyncWarning);
    PlaceAddBox();
    DrawAddBox();
}

PreviewPart::~PreviewPart() {
    // These callbacks capture this and are not signal connections, so Qt does not drop them when
    // the object goes. The editor's canvas pointers would dangle in the same way.
    preview_->OnResized = nullptr;
    addBox_->OnResized = nullptr;
    editor_.AttachPreview(nullptr);
    editor_.AttachAddPointBox(nullptr);
}

void PreviewPart::SetButtonsVisible(bool visible) {
    // Their column goes with them, and the row of the preview gives up its share of
    // the height (a hidden row keeps its stretch), so the enlarged project view gets it all.
    buttons_[0]->parentWidget()->setVisible(visible);
    // The label is a child of the window, not of the buttons' column, so hiding the column would
    // leave it on show.
    if (!visible) warning_->hide();
    if (auto* column = qobject_cast<QBoxLayout*>(preview_->parentWidget()->layout())) {
        // Finds the row by its content: an item that is a plain widget has no layout, and indexOf
        // gives -1 where the preview is not in the row.
        for (int k = 0; k < column->count(); ++k) {
            QLayout* row = column->itemAt(k)->layout();
            if (row && row->indexOf(preview_) >= 0) column->setStretch(k, visible ? 1 : 0);
        }
    }
}

void PreviewPart::PlaceAddBox() {
    // One pixel stays free on the left and below: a preview 200 high with a box 30 high puts the
    // top at 169. A preview lower than the box gives 0, not a negative position.
    addBox_->move(1, std::max(0, preview_->height() - addBox_->height() - 1));
    addBox_->raise();
}

void PreviewPart::DrawAddBox() {
    addBoxCanvas_.ClearLayer(Layer::Persistent);
    addBoxCanvas_.SetLayer(Layer::Persistent);
    addBoxCanvas_.SetDrawMode(DrawMode::CopyPen);
    // A point with a plus: what the box adds. (An X read as a close button.)
    addBoxCanvas_.SetPen(Rgb{0, 0, 0}, 1);
    addBoxCanvas_.SetFill(true, Rgb{0, 0, 0});
    addBoxCanvas_.Circle(12.0f, 17.0f, 3.0f);
    addBoxCanvas_.SetFill(false);
    addBoxCanvas_.SetPen(Rgb{0, 0, 255}, 2);
    addBoxCanvas_.Line(17.0f, 8.0f, 25.0f, 8.0f);
    addBoxCanvas_.Line(21.0f, 4.0f, 21.0f, 12.0f);
    // Leaves the canvas on the temporary layer, so later marks that choose no layer do not paint
    // over the symbol.
    addBoxCanvas_.SetLayer(Layer::Temporary);
    addBoxCanvas_.Flush();
}

void PreviewPart::ShowPreview() {
    SourcePreview& preview = editor_.Preview();
    preview.ClearHot();
    previewCanvas_.ClearLayer(Layer::Temporary);
    if (window_.App().PreviewCount() > 0) {
        preview.CalculAffichageInitial();
        preview.TraceSequ();
    } else {
        // The temporary layer is already empty; without this the last profiles would stay on show
        // when nothing is loaded.
        previewCanvas_.ClearLayer(Layer::Persistent);
    }
    previewCanvas_.Flush();
    SyncWarning();
}

// Follows a button's action on the profiles. It wipes the highlight and draws no profile itself.
void PreviewPart::Redraw() {
    previewCanvas_.ClearLayer(Layer::Temporary);
    previewCanvas_.Flush();
    SyncWarning();
}

void PreviewPart::SyncWarning() {
    const PreviewLabel& label = editor_.Preview().WarningLabel();
    if (!label.Visible) {
        warning_->hide();
        return;
    }
    // The text is set again at each call, which is how a change of language reaches a visible
    // label. In a preview 200 high, a Top of 150 becomes y = 50 before it is mapped to the window.
    warning_->setText(LabelText(window_.Texts(), label.LabelNumber));
    warning_->adjustSize();
    // Left and Top are preview pixels with Y upwards.
    warning_->move(preview_->mapTo(&window_, QPoint(static_cast<int>(label.Left),
                                                    static_cast<int>(preview_->height() - label.Top))));
    warning_->show();
    warning_->raise();
}

// Turns Qt's downward Y into the upward Y the editor expects for the preview: at a height of 200,
// y = 30 becomes 170. Positions in the add-point box stay downward and must not pass through here.
QPointF PreviewPart::PreviewPoint(QPointF local) const {
    return QPointF(local.x(), previewCanvas_.PixelHeight() - local.y());
}

// Returns the first visible surface that holds the point and writes local only then; for Outside,
// local keeps its old value.
PreviewPart::Place PreviewPart::Locate(QPointF global, QPointF& local, const QWidget* receiver,
                                       QPointF receiverLocal) const {
    // The box lies over the preview: it is asked first.
    for (const auto& [surface, place] :
         {std::pair{addBox_, Place::AddBox}, std::pair{preview_, Place::Preview}, std::pair{view_, Place::View}}) {
        if (!surface->isVisible()) continue;
        // The event's own position where it can be had: no rounding through the screen.
        const QPointF inside = surface == receiver ? receiverLocal : surface->mapFromGlobal(global);
        // The far edges are excluded: at a width of 100, x = 99.5 is inside and x = 100 is not.
        if (inside.x() >= 0.0 && inside.y() >= 0.0 && inside.x() < surface->width() && inside.y() < surface->height()) {
            local = inside;
            return place;
        }
    }
    return Place::Outside;
}

void PreviewPart::OnPreviewPress(QMouseEvent* event) {
    const QPointF p = PreviewPoint(event->position());
    if (event->button() != Qt::LeftButton) {
        editor_.Preview().OtherPress(static_cast<float>(p.x()));
        return;
    }
    // The editor decides whether the press took hold of something; if not, no carry is pending and
    // later moves only highlight.
    if (editor_.PreviewLeftPress(static_cast<float>(p.x()), static_cast<float>(p.y()))) {
        pressed_ = true;
        carrying_ = false;
        pressGlobal_ = event->globalPosition();
    }
    SyncWarning();
}

void PreviewPart::OnPreviewMove(QMouseEvent* event) {
    // While a press is held, CarryEvent takes every move, even those still too short for a carry,
    // so the highlight code below does not run.
    if (CarryEvent(event, preview_)) return;
    const QPointF p = PreviewPoint(event->position());
    editor_.PreviewPointerMove(static_cast<float>(p.x()), static_cast<float>(p.y()), event->buttons() != Qt::NoButton);
    previewCanvas_.Flush();
    SyncWarning();
}

void PreviewPart::OnPreviewDoubleClick(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (pressed_) {
        // The second press of a double-click is no carry.
        pressed_ = carrying_ = false;
        // With pressed_ already false, the release that ends the double-click is ignored by
        // CarryEvent.
        editor_.CarryCancel();
    }
    const int message = editor_.AddByDoubleClick();
    // Called whatever the message number is, so the function given to the constructor must not be
    // empty.
    afterPlacement_(message);
}

void PreviewPart::OnAddBoxPress(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPointF p = event->position();
    // Unlike a press on the preview, a left press here always makes a carry pending.
    editor_.BeginAddPoint(static_cast<float>(p.x()), static_cast<float>(p.y()));
    pressed_ = true;
    carrying_ = false;
    pressGlobal_ = event->globalPosition();
}

bool PreviewPart::CarryEvent(QMouseEvent* event, QWidget* receiver) {
    if (!pressed_) return false;
    const QPointF global = event->globalPosition();
    // Kept for Locate, which prefers the receiver's own position to one mapped back from the
    // screen.
    receiver_ = receiver;
    receiverLocal_ = event->position();
    switch (event->type()) {
    case QEvent::MouseMove:
        // The distance is the sum of both axes: with a drag distance of 10, a move of 6 and 3 is
        // still a click, and 6 and 4 starts the carry. Once started it is not tested again, so
        // coming back to the start does not undo it.
        if (!carrying_ && (global - pressGlobal_).manhattanLength() < QApplication::startDragDistance()) return true;
        carrying_ = true;
        CarryMove(global);
        return true;
    case QEvent::MouseButtonRelease:
        // Releasing another button is swallowed and the carry goes on.
        if (event->button() != Qt::LeftButton) return true;
        // Cleared before the drop is handled, so that a mouse event arriving meanwhile is not
        // taken for part of this carry.
        pressed_ = false;
        if (carrying_) {
            carrying_ = false;
            CarryRelease(global);
        } else {
            EndClickWithoutCarry(global);
        }
        return true;
    default: return false;
    }
}

// Hands the position to the editor in the units of the picture under the pointer: view
// coordinates, preview pixels with Y up, or box pixels with Y down.
void PreviewPart::CarryMove(QPointF global) {
    QPointF local;
    switch (Locate(global, local, receiver_, receiverLocal_)) {
    case Place::View: {
        const auto [x, y] = editor_.PixelToView(static_cast<float>(local.x()), static_cast<float>(local.y()));
        editor_.CarryOverView(x, y);
        break;
    }
    case Place::Preview: {
        const QPointF p = PreviewPoint(local);
        editor_.CarryOverPreview(static_cast<float>(p.x()), static_cast<float>(p.y()));
        break;
    }
    case Place::AddBox: editor_.CarryOverAddBox(static_cast<float>(local.x()), static_cast<float>(local.y())); break;
    case Place::Outside: editor_.PointerOutsidePictures(); break;
    }
    // Both canvases are flushed, whichever picture the pointer is over, since it may just have
    // left the other one.
    previewCanvas_.Flush();
    addBoxCanvas_.Flush();
}

// Only a drop on the project view leads to afterPlacement_. A drop on the preview goes to the
// editor alone, and one on the box or outside cancels the carry.
void PreviewPart::CarryRelease(QPointF global) {
    QPointF local;
    switch (Locate(global, local, receiver_, receiverLocal_)) {
    case Place::View: {
        const auto [x, y] = editor_.PixelToView(static_cast<float>(local.x()), static_cast<float>(local.y()));
        const int message = editor_.CarryDropOnView(x, y);
        previewCanvas_.ClearLayer(Layer::Temporary);
        afterPlacement_(message);
        break;
    }
    case Place::Preview: {
        const QPointF p = PreviewPoint(local);
        editor_.CarryDropOnPreview(static_cast<float>(p.x()), static_cast<float>(p.y()));
        break;
    }
    case Place::AddBox:
    case Place::Outside: editor_.CarryCancel(); break;
    }
    previewCanvas_.Flush();
    addBoxCanvas_.Flush();
    SyncWarning();
}

void PreviewPart::EndClickWithoutCarry(QPointF global) {
    // A press and release in place is a click, not a carry: the highlight of the
    // profile under the pointer comes back for the double-click that may follow.
    editor_.CarryCancel();
    QPointF local;
    if (Locate(global, local, receiver_, receiverLocal_) == Place::Preview) {
        editor_.Preview().ClearHot();
        const QPointF p = PreviewPoint(local);
        // The button is up by now, so the move is passed as one with no button held.
        editor_.PreviewPointerMove(static_cast<float>(p.x()), static_cast<float>(p.y()), false);
    }
    previewCanvas_.Flush();
    addBoxCanvas_.Flush();
}

} // namespace plz::ui
