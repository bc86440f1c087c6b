/*
 * Drives the manual control panel as a person would, by its click methods, and checks the
 * simulated machine, the panel's state and the messages together. Procedures such as GoClicked(0),
 * HomeClicked, ReturnToOrigin and Park return when the motion is over, so a click made during the
 * motion comes from the OnPump callback, inside the running call. The tests then read the result
 * from LastOutcome, the machine's position and heat, and the log of packets sent. Two tests work
 * on the planning functions alone, without a rig. One pump takes about 1 ms of virtual time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "SimulatedMachine.h"
#include "core/Messages.h"
#include "machine/interpolator/Initialisation.h"
#include "machine/interpolator/InterpolatorCutter.h"
#include "panels/ManualControl.h"
#include "machine/interpolator/Moves.h"

namespace plz {
namespace {

// The context is built on App, Machine, Clock and Person, and the panel on the context. Members
// are destroyed in reverse order of declaration, so the panel goes first and the context next,
// before what they were built on; keep this order when adding members.
struct ManualRig {
    AppState App;
    VirtualClock Clock;
    std::unique_ptr<SimulatedInterpolator> Machine;
    test::ScriptedOperator Person;
    std::unique_ptr<MachineContext> Context;
    std::unique_ptr<ManualControl> Panel;

    explicit ManualRig(const std::string& model = "Plenzor_v1.2") {
        App.MachineTypeName = model;
        App.CutHeat = 65.0f;
        MachineType type;
        LoadMachineType(model, type);
        // The simulator gets its own copy of the machine type; the context loads the same model
        // for the program's side just after.
        Machine = std::make_unique<SimulatedInterpolator>(Clock, type);
        Context = std::make_unique<MachineContext>(App, *Machine, Clock, Person);
        Context->LoadMachineType();
        App.InterpolatorReady = InitialiseInterpolator(*Context) == LinkDone;
        // Texts are replaced by their numbers, so a test can tell which label is shown without
        // depending on a language.
        Panel = std::make_unique<ManualControl>(*Context, [](int n) { return "label " + std::to_string(n); });
        EXPECT_TRUE(Panel->OpenManualControl());
        // Logging starts after the configuration and the opening of the panel, so the log begins
        // with what the test itself causes.
        Machine->KeepPacketLog(true);
    }
    MachineContext& M() { return *Context; }
    const ManualPanelState& Shown() const { return Context->Panels.Manual; }
    // Jogs along the arrow until the person presses STOP at the pump given.
    void JogUntilStopAt(int arrow, int stopPump) {
        Panel->ArrowClicked(arrow);
        // GoClicked(0) does not return while the jog runs, so the handler must be in place before
        // it. It then presses STOP, GoClicked(1), from within that call.
        Person.OnPump = [this, stopPump](test::ScriptedOperator&, int pump) {
            if (pump == stopPump) Panel->GoClicked(1);
        };
        Panel->GoClicked(0);
    }
    int64_t StepsX(double mm) const { return Context->Type.MmToSteps(1, mm); }
    int64_t StepsY(double mm) const { return Context->Type.MmToSteps(2, mm); }
    // Lets the machine's time pass and reads where the wire stands.
    std::array<int64_t, 4> PositionAfter(double seconds) {
        Clock.Advance(seconds);
        // The exchange after the clock step makes sure the machine has been spoken to at the new
        // time before its position is read.
        SendShortCommand(*Context, CmdInformation, 0, 0);
        return Machine->Position();
    }
    // The move records the machine received, in order.
    std::vector<MoveRecord> RecordsSent() const {
        std::vector<MoveRecord> records;
        // A record starts at byte 2 of a data packet; the end marker travels in the same kind of
        // packet and is left out.
        for (const CommandBuffer& packet : Machine->PacketLog())
            if (packet[1] == CmdData && packet[2] != RecordEnd) records.push_back(MoveRecord::FromWireBytes(&packet[2]));
        return records;
    }
    // Counts the power packets that match both the on/off state and the output value exactly.
    int PowerCommands(uint8_t state, uint8_t output) const {
        int count = 0;
        for (const CommandBuffer& packet : Machine->PacketLog())
            if (packet[1] == CmdPower && packet[2] == state && packet[3] == output) ++count;
        return count;
    }
};

TEST(ManualJog, BurstsOfTheArrows) {
    MachineType type;
    ASSERT_TRUE(LoadMachineType("Plenzor_v1.2", type));
    RampTable ramp;
    BuildRampTable(ramp);
    const int32_t x = JogSteps(type, 1);
    const int32_t y = JogSteps(type, 2);
    EXPECT_EQ(x, 9600000);
    EXPECT_EQ(y, 9600000);
    // The flags carry the directions: 1 and 4 are set together when the X channels do not go
    // backwards, 2 and 8 when the Y channels do not. Arrow 6, straight down, gives 5 because an
    // idle X counts as forwards; arrow 5, down and left, gives 0. Counts hold no sign and are
    // twice the micro-steps, so 9600000 becomes 19200000.
    const struct {
        int arrow;
        uint8_t flags;
        int64_t count1, count2;
    } cases[] = {
        {0, 10, 19200000, 19200000}, {1, 15, 0, 19200000}, {2, 15, 19200000, 19200000},
        {3, 10, 19200000, 0},        {4, 15, 19200000, 0}, {5, 0, 19200000, 19200000},
        {6, 5, 0, 19200000},         {7, 5, 19200000, 19200000},
    };
    for (const auto& c : cases) {
        const JogVector v = ArrowSteps(c.arrow, x, y);
        const MoveRecord r = PlanJogBurst(type, ramp, 4.0f, v.Dx, v.Dy);
        SCOPED_TRACE(c.arrow);
        EXPECT_EQ(r.Status, RecordPlanned);
        EXPECT_EQ(r.Flags, c.flags);
        EXPECT_EQ(r.Counts[0], c.count1);
        EXPECT_EQ(r.Counts[1], c.count2);
        EXPECT_EQ(r.Counts[2], c.count1);
        EXPECT_EQ(r.Counts[3], c.count2);
        EXPECT_EQ(r.RampStart, 0);
        EXPECT_EQ(r.DecelTick, 0);
    }
    // A diagonal of 6000 mm by 6000 mm is 8485.28 mm long; at 4 mm/s that takes 2121.32 s, which
    // at 50000 ticks per second makes 106066018 ticks.
    EXPECT_EQ(PlanJogBurst(type, ramp, 4.0f, x, y).Ticks, 106066018);
}

TEST(ManualJog, SlowBurstsAreShortenedUntilTheirTicksFit) {
    MachineType type;
    ASSERT_TRUE(LoadMachineType("Plenzor_v1.2", type));
    RampTable ramp;
    BuildRampTable(ramp);
    const int32_t x = JogSteps(type, 1);
    // 6000 mm at 0.1 mm/s would need 3e9 ticks on a straight line.
    EXPECT_EQ(CalculSalveData(type, ramp, 0.1f, 0.1f, 0.1f, x, 0, x, 0).Status, RecordCalculationError);
    // One diagonal and one straight arrow: the diagonal path is 1.414 times longer, so it needs
    // more shortening.
    for (int arrow : {2, 4}) {
        const JogVector v = ArrowSteps(arrow, x, x);
        const MoveRecord r = PlanJogBurst(type, ramp, 0.1f, v.Dx, v.Dy);
        EXPECT_EQ(r.Status, RecordPlanned) << arrow;
        EXPECT_GT(r.Counts[0], 0) << arrow;
        EXPECT_LE(r.Ticks, INT32_MAX) << arrow;
        // Still hours of motion: the jog is not chopped into many short bursts.
        EXPECT_GT(static_cast<double>(r.Ticks) / type.ClockHz, 3600.0 * 8) << arrow;
    }
}

TEST(ManualJog, RunsAtTheLowestSpeed) {
    ManualRig rig;
    rig.App.CutSpeed = 0.1f;
    rig.Machine->SetWirePosition(rig.StepsX(100), rig.StepsY(100));
    // At this speed the jog depends on a shortened burst. 2000 pumps are about 2 s, enough to
    // travel 0.2 mm; the tolerance of 40 micro-steps is 0.025 mm.
    rig.JogUntilStopAt(4, 2000);
    EXPECT_EQ(rig.Panel->LastOutcome, ManualOutcome::Stopped);
    const auto p = rig.Machine->Position();
    // About 2 s at 0.1 mm/s: 320 micro-steps to the right.
    EXPECT_NEAR(static_cast<double>(p[0] - rig.StepsX(100)), 320.0, 40.0);
    EXPECT_EQ(p[1], rig.StepsY(100));
}

// One tower alone squares the wire: the panel's choice goes to the jog, the
// other tower's channels stand, and the panel shows both towers.
TEST(ManualJog, OneTowerMovesAloneAndThePanelShowsBoth) {
    for (const JogTowers towers : {JogTowers::Left, JogTowers::Right}) {
        SCOPED_TRACE(towers == JogTowers::Left ? "left" : "right");
        ManualRig rig;  // at the rest position, where the program knows it is
        const auto start = rig.Machine->Position();
        EXPECT_TRUE(rig.Context->Panels.Manual.TowersApartEnabled);
        rig.Panel->TowersChosen(towers);
        EXPECT_EQ(rig.Context->Panels.Manual.Towers, towers);
        rig.JogUntilStopAt(4, 2000);
        EXPECT_EQ(rig.Panel->LastOutcome, ManualOutcome::Stopped);
        const auto p = rig.Machine->Position();
        // Channels 1 and 3, indexes 0 and 2, are the X of the left and of the right tower. The
        // tower that was not chosen must keep its exact position, not merely a close one.
        const size_t moved = towers == JogTowers::Left ? 0 : 2, still = towers == JogTowers::Left ? 2 : 0;
        EXPECT_GT(p[moved], start[moved] + rig.StepsX(1));
        EXPECT_EQ(p[still], start[still]);
        EXPECT_EQ(p[1], start[1]);
        EXPECT_EQ(p[3], start[3]);
        const WireState& wire = rig.Context->Panels.Wire;
        // The panel's X belongs to the left tower and RightX to the right one, so the expected
        // pair changes places with the choice.
        EXPECT_NEAR(towers == JogTowers::Left ? wire.X : wire.RightX, rig.Context->Type.StepsToMm(1, p[moved]), 0.1);
        EXPECT_NEAR(towers == JogTowers::Left ? wire.RightX : wire.X, rig.Context->Type.StepsToMm(1, p[still]), 0.1);
    }
}

TEST(ManualJog, StopEndsTheJogQuietlyAndTheWireStaysWhereItStopped) {
    ManualRig rig;
    rig.Machine->SetWirePosition(rig.StepsX(100), rig.StepsY(100));
    rig.Panel->ArrowClicked(2);
    bool jogShown = false;
    rig.Person.OnPump = [&](test::ScriptedOperator&, int pump) {
        // The panel is looked at during the jog, since the warnings and the STOP button are put
        // back before GoClicked returns.
        if (pump == 1) {
            jogShown = rig.Shown().StopInFront && rig.Shown().Warning2Red && rig.Shown().Warning2Shown &&
                       rig.Shown().ProcedureText == "label 30" && !rig.App.WireAtRest;
        }
        if (pump == 500) rig.Panel->GoClicked(1);
    };
    rig.Panel->GoClicked(0);
    EXPECT_TRUE(jogShown);
    EXPECT_TRUE(rig.Person.Messages.empty());
    EXPECT_EQ(rig.Panel->LastOutcome, ManualOutcome::Stopped);
    EXPECT_FALSE(rig.Shown().GoSelected);
    EXPECT_FALSE(rig.Shown().StopInFront);
    EXPECT_FALSE(rig.Panel->JogRunning);
    EXPECT_FALSE(rig.Shown().Warning2Shown);
    EXPECT_FALSE(rig.Shown().ProcedureShown);
    const auto stopped = rig.Machine->Position();
    EXPECT_GT(stopped[0], rig.StepsX(100));
    // Arrow 2 moves both axes by equal steps; a stop that cut one axis before the other would
    // leave the two distances different.
    EXPECT_EQ(stopped[0] - rig.StepsX(100), stopped[1] - rig.StepsY(100));
    // Five more seconds of machine time must change nothing. A burst spans thousands of
    // millimetres, so a stop that ended just the program's loop would leave the wire moving.
    EXPECT_EQ(rig.PositionAfter(5.0), stopped);
}

TEST(ManualJog, MachineFaultsEndTheJogWithTheirMessageAndTheHeatOff) {
    const struct {
        const char* name;
        int arrow;
        bool stopButton;
        int message;
        ManualOutcome outcome;
    } cases[] = {
        {"STOP push-button", 4, true, 35, ManualOutcome::StopButton},
        {"into the home switch", 1, false, 26, ManualOutcome::HomeLoop},
        {"into the bottom limit switch", 6, false, 27, ManualOutcome::LimitLoop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualRig rig;
        // The start is close to the switch to be met: Y at 265 mm is 1 mm below the end of the
        // travel of 266 mm, and 0.5 mm is just above the bottom.
        rig.Machine->SetWirePosition(rig.StepsX(100), rig.StepsY(c.arrow == 6 ? 0.5 : 265));
        // The heat is switched on first so that each fault has something to switch off, with the
        // warm-up still under way.
        rig.Panel->HeatClicked(0);
        ASSERT_TRUE(rig.Machine->HeatOn());
        rig.Panel->ArrowClicked(c.arrow);
        if (c.stopButton) rig.Machine->PressStopButtonAt(rig.Clock.Now() + 0.3);
        rig.Person.OnPump = [&](test::ScriptedOperator&, int pump) {
            // A way out: if the fault went unnoticed, the test would fail on its checks and not
            // run on without end.
            if (pump > 100000) rig.Panel->GoClicked(1);  // never reached when the fault ends the jog
        };
        rig.Panel->GoClicked(0);
        EXPECT_EQ(rig.Person.Numbers(), std::vector<int>{c.message});
        EXPECT_EQ(rig.Person.Messages.back().Icon, MessageIcon::Error);
        EXPECT_EQ(rig.Panel->LastOutcome, c.outcome);
        // Both sides are checked, the machine's output and the panel's state, because a panel
        // showing the heat off over a hot wire would mislead the person. The warm-up display has
        // to end as well.
        EXPECT_FALSE(rig.Machine->HeatOn());
        EXPECT_FALSE(rig.Shown().HeatOnSelected);
        EXPECT_FALSE(rig.Shown().OffInFront);
        EXPECT_FALSE(rig.Shown().GoSelected);
        EXPECT_FALSE(rig.Shown().WarmUpTimerRunning);
        EXPECT_FALSE(rig.Shown().WarningRed);
        EXPECT_FALSE(rig.Shown().WarningShown);
        EXPECT_FALSE(rig.Shown().ProcedureShown);
        EXPECT_EQ(rig.Shown().WarningText, "");
        EXPECT_TRUE(rig.Shown().GoEnabled);
    }
}

TEST(ManualJog, HeatStaysOnThroughAStopAndADirectionChange) {
    ManualRig rig;
    rig.Machine->SetWirePosition(rig.StepsX(100), rig.StepsY(100));
    rig.Panel->HeatClicked(0);
    rig.Person.OnPump = [&](test::ScriptedOperator&, int pump) {
        // Choosing an arrow while the jog runs changes its direction at once, with no STOP and GO
        // in between.
        if (pump == 100) rig.Panel->ArrowClicked(4);
        if (pump == 200) {
            EXPECT_TRUE(rig.Machine->HeatOn());
            rig.Panel->GoClicked(1);
        }
    };
    rig.Panel->GoClicked(0);
    EXPECT_TRUE(rig.Person.Messages.empty());
    EXPECT_TRUE(rig.Machine->HeatOn());
    // The output is still that of the 65 % set by the rig, so the change of direction did not
    // alter the heat.
    EXPECT_EQ(rig.Machine->Output(), HeatOutput(rig.M().Type, 65.0));
    // One record for the first direction and one for the second; the stop itself sends no move.
    EXPECT_EQ(rig.RecordsSent().size(), 2u);
}

TEST(ManualJog, PullingTheLinkEndsTheJogWithinTheBound) {
    ManualRig rig;
    rig.Machine->SetWirePosition(rig.StepsX(100), rig.StepsY(100));
    double unpluggedAt = 0.0;
    rig.Person.OnPump = [&](test::ScriptedOperator&, int pump) {
        if (pump == 300) {
            unpluggedAt = rig.Clock.Now();
            rig.Machine->Unplug();
        }
        if (pump > 100000) rig.Panel->GoClicked(1);
    };
    rig.Panel->GoClicked(0);
    EXPECT_EQ(rig.Person.Numbers(), std::vector<int>{Msg::LinkLost});
    EXPECT_EQ(rig.Panel->LastOutcome, ManualOutcome::LinkLost);
    // The bound is measured from the moment of the unplugging on the virtual clock, with 0.1 s
    // allowed for the polling.
    EXPECT_LE(rig.Clock.Now() - unpluggedAt, rig.M().LinkLossSeconds + 0.1);
    EXPECT_FALSE(rig.App.InterpolatorReady);
    EXPECT_FALSE(rig.Shown().GoSelected);
}

TEST(ManualHeat, OnSendsTheOutputAndTheWarmUpRunsItsSeconds) {
    // At 100 % the two models differ in both the output value and the length of the warm-up.
    const struct {
        const char* model;
        uint8_t output;
        int seconds;
    } cases[] = {{"Plenzor_v1.0", 204, 35}, {"Plenzor_v1.2", 178, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        ManualRig rig(c.model);
        rig.App.CutHeat = 100.0f;
        rig.Panel->HeatClicked(0);
        EXPECT_EQ(rig.Machine->Output(), c.output);
        // At least one such command is required, not exactly one, so the panel may send the output
        // again.
        EXPECT_GE(rig.PowerCommands(1, c.output), 1);
        EXPECT_TRUE(rig.Shown().HeatOnSelected);
        EXPECT_TRUE(rig.Shown().OffInFront);
        EXPECT_TRUE(rig.Shown().WarmUpTimerRunning);
        EXPECT_TRUE(rig.Shown().WarningRed);
        EXPECT_EQ(rig.Shown().WarningText, "label 20");
        EXPECT_EQ(std::make_pair(rig.Shown().WarmUpValue, rig.Shown().WarmUpMaximum), std::make_pair(0, c.seconds));
        // GO stays disabled until the wire has warmed up.
        EXPECT_FALSE(rig.Shown().GoEnabled);
        // Each tick stands for one second, and the clock advances with it. The bar reaches its
        // maximum with the timer still running; one further tick ends the warm-up. A warm-up of 2
        // s therefore takes three ticks.
        for (int s = 1; s <= c.seconds; ++s) {
            rig.Clock.Advance(1.0);
            rig.Panel->WarmUpTick();
            EXPECT_TRUE(rig.Shown().WarmUpTimerRunning);
        }
        EXPECT_EQ(std::make_pair(rig.Shown().WarmUpValue, rig.Shown().WarmUpMaximum), std::make_pair(c.seconds, c.seconds));
        rig.Panel->WarmUpTick();
        EXPECT_FALSE(rig.Shown().WarmUpTimerRunning);
        EXPECT_EQ(rig.Shown().WarningText, "label 19");
        EXPECT_FALSE(rig.Shown().WarmUpShown);
        EXPECT_TRUE(rig.Shown().GoEnabled);
        // The end of the warm-up changes the display and frees GO, but leaves the heat on.
        EXPECT_TRUE(rig.Machine->HeatOn());

        rig.Panel->HeatClicked(1);
        EXPECT_FALSE(rig.Machine->HeatOn());
        EXPECT_FALSE(rig.Shown().OffInFront);
        EXPECT_FALSE(rig.Shown().WarningRed);
        EXPECT_FALSE(rig.Shown().WarningShown);
        EXPECT_TRUE(rig.Person.Messages.empty());
    }
}

TEST(ManualHeat, TheMachineDroppingTheHeatDuringTheWarmUpSwitchesOff) {
    ManualRig rig;
    rig.Panel->HeatClicked(0);
    rig.Panel->WarmUpTick();
    // The button takes effect between two ticks, so the next tick finds the machine's heat already
    // off although the panel did not ask for it. It then puts the panel back without a message.
    rig.Machine->PressStopButtonAt(rig.Clock.Now());
    rig.Clock.Advance(1.0);
    rig.Panel->WarmUpTick();
    EXPECT_FALSE(rig.Shown().HeatOnSelected);
    EXPECT_FALSE(rig.Shown().WarmUpTimerRunning);
    EXPECT_FALSE(rig.Shown().WarmUpShown);
    EXPECT_TRUE(rig.Shown().GoEnabled);
    EXPECT_TRUE(rig.Person.Messages.empty());
}

TEST(ManualHeat, AMachineThatNeverConfirmsEndsWithMessage40AndTheHeatShownOff) {
    ManualRig rig;
    // The machine does not confirm the heat, so HeatClicked has to give up by itself within the
    // time allowed for a lost link. It then shows the heat as off and frees GO.
    rig.Machine->SetHeatNeverConfirms(true);
    const double start = rig.Clock.Now();
    rig.Panel->HeatClicked(0);
    EXPECT_EQ(rig.Person.Numbers(), std::vector<int>{Msg::HeatNotSwitchedOff});
    EXPECT_LE(rig.Clock.Now() - start, rig.M().LinkLossSeconds + 0.1);
    EXPECT_FALSE(rig.Shown().HeatOnSelected);
    EXPECT_FALSE(rig.Shown().WarmUpTimerRunning);
    EXPECT_FALSE(rig.Shown().OffInFront);
    EXPECT_TRUE(rig.Shown().GoEnabled);
}

TEST(ManualHeat, SliderActsOnlyWithTheCutViewAndResendsTheHeatWhenOn) {
    ManualRig rig("Plenzor_v1.0");
    // With false as its second argument the slider is refused, and the stored heat stays at 65.
    EXPECT_FALSE(rig.Panel->HeatSliderChanged(100, false));
    EXPECT_EQ(rig.App.CutHeat, 65.0f);
    rig.Panel->HeatClicked(0);
    ASSERT_EQ(rig.Machine->Output(), HeatOutput(rig.M().Type, 65.0));
    EXPECT_TRUE(rig.Panel->HeatSliderChanged(100, true));
    EXPECT_EQ(rig.App.CutHeat, 100.0f);
    EXPECT_EQ(rig.Machine->Output(), 204);
    EXPECT_EQ(rig.Shown().HeatText, "100 %");
    // The bar's end moves; the seconds of the warm-up under way stay.
    EXPECT_EQ(rig.Shown().WarmUpMaximum, 35);
    // 28 s were set when the heat came on at 65 %; 100 % would ask for 35. So the bar's maximum
    // and the running warm-up's own length differ from here on.
    EXPECT_EQ(rig.Panel->WarmUpSeconds, 28);
}

TEST(ManualHoming, OneAxisHomesAndMovesByItsOffset) {
    const struct {
        HomeOption axis;
        // A pointer to a member lets one loop check the opposite axis's option for both cases:
        // homing X must disable the choice of Y while it runs, and the reverse.
        bool ManualPanelState::*other;  // the other axis's option
        int label;
    } cases[] = {{HomeOption::X, &ManualPanelState::HomeYEnabled, 34},
                 {HomeOption::Y, &ManualPanelState::HomeXEnabled, 33}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ManualRig rig;
        const int64_t x = rig.StepsX(120), y = rig.StepsY(80);
        rig.Machine->SetWirePosition(x, y);
        bool procedureShown = false;
        rig.Person.OnPump = [&](test::ScriptedOperator&, int pump) {
            // Checked at the first pump because the option and GO are enabled again by the time
            // HomeClicked returns.
            if (pump == 1)
                procedureShown = rig.Shown().ProcedureText == "label " + std::to_string(c.label) &&
                                 !(rig.Shown().*c.other) && !rig.Shown().GoEnabled;
        };
        rig.Panel->HomeClicked(c.axis);
        EXPECT_TRUE(procedureShown);
        EXPECT_TRUE(rig.Person.Messages.empty());
        EXPECT_EQ(rig.Panel->LastOutcome, ManualOutcome::Done);
        const auto p = rig.Machine->Position();
        if (c.axis == HomeOption::X) {
            // The homing ends 1600 micro-steps outside the travel and the offset move brings the
            // axis back, so X ends at exactly 0 or Y at exactly 266 mm. The other axis keeps the
            // position it had.
            EXPECT_EQ(p, (std::array<int64_t, 4>{0, y, 0, y}));
        } else {
            EXPECT_EQ(p, (std::array<int64_t, 4>{x, rig.StepsY(rig.M().Type.TravelY), x,
                                                 rig.StepsY(rig.M().Type.TravelY)}));
        }
        EXPECT_EQ(rig.Shown().Home, HomeOption::Cancel);
        EXPECT_FALSE(rig.Panel->HomingRunning);
        EXPECT_TRUE(rig.Shown().*c.other);
        EXPECT_TRUE(rig.Shown().GoEnabled);
        EXPECT_TRUE(rig.Shown().HomeCancelEnabled);
        EXPECT_FALSE(rig.Shown().Warning2Shown);
        EXPECT_FALSE(rig.Person.HomingCancelled);
        // One homed axis does not make a rest position, so the flag must not be set.
        EXPECT_FALSE(rig.App.WireAtRest);
    }
}

TEST(ManualHoming, CancelStopsTheHomingAndLeavesNoFlagForTheNextProcedure) {
    ManualRig rig;
    rig.Machine->SetWirePosition(rig.StepsX(120), rig.StepsY(80));
    rig.Person.OnPump = [&](test::ScriptedOperator&, int pump) {
        // The cancel is raised inside the running homing, about 0.05 s after its start and far
        // from the switch.
        if (pump == 50) rig.Panel->CancelHomeClicked();
    };
    rig.Panel->HomeClicked(HomeOption::X);
    EXPECT_EQ(rig.Panel->LastOutcome, ManualOutcome::Stopped);
    EXPECT_TRUE(rig.Person.Messages.empty());
    EXPECT_FALSE(rig.Person.HomingCancelled);
    // X is still to the right of the origin, so the homing stopped on its way and did not finish
    // first.
    EXPECT_GT(rig.Machine->Position()[0], 0);
    EXPECT_EQ(rig.Shown().Home, HomeOption::Cancel);

    // The program's own reset after a homing raises nothing either.
    rig.Person.OnPump = nullptr;
    rig.Panel->HomeClicked(HomeOption::Y);
    ASSERT_EQ(rig.Panel->LastOutcome, ManualOutcome::Done);
    // A click on the selected homing stop, with nothing running, raises nothing.
    rig.Panel->CancelHomeClicked();
    EXPECT_FALSE(rig.Person.HomingCancelled);
    rig.Panel->QuitClicked();
    // A cancel flag left over from any of the steps above would end this return early; reaching
    // both of its messages proves that none was left.
    rig.Panel->ReturnToOrigin();
    EXPECT_EQ(rig.Panel->LastOutcome, ManualOutcome::Done);
    EXPECT_EQ(rig.Person.Numbers(), (std::vector<int>{Msg::ReturnQuestion, Msg::AtRest}));
}

TEST(ManualHoming, HeatOnDuringAHomingCancelsItAndKeepsTheHeat) {
    ManualRig rig;
    rig.Machine->SetWirePosition(rig.StepsX(120), rig.StepsY(80));
    rig.Person.OnPump = [&](test::ScriptedOperator&, int pump) {
        // Switching the heat on ends the homing by the same path as a cancel, but the heat itself
        // has to survive the cleaning up that follows.
        if (pump == 50) rig.Panel->HeatClicked(0);
    };
    rig.Panel->HomeClicked(HomeOption::Y);
    EXPECT_EQ(rig.Panel->LastOutcome, ManualOutcome::Stopped);
    EXPECT_TRUE(rig.Machine->HeatOn());
    EXPECT_TRUE(rig.Shown().WarmUpTimerRunning);
    // GO waits for the end of the warm-up.
    EXPECT_FALSE(rig.Shown().GoEnabled);
    EXPECT_FALSE(rig.Person.HomingCancelled);
}

TEST(ManualHoming, AFailedSwitchCheckRestoresThePanel) {
    ManualRig rig;
    rig.Machine->SetSwitchesActive(false);
    rig.Panel->HomeClicked(HomeOption::X);
    EXPECT_EQ(rig.Person.Numbers(), std::vector<int>{Msg::SwitchesInactive});
    EXPECT_EQ(rig.Panel->LastOutcome, ManualOutcome::Refused);
    EXPECT_EQ(rig.Shown().Home, HomeOption::Cancel);
    EXPECT_FALSE(rig.Panel->HomingRunning);
    EXPECT_TRUE(rig.Shown().HomeYEnabled);
    EXPECT_TRUE(rig.Shown().GoEnabled);
    EXPECT_FALSE(rig.Person.HomingCancelled);
    // The refusal comes before any motion: no move record has been sent.
    EXPECT_TRUE(rig.RecordsSent().empty());
}

TEST(ManualReturn, HomesAndComesToRestAtTheCutSpeed) {
    ManualRig rig;
    rig.Panel->QuitClicked();
    rig.Machine->SetWirePosition(rig.StepsX(150), rig.StepsY(50));
    // The log is emptied after the setup, so its records come from the return alone.
    rig.Machine->ClearPacketLog();
    rig.Panel->ReturnToOrigin();
    EXPECT_EQ(rig.Person.Numbers(), (std::vector<int>{Msg::ReturnQuestion, Msg::AtRest}));
    EXPECT_EQ(rig.Person.Messages[0].Buttons, MessageButtons::YesNo);
    EXPECT_EQ(rig.Person.Messages[0].Icon, MessageIcon::None);
    EXPECT_EQ(rig.Person.Messages[1].Icon, MessageIcon::Information);
    const int64_t top = rig.StepsY(rig.M().Type.TravelY);
    EXPECT_EQ(rig.Machine->Position(), (std::array<int64_t, 4>{0, top, 0, top}));
    // Taken as a copy, since RecordsSent returns a temporary list. The last record is the offset
    // move, which follows the homing; its 3200 counts are 1600 micro-steps.
    const MoveRecord offset = rig.RecordsSent().back();
    EXPECT_EQ(offset.Counts[0], 3200);
    EXPECT_EQ(offset.Ticks, 17678);  // 1 mm left and 1 mm down: 1.414 mm at 4 mm/s
    EXPECT_EQ(rig.Shown().WarningText, "label 14");
    EXPECT_FALSE(rig.Shown().Shown);
    // The return ends at the origin, and the rest flag is nevertheless left false; parking is what
    // sets it.
    EXPECT_FALSE(rig.App.WireAtRest);
}

TEST(ManualReturn, NoMovesNothing) {
    ManualRig rig;
    rig.Panel->QuitClicked();
    rig.Machine->SetWirePosition(rig.StepsX(150), rig.StepsY(50));
    rig.Machine->ClearPacketLog();
    // The one question is answered No; the procedure must then end as Declined before the homing
    // begins.
    rig.Person.OnMessage = [](test::ScriptedOperator&, const MessageRequest&) { return MessageAnswer::No; };
    rig.Panel->ReturnToOrigin();
    EXPECT_EQ(rig.Person.Numbers(), std::vector<int>{Msg::ReturnQuestion});
    EXPECT_EQ(rig.Panel->LastOutcome, ManualOutcome::Declined);
    EXPECT_TRUE(rig.RecordsSent().empty());
    EXPECT_FALSE(rig.Shown().Shown);
}

TEST(ManualParking, DropsByTheOffsetThenGoes150MmRight) {
    ManualRig rig;
    rig.Panel->QuitClicked();
    // Cleared so that the check after Park proves the parking sets it.
    rig.App.WireAtRest = false;
    rig.Machine->SetWirePosition(rig.StepsX(150), rig.StepsY(50));
    rig.Machine->ClearPacketLog();
    rig.Panel->Park();
    EXPECT_EQ(rig.Person.Numbers(), (std::vector<int>{Msg::ParkingQuestion, Msg::Parked}));
    EXPECT_TRUE(rig.App.WireAtRest);
    // Kept in a named list because the two references below point into it. The homing's own
    // records come first, so the drop and the move to the right are read from the end.
    const std::vector<MoveRecord> records = rig.RecordsSent();
    ASSERT_GE(records.size(), 2u);
    const MoveRecord& drop = records[records.size() - 2];
    const MoveRecord& right = records.back();
    // The drop moves just the Y channels by their offset: 1600 micro-steps are 3200 counts. X gets
    // no offset move here, unlike in the return.
    EXPECT_EQ(drop.Counts, (std::array<int64_t, 5>{0, 3200, 0, 3200, 0}));
    EXPECT_EQ(drop.Flags & 15, 5);
    EXPECT_EQ(drop.Ticks, 6250);  // 1 mm at 8 mm/s
    // 150 mm are 240000 micro-steps, or 480000 counts, on both X channels.
    EXPECT_EQ(right.Counts, (std::array<int64_t, 5>{480000, 0, 480000, 0, 0}));
    EXPECT_EQ(right.Flags & 15, 15);
    EXPECT_EQ(right.Ticks, 937500);  // 150 mm at 8 mm/s
    const int64_t top = rig.StepsY(rig.M().Type.TravelY);
    // Homing leaves X at the home offset left of the origin.
    EXPECT_EQ(rig.Machine->Position(), (std::array<int64_t, 4>{240000 - 1600, top, 240000 - 1600, top}));
    EXPECT_EQ(rig.Shown().WarningText, "label 17");
}

TEST(ManualParking, ForTheCloseSequenceAsksNothingAndClearsTheFlagWhateverHappens) {
    {
        ManualRig rig;
        rig.Panel->QuitClicked();
        rig.App.QuitAfterParking = true;
        rig.Panel->Park();
        EXPECT_EQ(rig.Person.Numbers(), std::vector<int>{Msg::Parked});
        // The flag belongs to a single parking; left set, it would make the next one skip its
        // question as well.
        EXPECT_FALSE(rig.App.QuitAfterParking);
        EXPECT_TRUE(rig.App.WireAtRest);
    }
    {
        ManualRig rig;
        rig.Panel->QuitClicked();
        rig.App.QuitAfterParking = true;
        // The second case makes the parking fail before it moves. The flag must fall on this path
        // too.
        rig.Machine->SetSwitchesActive(false);
        rig.Panel->Park();
        EXPECT_EQ(rig.Person.Numbers(), std::vector<int>{Msg::SwitchesInactive});
        EXPECT_FALSE(rig.App.QuitAfterParking);
    }
}

TEST(ManualParking, QuitDuringTheMovesStopsWithMessage25) {
    // 20 is used as a pump count, while 3000 merely selects the second case.
    for (int pump : {20, 3000}) {  // during the homing, during the move to the right
        SCOPED_TRACE(pump);
        ManualRig rig;
        rig.Panel->QuitClicked();
        rig.App.WireAtRest = true;
        rig.Machine->SetWirePosition(rig.StepsX(10), rig.StepsY(250));
        int pumps = 0;
        bool homed = false;
        rig.Person.OnPump = [&](test::ScriptedOperator&, int) {
            if (rig.Shown().WarningText == "label 16") homed = true;
            // In the first case the 20th pump quits during the homing. In the second the counting
            // starts once "label 16" is shown and quits 500 pumps later, about 0.5 s into moves
            // that take nearly 19 s at 8 mm/s.
            if ((pump < 1000 || homed) && ++pumps == (pump < 1000 ? pump : 500)) rig.Panel->QuitClicked();
        };
        rig.Panel->Park();
        EXPECT_EQ(rig.Person.Numbers(), (std::vector<int>{Msg::ParkingQuestion, Msg::Cancelled}));
        EXPECT_EQ(rig.Panel->LastOutcome, pump < 1000 ? ManualOutcome::HomingFailed : ManualOutcome::Stopped);
        // Set to true before the start: a parking broken off must withdraw the flag, as the wire
        // has left its place.
        EXPECT_FALSE(rig.App.WireAtRest);
        EXPECT_FALSE(rig.Person.StopRequested);
        EXPECT_FALSE(rig.Shown().Shown);
        // Quit has to stop the machine itself and not just the program's waiting.
        EXPECT_FALSE(rig.Machine->Running());
    }
}

TEST(ManualPanel, QuitEndsTheJogAndTheHeatAndClosesThePanel) {
    ManualRig rig;
    rig.Machine->SetWirePosition(rig.StepsX(100), rig.StepsY(100));
    rig.Panel->HeatClicked(0);
    rig.Panel->ArrowClicked(4);
    rig.Person.OnPump = [&](test::ScriptedOperator&, int pump) {
        // Quitting from inside the running jog has to unwind everything at once: the motion, the
        // heat, its warm-up and the panel. Afterwards the arrow is back at 6.
        if (pump == 100) rig.Panel->QuitClicked();
    };
    rig.Panel->GoClicked(0);
    EXPECT_TRUE(rig.Person.Messages.empty());
    EXPECT_FALSE(rig.Machine->HeatOn());
    EXPECT_FALSE(rig.Machine->Running());
    EXPECT_EQ(rig.Shown().Arrow, 6);
    EXPECT_FALSE(rig.Shown().GoSelected);
    EXPECT_FALSE(rig.Shown().HeatOnSelected);
    EXPECT_FALSE(rig.Shown().ControlFramesShown);
    EXPECT_FALSE(rig.Shown().Shown);
    EXPECT_FALSE(rig.Shown().ControlFramesShown);
    // No stop request may remain, or the next procedure would end at its start.
    EXPECT_FALSE(rig.Person.StopRequested);
}

TEST(ManualPanel, OpeningNeedsTheMachineAndClosedSwitches) {
    ManualRig rig;
    rig.Panel->QuitClicked();
    rig.Machine->SetSwitchFault(SwitchId::LimitX, SwitchFault::StuckOpen);
    EXPECT_FALSE(rig.Panel->OpenManualControl());
    EXPECT_EQ(rig.Person.Numbers(), std::vector<int>{Msg::LimitSwitchOpen});
    EXPECT_FALSE(rig.Shown().Shown);
    // The switch fault is still set, but with the link gone the refusal takes the form of the
    // cutting-disabled notice.
    rig.Machine->Unplug();
    EXPECT_FALSE(rig.Panel->OpenManualControl());
    EXPECT_EQ(rig.Person.CuttingDisabledShown, 1);
}

// The wire's position the panels show comes from the moves sent and the
// machine's replies: at every poll of a jog, a homing, a return and a parking
// it stands where the simulated machine has the wire, and the panels are
// published as it moves. Nothing moved yet, there is no marker.
TEST(WirePosition, FollowsTheMachineThroughEveryManualProcedure) {
    const struct {
        const char* name;
        std::function<void(ManualControl&)> run;
        int stopAtPump;  // the jog's STOP; 0 for a procedure that ends by itself
    } cases[] = {
        {"jog down and right", [](ManualControl& c) { c.ArrowClicked(7); c.GoClicked(0); }, 400},
        {"homing of X", [](ManualControl& c) { c.HomeClicked(HomeOption::X); }, 0},
        {"homing of Y", [](ManualControl& c) { c.HomeClicked(HomeOption::Y); }, 0},
        {"return to the origin", [](ManualControl& c) { c.ReturnToOrigin(); }, 0},
        {"parking", [](ManualControl& c) { c.Park(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualRig rig;
        const MachineType& type = rig.M().Type;
        const WireState& wire = rig.M().Panels.Wire;
        // Before the first move the panel has no position to show, although the simulated machine
        // has one.
        EXPECT_FALSE(wire.Known);
        int published = 0;
        rig.M().Panels.Published = [&] { ++published; };
        double farthest = 0.0;
        int compared = 0;
        auto compare = [&] {
            // Polls before the position is known are passed over; the count below makes sure that
            // enough real comparisons were made.
            if (!wire.Known) return;
            const auto at = rig.Machine->Position();
            EXPECT_NEAR(wire.X, type.StepsToMm(1, at[0]), 0.2);
            EXPECT_NEAR(wire.Y, type.StepsToMm(2, at[1]), 0.2);
            // Distance from the rest position at X 0 and the top of the travel, where the rig
            // starts. The homings start there too, so it is their excursion to the switches that
            // has to show.
            farthest = std::max(farthest, std::hypot(wire.X, wire.Y - type.TravelY));
            ++compared;
        };
        rig.Person.OnPump = [&](test::ScriptedOperator&, int pump) {
            compare();
            // Pumps are numbered from 1, so a value of 0 presses nothing and the procedure runs to
            // its own end.
            if (pump == c.stopAtPump) rig.Panel->GoClicked(1);
        };
        c.run(*rig.Panel);
        rig.Person.OnPump = nullptr;
        // One more reply brings the shown position up to date with the end of the motion before
        // the last comparison.
        SendShortCommand(rig.M(), CmdInformation, 0, 0);
        compare();
        EXPECT_TRUE(wire.Known);
        EXPECT_GT(compared, 10);
        EXPECT_GT(farthest, 1.0);  // the wire went somewhere, and the marker with it
        EXPECT_GT(published, 2);
    }
}

} // namespace
} // namespace plz

namespace plz {
namespace {

// A try on the simulated machine can leave it anywhere: out of its travel
// with a switch open, every procedure then refused. Restarting it from the
// panel brings it back at rest, cold, and the next procedure runs again. A
// real machine offers no such button.
TEST(ManualSimulation, ARestartedSimulatorGetsOutOfAnyState) {
    ManualRig rig;
    rig.Panel->ShowMachine();
    EXPECT_FALSE(rig.Shown().ResetSimulationShown);  // a real interpolator
    // ShowMachine has to be called again after the change, as it is what carries the setting to
    // the panel.
    rig.M().Simulated = true;
    rig.Panel->ShowMachine();
    ASSERT_TRUE(rig.Shown().ResetSimulationShown);

    // 50 mm to the left of the origin is far past the home switch, which stands about 1 mm outside
    // the travel.
    rig.Machine->SetWirePosition(-rig.StepsX(50), rig.StepsY(100));  // beyond the home switch
    rig.Panel->HeatClicked(0);
    // Emptied here so that the message found next can come from the refused homing alone.
    rig.Person.Messages.clear();
    rig.Panel->HomeClicked(HomeOption::Y);
    EXPECT_FALSE(rig.Person.Messages.empty());  // refused: a switch is open
    EXPECT_NE(rig.Panel->LastOutcome, ManualOutcome::Done);

    rig.Panel->ResetSimulation();
    EXPECT_EQ(rig.Panel->LastOutcome, ManualOutcome::Done);
    EXPECT_FALSE(rig.Machine->HeatOn());
    EXPECT_FALSE(rig.Shown().HeatOnSelected);
    // The restarted wire stands at the rest position, X at 0 and Y at the top of its travel, so
    // the rest flag can be set without a homing.
    EXPECT_EQ(rig.Machine->Position()[0], 0);
    EXPECT_EQ(rig.Machine->Position()[1], rig.StepsY(rig.M().Type.TravelY));
    EXPECT_TRUE(rig.App.WireAtRest);

    rig.Person.Messages.clear();
    rig.Panel->HomeClicked(HomeOption::Y);
    EXPECT_EQ(rig.Panel->LastOutcome, ManualOutcome::Done);
    // The restarted machine is configured again first, and says so.
    EXPECT_EQ(rig.Person.Numbers(), std::vector<int>{Msg::Initialising});
}

} // namespace
} // namespace plz
