#pragma once
// A scripted person at the machine and a simulated machine wired into a
// machine context, for the tests of the machine procedures and of what runs
// them (start and close, the cut session).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Project.h"
#include "machine/MachineContext.h"
#include "machine/Operator.h"
#include "machine/interpolator/Initialisation.h"
#include "machine/sim/Clock.h"
#include "machine/sim/SimulatedInterpolator.h"
#include "TestSupport.h"

namespace plz::test {

class ScriptedOperator : public Operator {
public:
    std::vector<MessageRequest> Messages;
    int CuttingDisabledShown = 0;
    int Pumps = 0;
    // Runs at every pump with the pump count (1-based).
    std::function<void(ScriptedOperator&, int)> OnPump;
    // Answers a message; Ok/Yes when not set.
    std::function<MessageAnswer(ScriptedOperator&, const MessageRequest&)> OnMessage;

    MessageAnswer Show(const MessageRequest& box) override {
        Messages.push_back(box);
        if (OnMessage) return OnMessage(*this, box);
        return DefaultAnswer(box);
    }
    void ShowCuttingDisabled() override { ++CuttingDisabledShown; }
    void Pump() override {
        ++Pumps;
        // A copy: the callback may clear OnPump while it runs.
        if (auto callback = OnPump) callback(*this, Pumps);
    }

    std::vector<int> Numbers() const {
        std::vector<int> numbers;
        for (const auto& m : Messages) numbers.push_back(m.Number);
        return numbers;
    }
};

// One machine context on a simulated machine of a model, initialised or not.
struct SimRig {
    AppState App;
    VirtualClock Clock;
    MachineType Type;
    std::unique_ptr<SimulatedInterpolator> Machine;
    ScriptedOperator Person;
    std::unique_ptr<MachineContext> Context;

    explicit SimRig(const std::string& model = "Plenzor_v1.2", bool initialise = true) {
        App.MachineTypeName = model;
        LoadMachineType(model, Type);
        Machine = std::make_unique<SimulatedInterpolator>(Clock, Type);
        Context = std::make_unique<MachineContext>(App, *Machine, Clock, Person);
        Context->LoadMachineType();
        if (initialise) Initialise();
    }
    void Initialise() {
        if (InitialiseInterpolator(*Context) == LinkDone) App.InterpolatorReady = true;
    }
    MachineContext& M() { return *Context; }
    SimulatedInterpolator& Sim() { return *Machine; }
};

} // namespace plz::test
