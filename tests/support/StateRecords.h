#pragma once
// A state record as start-up leaves it for a block: the channels, the block's entries, the device's
// sample rate and lead-in. The full scale is left to the conversion or to the test.

#include "acquisition/AcquisitionState.h"

#include <cstdint>

namespace xscale::fakes {

inline acquisition::AcquisitionState makeState(int32_t channels, int32_t sampleCount) {
    acquisition::AcquisitionState state;
    state.ChannelCount = channels;
    state.SampleCount = sampleCount;
    state.SampleRate = acquisition::kSampleRate;
    state.LeadInCount = acquisition::kLeadInCount;
    return state;
}

} // namespace xscale::fakes
