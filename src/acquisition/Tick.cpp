#include "acquisition/Tick.h"

#include "acquisition/DeviceRelease.h"
#include "processor/Processor.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#if XSCALE_SSE2
#include <emmintrin.h>
#endif

namespace xscale::acquisition {

namespace {

inline double toVolts(int32_t raw, double fullScale) {
    return static_cast<double>(raw) / 65536.0 / 128.0 * fullScale;
}

// Sample-major with channels inside is one straight run over the interleaved entries; each channel's sum
// takes its volts in rising k, as one channel at a time would. Channels past kMaxChannels have no sum.
void convertFrames(const int32_t* raw, double* volts, int32_t samples, int32_t channels, double fullScale,
                   double* sums) {
    for (int32_t k = 0; k < samples; ++k) {
        for (int32_t c = 0; c < channels; ++c) {
            const std::ptrdiff_t i = static_cast<std::ptrdiff_t>(k) * channels + c;
            volts[i] = toVolts(raw[i], fullScale);
            if (c < kMaxChannels) {
                sums[c] = volts[i] + sums[c];
            }
        }
    }
}

#if XSCALE_SSE2
// The same, two channels a register, the sums kept in registers. Dividing by 65536 and by 128 only
// scales by powers of two, which is exact, so the volts are the one rounding of raw * fullScale * 2^-23:
// bitwise the same from one multiplication by fullScale * 2^-23, as long as that factor is itself exact
// (not below the normal doubles), and from two multiplications otherwise.
template <int32_t Channels>
void convertFrames(const int32_t* raw, double* volts, int32_t samples, double fullScale, double* sums) {
    constexpr int kPairs = Channels / 2;
    const double factor = fullScale * 0x1p-23;
    const bool oneFactor = factor * 0x1p23 == fullScale;
    const __m128d first = _mm_set1_pd(oneFactor ? factor : 0x1p-23);
    const __m128d second = _mm_set1_pd(fullScale);
    __m128d sum[kPairs];
    for (int j = 0; j < kPairs; ++j) {
        sum[j] = _mm_setzero_pd();
    }
    for (int32_t k = 0; k < samples; ++k) {
        const std::ptrdiff_t frame = static_cast<std::ptrdiff_t>(k) * Channels;
        for (int j = 0; j < kPairs; ++j) {
            const __m128i entries = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(raw + frame + 2 * j));
            __m128d value = _mm_mul_pd(_mm_cvtepi32_pd(entries), first);
            if (!oneFactor) {
                value = _mm_mul_pd(value, second);
            }
            _mm_storeu_pd(volts + frame + 2 * j, value);
            sum[j] = _mm_add_pd(value, sum[j]);
        }
    }
    for (int j = 0; j < kPairs; ++j) {
        _mm_storeu_pd(sums + 2 * j, sum[j]);
    }
}
#endif

// The device's whole call sequence for one block: open, configure, start, read `requested` entries into
// RawSamples, stop, close. Returns the read's answer, or nothing when the open finds no device.
std::optional<int32_t> readBlockFromDevice(driver::DriverApi& driver, AcquisitionState& state,
                                           int32_t requested) {
    state.DeviceHandle = driver.openDevice(state.DeviceIndex); // QZT_OpenDevice
    if (state.DeviceHandle == driver::kNoDevice) {
        return std::nullopt;
    }
    int32_t result = 0;
    bool started = false;
    try {
        driver.configure(state.SampleRate, 0, state.DeviceHandle); // QZT_Configure
        driver.timeOut(kTimeOutMilliseconds, state.DeviceHandle); // QZT_TimeOut
        driver.start(state.DeviceHandle); // QZT_Start
        started = true;
        result = driver.dataIn(state.RawSamples.data(), requested, state.DeviceHandle); // QZT_DataIn
        driver.stop(state.DeviceHandle); // QZT_Stop
        started = false;
    } catch (...) {
        releaseAfterFailure(driver, state.DeviceHandle, started);
        throw;
    }
    driver.closeDevice(state.DeviceHandle); // QZT_CloseDevice
    return result;
}

// What the read of `requested` entries, which answered `result`, left in RawSamples.
BlockArrival arrivalOf(const AcquisitionState& state, int32_t requested, int32_t result) {
    BlockArrival read;
    read.requested = requested;
    const DeliveredEntries delivered = deliveredEntries(state.RawSamples.data(), requested);
    read.delivered = delivered.beforeFirstGap;
    read.notDelivered = delivered.notDelivered;
    read.result = result;
    const int32_t blockEntries = std::max(read.delivered - state.LeadInCount, 0);
    const int32_t blockSamples = samplesPerChannel(state);
    read.samplesPerChannel =
        state.ChannelCount > 0 ? std::min(blockEntries / state.ChannelCount, blockSamples) : 0;
    read.arrival = read.samplesPerChannel == blockSamples ? Arrival::Whole
                   : read.samplesPerChannel > 0           ? Arrival::Partial
                                                          : Arrival::None;
    return read;
}

} // namespace

