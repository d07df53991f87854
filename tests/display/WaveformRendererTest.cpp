#include "display/WaveformRenderer.h"

#include "display/ChannelColours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// Counts every allocation of this executable, so that a test can show the renderer allocates nothing
// once warm.
namespace {
std::atomic<long> allocationCount{0};
}

// GCC takes the free() below for a mismatch, though it pairs with the malloc() here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++allocationCount;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

using xscale::display::ChannelBlock;
using xscale::display::ChannelRows;
using xscale::display::drawSegment;
using xscale::display::HiddenChannels;
using xscale::display::PixelView;
using xscale::display::PlotCoordinates;
using xscale::display::RendererPath;
using xscale::display::rendererPathName;
using xscale::display::rendererPathRuns;
using xscale::display::renderEverySegment;
using xscale::display::WaveformRenderer;

constexpr uint32_t kBackground = xscale::display::kPlotBackground;
constexpr uint32_t kColors[16] = {0xff000000, 0xffff0000, 0xff00ff00, 0xffffff00, 0xff800080, 0xff00ffff,
                                  0xff808080, 0xffffffff, 0xff800000, 0xff008000, 0xff000080, 0xff808000,
                                  0xffff00ff, 0xff008080, 0xffc0c0c0, 0xffff8000};

// An image with a guard border around the part the renderers see, so that a write outside the view, or a
// wrong stride, shows up.
class GuardedImage {
public:
    static constexpr int kGuard = 3;
    static constexpr uint32_t kGuardColor = 0xff123456;

    GuardedImage(int width, int height)
        : width_(width), height_(height), stride_(width + 2 * kGuard),
          pixels_(static_cast<std::size_t>(stride_) * (height + 2 * kGuard), kGuardColor) {
        for (int y = 0; y < height_; ++y) {
            std::fill_n(&at(0, y), width_, kBackground);
        }
    }

    PixelView view() { return PixelView{&at(0, 0), width_, height_, stride_}; }
    uint32_t& at(int x, int y) {
        return pixels_[static_cast<std::size_t>(y + kGuard) * stride_ + x + kGuard];
    }
    uint32_t pixel(int x, int y) const {
        return pixels_[static_cast<std::size_t>(y + kGuard) * stride_ + x + kGuard];
    }
    int width() const { return width_; }
    int height() const { return height_; }

    bool guardIntact() const {
        for (int y = -kGuard; y < height_ + kGuard; ++y) {
            for (int x = -kGuard; x < width_ + kGuard; ++x) {
                const bool inside = x >= 0 && x < width_ && y >= 0 && y < height_;
                if (!inside && pixel(x, y) != kGuardColor) {
                    return false;
                }
            }
        }
        return true;
    }

    int countOf(uint32_t color) const {
        int count = 0;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                count += pixel(x, y) == color;
            }
        }
        return count;
    }

private:
    int width_;
    int height_;
    int stride_;
    std::vector<uint32_t> pixels_;
};

testing::AssertionResult samePicture(const GuardedImage& expected, const GuardedImage& actual) {
    if (!expected.guardIntact() || !actual.guardIntact()) {
        return testing::AssertionFailure() << "a renderer wrote outside the image";
    }
    long differing = 0;
    int firstX = -1;
    int firstY = -1;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (expected.pixel(x, y) != actual.pixel(x, y)) {
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    }
    if (differing == 0) {
        return testing::AssertionSuccess();
    }
    std::ostringstream message;
    message << differing << " pixels differ; the first at (" << firstX << ", " << firstY << "): expected "
            << std::hex << expected.pixel(firstX, firstY) << ", got " << actual.pixel(firstX, firstY);
    return testing::AssertionFailure() << message.str();
}

// One block drawn into fresh images both ways: segment by segment (the expected picture) and by renderer.
struct BothWays {
    GuardedImage expected;
    GuardedImage actual;
};

BothWays renderBothWays(WaveformRenderer& renderer, int width, int height, const PlotCoordinates& coordinates,
                        const ChannelBlock& block, HiddenChannels hidden = 0, const uint32_t* colors = kColors) {
    BothWays drawn{GuardedImage(width, height), GuardedImage(width, height)};
    renderEverySegment(drawn.expected.view(), coordinates, block, colors, hidden);
    renderer.render(drawn.actual.view(), coordinates, block, colors, hidden);
    return drawn;
}

enum class Signal {
    Square,
    Spike,
    FlatOnRowEdges,  // integer volts on a plot of one volt per row: every line lies on a row boundary
    JustOffRowEdges, // the same, 1e-10 V above or below: on the boundary once rounded to float, off it before
    FlatAtZero,
    SineNoise,
    RandomWalk,
    FarBeyond,
    FullScale, // the device's full +-5.16 V
    Crossing,
    OneValueEach, // even channels at rows of their own inside +-5 V, odd ones on its edge or beyond it
};

// How the plot's x range relates to the block.
enum class XRange {
    WholeBlock,      // 0 .. n - 1
    OnColumnEdges,   // one sample per column, each exactly on a column's left edge
    ColumnCentres,   // one sample per column, each in the middle of its column
    TwoColumnsApart, // samples on every other column edge, columns between them hold none
    InsideBlock,     // the block runs past both sides of the plot
    WiderThanBlock,  // the block starts and ends inside the plot
};

