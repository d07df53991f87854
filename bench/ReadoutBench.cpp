// What the cursor's readout adds to a tick while it is shown, at the largest block, beside BM_Tick:
//   xscale_bench --benchmark_filter='Tick|Readout'
// BM_Readout reads the cursor's column of the block drawn (its samples' extremes on every channel),
// writes the panel's lines and the plot's description from them, and paints the cursor and the panel
// over a picture of the plot's size, as each tick does while the readout is up, at 100 % and at 200 %
// (where the panel has four times the pixels). With the readout hidden a tick does none of it.

#include "BenchApplication.h"
#include "ui/InterfaceFont.h"
#include "ui/PlotReadout.h"
#include "ui/PlotSurface.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

using namespace xscale;

constexpr int kPlotWidth = 737;
constexpr int kPlotHeight = 369;
constexpr int kLargestBlock = 999680; // the longest multiple of 128 behind the lead-in

// Two blocks of a sine and noise on every channel, read in turn, so that each tick's values differ.
void BM_Readout(benchmark::State& bench) {
    benchApplication();
    ui::useChineseInterfaceFont();
    const auto channels = static_cast<int>(bench.range(0));
    const int samples = kLargestBlock / channels;
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.2);
    std::vector<double> blocks[2];
    for (std::vector<double>& volts : blocks) {
        volts.resize(static_cast<std::size_t>(kLargestBlock));
        for (int i = 0; i < kLargestBlock; ++i) {
            const int c = i % channels;
            volts[static_cast<std::size_t>(i)] =
                3.0 * std::sin(2.0 * std::numbers::pi * (i / channels) / (400.0 + 37 * c)) + noise(random);
        }
    }
    const display::PlotCoordinates coordinates{0.0, 5.0, static_cast<double>(samples), -5.0};
    std::vector<acquisition::Colour> colours(static_cast<std::size_t>(channels), 0xff000000);
    const int ratio = static_cast<int>(bench.range(1)) / 100;
    const int columns = kPlotWidth * ratio;
    QImage picture(columns, kPlotHeight * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(ui::PlotSurface::kBackground);
    QImage screen(picture.size(), QImage::Format_RGB32); // a window's, as X and Windows give it
    screen.setDevicePixelRatio(ratio);
    ui::PlotReadout readout;
    const int column = columns / 2;
    std::size_t tick = 0;
    for (auto _ : bench) {
        const display::ChannelBlock block{blocks[tick++ % 2].data(), channels, samples};
        readout.read(coordinates, columns, block, colours.data(), column);
        const QString description = readout.lines().join(QLatin1Char('\n'));
        QPainter painter(&screen);
        readout.paintCursor(painter, picture);
        const QRect panel = readout.paintPanel(painter, QSize(kPlotWidth, kPlotHeight),
                                               QPoint(kPlotWidth / 2, kPlotHeight / 2), 0);
        painter.end();
        benchmark::DoNotOptimize(description.size());
        benchmark::DoNotOptimize(panel);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Readout)
    ->ArgNames({"channels", "percent"})
    ->ArgsProduct({{2, 16}, {100, 200}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
