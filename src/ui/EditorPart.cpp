#include "ui/EditorPart.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QShortcut>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>

#include "core/Labels.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "machine/interpolator/InterpolatorLink.h"
#include "settings/MachineType.h"
#include "ui/ApplyTexts.h"
#include "ui/DrawingSurface.h"
#include "ui/MainWindow.h"
#include "ui/PreviewPart.h"
#include "ui/Widgets.h"

namespace plz::ui {

namespace {

Modifiers ModifiersOf(Qt::KeyboardModifiers keys) {
    Modifiers m;
    m.Ctrl = keys.testFlag(Qt::ControlModifier);
    m.Shift = keys.testFlag(Qt::ShiftModifier);
    m.Alt = keys.testFlag(Qt::AltModifier);
    return m;
}

// Returns false for buttons other than these three and leaves out unset, so callers must test the
// result before they read the button.
bool ButtonOf(Qt::MouseButton button, MouseButton& out) {
    switch (button) {
    case Qt::LeftButton: out = MouseButton::Left; return true;
    case Qt::RightButton: out = MouseButton::Right; return true;
    case Qt::MiddleButton: out = MouseButton::Middle; return true;
    default: return false;
    }
}

// A specific shape wins over the tool: SizeNS gives the vertical arrows even while Rotate is
// chosen. Only PointerShape::Tool leaves the first switch, and then Rotate gives the open hand.
Qt::CursorShape CursorOf(PointerShape shape, Tool tool) {
    switch (shape) {
    case PointerShape::Ctrl: return Qt::PointingHandCursor;
    case PointerShape::SizeNWSE: return Qt::SizeFDiagCursor;
    case PointerShape::SizeNESW: return Qt::SizeBDiagCursor;
    case PointerShape::SizeNS: return Qt::SizeVerCursor;
    case PointerShape::SizeWE: return Qt::SizeHorCursor;
    case PointerShape::Tool: break;
    }
    switch (tool) {
    case Tool::Move: return Qt::SizeAllCursor;
    case Tool::Rotate: return Qt::OpenHandCursor;
    case Tool::Stretch: return Qt::ArrowCursor;
    default: return Qt::CrossCursor;
    }
}

// Writes state back without emitting toggled, which would otherwise run the handler in Connect and
// send the same choice to editor_ a second time.
void SetChecked(QAbstractButton* button, bool on) {
    if (button->isChecked() == on) return;
    const QSignalBlocker block(button);
    button->setChecked(on);
}

// A focus change the person made inside the window; a message box or another
// window taking the focus for a while is not one.
bool LeftByUser(const QEvent* event) {
    // The cast is valid only for focus events; the callers use it in their FocusOut cases.
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// The character a key press types, 0 for none.
int TypedCharacter(const QKeyEvent* key) {
    // A key with Ctrl or Alt is a command (Ctrl+Z), not a character typed.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return 0;
    const QString text = key->text();
    if (text.isEmpty()) return 0;
    return text.at(0).unicode();
}

} // namespace

EditorPart::EditorPart(MainWindow& window)
    : QObject(&window),
      window_(window),
      editor_(window.App()),
      view_(window.ProjectSurface()),
      viewCanvas_(view_) {
    setObjectName("EditorPart");
    editor_.AttachView(&viewCanvas_);
    editor_.SetLabelLookup([this](int n) { return window_.Texts().Labels(n); });
    preview_ = std::make_unique<PreviewPart>(window, editor_, [this](int message) { AfterChange(message); });
    FindControls();
    Connect();
    ConnectFileCommands();
    ConnectKeys();
    connect(&window, &MainWindow::ViewsReady, this, &EditorPart::Started);
    connect(&window, &MainWindow::LanguageApplied, this, [this] {
        if (!started_) return;
        ApplyMachine();
        // The strip and the selection label hold texts of the language set.
        editor_.ShowToolFields(editor_.Strip().FieldsEnabled);
        editor_.EntryLostFocus();
        editor_.RedrawViewOnly();
        Sync(true);
    });
    connect(&window, &MainWindow::MachineChosen, this, [this] {
        if (!started_) return;
        // Another travel, the same block: the view shows it.
        ApplyMachine();
        if (viewFitted_ && !editor_.View().ZoomBloc) editor_.ZoomAutoToutVoir();
        editor_.RedrawViewOnly();
        Sync(true);
    });
    connect(&window, &MainWindow::MachineTypeChanged, this, [this] {
        if (!started_) return;
        // Another travel and a new default block: the view shows them, the caption keeps the file.
        ApplyMachine();
        editor_.RefreshBlockBoxes();
        if (viewFitted_ && !editor_.View().ZoomBloc) editor_.ZoomAutoToutVoir();
        editor_.RedrawViewOnly();
        Sync(true);
    });
}

EditorPart::~EditorPart() {
    // The surface belongs to the window, so its callback, which captures this, is cleared first.
    // The preview part goes while editor_, which it refers to, still exists, and editor_ then lets
    // go of the canvas held here.
    view_->OnResized = nullptr;
    preview_.reset();
    editor_.AttachView(nullptr);
}

void EditorPart::FindControls() {
    auto find = [this](const QString& name) {
        QWidget* w = window_.findChild<QWidget*>(name);
        Q_ASSERT_X(w, "EditorPart", qPrintable(name));
        return w;
    };
    for (int k = 0; k < 7; ++k)
        if (k != 3) tools_[static_cast<size_t>(k)] = qobject_cast<QAbstractButton*>(find(ArrayName("optOutils", k)));
    for (int k = 0; k < 3; ++k) fit_[static_cast<size_t>(k)] = qobject_cast<QCheckBox*>(find(ArrayName("chkCentrer", k)));
    for (int k = 0; k < 2; ++k) {
        const size_t i = static_cast<size_t>(k);
        undo_[i] = qobject_cast<QAbstractButton*>(find(ArrayName("cmdUndo", k)));
        save_[i] = qobject_cast<QAbstractButton*>(find(ArrayName("cmdSauver", k)));
        blockBoxes_[i] = qobject_cast<QLineEdit*>(find(ArrayName("txtBloc", k)));
        blockLimits_[i] = qobject_cast<QLabel*>(find(ArrayName("lblBlocMaxi", k)));
        blockCaptions_[i] = qobject_cast<QLabel*>(find(ArrayName("lblCoteBloc", k)));
        stripBoxes_[i] = qobject_cast<QLineEdit*>(find(ArrayName("txtMesures", k)));
        stripCaptions_[i] = qobject_cast<QLabel*>(find(ArrayName("lblMesures", k)));
    }
    zoomBlock_ = qobject_cast<QCheckBox*>(find("chkZoomProjet"));
    showPoints_ = qobject_cast<QCheckBox*>(find("chkVoirPoints"));
    alternate_ = qobject_cast<QCheckBox*>(find("chkCouleurProfils"));
    enlarge_ = qobject_cast<QAbstractButton*>(find("cmdAgrandirRetrecir"));
    slider_ = qobject_cast<QSlider*>(find("sliderZoom"));
    zoomInfo_ = qobject_cast<QLabel*>(find("pctZoomInfo"));
    metre_ = qobject_cast<QLabel*>(find("lblMetre"));
    selection_ = qobject_cast<QLabel*>(find("lblDimensionSelection"));
    viewWarning_ = qobject_cast<QLabel*>(find("lblAvertissementTransf"));
    measure_ = qobject_cast<QLabel*>(find("lblMesure"));
    overhang_ = qobject_cast<QLabel*>(find("lblDepassementBloc"));
    blockRefusal_ = qobject_cast<QLabel*>(find("lblBlocRefus"));
    fitOnce_ = qobject_cast<QAbstractButton*>(find("cmdAjusterAuBloc"));

    // The warning and the measure float over the editing views, where they point
    // on the project view; they belong to those views and hide with them when
    // the cut view takes their place.
    for (QLabel* label : {viewWarning_, measure_}) {
        label->setParent(view_->parentWidget());
        label->hide();
    }
    viewWarning_->setStyleSheet("QLabel { color: rgb(128, 0, 0); background: white; border: 1px solid rgb(128, 0, 0); }");
    measure_->setStyleSheet("QLabel { color: black; background: white; border: 1px solid rgb(156, 86, 228); }");
    // The strip is one line: captions and texts keep their own width, the
    // selection size takes what is left at the right end.
    for (QLabel* label : {viewWarning_, measure_, metre_, selection_, stripCaptions_[0], stripCaptions_[1]})
        label->setWordWrap(false);
    for (QLabel* label : {metre_, stripCaptions_[0], stripCaptions_[1]})
        label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    selection_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    selection_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The zoom slider rests at 0; a step up zooms in, a step down zooms out.
    slider_->setRange(-1, 1);
    slider_->setSingleStep(1);
    slider_->setPageStep(1);
    slider_->setValue(0);
    slider_->setInvertedAppearance(true);
    slider_->setInvertedControls(true);
    slider_->setFocusPolicy(Qt::ClickFocus);
    // A click on a view takes the focus from the boxes, as leaving a box by
    // hand does: an unconfirmed entry is dropped, a refused one stops showing
    // red, and Delete then deletes profiles instead of text.
    view_->setFocusPolicy(Qt::ClickFocus);
    window_.PreviewSurface()->setFocusPolicy(Qt::ClickFocus);
    zoomInfo_->setCursor(Qt::WhatsThisCursor);
    for (QAbstractButton* tool : tools_)
        if (tool) tool->setCheckable(true);
    for (QCheckBox* option : {zoomBlock_, showPoints_, alternate_}) option->setCheckable(true);
}

void EditorPart::Connect() {
    for (int k = 0; k < 2; ++k)
        connect(blockBoxes_[static_cast<size_t>(k)], &QLineEdit::textEdited, this, [this, k] {
            if (!started_ || !editor_.BlockBoxTexts().LimitAlarm[static_cast<size_t>(k)]) return;
            editor_.BlockBoxEdited(k);
            Sync();
        });
    for (int k = 0; k < 7; ++k) {
        QAbstractButton* tool = tools_[static_cast<size_t>(k)];
        if (!tool) continue;
        connect(tool, &QAbstractButton::toggled, this, [this, k](bool on) {
            if (!on || !started_) return;
            editor_.ChooseTool(static_cast<Tool>(k));
            Sync(true);
        });
    }
    for (int k = 0; k < 3; ++k)
        connect(fit_[static_cast<size_t>(k)], &QAbstractButton::toggled, this,
                [this, k](bool on) { AfterChange(editor_.SetFitOption(k, on)); });
    connect(fitOnce_, &QAbstractButton::clicked, this, [this] { AfterChange(editor_.FitToBlockOnce()); });
    connect(undo_[0], &QAbstractButton::clicked, this, [this] {
        editor_.Undo();
        Sync(true);
    });
    connect(undo_[1], &QAbstractButton::clicked, this, [this] {
        editor_.Redo();
        Sync(true);
    });
    auto command = [this](const char* name, std::function<int()> run) {
        connect(window_.findChild<QAbstractButton*>(name), &QAbstractButton::clicked, this, [this, run] {
            AfterChange(run());
            viewCanvas_.Flush();
        });
    };
    command("cmdPoubelle", [this] {
        const int message = editor_.Delete();
        if (window_.App().CurrentProject.ProjectCount() == 0) viewFitted_ = true;
        return message;
    });
    command("cmdInsererPoint", [this] { return editor_.InsertPoints(); });
    command("cmdDupliquer", [this] { return editor_.Duplicate(); });
    command("cmdMiroir", [this] {
        editor_.Mirror();
        return 0;
    });
    command("cmdInverser", [this] { return editor_.ReverseDirection(); });
    for (int k = 0; k < 6; ++k)
        connect(window_.findChild<QAbstractButton*>(ArrayName("cmdAligner", k)), &QAbstractButton::clicked, this,
                [this, k] {
                    editor_.Align(k);
                    Sync();
                });

    connect(zoomBlock_, &QAbstractButton::toggled, this, [this](bool on) {
        editor_.SetZoomBloc(on);
        viewFitted_ = true;
        Sync();
    });
    connect(showPoints_, &QAbstractButton::toggled, this, [this](bool on) {
        editor_.SetShowPoints(on);
        Sync();
    });
    connect(alternate_, &QAbstractButton::toggled, this, [this](bool on) {
        editor_.SetAlternateColours(on);
        Sync();
    });
    connect(enlarge_, &QAbstractButton::clicked, this, &EditorPart::OnEnlarge);
    connect(slider_, &QSlider::valueChanged, this, &EditorPart::OnSliderValue);

    connect(view_, &DrawingSurface::MousePressed, this, &EditorPart::OnViewPress);
    connect(view_, &DrawingSurface::MouseDoubleClicked, this, &EditorPart::OnViewPress);
    connect(view_, &DrawingSurface::MouseMoved, this, &EditorPart::OnViewMove);
    connect(view_, &DrawingSurface::MouseReleased, this, &EditorPart::OnViewRelease);
    connect(view_, &DrawingSurface::WheelTurned, this, &EditorPart::OnViewWheel);
    connect(view_, &DrawingSurface::PointerLeft, this, [this] {
        if (preview_->CarryPending() || editor_.Dragging() != DragKind::None) return;
        if (QApplication::mouseButtons() != Qt::NoButton) return;
        editor_.PointerOutsidePictures();
        viewCanvas_.Flush();
    });
    view_->OnResized = [this] { OnViewResized(); };
}

void EditorPart::ConnectKeys() {
    // Beyond the buttons, the keys every desktop editor has; they act only where
    // and when the button they stand for could be pressed.
    auto shortcut = [this](QList<QKeySequence> keys, QAbstractButton* button) {
        // The shortcut belongs to the window, but its connection has this part as context and so
        // ends with it.
        auto* s = new QShortcut(&window_);
        s->setKeys(keys);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, button] {
            // Clicking the button itself runs the same handlers as the mouse. The tests keep the
            // key quiet before the start, on another tab and while Sync has the button disabled,
            // as for an undo with nothing to undo.
            if (started_ && window_.Tabs()->currentIndex() == 0 && button->isEnabled()) button->click();
        });
    };
    shortcut({QKeySequence(Qt::CTRL | Qt::Key_Z)}, undo_[0]);
    shortcut({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}, undo_[1]);
    shortcut({QKeySequence(Qt::CTRL | Qt::Key_N)}, window_.findChild<QAbstractButton*>("cmdNouveauProjet"));
    shortcut({QKeySequence(Qt::CTRL | Qt::Key_O)}, window_.findChild<QAbstractButton*>("cmdOuvrirFichierSequ"));
    shortcut({QKeySequence(Qt::CTRL | Qt::Key_S)}, save_[1]);
    // The window sees every key before its controls (Ctrl, Escape, Delete), and
    // the boxes' keys and focus changes pass here too.
    qApp->installEventFilter(this);
}