struct Fixture {
    const char* name;
    Signal signal;
    int width;
    int height;
    int samplesPerChannel; // 0: a million segments, spread over the channels
    XRange xRange;
    double top;
    double bottom;
};

constexpr int kMillionSegments = 999'680; // 2 x 499,840 and 16 x 62,480

const Fixture kFixtures[] = {
    {"SquareWave", Signal::Square, 737, 369, 4096, XRange::WholeBlock, 5, -5},
    {"OneSampleSpike", Signal::Spike, 737, 369, 4096, XRange::WholeBlock, 5, -5},
    {"FlatOnRowBoundaries", Signal::FlatOnRowEdges, 737, 369, 4096, XRange::WholeBlock, 369, 0},
    {"FlatOnRowBoundariesOneSamplePerColumn", Signal::FlatOnRowEdges, 737, 369, 737, XRange::OnColumnEdges,
     369, 0},
    {"JustOffRowBoundaries", Signal::JustOffRowEdges, 737, 369, 4096, XRange::WholeBlock, 369, 0},
    {"FlatAtZeroAllChannels", Signal::FlatAtZero, 737, 369, 4096, XRange::WholeBlock, 5, -5},
    {"SineNoise", Signal::SineNoise, 737, 369, 32768, XRange::WholeBlock, 5, -5},
    {"SineNoiseNegativeAtTop", Signal::SineNoise, 737, 369, 32768, XRange::WholeBlock, -5, 5},
    {"RandomWalk", Signal::RandomWalk, 737, 369, 32768, XRange::WholeBlock, 5, -5},
    {"RandomWalkNegativeAtTop", Signal::RandomWalk, 737, 369, 32768, XRange::WholeBlock, -5, 5},
    {"FarBeyondTheRange", Signal::FarBeyond, 737, 369, 4096, XRange::WholeBlock, 5, -5},
    {"FullScaleOnTinyRange", Signal::FullScale, 737, 369, 32768, XRange::WholeBlock, 0.01, -0.01},
    {"ChannelsCross", Signal::Crossing, 737, 369, 4096, XRange::WholeBlock, 5, -5},
    {"StartUpBlock", Signal::SineNoise, 737, 369, 1024, XRange::WholeBlock, 5, -5},
    {"FewerSamplesThanColumns", Signal::RandomWalk, 1474, 738, 1024, XRange::WholeBlock, 5, -5},
    {"FewSamplesSquare", Signal::Square, 737, 369, 100, XRange::WholeBlock, 5, -5},
    {"OneSamplePerColumnOnEdges", Signal::RandomWalk, 737, 369, 737, XRange::OnColumnEdges, 5, -5},
    {"OneSamplePerColumnCentred", Signal::SineNoise, 737, 369, 737, XRange::ColumnCentres, 5, -5},
    {"TwoColumnsPerSample", Signal::Square, 737, 369, 400, XRange::TwoColumnsApart, -5, 5},
    {"BlockRunsPastBothSides", Signal::SineNoise, 737, 369, 4096, XRange::InsideBlock, 5, -5},
    {"BlockInsideThePlot", Signal::RandomWalk, 737, 369, 1024, XRange::WiderThanBlock, 5, -5},
    {"HighDpi", Signal::SineNoise, 1474, 738, 32768, XRange::WholeBlock, 5, -5},
    {"HighDpiFlatOnRowBoundaries", Signal::FlatOnRowEdges, 1474, 738, 4096, XRange::WholeBlock, 369, 0},
    // A block of one sample a channel: each channel's dot, where it falls inside the plot.
    {"OneSampleEach", Signal::OneValueEach, 737, 369, 1, XRange::WiderThanBlock, 5, -5},
    {"OneSampleEachInTheFirstColumnCentre", Signal::OneValueEach, 737, 369, 1, XRange::ColumnCentres, -5, 5},
    {"OneSampleEachOnTheLeftEdgeHighDpi", Signal::OneValueEach, 1474, 738, 1, XRange::OnColumnEdges, 5, -5},
    {"LargestBlock", Signal::SineNoise, 737, 369, 0, XRange::WholeBlock, 5, -5},
    {"LargestBlockRandomWalkHighDpi", Signal::RandomWalk, 1474, 738, 0, XRange::WholeBlock, -5, 5},
};

void PrintTo(const Fixture& fixture, std::ostream* out) {
    *out << fixture.name;
}

const Fixture& fixtureNamed(std::string_view name) {
    return *std::find_if(std::begin(kFixtures), std::end(kFixtures),
                         [&](const Fixture& fixture) { return fixture.name == name; });
}

