/*
 * Reduces a block of interleaved samples to one mean per channel, and turns a voltage into the
 * text shown for it. The summing picks a version compiled for the channel count where there is
 * one, and a general loop otherwise.
 */
#include "ui/ChannelAverages.h"

#include <algorithm>
#include <charconv>

namespace xscale::ui {

namespace {

// Every channel's sum in one pass over the interleaved block, each still adding its samples in rising
// k. With the channel count fixed at compile time the sums stay in registers.
template <int32_t Channels> void sumChannels(const double* volts, int32_t samples, ChannelMeans& sums) {
    double sum[Channels] = {};
    for (int32_t k = 0; k < samples; ++k) {
        // With 4 channels, the samples for k = 2 are volts[8] to volts[11].
        const double* frame = volts + static_cast<std::ptrdiff_t>(k) * Channels;
        for (int32_t c = 0; c < Channels; ++c) {
            sum[c] = frame[c] + sum[c];
        }
    }
    std::copy_n(sum, Channels, sums.begin());
}

void sumChannels(const double* volts, int32_t samples, int32_t channels, ChannelMeans& sums) {
    switch (channels) {
    case 2:
        return sumChannels<2>(volts, samples, sums);
    case 4:
        return sumChannels<4>(volts, samples, sums);
    case 8:
        return sumChannels<8>(volts, samples, sums);
    case 16:
        return sumChannels<16>(volts, samples, sums);
    default:
        // This loop adds straight into the result, so it must start from zero.
        sums.fill(0.0);
        for (int32_t k = 0; k < samples; ++k) {
            for (int32_t c = 0; c < channels; ++c) {
                sums[c] = volts[static_cast<std::ptrdiff_t>(k) * channels + c] + sums[c];
            }
        }
    }
}

} // namespace

bool channelMeans(const acquisition::AcquisitionState& state, ChannelMeans& means) {
    const int32_t samples = acquisition::samplesPerChannel(state);
    const int32_t channels = state.ChannelCount;
    // Also keeps the division below from a zero sample count. On false, means is left as it was.
    if (samples <= 0 || channels <= 0 || channels > acquisition::kMaxChannels) {
        return false;
    }
    ChannelMeans sums{};
    sumChannels(state.Volts.data(), samples, channels, sums);
    for (int32_t c = 0; c < channels; ++c) {
        means[c] = sums[c] / samples;
    }
    return true;
}

std::string formatVolts(double volts) {
    char digits[400]; // the longest fixed-point double fits
    // At most a sign, 309 digits, the point and 5 decimals are written, 316 characters, so the
    // conversion cannot run out of room.
    const auto result = std::to_chars(digits, digits + sizeof digits, volts, std::chars_format::fixed, 5);
    std::string text(digits, result.ptr);
    // A small negative value such as -0.000004 rounds to this text and is shown as 0.00000V,
    // without the sign.
    if (text == "-0.00000") {
        text.erase(0, 1);
    }
    return text + "V";
}

} // namespace xscale::ui
