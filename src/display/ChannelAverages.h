#pragma once
// Each channel's mean voltage over the last block, and the way a channel box shows it.

#include "acquisition/Block.h"

#include <array>
#include <string>

namespace xscale::display {

using ChannelMeans = std::array<double, acquisition::kMaxChannels>;

// The mean of each channel 0 .. channelCount - 1 over a converted block: its samples summed from k = 0
// upwards (the sums, which the conversion leaves), divided by the number summed. Returns false, and
// leaves `means` alone, for a block with no samples.
bool channelMeans(const acquisition::ConvertedBlock& block, ChannelMeans& means);

// "0.00000V": at least one digit before the point, five after it, rounded, whatever the locale.
// A mean that rounds to zero shows "0.00000V", never "-0.00000V".
std::string formatVolts(double volts);

} // namespace xscale::display
