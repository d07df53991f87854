#include "acquisition/Tick.h"

#include "acquisition/DeviceRelease.h"
#include "processor/Processor.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <optional>

#if XSCALE_SSE2
#include <emmintrin.h>
#endif

namespace xscale::acquisition {

namespace {

// The SSE2 conversion looks through this many entries ahead of converting them, so that it then finds
// them in the nearest cache.
constexpr int32_t kStretchEntries = 2048;

// Sample-major with channels inside is one straight run over the interleaved entries; each channel's sum
// takes its volts in rising k, as one channel at a time would. Channels past kMaxChannels have no sum and
// no count. With `toFill`, stops at the first frame that holds the fill. Returns the entries before that
// fill, or all of the frames'.
int32_t convertFrames(const int32_t* raw, double* volts, int32_t samples, int32_t channels, double fullScale,
                      ChannelSums& sums, bool toFill) {
    for (int32_t k = 0; k < samples; ++k) {
        const std::ptrdiff_t frame = static_cast<std::ptrdiff_t>(k) * channels;
        if (toFill) {
            const int32_t* fill = std::find(raw + frame, raw + frame + channels, kNotDelivered);
            if (fill != raw + frame + channels) {
                return static_cast<int32_t>(fill - raw);
            }
        }
        for (int32_t c = 0; c < channels; ++c) {
            const std::ptrdiff_t i = frame + c;
            volts[i] = voltsOf(raw[i], fullScale);
            if (c < kMaxChannels) {
                sums.perChannel[c] = volts[i] + sums.perChannel[c];
                const SampleRange range = rangeOf(raw[i]);
                sums.atFullScale[c] += range == SampleRange::FullScale ? 1 : 0;
                sums.beyondFullScale[c] += range == SampleRange::Beyond ? 1 : 0;
            }
        }
    }
    return samples * channels;
}

#if XSCALE_SSE2
// For a loop that must keep its registers to itself.
#if defined(__GNUC__)
#define XSCALE_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define XSCALE_NOINLINE __declspec(noinline)
#else
#define XSCALE_NOINLINE
#endif

// Per channel, the samples at the converter's ends and past them, lane by lane: lane l of vector v holds
// entry 4v + l of every group counted. Kept in memory, out of the registers the sums need; the fill is
// neither.
template <int kVectors> struct LaneCounts {
    alignas(16) int32_t atEnds[4 * kVectors] = {};
    alignas(16) int32_t pastEnds[4 * kVectors] = {};

    void count(const int32_t* group) {
        const __m128i lowest = _mm_set1_epi32(kLowestSample);
        const __m128i highest = _mm_set1_epi32(kHighestSample);
        const __m128i fill = _mm_set1_epi32(kNotDelivered);
        for (int v = 0; v < kVectors; ++v) {
            const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(group + 4 * v));
            const __m128i atEnd = _mm_or_si128(_mm_cmpeq_epi32(e, lowest), _mm_cmpeq_epi32(e, highest));
            const __m128i pastEnd =
                _mm_andnot_si128(_mm_cmpeq_epi32(e, fill),
                                 _mm_or_si128(_mm_cmpgt_epi32(lowest, e), _mm_cmpgt_epi32(e, highest)));
            auto* at = reinterpret_cast<__m128i*>(atEnds + 4 * v);
            auto* past = reinterpret_cast<__m128i*>(pastEnds + 4 * v);
            _mm_store_si128(at, _mm_sub_epi32(_mm_load_si128(at), atEnd));
            _mm_store_si128(past, _mm_sub_epi32(_mm_load_si128(past), pastEnd));
        }
    }
    void addTo(ChannelSums& sums, int32_t channels) const {
        for (int32_t l = 0; l < 4 * kVectors; ++l) {
            sums.atFullScale[l % channels] += atEnds[l];
            sums.beyondFullScale[l % channels] += pastEnds[l];
        }
    }
};

// Whether every entry of the group is an ordinary sample, kLowestSample + 1 .. kHighestSample - 1: none at
// or past the converter's ends, and not the fill. Adding 2^23 - 1 takes each ordinary sample onto
// 0 .. 2^24 - 3 and wraps every other value above that; 2^31 more makes it one signed compare.
template <int kVectors> bool allOrdinary(const int32_t* group) {
    const __m128i shift = _mm_set1_epi32(static_cast<int32_t>(0x807fffffu));
    const __m128i pastOrdinary = _mm_set1_epi32(INT32_MIN + (1 << 24) - 2);
    __m128i ordinary = _mm_set1_epi32(-1);
    for (int v = 0; v < kVectors; ++v) {
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(group + 4 * v));
        ordinary = _mm_and_si128(ordinary, _mm_cmpgt_epi32(pastOrdinary, _mm_add_epi32(e, shift)));
    }
    return _mm_movemask_epi8(ordinary) == 0xffff;
}