PlotCoordinates coordinatesFor(const Fixture& fixture, int samples) {
    PlotCoordinates coordinates{0.0, fixture.top, 0.0, fixture.bottom};
    switch (fixture.xRange) {
    case XRange::WholeBlock:
        coordinates.right = samples - 1;
        break;
    case XRange::OnColumnEdges:
        coordinates.right = fixture.width;
        break;
    case XRange::ColumnCentres:
        coordinates.left = -0.5;
        coordinates.right = fixture.width - 0.5;
        break;
    case XRange::TwoColumnsApart:
        coordinates.right = fixture.width / 2.0;
        break;
    case XRange::InsideBlock:
        coordinates.left = 100.3;
        coordinates.right = samples - 200.7;
        break;
    case XRange::WiderThanBlock:
        coordinates.left = -37.25;
        coordinates.right = samples * 1.5;
        break;
    }
    return coordinates;
}

// volts[k * channels + c], the same for every run (fixed seed).
std::vector<double> makeVolts(Signal signal, int channels, int samples) {
    std::mt19937_64 random(20240611u + static_cast<unsigned>(channels));
    std::normal_distribution<double> noise(0.0, 1.0);
    std::uniform_int_distribution<int> pick(0, 11);
    const double farValues[] = {1e300,
                                -1e300,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                4e38,
                                -4e38,
                                1e30,
                                -1e6,
                                55.0,
                                -5.0};
    std::vector<double> volts(static_cast<std::size_t>(channels) * samples);
    std::vector<double> walk(channels, 0.0);
    for (int k = 0; k < samples; ++k) {
        for (int c = 0; c < channels; ++c) {
            const double phase = 2.0 * std::numbers::pi * k / 1500.0 + c * 0.7;
            double v = 0.0;
            switch (signal) {
            case Signal::Square:
                v = ((k + 7 * c) / 16) % 2 == 0 ? 4.0 - 0.25 * c : -4.0 + 0.25 * c;
                break;
            case Signal::Spike:
                v = k == samples / 2 + c ? 4.5 : k == samples / 3 + 2 * c ? -4.9 : 0.0;
                break;
            case Signal::FlatOnRowEdges:
                v = 20.0 * c + 1.0;
                break;
            case Signal::JustOffRowEdges:
                v = 20.0 * c + 1.0 + (k % 2 == 0 ? 1e-10 : -1e-10);
                break;
            case Signal::FlatAtZero:
                v = 0.0;
                break;
            case Signal::SineNoise:
                v = 4.0 * std::sin(phase) + 0.3 * noise(random);
                break;
            case Signal::RandomWalk:
                walk[c] += 0.05 * noise(random);
                v = walk[c];
                break;
            case Signal::FarBeyond: {
                const int choice = pick(random);
                v = choice < 10 ? farValues[choice] : 3.0 * noise(random);
                break;
            }
            case Signal::FullScale:
                v = 5.16 * std::sin(phase) + 0.005 * noise(random);
                break;
            case Signal::OneValueEach:
                v = c % 2 == 0 ? 4.9 - 0.6 * c
                               : farValues[std::size(farValues) - 1 - (c / 2) % std::size(farValues)];
                break;
            case Signal::Crossing: {
                const double ramp = -4.0 + 8.0 * k / (samples - 1);
                v = (c % 2 == 0 ? ramp : -ramp) * (1.0 - 0.05 * c) + 0.05 * noise(random);
                break;
            }
            }
            volts[static_cast<std::size_t>(k) * channels + c] = v;
        }
    }
    return volts;
}

// A fixture's signal on `channels` channels of `samples` samples each, drawn both ways.
BothWays renderFixtureBothWays(WaveformRenderer& renderer, const Fixture& fixture, int channels,
                               int samples) {
    const std::vector<double> volts = makeVolts(fixture.signal, channels, samples);
    return renderBothWays(renderer, fixture.width, fixture.height, coordinatesFor(fixture, samples),
                          ChannelBlock{volts.data(), channels, samples});
}

// Every renderer path is tested whatever this processor has: one it cannot run is skipped, and says so.
// For a fixture's SetUp: GTEST_SKIP there keeps the test's body from running, while in the body it would
// end only this function.
void skipUnlessItRuns(RendererPath path) {
    if (!rendererPathRuns(path)) {
        GTEST_SKIP() << "the " << rendererPathName(path) << " path does not run here: "
                     << (path == RendererPath::Avx2 ? "this processor (or build) has no AVX2"
                                                    : "this build has no SSE2");
    }
}

// A renderer forced onto one path.
WaveformRenderer rendererOn(RendererPath path) {
    WaveformRenderer renderer(path);
    EXPECT_EQ(renderer.path(), path);
    return renderer;
}

class FastMatchesEverySegment : public testing::TestWithParam<std::tuple<Fixture, int, RendererPath>> {
protected:
    void SetUp() override { skipUnlessItRuns(std::get<2>(GetParam())); }
};

TEST_P(FastMatchesEverySegment, SamePixels) {
    const auto& [fixture, channels, path] = GetParam();
    const int samples =
        fixture.samplesPerChannel > 0 ? fixture.samplesPerChannel : kMillionSegments / channels;
    WaveformRenderer renderer = rendererOn(path);
    const BothWays drawn = renderFixtureBothWays(renderer, fixture, channels, samples);

    ASSERT_LT(drawn.expected.countOf(kBackground), fixture.width * fixture.height)
        << "the fixture draws nothing";
    EXPECT_TRUE(samePicture(drawn.expected, drawn.actual));
}

