#pragma once
// Blocks of known signals, converted as a tick converts them, for the tests that read a block back: the
// cursor's column readout and the channel statistics.

#include "acquisition/AcquisitionState.h"
#include "acquisition/Tick.h"
#include "StateRecords.h"
#include "TestValues.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

namespace xscale::testing {

enum class Signal {
    Constant,   // channel c at (c + 1) * 0.25 V
    Rising,     // a ramp up, a little steeper on each channel: each column's extremes at its ends
    Falling,    // the same downwards
    Spike,      // 0 V but one sample of each channel, at a place of its own
    RandomWalk, // steps of any size and sign
    FullScale,  // the converter's +-2^23 in turn, +-5.16 V
};

using fakes::kLargestBlock;

inline int32_t rawSample(Signal signal, int32_t k, int32_t c, int32_t samples, std::mt19937& random) {
    switch (signal) {
    case Signal::Constant:
        return fakes::rawFromVolts((c + 1) * 0.25);
    case Signal::Rising:
        return k * (c + 3) - (1 << 22);
    case Signal::Falling:
        return (1 << 22) - k * (c + 3);
    case Signal::Spike:
        return k == (c * 7919 + samples / 3) % samples ? 3 << 21 : 0;
    case Signal::RandomWalk:
        return static_cast<int32_t>(random() % (1 << 23)) - (1 << 22);
    case Signal::FullScale:
        return (k + c) % 2 == 0 ? 1 << 23 : -(1 << 23);
    }
    return 0;
}

// A state whose last block holds `delivered` whole samples of every channel (all of them when -1),
// converted by the tick's own conversion; the volts beyond them hold what no sample takes.
inline std::unique_ptr<acquisition::AcquisitionState> blockOf(Signal signal, int32_t channels,
                                                              int32_t sampleCount, int32_t delivered = -1) {
    auto state = std::make_unique<acquisition::AcquisitionState>(fakes::makeState(channels, sampleCount));
    state->FullScaleVolts = acquisition::kFullScaleVolts;
    const int32_t samples = sampleCount / channels;
    std::mt19937 random(static_cast<unsigned>(channels * 31 + static_cast<int>(signal)));
    int32_t walk = 0;
    for (int32_t k = 0; k < samples; ++k) {
        for (int32_t c = 0; c < channels; ++c) {
            int32_t raw = rawSample(signal, k, c, samples, random);
            if (signal == Signal::RandomWalk) {
                walk = (walk + raw / 64) % (1 << 23);
                raw = walk;
            }
            state->RawSamples[static_cast<std::size_t>(state->LeadInCount + k * channels + c)] = raw;
        }
    }
    std::fill(state->Volts.begin(), state->Volts.end(), 1e300);
    acquisition::convertBlock(*state, delivered < 0 ? samples : delivered);
    return state;
}

} // namespace xscale::testing
