// The cut tab and the manual panel on a G-code machine: the window streams
// the planned cut to a simulated GRBL controller on a pseudo-terminal, through
// the same Qt serial port the program opens; the controller is served between
// two polls of the link, on the virtual clock.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QTabWidget>

#include "GuiTestSupport.h"
#include "core/Labels.h"
#include "core/Messages.h"
#include "machine/sim/GrblSimulator.h"
#include "settings/GcodeMachine.h"
#include "ui/CutPart.h"
#include "ui/GcodeCutPart.h"
#include "ui/LanguageDialog.h"
#include "ui/QtSerialPort.h"

namespace plz {
namespace {

struct GrblGui : test::SimulatedMachineGui {
    GrblSimulator sim;
    int master = -1;
    bool portLost = false;  // the far side has closed: the cable is pulled
    std::function<void(int pump)> OnPump;

    // The controller's travel, and the port the machine names.
    explicit GrblGui(double travelX = 400, const std::string& port = "/dev/ttyGRBL")
        : sim(clock, GrblSimulator::Setup{2, travelX, 200, true, 1200, 1.0}) {
        clock.SetLinkTime(0.01);
        GcodeMachine machine;
        machine.Name = "Atelier";
        machine.TravelX = 400;
        machine.TravelY = 200;
        machine.Port = port;
        EXPECT_TRUE(WriteGcodeMachine(window->Settings(), machine));
        window->findChild<ui::GcodeCutPart*>("GcodeCutPart")->FillMachines();
        GrblConnection& grbl = M().Grbl;
        grbl.Time = &clock;
        grbl.OpenPort = [this](const std::string&, int baud) -> std::unique_ptr<SerialPort> {
            master = posix_openpt(O_RDWR | O_NOCTTY);
            if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return nullptr;
            fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
            return std::make_unique<ui::QtSerialPort>(ptsname(master), baud, 0);
        };
        person.OnPump = [this](int pump) {
            Serve();
            if (auto callback = OnPump) callback(pump);
        };
    }
    ~GrblGui() {
        person.OnPump = nullptr;
        window.reset();
        if (master >= 0) close(master);
    }
    // The controller's side of the line, between two polls.
    void Serve() {
        if (master < 0 || portLost) return;
        char buffer[4096];
        ssize_t n;
        while ((n = read(master, buffer, sizeof buffer)) > 0) sim.Receive(std::string_view(buffer, size_t(n)));
        sim.Advance();
        const std::string out = sim.TakeOutput();
        if (!out.empty()) {
            EXPECT_EQ(write(master, out.data(), out.size()), ssize_t(out.size()));
        }
    }
    void PullCable() {
        portLost = true;
        close(master);
        master = -1;
    }
    void PressEsc() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &press);
    }
    CutSession& Session() { return *window->findChild<ui::GcodeCutPart*>("GcodeCutPart")->Cut().Session(); }
    // A 60 x 30 mm rectangle in the block, the G-code machine chosen, the validation panel open.
    void OpenValidationPanel() {
        Sequence s;
        for (auto [x, y] : {std::pair{20.f, 10.f}, {80.f, 10.f}, {80.f, 40.f}, {20.f, 40.f}, {20.f, 10.f}}) {
            SequencePoint p;
            p.X = x;
            p.Y = y;
            s.Points.push_back(p);
        }
        RecomputeBounds(s);
        window->App().CurrentProject.ProjectSequences = {s};
        window->App().CutSpeed = 8.0f;
        window->Tabs()->setCurrentIndex(1);
        auto* combo = Find<QComboBox>("comboMachineDecoupe");
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        Click("cmdDecouper");
        ASSERT_FALSE(Hidden("pctValidationDecoupe"));
        person.Shown.clear();
    }
    // Presses STOP (the button, or Esc) once the wire has cut k segments.
    void StopAtSegment(int k, bool byKey) {
        OnPump = [this, k, byKey](int) {
            if (M().Panels.Cut.Segment < k) return;
            OnPump = nullptr;
            if (byKey) PressEsc();
            else Click("cmdSTOP");
        };
    }
    std::vector<int> Numbers() const { return person.Numbers(); }
};

