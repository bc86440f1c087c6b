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
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include "GuiTestSupport.h"
#include "core/Labels.h"
#include "core/Messages.h"
#include "machine/sim/GrblSimulator.h"
#include "settings/GcodeMachine.h"
#include "ui/CutPart.h"
#include "ui/GcodeCutPart.h"
#include "ui/EditorPart.h"
#include "ui/GcodeMachineDialog.h"
#include "ui/LanguageDialog.h"
#include "ui/QtSerialPort.h"

namespace plz {
namespace {

struct GrblGui : test::SimulatedMachineGui {
    GrblSimulator sim;
    int master = -1;
    bool portLost = false;  // the far side has closed: the cable is pulled
    double TimeLimit = 1800.0;  // seconds on the clock
    // The test's own step in each poll. It runs after Serve, so it sees the controller as it
    // stands after the latest exchange.
    std::function<void(int pump)> OnPump;

    // The controller's travel, and the port the machine names; whether it
    // homes, and its axes.
    explicit GrblGui(double travelX = 400, const std::string& port = "/dev/ttyGRBL", bool homes = true,
                     const std::string& axes = "XY")
        : sim(clock, GrblSimulator::Setup{axes == "XYZA" ? 4 : 2, travelX, 200, homes, 1200, 1.0}) {
        clock.SetLinkTime(0.01);
        GcodeMachine machine;
        machine.Name = "Atelier";
        machine.TravelX = 400;
        machine.TravelY = 200;
        machine.Port = port;
        machine.Homes = homes;
        machine.Axes = MachineAxes(axes);
        EXPECT_TRUE(WriteGcodeMachine(window->Settings(), machine));
        window->findChild<ui::GcodeCutPart*>("GcodeCutPart")->FillMachines();
        GrblConnection& grbl = M().Grbl;
        grbl.Time = &clock;
        grbl.OpenPort = [this](const std::string&, int baud) -> std::unique_ptr<SerialPort> {
            sim.PortOpened();  // opening the port restarts the board
            master = posix_openpt(O_RDWR | O_NOCTTY);
            if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return nullptr;
            fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
            return std::make_unique<ui::QtSerialPort>(ptsname(master), baud, 0);
        };
        person.OnPump = [this](int pump) {
            // A procedure that never ends fails here instead of hanging the run.
            if (clock.Now() > TimeLimit && !portLost) {
                ADD_FAILURE() << "still running after " << TimeLimit << " s";
                PullCable();
            }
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
    // The manual panel open on the G-code machine.
    void OpenManualPanel() {
        window->Tabs()->setCurrentIndex(1);
        auto* combo = Find<QComboBox>("comboMachineDecoupe");
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        Click("cmdDeplacementsManuels");
        ASSERT_FALSE(Hidden("pctFil"));
    }
    void WarmUpTick() { QMetaObject::invokeMethod(Find<QTimer>("TimerTempoChauffeManu"), "timeout"); }
    bool GoEnabled() { return Find("optGoManuel_0")->isEnabled(); }
};

TEST(GrblCutGui, WholeCutStreamsFromTheWindowToThePlansLastPoint) {
    GrblGui gui;
    gui.OpenValidationPanel();
    const std::vector<SequencePoint> wire = gui.Session().Cut.Wire.Points;
    // The rectangle has five points, so the planned wire must hold more than the bare contour.
    ASSERT_GT(wire.size(), 5u);
    // While it cuts: the progress, the time left and the wire on the drawing follow the controller.
    bool sawProgress = false;
    gui.OnPump = [&](int) {
        const PanelState& p = gui.M().Panels;
        if (p.Cut.Phase != CutPhase::Cutting || p.Cut.Segment < 3) return;
        gui.OnPump = nullptr;
        // Without this flag a cut that never reached segment 3 would pass with none of the checks
        // below run.
        sawProgress = true;
        EXPECT_FALSE(gui.Hidden("progrbarDecoupe"));
        EXPECT_GT(gui.Find<QProgressBar>("progrbarDecoupe")->value(), 0);
        EXPECT_GT(p.Cut.RemainingSeconds, 0.0);
        EXPECT_TRUE(p.Wire.Known);
        EXPECT_TRUE(p.Wire.Hot);
        // The tolerance is wide because the controller may have moved on since its last report.
        // Once the wire is held, the stop test asks for 1e-3.
        EXPECT_NEAR(p.Wire.X, gui.sim.Position[0], 2.0);
        EXPECT_FALSE(gui.Hidden("lblPositionFil"));
        EXPECT_FALSE(gui.Hidden("cmdSTOP"));
    };
    // The click returns when the procedure has ended, so the lines below see the final state.
    gui.Click("cmdFaireOrigineAvantDecoupe");
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(gui.Numbers(), std::vector<int>{Msg::EndOfCut});
    EXPECT_EQ(gui.Session().Outcome, CutOutcome::Completed);
    EXPECT_FALSE(gui.sim.Overrun);
    // Every point of the plan reached in order (after the homing, before the rest move).
    ASSERT_GE(gui.sim.Visited.size(), wire.size());
    // Counts back from the end: the last visited point is the rest move and the plan's points lie
    // just before it. With 12 points visited and 10 in the plan, first is 12 - 10 - 1 = 1, so
    // points 1 to 10 are compared and point 11 is left out.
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
        // The cut was planned at heat 50, so a slider at 60 asks for 60 / 50 = 120 %. The
        // simulator's override and the heat in the panel state must both show it before the hook
        // ends.
        if (moved && gui.sim.SpindleOverride == 120 && p.Wire.HeatSent == 60) {
            followed = true;
            gui.OnPump = nullptr;
        }
    };
    gui.Click("cmdFaireOrigineAvantDecoupe");
    EXPECT_TRUE(moved);
    EXPECT_TRUE(followed);
    EXPECT_EQ(gui.Numbers(), std::vector<int>{Msg::EndOfCut});
    // The last move is the one to the rest position, so the last move of the cut itself is one
    // before it.
    EXPECT_EQ(gui.sim.SpindleWhileMoving[gui.sim.SpindleWhileMoving.size() - 2], 600.0);  // 500 * 120 %
}

TEST(GrblCutGui, StopHoldsTheFeedAndResumeFinishesTheCut) {
    GrblGui gui;
    gui.OpenValidationPanel();
    gui.StopAtSegment(3, true);  // Esc
    gui.Click("cmdFaireOrigineAvantDecoupe");
    EXPECT_EQ(gui.Session().Outcome, CutOutcome::Stopped);
    EXPECT_FALSE(gui.Hidden("pctRepriseDecoupe"));
    // No poll runs once the click has returned, so the line is served by hand to bring the
    // simulator up to date.
    gui.Serve();
    // In GRBL's status, Hold:0 means that the hold is complete and the motion can be resumed.
    EXPECT_EQ(gui.sim.State, "Hold:0");
    // The wire shown is where the controller holds it.
    EXPECT_NEAR(gui.M().Panels.Wire.X, gui.sim.Position[0], 1e-3);
    EXPECT_NEAR(gui.M().Panels.Wire.Y, gui.sim.Position[1], 1e-3);
    // Counted while held, so that the resumed cut has to reach further points and not just report
    // its end.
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
        // Watches the simulator's own state, so STOP falls inside the homing and before any move
        // of the cut.
        if (gui.sim.State != "Home") return;
        gui.OnPump = nullptr;
        gui.Click("cmdSTOP");
    };
    gui.Click("cmdFaireOrigineAvantDecoupe");
    EXPECT_EQ(gui.Numbers(), std::vector<int>{Msg::Interrupted});
    EXPECT_EQ(gui.Session().Outcome, CutOutcome::Interrupted);
    // The homing had begun, so this count covers the cut's lines and not the homing command.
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
    // Copied after Serve has let the hold settle: a later move, or a position lost in the reset,
    // would show in the comparison below.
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
    // The last point is the rest corner (0, 200). The point before it must have X 0 already, so
    // the wire goes sideways first and then along the left edge.
    EXPECT_EQ(gui.sim.Visited[gui.sim.Visited.size() - 2][0], 0.0);  // first to the left edge
}

struct FaultCase {
    const char* name;
    // Runs with the validation panel open and before the cut starts, so it either arms a fault in
    // the simulator or sets a hook that acts later.
    std::function<void(GrblGui&)> inject;
    int message;
    std::string detail;  // the start of the message's added text
    // Whether the controller still answers at the end. If so, the test expects the heat off and
    // the outcome Fault, otherwise LinkLost.
    bool reachable;
};
// GoogleTest finds this by its argument type and prints the case's name; without it a failure
// would show the raw bytes of the struct.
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
    // Searching backwards from position 0 can match at the start only, so this asks that the added
    // text begins with detail and leaves the rest open.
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

// The first two cases fail one numbered line of the stream and leave the controller answering. The
// last two take the link away, by closing the line or by silence, so the program can no longer
// switch the heat off and has to say so.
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
// GoogleTest wants unique names made of letters and digits, so each case's name must keep to that.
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
    // The message has to give the port as the machine names it, not the path of the
    // pseudo-terminal that was really opened.
    EXPECT_NE(gui.person.Shown.back().Suffix.find("/dev/ttyGRBL"), std::string::npos);
    EXPECT_EQ(gui.Session().Outcome, CutOutcome::Refused);
    EXPECT_TRUE(gui.Hidden("cmdSTOP"));
}

TEST(GrblCutGui, SmallerControllerTravelIsAskedAbout) {
    GrblGui gui(300);
    gui.OpenValidationPanel();
    // An empty queue would answer Yes, so the refusal has to be queued.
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
    // Acts twice. Past X 20, with Y still 200 and the right arrow chosen, it turns the wire down;
    // those two conditions keep it from pressing the arrow again. Below Y 190 it clears itself and
    // presses STOP, which lets the click that started the jog return.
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
    // The wire left the row soon after passing 20, so X stays under 30. In the same way Y lies
    // between 150 and 190 because the jog was cancelled and not run to the edge.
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
    // The spindle value is ten times the heat: 40 gives 400 here, as 50 gives 500 in the heat
    // test.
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

// The wire's speed during a jog from the manual panel is the cutting speed,
// straight or diagonal, on two or four axes: the controller measures its
// feed along every axis of the move, so a four-axis jog asks for sqrt(2)
// times the wire's feed.
TEST(GrblManualGui, JogsAtTheCuttingSpeedOnTwoAndFourAxes) {
    const struct {
        const char* axes;
        int arrow;  // optManuel_n: 4 right, 2 up and right
    } cases[] = {{"XY", 4}, {"XY", 2}, {"XYZA", 4}, {"XYZA", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.axes) + " arrow " + std::to_string(c.arrow));
        GrblGui gui(400, "/dev/ttyGRBL", false, c.axes);
        gui.sim.Position = {100, 50, 100, 50};
        gui.OpenManualPanel();
        gui.window->App().CutSpeed = 4.0f;
        gui.Click(QString("optManuel_%1").arg(c.arrow));
        // Where the wire is 2 s and 4 s into the jog, then STOP.
        double started = -1.0;
        std::array<double, 2> at2{}, at4{};
        gui.OnPump = [&](int) {
            if (gui.sim.State != "Jog") return;
            const double now = gui.clock.Now();
            if (started < 0.0) started = now;
            if (at2[0] == 0.0 && now - started >= 2.0) at2 = {gui.sim.Position[0], gui.sim.Position[1]};
            if (at4[0] == 0.0 && now - started >= 4.0) {
                at4 = {gui.sim.Position[0], gui.sim.Position[1]};
                gui.OnPump = nullptr;
                gui.Click("optGoManuel_1");
            }
        };
        gui.Click("optGoManuel_0");
        ASSERT_GT(at4[0], 0.0);
        const double speed = std::hypot(at4[0] - at2[0], at4[1] - at2[1]) / 2.0;
        EXPECT_NEAR(speed, 4.0, 0.1);
        // A controller that does not home asks once whether the wire stands where it says.
        EXPECT_EQ(gui.person.Numbers(), std::vector<int>{Msg::GrblPositionUnknown});
    }
}

// Heat off from the manual panel: the spindle stops and its S is 0, so that
// no later M3 can bring back the old heat.
TEST(GrblManualGui, HeatOffStopsTheSpindleAndClearsItsValue) {
    GrblGui gui(400, "/dev/ttyGRBL", false);
    gui.OpenManualPanel();
    gui.window->App().CutHeat = 60.0f;
    gui.Click("optChauffe_0");
    gui.Serve();
    ASSERT_TRUE(gui.sim.SpindleOn);
    ASSERT_EQ(gui.sim.ProgrammedSpindle(), 600.0);
    gui.Click("optChauffe_1");
    gui.Serve();
    EXPECT_FALSE(gui.sim.SpindleOn);
    EXPECT_EQ(gui.sim.ProgrammedSpindle(), 0.0);
    EXPECT_FALSE(gui.M().Panels.Wire.Hot);
    EXPECT_TRUE(gui.person.Shown.empty());
}

// GO waits for the end of the warm-up and for the end of a homing, in
// whichever order they come.
TEST(GrblManualGui, GoWaitsForTheWarmUpAndTheHoming) {
    for (const bool warmUpEndsWhileHoming : {true, false}) {
        SCOPED_TRACE(warmUpEndsWhileHoming ? "warm-up ends during the homing" : "homing ends during the warm-up");
        GrblGui gui;
        gui.OpenManualPanel();
        gui.Click("optHomeY");
        ASSERT_EQ(gui.sim.State, "Idle");
        ASSERT_TRUE(gui.GoEnabled());
        gui.Click("optChauffe_0");
        ASSERT_FALSE(gui.GoEnabled());
        bool enabledWhileHoming = false;
        int ticks = 0;
        gui.OnPump = [&](int) {
            if (gui.sim.State != "Home") return;
            if (warmUpEndsWhileHoming && ticks < 10) {
                gui.WarmUpTick();
                ++ticks;
            }
            enabledWhileHoming = enabledWhileHoming || gui.GoEnabled();
        };
        gui.Click("optHomeY");
        gui.OnPump = nullptr;
        EXPECT_FALSE(enabledWhileHoming);
        if (warmUpEndsWhileHoming) {
            EXPECT_FALSE(gui.Find<QTimer>("TimerTempoChauffeManu")->isActive());  // it did end
        } else {
            EXPECT_FALSE(gui.GoEnabled());  // the warm-up still runs
            for (int k = 0; k < 10; ++k) gui.WarmUpTick();
        }
        EXPECT_TRUE(gui.GoEnabled());
        EXPECT_TRUE(gui.person.Shown.empty());
    }
}

// STOP during the return after a stopped cut: the return ends there, with
// the controller cold.
TEST(GrblCutGui, StopDuringTheReturnLeavesTheControllerCold) {
    GrblGui gui;
    gui.OpenValidationPanel();
    gui.StopAtSegment(3, false);
    gui.Click("cmdFaireOrigineAvantDecoupe");
    ASSERT_EQ(gui.Session().Outcome, CutOutcome::Stopped);
    gui.person.Shown.clear();
    const auto stoppedAt = gui.sim.Position;
    gui.OnPump = [&](int) {
        // Once the wire is hot and on its way out of the foam.
        if (!gui.sim.SpindleOn || gui.sim.Position == stoppedAt) return;
        gui.OnPump = nullptr;
        gui.Click("cmdStopRetourApresReprise");
    };
    gui.Click("cmdLancerRetourApresStop");
    gui.Serve();
    EXPECT_EQ(gui.Numbers(), std::vector<int>{Msg::Interrupted});
    EXPECT_EQ(gui.Session().Outcome, CutOutcome::ReturnStopped);
    EXPECT_FALSE(gui.sim.SpindleOn);
    EXPECT_EQ(gui.sim.SpindleValue, 0.0);
    EXPECT_FALSE(gui.M().Panels.Wire.Hot);
    EXPECT_NE(gui.sim.State, "Run");
    EXPECT_NE(gui.sim.Position[1], 200.0);  // stopped on the way, not at rest
}

// After STOP the controller slows down along the path before it stands
// (Hold:1, then Hold:0): the stop panel shows where the wire came to rest,
// not where it was when STOP was pressed.
TEST(GrblCutGui, StopShowsWhereTheWireCameToRest) {
    GrblGui gui;
    gui.OpenValidationPanel();
    std::array<double, 4> pressedAt{};
    gui.OnPump = [&](int) {
        if (gui.M().Panels.Cut.Segment < 3) return;
        gui.OnPump = nullptr;
        pressedAt = gui.sim.Position;
        gui.Click("cmdSTOP");
    };
    gui.Click("cmdFaireOrigineAvantDecoupe");
    ASSERT_EQ(gui.Session().Outcome, CutOutcome::Stopped);
    gui.Serve();
    EXPECT_EQ(gui.sim.State, "Hold:0");
    // It went on for a while after the press (8 mm/s slowed at 10 mm/s²).
    EXPECT_GT(std::hypot(gui.sim.Position[0] - pressedAt[0], gui.sim.Position[1] - pressedAt[1]), 1.0);
    EXPECT_NEAR(gui.M().Panels.Wire.X, gui.sim.Position[0], 1e-3);
    EXPECT_NEAR(gui.M().Panels.Wire.Y, gui.sim.Position[1], 1e-3);
    // The return goes from there: by the left, first along the line the wire stands on.
    gui.Click("optTrajetRetour_1");
    const double heldY = gui.sim.Position[1];
    const size_t moves = gui.sim.Visited.size();
    gui.Click("cmdLancerRetourApresStop");
    ASSERT_EQ(gui.Session().Outcome, CutOutcome::Returned);
    const auto left = std::find_if(gui.sim.Visited.begin() + static_cast<std::ptrdiff_t>(moves), gui.sim.Visited.end(),
                                   [](const auto& p) { return p[0] == 0.0; });
    ASSERT_NE(left, gui.sim.Visited.end());
    EXPECT_NEAR((*left)[1], heldY, 1e-3);
}

// The panel never shows a segment the wire has not reached. Here the wire
// starts off the path (no homing, left where a jog put it) and passes close
// to a late part of the path on its way to the first point.
TEST(GrblCutGui, ProgressNeverRunsAheadOfTheWire) {
    GrblGui gui(400, "/dev/ttyGRBL", false);
    Sequence s;
    auto add = [&s](float x, float y) {
        SequencePoint p;
        p.X = x;
        p.Y = y;
        s.Points.push_back(p);
    };
    for (int k = 0; k <= 50; ++k) add(20.0f + 2.0f * k, k % 2 ? 23.0f : 20.0f);  // low, far from the way in
    add(60.0f, 195.0f);                                                       // then up near the top edge
    add(55.0f, 20.0f);
    RecomputeBounds(s);
    gui.window->App().CurrentProject.ProjectSequences = {s};
    gui.window->App().CutSpeed = 8.0f;
    gui.window->Tabs()->setCurrentIndex(1);
    auto* combo = gui.Find<QComboBox>("comboMachineDecoupe");
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    gui.Click("cmdDecouper");
    ASSERT_FALSE(gui.Hidden("pctValidationDecoupe"));
    gui.person.Shown.clear();
    gui.sim.Position = {100, 200, 0, 0};  // the wire comes in along the top edge
    const size_t before = gui.sim.Visited.size();
    int worstLead = 0;
    bool sawCutting = false;
    gui.OnPump = [&](int) {
        const CutPanelState& panel = gui.M().Panels.Cut;
        // Moves the controller has finished: the way in, then one per segment.
        const int done = static_cast<int>(gui.sim.Visited.size() - before);
        const int reached = std::max(0, done - 1) + 1;  // the segment the wire is on, from 1
        if (panel.Phase == CutPhase::Cutting) {
            sawCutting = true;
            worstLead = std::max(worstLead, panel.Segment - reached);
            if (done == 0) worstLead = std::max(worstLead, 100);  // still on the way in
        }
        if (done >= 30) {
            gui.OnPump = nullptr;
            gui.Click("cmdSTOP");
        }
    };
    gui.Click("cmdFaireOrigineAvantDecoupe");
    EXPECT_TRUE(sawCutting);
    EXPECT_LE(worstLead, 0);
    ASSERT_EQ(gui.Session().Outcome, CutOutcome::Stopped);
    gui.Click("cmdAnnulerReprise");
    EXPECT_FALSE(gui.sim.SpindleOn);
}


// A machine set to home whose controller has homing off ($22=0): the cut
// and the manual panel say that homing is not enabled on the controller.
TEST(GrblCutGui, AHomingTheControllerDoesNotDoIsSaidAsSuch) {
    for (const bool fromTheCut : {true, false}) {
        SCOPED_TRACE(fromTheCut ? "cut" : "manual panel");
        GrblGui gui;
        gui.sim.ChangeSetting(22, 0);
        if (fromTheCut) {
            gui.OpenValidationPanel();
            gui.Click("cmdFaireOrigineAvantDecoupe");
            EXPECT_EQ(gui.sim.GcodeLines, 0);
            EXPECT_TRUE(gui.Hidden("cmdSTOP"));
        } else {
            gui.OpenManualPanel();
            gui.Click("optHomeY");
        }
        EXPECT_EQ(gui.Numbers(), std::vector<int>{Msg::GrblHomingDisabled});
        EXPECT_FALSE(gui.sim.SpindleOn);
    }
}

// A controller whose $120 and $11 differ from the machine's: connecting
// stores nothing, and the machines' dialog offers its values for that
// machine, put in the fields and stored only by Save.
TEST(GrblCutGui, TheControllersMotionIsOfferedInTheDialogAndStoredOnlyBySave) {
    GrblGui gui;
    gui.sim.ChangeSetting(120, 50);
    gui.sim.ChangeSetting(11, 0.02);
    gui.OpenManualPanel();  // connects, reading $$
    ASSERT_TRUE(gui.M().Grbl.Connected());
    const std::string before = test::ReadBytes(gui.window->Settings().Path());
    EXPECT_EQ(FindGcodeMachine(gui.window->Settings(), "Atelier")->AccelerationX, 10.0f);

    ui::GcodeMachineDialog dialog(*gui.window);
    auto* take = dialog.findChild<QAbstractButton*>("cmdValeursControleur");
    ASSERT_TRUE(take->isEnabled());
    take->click();
    EXPECT_EQ(dialog.findChild<QLineEdit*>("txtAccelerationX")->text(), "50");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("txtAccelerationY")->text(), "10");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("txtDeviationJonction")->text(), "0.02");
    EXPECT_EQ(test::ReadBytes(gui.window->Settings().Path()), before);  // not yet
    ASSERT_TRUE(dialog.SaveMachine());
    const std::optional<GcodeMachine> stored = FindGcodeMachine(gui.window->Settings(), "Atelier");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->AccelerationX, 50.0f);
    EXPECT_EQ(stored->JunctionDeviation, 0.02f);
    EXPECT_EQ(stored->Port, "/dev/ttyGRBL");
    // Once the connection's machine has them, nothing is offered.
    gui.M().Grbl.Chosen = *stored;
    dialog.SelectMachine(0);
    EXPECT_FALSE(take->isEnabled());
    // Another machine in the list is never offered the controller's values.
    dialog.NewMachine();
    EXPECT_FALSE(take->isEnabled());
}


