#include "GuiTestSupport.h"

namespace plz::test {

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
