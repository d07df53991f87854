/*
 * Divides each channel's sum by the sample count, and writes a voltage as fixed-point text.
 */
#include "display/ChannelAverages.h"

#include <charconv>

namespace xscale::display {

bool channelMeans(const acquisition::ConvertedBlock& block, ChannelMeans& means) {
    const acquisition::ChannelSums& sums = block.sums;
    const int32_t channels = block.channelCount;
    // The upper bound on channels matters because means has room for kMaxChannels values.
    if (sums.samples <= 0 || channels <= 0 || channels > acquisition::kMaxChannels) {
        return false;
    }
    for (int32_t c = 0; c < channels; ++c) {
        means[c] = sums.perChannel[c] / sums.samples;
    }
    return true;
}

std::string formatVolts(double volts) {
    char digits[400]; // the longest fixed-point double fits
    const auto result = std::to_chars(digits, digits + sizeof digits, volts, std::chars_format::fixed, 5);
    std::string text(digits, result.ptr);
    // A value such as -0.000001 rounds to "-0.00000", so its sign goes.
    if (text == "-0.00000") {
        text.erase(0, 1);
    }
    return text + "V";
}

} // namespace xscale::display
