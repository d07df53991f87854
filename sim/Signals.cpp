#include "Signals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace qzt_sim {
namespace {

enum class Shape { Sine, Square, Triangle, Sawtooth, Noise };

// Whole periods in frames, so that one precomputed cycle per channel gives every sample exactly.
// At 32000 frames/s they run from 100 Hz (320) to 1000 Hz (32).
constexpr std::array<int, kMaxChannels> kPeriods = {160, 128, 200, 100, 64, 250, 80,  320,
                                                    40,  125, 50,  256, 32, 90,  150, 60};

struct ChannelSignal {
    Shape shape = Shape::Sine;
    double amplitudeVolts = 0;
    double offsetVolts = 0;
    std::vector<int32_t> cycle; // one period of raw samples; empty for noise
};

double unitShape(Shape shape, double phase) {
    switch (shape) {
    case Shape::Sine:
        return std::sin(2 * std::numbers::pi * phase);
    case Shape::Square:
        return phase < 0.5 ? 1.0 : -1.0;
    case Shape::Triangle:
        return 1.0 - 4.0 * std::abs(phase - 0.5);
    case Shape::Sawtooth:
        return 2.0 * phase - 1.0;
    case Shape::Noise:
        break;
    }
    return 0.0;
}

using ChannelSignals = std::array<ChannelSignal, kMaxChannels>;

// Each of the device's channels keeps to a band of its own, channel 0 at the top, so that every line can
// be followed on the plot's default range of +-5 V however many there are: the bands share +-4 V and
// each wave spans 80 % of its band, the noise less.
ChannelSignals makeChannelSignals(int channels) {
    const double band = 8.0 / channels;
    ChannelSignals made;
    for (int c = 0; c < channels; ++c) {
        ChannelSignal& signal = made[static_cast<std::size_t>(c)];
        signal.shape = static_cast<Shape>(c % 5);
        signal.offsetVolts = 4.0 - band * (c + 0.5);
        signal.amplitudeVolts = (signal.shape == Shape::Noise ? 0.15 : 0.4) * band;
        if (signal.shape == Shape::Noise) {
            continue;
        }
        const int period = kPeriods[static_cast<std::size_t>(c)];
        signal.cycle.resize(static_cast<std::size_t>(period));
        for (int i = 0; i < period; ++i) {
            const double unit = unitShape(signal.shape, static_cast<double>(i) / period);
            signal.cycle[static_cast<std::size_t>(i)] =
                rawFromVolts(signal.offsetVolts + signal.amplitudeVolts * unit);
        }
    }
    return made;
}

// For 2, 4, 8 or 16 channels, the only counts the device takes.
const ChannelSignals& channelSignals(int channels) {
    static const std::array<ChannelSignals, 4> byCount = {makeChannelSignals(2), makeChannelSignals(4),
                                                          makeChannelSignals(8), makeChannelSignals(16)};
    const std::size_t index = channels <= 2 ? 0 : channels <= 4 ? 1 : channels <= 8 ? 2 : 3;
    return byCount[index];
}

uint64_t splitMix64(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Uniform noise around the offset: repeatable, since it hashes the channel and the frame index. In whole
// numbers, as it is the one shape computed per sample; the peaks stay well inside the raw range.
int32_t noiseAt(int32_t offsetRaw, int32_t amplitudeRaw, int channel, uint64_t frame) {
    const auto bits =
        static_cast<int64_t>(splitMix64(frame * kMaxChannels + static_cast<uint64_t>(channel)) >> 40);
    const int64_t unit = bits - (int64_t{1} << 23); // -2^23 .. 2^23 - 1, a fraction of 2^23
    return offsetRaw + static_cast<int32_t>(unit * amplitudeRaw / (int64_t{1} << 23));
}

// Writes channel c's entries among samples[0 .. count - 1], which start at channel 0 of firstFrame.
void fillChannel(SignalKind kind, int c, int channels, uint64_t firstFrame, int32_t* samples, int64_t count) {
    const ChannelSignal& signal = channelSignals(channels)[static_cast<std::size_t>(c)];
    if (kind == SignalKind::Dc) {
        const int32_t level = rawFromVolts((c + 1) * 0.25);
        for (int64_t i = c; i < count; i += channels) {
            samples[i] = level;
        }
    } else if (signal.shape == Shape::Noise) {
        const int32_t offsetRaw = rawFromVolts(signal.offsetVolts);
        const int32_t amplitudeRaw = rawFromVolts(signal.amplitudeVolts);
        uint64_t frame = firstFrame;
        for (int64_t i = c; i < count; i += channels) {
            samples[i] = noiseAt(offsetRaw, amplitudeRaw, c, frame++);
        }
    } else {
        const int32_t* cycle = signal.cycle.data();
        const std::size_t period = signal.cycle.size();
        std::size_t phase = static_cast<std::size_t>(firstFrame % period);
        for (int64_t i = c; i < count; i += channels) {
            samples[i] = cycle[phase];
            if (++phase == period) {
                phase = 0;
            }
        }
    }
}

} // namespace

int32_t rawFromVolts(double volts) {
    const long raw = std::lround(volts / kFullScaleVolts * kFullScaleRaw);
    return static_cast<int32_t>(std::clamp<long>(raw, kRawMin, kRawMax));
}

void fillInterleaved(SignalKind kind, int channels, uint64_t firstFrame, int32_t* samples, int64_t count) {
    // One channel at a time keeps the choice of shape out of the inner loop; in blocks of frames, so the
    // block stays in cache while every channel passes over it.
    constexpr int64_t kBlockFrames = 256;
    const int64_t blockEntries = kBlockFrames * channels;
    for (int64_t done = 0; done < count; done += blockEntries) {
        const int64_t entries = std::min(blockEntries, count - done);
        const uint64_t blockFrame = firstFrame + static_cast<uint64_t>(done / channels);
        for (int c = 0; c < channels && c < entries; ++c) {
            fillChannel(kind, c, channels, blockFrame, samples + done, entries);
        }
    }
}

} // namespace qzt_sim
