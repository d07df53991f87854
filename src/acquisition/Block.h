#pragma once
// What a block is, apart from the record that holds it: the device's constants, what a read delivered, and
// a converted block as the display takes it. The display and the widgets include this, not the record.

#include <array>
#include <climits>
#include <cstdint>
#include <optional>

namespace xscale::acquisition {

// Both sample buffers hold this many entries, allocated once and never resized.
inline constexpr int32_t kBufferEntries = 1000001;
inline constexpr int32_t kSampleRate = 32000;
inline constexpr int32_t kLeadInCount = 256;
inline constexpr int32_t kDeviceIndex = 0;
inline constexpr int32_t kTimeOutMilliseconds = 5000;
inline constexpr double kFullScaleVolts = 5.16;
inline constexpr int32_t kMaxChannels = 16;

// 0xffRRGGBB, the layout of a 32-bit RGB pixel.
using Colour = uint32_t;

// Each channel's volts of the last converted block added up from k = 0 upwards. The conversion adds them
// on its way through the block, so that the averages need not read the block again.
struct ChannelSums {
    std::array<double, kMaxChannels> perChannel{};
    int32_t samples = 0; // the samples summed per channel
    // Where the trigger's search found its crossing, in samples from the block's first; none without one.
    std::optional<double> crossing;
};

// Every entry a read asks for holds this value before the read, and every entry that still holds it
// afterwards, wherever it is, was not delivered. The driver's result codes are unknown, so what arrived
// is told from the buffer alone. A sample is 24 bits in its 32-bit entry (2^23 is full
// scale, 5.16 V); INT32_MIN is 256 times full scale, a value no converter delivers.
inline constexpr int32_t kNotDelivered = INT32_MIN;

enum class Arrival {
    Whole,   // every sample of the block
    Partial, // some whole samples of every channel, not all
    None,    // no sample behind the lead-in
};

// What the last read delivered.
struct BlockArrival {
    Arrival arrival = Arrival::Whole;
    int32_t requested = 0;    // entries asked of QZT_DataIn, lead-in included
    int32_t delivered = 0;    // of those, the entries before the first that still holds kNotDelivered
    int32_t notDelivered = 0; // of those, the entries that still hold it, before or after the gap
    int32_t result = 0;       // QZT_DataIn's answer: shown, never relied on
    // Whole samples of every channel that arrived behind the lead-in before the first gap, at most the
    // block's: a sample after a gap cannot be placed in time with certainty.
    int32_t samplesPerChannel = 0;

    friend bool operator==(const BlockArrival&, const BlockArrival&) = default;
};

// A converted block: volts[k * channelCount + c] is sample k of channel c. Only the sums.samples whole
// samples that came before the first gap are converted and summed; samplesPerChannel is the block's own.
struct ConvertedBlock {
    const double* volts = nullptr;
    int32_t channelCount = 0;
    int32_t samplesPerChannel = 0;
    ChannelSums sums;
};

} // namespace xscale::acquisition