// Whether entries lie more than 65535 from either of the converter's ends: their top 16 bits, -128 .. 127
// within the converter's range, are neither end. Kept as the highest and lowest of every 16 bits, two
// instructions a register, the lower halves never looked at. Entries nearer an end, past one or the fill
// go through the exact look.
class WellInside {
public:
    void look(__m128i entries) {
        highest_ = _mm_max_epi16(entries, highest_);
        lowest_ = _mm_min_epi16(entries, lowest_);
    }
    // `count` a multiple of 4.
    void look(const int32_t* entries, int32_t count) {
        for (int32_t i = 0; i < count; i += 4) {
            look(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entries + i)));
        }
    }
    bool all() const {
        const __m128i top = _mm_srai_epi32(highest_, 16);
        const __m128i bottom = _mm_srai_epi32(lowest_, 16);
        const __m128i atEnds =
            _mm_or_si128(_mm_cmpgt_epi32(top, _mm_set1_epi32((kHighestSample >> 16) - 1)),
                         _mm_cmpgt_epi32(_mm_set1_epi32((kLowestSample >> 16) + 1), bottom));
        return _mm_movemask_epi8(atEnds) == 0;
    }

private:
    __m128i highest_ = _mm_set1_epi16(INT16_MIN);
    __m128i lowest_ = _mm_set1_epi16(INT16_MAX);
};

// Bit i set where entry i of the group holds the fill.
template <int kVectors> unsigned fillsIn(const int32_t* group) {
    const __m128i fill = _mm_set1_epi32(kNotDelivered);
    unsigned fills = 0;
    for (int v = 0; v < kVectors; ++v) {
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(group + 4 * v));
        const int lanes = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(e, fill)));
        fills |= static_cast<unsigned>(lanes) << (4 * v);
    }
    return fills;
}

// The same, two channels a register, the sums kept in registers from the first frame to the last and
// carried in memory from one call to the next. Dividing by 65536 and by 128 only scales by powers of two,
// which is exact, so the volts are the one rounding of raw * fullScale * 2^-23: bitwise the same from one
// multiplication by fullScale * 2^-23, as long as that factor is itself exact (not below the normal
// doubles), and from two multiplications otherwise. Alongside, the `aheadEntries` from `ahead` (a
// multiple of 4) are looked through for the next call, a frame's worth at a time; returns whether they
// all lie well inside the converter's range. A function of its own, so that the compiler keeps the sums
// in registers rather than the constants of the exact look around it.
template <int32_t Channels, bool OneFactor>
XSCALE_NOINLINE bool convertRun(const int32_t* raw, double* volts, int32_t samples, double fullScale,
                                double* sums, const int32_t* ahead, int32_t aheadEntries) {
    constexpr int kPairs = Channels / 2;
    const __m128d first = _mm_set1_pd(OneFactor ? fullScale * 0x1p-23 : 0x1p-23);
    const __m128d second = _mm_set1_pd(fullScale);
    __m128d sum[kPairs];
    for (int j = 0; j < kPairs; ++j) {
        sum[j] = _mm_loadu_pd(sums + 2 * j);
    }
    WellInside next;
    const int32_t alongside = std::min(samples, aheadEntries / Channels);
    for (int32_t k = 0; k < samples; ++k) {
        const std::ptrdiff_t frame = static_cast<std::ptrdiff_t>(k) * Channels;
        if (k < alongside) {
            if constexpr (Channels == 2) {
                next.look(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(ahead + frame)));
            } else {
                next.look(ahead + frame, Channels);
            }
        }
        for (int j = 0; j < kPairs; ++j) {
            const __m128i entries = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(raw + frame + 2 * j));
            __m128d value = _mm_mul_pd(_mm_cvtepi32_pd(entries), first);
            if constexpr (!OneFactor) {
                value = _mm_mul_pd(value, second);
            }
            _mm_storeu_pd(volts + frame + 2 * j, value);
            sum[j] = _mm_add_pd(value, sum[j]);
        }
    }
    for (int j = 0; j < kPairs; ++j) {
        _mm_storeu_pd(sums + 2 * j, sum[j]);
    }
    const int32_t looked = alongside * Channels;
    next.look(ahead + looked, aheadEntries - looked);
    return next.all();
}