std::string fixtureName(const testing::TestParamInfo<FastMatchesEverySegment::ParamType>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param)) +
           "Channels_" + std::string(rendererPathName(std::get<2>(info.param)));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FastMatchesEverySegment,
                         testing::Combine(testing::ValuesIn(kFixtures), testing::Values(2, 4, 8, 16),
                                          testing::ValuesIn(xscale::display::kRendererPaths)),
                         fixtureName);

// A zoomed view: part of the block across the plot, its edges anywhere between samples. An edge lies at
// `offset` + `ofBlock` x the samples per channel.
struct ViewEdge {
    double offset;
    double ofBlock = 0.0;
};

struct ZoomedView {
    const char* name;
    ViewEdge left;
    ViewEdge right;
};

const ZoomedView kZoomedViews[] = {
    {"InsideOneSegment", {100.25}, {100.75}},
    {"TenSamplesFromBetweenTwo", {1000.5}, {1010.5}},
    {"TenSamplesFromOne", {1000}, {1010}},
    {"EndingAtTheLastSample", {-11, 1}, {-1, 1}},
    {"StartingAtTheLastSample", {-1, 1}, {9, 1}},
    {"AnEighth", {0, 0.375}, {0, 0.5}},
    {"WholeBlock", {0}, {0, 1}},
    // As the trigger places them: a crossing's instant, between two samples, at a view's middle.
    {"TriggeredHalfTheBlockAtAFraction", {1234.56789 - 1024}, {1234.56789 + 1024}},
    {"TriggeredTenSamplesAtAFraction", {2000.123 - 5}, {2000.123 + 5}},
};

class ZoomedViewsMatchEverySegment
    : public testing::TestWithParam<std::tuple<ZoomedView, int, int, RendererPath>> {
protected:
    void SetUp() override { skipUnlessItRuns(std::get<3>(GetParam())); }
};

// Signals that cross many rows within one sample, so that a zoomed segment spans columns and rows alike.
TEST_P(ZoomedViewsMatchEverySegment, SamePixels) {
    const auto& [zoomed, channels, width, path] = GetParam();
    constexpr int kSamples = 4096;
    const auto at = [](const ViewEdge& edge) { return edge.offset + edge.ofBlock * kSamples; };
    const PlotCoordinates coordinates{at(zoomed.left), 5, at(zoomed.right), -5};
    WaveformRenderer renderer = rendererOn(path);
    for (const Signal signal : {Signal::Square, Signal::SineNoise, Signal::Crossing}) {
        const std::vector<double> volts = makeVolts(signal, channels, kSamples);
        const BothWays drawn = renderBothWays(renderer, width, width / 2, coordinates,
                                              ChannelBlock{volts.data(), channels, kSamples});
        ASSERT_LT(drawn.expected.countOf(kBackground), width * (width / 2)) << "the view draws nothing";
        EXPECT_TRUE(samePicture(drawn.expected, drawn.actual)) << "signal " << static_cast<int>(signal);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Views, ZoomedViewsMatchEverySegment,
    testing::Combine(testing::ValuesIn(kZoomedViews), testing::Values(2, 16), testing::Values(737, 1474),
                     testing::ValuesIn(xscale::display::kRendererPaths)),
    [](const testing::TestParamInfo<ZoomedViewsMatchEverySegment::ParamType>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param)) +
               "Channels_" + std::to_string(std::get<2>(info.param)) + "Columns_" +
               std::string(rendererPathName(std::get<3>(info.param)));
    });

