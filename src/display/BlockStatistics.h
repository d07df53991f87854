#pragma once
// One channel's measurements over the last block, for its channel box's tooltip: computed when asked for,
// from the block the plot shows, so that a tick pays nothing for them.

#include "acquisition/Block.h"

#include <optional>

namespace xscale::display {

struct ChannelStatistics {
    double mean = 0.0; // the channel box's own mean
    double lowest = 0.0;
    double highest = 0.0;
    double peakToPeak = 0.0;
    double rms = 0.0; // the square root of the mean of the squares, summed from k = 0 upwards like the mean
    int32_t samples = 0;
};

// Over the samples the block holds per channel (sums.samples of them); none for a channel beyond
// channelCount or a block without samples.
std::optional<ChannelStatistics> channelStatistics(const acquisition::ConvertedBlock& block, int32_t channel);

} // namespace xscale::display