// The editor shows the travel of the machine chosen, whichever kind it is.
void EditorPart::ApplyMachine() {
    const TravelZone zone = window_.Machine().Machine().Travel();
    if (!(zone.TravelX > 0.0f) || !(zone.TravelY > 0.0f)) return;
    editor_.SetMachine(zone);
}

// The limits are set before the block boxes are refreshed and the first redraw is made, so both
// work with this machine's travel. The forced Sync at the end fills all boxes, whatever has the
// focus.
void EditorPart::Started() {
    ApplyMachine();
    started_ = true;
    editor_.RefreshBlockBoxes();
    // The whole travel in the view; this first redraw saves the empty project.
    editor_.Start();
    viewFitted_ = true;
    Sync(true);
}

// --- project view -------------------------------------------------------------------

void EditorPart::OnViewPress(QMouseEvent* event) {
    if (!started_) return;
    // While a carry from the preview is pending, a press here must not begin a second action on
    // the project view.
    if (preview_->CarryPending()) return;
    MouseButton button;
    if (!ButtonOf(event->button(), button)) return;
    const QPointF p = event->position();
    // The editor works in view coordinates, not pixels, so each pointer position is converted with
    // the zoom in force at that moment.
    const auto [x, y] = editor_.PixelToView(static_cast<float>(p.x()), static_cast<float>(p.y()));
    const int message = editor_.ViewPress(x, y, button, ModifiersOf(event->modifiers()));
    // A right or middle press zooms, which moves the clicked point. The pointer follows before the
    // message is shown, so a message box does not come in between.
    if (button != MouseButton::Left) AfterZoomPress();
    AfterChange(message);
}

