/*
 * Joins the widgets of the manual panel to the machine procedures in ManualControl. A click or a
 * timer tick goes through Run: the procedure acts, Show writes its panel state into the widgets,
 * then the window is told. Until ViewsReady brings Started, control_ is null and clicks do
 * nothing. State published at other times arrives through PanelsPublished and is compared with
 * shown_ and wireShown_, the copies of what the widgets last received.
 */
#include "ui/ManualPanel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QSlider>
#include <QTimer>

#include "core/Labels.h"
#include "ui/ApplyTexts.h"
#include "ui/DrawingSurface.h"
#include "ui/MainWindow.h"
#include "ui/Widgets.h"

namespace plz::ui {
namespace {

// White text on dark blue; red while the warning is active.
const QColor QuietColour(0x00, 0x00, 0x80);
const QColor WarningColour(0xFF, 0x00, 0x00);

// A QLabel paints no background of its own, so the Window colour would stay invisible without the
// auto-fill. The palette is a changed copy, which leaves the label's other roles as they were.
void Colour(QLabel* label, bool warning) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, warning ? WarningColour : QuietColour);
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setAutoFillBackground(true);
    label->setPalette(palette);
}

} // namespace

ManualPanel::ManualPanel(MainWindow& window) : window_(window), widgets_(window) {
    // The window is the timer's parent and deletes it; the panel keeps a plain pointer. Show
    // starts and stops it from WarmUpTimerRunning.
    warmUpTimer_ = new QTimer(&window);
    warmUpTimer_->setObjectName("TimerTempoChauffeManu");
    warmUpTimer_->setInterval(1000);
    // Like the sliders of the original panel: a drag moves the label only, the
    // value is taken when the slider is let go.
    for (const char* name : {"hscVitesseManuel", "hscChauffeFilManuel"})
        window_.findChild<QSlider*>(name)->setTracking(false);
    // With control_ still null this writes just the option pairs and the warning colours, from the
    // default shown_.
    Show();
    Connect();
    connect(&window, &MainWindow::ViewsReady, this, &ManualPanel::Started);
}

ManualPanel::~ManualPanel() = default;

void ManualPanel::Started() {
    // A second ViewsReady must not connect the handlers below again, or each signal would run them
    // twice.
    if (control_) return;
    control_ = &window_.Manual();
    connect(&window_, &MainWindow::PanelsPublished, this, [this] {
        // A cut publishes at every exchange: the panel follows only its own changes.
        const PanelState& panels = window_.Machine().Panels;
        if (panels.Manual == shown_ && panels.Wire == wireShown_) return;
        Show();
    });
    // The window writes the language's tooltips over the panel's own.
    connect(&window_, &MainWindow::LanguageApplied, this, [this] {
        ShowTips();
        // The heat's state in the words of the new language.
        ShowHeatState(widgets_.As<QLabel>("lblEtatChauffeFil"), wireShown_, window_.Texts().Labels(Lbl::HeatAt));
    });
    connect(&window_, &MainWindow::MachineChosen, this, [this] {
        if (control_) control_->ShowMachine();
    });
    connect(&window_, &MainWindow::StopKeyPressed, this, [this] {
        // Stops what the panel runs: a jog, a homing, a return or a parking.
        if (!control_) return;
        // The order matters because one key press does one thing: the panel is left just when
        // neither a jog nor a homing runs and the control frames are hidden. These calls skip Run,
        // so the widgets follow when the new state is published.
        if (control_->Panel().GoSelected) control_->GoClicked(1);
        else if (control_->HomingRunning) control_->CancelHomeClicked();
        else if (control_->Panel().Shown && !control_->Panel().ControlFramesShown) control_->QuitClicked();
    });
    control_->ShowMachine();
    Show();
}

// Show follows the handler whatever it did, so options the click has changed by itself are written
// again from the panel state. ProcedureEnded comes last, after the widgets have received that
// state. Before Started the click is dropped and neither call is made.
template <class Handler>
void ManualPanel::Run(Handler handler) {
    if (!control_) return;
    handler(*control_);
    Show();
    window_.ProcedureEnded();
}

