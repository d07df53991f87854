/*
 * Derives from the shared record the whole samples per channel, whether a read fits the buffers,
 * and the converted block as the display takes it.
 */
#include "acquisition/AcquisitionState.h"

#include <cmath>

namespace xscale::acquisition {

int32_t samplesPerChannel(const AcquisitionState& state) {
    if (state.ChannelCount <= 0 || state.SampleCount <= 0) {
        return 0;
    }
    const double perChannel = static_cast<double>(state.SampleCount) / state.ChannelCount;
    return static_cast<int32_t>(std::floor(perChannel));
}

bool blockFits(const AcquisitionState& state) {
    const int64_t entries = int64_t{state.LeadInCount} + state.SampleCount;
    return state.LeadInCount >= 0 && state.SampleCount >= 0 && entries <= kBufferEntries;
}

ConvertedBlock convertedBlock(const AcquisitionState& state) {
    // The volts are borrowed, not copied: the pointer holds only while state.Volts keeps its
    // storage. The sums are a copy.
    return ConvertedBlock{state.Volts.data(), state.ChannelCount, samplesPerChannel(state), state.VoltSums};
}

} // namespace xscale::acquisition
