#pragma once
// The plot's benchmarks' block: the largest one, each channel a sine of its own period under noise, and
// the real plot, 737 x 369 at the screen's pixel ratio, with that block drawn.

#include "TestValues.h"
#include "ui/PlotSurface.h"

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace xscale::benchmarks {

struct LargestBlockOnThePlot {
    explicit LargestBlockOnThePlot(int channelCount)
        : channels(channelCount), samples(fakes::kLargestBlock / channelCount),
          volts(static_cast<std::size_t>(fakes::kLargestBlock)),
          colours(static_cast<std::size_t>(channelCount), 0xff000000) {
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 0.2);
        for (int i = 0; i < fakes::kLargestBlock; ++i) {
            const int c = i % channels;
            volts[static_cast<std::size_t>(i)] =
                3.0 * std::sin(2.0 * std::numbers::pi * (i / channels) / (400.0 + 37 * c)) + noise(random);
        }
        plot.resize(737, 369);
        state.setWhole(display::PlotCoordinates{0.0, 5.0, static_cast<double>(samples), -5.0});
        plot.setPersistentDrawing(true);
        acquisition::ChannelSums sums;
        sums.samples = samples;
        acquisition::BlockArrival whole;
        whole.samplesPerChannel = samples;
        state.takeRead(
            display::ReadBlock{whole, channels, samples, colours.data(), display::WallClock::now()}, volts,
            sums);
    }

    int channels;
    int samples;
    std::vector<double> volts; // the plot's state holds the block once it has taken it
    std::vector<acquisition::Colour> colours;
    display::PlotState state;
    ui::PlotSurface plot{state};
};

} // namespace xscale::benchmarks
