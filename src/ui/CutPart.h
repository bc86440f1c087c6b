#pragma once
// The cut tab and its two overlay panels: the cut view, the entry and exit
// options, the animation, the materials controls' management buttons, the
// validation panel (offsets, heat during the cut, run, cancel, STOP) and the
// stop/resume panel (resume, the three return routes, abandon). Clicks and
// timer ticks go to one plz::CutSession; what it decides is written back into
// the widgets here: ShowPanel maps the published CutPanelState, Show the
// session's selections, timers and the picture.
#include <memory>

#include <QObject>

#include "panels/CutSession.h"
#include "ui/PainterCanvas.h"
#include "ui/Widgets.h"

class QLabel;
class QListWidget;
class QTimer;
class QWidget;

namespace plz::ui {

class GcodeCutPart;
class PanelView3D;
class MainWindow;

class CutPart : public QObject {
    Q_OBJECT
public:
    explicit CutPart(MainWindow& window);
    ~CutPart() override;

    // The session behind the tab; null until the machine exists.
    CutSession* Session() { return session_.get(); }
    // The cut is planned again (another machine's travel) when the tab shows it.
    void Replan();
    GcodeCutPart& Gcode() { return *gcode_; }
    // The 3D view, once asked for (cmdVue3D); null before.
    PanelView3D* View3D() const { return view3d_; }
    void Show3D();

private:
    void Started();
    void Connect();
    void ConnectMaterials();
    // Runs one session call, then writes its state back.
    template <class Handler>
    void Run(Handler handler);
    void Show();
    // The whole picture again, after a resize emptied the view's layers.
    void Redraw();
    // Writes what changed between two published states into the widgets.
    void ShowPanel(const CutPanelState& was, const CutPanelState& now);
    // The wire's marker, its position and its heat.
    void ShowWire(const WireState& wire);
    // Esc: ends the animation, or stops the cut or the return that runs.
    void StopKey();
    void NewMaterial();
    // A panel's warnings and refusal in the list over the cut view, and the 3D scene.
    void ShowPanelPlan();
    // The wire's point the animation or the run is at, for the right tower and the 3D view.
    std::optional<double> WirePoint() const;
    void ShowTowers();

    MainWindow& window_;
    PainterCanvas canvas_;
    std::unique_ptr<CutSession> session_;
    QTimer* filmTimer_ = nullptr;
    QTimer* blinkTimer_ = nullptr;
    bool inRun_ = false;
    CutPanelState shown_;
    QLabel* readout_ = nullptr;
    WireState wireShown_;
    PanelWidgets widgets_;
    GcodeCutPart* gcode_ = nullptr;
    PanelView3D* view3d_ = nullptr;
    QListWidget* panelMessages_ = nullptr;
    unsigned planShown_ = static_cast<unsigned>(-1);  // the session's PlanVersion shown
};

} // namespace plz::ui