// The preview part gets the first look: when CarryEvent returns true the move belonged to a carry
// and the editor does not see it. Otherwise the state of the left button goes along, so that the
// editor can tell a drag from hovering.
void EditorPart::OnViewMove(QMouseEvent* event) {
    if (!started_) return;
    if (preview_->CarryEvent(event, view_)) return;
    const QPointF p = event->position();
    const bool inside = view_->rect().contains(p.toPoint());
    // A drag carried outside the view shows nothing there; the drop outside cancels it.
    if (!inside && editor_.Dragging() != DragKind::None) return;
    const auto [x, y] = editor_.PixelToView(static_cast<float>(p.x()), static_cast<float>(p.y()));
    AfterChange(editor_.ViewMove(x, y, event->buttons().testFlag(Qt::LeftButton), ModifiersOf(event->modifiers())));
}

// Ends what OnViewPress began, again after the preview part has had its chance to take the event.
void EditorPart::OnViewRelease(QMouseEvent* event) {
    if (!started_) return;
    if (preview_->CarryEvent(event, view_)) return;
    MouseButton button;
    if (!ButtonOf(event->button(), button)) return;
    const QPointF p = event->position();
    // A drop outside the view cancels the drag and returns before ViewRelease, so the position
    // outside is not taken as the drop point.
    if (!view_->rect().contains(p.toPoint()) && editor_.Dragging() != DragKind::None) {
        editor_.CancelDrag();
        Sync();
        return;
    }
    const auto [x, y] = editor_.PixelToView(static_cast<float>(p.x()), static_cast<float>(p.y()));
    AfterChange(editor_.ViewRelease(x, y, button, ModifiersOf(event->modifiers())));
}

