#pragma once
// The trigger's search of a block: the first crossing of a level on one channel, placed between the two
// samples on either side of it, among the crossings at which a view of the given width fits in the block.

#include <cstdint>
#include <optional>

namespace xscale::acquisition {

enum class TriggerEdge { Rising, Falling, Either };

// A crossing counts only once the signal has been `hysteresis` beyond the level on the side it comes
// from, so that noise about the level does not make one. The crossing's instant, in samples from the
// block's first, is where the straight line between the two samples around it meets the level; it must
// leave `position` of a view `viewWidth` samples wide before it and the rest after it, within the samples
// that came.
struct CrossingSearch {
    int32_t channel = 0;
    double level = 0.0;
    double hysteresis = 0.0;
    TriggerEdge edge = TriggerEdge::Rising;
    double viewWidth = 0.0;
    double position = 0.5;
};

// Of volts[k * channels + channel], k = 0 .. samples - 1: the first crossing's instant, or none.
std::optional<double> findCrossing(const double* volts, int32_t channels, int32_t samples,
                                   const CrossingSearch& search);

} // namespace xscale::acquisition
