#pragma once
// The one QApplication of the benchmarks that need Qt, offscreen unless a platform is set.

#include <QApplication>

#include <cstdlib>

namespace xscale {

inline QApplication& benchApplication() {
    static int argc = 1;
    static char name[] = "xscale_bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // Never destroyed: as a static it would go after Qt's own, and crash the exit after every result is
    // out, which a script running the benchmarks takes for a failure.
    static QApplication* const app = new QApplication(argc, argv);
    return *app;
}

} // namespace xscale
