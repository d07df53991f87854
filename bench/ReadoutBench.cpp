// What the cursor's readout adds to a tick while it is shown, at the largest block, beside BM_Tick:
//   xscale_bench --benchmark_filter='Tick|PlotRepaint'
// BM_PlotRepaint repaints the plot as it is after each tick, its largest block drawn, with the readout
// hidden (readout:0) and shown (readout:1). With it shown, each round first reads a column next to the
// last one, as a tick reads the new block: the column's samples on every channel, the panel's lines and
// the plot's description. The difference between the two is the readout's cost. At the screen's pixel
// ratio: run with QT_SCALE_FACTOR=2 for 200 %.

#include "BenchApplication.h"
#include "TestValues.h"
#include "ui/InterfaceFont.h"
#include "ui/PlotSurface.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QKeyEvent>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

using namespace xscale;

using fakes::kLargestBlock;

void BM_PlotRepaint(benchmark::State& bench) {
    benchApplication();
    ui::useChineseInterfaceFont();
    const auto channels = static_cast<int>(bench.range(0));
    const bool readout = bench.range(1) != 0;
    const int samples = kLargestBlock / channels;
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.2);
    std::vector<double> volts(static_cast<std::size_t>(kLargestBlock));
    for (int i = 0; i < kLargestBlock; ++i) {
        const int c = i % channels;
        volts[static_cast<std::size_t>(i)] =
            3.0 * std::sin(2.0 * std::numbers::pi * (i / channels) / (400.0 + 37 * c)) + noise(random);
    }
    const std::vector<acquisition::Colour> colours(static_cast<std::size_t>(channels), 0xff000000);
    ui::PlotSurface plot;
    plot.resize(737, 369);
    plot.setCoordinates(display::PlotCoordinates{0.0, 5.0, static_cast<double>(samples), -5.0});
    plot.setPersistentDrawing(true);
    plot.drawWaveforms(display::ChannelBlock{volts.data(), channels, samples}, colours.data());
    QImage screen(plot.size() * plot.devicePixelRatioF(), QImage::Format_RGB32); // as X and Windows give it
    screen.setDevicePixelRatio(plot.devicePixelRatioF());
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    bool step = false;
    for (auto _ : bench) {
        if (readout) {
            QCoreApplication::sendEvent(&plot, (step = !step) ? &right : &left);
        }
        plot.render(&screen);
        benchmark::ClobberMemory();
    }
    bench.counters["readout_lines"] = static_cast<double>(plot.readout().size());
}
BENCHMARK(BM_PlotRepaint)
    ->ArgNames({"channels", "readout"})
    ->ArgsProduct({{2, 16}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
