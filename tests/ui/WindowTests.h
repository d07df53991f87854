#pragma once
// What the window's tests share: the window on a driver with boxes that answer at once, the texts it
// shows, and the steps that show a block, move the pointer and look at the screen.

#include "ui/XScaleWindow.h"
#include "AnsweringBoxes.h"
#include "RecordingDriver.h"
#include "SimEnvironment.h"
#include "driver/DriverLibrary.h"
#include "ui/PlotSurface.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>
#include <QtTest>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace xscale::window_tests {

using fakes::AnsweringBoxes;
using fakes::RecordingDriver;

inline const QString kNoHardware = QString::fromUtf8("未检测到硬件，请检查设备连接！");
// The box is given "Valtage(单位V)" and CR LF; a text box stores the line break as one paragraph end.
inline const QString kChannelBoxText = QString::fromUtf8("Valtage(单位V)\n");
// The notices' mark and panel over the plot.
inline constexpr QRgb kNoticeFill = qRgb(0xff, 0xf4, 0xc0);

struct Window {
    explicit Window(driver::DriverApi& driver) : window(driver, boxes, driver::AnsiCodePage("ASCII")) {}
    AnsweringBoxes boxes;
    ui::XScale window;
};

// What each test leaves behind in the environment: the test drivers' settings and the simulated device's.
inline void unsetTestSettings() {
    qunsetenv("XSCALE_TEST_DRIVER_OPEN");
    qunsetenv("XSCALE_TEST_DRIVER_LOG");
    fakes::unsetSimSettings(qunsetenv);
}

inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Fills every entry behind the lead-in with a constant per channel, and the lead-in with 0.
inline std::function<void(int32_t*, int32_t)> constantsPerChannel(int32_t channels, std::vector<int32_t> raw) {
    return [channels, raw](int32_t* samples, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            samples[i] = i < 256 ? 0 : raw[static_cast<std::size_t>((i - 256) % channels)];
        }
    };
}

// Shows the window and lets it draw one block, then holds the timer: that block stays on the plot.
inline void showOneBlock(ui::XScale& x, const RecordingDriver& driver) {
    x.show();
    QVERIFY(QTest::qWaitForWindowExposed(&x));
    x.load();
    QTRY_VERIFY(driver.calls.size() >= 10);
    x.Timer1->stop();
}

// Lets one more tick run.
inline void oneMoreTick(ui::XScale& x, const RecordingDriver& driver) {
    const std::size_t calls = driver.calls.size();
    x.Timer1->start();
    QTRY_VERIFY(driver.calls.size() >= calls + 7);
    x.Timer1->stop();
}

// An image at one pixel a device pixel: what the plot shows on the screen, or what it has drawn.
inline QImage devicePixels(QImage image) {
    image = image.convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    return image;
}
inline QImage onScreen(ui::PlotSurface* plot) {
    return devicePixels(plot->grab().toImage());
}

