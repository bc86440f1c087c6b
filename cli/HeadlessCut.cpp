#include "HeadlessCut.h"

#include "cutting/WireOffset.h"

namespace plz {

MessageAnswer HeadlessOperator::Show(const MessageRequest& box) {
    Messages.push_back(box.Number);
    if (box.Number == 0) Texts.push_back(box.Text);
    return box.Buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
}

int OffsetButtonFor(float d, std::string_view mode) {
    if (mode == "Expert") {
        for (int k = 0; k <= ExpertOffsetLast; ++k)
            if (ExpertOffsetOf(k) == d) return k;
        return -1;
    }
    for (int k = NormalOffsetFirst; k <= NormalOffsetLast; ++k)
        if (NormalOffsetOf(k) == d) return k;
    return -1;
}

HeadlessCut::HeadlessCut(const CutSettings& settings, LabelText labels) : settings_(settings) {
    App.MachineTypeName = settings.Machine;
    App.OperatingMode = settings.Mode;
    valid_ = LoadMachineType(settings.Machine, Type);
    Machine = std::make_unique<SimulatedInterpolator>(Clock, Type);
    Context = std::make_unique<MachineContext>(App, *Machine, Clock, Person);
    if (valid_) Context->LoadMachineType();
    App.CutHeat = settings.Heat;
    App.CutSpeed = settings.Speed;
    App.CurrentMaterialName = settings.Material;
    Session = std::make_unique<CutSession>(*Context, std::move(labels));
    Context->ChooseGcodeMachine(settings.Gcode);
}

bool HeadlessCut::Plan(const Project& project) {
    App.CurrentProject = project;
    if (settings_.Entry) App.CurrentProject.EntryType = *settings_.Entry;
    if (settings_.Exit) App.CurrentProject.ExitType = *settings_.Exit;
    Session->SelectTab(1);
    Session->Decouper();
    if (!Session->ValidationPanelVisible) return false;
    if (settings_.Offset != 0.0f) {
        const int button = OffsetButtonFor(settings_.Offset, settings_.Mode);
        if (button < 0) return false;
        Session->OffsetClicked(settings_.Mode == "Expert", button);
    }
    return !Session->Cut.Wire.Points.empty() && Session->MotionSeconds >= 0.0f;
}

} // namespace plz