// Converts a stretch at a time, while the conversion of the one before looked through it: a stretch well
// inside the converter's range goes straight on; another is looked through exactly, a group of whole
// frames at a time, and a group that holds something at or past the ends is counted, or with `toFill`
// cut where the fill begins.
template <int32_t Channels, bool OneFactor>
int32_t convertFrames(const int32_t* raw, double* volts, int32_t samples, double fullScale, ChannelSums& sums,
                      bool toFill, CrossingScan* scan) {
    constexpr int32_t kEntries = Channels < 8 ? 8 : Channels;
    constexpr int32_t kFrames = kEntries / Channels;
    constexpr int kVectors = kEntries / 4;
    constexpr int32_t kStretch = kStretchEntries / kEntries;
    const int32_t groups = samples / kFrames;
    const auto groupAt = [raw](int32_t g) { return raw + static_cast<std::ptrdiff_t>(g) * kEntries; };
    LaneCounts<kVectors> counts;
    int32_t taken = groups * kEntries;
    WellInside firstStretch;
    firstStretch.look(raw, std::min(groups, kStretch) * kEntries);
    bool inside = firstStretch.all();
    for (int32_t g = 0; g < groups;) {
        const int32_t end = std::min(groups, g + kStretch);
        int32_t cut = end;
        if (!inside) {
            for (int32_t i = g; i < end && cut == end; ++i) {
                if (allOrdinary<kVectors>(groupAt(i))) {
                    continue;
                }
                if (const unsigned fills = fillsIn<kVectors>(groupAt(i)); toFill && fills != 0) {
                    taken = i * kEntries + std::countr_zero(fills);
                    cut = i;
                } else {
                    counts.count(groupAt(i));
                }
            }
        }
        const int32_t aheadGroups = cut < end ? 0 : std::min(groups - end, kStretch);
        inside = convertRun<Channels, OneFactor>(
            groupAt(g), volts + static_cast<std::ptrdiff_t>(g) * kEntries, (cut - g) * kFrames, fullScale,
            sums.perChannel.data(), groupAt(end), aheadGroups * kEntries);
        if (scan) {
            scan->feed(volts, cut * kFrames); // the stretch's volts, still at hand
        }
        if (cut < end) {
            break;
        }
        g = end;
    }
    counts.addTo(sums, Channels);
    // The whole frames before the fill in a group of several, or those after the last whole group, one
    // at a time.
    const int32_t converted = taken / kEntries * kEntries;
    if (taken < groups * kEntries) {
        convertFrames(raw + converted, volts + converted, (taken - converted) / Channels, Channels, fullScale,
                      sums, false);
        return taken;
    }
    return converted + convertFrames(raw + converted, volts + converted, samples - groups * kFrames, Channels,
                                     fullScale, sums, toFill);
}

template <int32_t Channels>
int32_t convertFrames(const int32_t* raw, double* volts, int32_t samples, double fullScale, ChannelSums& sums,
                      bool toFill, CrossingScan* scan) {
    // The factor is exact unless it falls below the normal doubles.
    const bool oneFactor = fullScale * 0x1p-23 * 0x1p23 == fullScale;
    return oneFactor ? convertFrames<Channels, true>(raw, volts, samples, fullScale, sums, toFill, scan)
                     : convertFrames<Channels, false>(raw, volts, samples, fullScale, sums, toFill, scan);
}
#endif

