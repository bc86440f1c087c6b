/*
 * Starts a main window on a virtual clock with a scripted person. SimulatedMachineGui does so in
 * its constructor, on the simulated link, while GuiFixture waits for Open, so that a test can
 * write the settings file first.
 */
#include "GuiTestSupport.h"

namespace plz::test {

SimulatedMachineGui::SimulatedMachineGui(const std::string& machine) {
    ui::MainWindowOptions options;
    options.ProgramFolder = folder.Path();
    options.Person = &person;
    options.Time = &clock;
    options.ChooseMachine = [machine](QWidget*) { return ui::WelcomeChoice{machine, LinkKind::Simulation}; };
    window = std::make_unique<ui::MainWindow>(std::move(options));
    EXPECT_TRUE(window->Startup());
    // Start-up messages are dropped, so a test finds only those that its own steps cause.
    person.Shown.clear();
}

GuiFixture::GuiFixture(LinkKind linkKind, std::string machineName) : kind(linkKind), machine(std::move(machineName)) {}

GuiFixture::~GuiFixture() = default;

ui::MainWindow& GuiFixture::Open() {
    ui::MainWindowOptions options;
    options.ProgramFolder = folder.Path();
    options.Person = &person;
    options.Time = &clock;
    options.ChooseMachine = [this](QWidget*) { return ui::WelcomeChoice{machine, kind}; };
    window = std::make_unique<ui::MainWindow>(std::move(options));
    started = window->Startup();
    return *window;
}

} // namespace plz::test
