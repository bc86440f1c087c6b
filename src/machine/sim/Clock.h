#pragma once
// Where the simulated machine and the link watch read the time: the wall clock
// (times a speed factor) in the program, a virtual clock in tests and in the
// command-line tool, advanced by a fixed link time per exchange.
#include <chrono>

namespace plz {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the clock was made.
    virtual double Now() const = 0;
    // Called once per exchange with the interpolator.
    virtual void OnExchange() {}
};

class WallClock : public Clock {
public:
    explicit WallClock(double speedFactor = 1.0);
    double Now() const override;
    double SpeedFactor() const { return factor_; }

private:
    std::chrono::steady_clock::time_point start_;
    double factor_;
};

class VirtualClock : public Clock {
public:
    explicit VirtualClock(double linkTimeSeconds = 0.001) : linkTime_(linkTimeSeconds) {}
    double Now() const override { return now_; }
    void OnExchange() override { now_ += linkTime_; }
    void Advance(double seconds) { now_ += seconds; }
    double LinkTime() const { return linkTime_; }
    void SetLinkTime(double seconds) { linkTime_ = seconds; }

private:
    double now_ = 0.0;
    double linkTime_;
};

} // namespace plz
