#pragma once
// The grid's steps. On each axis the lines lie on the whole multiples of one step of 1, 2 or 5 x 10^n
// (seconds, counted from the time origin, or volts), the smallest such step whose lines lie at least as
// far apart on the plot as their labels need: the widest label in view and a gap across, a label's height
// and a gap up and down. Where a line lies on the plot is the line rule's business (WaveformRenderer.h).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace xscale::display {

// A step of 1, 2 or 5 x 10^n, and the decimals that its multiples need.
struct RoundStep {
    double step = 0.0;
    int decimals = 0;
};

// The smallest round step no less than `least` (> 0 and finite).
RoundStep roundStepAtLeast(double least);
// The round step after `step`: 1 -> 2 -> 5 -> 10.
RoundStep nextRoundStep(RoundStep step);

// One axis's lines: their step, and their values in view from the lowest up.
struct GridAxis {
    RoundStep step;
    std::vector<double> values;
};

// A line's label: its value with the step's decimals and the unit, "-0.005 s" or "2 V", never "-0".
std::string gridLabel(double value, int decimals, std::string_view unit);

// The lines between `from` and `to` (either way round, both included) on an axis `pixels` long: the
// smallest round step whose lines lie at least `extent(label) + gap` pixels apart, for the largest
// extent of the labels in view. None where the axis or the values have no length.
void chooseGridLines(GridAxis& axis, double from, double to, double pixels, double gap, std::string_view unit,
                     const std::function<double(const std::string& label)>& extent);

} // namespace xscale::display
