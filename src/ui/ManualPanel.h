#pragma once
// The manual control panel pctFil and the three buttons of the cut tab that
// reach the machine outside a cut (cmdDeplacementsManuels, cmdRetourOrigine,
// cmdPlierLePortique). Clicks and slider changes become calls into
// plz::ManualControl; every ManualPanelState the procedures publish is
// written into the widgets here, in Show.
#include <memory>

#include <QObject>

#include "panels/ManualControl.h"
#include "ui/Widgets.h"

class QTimer;
class QWidget;

namespace plz::ui {

class MainWindow;

class ManualPanel : public QObject {
    Q_OBJECT
public:
    explicit ManualPanel(MainWindow& window);
    ~ManualPanel() override;

    // The procedures behind the panel; null until the machine exists.
    ManualControl* Procedures() { return control_; }

private:
    void Started();
    void Connect();
    // Writes the published panel state into the widgets.
    void Show();
    // The tooltips of the controls the machine lacks say why; the others
    // keep the language's own.
    void ShowTips();
    void ShowSpeedLabel(int sliderValue);
    void OnSpeedChanged(int sliderValue);
    void OnHeatChanged(int sliderValue);
    template <class Handler>
    void Run(Handler handler);

    MainWindow& window_;
    ManualControl* control_ = nullptr;  // the window's, from start-up on
    QTimer* warmUpTimer_ = nullptr;
    ManualPanelState shown_;
    WireState wireShown_;
    PanelWidgets widgets_;
};

} // namespace plz::ui