TEST(GrblCutGui, WholeCutStreamsFromTheWindowToThePlansLastPoint) {
    GrblGui gui;
    gui.OpenValidationPanel();
    const std::vector<SequencePoint> wire = gui.Session().Cut.Wire.Points;
    ASSERT_GT(wire.size(), 5u);
    // While it cuts: the progress, the time left and the wire on the drawing follow the controller.
    bool sawProgress = false;
    gui.OnPump = [&](int) {
        const PanelState& p = gui.M().Panels;
        if (p.Cut.Phase != CutPhase::Cutting || p.Cut.Segment < 3) return;
        gui.OnPump = nullptr;
        sawProgress = true;
        EXPECT_FALSE(gui.Hidden("progrbarDecoupe"));
        EXPECT_GT(gui.Find<QProgressBar>("progrbarDecoupe")->value(), 0);
        EXPECT_GT(p.Cut.RemainingSeconds, 0.0);
        EXPECT_TRUE(p.Wire.Known);
        EXPECT_TRUE(p.Wire.Hot);
        EXPECT_NEAR(p.Wire.X, gui.sim.Position[0], 2.0);
        EXPECT_FALSE(gui.Hidden("lblPositionFil"));
        EXPECT_FALSE(gui.Hidden("cmdSTOP"));
    };
    gui.Click("cmdFaireOrigineAvantDecoupe");
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(gui.Numbers(), std::vector<int>{Msg::EndOfCut});
    EXPECT_EQ(gui.Session().Outcome, CutOutcome::Completed);
    EXPECT_FALSE(gui.sim.Overrun);
    // Every point of the plan reached in order (after the homing, before the rest move).
    ASSERT_GE(gui.sim.Visited.size(), wire.size());
    const size_t first = gui.sim.Visited.size() - wire.size() - 1;
    for (size_t k = 0; k < wire.size(); ++k) {
        EXPECT_NEAR(gui.sim.Visited[first + k][0], wire[k].X, 1e-3) << k;
        EXPECT_NEAR(gui.sim.Visited[first + k][1], wire[k].Y, 1e-3) << k;
    }
    EXPECT_FALSE(gui.sim.SpindleOn);
    EXPECT_FALSE(gui.M().Panels.Wire.Hot);
    EXPECT_TRUE(gui.window->App().WireAtRest);
    EXPECT_TRUE(gui.Hidden("cmdSTOP"));
}

// The heat slider during a cut: the controller's spindle override follows,
// and the heat shown is the one the controller reports.
TEST(GrblCutGui, HeatMovedDuringTheCutReachesTheController) {
    GrblGui gui;
    gui.window->App().CutHeat = 50.0f;
    gui.OpenValidationPanel();
    bool moved = false, followed = false;
    gui.OnPump = [&](int) {
        const PanelState& p = gui.M().Panels;
        if (p.Cut.Phase != CutPhase::Cutting) return;
        if (!moved && p.Cut.Segment >= 2) {
            moved = true;
            gui.Click("optChauffePendantDecoupe_0");  // unlock the heat
            gui.Find<QSlider>("hscChauffePendantDecoupe")->setValue(60);
        }
        if (moved && gui.sim.SpindleOverride == 120 && p.Wire.HeatSent == 60) {
            followed = true;
            gui.OnPump = nullptr;
        }
    };
    gui.Click("cmdFaireOrigineAvantDecoupe");
    EXPECT_TRUE(moved);
    EXPECT_TRUE(followed);
    EXPECT_EQ(gui.Numbers(), std::vector<int>{Msg::EndOfCut});
    EXPECT_EQ(gui.sim.SpindleWhileMoving[gui.sim.SpindleWhileMoving.size() - 2], 600.0);  // 500 * 120 %
}

TEST(GrblCutGui, StopHoldsTheFeedAndResumeFinishesTheCut) {
    GrblGui gui;
    gui.OpenValidationPanel();
    gui.StopAtSegment(3, true);  // Esc
    gui.Click("cmdFaireOrigineAvantDecoupe");
    EXPECT_EQ(gui.Session().Outcome, CutOutcome::Stopped);
    EXPECT_FALSE(gui.Hidden("pctRepriseDecoupe"));
    gui.Serve();
    EXPECT_EQ(gui.sim.State, "Hold:0");
    // The wire shown is where the controller holds it.
    EXPECT_NEAR(gui.M().Panels.Wire.X, gui.sim.Position[0], 1e-3);
    EXPECT_NEAR(gui.M().Panels.Wire.Y, gui.sim.Position[1], 1e-3);
    const size_t moves = gui.sim.Visited.size();
    gui.Click("cmdRepriseDecoupe");
    EXPECT_EQ(gui.Session().Outcome, CutOutcome::Completed);
    EXPECT_EQ(gui.Numbers(), std::vector<int>{Msg::EndOfCut});
    EXPECT_GT(gui.sim.Visited.size(), moves);
    EXPECT_EQ(gui.sim.Position[0], 0.0);  // the rest position
    EXPECT_EQ(gui.sim.Position[1], 200.0);
    EXPECT_TRUE(gui.Hidden("pctRepriseDecoupe"));
}