// The path-by-path tests below.
class EveryPath : public testing::TestWithParam<RendererPath> {
protected:
    void SetUp() override { skipUnlessItRuns(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Paths, EveryPath, testing::ValuesIn(xscale::display::kRendererPaths),
                         [](const testing::TestParamInfo<RendererPath>& info) {
                             return std::string(rendererPathName(info.param));
                         });

// A renderer reused across blocks of different sizes and channel counts keeps drawing the same pictures,
// also for channel counts the device does not offer (they leave channels over for narrower registers).
TEST_P(EveryPath, ReusedAcrossBlocksMatchesEverySegment) {
    WaveformRenderer renderer = rendererOn(GetParam());
    for (const int channels : {16, 2, 8, 4, 6, 3, 1, 10, 5, 7}) {
        for (const char* name : {"SineNoise", "FewerSamplesThanColumns", "OneSampleSpike", "OneSampleEach"}) {
            const Fixture& fixture = fixtureNamed(name);
            const BothWays drawn =
                renderFixtureBothWays(renderer, fixture, channels, fixture.samplesPerChannel);
            EXPECT_TRUE(samePicture(drawn.expected, drawn.actual))
                << fixture.name << ", " << channels << " channels";
        }
    }
}

TEST_P(EveryPath, HigherChannelCoversLowerWhereTheyOverlap) {
    const int samples = 2000;
    std::vector<double> volts = makeVolts(Signal::SineNoise, 2, samples);
    for (int k = 0; k < samples; ++k) {
        volts[2 * k + 1] = volts[2 * k]; // channel 1 traces channel 0 exactly
    }
    const ChannelBlock block{volts.data(), 2, samples};
    WaveformRenderer renderer = rendererOn(GetParam());
    const BothWays drawn =
        renderBothWays(renderer, 737, 369, PlotCoordinates{0, 5, samples - 1.0, -5}, block);

    EXPECT_EQ(drawn.actual.countOf(kColors[0]), 0);
    EXPECT_GT(drawn.actual.countOf(kColors[1]), 737);
    EXPECT_TRUE(samePicture(drawn.expected, drawn.actual));
}

// A hidden channel draws nothing, not even a one-sample block's dot, and the channels below it show where
// it would have covered them; the bits name the first 32 channels only.
TEST_P(EveryPath, HiddenChannelsMatchEverySegment) {
    uint32_t colors[34];
    for (int c = 0; c < 34; ++c) {
        colors[c] = c < 16 ? kColors[c] : 0xff200000u + static_cast<uint32_t>(c);
    }
    const struct {
        const char* name;
        int channels;
        int samples;
        Signal signal;
        HiddenChannels hidden;
        std::vector<int> shown; // channels whose colour must appear
    } cases[] = {
        {"one of 16", 16, 4096, Signal::Crossing, 1u << 5, {4, 6}},
        {"the top one of 2", 2, 4096, Signal::Crossing, 1u << 1, {0}},
        {"all but one of 16", 16, 4096, Signal::Crossing, 0xffffu & ~(1u << 7), {7}},
        {"a one-sample block's", 4, 1, Signal::OneValueEach, 1u << 2, {0}},
        {"all of 16", 16, 4096, Signal::Crossing, 0xffffu, {}},
        {"every bit, 34 channels: 32 and 33 still drawn", 34, 1024, Signal::Crossing, ~0u, {32, 33}},
    };
    WaveformRenderer renderer = rendererOn(GetParam());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> volts = makeVolts(c.signal, c.channels, c.samples);
        const PlotCoordinates coordinates{-0.5, 5, c.samples - 0.5, -5};
        const BothWays drawn = renderBothWays(renderer, 737, 369, coordinates,
                                              ChannelBlock{volts.data(), c.channels, c.samples}, c.hidden, colors);
        EXPECT_TRUE(samePicture(drawn.expected, drawn.actual));
        for (int channel = 0; channel < std::min(c.channels, 32); ++channel) {
            if ((c.hidden & (1u << channel)) != 0) {
                EXPECT_EQ(drawn.actual.countOf(colors[channel]), 0) << "hidden channel " << channel;
            }
        }
        for (const int channel : c.shown) {
            EXPECT_GT(drawn.actual.countOf(colors[channel]), 0) << "channel " << channel;
        }
        if (c.shown.empty()) {
            EXPECT_EQ(drawn.actual.countOf(kBackground), 737 * 369) << "the image stays as it was";
        }
    }
}

// The reference for channels in rows of their own: each channel alone, drawn segment by segment into an
// image of just its rows, channel 0 first; rows beyond the image draw nothing.
void renderEachInItsRows(GuardedImage& image, const PlotCoordinates& coordinates, const ChannelBlock& block,
                         HiddenChannels hidden, const std::vector<ChannelRows>& rows) {
    for (int c = 0; c < block.channelCount; ++c) {
        const ChannelRows& own = rows[static_cast<std::size_t>(c)];
        if (own.first < 0 || own.count < 0 || own.first + own.count > image.height()) {
            continue;
        }
        PixelView lane = image.view();
        lane.pixels += own.first * lane.stride;
        lane.height = own.count;
        renderEverySegment(lane, PlotCoordinates{coordinates.left, own.top, coordinates.right, own.bottom},
                           block, kColors, hidden | ~(HiddenChannels{1} << c));
    }
}

// `channels` lanes of `height` rows from the top, split as evenly as whole rows allow, each with its
// own volts: the range typed, zoomed, upside down, tiny or far beyond the samples.
std::vector<ChannelRows> lanesOwnVolts(int height, int channels) {
    const double volts[][2] = {{5, -5}, {1, -0.5}, {-5, 5}, {0.01, -0.01}, {4.5, 3.9}, {1e6, -1e6}, {-2, 8}};
    std::vector<ChannelRows> rows;
    for (int c = 0; c < channels; ++c) {
        const int first = c * height / channels;
        const double* range = volts[c % std::size(volts)];
        rows.push_back(ChannelRows{first, (c + 1) * height / channels - first, range[0], range[1]});
    }
    return rows;
}

// Each channel in rows of its own is the reference's picture of that channel alone in those rows, on
// every path: lanes of the plot in volts of their own, at 100 % and 200 %, whole and zoomed, with hidden
// channels, and rows the plot never gives (overlapping, of one row or none, beyond the image).
TEST_P(EveryPath, ChannelRowsMatchEachChannelAloneInItsRows) {
    const auto uneven = [](int height, int channels) {
        std::vector<ChannelRows> rows = lanesOwnVolts(height, channels);
        const ChannelRows odd[] = {
            {0, 1, 5, -5},                   // one row, at the top
            {height - 1, 1, 0.2, -0.2},      // one row, at the bottom
            {height / 3, height / 2, 5, -5}, // over the lanes of others
            {10, 0, 5, -5},                  // no rows
            {-1, 20, 5, -5},                 // beyond the top
            {height - 20, 21, 5, -5},        // beyond the bottom
            {0, height, -5, 5},              // the whole image upside down
        };
        for (std::size_t c = 0; c < rows.size(); ++c) {
            rows[c] = odd[c % std::size(odd)];
        }
        return rows;
    };
    const struct {
        const char* name;
        int channels;
        int samples;
        Signal signal;
        HiddenChannels hidden;
        bool zoomed;
        std::function<std::vector<ChannelRows>(int, int)> rows;
    } cases[] = {
        {"16 lanes, the largest block", 16, kMillionSegments / 16, Signal::SineNoise, 0, false,
         lanesOwnVolts},
        {"2 lanes, the largest block", 2, kMillionSegments / 2, Signal::RandomWalk, 0, false, lanesOwnVolts},
        {"16 lanes zoomed into ten samples", 16, 4096, Signal::Crossing, 0, true, lanesOwnVolts},
        {"8 lanes, fewer samples than columns", 8, 300, Signal::Square, 0, false, lanesOwnVolts},
        {"4 lanes far beyond their volts", 4, 4096, Signal::FarBeyond, 0, false, lanesOwnVolts},
        {"one sample each", 4, 1, Signal::OneValueEach, 0, false, lanesOwnVolts},
        {"16 lanes, some hidden", 16, 4096, Signal::SineNoise, 0b1010'0000'0100'0001u, false, lanesOwnVolts},
        {"uneven rows", 7, 4096, Signal::Crossing, 0, false, uneven},
        {"uneven rows zoomed", 14, 4096, Signal::SineNoise, 1u << 3, true, uneven},
    };
    WaveformRenderer renderer = rendererOn(GetParam());
    for (const auto& c : cases) {
        for (const int width : {737, 1474}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(width) + " columns");
            const int height = width / 2;
            const std::vector<double> volts = makeVolts(c.signal, c.channels, c.samples);
            const ChannelBlock block{volts.data(), c.channels, c.samples};
            const PlotCoordinates coordinates = c.zoomed ? PlotCoordinates{1000.5, 0, 1010.5, 0}
                                                         : PlotCoordinates{-0.5, 0, c.samples - 0.5, 0};
            const std::vector<ChannelRows> rows = c.rows(height, c.channels);
            GuardedImage expected(width, height);
            GuardedImage actual(width, height);
            renderEachInItsRows(expected, coordinates, block, c.hidden, rows);
            renderer.render(actual.view(), coordinates, block, kColors, c.hidden, rows.data());
            ASSERT_LT(expected.countOf(kBackground), width * height) << "the case draws nothing";
            EXPECT_TRUE(samePicture(expected, actual));
        }
    }
}

// Rows of its own that are the whole image in the plot's volts draw what the plot draws without them.
TEST_P(EveryPath, ChannelRowsOfTheWholeImageDrawTheOverlaidPicture) {
    const std::vector<double> volts = makeVolts(Signal::Crossing, 16, 4096);
    const ChannelBlock block{volts.data(), 16, 4096};
    const PlotCoordinates coordinates{0, 5, 4095, -5};
    const std::vector<ChannelRows> rows(16, ChannelRows{0, 369, 5, -5});
    WaveformRenderer renderer = rendererOn(GetParam());
    GuardedImage overlaid(737, 369);
    GuardedImage inRows(737, 369);
    renderer.render(overlaid.view(), coordinates, block, kColors, 1u << 4);
    renderer.render(inRows.view(), coordinates, block, kColors, 1u << 4, rows.data());
    EXPECT_TRUE(samePicture(overlaid, inRows));
}

TEST(WaveformRenderer, ChannelWithNoSamplesDrawsNothing) {
    const double volts[] = {1.0};
    WaveformRenderer renderer;
    const BothWays drawn =
        renderBothWays(renderer, 737, 369, PlotCoordinates{0, 5, 10, -5}, ChannelBlock{volts, 1, 0});
    EXPECT_EQ(drawn.actual.countOf(kBackground), 737 * 369);
    EXPECT_EQ(drawn.expected.countOf(kBackground), 737 * 369);
}

// One sample a channel: each lights the pixel the line rule maps it to, in its colour, and one beyond the
// range lights nothing. Sample 0 at device x 2.5 x 737 / 10 = 184.25; 1, 2 and 3 V at device y 147.6,
// 110.7 and 73.8; 6 V above the top.
TEST_P(EveryPath, OneSampleLightsItsPixel) {
    const double volts[] = {1.0, 2.0, 6.0, 3.0};
    WaveformRenderer renderer = rendererOn(GetParam());
    const BothWays drawn =
        renderBothWays(renderer, 737, 369, PlotCoordinates{-2.5, 5, 7.5, -5}, ChannelBlock{volts, 4, 1});
    for (const GuardedImage* image : {&drawn.expected, &drawn.actual}) {
        EXPECT_EQ(image->countOf(kBackground), 737 * 369 - 3);
        EXPECT_EQ(image->pixel(184, 147), kColors[0]);
        EXPECT_EQ(image->pixel(184, 110), kColors[1]);
        EXPECT_EQ(image->pixel(184, 73), kColors[3]);
        EXPECT_TRUE(image->guardIntact());
    }
}

// A flat line at 0 V on +-5 V over 369 rows sits at device y 184.5: exactly row 184, in every column.
TEST(LineRule, FlatLineAtZeroLightsOneRow) {
    GuardedImage image(737, 369);
    drawSegment(image.view(), PlotCoordinates{0, 5, 737, -5}, 0, 0, 737, 0, kColors[1]);
    for (int x = 0; x < 737; ++x) {
        EXPECT_EQ(image.pixel(x, 184), kColors[1]) << "column " << x;
    }
    EXPECT_EQ(image.countOf(kColors[1]), 737);
    EXPECT_TRUE(image.guardIntact());
}

// From +4 V to -4 V: device y 36.9 to 332.1, so rows 36 .. 332 of the one column x = 10 falls in.
TEST(LineRule, VerticalSpikeLightsTheWholeColumnSpan) {
    for (const bool downwards : {true, false}) {
        GuardedImage image(737, 369);
        drawSegment(image.view(), PlotCoordinates{0, 5, 737, -5}, 10.5, downwards ? 4 : -4, 10.5,
                    downwards ? -4 : 4, kColors[2]);
        EXPECT_EQ(image.countOf(kColors[2]), 332 - 36 + 1);
        EXPECT_EQ(image.pixel(10, 36), kColors[2]);
        EXPECT_EQ(image.pixel(10, 332), kColors[2]);
        EXPECT_EQ(image.pixel(10, 35), kBackground);
        EXPECT_EQ(image.pixel(10, 333), kBackground);
    }
}

// A diagonal across four columns covers, per column, the rows between its heights at the column's edges.
TEST(LineRule, DiagonalCoversRowsBetweenItsHeightsAtTheColumnEdges) {
    GuardedImage image(8, 8);
    // Device (1.5, 0.5) to (5.5, 4.5): heights 0.5|1|2|3|4|4.5 at x 1.5, 2, 3, 4, 5, 5.5.
    drawSegment(image.view(), PlotCoordinates{0, 0, 8, 8}, 1.5, 0.5, 5.5, 4.5, kColors[7]);
    const int expectedRows[8][2] = {{-1, -1}, {0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 4}, {-1, -1}, {-1, -1}};
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            const bool lit = y >= expectedRows[x][0] && y <= expectedRows[x][1];
            EXPECT_EQ(image.pixel(x, y), lit ? kColors[7] : kBackground) << "(" << x << ", " << y << ")";
        }
    }
}

