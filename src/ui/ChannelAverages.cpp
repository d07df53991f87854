#include "ui/ChannelAverages.h"

#include <charconv>

namespace xscale::ui {

bool channelMeans(const acquisition::AcquisitionState& state, ChannelMeans& means) {
    const int32_t samples = acquisition::samplesPerChannel(state);
    const int32_t channels = state.ChannelCount;
    if (samples <= 0 || channels <= 0 || channels > acquisition::kMaxChannels) {
        return false;
    }
    // One pass over the interleaved block; each channel's sum still adds its samples in rising k.
    ChannelMeans sums{};
    const double* volts = state.Volts.data();
    for (int32_t k = 0; k < samples; ++k) {
        const double* frame = volts + static_cast<std::ptrdiff_t>(k) * channels;
        for (int32_t c = 0; c < channels; ++c) {
            sums[c] = frame[c] + sums[c];
        }
    }
    for (int32_t c = 0; c < channels; ++c) {
        means[c] = sums[c] / samples;
    }
    return true;
}

std::string formatVolts(double volts) {
    char digits[400]; // the longest fixed-point double fits
    const auto result = std::to_chars(digits, digits + sizeof digits, volts, std::chars_format::fixed, 5);
    std::string text(digits, result.ptr);
    if (text == "-0.00000") {
        text.erase(0, 1);
    }
    return text + "V";
}

} // namespace xscale::ui
