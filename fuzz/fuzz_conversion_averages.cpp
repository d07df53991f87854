// A raw block of any 32-bit values, through the tick's conversion, the channel means, their text and the
// fast waveform renderer on each of its paths that runs here: every volt is the documented formula, every
// mean the documented sum, every channel's count of samples at and past full scale a plain count, every
// text its mean to five places, and every fast picture is the reference renderer's, pixel for pixel. The
// block repeated past several of the conversion's stretches goes through the tick once more.
//
// Input: byte 0 picks the channel count (2, 4, 8, 16), byte 1 the image (bit 0: its size, bit 1: padding
// at the end of each row), bytes 2-33 the plot coordinates left, top, right, bottom as doubles, low byte
// first: any values at all, so also ones no command sets; the picture is also drawn upside down. The
// rest is the block, 32-bit values low byte first, at most 1024 of them so the reference renderer
// stays quick.

#include "FuzzDriver.h"
#include "acquisition/StartUp.h"
#include "acquisition/Tick.h"
#include "display/ChannelAverages.h"
#include "display/WaveformRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace xscale;

namespace {

constexpr std::size_t kMostEntries = 1024;
constexpr std::size_t kHeaderBytes = 2 + 4 * sizeof(double);
constexpr int32_t kLeadInMark = 0x5A5A5A5A;

int32_t entryAt(const uint8_t* bytes) {
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return static_cast<int32_t>(value);
}

double doubleAt(const uint8_t* bytes) {
    uint64_t bits = 0;
    std::memcpy(&bits, bytes, sizeof bits);
    return std::bit_cast<double>(bits);
}

// "-?digits.dddddV", never "-0.00000V", and within half a unit of the fifth place of `volts`.
void checkVoltsText(double volts, const std::string& text) {
    FUZZ_CHECK(text.size() >= 8 && text.back() == 'V');
    const std::string number = text.substr(0, text.size() - 1);
    const std::size_t point = number.find('.');
    FUZZ_CHECK(point != std::string::npos && number.size() - point - 1 == 5);
    const std::size_t firstDigit = number[0] == '-' ? 1 : 0;
    FUZZ_CHECK(point > firstDigit);
    for (std::size_t i = firstDigit; i < number.size(); ++i) {
        FUZZ_CHECK(i == point || (number[i] >= '0' && number[i] <= '9'));
    }
    FUZZ_CHECK(number != "-0.00000");
    const double shown = std::strtod(number.c_str(), nullptr);
    FUZZ_CHECK(std::fabs(shown - volts) <= 0.5e-5 * (1 + 1e-9) + std::fabs(volts) * 1e-15);
}

// Each channel's samples, of the first `samples`, at the converter's ends and past them, as the sums count
// them; the fill is neither.
void checkFullScaleCounts(const acquisition::ChannelSums& sums, const std::vector<int32_t>& raw,
                          int32_t channels, int32_t samples) {
    constexpr int32_t kLow = -(1 << 23);
    constexpr int32_t kHigh = (1 << 23) - 1;
    for (int32_t c = 0; c < channels; ++c) {
        int32_t atEnds = 0;
        int32_t pastEnds = 0;
        for (int32_t k = 0; k < samples; ++k) {
            const int32_t value = raw[static_cast<std::size_t>(k) * channels + c];
            atEnds += value == kLow || value == kHigh ? 1 : 0;
            pastEnds += value > kHigh || (value < kLow && value != acquisition::kNotDelivered) ? 1 : 0;
        }
        FUZZ_CHECK(sums.atFullScale[static_cast<std::size_t>(c)] == atEnds);
        FUZZ_CHECK(sums.beyondFullScale[static_cast<std::size_t>(c)] == pastEnds);
    }
}

struct Image {
    int width;
    int height;
    std::ptrdiff_t stride;
    std::vector<uint32_t> pixels;

