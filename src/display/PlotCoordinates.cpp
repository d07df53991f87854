#include "display/PlotCoordinates.h"

namespace xscale::display {

PlotCoordinates plotCoordinates(int32_t sampleCount, int32_t channelCount, double yRange) {
    // Both range commands use these as well: turning the plot upside down at a press would draw every
    // voltage with the wrong sign for the rest of the run, so +YRange stays at the top.
    const double samples = static_cast<double>(sampleCount) / channelCount;
    return PlotCoordinates{0.0, yRange, samples, -yRange};
}

} // namespace xscale::display
