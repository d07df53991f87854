// A long run of the real window at the largest block on the simulated device answering at once:
// the resident set must not grow after warm-up, and the tick time must not drift.
//   xscale_soak [ticks]      (default 10000; prints the figures and fails when either grows)

#include "AnsweringBoxes.h"
#include "ForwardingDriver.h"
#include "SimEnvironment.h"
#include "driver/DriverLibrary.h"
#include "ui/MessageBoxes.h"
#include "ui/PlotSurface.h"
#include "ui/XScaleWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

using namespace xscale;

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Notes when each block starts, and runs `onBlock` after each.
class TimingDriver final : public fakes::ForwardingDriver {
public:
    explicit TimingDriver(driver::DriverApi& inner) : ForwardingDriver(inner) { clock_.start(); }
    std::vector<qint64> blockTimes; // nanoseconds since start, at each QZT_OpenDevice
    std::function<void()> onBlock;

    int32_t openDevice(int32_t index) override {
        blockTimes.push_back(clock_.nsecsElapsed());
        return ForwardingDriver::openDevice(index);
    }
    int32_t closeDevice(int32_t handle) override {
        const int32_t result = ForwardingDriver::closeDevice(handle);
        if (onBlock) {
            onBlock();
        }
        return result;
    }

private:
    QElapsedTimer clock_;
};

double meanMilliseconds(const std::vector<qint64>& times, std::size_t from, std::size_t count) {
    return static_cast<double>(times[from + count] - times[from]) / static_cast<double>(count) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    const long ticks = argc > 1 ? std::atol(argv[1]) : 10000;
    const long warmUp = ticks / 10;
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    fakes::unsetSimSettings();
    setenv("QZT_SIM_CHANNELS", "16", 1);
    setenv("QZT_SIM_REALTIME", "0", 1);
    QApplication application(argc, argv);
    ui::installPlotAccessibility();

    driver::DriverLibrary library{std::filesystem::path(XSCALE_SIM_DIR)};
    TimingDriver timing(library);
    fakes::AnsweringBoxes boxes;
    boxes.whileShown = [&] { std::fprintf(stderr, "box: %s\n", boxes.shown.last().toUtf8().constData()); };
    ui::XScale window(timing, boxes, driver::AnsiCodePage::system());
    window.load();
    if (window.hasEnded()) {
        return 2;
    }
    window.show();
    // The largest block the window accepts: 16 channels x 62,480 samples (with 2 channels the time-out
    // allows only a third of the buffers).
    window.TimeLength->setText(QStringLiteral("1.9525"));
    window.SetTimeLength->click();
    // Ticks back to back: the soak is about what a tick leaves behind, not about the interval.
    window.Timer1->setInterval(0);

    long residentAfterWarmUp = 0;
    timing.onBlock = [&] {
        const auto blocks = static_cast<long>(timing.blockTimes.size()) - 1; // the first open is start-up's
        if (blocks == warmUp) {
            residentAfterWarmUp = residentKiB();
        }
        if (blocks >= ticks) {
            window.Timer1->stop();
            QTimer::singleShot(0, &application, &QCoreApplication::quit);
        }
    };
    application.exec();

    const long residentAtEnd = residentKiB();
    const std::size_t window1000 = static_cast<std::size_t>(std::min(1000L, (ticks - warmUp) / 2));
    const double early =
        meanMilliseconds(timing.blockTimes, static_cast<std::size_t>(warmUp) + 1, window1000);
    const double late =
        meanMilliseconds(timing.blockTimes, timing.blockTimes.size() - 1 - window1000, window1000 - 1);
    std::printf("soak: %ld ticks of %d entries\n", ticks,
                window.state().LeadInCount + window.state().SampleCount);
    std::printf("resident set after %ld ticks: %ld KiB, at the end: %ld KiB (grew %ld KiB)\n", warmUp,
                residentAfterWarmUp, residentAtEnd, residentAtEnd - residentAfterWarmUp);
    std::printf("tick time over %zu ticks after warm-up: %.3f ms, over the last %zu: %.3f ms\n", window1000,
                early, window1000, late);

    bool failed = !boxes.shown.isEmpty();
#if !defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer the quarantine holds freed memory, so only a plain build judges the growth.
    failed = failed || residentAtEnd - residentAfterWarmUp > 1024;
#endif
    failed = failed || late > 1.5 * early + 0.5;
    std::printf("%s\n", failed ? "soak: FAILED" : "soak: passed");
    return failed ? 1 : 0;
}