TEST(GrblCutGui, StopDuringTheHomingKeepsTheCutFromStarting) {
    GrblGui gui;
    gui.OpenValidationPanel();
    gui.OnPump = [&](int) {
        if (gui.sim.State != "Home") return;
        gui.OnPump = nullptr;
        gui.Click("cmdSTOP");
    };
    gui.Click("cmdFaireOrigineAvantDecoupe");
    EXPECT_EQ(gui.Numbers(), std::vector<int>{Msg::Interrupted});
    EXPECT_EQ(gui.Session().Outcome, CutOutcome::Interrupted);
    EXPECT_EQ(gui.sim.GcodeLines, 0);
    EXPECT_EQ(gui.sim.State, "Alarm");  // the homing was reset on the spot, not run to its end
    EXPECT_TRUE(gui.Hidden("cmdSTOP"));
}

TEST(GrblCutGui, AbandonAfterAStopLeavesTheWireCold) {
    GrblGui gui;
    gui.OpenValidationPanel();
    gui.StopAtSegment(2, false);
    gui.Click("cmdFaireOrigineAvantDecoupe");
    ASSERT_EQ(gui.Session().Outcome, CutOutcome::Stopped);
    gui.Serve();
    EXPECT_TRUE(gui.sim.SpindleOn);  // held: the cut may go on
    const auto heldAt = gui.sim.Position;
    gui.Click("cmdAnnulerReprise");
    EXPECT_EQ(gui.Session().Outcome, CutOutcome::Abandoned);
    EXPECT_EQ(gui.Numbers(), std::vector<int>{Msg::Abandoned});
    EXPECT_FALSE(gui.sim.SpindleOn);
    EXPECT_EQ(gui.sim.Resets, 1);
    EXPECT_EQ(gui.sim.State, "Idle");  // reset once held: no alarm, the position kept
    EXPECT_EQ(gui.sim.Position, heldAt);
    EXPECT_FALSE(gui.M().Panels.Wire.Hot);
    EXPECT_TRUE(gui.Hidden("pctRepriseDecoupe"));
    EXPECT_TRUE(gui.Hidden("pctValidationDecoupe"));
}

TEST(GrblCutGui, ReturnAfterAStopBringsTheWireToRest) {
    GrblGui gui;
    gui.OpenValidationPanel();
    gui.StopAtSegment(3, false);
    gui.Click("cmdFaireOrigineAvantDecoupe");
    ASSERT_EQ(gui.Session().Outcome, CutOutcome::Stopped);
    gui.Click("optTrajetRetour_1");  // by the left
    gui.Click("cmdLancerRetourApresStop");
    EXPECT_EQ(gui.Session().Outcome, CutOutcome::Returned);
    EXPECT_EQ(gui.Numbers(), std::vector<int>{Msg::ReturnedAfterCut});
    EXPECT_EQ(gui.sim.Position[0], 0.0);
    EXPECT_EQ(gui.sim.Position[1], 200.0);
    EXPECT_FALSE(gui.sim.SpindleOn);
    ASSERT_GE(gui.sim.Visited.size(), 2u);
    EXPECT_EQ(gui.sim.Visited[gui.sim.Visited.size() - 2][0], 0.0);  // first to the left edge
}

