// A change of view, from the wheel turned over the plot to the plot repainted, at the largest block:
//   QT_SCALE_FACTOR=2 xscale_bench --benchmark_filter=WheelNotch
// BM_WheelNotch sends the plot one notch each round, as Qt delivers it, and repaints it: each notch
// redraws the whole block's samples in view into the picture. zoom:0 turns in and out between the whole
// block and half of it, zoom:8 between an eighth and a sixteenth, pan:1 moves an eighth with Shift. A
// frame at 60 Hz is 16.7 ms. At the screen's pixel ratio: run with QT_SCALE_FACTOR=2 for 200 %.

#include "BenchApplication.h"
#include "PlotBlocks.h"
#include "ui/InterfaceFont.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QWheelEvent>

namespace {

using namespace xscale;

QWheelEvent notch(const ui::PlotSurface& plot, int angle, Qt::KeyboardModifiers modifiers) {
    const QPointF middle(plot.width() / 2.0, plot.height() / 2.0);
    return QWheelEvent(middle, plot.mapToGlobal(middle), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                       Qt::NoScrollPhase, false);
}

void BM_WheelNotch(benchmark::State& bench) {
    benchApplication();
    ui::useChineseInterfaceFont();
    benchmarks::LargestBlockOnThePlot scene(static_cast<int>(bench.range(0)));
    ui::PlotSurface& plot = scene.plot;
    const int zoom = static_cast<int>(bench.range(1));
    const bool pan = bench.range(2) != 0;
    if (zoom > 1) {
        plot.state().zoomTime(scene.samples / 2.0, 1.0 / zoom);
    }
    QImage screen(plot.size() * plot.devicePixelRatioF(), QImage::Format_RGB32); // as X and Windows give it
    screen.setDevicePixelRatio(plot.devicePixelRatioF());
    const Qt::KeyboardModifiers modifiers = pan ? Qt::ShiftModifier : Qt::NoModifier;
    QWheelEvent forward = notch(plot, 120, modifiers);
    QWheelEvent back = notch(plot, -120, modifiers);
    bool step = false;
    for (auto _ : bench) {
        QCoreApplication::sendEvent(&plot, (step = !step) ? &forward : &back);
        plot.render(&screen);
        benchmark::ClobberMemory();
    }
    const display::PlotCoordinates shown = plot.state().view().shown();
    bench.counters["samples_in_view"] = shown.right - shown.left;
    bench.counters["device_columns"] = static_cast<double>(screen.width());
}
BENCHMARK(BM_WheelNotch)
    ->ArgNames({"channels", "zoom", "pan"})
    ->Args({2, 0, 0})
    ->Args({16, 0, 0})
    ->Args({16, 8, 0})
    ->Args({16, 8, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
