#pragma once
// The USB interpolator as a Cutter: its queue of move records, fed while it
// runs and followed by its replies, homing on its switches, and the stop,
// resume and return of a cut as its replies tell where the wire stands.
#include <cstdint>
#include <vector>

#include "machine/Cutter.h"
#include "machine/MachineContext.h"
#include "machine/interpolator/Bursts.h"
#include "machine/interpolator/Moves.h"

namespace plz {

// 6000 mm of an axis in micro-steps, the length of one jog burst.
int32_t JogSteps(const MachineType& type, int axis);

// The record of one jog burst at a constant speed. A burst whose ticks would
// not fit the record (6000 mm at the lowest speeds) is shortened by halves
// until they do, so the jog moves at every speed.
MoveRecord PlanJogBurst(const MachineType& type, const RampTable& ramp, float speed, int32_t dx, int32_t dy);
// The same with the right tower's channels 3-4 given apart (one tower alone: 0 steps on the other).
MoveRecord PlanJogBurst(const MachineType& type, const RampTable& ramp, float speed, int32_t dx, int32_t dy,
                        int32_t dx2, int32_t dy2);

class InterpolatorCutter : public Cutter {
public:
    explicit InterpolatorCutter(MachineContext& machine);

    CutterCapabilities Capabilities() const override;
    TravelZone Travel() const override;
    CutterState State() const override;

    int WarmUpSeconds(float heatPercent) const override;
    MachineTiming Time(const CutJob& job) const override;
    std::vector<std::string> Program(const CutJob&) const override { return {}; }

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
    // The motors' steps say where the wire stands.
    MachineResult WirePositionKnown() override { return {}; }
    MachineResult Jog(int dx, int dy, float speedMmPerS, JogTowers towers = JogTowers::Both) override;
    MachineResult Heat(bool on, float heatPercent) override;
    MachineResult WatchHeat() override;
    MachineResult HomeAxis(HomeOption axis, float speedMmPerS) override;
    MachineResult MoveToRest(bool parking, float speedMmPerS, const RestObserver& observer) override;

    // Where the run stands, in the machine's own terms (for tests and the
    // command line's stop at a record): the record running (1 the warm-up,
    // k + 1 segment k of the job from 1), and the wire in micro-steps.
    int32_t CurrentRecord = 0;
    int32_t PosX = 0;
    int32_t PosY = 0;
    int32_t PosX2 = 0;  // the right tower: channels 3 and 4
    int32_t PosY2 = 0;

private:
    enum class StreamEnd { MotionOver, SwitchTest, StoppedBeforeStart, LinkLost, TicksError };
    StreamEnd StreamBursts(const CutObserver& observer);
    bool Plan(const CutJob& job);
    MachineResult Stream(const CutObserver& observer);
    bool Progress(const CutObserver& observer);
    bool SendHeatChange();
    void ShowHeat(bool hot);
    void ShowPlain(const std::string& text);
    int StopPosition();
    void Between(const StepPoint& a, const StepPoint& b, float f);
    // The manual panel's (InterpolatorManual.cpp).
    void RestoreHeatAfterStop();
    void PanelHeatLost();
    MachineResult MoveEnd(MoveOutcome moved);


    MachineContext& m_;
    CutJob job_;             // the job that runs, as given
    bool queuePrepared_ = false;  // PrepareCut left the job's queue in the context
    float preparedHeat_ = 0.0f;
    size_t firstSegment_ = 0; // the segment of job_ the queue starts with
    CommandBuffer lastReply_{};
    // The output of the heat the manual panel switched on, 0 while it is off:
    // the interpolator's Stop cuts the heat, which the panel wants kept.
    uint8_t panelHeat_ = 0;
};

} // namespace plz
