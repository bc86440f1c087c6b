/*
 * Scales the steady time elapsed since construction by a factor; zero or a negative factor counts
 * as 1.
 */
#include "machine/sim/Clock.h"

namespace plz {

WallClock::WallClock(double speedFactor)
    : start_(std::chrono::steady_clock::now()), factor_(speedFactor > 0.0 ? speedFactor : 1.0) {}

double WallClock::Now() const {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    return elapsed.count() * factor_;
}

} // namespace plz
