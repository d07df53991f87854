#pragma once
// The user coordinate system of the plot: the user coordinates of its top-left and bottom-right
// corners. x is the sample number within a channel, y the voltage.

#include <cstdint>

namespace xscale::display {

struct PlotCoordinates {
    double left = 0.0;
    double top = 0.0;
    double right = 1.0;
    double bottom = 1.0;

    friend bool operator==(const PlotCoordinates&, const PlotCoordinates&) = default;
};

// x from 0 to the samples per channel (sampleCount / channelCount, a double), +yRange at the top, so
// positive voltages are drawn upwards: at start-up and after either range command.
PlotCoordinates plotCoordinates(int32_t sampleCount, int32_t channelCount, double yRange);

} // namespace xscale::display
