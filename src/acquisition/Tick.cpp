#include "acquisition/Tick.h"

#include "processor/Processor.h"

#include <cstddef>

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

} // namespace

DeviceOutcome acquireBlock(driver::DriverApi& driver, AcquisitionState& state) {
    if (!blockFits(state)) {
        return DeviceOutcome::BlockRefused;
    }
    state.DeviceHandle = driver.openDevice(state.DeviceIndex);
    if (state.DeviceHandle == driver::kNoDevice) {
        return DeviceOutcome::NoHardware;
    }
    driver.configure(state.SampleRate, 0, state.DeviceHandle);
    driver.timeOut(kTimeOutMilliseconds, state.DeviceHandle);
    driver.start(state.DeviceHandle);
    driver.dataIn(state.RawSamples.data(), state.LeadInCount + state.SampleCount, state.DeviceHandle);
    driver.stop(state.DeviceHandle);
    driver.closeDevice(state.DeviceHandle);

    state.FullScaleVolts = kFullScaleVolts;
    convertBlock(state);
    return DeviceOutcome::Done;
}

void convertBlock(AcquisitionState& state) {
    state.VoltSums = ChannelSums{};
    if (!blockFits(state)) {
        return;
    }
    const int32_t samples = samplesPerChannel(state);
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
