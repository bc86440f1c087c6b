#pragma once
// GUI tests of the editor's widgets: a shown main window on the simulated
// machine, pointer events sent to the real views, positions given in the
// view's millimetres or the preview's pixels, and scripted file dialogs.
#include <deque>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include "GuiTestSupport.h"
#include "Profiles.h"
#include "core/Sequence.h"
#include "editor/Editor.h"
#include "ui/DrawingSurface.h"
#include "ui/EditorPart.h"
#include "ui/PreviewPart.h"

namespace plz::test {

struct EditorGui {
    EditorGui() {
        gui.Open();
        window().show();
        window().activateWindow();
        (void)QTest::qWaitForWindowExposed(&window());
        (void)QTest::qWaitForWindowActive(&window());
        QApplication::processEvents();
        part = window().findChild<ui::EditorPart*>();
        gui.person.Shown.clear();
        part->AskFile = [this](QWidget*, const ui::FileDialogRequest& request) {
            Requests.push_back(request);
            if (Answers.empty()) return ui::FileDialogAnswer{};
            const ui::FileDialogAnswer answer = Answers.front();
            Answers.pop_front();
            return answer;
        };
    }

    ui::MainWindow& window() { return *gui.window; }
    Editor& model() { return part->Model(); }
    Project& project() { return window().App().CurrentProject; }
    ui::DrawingSurface* view() { return window().ProjectSurface(); }
    ui::DrawingSurface* preview() { return window().PreviewSurface(); }
    ui::DrawingSurface* addBox() { return gui.Find<ui::DrawingSurface>("pctAjoutPoint"); }
    template <class T>
    T* find(const QString& name) {
        return gui.Find<T>(name);
    }
    void click(const QString& button) { find<QAbstractButton>(button)->click(); }

    // The view pixel that shows the point (x, y) mm. Pointers sit on whole pixels.
    QPointF ViewPixel(float x, float y) {
        const ViewWindow& w = model().View().Window;
        return QPointF(QPointF((x - w.Left) * view()->width() / w.Width, (w.Top - y) * view()->height() / w.Height)
                           .toPoint());
    }
    // The point a view pixel shows.
    std::pair<float, float> ViewPoint(QPointF pixel) {
        return model().PixelToView(static_cast<float>(pixel.x()), static_cast<float>(pixel.y()));
    }
    // The widget pixel of a preview point given with Y upwards.
    QPointF PreviewPixel(float x, float y) { return QPointF(QPointF(x, preview()->height() - y).toPoint()); }

    // Pointer events delivered to one widget, with the global position that goes with it.
    void Mouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QMouseEvent event(type, at, target->mapToGlobal(at), button, held, keys);
        QApplication::sendEvent(target, &event);
    }
    void Press(QWidget* target, QPointF at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers keys = Qt::NoModifier) {
        Mouse(target, QEvent::MouseButtonPress, at, button, button, keys);
    }
    void Move(QWidget* target, QPointF at, Qt::MouseButtons held = Qt::NoButton,
              Qt::KeyboardModifiers keys = Qt::NoModifier) {
        Mouse(target, QEvent::MouseMove, at, Qt::NoButton, held, keys);
    }
    void Release(QWidget* target, QPointF at, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers keys = Qt::NoModifier) {
        Mouse(target, QEvent::MouseButtonRelease, at, button, Qt::NoButton, keys);
    }
    void Click(QWidget* target, QPointF at, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        Move(target, at, Qt::NoButton, keys);
        Press(target, at, Qt::LeftButton, keys);
        Release(target, at, Qt::LeftButton, keys);
    }
    void DoubleClick(QWidget* target, QPointF at) {
        Click(target, at);
        Mouse(target, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        Release(target, at);
    }
    // A left drag from one widget to another in a few steps, released on the second.
    void Drag(QWidget* from, QPointF start, QWidget* to, QPointF end, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        Move(from, start, Qt::NoButton, keys);
        Press(from, start, Qt::LeftButton, keys);
        const QPointF startGlobal = from->mapToGlobal(start), endGlobal = to->mapToGlobal(end);
        for (int k = 1; k <= 4; ++k) {
            const QPointF global = startGlobal + (endGlobal - startGlobal) * (k / 4.0);
            Move(to, to->mapFromGlobal(global), Qt::LeftButton, keys);
        }
        Release(to, end, Qt::LeftButton, keys);
    }
    void Wheel(QWidget* target, QPointF at, int notches) {
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }
    // Where keys go: the focus widget, or the window when nothing has the focus.
    QWidget* KeyTarget() {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus : &window();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers keys = Qt::NoModifier) { QTest::keyClick(KeyTarget(), key, keys); }
    // Types into a box as a person does: focus, select all, keys, then Enter.
    void Type(const QString& box, const QString& text, bool enter = true) {
        auto* edit = find<QLineEdit>(box);
        edit->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        if (enter) QTest::keyClick(edit, Qt::Key_Return);
    }

    // Fills the preview as a load does.
    void ShowInPreview(std::vector<Sequence> profiles) {
        window().App().PreviewSequences = std::move(profiles);
        emit window().PreviewChanged();
    }
    // Puts profiles into the project as a change does (the view redraws and saves an undo entry).
    void Place(std::vector<Sequence> profiles) {
        project().ProjectSequences = std::move(profiles);
        project().SelectedCount = 0;
        for (Sequence& s : project().ProjectSequences) s.Selected = 0;
        model().TraceTransf(0);
        part->Sync(true);
    }
    // Double-clicks preview profile index (1-based) at the middle of its screen box.
    void AddFromPreview(int index) {
        const Sequence& s = window().App().PreviewScreenSequences[static_cast<size_t>(index - 1)];
        DoubleClick(preview(), PreviewPixel((s.MinX + s.MaxX) / 2.0f, (s.MinY + s.MaxY) / 2.0f));
    }

    GuiFixture gui;
    ui::EditorPart* part = nullptr;
    std::deque<ui::FileDialogAnswer> Answers;
    std::vector<ui::FileDialogRequest> Requests;
};

} // namespace plz::test
