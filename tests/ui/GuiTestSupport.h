#pragma once
// GUI tests: a main window in a temporary program folder, on the simulated
// machine with a virtual clock, whose message boxes are answered by a script.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>

#include "TestSupport.h"
#include "machine/sim/Clock.h"
#include "machine/sim/SimulatedInterpolator.h"
#include "ui/MainWindow.h"
#include "ui/QtOperator.h"

namespace plz::test {

// Answers message boxes from a queue (Yes when it is empty, Discard for the
// question of unsaved changes, so that no file dialog waits) and keeps a list
// of what was shown.
class ScriptedOperator : public ui::QtOperator {
public:

    MessageAnswer Show(const MessageRequest& box) override {
        Shown.push_back(box);
        if (OnShow) OnShow(box);
        if (Answers.empty()) return DefaultAnswer(box);
        const MessageAnswer answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    void ShowCuttingDisabled() override { ++CuttingDisabledShown; }

    std::vector<int> Numbers() const {
        std::vector<int> out;
        for (const MessageRequest& box : Shown) out.push_back(box.Number);
        return out;
    }

    std::deque<MessageAnswer> Answers;
    std::vector<MessageRequest> Shown;
    // Runs while the box is open, as a real box runs the window's events.
    std::function<void(const MessageRequest&)> OnShow;
    int CuttingDisabledShown = 0;
};

// The scripted person, who can also press buttons while a procedure polls the
// machine (the virtual clock moves on with every exchange).
class PumpingOperator : public ScriptedOperator {
public:
    std::function<void(int pump)> OnPump;
    int Pumps = 0;
    void Pump() override {
        ++Pumps;
        // A copy: the callback may clear OnPump while it runs.
        if (auto callback = OnPump) callback(Pumps);
        QtOperator::Pump();
    }
};

// The main window started on a simulated machine with a virtual clock and a
// person who can press buttons while a procedure polls.
struct SimulatedMachineGui {
    ProgramFolder folder;
    VirtualClock clock;
    PumpingOperator person;
    std::unique_ptr<ui::MainWindow> window;

    explicit SimulatedMachineGui(const std::string& machine = "Plenzor_v1.2");
    SimulatedInterpolator& Sim() { return *window->Simulator(); }
    MachineContext& M() { return window->Machine(); }
    template <class T = QWidget>
    T* Find(const QString& name) const {
        T* found = window->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    void Click(const QString& name) { Find<QAbstractButton>(name)->click(); }
    bool Hidden(const QString& name) { return Find(name)->isHidden(); }
    bool Checked(const QString& name) { return Find<QAbstractButton>(name)->isChecked(); }
};

struct GuiFixture {
    explicit GuiFixture(LinkKind kind = LinkKind::Simulation, std::string machine = "Plenzor_v1.2");
    ~GuiFixture();

    // Creates the window (the settings file may be prepared before).
    ui::MainWindow& Open();
    template <class T>
    T* Find(const QString& name) const {
        return window->findChild<T*>(name);
    }

    ProgramFolder folder;
    VirtualClock clock;
    ScriptedOperator person;
    LinkKind kind;
    std::string machine;
    std::unique_ptr<ui::MainWindow> window;
    bool started = false;
};

} // namespace plz::test
