#pragma once
// The window's record of acquisition state. Every handler reads and writes it directly; it lives as
// long as the window. The first fields are the record the handlers share, in their order; the last four
// are what the tick and start-up leave for the display, and what the display asks of the tick. Once the window has handed a converted block to the
// plot, Volts and VoltSums hold the one the plot handed back, for the next read to overwrite.

#include "acquisition/Block.h"
#include "acquisition/Crossing.h"
#include "driver/FixedText.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace xscale::acquisition {

struct AcquisitionState {
    int32_t ChannelCount = 4;
    int32_t DeviceIndex = 0;
    int32_t DeviceHandle = 0;
    int32_t SampleRate = 0;
    int32_t SampleCount = 0;
    int32_t LeadInCount = 0;
    std::vector<int32_t> RawSamples = std::vector<int32_t>(kBufferEntries);
    double FullScaleVolts = 0.0;
    driver::FixedText DeviceDescriptor{64};
    driver::FixedText DeviceInfo{2048};
    driver::FixedText UserInfo{500};
    std::vector<double> Volts = std::vector<double>(kBufferEntries);
    double YRange = 0.0;
    std::array<Colour, kMaxChannels + 1> ChannelColors{};
    double ChannelAverage = 0.0;
    // Left by the conversion for the averages: they need not read the block again.
    ChannelSums VoltSums;
    // Left by the tick for the display: whether to draw the block, part of it, or keep the last one.
    BlockArrival LastRead;
    // Left by start-up: the descriptor's bytes as the driver wrote them, for naming a byte of no character.
    std::string DescriptorBytes;
    // What the conversion looks for for the trigger, set by the window before a tick; none while it is off.
    std::optional<CrossingSearch> TriggerSearch;
};

// The samples per channel that a block of SampleCount entries holds: the count of whole k with
// k <= SampleCount / ChannelCount - 1, computed as a double like the block's own length.
int32_t samplesPerChannel(const AcquisitionState& state);

// Whether LeadInCount + SampleCount entries fit the buffers (the sum taken without overflow).
bool blockFits(const AcquisitionState& state);

// The block the last conversion left in Volts and VoltSums.
ConvertedBlock convertedBlock(const AcquisitionState& state);

} // namespace xscale::acquisition
