/*
 * Plans and runs a cut without a window. Building a HeadlessCut joins a simulated interpolator, a
 * machine context and a cut session to an operator that answers by itself. Plan then works on a
 * copy of the project, records the messages and gives the plan to the session, which Run launches.
 * Plan therefore comes before Run, and Valid() is to be checked before either.
 */
#include "HeadlessCut.h"

#include "cutting/WireOffset.h"
#include "machine/grbl/SerialPort.h"

namespace plz {

// Each 0 in Messages has its text at the same turn in Texts, so the two can be read back in step.
// A box whose buttons are not just Ok is answered Yes.
MessageAnswer HeadlessOperator::Show(const MessageRequest& box) {
    Messages.push_back(box.Number);
    if (box.Number == 0) Texts.push_back(box.Text);
    if (!box.Suffix.empty()) Details.push_back(box.Suffix);
    return box.Buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
}

// Floats are compared exactly, so a value between two buttons gives -1. A mode other than Expert
// is searched as Normal.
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
    Context->TowerDistance = settings.TowerDistance;
    App.CutHeat = settings.Heat;
    App.CutSpeed = settings.Speed;
    App.CurrentMaterialName = settings.Material;
    // Copied before the session is built, because labels is moved into it below.
    Context->Labels = labels;
    Person.Gate = &Context->Gate;
    Session = std::make_unique<CutSession>(*Context, std::move(labels));
    Context->Simulated = true;
    // A G-code machine is reached through its serial port, in real time: a
    // read that finds nothing waits a little instead of spinning. The
    // simulated one keeps the virtual clock, as every simulated run here does.
    const bool simulatedBoard = settings.Gcode && settings.Gcode->Port == SimulatedGrblPortName;
    // The board is built at the first opening and kept, so a port opened again finds the same
    // board. The lambda holds this, so the object has to stay in place while Context can open
    // ports.
    Context->Grbl.OpenPort = [this](const std::string& port, int baud) -> std::unique_ptr<SerialPort> {
        if (port == SimulatedGrblPortName && settings_.Gcode) {
            if (!GrblBoard) GrblBoard = std::make_unique<GrblSimulator>(Clock, GrblSimulatorSetupFor(*settings_.Gcode));
            return std::make_unique<SimulatedGrblPort>(*GrblBoard);
        }
        return std::make_unique<FdSerialPort>(port, baud, 5);
    };
    Context->Grbl.Time = simulatedBoard ? static_cast<plz::Clock*>(&Clock) : static_cast<plz::Clock*>(&Wall);
    Context->ChooseGcodeMachine(settings.Gcode);
}

bool HeadlessCut::Plan(const Project& project) {
    App.CurrentProject = project;
    if (settings_.Entry) App.CurrentProject.EntryType = *settings_.Entry;
    if (settings_.Exit) App.CurrentProject.ExitType = *settings_.Exit;
    if (settings_.Links) App.CurrentProject.Links = *settings_.Links;
    const float offset = settings_.Offset ? *settings_.Offset : App.CurrentProject.WireOffset.value_or(0.0f);
    if (offset != 0.0f) App.CurrentProject.WireOffset = offset;
    PlanSettings how;
    how.SimplifyDivisor = App.SimplifyDivisor;
    how.Offset = offset;
    how.HeatPercent = App.CutHeat;
    how.SpeedMmPerS = App.CutSpeed;
    how.Material = App.CurrentMaterialName;
    how.TowerDistance = settings_.Towers;
    Planned = PlanCut(App.CurrentProject, how, Context->Machine());
    // What the cut tab would have said on the way, with the machine's own
    // reason where it gives one.
    for (int message : Planned.Messages())
        Person.ShowMessage(message == Msg::DurationFailed && Planned.Timing.Problem != 0 ? Planned.Timing.Problem : message);
    // Even a plan that is not ready is handed over. Both modes start at their zero offset; the
    // wanted one is selected afterwards, and not at all when the plan fell back, so zero then
    // stands.
    Session->TakePlan(Planned, NormalZeroOffsetIndex, ExpertZeroOffsetIndex);
    if (!Planned.Offset.FellBack()) Session->SelectOffsetValue(offset);
    return Planned.Ready();
}

} // namespace plz