// Qt reports 120 for one notch of a usual wheel. A delta of 240 gives two steps of -1 and zooms in
// twice, -120 gives one step of 1, and a delta of 60 divides to 0, leaving the zoom and
// viewFitted_ as they are.
void EditorPart::OnViewWheel(QWheelEvent* event) {
    if (!started_) return;
    // One zoom step per notch, as the slider moves; forward zooms in.
    const int notches = event->angleDelta().y() / 120;
    for (int k = 0; k < std::abs(notches); ++k) editor_.ZoomSlider(notches > 0 ? -1 : 1);
    if (notches != 0) viewFitted_ = false;
    Sync();
}

void EditorPart::AfterZoomPress() {
    viewFitted_ = false;
    // The clicked point is now the middle of the view: the pointer goes there,
    // and the slider takes the wheel and the arrow keys.
    const QPoint middle(static_cast<int>(RoundHalfEven(view_->width() / 2.0 - 2.0)),
                        static_cast<int>(RoundHalfEven(view_->height() / 2.0 - 2.0)));
    // In a view of 800 by 600 pixels this is the point (398, 298). QCursor::setPos takes screen
    // coordinates, hence the mapping.
    QCursor::setPos(view_->mapToGlobal(middle));
    {
        const QSignalBlocker block(slider_);
        slider_->setValue(0);
    }
    slider_->setFocus(Qt::OtherFocusReason);
}

