#pragma once
// The source preview (pctSequ), its three buttons and the add-point box
// (pctAjoutPoint): the highlight of the profile under the pointer, the
// warning label, the double-click that places a profile, and the carry of a
// preview profile or of a single point, by pointer capture, onto the project
// view or back onto the preview.
#include <functional>

#include <QObject>
#include <QPoint>
#include <QPointF>

#include "ui/PainterCanvas.h"

class QAbstractButton;
class QLabel;
class QMouseEvent;

namespace plz {
class Editor;
}

namespace plz::ui {

class DrawingSurface;
class MainWindow;

class PreviewPart : public QObject {
    Q_OBJECT
public:
    // afterPlacement runs after a profile was placed into the project, with the
    // message number the placement returned (0 when none).
    PreviewPart(MainWindow& window, Editor& editor, std::function<void(int)> afterPlacement);
    ~PreviewPart() override;

    PainterCanvas& Canvas() { return previewCanvas_; }
    PainterCanvas& AddBoxCanvas() { return addBoxCanvas_; }
    DrawingSurface* AddPointBox() const { return addBox_; }

    // True while a press on the preview or the add-point box may carry something.
    bool CarryPending() const { return pressed_; }
    // A pointer event seen by any of the drawing surfaces while a carry is pending;
    // true when it belonged to the carry.
    bool CarryEvent(QMouseEvent* event, QWidget* receiver);

    // The three buttons beside the preview, hidden while the project view is enlarged.
    void SetButtonsVisible(bool visible);

public slots:
    // Fits and draws the profiles of PreviewSequences again, after a file was
    // loaded into it or outlines were handed over; clears the highlight.
    void ShowPreview();

private:
    enum class Place { Outside, Preview, View, AddBox };
    Place Locate(QPointF global, QPointF& local, const QWidget* receiver, QPointF receiverLocal) const;
    QPointF PreviewPoint(QPointF local) const;  // preview pixels, Y up

    void OnPreviewPress(QMouseEvent* event);
    void OnPreviewMove(QMouseEvent* event);
    void OnPreviewDoubleClick(QMouseEvent* event);
    void OnAddBoxPress(QMouseEvent* event);
    void CarryMove(QPointF global);
    void CarryRelease(QPointF global);
    void EndClickWithoutCarry(QPointF global);
    void DrawAddBox();
    void PlaceAddBox();
    void Redraw();
    void SyncWarning();

    MainWindow& window_;
    Editor& editor_;
    std::function<void(int)> afterPlacement_;
    DrawingSurface* preview_;
    DrawingSurface* view_;
    DrawingSurface* addBox_;
    PainterCanvas previewCanvas_;
    PainterCanvas addBoxCanvas_;
    QLabel* warning_ = nullptr;
    QAbstractButton* buttons_[3] = {};

    bool pressed_ = false;       // left press on the preview or the box that may start a carry
    bool carrying_ = false;      // the pointer has moved far enough: the carry is under way
    QPointF pressGlobal_;
    const QWidget* receiver_ = nullptr;  // the surface the current carry event came to, and where on it
    QPointF receiverLocal_;
};

} // namespace plz::ui
