// The real window on the simulated device paced to real time: over ten seconds, how many ticks it
// completes against how many the signal's duration allows.
//   xscale_bench --benchmark_filter=KeepsUp

#include "AnsweringBoxes.h"
#include "BenchApplication.h"
#include "ForwardingDriver.h"
#include "SimEnvironment.h"
#include "driver/DriverLibrary.h"
#include "ui/MessageBoxes.h"
#include "ui/XScaleWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace {

using namespace xscale;

void BM_WindowKeepsUpWithRealTimeDevice(benchmark::State& bench) {
    QApplication& app = benchApplication();
    fakes::unsetSimSettings();
    setenv("QZT_SIM_CHANNELS", "4", 1);
    constexpr int kMilliseconds = 10000;
    double seconds = 0;
    int blocks = 0;
    for (auto _ : bench) {
        driver::DriverLibrary library{std::filesystem::path(XSCALE_SIM_DIR)};
        fakes::BlockCountingDriver counting(library);
        fakes::AnsweringBoxes boxes;
        ui::XScale window(counting, boxes, driver::AnsiCodePage::system());
        window.load();
        if (window.hasEnded()) {
            bench.SkipWithError(boxes.shown.join(QLatin1Char('\n')).toStdString().c_str());
            return;
        }
        window.show();
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(kMilliseconds, &app, &QCoreApplication::quit);
        app.exec();
        seconds = clock.nsecsElapsed() / 1e9;
        blocks = counting.blocks;
    }
    // Each start-up block asks for 256 + 4 x 1024 entries: 1088 frames, 34 ms of signal.
    const double allowed = seconds / (1088.0 / 32000.0);
    bench.counters["ticks"] = blocks;
    bench.counters["allowed"] = allowed;
    bench.counters["kept_up_%"] = 100.0 * blocks / allowed;
    bench.counters["per_32ms_%"] = 100.0 * blocks / (seconds / 0.032);
}
BENCHMARK(BM_WindowKeepsUpWithRealTimeDevice)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
