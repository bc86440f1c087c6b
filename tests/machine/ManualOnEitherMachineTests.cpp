// What the manual panel does whatever the machine behind it: the same cases
// on the interpolator's simulator and on a simulated GRBL controller.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "SimulatedMachine.h"
#include "core/Labels.h"
#include "core/Messages.h"
#include "panels/ManualControl.h"
#include "machine/sim/GrblSimulator.h"

namespace plz {
namespace {

enum class Kind { Interpolator, Grbl };

GcodeMachine Workshop(bool homes) {
    GcodeMachine machine;
    machine.Name = "Atelier";
    machine.Port = "/dev/ttyGRBL";
    machine.Homes = homes;
    return machine;
}

struct EitherRig {
    test::SimRig rig;
    GrblSimulator sim;
    std::unique_ptr<ManualControl> panel;

    explicit EitherRig(Kind kind) : sim(rig.Clock, GrblSimulator::Setup{2, 600, 300, true, 1200, 2}) {
        rig.Clock.SetLinkTime(0.005);
        GrblConnection& grbl = rig.M().Grbl;
        grbl.Time = &rig.Clock;
        grbl.OpenPort = [this](const std::string&, int) { return std::make_unique<SimulatedGrblPort>(sim); };
        if (kind == Kind::Grbl) {
            rig.Machine->Unplug();
            rig.M().ChooseGcodeMachine(Workshop(true));
        }
        rig.App.CutHeat = 40.0f;
        rig.App.CutSpeed = 4.0f;
        rig.Machine->SetWirePosition(rig.M().Type.MmToSteps(1, 120), rig.M().Type.MmToSteps(2, 80));
        panel = std::make_unique<ManualControl>(rig.M(), [](int n) { return "label " + std::to_string(n); });
        EXPECT_TRUE(panel->OpenManualControl());
        // The controller starts locked until it has homed.
        if (kind == Kind::Grbl) panel->HomeClicked(HomeOption::Y);
        rig.Person.Messages.clear();
    }
    const ManualPanelState& Shown() const { return rig.Context->Panels.Manual; }
    bool MachineHot() { return rig.M().ChosenGcodeMachine() ? sim.SpindleOn : rig.Machine->HeatOn(); }
};

class ManualOnEitherMachine : public ::testing::TestWithParam<Kind> {};

// A warm-up that ends while a homing runs leaves GO greyed until the homing
// ends too.
TEST_P(ManualOnEitherMachine, GoWaitsForTheWarmUpAndTheHoming) {
    EitherRig r(GetParam());
    r.panel->HeatClicked(0);
    ASSERT_TRUE(r.Shown().WarmUpTimerRunning);
    bool checked = false;
    r.rig.Person.OnPump = [&](test::ScriptedOperator& person, int pump) {
        if (pump < 5) return;
        person.OnPump = nullptr;
        for (int s = 0; s <= r.Shown().WarmUpMaximum; ++s) r.panel->WarmUpTick();
        EXPECT_FALSE(r.Shown().WarmUpTimerRunning);
        EXPECT_EQ(r.Shown().WarningText, "label " + std::to_string(Lbl::WireHot));
        EXPECT_TRUE(r.panel->HomingRunning);
        EXPECT_FALSE(r.Shown().GoEnabled);
        checked = true;
    };
    r.panel->HomeClicked(HomeOption::X);
    EXPECT_TRUE(checked);
    EXPECT_EQ(r.panel->LastOutcome, ManualOutcome::Done);
    EXPECT_TRUE(r.Shown().GoEnabled);
    EXPECT_TRUE(r.MachineHot());
    EXPECT_TRUE(r.Shown().HeatOnSelected);
    EXPECT_TRUE(r.rig.Person.Messages.empty());
}

// Heat switched on during a homing cancels the homing; afterwards the ON/OFF
// pair shows the heat the machine holds (the interpolator keeps it; a GRBL
// controller reset in its homing is locked and cold).
TEST_P(ManualOnEitherMachine, HeatOnDuringAHomingCancelsItAndThePairShowsTheMachinesHeat) {
    EitherRig r(GetParam());
    r.rig.Person.OnPump = [&](test::ScriptedOperator& person, int pump) {
        if (pump < 20) return;
        person.OnPump = nullptr;
        r.panel->HeatClicked(0);
    };
    r.panel->HomeClicked(HomeOption::X);
    EXPECT_EQ(r.panel->LastOutcome, ManualOutcome::Stopped);
    EXPECT_FALSE(r.panel->HomingRunning);
    EXPECT_FALSE(r.rig.Person.HomingCancelled);
    EXPECT_EQ(r.Shown().Home, HomeOption::Cancel);
    EXPECT_EQ(r.Shown().HeatOnSelected, r.MachineHot());
    EXPECT_EQ(r.Shown().OffInFront, r.MachineHot());
    EXPECT_EQ(r.rig.M().Panels.Wire.Hot, r.MachineHot());
    if (GetParam() == Kind::Interpolator) {
        EXPECT_TRUE(r.MachineHot());
    }
}

// One tower alone is offered where the machine drives the towers apart:
// always on the interpolator's four channels, not on a two-axis controller,
// whose panel keeps both.
TEST_P(ManualOnEitherMachine, OneTowerIsOfferedOnlyWhereTheTowersMoveApart) {
    EitherRig r(GetParam());
    const bool apart = GetParam() == Kind::Interpolator;
    EXPECT_EQ(r.Shown().TowersApartEnabled, apart);
    r.panel->TowersChosen(JogTowers::Right);
    EXPECT_EQ(r.Shown().Towers, apart ? JogTowers::Right : JogTowers::Both);
    // Asked all the same, a two-axis controller refuses before it moves.
    if (!apart) {
        EXPECT_EQ(r.rig.M().Machine().Jog(1, 0, 4.0f, JogTowers::Right).End, MachineEnd::Refused);
        EXPECT_TRUE(r.sim.LinesReceived.empty() ||
                    r.sim.LinesReceived.back().rfind("$J=", 0) != 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, ManualOnEitherMachine, ::testing::Values(Kind::Interpolator, Kind::Grbl),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param == Kind::Interpolator ? "Interpolator" : "Grbl");
                         });

// What the panel offers follows the machine chosen, back and forth: a
// machine without homing or a parking place greys them and says why.
TEST(ManualMachineChoice, ThePanelOffersWhatTheChosenMachineCan) {
    const struct {
        const char* name;
        std::optional<GcodeMachine> machine;
        bool homing;
        int homingTip;
        bool park;
        int parkTip;
    } cases[] = {
        {"interpolator", std::nullopt, true, 0, true, 0},
        {"GRBL without homing", Workshop(false), false, Lbl::HomingNotEnabled, false, Lbl::NoParkingPlace},
        {"GRBL with homing", Workshop(true), true, Lbl::HomesAxesTogether, false, Lbl::NoParkingPlace},
        {"interpolator again", std::nullopt, true, 0, true, 0},
    };
    EitherRig r(Kind::Interpolator);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        r.rig.M().ChooseGcodeMachine(c.machine);
        int published = 0;
        r.rig.M().Panels.Published = [&] { ++published; };
        r.panel->ShowMachine();
        EXPECT_GE(published, 1);
        EXPECT_EQ(r.Shown().HomeXEnabled, c.homing);
        EXPECT_EQ(r.Shown().HomeYEnabled, c.homing);
        EXPECT_EQ(r.Shown().HomingTip, c.homingTip);
        EXPECT_EQ(r.Shown().ParkEnabled, c.park);
        EXPECT_EQ(r.Shown().ParkTip, c.parkTip);
    }
}

} // namespace
} // namespace plz
