// An interpolator that answers nonsense: failed exchanges, replies of all
// ones or all zeros, states that never come. Each procedure ends with its own
// message and leaves the machine marked as the replies warrant.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

#include "SimulatedMachine.h"
#include "core/Messages.h"
#include "machine/interpolator/Initialisation.h"
#include "machine/interpolator/Moves.h"

namespace plz {
namespace {

// Answers every exchange with the same status and reply bytes.
class ConstantLink : public InterpolatorLink {
public:
    ConstantLink(Clock& clock, int32_t status, uint8_t fill) : clock_(clock), status_(status), fill_(fill) {}
    // The version and connection queries answer the same whatever status a case asks for, so a
    // procedure meets trouble only through Send.
    std::optional<int32_t> DllVersion() override { return 16; }
    int32_t IsConnected() override { return 1; }
    int32_t Send(CommandBuffer& buffer) override {
        clock_.OnExchange();
        ++Exchanges;
        // Bytes 0 and 1 keep what the caller wrote; the fill starts at byte 2. On any other status
        // the buffer comes back untouched, still holding the caller's own request.
        if (status_ == LinkDone) std::fill(buffer.begin() + 2, buffer.end(), fill_);
        return status_;
    }
    int Exchanges = 0;

private:
    Clock& clock_;
    int32_t status_;
    uint8_t fill_;
};

// Members are initialised in the order they are declared: Clock has to come before Link, which
// takes it, and M last, since it is built from the four others.
struct Rig {
    AppState App;
    VirtualClock Clock{0.01};
    ConstantLink Link;
    test::ScriptedOperator Person;
    MachineContext M{App, Link, Clock, Person};
    Rig(int32_t status, uint8_t fill) : Link(Clock, status, fill) {
        M.LoadMachineType();
        // Starts out ready, so a false flag after a run shows that the procedure cleared it.
        App.InterpolatorReady = true;
    }
    bool Shown(int number) const {
        const auto numbers = Person.Numbers();
        return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
    }
};

TEST(BadInputReplies, EveryProcedureEndsWithItsMessage) {
    struct Case {
        const char* Name;
        int32_t Status;
        uint8_t Fill;
        std::function<bool(Rig&)> Run;  // true when the procedure ended as it should
        int Message;
        bool ReadyAfter;
    };
    // The cases ending in LinkLost or HeatNotSwitchedOff expect the ready flag cleared; the others
    // keep it. The switch test keeps it even on a failing link, where it reports inactive switches
    // just as it does for replies of all zeros.
    const std::vector<Case> cases = {
        {"a move on a link that always fails", LinkSendFailed, 0,
         [](Rig& r) { return MouvementUnique(r.M, 1000, 0, 0, 0, 4.0f) == MoveOutcome::LinkLost; },
         Msg::LinkLost, false},
        {"a move whose replies are all ones", LinkDone, 0xFF,
         [](Rig& r) { return MouvementUnique(r.M, 1000, 0, 0, 0, 4.0f) == MoveOutcome::Ended; }, 0, true},
        {"the switch test on replies of all zeros", LinkDone, 0x00, [](Rig& r) { return SwitchCheck(r.M) == -1; },
         Msg::SwitchesInactive, true},
        {"the switch test on replies of all ones", LinkDone, 0xFF, [](Rig& r) { return SwitchCheck(r.M) == -2; },
         Msg::LimitSwitchOpen, true},
        {"the switch test on a failing link", -203, 0, [](Rig& r) { return SwitchCheck(r.M) == -1; },
         Msg::SwitchesInactive, true},
        {"heat that is never confirmed", LinkDone, 0x07,
         [](Rig& r) { return !SendPowerUntilConfirmed(r.M, true, 100, true); }, Msg::HeatNotSwitchedOff, false},
        {"a stop that is never confirmed", LinkDone, 0x00, [](Rig& r) { return !SendStopUntilConfirmed(r.M); },
         Msg::LinkLost, false},
        {"homing on replies of all ones", LinkDone, 0xFF,
         [](Rig& r) { return HomeAxes(r.M, "XetY", 4.0f) == HomeAborted; }, Msg::Cancelled, true},
        {"homing on a failing link", LinkSendFailed, 0,
         [](Rig& r) { return HomeAxes(r.M, "XetY", 4.0f) == HomeLinkLost; }, Msg::LinkLost, false},
    };
    for (const Case& c : cases) {
        // A new rig for each case, so neither the ready flag nor the exchange count carries over.
        Rig rig(c.Status, c.Fill);
        EXPECT_TRUE(c.Run(rig)) << c.Name;
        // A Message of 0 skips this check; it does not require that nothing was shown.
        if (c.Message > 0) {
            EXPECT_TRUE(rig.Shown(c.Message)) << c.Name;
        }
        EXPECT_EQ(rig.App.InterpolatorReady, c.ReadyAfter) << c.Name;
        // Bounds how long a procedure keeps asking before it gives up.
        EXPECT_LT(rig.Link.Exchanges, 100000) << c.Name;
    }
}

TEST(BadInputReplies, DetectionOnAFailingLinkShowsTheLinkError) {
    Rig rig(-203, 0);
    // Undoes the rig's ready state, so that the last check proves a failed detection does not set
    // it.
    rig.App.InterpolatorReady = false;
    EXPECT_EQ(DetectInterpolator(rig.M), StartupLink::InitFailed);
    // Stops the test here when nothing was shown, because back() on an empty list is undefined.
    ASSERT_FALSE(rig.Person.Messages.empty());
    EXPECT_EQ(rig.Person.Messages.back().Number, Msg::InitialisationFailed);
    EXPECT_EQ(rig.Person.Messages.back().Prefix, LinkErrorText(-203));
    EXPECT_FALSE(rig.App.InterpolatorReady);
}

} // namespace
} // namespace plz
