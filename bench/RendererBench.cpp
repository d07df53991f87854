// The fast waveform renderer, on each path that runs here (BM_RenderFast/AVX2, /SSE2, /plain), against
// drawing every segment, on the plot's logical size; and zoomed into part of the largest blocks
// (BM_RenderFastZoomed/<path>), which should cost no more than the whole block.
//   xscale_bench --benchmark_filter=Render

#include "display/WaveformRenderer.h"

#include "display/ChannelColours.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using xscale::display::ChannelBlock;
using xscale::display::PixelView;
using xscale::display::PlotCoordinates;
using xscale::display::RendererPath;

// Every scene draws into an image of 737 x 369 pixels with no padding, so the stride handed to the
// view equals the width.
constexpr int kWidth = 737;
constexpr int kHeight = 369;
constexpr uint32_t kBackground = xscale::display::kPlotBackground;

// Owns the volts, pixels and colours that `block` and `view` point into. The vectors get their
// full size on construction and are not resized, which keeps those pointers valid; a copied Scene
// would still point into the one it was copied from.
struct Scene {
    std::vector<double> volts;
    std::vector<uint32_t> pixels;
    std::vector<uint32_t> colors;
    ChannelBlock block;
    PlotCoordinates coordinates;
    PixelView view;

    // Left 0 and right samples - 1 put the first and last sample on the plot's edges. The sines
    // reach 4 V, so the range of 5 to -5 leaves 1 V for the noise.
    Scene(int channels, int samples)
        : volts(static_cast<std::size_t>(channels) * samples), pixels(kWidth * kHeight, kBackground),
          colors(channels), block{nullptr, channels, samples},
          coordinates{0, 5, samples - 1.0, -5}, view{nullptr, kWidth, kHeight, kWidth} {
        // A fixed seed gives every path and the reference the same volts for the same arguments,
        // so their times compare.
        std::mt19937_64 random(42);
        std::normal_distribution<double> noise(0.0, 0.3);
        for (int k = 0; k < samples; ++k) {
            for (int c = 0; c < channels; ++c) {
                // Channels are interleaved: with 4 channels, sample 3 of channel 1 is at 3 * 4 + 1
                // = 13.
                volts[static_cast<std::size_t>(k) * channels + c] =
                    4.0 * std::sin(2.0 * std::numbers::pi * k / 1500.0 + 0.7 * c) + noise(random);
            }
        }
        for (int c = 0; c < channels; ++c) {
            // Opaque greys, one per channel: channel 0 is 0xff000000, channel 15 is 0xfff0f0f0.
            colors[c] = 0xff000000u | (0x101010u * static_cast<uint32_t>(c));
        }
        block.volts = volts.data();
        view.pixels = pixels.data();
    }
};

void setCounters(benchmark::State& state, const Scene& scene) {
    // n samples join into n - 1 segments: 2 channels of 499,840 give 999,678 a round. Starting
    // from a double keeps the product over all rounds out of int arithmetic.
    const double segments = static_cast<double>(scene.block.channelCount) *
                            (scene.block.samplesPerChannel - 1) * state.iterations();
    state.counters["segments/s"] = benchmark::Counter(segments, benchmark::Counter::kIsRate);
}

void renderFast(benchmark::State& state, RendererPath path) {
    Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // Built outside the timed loop, so one renderer serves all rounds. The image isn't cleared
    // between rounds either: later ones draw over the same picture.
    xscale::display::WaveformRenderer renderer(path);
    for (auto _ : state) {
        renderer.render(scene.view, scene.coordinates, scene.block, scene.colors.data());
        benchmark::DoNotOptimize(scene.pixels.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, scene);
}

void BM_RenderEverySegment(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        xscale::display::renderEverySegment(scene.view, scene.coordinates, scene.block, scene.colors.data());
        benchmark::DoNotOptimize(scene.pixels.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, scene);
}

// {channels, samples per channel}: the largest blocks and the start-up block.
void blocks(benchmark::internal::Benchmark* benchmark) {
    // The order here is the order in which the benchmarks read state.range. The first three blocks
    // each hold 999,680 entries, so only the split into channels differs.
    benchmark->ArgNames({"channels", "samples"});
    benchmark->Args({2, 499'840});
    benchmark->Args({8, 124'960});
    benchmark->Args({16, 62'480});
    benchmark->Args({4, 1024});
    benchmark->Unit(benchmark::kMicrosecond);
}

// A view of `across` samples in the middle of the block, starting between two samples.
void renderFastZoomed(benchmark::State& state, RendererPath path) {
    Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const double across = static_cast<double>(state.range(2));
    // With 499,840 samples and 10 across, left is 499,829 / 2 = 249,914.5 and right 249,924.5. An
    // even sample count and an even `across` are what make both edges fall halfway between
    // samples.
    scene.coordinates.left = (scene.block.samplesPerChannel - 1 - across) / 2;
    scene.coordinates.right = scene.coordinates.left + across;
    xscale::display::WaveformRenderer renderer(path);
    // No segments/s here: setCounters counts the whole block's segments, including those outside
    // the view.
    for (auto _ : state) {
        renderer.render(scene.view, scene.coordinates, scene.block, scene.colors.data());
        benchmark::DoNotOptimize(scene.pixels.data());
        benchmark::ClobberMemory();
    }
}

// {channels, samples per channel, samples across}: an eighth of the largest blocks and ten samples.
void zoomedViews(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"channels", "samples", "across"});
    benchmark->Args({2, 499'840, 499'840 / 8});
    benchmark->Args({2, 499'840, 10});
    benchmark->Args({16, 62'480, 62'480 / 8});
    benchmark->Args({16, 62'480, 10});
    benchmark->Unit(benchmark::kMicrosecond);
}

// The fastest path first, as the program picks it.
const bool kFastRegistered = [] {
    // The index is signed because the loop ends when it drops below 0.
    for (int i = std::size(xscale::display::kRendererPaths) - 1; i >= 0; --i) {
        const RendererPath path = xscale::display::kRendererPaths[i];
        // A path this processor can't run gets no benchmark at all, rather than one that fails.
        if (xscale::display::rendererPathRuns(path)) {
            const std::string name = "BM_RenderFast/" + std::string(xscale::display::rendererPathName(path));
            // The extra argument is passed on to renderFast as its `path` on each run.
            blocks(benchmark::RegisterBenchmark(name.c_str(), renderFast, path));
            const std::string zoomed =
                "BM_RenderFastZoomed/" + std::string(xscale::display::rendererPathName(path));
            zoomedViews(benchmark::RegisterBenchmark(zoomed.c_str(), renderFastZoomed, path));
        }
    }
    // The value only gives the initialiser something to return; the registration happens as the
    // constant is initialised.
    return true;
}();
BENCHMARK(BM_RenderEverySegment)->Apply(blocks);

} // namespace
