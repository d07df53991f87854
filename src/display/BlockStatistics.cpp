/*
 * Measures one channel of a converted block in a single pass over its volts, taking the mean from
 * channelMeans, which also refuses a block without samples.
 */
#include "display/BlockStatistics.h"

#include "display/ChannelAverages.h"

#include <algorithm>
#include <cmath>

namespace xscale::display {

std::optional<ChannelStatistics> channelStatistics(const acquisition::ConvertedBlock& block,
                                                   int32_t channel) {
    ChannelMeans means;
    // The refusal comes before volts[0] is read and before the division by samples, both of which
    // need at least one sample.
    if (channel < 0 || channel >= block.channelCount || !channelMeans(block, means)) {
        return std::nullopt;
    }
    const int32_t channels = block.channelCount;
    const int32_t samples = block.sums.samples;
    const double* volts = block.volts + channel;
    double lowest = volts[0];
    double highest = volts[0];
    double squares = 0.0;
    for (int32_t k = 0; k < samples; ++k) {
        // With 4 channels, sample 2 of channel 1 is the block's value 1 + 2 * 4 = 9.
        const double v = volts[static_cast<std::ptrdiff_t>(k) * channels];
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        squares = v * v + squares;
    }
    ChannelStatistics statistics;
    statistics.mean = means[static_cast<std::size_t>(channel)];
    statistics.lowest = lowest;
    statistics.highest = highest;
    statistics.peakToPeak = highest - lowest;
    statistics.rms = std::sqrt(squares / samples);
    statistics.samples = samples;
    return statistics;
}

} // namespace xscale::display
