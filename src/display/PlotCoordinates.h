#pragma once
// The user coordinate system of the plot: the user coordinates of its top-left and bottom-right
// corners. x is the sample number within a channel, y the voltage.

namespace xscale::acquisition {
struct AcquisitionState;
}

namespace xscale::display {

struct PlotCoordinates {
    double left = 0.0;
    double top = 0.0;
    double right = 1.0;
    double bottom = 1.0;

    friend bool operator==(const PlotCoordinates&, const PlotCoordinates&) = default;
};

// x from 0 to the samples per channel, +YRange at the top, so positive voltages are drawn upwards:
// at start-up and after either range command.
PlotCoordinates plotCoordinates(const acquisition::AcquisitionState& state);

} // namespace xscale::display
