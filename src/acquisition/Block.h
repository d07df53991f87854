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

// Each channel's volts of the last converted block added up from k = 0 upwards, and how many of its samples
// lie at or past the converter's ends. The conversion finds both on its way through the block, so that the
// averages and the notices need not read the block again.
struct ChannelSums {
    std::array<double, kMaxChannels> perChannel{};
    int32_t samples = 0; // the samples summed per channel
    std::array<int32_t, kMaxChannels> atFullScale{};     // kLowestSample or kHighestSample: clipped
    std::array<int32_t, kMaxChannels> beyondFullScale{}; // below or above them: no converter's value
    // Where the trigger's search found its crossing, in samples from the block's first; none without one.
    std::optional<double> crossing;
};

// Every entry a read asks for holds this value before the read, and every entry that still holds it
// afterwards, wherever it is, was not delivered. The driver's result codes are unknown, so what arrived
// is told from the buffer alone. A sample is 24 bits in its 32-bit entry (2^23 is full
// scale, 5.16 V); INT32_MIN is 256 times full scale, a value no converter delivers.
inline constexpr int32_t kNotDelivered = INT32_MIN;

// A 24-bit converter's samples run from kLowestSample to kHighestSample; an input it clips reads one of
// the two.
inline constexpr int32_t kLowestSample = -(1 << 23);
inline constexpr int32_t kHighestSample = (1 << 23) - 1;

// An entry's volts: raw / 65536 / 128 * fullScale, in double precision and in that order, so 2^23 reads
// exactly full scale.
constexpr double voltsOf(int32_t raw, double fullScale) {
    return static_cast<double>(raw) / 65536.0 / 128.0 * fullScale;
}

enum class SampleRange {
    Within,
    FullScale, // at one of the converter's ends
    Beyond,    // past them: no converter gives it
};

constexpr SampleRange rangeOf(int32_t raw) {
    if (raw == kLowestSample || raw == kHighestSample) {
        return SampleRange::FullScale;
    }
    const bool beyond = (raw < kLowestSample && raw != kNotDelivered) || raw > kHighestSample;
    return beyond ? SampleRange::Beyond : SampleRange::Within;
}

// The same told from a sample's volts at kFullScaleVolts, as the conversion gives them: it keeps the order
// of the raw values, and those near the ends lie far more than a rounding apart.
constexpr SampleRange rangeOfVolts(double volts) {
    constexpr double lowest = voltsOf(kLowestSample, kFullScaleVolts);
    constexpr double highest = voltsOf(kHighestSample, kFullScaleVolts);
    if (volts == lowest || volts == highest) {
        return SampleRange::FullScale;
    }
    return volts < lowest || volts > highest ? SampleRange::Beyond : SampleRange::Within;
}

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