    Image(int w, int h, std::ptrdiff_t s)
        : width(w), height(h), stride(s), pixels(static_cast<std::size_t>(s) * h, 0xff101010u) {}
    display::PixelView view() { return {pixels.data(), width, height, stride}; }
    bool paddingIntact(const Image& untouched) const {
        for (int y = 0; y < height; ++y) {
            for (std::ptrdiff_t x = width; x < stride; ++x) {
                const std::size_t at = static_cast<std::size_t>(y * stride + x);
                if (pixels[at] != untouched.pixels[at]) {
                    return false;
                }
            }
        }
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < kHeaderBytes) {
        return 0;
    }
    static constexpr int32_t kChannelCounts[] = {2, 4, 8, 16};
    const int32_t channels = kChannelCounts[data[0] % 4];
    const uint8_t imageChoice = data[1];
    display::PlotCoordinates coordinates{doubleAt(data + 2), doubleAt(data + 10), doubleAt(data + 18),
                                         doubleAt(data + 26)};
    const std::size_t entries = std::min((size - kHeaderBytes) / 4, kMostEntries);
    std::vector<int32_t> raw(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        raw[i] = entryAt(data + kHeaderBytes + 4 * i);
    }

    // The state holds the two large buffers, so one serves every input.
    static acquisition::AcquisitionState state;
    state.ChannelCount = channels;
    state.SampleRate = acquisition::kSampleRate;
    state.LeadInCount = acquisition::kLeadInCount;
    state.SampleCount = static_cast<int32_t>(entries);
    state.FullScaleVolts = 0.0;

    fakes::RecordingDriver driver;
    driver.fillSamples = [&](int32_t* samples, int32_t count) {
        FUZZ_CHECK(count == acquisition::kLeadInCount + static_cast<int32_t>(entries));
        std::fill_n(samples, acquisition::kLeadInCount, kLeadInMark);
        std::copy(raw.begin(), raw.end(), samples + acquisition::kLeadInCount);
    };
    FUZZ_CHECK(acquisition::acquireBlock(driver, state) == acquisition::DeviceOutcome::Done);

    FUZZ_CHECK(acquisition::samplesPerChannel(state) == static_cast<int32_t>(entries) / channels);
    // Every entry equal to the mark of what was not delivered reads as missing, wherever it is, and the
    // block is taken only up to the first of them.
    const std::size_t delivered =
        static_cast<std::size_t>(std::find(raw.begin(), raw.end(), acquisition::kNotDelivered) - raw.begin());
    const auto notDelivered = std::count(raw.begin(), raw.end(), acquisition::kNotDelivered);
    const int32_t samples = static_cast<int32_t>(delivered) / channels;
    const acquisition::BlockArrival& read = state.LastRead;
    FUZZ_CHECK(read.delivered == acquisition::kLeadInCount + static_cast<int32_t>(delivered));
    FUZZ_CHECK(read.notDelivered == notDelivered);
    FUZZ_CHECK(read.samplesPerChannel == samples);
    FUZZ_CHECK(read.arrival == (samples == acquisition::samplesPerChannel(state) ? acquisition::Arrival::Whole
                                : samples > 0 ? acquisition::Arrival::Partial
                                              : acquisition::Arrival::None));
    if (read.arrival == acquisition::Arrival::None) {
        // The last block's volts and means stay: this input has none of its own to check.
        return 0;
    }
    const std::size_t converted = static_cast<std::size_t>(samples) * channels;
    for (std::size_t i = 0; i < converted; ++i) {
        FUZZ_CHECK(state.Volts[i] == static_cast<double>(raw[i]) / 65536.0 / 128.0 * 5.16);
    }
    checkFullScaleCounts(state.VoltSums, raw, channels, samples);