// In the column whose left edge a segment ends on, it has only its end point, at that point's own
// height: interpolating to the edge would give 3.9999999999999996 here and light row 3 as well.
TEST(LineRule, AnEndOnAColumnEdgeKeepsItsOwnHeightThere) {
    GuardedImage image(8, 8);
    drawSegment(image.view(), PlotCoordinates{0, 0, 8, 8}, 0, -5e-12, 2, 4, kColors[1]);
    EXPECT_EQ(image.pixel(2, 4), kColors[1]);
    EXPECT_EQ(image.pixel(2, 3), kBackground);
}

// Rows and columns round down, so a line half a pixel above or left of the image lies outside it.
TEST(LineRule, LinesJustOutsideTheImageLightNothing) {
    const PlotCoordinates coordinates{0, 0, 8, 8}; // one user unit per device pixel
    GuardedImage image(8, 8);
    drawSegment(image.view(), coordinates, 0, -0.5, 8, -0.01, kColors[1]); // above the top row
    drawSegment(image.view(), coordinates, 0, 8, 8, 9, kColors[1]);        // from the bottom edge down
    drawSegment(image.view(), coordinates, -0.5, 0, -0.01, 8, kColors[1]); // left of the first column
    drawSegment(image.view(), coordinates, 8, 0, 9, 8, kColors[1]);        // from the right edge onwards
    EXPECT_EQ(image.countOf(kBackground), 64);
    EXPECT_TRUE(image.guardIntact());
}