DeviceOutcome acquireBlock(driver::DriverApi& driver, AcquisitionState& state) {
    if (!blockFits(state)) {
        return DeviceOutcome::BlockRefused;
    }
    // Filled before the device is opened, so that the fill costs the device no time.
    const int32_t requested = state.LeadInCount + state.SampleCount;
    std::fill_n(state.RawSamples.data(), requested, kNotDelivered);
    const std::optional<int32_t> result = readBlockFromDevice(driver, state, requested);
    if (!result) {
        return DeviceOutcome::NoHardware;
    }
    state.LastRead = arrivalOf(state, requested, *result);
    state.FullScaleVolts = kFullScaleVolts;
    if (state.LastRead.arrival != Arrival::None) {
        convertBlock(state, state.LastRead.samplesPerChannel);
        if (state.TriggerSearch) {
            state.VoltSums.crossing = findCrossing(state.Volts.data(), state.ChannelCount, state.VoltSums.samples,
                                                   *state.TriggerSearch);
        }
    }
    return DeviceOutcome::Done;
}

DeliveredEntries deliveredEntries(const int32_t* entries, int32_t count) {
    // Counted a stretch at a time with no branch inside, which the compiler turns into vector compares;
    // only the first stretch that holds the fill is looked through again, for where it begins.
    constexpr int32_t kStretch = 4096;
    DeliveredEntries found{std::max(count, 0), 0};
    for (int32_t start = 0; start < count; start += kStretch) {
        const int32_t end = start + std::min(kStretch, count - start);
        int32_t fills = 0;
        for (int32_t i = start; i < end; ++i) {
            fills += entries[i] == kNotDelivered ? 1 : 0;
        }
        if (fills > 0 && found.notDelivered == 0) {
            found.beforeFirstGap =
                static_cast<int32_t>(std::find(entries + start, entries + end, kNotDelivered) - entries);
        }
        found.notDelivered += fills;
    }
    return found;
}

void convertBlock(AcquisitionState& state) {
    convertBlock(state, samplesPerChannel(state));
}

void convertBlock(AcquisitionState& state, int32_t samples) {
    state.VoltSums = ChannelSums{};
    if (!blockFits(state)) {
        return;
    }
    samples = std::clamp(samples, 0, samplesPerChannel(state));
    const int32_t* raw = state.RawSamples.data() + state.LeadInCount;
    double* volts = state.Volts.data();
    double* sums = state.VoltSums.perChannel.data();
    const double fullScale = state.FullScaleVolts;
    switch (state.ChannelCount) {
#if XSCALE_SSE2
    case 2:
        convertFrames<2>(raw, volts, samples, fullScale, sums);
        break;
    case 4:
        convertFrames<4>(raw, volts, samples, fullScale, sums);
        break;
    case 8:
        convertFrames<8>(raw, volts, samples, fullScale, sums);
        break;
    case 16:
        convertFrames<16>(raw, volts, samples, fullScale, sums);
        break;
#endif
    default:
        convertFrames(raw, volts, samples, state.ChannelCount, fullScale, sums);
        break;
    }
    state.VoltSums.samples = state.ChannelCount <= kMaxChannels ? samples : 0;
}

} // namespace xscale::acquisition