    // The same entries again and again, past several of the stretches the conversion looks through.
    if (!raw.empty()) {
        std::vector<int32_t> repeated;
        while (repeated.size() < 3 * 2048 + 100) {
            repeated.insert(repeated.end(), raw.begin(), raw.end());
        }
        static acquisition::AcquisitionState longer;
        longer.ChannelCount = channels;
        longer.SampleRate = acquisition::kSampleRate;
        longer.LeadInCount = acquisition::kLeadInCount;
        longer.SampleCount = static_cast<int32_t>(repeated.size());
        driver.fillSamples = [&](int32_t* entries, int32_t count) {
            FUZZ_CHECK(count == acquisition::kLeadInCount + longer.SampleCount);
            std::fill_n(entries, acquisition::kLeadInCount, kLeadInMark);
            std::copy(repeated.begin(), repeated.end(), entries + acquisition::kLeadInCount);
        };
        FUZZ_CHECK(acquisition::acquireBlock(driver, longer) == acquisition::DeviceOutcome::Done);
        const auto came =
            std::find(repeated.begin(), repeated.end(), acquisition::kNotDelivered) - repeated.begin();
        const int32_t whole = static_cast<int32_t>(came) / channels;
        FUZZ_CHECK(longer.LastRead.delivered == acquisition::kLeadInCount + came);
        FUZZ_CHECK(longer.LastRead.notDelivered ==
                   std::count(repeated.begin(), repeated.end(), acquisition::kNotDelivered));
        FUZZ_CHECK(longer.LastRead.samplesPerChannel == whole);
        if (whole > 0) {
            FUZZ_CHECK(longer.VoltSums.samples == whole);
            for (std::size_t i = 0; i < static_cast<std::size_t>(whole) * channels; ++i) {
                FUZZ_CHECK(longer.Volts[i] == static_cast<double>(repeated[i]) / 65536.0 / 128.0 * 5.16);
            }
            for (int32_t c = 0; c < channels; ++c) {
                double sum = 0.0;
                for (int32_t k = 0; k < whole; ++k) {
                    sum += longer.Volts[static_cast<std::size_t>(k) * channels + c];
                }
                FUZZ_CHECK(longer.VoltSums.perChannel[static_cast<std::size_t>(c)] == sum);
            }
            checkFullScaleCounts(longer.VoltSums, repeated, channels, whole);
        }
    }

    display::ChannelMeans means{};
    means.fill(-123.0);
    const bool haveMeans = display::channelMeans(acquisition::convertedBlock(state), means);
    FUZZ_CHECK(haveMeans == (samples > 0));
    for (int32_t c = 0; c < acquisition::kMaxChannels; ++c) {
        if (!haveMeans || c >= channels) {
            FUZZ_CHECK(means[static_cast<std::size_t>(c)] == -123.0);
            continue;
        }
        double sum = 0.0;
        for (int32_t k = 0; k < samples; ++k) {
            sum += state.Volts[static_cast<std::size_t>(k) * channels + c];
        }
        const double mean = means[static_cast<std::size_t>(c)];
        FUZZ_CHECK(mean == sum / samples);
        checkVoltsText(mean, display::formatVolts(mean));
    }
    // The text of any double at all: huge, tiny, infinite or not a number.
    if (entries >= 2) {
        double any = 0.0;
        std::memcpy(&any, raw.data(), sizeof any);
        const std::string text = display::formatVolts(any);
        if (std::isfinite(any)) {
            checkVoltsText(any, text);
        }
    }

    const bool tall = (imageChoice & 1) != 0;
    const int imageWidth = tall ? 37 : 64;
    const int imageHeight = tall ? 70 : 32;
    const std::ptrdiff_t stride = imageWidth + ((imageChoice & 2) != 0 ? 5 : 0);
    uint32_t colors[acquisition::kMaxChannels];
    for (int c = 0; c < acquisition::kMaxChannels; ++c) {
        colors[c] = 0xff000000u | static_cast<uint32_t>(c + 1) * 0x0f0b07u;
    }
    const display::ChannelBlock block{state.Volts.data(), channels, samples};
    // One renderer a path, each forced onto it whatever the processor would pick, and kept, as the
    // window keeps its renderer, so that its scratch is reused.
    static std::vector<display::WaveformRenderer> renderers = [] {
        std::vector<display::WaveformRenderer> onEveryPath;
        for (const display::RendererPath path : display::kRendererPaths) {
            if (display::rendererPathRuns(path)) {
                onEveryPath.emplace_back(path);
            }
        }
        return onEveryPath;
    }();
    // As given and upside down. The fast renderer draws nothing unless left < right; the reference
    // draws whatever such coordinates give, and must stay within the image doing it.
    const Image untouched(imageWidth, imageHeight, stride);
    for (int orientation = 0; orientation < 2; ++orientation) {
        Image reference(imageWidth, imageHeight, stride);
        display::renderEverySegment(reference.view(), coordinates, block, colors);
        if (!(coordinates.left < coordinates.right)) {
            FUZZ_CHECK(reference.paddingIntact(untouched));
        }
        for (display::WaveformRenderer& renderer : renderers) {
            Image fast(imageWidth, imageHeight, stride);
            renderer.render(fast.view(), coordinates, block, colors);
            FUZZ_CHECK(fast.pixels ==
                       (coordinates.left < coordinates.right ? reference.pixels : untouched.pixels));
        }
        std::swap(coordinates.top, coordinates.bottom);
    }
    return 0;
}