TEST(LineRule, DirectionDoesNotMatter) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> x(-50.0, 787.0);
    std::uniform_real_distribution<double> y(-8.0, 8.0);
    const PlotCoordinates coordinates{0, 5, 737, -5};
    for (int i = 0; i < 200; ++i) {
        const double x0 = x(random), y0 = y(random), x1 = x(random), y1 = y(random);
        GuardedImage forwards(737, 369);
        GuardedImage backwards(737, 369);
        drawSegment(forwards.view(), coordinates, x0, y0, x1, y1, kColors[1]);
        drawSegment(backwards.view(), coordinates, x1, y1, x0, y0, kColors[1]);
        ASSERT_TRUE(samePicture(forwards, backwards)) << "segment " << i;
    }
}

// Segments reaching far beyond the plot, in any direction and with either axis reversed, stay inside.
TEST(LineRule, NothingIsDrawnOutsideTheImage) {
    std::mt19937_64 random(11);
    const double values[] = {-1e300, -1e30, -1e9, -800.0, -6.0, 0.0, 3.0, 6.0, 800.0, 1e9, 1e30, 1e300};
    std::uniform_int_distribution<int> pick(0, std::size(values) - 1);
    for (const PlotCoordinates& coordinates : {PlotCoordinates{0, 5, 737, -5}, PlotCoordinates{737, -5, 0, 5},
                                               PlotCoordinates{-1e-30, 1e-30, 1e-30, -1e-30}}) {
        GuardedImage image(737, 369);
        for (int i = 0; i < 500; ++i) {
            drawSegment(image.view(), coordinates, values[pick(random)], values[pick(random)],
                        values[pick(random)], values[pick(random)], kColors[i % 16]);
        }
        EXPECT_TRUE(image.guardIntact());
        EXPECT_LT(image.countOf(kBackground), 737 * 369);
    }
}

