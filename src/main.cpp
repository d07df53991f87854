/*
 * Starts the Qt application, sets up what the whole interface shares, then builds the window on a
 * driver library and message boxes that are declared before it and so outlive it. Loading comes
 * before showing, and the event loop's result becomes the exit status.
 */
#include "driver/AnsiCodePage.h"
#include "driver/DriverLibrary.h"
#include "ui/InterfaceFont.h"
#include "ui/MessageBoxes.h"
#include "ui/PlotSurface.h"
#include "ui/ProgramIcon.h"
#include "ui/XScaleWindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(xscale::ui::kApplicationTitle));
    QApplication::setDesktopFileName(QStringLiteral("xscale"));
    QApplication::setWindowIcon(xscale::ui::programIcon());
    xscale::ui::useChineseInterfaceFont();
    xscale::ui::useReadableToolTips();
    xscale::ui::installPlotAccessibility();

    xscale::driver::DriverLibrary driver(xscale::driver::executableDirectory());
    xscale::ui::QtMessageBoxes boxes;
    xscale::ui::XScale window(driver, boxes, xscale::driver::AnsiCodePage::system());
    // Directly, not queued: once the program has been told to end, no further event is handled.
    QObject::connect(&window, &xscale::ui::XScale::programEnded, &application,
                     [](int status) { QCoreApplication::exit(status); });
    window.load();
    // QCoreApplication::exit has no effect before exec, so an end during load must be caught here.
    if (window.hasEnded()) {
        return window.exitStatus();
    }
    window.show();
    return application.exec();
}