// The slider works like a spring: a step arrives as 1 or -1 and the value goes straight back to 0.
// Left at -1, a further step in that direction would change nothing and emit no signal. The value
// is reset with signals blocked, and the test for 0 ignores a return to rest by hand.
void EditorPart::OnSliderValue(int value) {
    if (!started_ || value == 0) return;
    editor_.ZoomSlider(value);
    {
        const QSignalBlocker block(slider_);
        slider_->setValue(0);
    }
    viewFitted_ = false;
    Sync();
}

// Switches between the normal and the enlarged project view. The editor changes its state first,
// the window then rearranges its widgets, and only after that does AfterEnlargeLayout run, since
// it concerns the new layout.
void EditorPart::OnEnlarge() {
    if (!started_) return;
    const bool enlarged = editor_.ToggleEnlarged();
    enlarge_->setIcon(enlarged ? enlarge_->style()->standardIcon(QStyle::SP_TitleBarNormalButton)
                               : Icon("arrows-maximize"));
    preview_->SetButtonsVisible(!enlarged);
    window_.SetEnlargedView(enlarged);
    editor_.AfterEnlargeLayout();
    // The zoom after this switch counts as fitted, so a later resize may fit the view again.
    viewFitted_ = true;
    Sync();
}

// The surface has already replaced its layers with empty ones when this runs, so the picture must
// be drawn again. A fitted view is fitted to the new size and redrawn; one zoomed by hand or on
// the block is left to ViewLayoutChanged.
void EditorPart::OnViewResized() {
    if (!started_) return;
    if (viewFitted_ && !editor_.View().ZoomBloc) {
        editor_.ZoomAutoToutVoir();
        editor_.RedrawViewOnly();
    } else {
        editor_.ViewLayoutChanged();
    }
    Sync();
}

// --- keys and boxes -------------------------------------------------------------------

bool EditorPart::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == zoomInfo_ && type == QEvent::MouseButtonPress) {
        static_cast<QMouseEvent*>(event)->accept();
        ShowMessage(Msg::ZoomHelp);
        return true;
    }
    if (type == QEvent::ShortcutOverride) return DrawingUndoKey(watched, static_cast<QKeyEvent*>(event));
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::FocusIn && type != QEvent::FocusOut)
        return false;
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) KeyFilter(watched, event);
    for (int k = 0; k < 2; ++k) {
        if (watched == blockBoxes_[static_cast<size_t>(k)]) return BlockBoxEvent(k, event);
        if (watched == stripBoxes_[static_cast<size_t>(k)]) return StripBoxEvent(k, event);
    }
    return false;
}