void ManualPanel::Connect() {
    auto button = [this](const QString& name) { return window_.findChild<QAbstractButton*>(name); };
    connect(button("cmdDeplacementsManuels"), &QAbstractButton::clicked, this,
            [this] { Run([](ManualControl& c) { c.OpenManualControl(); }); });
    connect(button("cmdRetourOrigine"), &QAbstractButton::clicked, this,
            [this] { Run([](ManualControl& c) { c.ReturnToOrigin(); }); });
    connect(button("cmdPlierLePortique"), &QAbstractButton::clicked, this,
            [this] { Run([](ManualControl& c) { c.Park(); }); });
    // Index 0 is on and 1 is off in both pairs, as Show selects them from GoSelected and
    // HeatOnSelected. k is captured by value because the loop variable is gone when a click
    // arrives.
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
    connect(button("cmdReinitialiserSimulation"), &QAbstractButton::clicked, this,
            [this] { Run([](ManualControl& c) { c.ResetSimulation(); }); });
    // The order must match the option numbers 0, 1 and 2, which Show maps back the same way. Each
    // lambda copies its entry, as the array ends with this method.
    const JogTowers towers[] = {JogTowers::Both, JogTowers::Left, JogTowers::Right};
    for (int k = 0; k < 3; ++k)
        connect(button(ArrayName("optToursManuel", k)), &QAbstractButton::clicked, this,
                [this, t = towers[k]] { Run([t](ManualControl& c) { c.TowersChosen(t); }); });
    // A tick goes through Run like a click, so the Show after the tick that ends the warm-up finds
    // WarmUpTimerRunning false and stops the timer.
    connect(warmUpTimer_, &QTimer::timeout, this, [this] { Run([](ManualControl& c) { c.WarmUpTick(); }); });

    auto* speed = window_.findChild<QSlider*>("hscVitesseManuel");
    // With tracking off, valueChanged waits for the release while sliderMoved reports the drag. A
    // setValue from elsewhere emits valueChanged without sliderMoved.
    connect(speed, &QSlider::valueChanged, this, &ManualPanel::OnSpeedChanged);
    connect(speed, &QSlider::sliderMoved, this, &ManualPanel::ShowSpeedLabel);
    auto* heat = window_.findChild<QSlider*>("hscChauffeFilManuel");
    connect(heat, &QSlider::valueChanged, this, &ManualPanel::OnHeatChanged);
    connect(heat, &QSlider::sliderMoved, this, [this](int value) {
        window_.findChild<QLabel*>("lblChauffeManuel")->setText(QString::number(value) + " %");
    });
}

// The slider counts tenths: 125 shows as 12.5 mm/s, with the decimal sign of the default locale.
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

// A change is dropped before Started or while the cut surface is hidden. Otherwise a value of 60
// goes to the three other heat sliders first and then to the procedure.
void ManualPanel::OnHeatChanged(int sliderValue) {
    if (!control_ || !window_.CutSurface()->isVisible()) return;
    for (const char* name : {"hscChauffeStop", "hscChauffeDecoupe", "hscChauffePendantDecoupe"})
        window_.findChild<QSlider*>(name)->setValue(sliderValue);
    Run([sliderValue](ManualControl& c) { c.HeatSliderChanged(sliderValue, true); });
}

