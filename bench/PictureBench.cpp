// The plot's whole picture as the program draws it for each block, on the fastest path this processor
// runs and on each other (BM_Picture/<path>): cleared, planned and drawn, overlaid or in lanes (in the
// range typed, or each fitted to its channel), with or without the grid, at the largest blocks, the
// picture's logical size. Lanes and the grid are held
// against the overlaid picture without it in one run:
//   xscale_bench --benchmark_filter=BM_Picture --benchmark_enable_random_interleaving=true

#include "display/ChannelColours.h"
#include "display/PlotPicture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace xscale;

constexpr int kWidth = 737;
constexpr int kHeight = 369;

// Each channel a sine under noise about a level of its own, as the simulated device keeps them.
struct PictureScene {
    PictureScene(int channels, bool grid, int lanes) : pixels(kWidth * kHeight) {
        const int samples = 999'680 / channels;
        std::vector<double> volts(static_cast<std::size_t>(channels) * samples);
        std::mt19937_64 random(42);
        std::normal_distribution<double> noise(0.0, 0.1);
        for (int k = 0; k < samples; ++k) {
            for (int c = 0; c < channels; ++c) {
                volts[static_cast<std::size_t>(k) * channels + c] =
                    3.75 - 0.5 * c + 0.4 * std::sin(2.0 * std::numbers::pi * k / (400.0 + 37 * c)) +
                    noise(random);
            }
        }
        state.setWhole(display::PlotCoordinates{0.0, 5.0, static_cast<double>(samples), -5.0});
        acquisition::ChannelSums sums;
        sums.samples = samples;
        acquisition::BlockArrival whole;
        whole.samplesPerChannel = samples;
        state.takeRead(display::ReadBlock{whole, channels, samples, display::kStandardColours.data(),
                                          display::WallClock::now()},
                       volts, sums);
        state.setGridShown(grid);
        state.setLanesShown(lanes != 0);
        if (lanes == 2) {
            state.fitVolts(); // each channel across its lane's rows: the most a lane paints
        }
    }

    display::PlotState state;
    std::vector<uint32_t> pixels;
    // A font of 7 x 15 pixels a character.
    display::GridLabelSizes labels{8, 15, [](const std::string& label) { return 7.0 * label.size(); }};
    display::PicturePlan plan;
};

void drawThePicture(benchmark::State& state, display::RendererPath path) {
    PictureScene scene(static_cast<int>(state.range(0)), state.range(1) != 0,
                       static_cast<int>(state.range(2)));
    display::WaveformRenderer renderer(path);
    const display::PixelView view{scene.pixels.data(), kWidth, kHeight, kWidth};
    const display::ShownBlock& block = scene.state.block();
    for (auto _ : state) {
        std::fill(scene.pixels.begin(), scene.pixels.end(), display::kPlotBackground);
        display::planPicture(scene.plan, scene.state, kWidth, kHeight, scene.labels);
        display::drawPicture(renderer, view, scene.plan, block.drawn(), block.colours.data(),
                             scene.state.hidden());
        benchmark::DoNotOptimize(scene.pixels.data());
        benchmark::ClobberMemory();
    }
}

// {channels, grid, lanes}: the largest blocks; lanes 1 in the range typed, 2 each fitted to its channel.
void pictures(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"channels", "grid", "lanes"});
    for (const int channels : {16, 2}) {
        for (const int lanes : {0, 1, 2}) {
            for (const int grid : {0, 1}) {
                benchmark->Args({channels, grid, lanes});
            }
        }
    }
    benchmark->Unit(benchmark::kMicrosecond);
}

const bool kRegistered = [] {
    for (int i = std::size(display::kRendererPaths) - 1; i >= 0; --i) {
        const display::RendererPath path = display::kRendererPaths[i];
        if (display::rendererPathRuns(path)) {
            const std::string name = "BM_Picture/" + std::string(display::rendererPathName(path));
            pictures(benchmark::RegisterBenchmark(name.c_str(), drawThePicture, path));
        }
    }
    return true;
}();

} // namespace