// Coordinates no command sets (huge, tiny, equal or not numbers) map some points to infinities or NaN:
// still nothing is drawn outside the image, no such value reaches an integer, and both renderers agree.
// NaN volts are drawn safely too, though the two renderers may then differ.
TEST_P(EveryPath, AnyCoordinatesAndVoltsStaySafe) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const int samples = 3000;
    const double last = samples - 1.0;
    const PlotCoordinates
        cases[] =
            {
                {0, 1e308, last, -1e308}, // an infinite height per volt difference: NaN rows
                {-1e308, 5, 1e308, -5},   // an infinite width: NaN columns
                {0, 5, last, 5},          // no height at all
                {0, kInf, last, -kInf},   {0, 5e-324, last, -5e-324}, {0, kNaN, last, -5},
                {kNaN, 5, last, -5},      {0, 5, kNaN, -5},           {-kInf, 5, kInf, -5},
                {0, -5, 1e-300, 5}, // every sample but the first beyond the right edge
            };
    const std::vector<double> walk = makeVolts(Signal::RandomWalk, 4, samples);
    std::vector<double> withNaN = makeVolts(Signal::FarBeyond, 4, samples);
    for (std::size_t i = 0; i < withNaN.size(); i += 7) {
        withNaN[i] = kNaN;
    }
    for (const PlotCoordinates& coordinates : cases) {
        WaveformRenderer renderer = rendererOn(GetParam());
        const BothWays drawn =
            renderBothWays(renderer, 97, 41, coordinates, ChannelBlock{walk.data(), 4, samples});
        EXPECT_TRUE(samePicture(drawn.expected, drawn.actual))
            << coordinates.left << ", " << coordinates.top << ", " << coordinates.right << ", "
            << coordinates.bottom;
        for (const auto& coordinatesForNaN : {coordinates, PlotCoordinates{0, 5, last, -5}}) {
            const BothWays nan =
                renderBothWays(renderer, 97, 41, coordinatesForNaN, ChannelBlock{withNaN.data(), 4, samples});
            EXPECT_TRUE(nan.expected.guardIntact() && nan.actual.guardIntact());
        }
    }
}

TEST(RendererPaths, TheFastestThatRunsIsChosenAndEachIsFoundByName) {
    for (const RendererPath path : xscale::display::kRendererPaths) {
        EXPECT_EQ(xscale::display::rendererPathNamed(rendererPathName(path)), path);
        EXPECT_TRUE(!rendererPathRuns(path) || path <= xscale::display::fastestRendererPath())
            << rendererPathName(path) << " runs but a slower path was chosen";
    }
    EXPECT_EQ(xscale::display::rendererPathNamed("avx2"), std::nullopt);
    EXPECT_TRUE(rendererPathRuns(RendererPath::Plain));
    EXPECT_EQ(WaveformRenderer().path(), xscale::display::fastestRendererPath());
}

TEST(WaveformRenderer, AllocatesNothingOnceWarm) {
    const std::vector<double> wide = makeVolts(Signal::SineNoise, 16, 4096);
    const std::vector<double> narrow = makeVolts(Signal::RandomWalk, 2, 1024);
    GuardedImage large(1474, 738);
    GuardedImage small(737, 369);
    WaveformRenderer renderer;
    renderer.render(large.view(), PlotCoordinates{0, 5, 4095, -5}, ChannelBlock{wide.data(), 16, 4096},
                    kColors);

    const long before = allocationCount.load();
    for (int i = 0; i < 3; ++i) {
        renderer.render(large.view(), PlotCoordinates{0, 5, 4095, -5}, ChannelBlock{wide.data(), 16, 4096},
                        kColors);
        renderer.render(small.view(), PlotCoordinates{0, -5, 1023, 5}, ChannelBlock{narrow.data(), 2, 1024},
                        kColors);
    }
    EXPECT_EQ(allocationCount.load() - before, 0);
}

} // namespace