// A text box takes Ctrl+Z and Ctrl+Y for its own text. Only while it is
// being edited (typed in and not yet applied) do they stay its own; otherwise
// they undo and redo the drawing, whichever control has the focus.
bool EditorPart::DrawingUndoKey(QObject* watched, QKeyEvent* key) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!started_ || !edit || edit->window() != &window_ || edit->isModified()) return false;
    const QKeyCombination combination = key->keyCombination();
    const bool undoRedo = QKeySequence(combination) == QKeySequence(Qt::CTRL | Qt::Key_Z) ||
                          QKeySequence(combination) == QKeySequence(Qt::CTRL | Qt::Key_Y) ||
                          QKeySequence(combination) == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    // Left unaccepted and filtered out, the override lets the window's shortcut act.
    return undoRedo;
}

// Handles Ctrl, Escape and Delete for the editing tab without consuming them. Keys sent to objects
// that are not widgets, or to a dialog with its own window, are ignored, as are repeats of a held
// key.
bool EditorPart::KeyFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!started_ || !widget || widget->window() != &window_) return false;
    // A key reaches the focus widget first and then, when ignored, its parents: act once.
    QWidget* focus = QApplication::focusWidget();
    if (watched != (focus ? focus : static_cast<QWidget*>(&window_))) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat() || window_.Tabs()->currentIndex() != 0) return false;
    const bool press = event->type() == QEvent::KeyPress;
    switch (key->key()) {
    case Qt::Key_Control:
        editor_.KeyCtrl(press);
        Sync();
        break;
    case Qt::Key_Escape:
        if (press) {
            escapeDown_ = true;
        } else if (escapeDown_) {
            // Escape acts on release, and only if its press was seen here. When Escape closes a
            // message box, the press goes to the box and the release alone arrives here, which
            // must not cancel anything in the editor.
            escapeDown_ = false;
            editor_.KeyEscape();
            Sync();
        }
        break;
    case Qt::Key_Delete:
        // In a text box the key deletes text, not profiles.
        if (qobject_cast<QLineEdit*>(focus)) break;
        if (press) {
            deleteDown_ = true;
        } else if (deleteDown_) {
            // Delete follows the same rule of press and release, so one stroke deletes once
            // however long the key is held.
            deleteDown_ = false;
            AfterChange(editor_.KeyDelete());
            if (window_.App().CurrentProject.ProjectCount() == 0) viewFitted_ = true;
        }
        break;
    default: break;
    }
    return false;
}

bool EditorPart::BlockBoxEvent(int index, QEvent* event) {
    QLineEdit* box = blockBoxes_[static_cast<size_t>(index)];
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            EnterBlock(index);
            return true;
        }
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            tabbing_ = true;
            EnterBlock(index);
            blockBoxes_[static_cast<size_t>(1 - index)]->setFocus(Qt::TabFocusReason);
            tabbing_ = false;
            return true;
        }
        // A sign or a separator goes through so that the editor can say why
        // such a size is refused instead of the box silently dropping it.
        const int typed = TypedCharacter(key);
        return typed >= 32 && FilterDecimalKey(typed) == 0;
    }
    case QEvent::FocusIn: QTimer::singleShot(0, box, &QLineEdit::selectAll); return false;
    case QEvent::FocusOut:
        if (!tabbing_ && started_ && LeftByUser(event)) {
            editor_.BlockBoxLostFocus(index);
            Sync(true);
            box->setModified(false);
        }
        return false;
    default: return false;
    }
}

void EditorPart::EnterBlock(int index) {
    if (!started_) return;
    QLineEdit* box = blockBoxes_[static_cast<size_t>(index)];
    int message = 0;
    const bool accepted = editor_.EnterBlockSize(index, box->text().toStdString(), &message);
    Sync(true);
    // Applied: the box is no longer being edited, and Ctrl+Z goes to the drawing.
    box->setModified(false);
    ShowMessage(message);
    if (!accepted) box->selectAll();
}

// Works like BlockBoxEvent, but the meaning of the two boxes depends on the current tool, so the
// tool is read again for each event.
bool EditorPart::StripBoxEvent(int index, QEvent* event) {
    QLineEdit* box = stripBoxes_[static_cast<size_t>(index)];
    const Tool tool = editor_.Tools().CurrentTool;
    const bool transformTool = tool == Tool::Move || tool == Tool::Rotate || tool == Tool::Stretch;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ApplyStrip(index);
            return true;
        }
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            tabbing_ = true;
            ApplyStrip(index);
            // For Rotate, Tab always returns to the first box; for the other tools it changes
            // between the two.
            const int next = tool == Tool::Rotate ? 0 : 1 - index;
            stripBoxes_[static_cast<size_t>(next)]->setFocus(Qt::TabFocusReason);
            tabbing_ = false;
            return true;
        }
        const int typed = TypedCharacter(key);
        // The decimal filter applies only while Move, Rotate or Stretch is chosen; with other
        // tools any character may be typed.
        return transformTool && typed >= 32 && FilterDecimalKey(typed) == 0;
    }
    case QEvent::FocusIn: QTimer::singleShot(0, box, &QLineEdit::selectAll); return false;
    case QEvent::FocusOut:
        if (!tabbing_ && started_ && LeftByUser(event)) {
            // An edit not confirmed by Enter or Tab is dropped.
            editor_.EntryLostFocus();
            Sync(true);
        }
        return false;
    default: return false;
    }
}

