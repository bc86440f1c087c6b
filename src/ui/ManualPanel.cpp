#include "ui/ManualPanel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QSlider>
#include <QTimer>

#include "ui/DrawingSurface.h"
#include "ui/MainWindow.h"
#include "ui/Widgets.h"

namespace plz::ui {
namespace {

// White text on dark blue; red while the warning is active.
const QColor QuietColour(0x00, 0x00, 0x80);
const QColor WarningColour(0xFF, 0x00, 0x00);

void Colour(QLabel* label, bool warning) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, warning ? WarningColour : QuietColour);
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setAutoFillBackground(true);
    label->setPalette(palette);
}

} // namespace

ManualPanel::ManualPanel(MainWindow& window) : window_(window) {
    warmUpTimer_ = new QTimer(&window);
    warmUpTimer_->setObjectName("TimerTempoChauffeManu");
    warmUpTimer_->setInterval(1000);
    // Like the sliders of the original panel: a drag moves the label only, the
    // value is taken when the slider is let go.
    for (const char* name : {"hscVitesseManuel", "hscChauffeFilManuel"})
        window_.findChild<QSlider*>(name)->setTracking(false);
    Show();
    Connect();
    connect(&window, &MainWindow::ViewsReady, this, &ManualPanel::Started);
}

ManualPanel::~ManualPanel() = default;

void ManualPanel::Started() {
    if (control_) return;
    control_ = std::make_unique<ManualControl>(window_.Machine(), [this](int n) { return window_.Texts().Labels(n); });
    control_->StateChanged = [this] { Show(); };
    Show();
}

template <class Handler>
void ManualPanel::Run(Handler handler) {
    if (!control_) return;
    handler(*control_);
    Show();
}

void ManualPanel::Connect() {
    auto button = [this](const QString& name) { return window_.findChild<QAbstractButton*>(name); };
    connect(button("cmdDeplacementsManuels"), &QAbstractButton::clicked, this,
            [this] { Run([](ManualControl& c) { c.OpenManualControl(); }); });
    connect(button("cmdRetourOrigine"), &QAbstractButton::clicked, this,
            [this] { Run([](ManualControl& c) { c.ReturnToOrigin(); }); });
    connect(button("cmdPlierLePortique"), &QAbstractButton::clicked, this,
            [this] { Run([](ManualControl& c) { c.Park(); }); });
    for (int k = 0; k < 2; ++k) {
        connect(button(ArrayName("optGoManuel", k)), &QAbstractButton::clicked, this,
                [this, k] { Run([k](ManualControl& c) { c.GoClicked(k); }); });
        connect(button(ArrayName("optChauffe", k)), &QAbstractButton::clicked, this,
                [this, k] { Run([k](ManualControl& c) { c.HeatClicked(k); }); });
    }
    for (int k = 0; k < 8; ++k)
        connect(button(ArrayName("optManuel", k)), &QAbstractButton::clicked, this,
                [this, k] { Run([k](ManualControl& c) { c.ArrowClicked(k); }); });
    connect(button("optHomeX"), &QAbstractButton::clicked, this,
            [this] { Run([](ManualControl& c) { c.HomeClicked(HomeOption::X); }); });
    connect(button("optHomeY"), &QAbstractButton::clicked, this,
            [this] { Run([](ManualControl& c) { c.HomeClicked(HomeOption::Y); }); });
    connect(button("optAnnulerHome"), &QAbstractButton::clicked, this,
            [this] { Run([](ManualControl& c) { c.CancelHomeClicked(); }); });
    connect(button("cmdAnnulerFil"), &QAbstractButton::clicked, this,
            [this] { Run([](ManualControl& c) { c.QuitClicked(); }); });
    connect(warmUpTimer_, &QTimer::timeout, this, [this] { Run([](ManualControl& c) { c.WarmUpTick(); }); });

    auto* speed = window_.findChild<QSlider*>("hscVitesseManuel");
    connect(speed, &QSlider::valueChanged, this, &ManualPanel::OnSpeedChanged);
    connect(speed, &QSlider::sliderMoved, this, &ManualPanel::ShowSpeedLabel);
    auto* heat = window_.findChild<QSlider*>("hscChauffeFilManuel");
    connect(heat, &QSlider::valueChanged, this, &ManualPanel::OnHeatChanged);
    connect(heat, &QSlider::sliderMoved, this, [this](int value) {
        window_.findChild<QLabel*>("lblChauffeManuel")->setText(QString::number(value) + " %");
    });
}

void ManualPanel::ShowSpeedLabel(int sliderValue) {
    window_.findChild<QLabel*>("lblValeurVitesseManuel")
        ->setText(QLocale().toString(sliderValue / 10.0, 'f', 1) + " mm/s");
}

void ManualPanel::OnSpeedChanged(int sliderValue) {
    // The materials frame's speed slider follows; a running jog takes the new
    // speed with its next burst.
    window_.findChild<QSlider*>("hscVitesseBDD")->setValue(sliderValue);
    window_.App().CutSpeed = static_cast<float>(sliderValue) / 10.0f;
    ShowSpeedLabel(sliderValue);
}

void ManualPanel::OnHeatChanged(int sliderValue) {
    if (!control_ || !window_.CutSurface()->isVisible()) return;
    for (const char* name : {"hscChauffeStop", "hscChauffeDecoupe", "hscChauffePendantDecoupe"})
        window_.findChild<QSlider*>(name)->setValue(sliderValue);
    Run([sliderValue](ManualControl& c) { c.HeatSliderChanged(sliderValue, true); });
}

void ManualPanel::Show() {
    auto button = [this](const QString& name) { return window_.findChild<QAbstractButton*>(name); };
    auto select = [](QAbstractButton* option) {
        if (option && !option->isChecked()) option->setChecked(true);
    };
    // The pairs: the option in front is the action offered.
    auto front = [](QAbstractButton* shown, QAbstractButton* hidden) {
        hidden->setVisible(false);
        shown->setVisible(true);
        shown->raise();
    };
    const bool stopInFront = control_ && control_->StopInFront;
    const bool offInFront = control_ && control_->OffInFront;
    front(button(ArrayName("optGoManuel", stopInFront ? 1 : 0)), button(ArrayName("optGoManuel", stopInFront ? 0 : 1)));
    front(button(ArrayName("optChauffe", offInFront ? 1 : 0)), button(ArrayName("optChauffe", offInFront ? 0 : 1)));
    Colour(window_.findChild<QLabel*>("lblAvertissementFil"), control_ && control_->WarningRed);
    Colour(window_.findChild<QLabel*>("lblAvertissementFil2"), control_ && control_->Warning2Red);
    if (!control_) return;
    const ManualControl& c = *control_;
    select(button(ArrayName("optManuel", c.Arrow)));
    select(button(ArrayName("optGoManuel", c.GoSelected ? 0 : 1)));
    select(button(ArrayName("optChauffe", c.HeatOnSelected ? 0 : 1)));
    select(button(c.Home == HomeOption::X   ? "optHomeX"
                  : c.Home == HomeOption::Y ? "optHomeY"
                                            : "optAnnulerHome"));
    if (c.WarmUpTimerRunning && !warmUpTimer_->isActive()) warmUpTimer_->start();
    if (!c.WarmUpTimerRunning && warmUpTimer_->isActive()) warmUpTimer_->stop();
}

} // namespace plz::ui