// The caption says "simulation" only when the machine cut with is simulated:
// not for a G-code machine on a real port, though the built-in model behind
// it is simulated.
TEST(GrblCutGui, TheCaptionSaysSimulationOnlyForASimulatedMachine) {
    GrblGui gui;
    ui::EditorPart* editor = gui.window->Editor();
    ASSERT_NE(editor, nullptr);
    editor->Sync(true);
    const QString suffix = QString::fromUtf8(SimulationCaptionSuffix);
    EXPECT_TRUE(gui.window->windowTitle().endsWith(suffix));  // the built-in model, simulated
    ASSERT_TRUE(StoreChosenGcodeMachine(gui.window->Settings(), "Atelier"));
    gui.window->findChild<ui::GcodeCutPart*>("GcodeCutPart")->FillMachines();
    editor->Sync(true);
    EXPECT_FALSE(gui.window->windowTitle().endsWith(suffix)) << gui.window->windowTitle().toStdString();
    ASSERT_TRUE(StoreChosenGcodeMachine(gui.window->Settings(), SimulatedGrblPortName));
    gui.window->findChild<ui::GcodeCutPart*>("GcodeCutPart")->FillMachines();
    editor->Sync(true);
    EXPECT_TRUE(gui.window->windowTitle().endsWith(suffix)) << gui.window->windowTitle().toStdString();
}

} // namespace
} // namespace plz

namespace plz {
namespace {

// The wire's cold way to the first point can run along the cut's own path
// (here up the entry line): until the heat comes on the panel says the wire
// approaches its start, never that it cuts a segment.
TEST(GrblCutGui, TheColdApproachIsNotCutting) {
    GrblGui gui(400, "/dev/ttyGRBL", false);
    gui.OpenValidationPanel();
    gui.person.Shown.clear();
    gui.sim.Position = {0, 120, 0, 0};  // on the entry line, below the start point
    bool coldCutting = false, approachSaid = false;
    gui.OnPump = [&](int) {
        const CutPanelState& panel = gui.M().Panels.Cut;
        if (gui.sim.SpindleOn || gui.sim.State == "Idle") return;
        if (panel.Phase == CutPhase::Cutting) coldCutting = true;
        if (panel.WarningText == gui.window->Texts().Labels(Lbl::CutApproach)) approachSaid = true;
    };
    gui.Click("cmdFaireOrigineAvantDecoupe");
    EXPECT_FALSE(coldCutting);
    EXPECT_TRUE(approachSaid);
    EXPECT_EQ(gui.Session().Outcome, CutOutcome::Completed);
}

} // namespace
} // namespace plz
