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
    static QApplication app(argc, argv);
    return app;
}

} // namespace xscale
