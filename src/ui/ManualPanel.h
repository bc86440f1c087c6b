#pragma once
// The manual control panel pctFil and the three buttons of the cut tab that
// reach the machine outside a cut (cmdDeplacementsManuels, cmdRetourOrigine,
// cmdPlierLePortique). Clicks and slider changes become calls into
// plz::ManualControl; the procedures write labels, visibility and the warm-up
// bar through the Operator, and every change of their state (selections,
// which option of a pair stands in front, warning colours, the warm-up timer)
// is written back into the widgets here.
#include <memory>

#include <QObject>

#include "machine/ManualControl.h"

class QTimer;

namespace plz::ui {

class MainWindow;

class ManualPanel : public QObject {
    Q_OBJECT
public:
    explicit ManualPanel(MainWindow& window);
    ~ManualPanel() override;

    // The procedures behind the panel; null until the machine exists.
    ManualControl* Procedures() { return control_.get(); }

private:
    void Started();
    void Connect();
    // Writes the procedures' state into the widgets.
    void Show();
    void ShowSpeedLabel(int sliderValue);
    void OnSpeedChanged(int sliderValue);
    void OnHeatChanged(int sliderValue);
    template <class Handler>
    void Run(Handler handler);

    MainWindow& window_;
    std::unique_ptr<ManualControl> control_;
    QTimer* warmUpTimer_ = nullptr;
};

} // namespace plz::ui