// Writes in two stages: option pairs and warning colours at any time, the rest once control_
// exists. Until shown_ is replaced near the end it holds the state before this call, and the
// comparisons through the reference was depend on that.
void ManualPanel::Show() {
    PanelWidgets& w = widgets_;
    auto button = [&w](const char* name) { return w.As<QAbstractButton>(name); };
    using W = PanelWidgets;
    const ManualPanelState& now = control_ ? control_->Panel() : shown_;
    // The pairs: the option in front is the action offered.
    W::Front(button(now.StopInFront ? "optGoManuel_1" : "optGoManuel_0"),
             button(now.StopInFront ? "optGoManuel_0" : "optGoManuel_1"));
    W::Front(button(now.OffInFront ? "optChauffe_1" : "optChauffe_0"),
             button(now.OffInFront ? "optChauffe_0" : "optChauffe_1"));
    Colour(w.As<QLabel>("lblAvertissementFil"), now.WarningRed);
    Colour(w.As<QLabel>("lblAvertissementFil2"), now.Warning2Red);
    if (!control_) return;
    W::Select(w.As<QAbstractButton>(ArrayName("optManuel", now.Arrow)));
    W::Select(button(now.GoSelected ? "optGoManuel_0" : "optGoManuel_1"));
    W::Select(button(now.HeatOnSelected ? "optChauffe_0" : "optChauffe_1"));
    W::Select(button(now.Towers == JogTowers::Left    ? "optToursManuel_1"
                     : now.Towers == JogTowers::Right ? "optToursManuel_2"
                                                      : "optToursManuel_0"));
    // One tower alone only where the machine drives them apart.
    w.SetEnabled("optToursManuel_1", now.TowersApartEnabled);
    w.SetEnabled("optToursManuel_2", now.TowersApartEnabled);
    W::Select(button(now.Home == HomeOption::X   ? "optHomeX"
                     : now.Home == HomeOption::Y ? "optHomeY"
                                                 : "optAnnulerHome"));
    // Starting a running QTimer begins its interval anew. Show can run more often than once a
    // second, so without the isActive test the tick could be put off again and again.
    if (now.WarmUpTimerRunning && !warmUpTimer_->isActive()) warmUpTimer_->start();
    if (!now.WarmUpTimerRunning && warmUpTimer_->isActive()) warmUpTimer_->stop();

    const ManualPanelState& was = shown_;
    w.SetVisible("pctFil", now.Shown);
    w.SetVisible("frameFilManuel", now.ControlFramesShown);
    w.SetVisible("frameChauffeFil", now.ControlFramesShown);
    w.SetEnabled("optGoManuel_0", now.GoEnabled);
    w.SetEnabled("optHomeX", now.HomeXEnabled);
    w.SetEnabled("optHomeY", now.HomeYEnabled);
    w.SetEnabled("optAnnulerHome", now.HomeCancelEnabled);
    w.SetEnabled("cmdPlierLePortique", now.ParkEnabled);
    w.SetVisible("cmdReinitialiserSimulation", now.ResetSimulationShown);
    // The window writes the heat too, when the material changes: only a change here is ours.
    if (was.HeatText != now.HeatText) w.SetText("lblChauffeManuel", now.HeatText);
    w.SetVisible("progrbarChauffeManu", now.WarmUpShown);
    w.SetProgress("progrbarChauffeManu", now.WarmUpValue, now.WarmUpMaximum);
    w.SetText("lblProcedure", now.ProcedureText);
    w.SetVisible("lblProcedure", now.ProcedureShown);
    w.SetText("lblAvertissementFil", now.WarningText);
    w.SetVisible("lblAvertissementFil", now.WarningShown);
    w.SetText("lblAvertissementFil2", now.Warning2Text);
    w.SetVisible("lblAvertissementFil2", now.Warning2Shown);
    wireShown_ = window_.Machine().Panels.Wire;
    ShowHeatState(w.As<QLabel>("lblEtatChauffeFil"), wireShown_, window_.Texts().Labels(Lbl::HeatAt));
    const bool tipsChanged = was.HomingTip != now.HomingTip || was.ParkTip != now.ParkTip;
    shown_ = now;
    // ShowTips reads shown_, so it runs after the assignment, on a comparison made before it.
    if (tipsChanged) ShowTips();
}

void ManualPanel::ShowTips() {
    const LanguageSet& texts = window_.Texts();
    // A reason other than 0 wins. With 0 the language's own text is used, for example under the
    // key optHomeX.toolTip, and without one the tooltip is emptied, which removes an earlier
    // reason.
    auto tip = [&](const char* name, int why) {
        QWidget* control = widgets_.Find(name);
        if (!control) return;
        const std::string* own = texts.Controls.Find(std::string(name) + ".toolTip");
        control->setToolTip(why != 0 ? LabelText(texts, why) : own ? Qs(*own) : QString());
    };
    tip("optHomeX", shown_.HomingTip);
    tip("optHomeY", shown_.HomingTip);
    tip("cmdPlierLePortique", shown_.ParkTip);
}

} // namespace plz::ui
