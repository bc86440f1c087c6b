#pragma once
// A GRBL 1.1 controller as a Cutter: the job streamed as G-code through the
// GRBL link, its progress and the wire's position taken from the status
// reports; STOP holds the feed, resume releases it, a return or an abandon
// resets the controller first. Every end but completion leaves the wire
// cold where the controller can still be reached.
#include <ctime>
#include <string>
#include <vector>

#include "machine/Cutter.h"
#include "machine/MachineContext.h"
#include "machine/grbl/GrblConnection.h"

namespace plz {

class GrblCutter : public Cutter {
public:
    // The machine is connection.Chosen, which stays set while this cutter lives.
    GrblCutter(MachineContext& machine, GrblConnection& connection);

    CutterCapabilities Capabilities() const override;
    TravelZone Travel() const override;
    CutterState State() const override;

    int WarmUpSeconds(float heatPercent) const override;
    MachineTiming Time(const CutJob& job) const override;
    std::vector<std::string> Program(const CutJob& job) const override;

    MachineResult PrepareCut(const CutJob& job) override;
    MachineResult HomeForCut() override;
    MachineResult RunCut(const CutJob& job, const CutObserver& observer) override;
    MachineResult HoldAtStop(StopPoint& at) override;
    MachineResult ResumeCut(const CutObserver& observer) override;
    MachineResult ReturnAlong(const CutJob& route, const CutObserver& observer) override;
    MachineResult AbandonCut() override;
    bool HeatOff() override;

    bool ResetSimulation() override;
    void MakeSafe() override;
    bool Connected() const override;

    // --- The manual panel ---
    MachineResult ReadyForPanel(bool checkSwitches) override;
    MachineResult WirePositionKnown() override;
    MachineResult Jog(int dx, int dy, float speedMmPerS, JogTowers towers = JogTowers::Both) override;
    MachineResult Heat(bool on, float heatPercent) override;
    MachineResult WatchHeat() override;
    MachineResult HomeAxis(HomeOption axis, float speedMmPerS) override;
    MachineResult MoveToRest(bool parking, float speedMmPerS, const RestObserver& observer) override;

    const GcodeMachine& Machine() const { return *grbl_.Chosen; }
    // The person has put the wire where the controller says it is (as the
    // question before the first move after a restart asks).
    void ConfirmPosition() {
        knownOpening_ = grbl_.Openings();
        positionKnown_ = grbl_.Link() != nullptr;
    }

private:
    // The link, connected; null when it cannot be (LinkLost or Refused in why,
    // its message shown).
    GrblLink* Link(MachineResult& why);
    MachineResult Failed(GrblEnd end);
    MachineResult Lost();
    MachineResult NoPort();
    void FollowWire();
    void Follow(const CutObserver& observer);
    MachineResult Ended(GrblEnd end);
    // The manual panel's (GrblManual.cpp).
    GrblLink* PanelLink(MachineResult& why);
    void FollowPanelWire();
    // Where the controller's report puts both towers, into the wire the panels show.
    void TakeWirePosition(const GrblStatus& status);
    MachineResult CommandFailed(GrblEnd end, bool madeCold);
    MachineResult SendHeat(GrblLink& link, bool on, float heatPercent);
    bool FourAxes() const { return Machine().Axes.FourAxes(); }

    MachineContext& m_;
    GrblConnection& grbl_;
    bool lost_ = false;
    // After a reset or a reconnection the controller counts from wherever it
    // woke up: its position is known again once it homes, or once the person
    // says the wire stands where the controller says.
    bool PositionConfirmed(GrblLink& link, MachineResult& why);
    void Homed();
    int knownOpening_ = -1;  // the link the position is known on
    bool positionKnown_ = false;
    // A program or a line that heats was sent and the controller has not
    // been made cold since: the heat may be on before a report says so.
    bool heatMayBeOn_ = false;
    std::time_t lastAnswer_ = 0;  // time of day of the controller's last status report
    bool streaming_ = false;
    bool held_ = false;  // the cut's stream is held by STOP, waiting for its resume
    // Where the wire is on the job: the time each point is reached (from the
    // first), the segment it was last seen on, when the heat came on.
    CutJob job_;
    std::vector<double> pointTimes_;
    size_t segment_ = 0;
    double fraction_ = 0.0;
    double warmUpStart_ = -1.0;
    float programmedHeat_ = 0.0f;  // the heat the streamed program's S gives
    // The manual panel: a jog runs (the controller takes no G-code then),
    // and the heat it switched on (0 while off), which a reset takes away.
    bool jogging_ = false;
    float panelHeat_ = 0.0f;
};

} // namespace plz