void EditorPart::ApplyStrip(int index) {
    if (!started_) return;
    QLineEdit* box = stripBoxes_[static_cast<size_t>(index)];
    const std::string text0 = stripBoxes_[0]->text().toStdString();
    const std::string text1 = stripBoxes_[1]->text().toStdString();
    int message = editor_.ApplyEntry(index, text0, text1);
    for (QLineEdit* strip : stripBoxes_) strip->setModified(false);
    if (message == Msg::StretchLeavesTravel) {
        MessageRequest question;
        question.Number = Msg::StretchLeavesTravel;
        question.Icon = MessageIcon::Warning;
        question.Buttons = MessageButtons::YesNo;
        if (window_.Person().Show(question) == MessageAnswer::Yes) {
            message = editor_.ApplyEntry(index, text0, text1, true);
        } else {
            // No: the drawing stays as it was and the boxes show its stretch again.
            editor_.EntryLostFocus();
            Sync(true);
            box->selectAll();
            return;
        }
    }
    if (message) {
        // The typed text stays for correcting.
        ShowMessage(message);
    } else {
        Sync(true);
    }
    box->selectAll();
}

// --- write-back -------------------------------------------------------------------------

void EditorPart::SetEditText(QLineEdit* edit, const std::string& text, bool force) {
    // Equal text is left alone, because setText would move the cursor and drop the selection. A
    // box with the focus is overwritten only when forced, so the Sync after a mouse move does not
    // disturb a half-typed number.
    const QString value = Qs(text);
    if (edit->text() == value) return;
    if (!force && edit->hasFocus()) return;  // being typed in
    edit->setText(value);
}

void EditorPart::Sync(bool force) {
    const ToolState& tools = editor_.Tools();
    const ViewState& view = editor_.View();
    const size_t tool = static_cast<size_t>(tools.CurrentTool);
    if (tool < tools_.size() && tools_[tool]) SetChecked(tools_[tool], true);
    SetChecked(zoomBlock_, view.ZoomBloc);
    SetChecked(showPoints_, view.ShowPoints);
    SetChecked(alternate_, view.AlternateColours);
    for (size_t k = 0; k < 3; ++k) {
        const bool on = editor_.FitOptions()[k];
        SetChecked(fit_[k], on);
        // A fit option that is on shows a red face.
        const QString face = on ? "QCheckBox { background-color: rgb(255, 0, 0); }" : QString();
        if (fit_[k]->styleSheet() != face) fit_[k]->setStyleSheet(face);
    }
    for (size_t k = 0; k < 2; ++k) {
        SetEditText(blockBoxes_[k], editor_.BlockBoxTexts().Text[k], force);
        const QString limit = editor_.BlockBoxTexts().LimitAlarm[k] ? "QLabel { color: white; background-color: red; }"
                                                                     : QString();
        if (blockLimits_[k]->styleSheet() != limit) blockLimits_[k]->setStyleSheet(limit);
    }
    // The reason of a refusal, after the caption of the box it concerns.
    QString refusal;
    for (size_t k = 0; k < 2 && refusal.isEmpty(); ++k) {
        const std::string& why = editor_.BlockBoxTexts().RefusalText[k];
        if (!why.empty()) refusal = blockCaptions_[k]->text() + " : " + Qs(why);
    }
    if (blockRefusal_->text() != refusal) blockRefusal_->setText(refusal);
    // What overhangs the block would be cut short: say so, larger than the
    // block or only outside it, and offer the fit.
    const Editor::BlockStanding standing = editor_.ProjectStanding();
    const bool overhangs = standing != Editor::BlockStanding::Inside;
    if (overhangs) {
        const std::string* larger = window_.Texts().Controls.Find("lblDepassementBloc.text");
        const QString text = standing == Editor::BlockStanding::Larger
                                 ? (larger ? Qs(*larger) : QString("Plus grand que le bloc"))
                                 : LabelText(window_.Texts(), Lbl::OutsideBlock);
        if (overhang_->text() != text) overhang_->setText(text);
    }
    overhang_->setVisible(overhangs);
    fitOnce_->setVisible(overhangs);
    SyncButtons();
    SyncStrip(force);
    SyncLabels();
    const Qt::CursorShape shape = CursorOf(editor_.Pointer(), tools.CurrentTool);
    if (view_->cursor().shape() != shape) view_->setCursor(shape);
}