// The pointer moved to a point of the plot, straight to it: at 200 % the offscreen screen is smaller than
// the window, and a pointer off the screen would not arrive.
inline void pointAt(ui::PlotSurface* plot, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(plot->mapTo(plot->window(), at)),
                     QPointF(plot->mapToGlobal(at)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
}

// A wheel turned over a point of the plot, as the platform reports it.
inline void turnWheel(ui::PlotSurface* plot, QPointF at, QPoint angle, Qt::KeyboardModifiers modifiers = {}) {
    QWheelEvent wheel(at, plot->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(plot, &wheel);
}

inline void sendMouse(ui::PlotSurface* plot, QEvent::Type type, QPointF at, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
    const QPointF inWindow = QPointF(plot->mapTo(plot->window(), QPoint(0, 0))) + at;
    QMouseEvent event(type, at, inWindow, plot->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(plot, &event);
}

inline void drag(ui::PlotSurface* plot, QPointF from, QPointF to) {
    sendMouse(plot, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(plot, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    sendMouse(plot, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(plot, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// The pointer moved onto the box, where it rests until the box is asked for its tooltip.
inline void askForStatistics(ui::ChannelBox* box) {
    QWidget* under = box->viewport();
    const QPoint at = under->rect().center();
    QCursor::setPos(under->mapToGlobal(at));
    QHelpEvent help(QEvent::ToolTip, at, under->mapToGlobal(at));
    QApplication::sendEvent(under, &help);
}

// Each block a different level on every channel: each refresh has a new text to show.
inline void blocksThatChange(RecordingDriver& driver) {
    driver.fillSamples = [block = 0](int32_t* samples, int32_t count) mutable {
        ++block;
        for (int32_t i = 0; i < count; ++i) {
            samples[i] = (block % 64) << 16;
        }
    };
}

// Shows one block, then the pointer rests on channel 0's box until its statistics are up.
inline void showChannel0sStatistics(ui::XScale& x, const RecordingDriver& driver) {
    showOneBlock(x, driver);
    askForStatistics(x.Value(0));
    QTRY_VERIFY(QToolTip::isVisible());
}

// Where the tooltip is on the screen; empty while none is up.
inline QRect tooltipOnTheScreen() {
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible()) {
            return widget->geometry();
        }
    }
    return QRect();
}

// The pointer at a point of the plot as the platform reports it: to the window, which rounds the point to
// whole logical pixels on its way to a widget. At 200 % a device pixel is half a logical one.
inline void movePointerTo(ui::PlotSurface* plot, QPointF at) {
    QWidget* window = plot->window();
    const QPointF inWindow = QPointF(plot->mapTo(window, QPoint(0, 0))) + at;
    QMouseEvent move(QEvent::MouseMove, inWindow, inWindow,
                     QPointF(window->mapToGlobal(QPoint(0, 0))) + inWindow, Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window->windowHandle(), &move);
}

// Tab, pressed from the plot, goes round the window in the order it was given, and back to the plot.
inline void tabsInTheGivenOrder(ui::XScale& x) {
    QList<QWidget*> expected = {x.Value(3), x.Value(2), x.Value(1), x.Value(0), x.YScale, x.SetYScale};
    for (int i = 4; i < 16; ++i) {
        expected << x.Value(i);
    }
    expected << x.GetInformation << x.SesUserInformation << x.SetTimeLength << x.TimeLength << x.Picture1;
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

// The pointer brought onto a point of a widget from outside the window, and clicked there: on the
// offscreen platform a pointer tells the widgets under it that it has come only as it enters a window.
inline void clickThere(QWidget* widget, QPoint at) {
    QTest::mouseMove(widget->window(), widget->window()->mapFromGlobal(QPoint(-10, -10)));
    QTest::mouseMove(widget, at);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// The notices' mark, as the plot shows it while nothing opens it: in the top left corner, an eighth of
// the plot's width at most and one line tall, in the notices' colour on the screen and not in the picture.
inline void noticeMarkIsInTheCorner(ui::PlotSurface* plot) {
    const QImage screen = devicePixels(plot->grab().toImage());
    const QRect mark = plot->painted(ui::PlotLayer::Notices);
    QVERIFY(!mark.isEmpty());
    QVERIFY2(
        mark.left() < 8 && mark.top() < 8 && mark.width() <= plot->width() / 8 &&
            mark.height() <= plot->fontMetrics().height() + 8,
        qPrintable(
            QStringLiteral("%1,%2 %3x%4").arg(mark.x()).arg(mark.y()).arg(mark.width()).arg(mark.height())));
    const qreal ratio = plot->devicePixelRatioF();
    QCOMPARE(screen.pixel((QPointF(mark.topLeft()) * ratio).toPoint() + QPoint(2, 2)), kNoticeFill);
    QVERIFY(screen.pixel(screen.width() / 2, qRound(6 * ratio)) != kNoticeFill);
}

inline QString description(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description);
}

// Drops the calls of start-up and keeps the first tick's seven.
inline std::vector<std::string> firstTick(const RecordingDriver& driver) {
    return {driver.calls.begin() + 3, driver.calls.begin() + 10};
}

} // namespace xscale::window_tests