struct FaultCase {
    const char* name;
    std::function<void(GrblGui&)> inject;
    int message;
    std::string detail;  // the start of the message's added text
    bool reachable;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class GrblCutFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(GrblCutFault, EndsTheCutWithItsMessageAndTheWireCold) {
    const FaultCase& c = GetParam();
    GrblGui gui;
    gui.OpenValidationPanel();
    c.inject(gui);
    gui.Click("cmdFaireOrigineAvantDecoupe");
    ASSERT_FALSE(gui.person.Shown.empty());
    EXPECT_EQ(gui.person.Shown.back().Number, c.message);
    EXPECT_EQ(gui.person.Shown.back().Suffix.rfind(c.detail, 0), 0u) << gui.person.Shown.back().Suffix;
    EXPECT_TRUE(gui.Hidden("cmdSTOP"));
    if (c.reachable) {
        EXPECT_FALSE(gui.sim.SpindleOn);
        EXPECT_FALSE(gui.M().Panels.Wire.Hot);
        EXPECT_EQ(gui.Session().Outcome, CutOutcome::Fault);
    } else {
        EXPECT_EQ(gui.Session().Outcome, CutOutcome::LinkLost);
    }
}

const FaultCase FaultCases[] = {
    {"AlarmMidCut", [](GrblGui& g) { g.sim.Faults.AlarmAtLine = 8, g.sim.Faults.AlarmCode = 1; }, Msg::GrblAlarm,
     "ALARM:1  Hard limit", true},
    {"ErrorReplyMidCut", [](GrblGui& g) { g.sim.Faults.ErrorAtLine = 7, g.sim.Faults.ErrorCode = 33; },
     Msg::GrblError, "error:33  The motion target", true},
    {"CablePulledMidCut",
     [](GrblGui& g) {
         g.OnPump = [&g](int) {
             if (g.M().Panels.Cut.Segment < 2) return;
             g.OnPump = nullptr;
             g.PullCable();
         };
     },
     Msg::HeatNotSwitchedOff, "", false},
    {"ControllerFallsSilent", [](GrblGui& g) { g.sim.Faults.SilentAfterLine = 9; }, Msg::HeatNotSwitchedOff, "",
     false},
};
INSTANTIATE_TEST_SUITE_P(Faults, GrblCutFault, ::testing::ValuesIn(FaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GrblCutGui, MachineWithoutAPortOrWithoutAControllerIsNamed) {
    {
        GrblGui gui(400, "");
        gui.OpenValidationPanel();
        gui.Click("cmdFaireOrigineAvantDecoupe");
        EXPECT_EQ(gui.Numbers(), std::vector<int>{Msg::GcodeNoPort});
        EXPECT_EQ(gui.master, -1);  // nothing opened
    }
    GrblGui gui;
    gui.sim.Silent = true;
    gui.OpenValidationPanel();
    gui.Click("cmdFaireOrigineAvantDecoupe");
    ASSERT_EQ(gui.Numbers(), std::vector<int>{Msg::GrblNoController});
    EXPECT_NE(gui.person.Shown.back().Suffix.find("/dev/ttyGRBL"), std::string::npos);
    EXPECT_EQ(gui.Session().Outcome, CutOutcome::Refused);
    EXPECT_TRUE(gui.Hidden("cmdSTOP"));
}

TEST(GrblCutGui, SmallerControllerTravelIsAskedAbout) {
    GrblGui gui(300);
    gui.OpenValidationPanel();
    gui.person.Answers = {MessageAnswer::No};
    gui.Click("cmdFaireOrigineAvantDecoupe");
    ASSERT_EQ(gui.Numbers(), std::vector<int>{Msg::GrblTravelSmaller});
    EXPECT_EQ(gui.person.Shown.back().Suffix, "X 300 mm < 400 mm");
    EXPECT_EQ(gui.Session().Outcome, CutOutcome::Refused);
    EXPECT_EQ(gui.sim.GcodeLines, 0);
}

TEST(GrblManualGui, HomesJogsUntilStopAndSwitchesTheHeat) {
    GrblGui gui;
    gui.window->Tabs()->setCurrentIndex(1);
    auto* combo = gui.Find<QComboBox>("comboMachineDecoupe");
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    gui.Click("cmdDeplacementsManuels");
    ASSERT_FALSE(gui.Hidden("pctFil"));
    EXPECT_TRUE(gui.person.Shown.empty());

    gui.Click("optHomeY");  // the controller homes its axes together
    EXPECT_EQ(gui.sim.State, "Idle");
    EXPECT_EQ(gui.sim.Position[1], 200.0);
    EXPECT_FALSE(gui.Hidden("optGoManuel_0"));

    // Right, then down as the wire goes, then STOP: a jog cancel, the wire stands still.
    gui.Click("optManuel_4");
    gui.OnPump = [&](int) {
        const double x = gui.sim.Position[0];
        if (x > 20.0 && gui.sim.Position[1] == 200.0 && gui.M().Panels.Manual.Arrow == 4) gui.Click("optManuel_6");
        if (gui.sim.Position[1] < 190.0) {
            gui.OnPump = nullptr;
            gui.Click("optGoManuel_1");
        }
    };
    gui.Click("optGoManuel_0");
    gui.Serve();
    EXPECT_EQ(gui.sim.State, "Idle");
    EXPECT_GT(gui.sim.Position[0], 20.0);
    EXPECT_LT(gui.sim.Position[0], 30.0);
    EXPECT_LT(gui.sim.Position[1], 190.0);
    EXPECT_GT(gui.sim.Position[1], 150.0);
    EXPECT_NEAR(gui.M().Panels.Wire.X, gui.sim.Position[0], 1e-3);
    EXPECT_NEAR(gui.M().Panels.Wire.Y, gui.sim.Position[1], 1e-3);
    EXPECT_FALSE(gui.M().Panels.Manual.GoSelected);

    gui.window->App().CutHeat = 40.0f;
    gui.Click("optChauffe_0");
    gui.Serve();
    EXPECT_TRUE(gui.sim.SpindleOn);
    EXPECT_EQ(gui.sim.SpindleValue, 400.0);
    EXPECT_TRUE(gui.M().Panels.Wire.Hot);
    gui.Click("optChauffe_1");
    gui.Serve();
    EXPECT_FALSE(gui.sim.SpindleOn);
    EXPECT_FALSE(gui.M().Panels.Wire.Hot);
    EXPECT_TRUE(gui.person.Shown.empty());
}

// The panel greys what the machine chosen on the cut tab lacks and its
// tooltip says why; choosing the built-in type gives the controls back with
// their own tooltips.
TEST(GrblManualGui, GreysWhatTheChosenMachineLacksAndSaysWhy) {
    GrblGui gui;
    gui.window->Tabs()->setCurrentIndex(1);
    auto* combo = gui.Find<QComboBox>("comboMachineDecoupe");
    auto label = [&](int n) { return QString::fromStdString(gui.window->Texts().Labels(n)); };
    auto choose = [&](int index) {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    };
    const struct {
        const char* name;
        int index;
        bool homes;
        bool homing;
        QString homingTip;
        bool park;
        QString parkTip;
    } cases[] = {
        {"G-code machine that homes", 1, true, true, label(Lbl::HomesAxesTogether), false, label(Lbl::NoParkingPlace)},
        {"G-code machine without homing", 1, false, false, label(Lbl::HomingNotEnabled), false,
         label(Lbl::NoParkingPlace)},
        {"the built-in type", 0, true, true, QString::fromUtf8("Origine horizontale"), true,
         QString::fromUtf8("Aller en position de rangement")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GcodeMachine machine = *FindGcodeMachine(gui.window->Settings(), "Atelier");
        machine.Homes = c.homes;
        ASSERT_TRUE(WriteGcodeMachine(gui.window->Settings(), machine));
        choose(c.index);
        EXPECT_EQ(gui.Find("optHomeX")->isEnabled(), c.homing);
        EXPECT_EQ(gui.Find("optHomeY")->isEnabled(), c.homing);
        EXPECT_EQ(gui.Find("optHomeX")->toolTip(), c.homingTip);
        EXPECT_EQ(gui.Find("cmdPlierLePortique")->isEnabled(), c.park);
        EXPECT_EQ(gui.Find("cmdPlierLePortique")->toolTip(), c.parkTip);
    }
    // Another language writes its own tooltips; the reasons stay, in it.
    GcodeMachine machine = *FindGcodeMachine(gui.window->Settings(), "Atelier");
    machine.Homes = false;
    ASSERT_TRUE(WriteGcodeMachine(gui.window->Settings(), machine));
    choose(1);
    ui::LanguageDialog dialog(*gui.window);
    dialog.findChild<QAbstractButton*>("optLangue_2")->click();
    dialog.findChild<QAbstractButton*>("cmdValiderLangue")->click();
    ASSERT_EQ(gui.window->App().LanguageName, "english");
    EXPECT_EQ(gui.Find("optHomeY")->toolTip(), "Homing is not enabled on this machine");
    EXPECT_FALSE(gui.Find("optHomeY")->isEnabled());
    choose(0);
    EXPECT_EQ(gui.Find("optHomeY")->toolTip(), "Vertical origin");
}

} // namespace
} // namespace plz