// Converts, sums and counts the frames, and with `scan` looks for the trigger's crossing among them;
// returns the entries before the first that holds the fill where `toFill`, else all of the frames'.
int32_t convertWithSums(const int32_t* raw, double* volts, int32_t samples, int32_t channels,
                        double fullScale, ChannelSums& sums, bool toFill, CrossingScan* scan = nullptr) {
    int32_t converted = 0;
    switch (channels) {
#if XSCALE_SSE2
    case 2:
        converted = convertFrames<2>(raw, volts, samples, fullScale, sums, toFill, scan);
        break;
    case 4:
        converted = convertFrames<4>(raw, volts, samples, fullScale, sums, toFill, scan);
        break;
    case 8:
        converted = convertFrames<8>(raw, volts, samples, fullScale, sums, toFill, scan);
        break;
    case 16:
        converted = convertFrames<16>(raw, volts, samples, fullScale, sums, toFill, scan);
        break;
#endif
    default:
        converted = convertFrames(raw, volts, samples, channels, fullScale, sums, toFill);
        break;
    }
    if (scan && channels > 0) {
        scan->feed(volts, converted / channels); // the frames after the last stretch, or all of them
    }
    return converted;
}

// The entries that hold the fill, branch-free for the compiler's vector compares.
int32_t countFill(const int32_t* entries, int32_t count) {
    int32_t fills = 0;
    for (int32_t i = 0; i < count; ++i) {
        fills += entries[i] == kNotDelivered ? 1 : 0;
    }
    return fills;
}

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

// The one pass over what the read of `requested` entries, which answered `result`, left in RawSamples:
// the entries before the first that still holds the fill, the block's whole samples among them converted,
// summed and counted on the way; after it, the fill is only counted. With no sample, Volts and VoltSums
// keep the last block's.
BlockArrival takeDelivered(AcquisitionState& state, int32_t requested, int32_t result) {
    std::optional<CrossingScan> scan;
    if (state.TriggerSearch) {
        scan.emplace(*state.TriggerSearch, state.ChannelCount, samplesPerChannel(state));
    }
    BlockArrival read;
    read.requested = requested;
    read.result = result;
    const int32_t* entries = state.RawSamples.data();
    const int32_t leadIn = std::min(state.LeadInCount, requested);
    int32_t came = static_cast<int32_t>(std::find(entries, entries + leadIn, kNotDelivered) - entries);
    const int32_t blockSamples = samplesPerChannel(state);
    ChannelSums sums;
    if (came == leadIn) {
        const int32_t blockEnd = leadIn + blockSamples * state.ChannelCount;
        came += convertWithSums(entries + leadIn, state.Volts.data(), blockSamples, state.ChannelCount,
                                state.FullScaleVolts, sums, true, scan ? &*scan : nullptr);
        if (came == blockEnd) {
            came =
                static_cast<int32_t>(std::find(entries + came, entries + requested, kNotDelivered) - entries);
        }
        read.samplesPerChannel =
            blockSamples > 0 ? (std::min(came, blockEnd) - leadIn) / state.ChannelCount : 0;
    }
    read.delivered = came;
    read.notDelivered = countFill(entries + came, requested - came);
    read.arrival = read.samplesPerChannel == blockSamples ? Arrival::Whole
                   : read.samplesPerChannel > 0           ? Arrival::Partial
                                                          : Arrival::None;
    if (read.arrival != Arrival::None) {
        sums.samples = state.ChannelCount <= kMaxChannels ? read.samplesPerChannel : 0;
        sums.crossing = scan ? scan->found(read.samplesPerChannel) : std::nullopt;
        state.VoltSums = sums;
    }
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
    state.FullScaleVolts = kFullScaleVolts;
    state.LastRead = takeDelivered(state, requested, *result);
    return DeviceOutcome::Done;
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
    if (samples > 0) {
        convertWithSums(state.RawSamples.data() + state.LeadInCount, state.Volts.data(), samples,
                        state.ChannelCount, state.FullScaleVolts, state.VoltSums, false);
    }
    state.VoltSums.samples = state.ChannelCount <= kMaxChannels ? samples : 0;
}

} // namespace xscale::acquisition