void EditorPart::SyncButtons() {
    undo_[0]->setEnabled(editor_.GetHistory().UndoEnabled());
    undo_[1]->setEnabled(editor_.GetHistory().RedoEnabled());
    save_[1]->setEnabled(editor_.SaveEnabled());
    QString caption = Qs(editor_.Caption());
    // The mark of changes not saved yet.
    if (editor_.HasUnsavedChanges()) caption += " *";
    if (window_.RunsSimulated()) caption += QString::fromUtf8(SimulationCaptionSuffix);
    if (window_.windowTitle() != caption) window_.setWindowTitle(caption);
}

// Shows the strip as the editor describes it: each caption and box has its own visibility, while
// one flag enables both pairs. Only the box texts respect the focus; captions are simply
// rewritten.
void EditorPart::SyncStrip(bool force) {
    const EntryStrip& strip = editor_.Strip();
    metre_->setText(Qs(strip.MetreText));
    metre_->setEnabled(strip.MetreEnabled);
    metre_->setVisible(strip.MetreVisible);
    for (size_t k = 0; k < 2; ++k) {
        stripCaptions_[k]->setText(Qs(strip.Captions[k]));
        stripCaptions_[k]->setEnabled(strip.FieldsEnabled);
        stripCaptions_[k]->setVisible(strip.CaptionVisible[k]);
        stripBoxes_[k]->setEnabled(strip.FieldsEnabled);
        stripBoxes_[k]->setVisible(strip.BoxVisible[k]);
        SetEditText(stripBoxes_[k], strip.Boxes[k], force);
    }
}

void EditorPart::SyncLabels() {
    const TextLabel& selection = editor_.SelectionLabel();
    selection_->setText(Qs(selection.Text));
    selection_->setVisible(selection.Visible);

    // The warning's left and top edges are given in mm on the view.
    const TextLabel& warning = editor_.WarningLabel();
    if (warning.Visible) {
        viewWarning_->setText(Qs(warning.Text));
        viewWarning_->adjustSize();
        // The label is a sibling of the view, so the pixel position is mapped into their common
        // parent. Being siblings, they also need raise() to keep the label above the picture.
        viewWarning_->move(view_->mapTo(view_->parentWidget(), viewCanvas_.ToPixel(warning.X, warning.Y).toPoint()));
        viewWarning_->show();
        viewWarning_->raise();
    } else {
        viewWarning_->hide();
    }

    // The measure sits centred above the middle of the two measured points.
    const TextLabel& measure = editor_.MeasureLabel();
    if (measure.Visible) {
        measure_->setText(Qs(measure.Text));
        // The size must fit the new text before the position is worked out from it. For a middle
        // at pixel (200, 100) and a label of 60 by 20, the label goes to (170, 80), with its lower
        // edge at the point's height.
        measure_->adjustSize();
        const QPointF middle = viewCanvas_.ToPixel(measure.X, measure.Y);
        measure_->move(view_->mapTo(view_->parentWidget(), QPoint(static_cast<int>(middle.x() - measure_->width() / 2.0),
                                                     static_cast<int>(middle.y()) - measure_->height())));
        measure_->show();
        measure_->raise();
    } else {
        measure_->hide();
    }
}

// Shows a message by number, where 0 means there is nothing to say. The four numbers listed appear
// as information and the rest as errors.
void EditorPart::ShowMessage(int message) {
    if (message == 0) return;
    MessageIcon icon = MessageIcon::Error;
    switch (message) {
    case 13:
    case 14:
    case 16:
    case 55: icon = MessageIcon::Information; break;
    default: break;
    }
    window_.Person().ShowMessage(message, icon);
}

void EditorPart::PlaceWholeDrawing() {
    if (!started_) return;
    if (window_.Tabs()->currentIndex() != 0) window_.Tabs()->setCurrentIndex(0);
    AfterChange(editor_.PlaceWholeDrawing());
}

// The common end of an editor action. Sync comes first, so the widgets already show the result
// while the message is up.
void EditorPart::AfterChange(int message) {
    Sync();
    ShowMessage(message);
}

} // namespace plz::ui
