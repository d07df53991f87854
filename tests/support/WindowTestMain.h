#pragma once
// The main of a window test: the application as QTEST_MAIN makes it, with what the program's own main
// installs into it.

#include "ui/PlotSurface.h"

#include <QApplication>
#include <QtTest>

#define XSCALE_WINDOW_TEST_MAIN(TestObject)                                                                  \
    int main(int argc, char* argv[]) {                                                                       \
        QApplication application(argc, argv);                                                                \
        application.setAttribute(Qt::AA_Use96Dpi, true);                                                     \
        xscale::ui::installPlotAccessibility();                                                              \
        TestObject test;                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
