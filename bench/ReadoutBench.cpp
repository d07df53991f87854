// What the cursor's readout adds to a tick while it is shown, at the largest block, beside BM_Tick:
//   xscale_bench --benchmark_filter='Tick|PlotRepaint'
// BM_PlotRepaint repaints the plot as it is after each tick, its largest block drawn, with the readout
// hidden (readout:0) and shown (readout:1). With it shown, each round first reads a column next to the
// last one, as a tick reads the new block: the column's samples on every channel, the panel's lines and
// the plot's description. The difference between the two is the readout's cost. At the screen's pixel
// ratio: run with QT_SCALE_FACTOR=2 for 200 %.

#include "BenchApplication.h"
#include "PlotBlocks.h"
#include "ui/InterfaceFont.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QKeyEvent>

namespace {

using namespace xscale;

void BM_PlotRepaint(benchmark::State& bench) {
    benchApplication();
    ui::useChineseInterfaceFont();
    const bool readout = bench.range(1) != 0;
    benchmarks::LargestBlockOnThePlot scene(static_cast<int>(bench.range(0)));
    ui::PlotSurface& plot = scene.plot;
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
