/*
 * Configures the rig's simulated interpolator and marks it ready on success.
 */
#include "MachineTestSupport.h"

#include "machine/interpolator/Initialisation.h"

namespace plz::test {

void SimRig::Initialise() {
    if (InitialiseInterpolator(*Context) == LinkDone) App.InterpolatorReady = true;
}

} // namespace plz::test
