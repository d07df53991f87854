#include "display/PlotCoordinates.h"

#include "acquisition/AcquisitionState.h"

namespace xscale::display {

PlotCoordinates plotCoordinates(const acquisition::AcquisitionState& state) {
    // Both range commands use these as well: turning the plot upside down at a press would draw every
    // voltage with the wrong sign for the rest of the run, so +YRange stays at the top.
    const double samples = static_cast<double>(state.SampleCount) / state.ChannelCount;
    return PlotCoordinates{0.0, state.YRange, samples, -state.YRange};
}

} // namespace xscale::display
