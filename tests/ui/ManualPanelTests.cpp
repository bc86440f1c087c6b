/*
 * Drives the window's manual wire controls against a simulated interpolator and checks what the
 * person sees alongside what the machine receives. Each test builds a ManualGui, whose simulator,
 * clock and scripted person are shared by the test body and its callbacks. A click that starts a
 * move returns once the move is over, so anything done meanwhile happens in person.OnPump, which
 * gets a running pump count and clicks stop, unplugs the link or samples positions. The callback
 * therefore has to be set before the starting click. Afterwards the tests compare widgets, message
 * numbers, positions and the move records rebuilt from the packet log.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include "GuiTestSupport.h"
#include "core/Messages.h"
#include "machine/interpolator/Bursts.h"
#include "machine/sim/SimulatedInterpolator.h"
#include "ui/DrawingSurface.h"

namespace plz {
namespace {

struct ManualGui : test::SimulatedMachineGui {
    explicit ManualGui(const std::string& machine = "Plenzor_v1.2") : SimulatedMachineGui(machine) {
        // Switched on at construction, so that RecordsSent covers the whole test, including moves
        // made before the one being examined.
        Sim().KeepPacketLog(true);
    }
    QString Text(const QString& name) { return Find<QLabel>(name)->text(); }
    // Puts the wire there directly in the simulator, without a move record, so RecordsSent stays
    // empty until the panel itself moves the wire.
    void PlaceWire(double xMm, double yMm) { Sim().SetWirePosition(M().Type.MmToSteps(1, xMm), M().Type.MmToSteps(2, yMm)); }
    // Converts with axis 1's scale, yet the tests also compare Y readings with it. That holds
    // because this model has the same scale on both axes: the parking test sees 3200 counts for 1
    // mm of Y and 480000 for 150 mm of X.
    int64_t Steps(double mm) const { return window->Machine().Type.MmToSteps(1, mm); }
    // Lets the machine's time pass and reads where the wire stands.
    std::array<int64_t, 4> PositionAfter(double seconds) {
        // The clock stays advanced afterwards, so later readings of clock.Now() include these
        // seconds.
        clock.Advance(seconds);
        SendShortCommand(M(), CmdInformation, 0, 0);
        return Sim().Position();
    }
    // Rebuilds the moves from the logged packets, in sending order. The command is in byte 1 and
    // the record starts at byte 2; a data packet with RecordEnd there closes a series and holds no
    // move, so it is skipped. The list accumulates over the whole test.
    std::vector<MoveRecord> RecordsSent() const {
        std::vector<MoveRecord> records;
        for (const CommandBuffer& packet : window->Simulator()->PacketLog())
            if (packet[1] == CmdData && packet[2] != RecordEnd) records.push_back(MoveRecord::FromWireBytes(&packet[2]));
        return records;
    }
    // Fires the warm-up timer's signal by hand, so a test steps through the warm-up without
    // waiting for real seconds.
    void WarmUpTick() { QMetaObject::invokeMethod(Find<QTimer>("TimerTempoChauffeManu"), "timeout"); }
    // A failed ASSERT here leaves only this helper: the calling test is marked failed but runs on.
    void OpenPanel() {
        Click("cmdDeplacementsManuels");
        ASSERT_FALSE(Hidden("pctFil"));
        ASSERT_FALSE(Hidden("frameFilManuel"));
        ASSERT_FALSE(Hidden("frameChauffeFil"));
    }
};

TEST(ManualPanelGui, TheControlsHoldStillWhateverThePanelSays) {
    ManualGui gui;
    // Shown, so that the layouts place the widgets as the person sees them.
    gui.window->resize(1100, 760);
    gui.window->show();
    gui.PlaceWire(100, 100);
    gui.OpenPanel();
    QApplication::processEvents();
    // Widgets whose place must not change when warning lines, bars or procedure names appear
    // around them.
    const char* const watched[] = {"optGoManuel_0", "optGoManuel_1", "optHomeY",          "optManuel_0",
                                   "cmdAnnulerFil", "frameFilManuel", "frameAnnulationFil"};
    auto places = [&] {
        std::vector<QPoint> out;
        // Mapped to the window's corner, so a shift of any parent frame shows as well as a shift
        // inside it.
        for (const char* name : watched) out.push_back(gui.Find(name)->mapTo(gui.window.get(), QPoint(0, 0)));
        return out;
    };
    const std::vector<QPoint> still = places();
    // Heating shows its warning line and bar; a jog its procedure and moving lines.
    gui.Click("optChauffe_0");
    ASSERT_FALSE(gui.Hidden("lblAvertissementFil"));
    EXPECT_EQ(places(), still);
    // The heat goes off before the jog because the go button is disabled while the wire warms up.
    gui.Click("optChauffe_1");
    // Set inside the callback and expected afterwards; otherwise a jog that ended before pump 20
    // would skip the checks and still pass.
    bool checked = false;
    gui.person.OnPump = [&](int pump) {
        if (pump != 20) return;
        EXPECT_FALSE(gui.Hidden("lblAvertissementFil2"));
        EXPECT_EQ(places(), still);
        checked = true;
        // Ends the jog. Without a stop the click below would wait for the full 6000 mm that a jog
        // asks for.
        gui.Click("optGoManuel_1");
    };
    gui.Click("optGoManuel_0");
    EXPECT_TRUE(checked);
    EXPECT_EQ(places(), still);
    // A homing names itself, and its end is told on the warning line.
    checked = false;
    // The pump count runs on from the jog, so the homing's twentieth pump is counted from here.
    const int homingStart = gui.person.Pumps;
    gui.person.OnPump = [&](int pump) {
        if (pump != homingStart + 20) return;
        EXPECT_FALSE(gui.Hidden("lblProcedure"));
        EXPECT_EQ(places(), still);
        checked = true;
    };
    gui.Click("optHomeY");
    gui.person.OnPump = nullptr;
    EXPECT_TRUE(checked);
    EXPECT_EQ(places(), still);
}

TEST(ManualPanelGui, TheHeatLineSaysWhetherTheWireIsHot) {
    ManualGui gui;
    gui.OpenPanel();
    auto* state = gui.Find<QLabel>("lblEtatChauffeFil");
    // The space before the 0 matters: "100 %)" also ends with "0 %)", but not with " 0 %)".
    EXPECT_TRUE(state->text().endsWith(" 0 %)")) << state->text().toStdString();
    gui.Click("optChauffe_0");
    // The line shows a whole percentage, hence the cut from float to int before comparing.
    const int heat = static_cast<int>(gui.window->App().CutHeat);
    EXPECT_TRUE(state->text().endsWith(QString(" %1 %)").arg(heat))) << state->text().toStdString();
    EXPECT_TRUE(state->styleSheet().contains("#d01010"));
    gui.Click("optChauffe_1");
    EXPECT_TRUE(state->text().endsWith(" 0 %)")) << state->text().toStdString();
}

TEST(ManualPanelGui, EscStopsAJog) {
    ManualGui gui;
    gui.PlaceWire(100, 100);
    gui.OpenPanel();
    gui.person.OnPump = [&](int pump) {
        if (pump != 50) return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers at once and does not take ownership, which is why the event can live
        // on the stack.
        QApplication::sendEvent(gui.window.get(), &press);
    };
    gui.Click("optGoManuel_0");
    EXPECT_FALSE(gui.Sim().Running());
    // optGoManuel_1 is the stop half of the pair: checked means stopped, and the go button is then
    // the one offered.
    EXPECT_TRUE(gui.Checked("optGoManuel_1"));
    EXPECT_FALSE(gui.Hidden("optGoManuel_0"));
}

TEST(ManualPanelGui, OpensWithItsFramesAndTheActionsInFront) {
    ManualGui gui;
    EXPECT_TRUE(gui.Hidden("pctFil"));
    gui.OpenPanel();
    EXPECT_TRUE(gui.person.Shown.empty());
    EXPECT_EQ(gui.person.CuttingDisabledShown, 0);
    EXPECT_TRUE(gui.Checked("optManuel_6"));
    // In each pair the checked button is the state in force and is hidden, while the other one is
    // shown as the action available. At opening that means stopped and heat off, with go and heat
    // on in front.
    EXPECT_TRUE(gui.Checked("optGoManuel_1"));
    EXPECT_TRUE(gui.Checked("optChauffe_1"));
    EXPECT_TRUE(gui.Checked("optAnnulerHome"));
    EXPECT_FALSE(gui.Hidden("optGoManuel_0"));
    EXPECT_TRUE(gui.Hidden("optGoManuel_1"));
    EXPECT_FALSE(gui.Hidden("optChauffe_0"));
    EXPECT_TRUE(gui.Hidden("optChauffe_1"));
    for (const char* hidden : {"lblProcedure", "lblAvertissementFil", "lblAvertissementFil2", "progrbarChauffeManu"})
        EXPECT_TRUE(gui.Hidden(hidden)) << hidden;
    EXPECT_EQ(gui.Find<QLabel>("lblPiloterLeFil")->text(), " Piloter le fil ");

    gui.Click("cmdAnnulerFil");
    EXPECT_TRUE(gui.Hidden("pctFil"));
    EXPECT_TRUE(gui.Hidden("frameFilManuel"));
    EXPECT_TRUE(gui.person.Shown.empty());
}

TEST(ManualPanelGui, Arrow2JogsUpRightUntilStopThenTheWireStandsStill) {
    ManualGui gui;
    gui.PlaceWire(100, 100);
    gui.OpenPanel();
    gui.Click("optManuel_2");
    EXPECT_TRUE(gui.Checked("optManuel_2"));
    // Picking an arrow while stopped only selects the direction; nothing is sent until go.
    EXPECT_TRUE(gui.RecordsSent().empty());
    bool jogShown = false;
    gui.person.OnPump = [&](int pump) {
        // The jog's display is sampled at the first pump, since all of it is gone again by the
        // time the click returns.
        if (pump == 1)
            jogShown = gui.Hidden("optGoManuel_0") && !gui.Hidden("optGoManuel_1") &&
                       gui.Text("lblProcedure") == "Pilotage du fil" && !gui.Hidden("lblAvertissementFil2") &&
                       gui.Text("lblAvertissementFil2") == "LE FIL SE DEPLACE" &&
                       gui.Find<QLabel>("lblAvertissementFil2")->palette().color(QPalette::Window) == QColor(255, 0, 0);
        if (pump == 400) gui.Click("optGoManuel_1");
    };
    gui.Click("optGoManuel_0");
    EXPECT_TRUE(jogShown);
    EXPECT_TRUE(gui.person.Shown.empty());
    const std::vector<MoveRecord> records = gui.RecordsSent();
    ASSERT_EQ(records.size(), 1u);
    // A jog is one very long move that stop cuts short: 19200000 counts at 3200 per mm are 6000 mm
    // on each axis. The order is left X, left Y, right X, right Y, so both towers get the same
    // move.
    EXPECT_EQ(records[0].Counts, (std::array<int64_t, 5>{19200000, 19200000, 19200000, 19200000, 0}));
    // The low four bits give the directions, one per axis, set for increasing positions. Up and
    // right sets them all.
    EXPECT_EQ(records[0].Flags, 15);
    // Timed along the diagonal: 6000 mm on both axes is about 8485.28 mm, which at 4 mm/s takes
    // 2121.32 s. At 50000 ticks a second that is 106066017.2, rounded up.
    EXPECT_EQ(records[0].Ticks, 106066018);

    const auto stopped = gui.Sim().Position();
    // 1000 steps are about 0.3 mm, enough to show that the wire really left its starting point.
    EXPECT_GT(stopped[0] - gui.Steps(100), 1000);
    EXPECT_EQ(stopped[0] - gui.Steps(100), stopped[1] - gui.Steps(100));
    // Ten more seconds on the machine's clock must not move the wire: stop has to drop the rest of
    // the 6000 mm record, not merely update the buttons.
    EXPECT_EQ(gui.PositionAfter(10.0), stopped);
    EXPECT_FALSE(gui.Sim().Running());
    EXPECT_TRUE(gui.Checked("optGoManuel_1"));
    EXPECT_FALSE(gui.Hidden("optGoManuel_0"));
    EXPECT_TRUE(gui.Hidden("optGoManuel_1"));
    EXPECT_TRUE(gui.Hidden("lblProcedure"));
    EXPECT_TRUE(gui.Hidden("lblAvertissementFil2"));
    // A jog leaves the wire away from its rest position; the close sequence relies on this flag to
    // offer the parking.
    EXPECT_FALSE(gui.window->App().WireAtRest);
}

TEST(ManualPanelGui, AnotherArrowDuringAJogChangesDirectionWithoutAWord) {
    ManualGui gui;
    gui.PlaceWire(100, 100);
    gui.OpenPanel();
    gui.Click("optManuel_1");
    std::array<int64_t, 4> turned{};
    gui.person.OnPump = [&](int pump) {
        if (pump == 200) gui.Click("optManuel_4");
        // Sampled 50 pumps after the new arrow, when the turn has taken effect. From here on Y
        // must stay fixed while X grows.
        if (pump == 250) turned = gui.Sim().Position();
        if (pump == 400) gui.Click("optGoManuel_1");
    };
    gui.Click("optGoManuel_0");
    EXPECT_TRUE(gui.person.Shown.empty());
    EXPECT_TRUE(gui.Checked("optManuel_4"));
    const std::vector<MoveRecord> records = gui.RecordsSent();
    // The new arrow replaces the running move with a second record; the first one's remaining
    // distance is not resumed.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Counts, (std::array<int64_t, 5>{0, 19200000, 0, 19200000, 0}));
    EXPECT_EQ(records[1].Counts, (std::array<int64_t, 5>{19200000, 0, 19200000, 0, 0}));
    const auto end = gui.Sim().Position();
    EXPECT_GT(turned[1], gui.Steps(100));
    EXPECT_EQ(end[1], turned[1]);
    EXPECT_GT(end[0], turned[0]);
}

TEST(ManualPanelGui, HeatOnSendsTheOutputAndWarmsUpUntilTheMachineDropsIt) {
    // The same heat setting of 100 gives a different output value and warm-up length on each
    // model.
    const struct {
        const char* model;
        uint8_t output;
        int seconds;
    } cases[] = {{"Plenzor_v1.0", 204, 35}, {"Plenzor_v1.2", 178, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        ManualGui gui(c.model);
        gui.window->App().CutHeat = 100.0f;
        gui.OpenPanel();
        gui.Click("optChauffe_0");
        EXPECT_TRUE(gui.Sim().HeatOn());
        EXPECT_EQ(gui.Sim().Output(), c.output);
        auto* bar = gui.Find<QProgressBar>("progrbarChauffeManu");
        EXPECT_FALSE(bar->isHidden());
        EXPECT_EQ(bar->maximum(), c.seconds);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_TRUE(gui.Find<QTimer>("TimerTempoChauffeManu")->isActive());
        EXPECT_FALSE(gui.Find("optGoManuel_0")->isEnabled());
        EXPECT_FALSE(gui.Hidden("optChauffe_1"));
        EXPECT_TRUE(gui.Hidden("optChauffe_0"));
        EXPECT_EQ(gui.Text("lblAvertissementFil"), "MISE EN TEMPERATURE DU FIL");

        gui.WarmUpTick();
        EXPECT_EQ(bar->value(), 1);
        // Pressed between two ticks, so the second tick is where the panel finds that the machine
        // has dropped the heat and returns to the heat-off state.
        gui.Sim().PressStopButtonAt(gui.clock.Now());
        gui.WarmUpTick();
        EXPECT_TRUE(gui.Checked("optChauffe_1"));
        EXPECT_FALSE(gui.Hidden("optChauffe_0"));
        EXPECT_FALSE(gui.Find<QTimer>("TimerTempoChauffeManu")->isActive());
        EXPECT_TRUE(bar->isHidden());
        EXPECT_TRUE(gui.Hidden("lblAvertissementFil"));
        EXPECT_TRUE(gui.Find("optGoManuel_0")->isEnabled());
        EXPECT_TRUE(gui.person.Shown.empty());
    }
}

TEST(ManualPanelGui, TheMachinesStopButtonDuringAJogEndsItWithMessage35AndTheHeatOff) {
    ManualGui gui;
    gui.PlaceWire(100, 100);
    gui.OpenPanel();
    gui.Click("optChauffe_0");
    // Three ticks, one more than the bar's maximum of 2 for this model in the heat test, to get
    // past the warm-up and have the go button enabled again.
    for (int s = 0; s <= 2; ++s) gui.WarmUpTick();
    ASSERT_EQ(gui.Text("lblAvertissementFil"), "LE FIL CHAUFFE");
    ASSERT_TRUE(gui.Find("optGoManuel_0")->isEnabled());
    gui.Click("optManuel_4");
    // Scheduled on the simulated clock 0.3 s ahead, so it falls inside the jog started below.
    gui.Sim().PressStopButtonAt(gui.clock.Now() + 0.3);
    gui.person.OnPump = [&](int pump) {
        if (pump > 100000) gui.Click("optGoManuel_1");  // the machine ends it long before
    };
    gui.Click("optGoManuel_0");
    // Exactly one message, although the stop ends both the jog and the heating.
    EXPECT_EQ(gui.person.Numbers(), std::vector<int>{Msg::MachineStopButton});
    EXPECT_EQ(gui.person.Shown[0].Icon, MessageIcon::Error);
    EXPECT_FALSE(gui.Sim().HeatOn());
    EXPECT_TRUE(gui.Checked("optChauffe_1"));
    EXPECT_TRUE(gui.Checked("optGoManuel_1"));
    EXPECT_FALSE(gui.Hidden("optChauffe_0"));
    EXPECT_FALSE(gui.Hidden("optGoManuel_0"));
    for (const char* hidden : {"lblProcedure", "lblAvertissementFil", "lblAvertissementFil2"})
        EXPECT_TRUE(gui.Hidden(hidden)) << hidden;
    EXPECT_EQ(gui.Find<QLabel>("lblAvertissementFil")->palette().color(QPalette::Window), QColor(0, 0, 128));
}

// The jog ran cold: the person is told the link is lost, with when the
// machine last answered and that the heat was off then.
TEST(ManualPanelGui, PullingTheLinkDuringAJogEndsItWithTheLostLinkMessageWithinTheBound) {
    ManualGui gui;
    gui.PlaceWire(100, 100);
    gui.OpenPanel();
    double pulledAt = 0.0;
    gui.person.OnPump = [&](int pump) {
        if (pump == 100) {
            pulledAt = gui.clock.Now();
            gui.Sim().Unplug();
        }
        // A way out for a failing run: if the lost link went unnoticed, the jog would otherwise
        // keep the test waiting.
        if (pump > 100000) gui.Click("optGoManuel_1");
    };
    gui.Click("optGoManuel_0");
    EXPECT_EQ(gui.person.Numbers(), std::vector<int>{Msg::LinkLost});
    const std::string& said = gui.person.Shown.back().Suffix;
    EXPECT_NE(said.find("Aucune réponse de la machine depuis "), std::string::npos) << said;
    EXPECT_NE(said.find("La chauffe était coupée"), std::string::npos) << said;
    // Measured on the simulated clock from the moment of unplugging; the extra 0.1 s leaves room
    // for the exchange in progress.
    EXPECT_LE(gui.clock.Now() - pulledAt, gui.M().LinkLossSeconds + 0.1);
    EXPECT_FALSE(gui.Hidden("optGoManuel_0"));
    EXPECT_TRUE(gui.Checked("optGoManuel_1"));
}

TEST(ManualPanelGui, ParkingAfterHomingSetsTheWireAtRestAndAsksNothingWhenClosing) {
    ManualGui gui;
    gui.PlaceWire(150, 50);
    gui.window->App().WireAtRest = false;
    gui.Click("cmdPlierLePortique");
    EXPECT_EQ(gui.person.Numbers(), (std::vector<int>{Msg::ParkingQuestion, Msg::Parked}));
    EXPECT_TRUE(gui.window->App().WireAtRest);
    EXPECT_TRUE(gui.Hidden("pctFil"));
    const std::vector<MoveRecord> records = gui.RecordsSent();
    // Homing sends records of its own first, so the two parking moves are taken from the end. This
    // must be an ASSERT, because size() - 2 would wrap round on a shorter list.
    ASSERT_GE(records.size(), 2u);
    const MoveRecord& drop = records[records.size() - 2];
    const MoveRecord& right = records.back();
    EXPECT_EQ(drop.Counts, (std::array<int64_t, 5>{0, 3200, 0, 3200, 0}));
    // 5 is binary 0101: the bits of the two Y axes are clear, so both towers go down, and the idle
    // X axes keep theirs set.
    EXPECT_EQ(drop.Flags & 15, 5);
    // 1 mm at 8 mm/s lasts 0.125 s, and 0.125 × 50000 ticks a second gives 6250.
    EXPECT_EQ(drop.Ticks, 6250);  // 1 mm at 8 mm/s
    EXPECT_EQ(right.Counts, (std::array<int64_t, 5>{480000, 0, 480000, 0, 0}));
    EXPECT_EQ(right.Flags & 15, 15);
    // The same rate again: 150 / 8 = 18.75 s, times 50000 gives 937500.
    EXPECT_EQ(right.Ticks, 937500);  // 150 mm at 8 mm/s

    // A jog later, the close sequence offers the parking, which asks nothing more.
    gui.OpenPanel();
    gui.Click("optManuel_6");
    // The callback waits for an exact count, which the parking above may already have passed, so
    // counting starts afresh.
    gui.person.Pumps = 0;
    gui.person.OnPump = [&](int pump) {
        if (pump == 50) gui.Click("optGoManuel_1");
    };
    gui.Click("optGoManuel_0");
    gui.person.OnPump = nullptr;
    // Still the two messages of the first parking: the jog added none.
    ASSERT_EQ(gui.person.Numbers(), (std::vector<int>{Msg::ParkingQuestion, Msg::Parked}));
    gui.Click("cmdAnnulerFil");
    ASSERT_FALSE(gui.window->App().WireAtRest);
    gui.person.Shown.clear();
    // Answers in the order the boxes come up: yes to parking before closing, then OK to the parked
    // message.
    gui.person.Answers = {MessageAnswer::Yes, MessageAnswer::Ok};
    // Parked, nothing changed in the project, no power to switch off: closed.
    EXPECT_TRUE(gui.window->RunCloseSequence());
    // ParkingQuestion is absent this time, as the person has already agreed in the closing
    // question.
    EXPECT_EQ(gui.person.Numbers(), (std::vector<int>{Msg::ParkBeforeClosing, Msg::Parked}));
    EXPECT_TRUE(gui.window->App().WireAtRest);
    EXPECT_FALSE(gui.window->App().QuitAfterParking);
}

TEST(ManualPanelGui, QuitDuringAReturnStopsTheMoveWithMessage25AndClosesThePanel) {
    ManualGui gui;
    gui.PlaceWire(150, 50);
    bool procedureShown = false;
    gui.person.OnPump = [&](int pump) {
        if (pump == 1)
            procedureShown = !gui.Hidden("pctFil") && gui.Hidden("frameFilManuel") && gui.Hidden("frameChauffeFil") &&
                             gui.Text("lblProcedure") == QString::fromUtf8("Retour automatique à la position de repos");
        // The button that closes an idle panel also stops a running move, and here it must do
        // both.
        if (pump == 100) gui.Click("cmdAnnulerFil");
    };
    gui.Click("cmdRetourOrigine");
    EXPECT_TRUE(procedureShown);
    EXPECT_EQ(gui.person.Numbers(), (std::vector<int>{Msg::ReturnQuestion, Msg::Cancelled}));
    EXPECT_TRUE(gui.Hidden("pctFil"));
    EXPECT_FALSE(gui.Sim().Running());
    EXPECT_FALSE(gui.window->App().WireAtRest);
}

TEST(ManualPanelGui, HeatSliderResendsTheHeatOnlyWhileTheCutViewIsShown) {
    ManualGui gui("Plenzor_v1.0");
    gui.window->show();
    gui.Find<QTabWidget>("SSTab1")->setCurrentIndex(1);
    gui.OpenPanel();
    gui.Click("optChauffe_0");
    gui.person.Shown.clear();
    auto* slider = gui.Find<QSlider>("hscChauffeFilManuel");
    slider->setValue(100);
    EXPECT_EQ(gui.Sim().Output(), 204);
    EXPECT_EQ(gui.window->App().CutHeat, 100.0f);
    EXPECT_EQ(gui.Text("lblChauffeManuel"), "100 %");
    // The other heat sliders show the same setting and have to follow this one.
    for (const char* name : {"hscChauffeStop", "hscChauffeDecoupe", "hscChauffePendantDecoupe"})
        EXPECT_EQ(gui.Find<QSlider>(name)->value(), 100) << name;

    // With the other tab in front the slider still moves, but neither the machine's output nor the
    // stored heat may change from the values set above.
    gui.Find<QTabWidget>("SSTab1")->setCurrentIndex(0);
    slider->setValue(50);
    EXPECT_EQ(gui.Sim().Output(), 204);
    EXPECT_EQ(gui.window->App().CutHeat, 100.0f);
    gui.window->hide();
}

TEST(ManualPanelGui, SpeedSliderSetsTheCutSpeedForTheNextBurst) {
    ManualGui gui;
    gui.PlaceWire(100, 100);
    gui.OpenPanel();
    // The slider counts tenths of a millimetre per second, so 25 means 2.5 mm/s.
    gui.Find<QSlider>("hscVitesseManuel")->setValue(25);
    EXPECT_EQ(gui.window->App().CutSpeed, 2.5f);
    EXPECT_EQ(gui.Find<QSlider>("hscVitesseBDD")->value(), 25);
    EXPECT_TRUE(gui.Text("lblValeurVitesseManuel").endsWith(" mm/s"));
    // Only the start and the unit are checked, which leaves the decimal separator open.
    EXPECT_TRUE(gui.Text("lblValeurVitesseManuel").startsWith("2"));
    gui.Click("optManuel_4");
    gui.person.OnPump = [&](int pump) {
        if (pump == 10) gui.Click("optGoManuel_1");
    };
    gui.Click("optGoManuel_0");
    ASSERT_EQ(gui.RecordsSent().size(), 1u);
    // 6000 / 2.5 = 2400 s, times 50000 ticks a second. The early stop does not alter the record,
    // which was sent with the full distance.
    EXPECT_EQ(gui.RecordsSent()[0].Ticks, 120000000);  // 6000 mm at 2.5 mm/s
}

// The wire's marker on the machine drawing and its readout in millimetres
// follow a jog and a homing as they do a cut: shown from the first move on,
// moving with the wire, the readout saying where it stands.
TEST(ManualPanelGui, TheWireMarkerFollowsAJogAndAHoming) {
    const struct {
        const char* name;
        const char* button;
        // Pump at which to click stop. Pumps count from 1, so 0 lets the move run to its own end;
        // it also selects the homing checks below.
        int stopAtPump;
    } cases[] = {
        {"jog down and right", "optGoManuel_0", 300},
        {"homing of X", "optHomeX", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case, since the marker must be absent before the first move.
        ManualGui gui;
        gui.Find<QTabWidget>("SSTab1")->setCurrentIndex(1);
        gui.OpenPanel();
        gui.Click("optManuel_7");
        auto* readout = gui.Find<QLabel>("lblPositionFil");
        EXPECT_FALSE(gui.window->CutSurface()->Marker().has_value());
        EXPECT_TRUE(readout->isHidden());
        std::vector<QPointF> marks;
        int readoutsRight = 0;
        gui.person.OnPump = [&](int pump) {
            const std::optional<QPointF> marker = gui.window->CutSurface()->Marker();
            // Keeps a mark only when it differs from the previous one, so the number of marks
            // counts real movements rather than pumps.
            if (marker && (marks.empty() || marks.back() != *marker)) marks.push_back(*marker);
            const WireState& wire = gui.M().Panels.Wire;
            // The readout is compared with the wire state at the same pump, to one decimal; a text
            // lagging behind the wire would not be counted.
            if (wire.Known && !readout->isHidden() &&
                readout->text() == QString("X %1 mm   Y %2 mm").arg(wire.X, 0, 'f', 1).arg(wire.Y, 0, 'f', 1))
                ++readoutsRight;
            if (pump == c.stopAtPump) gui.Click("optGoManuel_1");
        };
        gui.Click(c.button);
        gui.person.OnPump = nullptr;
        ASSERT_GT(marks.size(), 5u);
        EXPECT_GT(readoutsRight, 5);
        if (c.stopAtPump) {
            // Down and right on the machine: right and down on the screen, all the way.
            EXPECT_GT(marks.back().x(), marks.front().x());
            EXPECT_GT(marks.back().y(), marks.front().y());
        } else {
            // Left into the switch, then back by the offset to where it started.
            double leftmost = marks.front().x();
            // The turning point lies somewhere inside the run, so the whole trace is searched
            // rather than its two ends.
            for (const QPointF& m : marks) leftmost = std::min(leftmost, m.x());
            EXPECT_LT(leftmost, marks.back().x());
            // A small tolerance in drawing coordinates, as the homing comes back close to its
            // start and not necessarily onto the same point.
            EXPECT_NEAR(marks.back().x(), marks.front().x(), 2.0);
        }
    }
}

// Auto Y from the rest position is over in a blink: the panel says the origin
// was reached; with a home switch open it says why it cannot start.
TEST(ManualPanelGui, AutoYSaysItReachedTheOriginOrWhyNot) {
    const struct {
        bool switchStuckOpen;
        std::vector<int> messages;
        const char* line;  // the warning line after it, empty when hidden
    } cases[] = {
        {false, {}, "Origine verticale atteinte"},
        {true, {Msg::HomeSwitchOpen}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ManualGui gui;
        gui.OpenPanel();
        // Set after the panel has opened and before the homing, so the homing is what meets the
        // faulty switch.
        if (c.switchStuckOpen) gui.Sim().SetSwitchFault(SwitchId::HomeYLeft, SwitchFault::StuckOpen);
        gui.person.Shown.clear();
        gui.Click("optHomeY");
        EXPECT_EQ(gui.person.Numbers(), c.messages);
        // An empty expected line stands for a hidden label, so both cases go through the same
        // check.
        EXPECT_EQ(gui.Hidden("lblAvertissementFil"), std::string(c.line).empty());
        if (*c.line) {
            EXPECT_EQ(gui.Text("lblAvertissementFil").toStdString(), c.line);
        }
        // The next jog takes the line away again.
        gui.person.OnPump = [&](int pump) {
            if (pump == 5) gui.Click("optGoManuel_1");
        };
        gui.Click("optGoManuel_0");
        gui.person.OnPump = nullptr;
        EXPECT_TRUE(gui.Hidden("lblAvertissementFil"));
    }
}

} // namespace
} // namespace plz
