// The window on a recording stand-in for the driver, and on real libraries of the driver's name.

#include "ui/XScaleWindow.h"
#include "AnsweringBoxes.h"
#include "ForwardingDriver.h"
#include "LookAtTheBox.h"
#include "RecordingDriver.h"
#include "SimEnvironment.h"
#include "WindowTestMain.h"
#include "display/ChannelAverages.h"
#include "display/ChannelColours.h"
#include "driver/DriverLibrary.h"
#include "ui/CellText.h"
#include "ui/MessageBoxes.h"
#include "ui/PlotReadout.h"
#include "ui/PlotSurface.h"
#include "ui/ScreenPlacement.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <algorithm>
#include <cmath>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace xscale;
using fakes::AnsweringBoxes;
using fakes::RecordingDriver;

namespace {

const QString kNoHardware = QString::fromUtf8("未检测到硬件，请检查设备连接！");
// The box is given "Valtage(单位V)" and CR LF; a text box stores the line break as one paragraph end.
const QString kChannelBoxText = QString::fromUtf8("Valtage(单位V)\n");

struct Window {
    explicit Window(driver::DriverApi& driver) : window(driver, boxes, driver::AnsiCodePage("ASCII")) {}
    AnsweringBoxes boxes;
    ui::XScale window;
};

std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Fills every entry behind the lead-in with a constant per channel, and the lead-in with 0.
std::function<void(int32_t*, int32_t)> constantsPerChannel(int32_t channels, std::vector<int32_t> raw) {
    return [channels, raw](int32_t* samples, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            samples[i] = i < 256 ? 0 : raw[static_cast<std::size_t>((i - 256) % channels)];
        }
    };
}

// Shows the window and lets it draw one block, then holds the timer: that block stays on the plot.
void showOneBlock(ui::XScale& x, const RecordingDriver& driver) {
    x.show();
    QVERIFY(QTest::qWaitForWindowExposed(&x));
    x.load();
    QTRY_VERIFY(driver.calls.size() >= 10);
    x.Timer1->stop();
}

// Lets one more tick run.
void oneMoreTick(ui::XScale& x, const RecordingDriver& driver) {
    const std::size_t calls = driver.calls.size();
    x.Timer1->start();
    QTRY_VERIFY(driver.calls.size() >= calls + 7);
    x.Timer1->stop();
}

// An image at one pixel a device pixel: what the plot shows on the screen, or what it has drawn.
QImage devicePixels(QImage image) {
    image = image.convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    return image;
}
QImage onScreen(ui::PlotSurface* plot) {
    return devicePixels(plot->grab().toImage());
}

// The pointer moved to a point of the plot, straight to it: at 200 % the offscreen screen is smaller than
// the window, and a pointer off the screen would not arrive.
void pointAt(ui::PlotSurface* plot, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(plot->mapTo(plot->window(), at)),
                     QPointF(plot->mapToGlobal(at)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
}

// The pointer moved onto the box, where it rests until the box is asked for its tooltip.
void askForStatistics(ui::ChannelBox* box) {
    QWidget* under = box->viewport();
    const QPoint at = under->rect().center();
    QCursor::setPos(under->mapToGlobal(at));
    QHelpEvent help(QEvent::ToolTip, at, under->mapToGlobal(at));
    QApplication::sendEvent(under, &help);
}

// Each block a different level on every channel: each refresh has a new text to show.
void blocksThatChange(RecordingDriver& driver) {
    driver.fillSamples = [block = 0](int32_t* samples, int32_t count) mutable {
        ++block;
        for (int32_t i = 0; i < count; ++i) {
            samples[i] = (block % 64) << 16;
        }
    };
}

// Shows one block, then the pointer rests on channel 0's box until its statistics are up.
void showChannel0sStatistics(ui::XScale& x, const RecordingDriver& driver) {
    showOneBlock(x, driver);
    askForStatistics(x.Value(0));
    QTRY_VERIFY(QToolTip::isVisible());
}

// Where the tooltip is on the screen; empty while none is up.
QRect tooltipOnTheScreen() {
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible()) {
            return widget->geometry();
        }
    }
    return QRect();
}

// The pointer at a point of the plot as the platform reports it: to the window, which rounds the point to
// whole logical pixels on its way to a widget. At 200 % a device pixel is half a logical one.
void movePointerTo(ui::PlotSurface* plot, QPointF at) {
    QWidget* window = plot->window();
    const QPointF inWindow = QPointF(plot->mapTo(window, QPoint(0, 0))) + at;
    QMouseEvent move(QEvent::MouseMove, inWindow, inWindow,
                     QPointF(window->mapToGlobal(QPoint(0, 0))) + inWindow, Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window->windowHandle(), &move);
}

QString description(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description);
}

// Drops the calls of start-up and keeps the first tick's seven.
std::vector<std::string> firstTick(const RecordingDriver& driver) {
    return {driver.calls.begin() + 3, driver.calls.begin() + 10};
}

// How the pointer leaves a channel box's tooltip.
enum class Away { OntoThePlot, OutOfTheWindow, Escape };

} // namespace

class XScaleWindowTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        qunsetenv("XSCALE_TEST_DRIVER_OPEN");
        qunsetenv("XSCALE_TEST_DRIVER_LOG");
        fakes::unsetSimSettings(qunsetenv);
    }

    void hasEveryControlInPlaceWithItsText() {
        RecordingDriver driver;
        Window w(driver);
        ui::XScale& x = w.window;
        QCOMPARE(x.windowTitle(), QStringLiteral("Form1"));
        QCOMPARE(x.size(), QSize(961, 386));
        QCOMPARE(x.minimumSize(), x.maximumSize());
        for (int i = 0; i < 16; ++i) {
            const QRect expected(i < 8 ? 8 : 112, 8 + 32 * (i % 8), 97, 25);
            QCOMPARE(x.Value(i)->geometry(), expected);
            QCOMPARE(x.Value(i)->toPlainText(), kChannelBoxText);
        }
        const struct {
            QWidget* control;
            QRect geometry;
            QString text;
        } controls[] = {
            {x.SetTimeLength, {8, 280, 97, 25}, QString::fromUtf8("设置X轴时间(s)")},
            {x.TimeLength, {112, 280, 97, 24}, QStringLiteral("0.1")},
            {x.SetYScale, {8, 312, 97, 25}, QString::fromUtf8("设置Y轴范围(V)")},
            {x.YScale, {112, 312, 97, 24}, QStringLiteral("5")},
            {x.GetInformation, {8, 352, 97, 25}, QString::fromUtf8("读取信息")},
            {x.SesUserInformation, {112, 352, 97, 25}, QString::fromUtf8("自定义信息")},
            {x.Picture1, {216, 8, 737, 369}, QString()},
        };
        for (const auto& c : controls) {
            QCOMPARE(c.control->geometry(), c.geometry);
            if (auto* button = qobject_cast<QPushButton*>(c.control)) {
                QCOMPARE(button->text(), c.text);
            } else if (auto* input = qobject_cast<QLineEdit*>(c.control)) {
                QCOMPARE(input->text(), c.text);
                QCOMPARE(input->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
            }
        }
        QCOMPARE(x.Timer1->interval(), 100);
        QVERIFY(!x.Timer1->isActive());
        QVERIFY(!x.Picture1->persistentDrawing());
    }

    void opensWithThePlotFocusedAndTabsInTheGivenOrder() {
        RecordingDriver driver;
        Window w(driver);
        ui::XScale& x = w.window;
        x.show();
        QVERIFY(QTest::qWaitForWindowActive(&x));
        QCOMPARE(QApplication::focusWidget(), x.Picture1);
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

    void shownAgainItKeepsItsPlaceAndTheFocus() {
        RecordingDriver driver;
        Window w(driver);
        ui::XScale& x = w.window;
        x.show();
        QVERIFY(QTest::qWaitForWindowActive(&x));
        const QPoint moved(30, 20);
        x.move(moved);
        QTest::mouseClick(x.YScale, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), x.YScale);
        // Hidden while another window takes over, then shown again: as when minimised and restored.
        x.hide();
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        x.show();
        x.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&x));
        QCOMPARE(x.pos(), moved);
        QCOMPARE(QApplication::focusWidget(), x.YScale);
    }

    // The pictures of xscale.exe's own icon, one a size, so that the title bar and the task bar show a
    // picture drawn at their size rather than one scaled from another.
    void theWindowHasTheProgramsIconAtEachSize() {
        RecordingDriver driver;
        Window w(driver);
        const QIcon icon = w.window.windowIcon();
        QList<QSize> expected;
        for (const int size : {16, 24, 32, 48, 128, 256}) {
            expected << QSize(size, size);
        }
        QList<QSize> sizes = icon.availableSizes();
        std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
        QCOMPARE(sizes, expected);
        for (const QSize& size : expected) {
            const QString packaged = QStringLiteral(XSCALE_PACKAGING_DIR "/xscale-%1.png").arg(size.width());
            QCOMPARE(icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     QImage(packaged).convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
    }

    void drawsAtTheScreensResolutionAndTheCaptionsFit() {
        RecordingDriver driver;
        driver.fillSamples = constantsPerChannel(4, {0, 1 << 23, 1 << 23, 1 << 23}); // channel 0 at 0 V
        Window w(driver);
        ui::XScale& x = w.window;
        x.show();
        QVERIFY(QTest::qWaitForWindowExposed(&x));
        x.load();
        QTRY_VERIFY(driver.calls.size() >= 10);
        x.Timer1->stop();
        const qreal ratio = x.devicePixelRatioF();
        const QImage& image = x.Picture1->backBuffer();
        QCOMPARE(image.size(), (QSizeF(737, 369) * ratio).toSize());
        QCOMPARE(image.devicePixelRatio(), ratio);
        // A flat line is one device pixel thick at any scale.
        int lit = 0;
        for (int y = 0; y < image.height(); ++y) {
            lit += image.pixel(image.width() / 2, y) == display::kStandardColours[0] ? 1 : 0;
        }
        QCOMPARE(lit, 1);
        for (QPushButton* button : {x.SetTimeLength, x.SetYScale, x.GetInformation, x.SesUserInformation}) {
            const int needed = button->fontMetrics().horizontalAdvance(button->text());
            QVERIFY2(needed + 6 <= button->width(), qPrintable(button->text()));
        }
    }

    void theSurfaceRepaintsFromItsBackBuffer() {
        RecordingDriver driver;
        driver.fillSamples = constantsPerChannel(4, {1 << 22, -(1 << 22), 0, 1 << 21});
        Window w(driver);
        ui::XScale& x = w.window;
        x.show();
        QVERIFY(QTest::qWaitForWindowExposed(&x));
        x.Picture1->drawLine(0, 0, 1, 1, display::kStandardColours[15]);
        // Before start-up turns persistent drawing on, nothing drawn is kept on the screen.
        QImage shown = x.Picture1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.pixel(shown.width() / 2, shown.height() / 2), ui::PlotSurface::kBackground);
        x.load();
        QTRY_VERIFY(driver.calls.size() >= 10);
        x.Timer1->stop();
        // Covered and uncovered: the surface is painted again from the back buffer, pixel for pixel.
        x.hide();
        x.show();
        QVERIFY(QTest::qWaitForWindowExposed(&x));
        shown = x.Picture1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        shown.setDevicePixelRatio(1);
        QImage kept = x.Picture1->backBuffer().copy();
        kept.setDevicePixelRatio(1);
        QCOMPARE(shown, kept);
    }

    void everyControlHasAnAccessibleNameAndRole() {
        RecordingDriver driver;
        Window w(driver);
        ui::XScale& x = w.window;
        x.show();
        QVERIFY(QTest::qWaitForWindowExposed(&x));
        struct Expected {
            QWidget* control;
            QString name;
            QAccessible::Role role;
        };
        QList<Expected> expected;
        for (int i = 0; i < 16; ++i) {
            expected.append(
                {x.Value(i), QString::fromUtf8("通道 %1 平均电压").arg(i), QAccessible::EditableText});
        }
        expected.append({x.SetTimeLength, x.SetTimeLength->text(), QAccessible::Button});
        expected.append({x.SetYScale, x.SetYScale->text(), QAccessible::Button});
        expected.append({x.GetInformation, x.GetInformation->text(), QAccessible::Button});
        expected.append({x.SesUserInformation, x.SesUserInformation->text(), QAccessible::Button});
        expected.append({x.TimeLength, QString::fromUtf8("X轴时间，单位秒"), QAccessible::EditableText});
        expected.append({x.YScale, QString::fromUtf8("Y轴范围，单位V"), QAccessible::EditableText});
        expected.append({x.Picture1, QString::fromUtf8("波形图"), QAccessible::Chart});
        for (const Expected& e : expected) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(e.control);
            QVERIFY(accessible);
            QCOMPARE(accessible->text(QAccessible::Name), e.name);
            QCOMPARE(accessible->role(), e.role);
        }
        x.load();
        x.Timer1->stop();
        const QString description =
            QAccessible::queryAccessibleInterface(x.Picture1)->text(QAccessible::Description);
        QVERIFY2(description.contains(QStringLiteral("1024")) &&
                     description.contains(QStringLiteral("上 5 V")),
                 qPrintable(description));
        QVERIFY(!QAccessible::queryAccessibleInterface(x.Value(3))->text(QAccessible::Description).isEmpty());
    }

    void startUpProbesTheDeviceAndStartsTheTimer() {
        RecordingDriver driver;
        driver.descriptor = "QZT-DAQ-02";
        Window w(driver);
        w.window.load();
        QCOMPARE(driver.calls,
                 (std::vector<std::string>{"QZT_OpenDevice(0)", "QZT_GetDeviceDescriptor(text, 64, 7)",
                                           "QZT_CloseDevice(7)"}));
        QCOMPARE(w.window.state().ChannelCount, 2);
        QCOMPARE(w.window.Timer1->interval(), 10);
        QVERIFY(w.window.Timer1->isActive());
        QVERIFY(w.window.Picture1->persistentDrawing());
        QCOMPARE(w.window.Picture1->coordinates(), (display::PlotCoordinates{0, 5, 1024, -5}));
        QVERIFY(!w.window.hasEnded());
    }

    void withNoDeviceShowsTheMessageAndEnds() {
        RecordingDriver driver;
        driver.openResults = {-1};
        Window w(driver);
        QSignalSpy ended(&w.window, &ui::XScale::programEnded);
        w.window.load();
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.at(0).at(0).toInt(), ui::XScale::kNoHardwareStatus);
        QCOMPARE(w.boxes.shown, QStringList{kNoHardware});
        QCOMPARE(driver.calls, std::vector<std::string>{"QZT_OpenDevice(0)"});
        QVERIFY(w.window.hasEnded());
        QCOMPARE(w.window.exitStatus(), ui::XScale::kNoHardwareStatus);
        QVERIFY(!w.window.Timer1->isActive());
    }

    void eachTickReadsTheBlockAndShowsTheChannelMeans_data() {
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<int>("channels");
        QTest::newRow("4 channels") << QByteArray("QZT-DAQ-04") << 4;
        QTest::newRow("16 channels") << QByteArray("QZT-DAQ-16") << 16;
    }
    void eachTickReadsTheBlockAndShowsTheChannelMeans() {
        QFETCH(QByteArray, descriptor);
        QFETCH(int, channels);
        RecordingDriver driver;
        driver.descriptor = descriptor.toStdString();
        std::vector<int32_t> raw(static_cast<std::size_t>(channels), 0);
        raw[0] = 1048576;
        raw[1] = -4194304;
        raw[2] = 1 << 23;
        driver.fillSamples = constantsPerChannel(channels, raw);
        Window w(driver);
        w.window.load();
        QTRY_VERIFY(driver.calls.size() >= 10);
        w.window.Timer1->stop();
        QCOMPARE(firstTick(driver), driver.tickCalls(256 + channels * 1024));
        QCOMPARE(w.window.Value(0)->toPlainText(), QStringLiteral("0.64500V"));
        QCOMPARE(w.window.Value(1)->toPlainText(), QStringLiteral("-2.58000V"));
        QCOMPARE(w.window.Value(2)->toPlainText(), QStringLiteral("5.16000V"));
        QCOMPARE(w.window.Value(3)->toPlainText(), QStringLiteral("0.00000V"));
        for (int c = channels; c < 16; ++c) {
            QCOMPARE(w.window.Value(c)->toPlainText(), kChannelBoxText);
        }
        QCOMPARE(w.window.state().ChannelColors[3], display::kStandardColours[3]);
    }

    void eachChannelBoxShowsItsLinesColourBesideTheText_data() {
        QTest::addColumn<int>("channels");
        QTest::newRow("4 channels") << 4;
        QTest::newRow("16 channels, black to bright white") << 16;
    }
    void eachChannelBoxShowsItsLinesColourBesideTheText() {
        QFETCH(int, channels);
        RecordingDriver driver;
        driver.descriptor = QString::asprintf("QZT-DAQ-%02d", channels).toStdString();
        Window w(driver);
        ui::XScale& x = w.window;
        x.show();
        QVERIFY(QTest::qWaitForWindowExposed(&x));
        QVERIFY(!x.Value(0)->colourKey());
        x.load();
        QTRY_VERIFY(driver.calls.size() >= 10);
        x.Timer1->stop();
        for (int c = 0; c < 16; ++c) {
            ui::ChannelBox* box = x.Value(c);
            const QString description =
                QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description);
            QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const qreal ratio = shown.devicePixelRatio();
            shown.setDevicePixelRatio(1);
            const auto count = [&shown](QRect area, QRgb colour) {
                int found = 0;
                for (int y = area.top(); y <= area.bottom(); ++y) {
                    for (int x = area.left(); x <= area.right(); ++x) {
                        found += shown.pixel(x, y) == colour ? 1 : 0;
                    }
                }
                return found;
            };
            if (c >= channels) {
                QVERIFY(!box->colourKey());
                QCOMPARE(count(shown.rect(), ui::PlotSurface::kBackground), 0);
                QVERIFY2(!description.contains(QString::fromUtf8("颜色")), qPrintable(description));
                continue;
            }
            QWidget* key = box->colourKey();
            QVERIFY(key && key->isVisible());
            QVERIFY(!key->geometry().intersects(box->viewport()->geometry()));
            // The line's own colour, unblended, framed by the plot's background so that it stands out.
            const QRect area = QRectF(QPointF(key->geometry().topLeft()) * ratio, QSizeF(key->size()) * ratio)
                                   .toAlignedRect()
                                   .intersected(shown.rect());
            const QRgb line = x.state().ChannelColors[static_cast<std::size_t>(c)];
            QVERIFY2(count(area, line) >= qRound(81 * ratio * ratio), qPrintable(QString::number(c)));
            QVERIFY(count(area, ui::PlotSurface::kBackground) >= qRound(88 * ratio * ratio));
            QVERIFY2(description.contains(
                         QString::fromUtf8(display::kStandardColourNames[static_cast<std::size_t>(c)])),
                     qPrintable(description));
        }
    }

    void drawsEachChannelInItsColourWithHigherChannelsOnTop() {
        RecordingDriver driver;
        // Channels 0 and 1 both at +2.58 V, channel 2 at -2.58 V, channel 3 at 0 V.
        driver.fillSamples = constantsPerChannel(4, {4194304, 4194304, -4194304, 0});
        Window w(driver);
        w.window.load();
        QTRY_VERIFY(driver.calls.size() >= 10);
        w.window.Timer1->stop();
        const QImage& image = w.window.Picture1->backBuffer();
        const int rows = image.height();
        const auto rowOf = [rows](double volts) {
            return static_cast<int>(std::floor((5.0 - volts) / 10.0 * rows));
        };
        const int column = image.width() / 2;
        QCOMPARE(image.pixel(column, rowOf(2.58)), display::kStandardColours[1]);
        QCOMPARE(image.pixel(column, rowOf(-2.58)), display::kStandardColours[2]);
        QCOMPARE(image.pixel(column, rowOf(0.0)), display::kStandardColours[3]);
        QCOMPARE(image.pixel(column, rowOf(1.0)), ui::PlotSurface::kBackground);
    }

    void anUnpluggedDeviceShowsTheMessageOnceWithNoTickBehindItAndEnds() {
        RecordingDriver driver;
        driver.openResults = {7, 7, -1};
        Window w(driver);
        std::size_t callsWhenShown = 0;
        w.boxes.whileShown = [&] {
            callsWhenShown = driver.calls.size();
            QTest::qWait(100); // ten timer intervals
            QCOMPARE(driver.calls.size(), callsWhenShown);
        };
        w.window.load();
        QTRY_VERIFY(w.window.hasEnded());
        QCOMPARE(w.boxes.shown, QStringList{kNoHardware});
        QCOMPARE(driver.calls.back(), std::string("QZT_OpenDevice(0)"));
        QCOMPARE(driver.calls.size(), std::size_t{3 + 7 + 1});
        QCOMPARE(w.window.exitStatus(), ui::XScale::kNoHardwareStatus);
        QTest::qWait(50);
        QCOMPARE(driver.calls.size(), std::size_t{11});
    }

    void startUpThroughALibraryOfTheDriversNameBesideTheProgram() {
        QTemporaryDir scratch;
        const std::string log = (scratch.path() + "/calls.log").toStdString();
        qputenv("XSCALE_TEST_DRIVER_LOG", QByteArray::fromStdString(log));
        driver::DriverLibrary library(std::filesystem::path(XSCALE_TEST_DRIVERS_DIR) / "logging");
        AnsweringBoxes boxes;
        ui::XScale window(library, boxes, driver::AnsiCodePage("ASCII"));
        window.load();
        window.Timer1->stop();
        QCOMPARE(fileText(log), std::string("QZT_OpenDevice(0)\nQZT_GetDeviceDescriptor(text, 64, 5)\n"
                                            "QZT_CloseDevice(5)\n"));
        QCOMPARE(window.state().ChannelCount, 8);
    }

    void theNoHardwareBoxIsARealModalBoxCaptionedXScale() {
        qputenv("XSCALE_TEST_DRIVER_OPEN", "-1");
        driver::DriverLibrary library(std::filesystem::path(XSCALE_TEST_DRIVERS_DIR) / "logging");
        ui::QtMessageBoxes boxes;
        ui::XScale window(library, boxes, driver::AnsiCodePage("ASCII"));
        const fakes::SeenBox seen = fakes::lookAtTheBox([&] { window.load(); });
        QVERIFY(seen.shown);
        QCOMPARE(seen.caption, QStringLiteral("XScale"));
        QCOMPARE(seen.text, kNoHardware);
        // One button, OK, which Enter answered.
        QVERIFY(!seen.ok.isEmpty());
        QVERIFY(window.hasEnded());
        QCOMPARE(window.exitStatus(), ui::XScale::kNoHardwareStatus);
    }

    // Why a library would not load, as the binding reports it on Windows: of the other width, found but
    // lacking a library it needs, or the system's own text with its number.
    void aLibraryThatWillNotLoadSaysWhyInItsBox_data() {
        QTest::addColumn<unsigned long>("code");
        QTest::addColumn<QByteArray>("systemText");
        QTest::addColumn<int>("libraryBits");
        QTest::addColumn<QString>("foundAt");
        QTest::addColumn<QStringList>("missingImports");
        QTest::addColumn<QString>("expected");
        const QString folder = QString::fromStdWString(driver::executableDirectory().wstring());
        // The maker's library is 32-bit: beside the 32-bit program a 64-bit one is the wrong file.
        QTest::newRow("64-bit library")
            << 193ul << QByteArray("Bad EXE format for QZT Driver _STD.dll.") << 64 << QString()
            << QStringList()
            << QString::fromUtf8(
                   "驱动程序库“QZT Driver _STD.dll”是 64 位的，而这个 XScale 是 32 位的，无法加载它。\n"
                   "请改用设备厂家提供的 32 位驱动程序库，放在程序所在的文件夹（%1）中替换它。")
                   .arg(folder);
        QTest::newRow("32-bit library")
            << 193ul << QByteArray("Bad EXE format for QZT Driver _STD.dll.") << 32 << QString()
            << QStringList()
            << QString::fromUtf8(
                   "驱动程序库“QZT Driver _STD.dll”是 32 位的，而这个 XScale 是 64 位的，无法加载它。\n"
                   "请使用 32 位的 XScale。");
        const QString found = QStringLiteral("C:\\XScale\\QZT Driver _STD.dll");
        const QString lacking = QString::fromUtf8(
            "已找到驱动程序库“QZT Driver _STD.dll”（C:\\XScale\\QZT Driver _STD.dll），但%1无法加载。\n"
            "已查找驱动程序库所在的文件夹、程序所在的文件夹和系统库文件夹。\n"
            "请安装设备厂家提供的驱动程序或运行库，或把所需的库放在驱动程序库旁边。\n"
            "找不到指定的模块。（错误 126）");
        QTest::newRow("imports missing")
            << 126ul << QByteArray("找不到指定的模块。") << 0 << found
            << QStringList{QStringLiteral("libusb0.dll"), QStringLiteral("MSVCR120.dll")}
            << lacking.arg(QString::fromUtf8("它所需的库“libusb0.dll”、“MSVCR120.dll”"));
        QTest::newRow("an import's import missing")
            << 126ul << QByteArray("找不到指定的模块。") << 0 << found << QStringList()
            << lacking.arg(QString::fromUtf8("它所需的某个库"));
        QTest::newRow("not there") << 126ul << QByteArray("找不到指定的模块。") << 0 << QString()
                                   << QStringList()
                                   << QString::fromUtf8("无法加载驱动程序库“QZT Driver _STD.dll”。\n"
                                                        "已查找程序所在文件夹（%1）和系统库文件夹。\n"
                                                        "找不到指定的模块。（错误 126）")
                                          .arg(folder);
    }
    void aLibraryThatWillNotLoadSaysWhyInItsBox() {
        QFETCH(unsigned long, code);
        QFETCH(QByteArray, systemText);
        QFETCH(int, libraryBits);
        QFETCH(QString, foundAt);
        QFETCH(QStringList, missingImports);
        QFETCH(QString, expected);
        struct Unloadable : RecordingDriver {
            driver::LoadFailure failure;
            int32_t openDevice(int32_t) override {
                throw driver::DriverBindingError("QZT Driver _STD.dll", failure);
            }
        } library;
        library.failure = {code, systemText.toStdString(), libraryBits, foundAt.toStdWString(), {}};
        for (const QString& name : missingImports) {
            library.failure.missingImports.push_back(name.toStdString());
        }
        Window w(library);
        w.window.load();
        QCOMPARE(w.boxes.shown, QStringList{expected});
        QVERIFY(w.window.hasEnded());
        QCOMPARE(w.window.exitStatus(), ui::XScale::kDriverMissingStatus);
    }

    void aMissingFunctionIsNamedInABoxAtItsFirstCall() {
        driver::DriverLibrary library(std::filesystem::path(XSCALE_TEST_DRIVERS_DIR) / "without-QZT_DataIn");
        AnsweringBoxes boxes;
        ui::XScale window(library, boxes, driver::AnsiCodePage("ASCII"));
        window.load();
        QVERIFY(!window.hasEnded());
        QTRY_VERIFY(window.hasEnded());
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(boxes.shown[0].contains(QStringLiteral("QZT_DataIn")));
        QVERIFY(boxes.shown[0].contains(QStringLiteral("QZT Driver _STD.so")));
        QCOMPARE(window.exitStatus(), ui::XScale::kDriverMissingStatus);
    }

    void aTypedTimeSpanSetsTheNextBlock_data() {
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("entries");
        QTest::newRow("4 channels, 0.1 s") << QByteArray("QZT-DAQ-04") << "0.1" << 256 + 12800;
        QTest::newRow("16 channels, 0.1 s") << QByteArray("QZT-DAQ-16") << "0.1" << 256 + 51200;
        QTest::newRow("4 channels, 0 s") << QByteArray("QZT-DAQ-04") << "0" << 256 + 128;
        // The longest spans the boxes give: the time-out's limit with 2 channels, the buffers' with 16.
        QTest::newRow("2 channels, longest") << QByteArray("QZT-DAQ-02") << " 4.496 " << 256 + 287744;
        QTest::newRow("16 channels, longest") << QByteArray("QZT-DAQ-16") << "1.9525" << 1000001 - 65;
    }
    void aTypedTimeSpanSetsTheNextBlock() {
        QFETCH(QByteArray, descriptor);
        QFETCH(QString, typed);
        QFETCH(int, entries);
        RecordingDriver driver;
        driver.descriptor = descriptor.toStdString();
        Window w(driver);
        w.window.load();
        w.window.TimeLength->setText(typed);
        w.window.SetTimeLength->click();
        QVERIFY(w.boxes.shown.isEmpty());
        const acquisition::AcquisitionState& state = w.window.state();
        QCOMPARE(w.window.Picture1->coordinates(),
                 (display::PlotCoordinates{0, 5, double(state.SampleCount) / state.ChannelCount, -5}));
        driver.calls.clear();
        QTRY_VERIFY(driver.calls.size() >= 7);
        QCOMPARE(driver.calls.at(4), "QZT_DataIn(samples, " + std::to_string(entries) + ", 7)");
    }

    void aRefusedTextShowsWhyAndChangesNothing_data() {
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("timeSpan");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("said");
        const QStringList notANumber = {QString::fromUtf8("不是数字")};
        for (const char* typed : {"", "   ", "abc", "0.1s", "nan", "inf", "0,1"}) {
            QTest::addRow("time span \"%s\"", typed) << 4 << true << QString::fromUtf8(typed) << notANumber;
            QTest::addRow("range \"%s\"", typed) << 4 << false << QString::fromUtf8(typed) << notANumber;
        }
        const auto says = [](std::initializer_list<const char*> parts) {
            QStringList said;
            for (const char* part : parts) {
                said << QString::fromUtf8(part);
            }
            return said;
        };
        QTest::newRow("time span below 0") << 4 << true << "-0.1" << says({"不能为负数", "4.498 秒"});
        QTest::newRow("time span beyond the time-out, 2 channels")
            << 2 << true << "4.996" << says({"超时", "0.5 秒", "最长为 4.496 秒"});
        QTest::newRow("time span beyond the time-out, 4 channels")
            << 4 << true << "5" << says({"超时", "0.5 秒", "最长为 4.498 秒"});
        QTest::newRow("time span beyond the buffers, 8 channels")
            << 8 << true << "4" << says({"缓冲区", "最长为 3.905 秒"});
        const QStringList bounds = says({"0.000001 到 1000000"});
        QTest::newRow("range 0") << 4 << false << "0" << bounds;
        QTest::newRow("range below 0") << 4 << false << "-2" << bounds;
        QTest::newRow("range below the smallest") << 4 << false << "1e-7" << bounds;
        QTest::newRow("range beyond the largest") << 4 << false << "1e308" << bounds;
        QTest::newRow("range not finite") << 4 << false << "1e999" << bounds;
    }
    void aRefusedTextShowsWhyAndChangesNothing() {
        QFETCH(int, channels);
        QFETCH(bool, timeSpan);
        QFETCH(QString, typed);
        QFETCH(QStringList, said);
        RecordingDriver driver;
        driver.descriptor = QString::asprintf("QZT-DAQ-%02d", channels).toStdString();
        Window w(driver);
        w.window.load();
        const acquisition::AcquisitionState& state = w.window.state();
        const int32_t sampleCount = state.SampleCount;
        const double yRange = state.YRange;
        const display::PlotCoordinates coordinates = w.window.Picture1->coordinates();
        std::size_t callsWhenShown = 0;
        w.boxes.whileShown = [&] {
            callsWhenShown = driver.calls.size();
            QTest::qWait(60);
            QCOMPARE(driver.calls.size(), callsWhenShown);
        };
        (timeSpan ? w.window.TimeLength : w.window.YScale)->setText(typed);
        (timeSpan ? w.window.SetTimeLength : w.window.SetYScale)->click();
        QCOMPARE(w.boxes.shown.size(), 1);
        for (const QString& part : said) {
            QVERIFY2(w.boxes.shown[0].contains(part), qPrintable(w.boxes.shown[0]));
        }
        QVERIFY(!w.window.hasEnded());
        QCOMPARE(state.SampleCount, sampleCount);
        QCOMPARE(state.YRange, yRange);
        QCOMPARE(w.window.Picture1->coordinates(), coordinates);
        // The next tick reads the same block as before and draws it: every channel at 0 V.
        w.window.Picture1->clear();
        driver.calls.clear();
        QTRY_VERIFY(driver.calls.size() >= 7);
        QCOMPARE(driver.calls.at(4), "QZT_DataIn(samples, " + std::to_string(256 + channels * 1024) + ", 7)");
        const QImage& image = w.window.Picture1->backBuffer();
        QCOMPARE(image.pixel(image.width() / 2, image.height() / 2), display::kStandardColours[channels - 1]);
    }

    // Each read as it arrives, and what the window shows until the next: the whole block; the last block
    // kept, with a notice that nothing came and since when; only the part that came, with a notice.
    void eachReadShowsWhatArrivedAndNothingElse() {
        struct Read {
            int32_t delivered; // entries written, lead-in included; -1: every entry asked for
            int32_t raw;       // channel 0's every sample; the others at 0
            int32_t result;    // what QZT_DataIn answers
        };
        // 4 channels and the start-up block: 4352 entries a read.
        const Read reads[] = {
            {-1, 1 << 22, 0},            // 2.58 V
            {0, 0, 0},                   // nothing written, though the driver answers 0
            {0, 0, -6},                  // nothing, and an error
            {256 + 2050, 1 << 21, 2306}, // 1.29 V, 512 whole samples of every channel and half of one
            {255, 0, 0},                 // part of the lead-in: nothing of the block
            {-1, -(1 << 22), 0},         // -2.58 V
        };
        struct Shown {
            QString notice;
            QString mean;
            QImage picture;
        };
        std::vector<Shown> shown; // at each read, what the reads before it left on the window
        RecordingDriver driver;
        Window w(driver);
        ui::XScale& x = w.window;
        std::size_t next = 0;
        driver.fillSamples = [&](int32_t* samples, int32_t count) {
            shown.push_back(
                {x.Picture1->notice(), x.Value(0)->toPlainText(), x.Picture1->backBuffer().copy()});
            if (next == std::size(reads)) {
                x.Timer1->stop();
                return;
            }
            const Read& read = reads[next++];
            const int32_t written = read.delivered < 0 ? count : read.delivered;
            for (int32_t i = 0; i < written; ++i) {
                samples[i] = i >= 256 && (i - 256) % 4 == 0 ? read.raw : 0;
            }
            driver.dataInResult = read.result;
        };
        x.show();
        QVERIFY(QTest::qWaitForWindowExposed(&x));
        x.load();
        QTRY_COMPARE(shown.size(), std::size(reads) + 1);

        const QString noData = QString::fromUtf8("没有收到数据");
        const QRegularExpression since(QString::fromUtf8("自 ([0-9]{2}:[0-9]{2}:[0-9]{2}) 起没有收到数据"));
        QVERIFY(shown[1].notice.isEmpty());
        QCOMPARE(shown[1].mean, QStringLiteral("2.58000V"));
        QVERIFY(shown[1].picture != shown[0].picture);
        // Nothing came: the same picture and mean, said to be the last block's.
        for (const std::size_t i : {2, 3}) {
            QVERIFY2(shown[i].notice.contains(QString::fromUtf8("仍是此前最后收到的一块")),
                     qPrintable(shown[i].notice));
            QCOMPARE(shown[i].mean, QStringLiteral("2.58000V"));
            QCOMPARE(shown[i].picture, shown[1].picture);
        }
        QVERIFY2(shown[2].notice.contains(QString::fromUtf8("QZT_DataIn 返回 0）")),
                 qPrintable(shown[2].notice));
        QVERIFY2(shown[3].notice.contains(QString::fromUtf8("QZT_DataIn 返回 -6）")),
                 qPrintable(shown[3].notice));
        // Since the first read that brought nothing.
        QVERIFY(since.match(shown[2].notice).hasMatch());
        QCOMPARE(since.match(shown[3].notice).captured(1), since.match(shown[2].notice).captured(1));
        // Part of a block: its mean over what came, and a line only as far as it came.
        QVERIFY2(shown[4].notice.contains(QString::fromUtf8(
                     "第一处缺口前收到 2306 / 4352 个数据，共有 2046 个仍未写入（QZT_DataIn 返回 2306）")),
                 qPrintable(shown[4].notice));
        QVERIFY2(shown[4].notice.contains(QString::fromUtf8("每通道 512 / 1024 个采样")),
                 qPrintable(shown[4].notice));
        QCOMPARE(shown[4].mean, QStringLiteral("1.29000V"));
        const QImage& part = shown[4].picture;
        const auto columnHas = [&part](int column, QRgb colour) {
            for (int y = 0; y < part.height(); ++y) {
                if (part.pixel(column, y) == colour) {
                    return true;
                }
            }
            return false;
        };
        QVERIFY(columnHas(part.width() / 4, display::kStandardColours[0]));
        QVERIFY(!columnHas(part.width() * 3 / 4, display::kStandardColours[0]));
        QVERIFY(!columnHas(part.width() * 3 / 4, display::kStandardColours[3]));
        QVERIFY(shown[5].notice.contains(noData));
        QCOMPARE(shown[5].mean, QStringLiteral("1.29000V"));
        QCOMPARE(shown[5].picture, shown[4].picture);
        // A whole block again: the notice goes.
        QVERIFY2(shown[6].notice.isEmpty(), qPrintable(shown[6].notice));
        QCOMPARE(shown[6].mean, QStringLiteral("-2.58000V"));

        // The last read brought nothing: the notice is on the screen, over the picture and not in it.
        QTRY_VERIFY(x.Picture1->notice().contains(noData));
        QImage screen = x.Picture1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        screen.setDevicePixelRatio(1);
        QImage kept = x.Picture1->backBuffer().copy();
        kept.setDevicePixelRatio(1);
        QVERIFY(screen != kept);
        const QRgb panel = qRgb(0xff, 0xf4, 0xc0);
        QCOMPARE(screen.pixel(screen.width() / 2, 6 * screen.height() / 369), panel);
        QCOMPARE(kept.pixel(kept.width() / 2, 6 * kept.height() / 369) == panel, false);
        const QString description =
            QAccessible::queryAccessibleInterface(x.Picture1)->text(QAccessible::Description);
        QVERIFY2(description.contains(noData), qPrintable(description));
    }

    // Entries the driver skips inside a read: the picture and the means are those of the samples before
    // the first gap, as if nothing after it had come, and the notice says what came before it and how much
    // did not come at all.
    void aGapInTheReadShowsOnlyTheSamplesBeforeIt_data() {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("first");   // the first entry skipped, lead-in included
        QTest::addColumn<int>("length");  // entries skipped from there
        QTest::addColumn<int>("every");   // and again every this many entries; 0: once
        QTest::addColumn<int>("samples"); // whole samples of every channel before the first gap
        // clang-format off
        QTest::newRow("at the start, 2 channels")               << 2 << 0 << 1 << 0 << 0;
        QTest::newRow("in the lead-in only, 16 channels")       << 16 << 100 << 50 << 0 << 0;
        QTest::newRow("a thousand in the middle, 2 channels")   << 2 << 1000 << 1000 << 0 << 372;
        QTest::newRow("a thousand in the middle, 16 channels")  << 16 << 1000 << 1000 << 0 << 46;
        QTest::newRow("two entries, 2 channels")                << 2 << 256 + 2 * 600 << 2 << 0 << 600;
        QTest::newRow("one entry in a sample, 16 channels")     << 16 << 256 + 16 * 300 + 5 << 1 << 0 << 300;
        QTest::newRow("every other entry, 2 channels")          << 2 << 1 << 1 << 2 << 0;
        QTest::newRow("every other in the block, 16 channels")  << 16 << 256 + 16 * 40 + 1 << 1 << 2 << 40;
        QTest::newRow("the last entry, 2 channels")             << 2 << 256 + 2048 - 1 << 1 << 0 << 1023;
        QTest::newRow("the last entry, 16 channels")            << 16 << 256 + 16384 - 1 << 1 << 0 << 1023;
        // clang-format on
    }
    void aGapInTheReadShowsOnlyTheSamplesBeforeIt() {
        QFETCH(int, channels);
        QFETCH(int, first);
        QFETCH(int, length);
        QFETCH(int, every);
        QFETCH(int, samples);
        const auto skipped = [&](int32_t i) {
            const int32_t from = i - first;
            return from >= 0 && (every > 0 ? from % every < length : from < length);
        };
        // Channel c's sample k rises with k, each channel at a height of its own: a sample from after the
        // gap, or one out of place, moves the means and the lines.
        const auto sample = [channels](int32_t i) {
            return i < 256 ? 0
                           : ((i - 256) % channels - channels / 2) * (1 << 18) + (i - 256) / channels * 1024;
        };
        struct Shown {
            QString notice;
            QStringList means;
            QImage picture;
        };
        std::vector<Shown> shown; // at each read, what the reads before it left on the window
        RecordingDriver driver;
        driver.descriptor = channels == 2 ? "QZT-DAQ-02" : "QZT-DAQ-16";
        Window w(driver);
        ui::XScale& x = w.window;
        int32_t requested = 0;
        int32_t untouched = 0;
        driver.fillSamples = [&](int32_t* entries, int32_t count) {
            QStringList means;
            for (int c = 0; c < channels; ++c) {
                means << x.Value(c)->toPlainText();
            }
            shown.push_back({x.Picture1->notice(), means, x.Picture1->backBuffer().copy()});
            requested = count;
            // The read with the gap, then one that delivers only the entries before it.
            for (int32_t i = 0; i < count; ++i) {
                if (shown.size() == 1 ? !skipped(i) : i < first) {
                    entries[i] = sample(i);
                } else if (shown.size() == 1) {
                    ++untouched;
                }
            }
            if (shown.size() == 3) {
                x.Timer1->stop();
            }
        };
        x.load();
        QTRY_COMPARE(shown.size(), std::size_t{3});

        QCOMPARE(shown[1].picture, shown[2].picture);
        QCOMPARE(shown[1].means, shown[2].means);
        const QString came = QString::fromUtf8("第一处缺口前收到 %1 / %2 个数据，共有 %3 个仍未写入")
                                 .arg(first)
                                 .arg(requested)
                                 .arg(untouched);
        QVERIFY2(shown[1].notice.contains(came), qPrintable(shown[1].notice + '\n' + came));
        if (samples == 0) {
            QVERIFY2(shown[1].notice.contains(QString::fromUtf8("没有收到数据")),
                     qPrintable(shown[1].notice));
            QCOMPARE(shown[1].means, QStringList(channels, kChannelBoxText));
            return;
        }
        QVERIFY2(shown[1].notice.contains(QString::fromUtf8("缺口前每通道 %1 / 1024 个采样").arg(samples)),
                 qPrintable(shown[1].notice));
        // Channel 0's mean is that of its samples before the gap, and its line goes no further.
        double sum = 0.0;
        for (int32_t k = 0; k < samples; ++k) {
            sum = sample(256 + k * channels) / 65536.0 / 128.0 * 5.16 + sum;
        }
        QCOMPARE(shown[1].means[0], QString::fromStdString(display::formatVolts(sum / samples)));
        QVERIFY(shown[1].picture != shown[0].picture);
    }

    // A descriptor whose 10th character codes no channel count: 4 channels are drawn, and a notice over the
    // plot says so for the whole run, above each block's own; the information text stays the device's.
    void aDescriptorWithoutAChannelDigitSaysFourAreTaken_data() {
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<QString>("found");
        QTest::newRow("under 10 characters") << QByteArray("QZT-8") << QString::fromUtf8("没有第 10 个字符");
        QTest::newRow("a letter") << QByteArray("QZT-DAQ-0x USB") << QString::fromUtf8("第 10 个字符是“x”");
        QTest::newRow("a control character")
            << QByteArray("QZT-DAQ-0\x01") << QString::fromUtf8("第 10 个字符是 U+0001");
    }
    void aDescriptorWithoutAChannelDigitSaysFourAreTaken() {
        QFETCH(QByteArray, descriptor);
        QFETCH(QString, found);
        const QString assumed =
            QString::fromUtf8("设备描述符没有给出通道数（%1，不是 2、4、8 或 6），图中按 4 个通道显示。")
                .arg(found);
        RecordingDriver driver;
        driver.descriptor = descriptor.toStdString();
        driver.information = "Model: QZT-DAQ-08\r\nChannels: 8";
        Window w(driver);
        ui::XScale& x = w.window;
        showOneBlock(x, driver);
        QCOMPARE(x.state().ChannelCount, 4);
        QCOMPARE(x.Picture1->notice(), assumed);
        QVERIFY2(description(x.Picture1).contains(assumed), qPrintable(description(x.Picture1)));
        // On the screen, over the picture.
        const QImage screen = onScreen(x.Picture1);
        QCOMPARE(screen.pixel(screen.width() / 2, 6 * screen.height() / 369), qRgb(0xff, 0xf4, 0xc0));

        // Beside a block's notice, and still there once the blocks are whole again.
        driver.fillSamples = [](int32_t* samples, int32_t count) { std::fill_n(samples, count / 2, 0); };
        oneMoreTick(x, driver);
        QVERIFY2(x.Picture1->notice().startsWith(assumed + '\n' + QString::fromUtf8("数据块不完整")),
                 qPrintable(x.Picture1->notice()));
        QVERIFY2(description(x.Picture1).contains(QString::fromUtf8("数据块不完整")),
                 qPrintable(description(x.Picture1)));
        driver.fillSamples = nullptr;
        oneMoreTick(x, driver);
        QCOMPARE(x.Picture1->notice(), assumed);

        x.GetInformation->click();
        QCOMPARE(w.boxes.shown, QStringList{QStringLiteral("Model: QZT-DAQ-08\nChannels: 8")});
    }

    // Closing ends the run at once: the tick under way finishes its own calls, and no other starts.
    void closingDuringATickStartsNoOther() {
        RecordingDriver driver;
        Window w(driver);
        ui::XScale& x = w.window;
        int reads = 0;
        std::size_t callsAtClose = 0;
        driver.fillSamples = [&](int32_t* samples, int32_t count) {
            std::fill_n(samples, count, 0);
            if (++reads == 3) {
                // As a click on the window's close button during the read: handled once the tick returns.
                callsAtClose = driver.calls.size();
                QMetaObject::invokeMethod(&x, &QWidget::close, Qt::QueuedConnection);
            }
        };
        // The test goes on once the window has closed; the program itself ends then.
        QApplication::setQuitOnLastWindowClosed(false);
        x.show();
        QVERIFY(QTest::qWaitForWindowExposed(&x));
        x.load();
        QTRY_VERIFY(!x.isVisible());
        QTest::qWait(100); // ten timer intervals
        QApplication::setQuitOnLastWindowClosed(true);
        QCOMPARE(reads, 3);
        QVERIFY(!x.Timer1->isActive());
        const std::vector<std::string> afterClose(
            driver.calls.begin() + static_cast<std::ptrdiff_t>(callsAtClose), driver.calls.end());
        QCOMPARE(afterClose, (std::vector<std::string>{"QZT_Stop(7)", "QZT_CloseDevice(7)"}));
    }

    // What the person did after closing, queued behind the read under way, never runs: no command, no
    // box, no device call, no text typed.
    void inputQueuedBehindACloseDoesNothing_data() {
        QTest::addColumn<QString>("typedInto");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("clicked");
        QTest::newRow("information") << QString() << QString() << QStringLiteral("GetInformation");
        QTest::newRow("user information") << QString() << QString() << QStringLiteral("SesUserInformation");
        QTest::newRow("a span that is no number")
            << QStringLiteral("TimeLength") << QStringLiteral("abc") << QStringLiteral("SetTimeLength");
        QTest::newRow("a range") << QStringLiteral("YScale") << QStringLiteral("2") << QStringLiteral("SetYScale");
    }
    void inputQueuedBehindACloseDoesNothing() {
        QFETCH(QString, typedInto);
        QFETCH(QString, typed);
        QFETCH(QString, clicked);
        RecordingDriver driver;
        Window w(driver);
        ui::XScale& x = w.window;
        auto* button = x.findChild<QPushButton*>(clicked);
        QVERIFY(button);
        auto* input = typedInto.isEmpty() ? nullptr : x.findChild<QLineEdit*>(typedInto);
        const QString inputBefore = input ? input->text() : QString();
        int reads = 0;
        std::size_t callsAtClose = 0;
        driver.fillSamples = [&](int32_t* samples, int32_t count) {
            std::fill_n(samples, count, 0);
            if (++reads != 3) {
                return;
            }
            // As the window system queues them while the read holds the thread: the close, then the rest.
            callsAtClose = driver.calls.size();
            QMetaObject::invokeMethod(&x, &QWidget::close, Qt::QueuedConnection);
            for (const QChar key : typed) {
                QCoreApplication::postEvent(input, new QKeyEvent(QEvent::KeyPress, key.unicode(), Qt::NoModifier, key));
                QCoreApplication::postEvent(input, new QKeyEvent(QEvent::KeyRelease, key.unicode(), Qt::NoModifier, key));
            }
            const QPointF middle = QRectF(button->rect()).center();
            const QPointF global = button->mapToGlobal(middle);
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QCoreApplication::postEvent(button, new QMouseEvent(type, middle, global, Qt::LeftButton,
                                                                    type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                                     : Qt::NoButton,
                                                                    Qt::NoModifier));
            }
        };
        QApplication::setQuitOnLastWindowClosed(false);
        x.show();
        QVERIFY(QTest::qWaitForWindowExposed(&x));
        if (input) {
            input->setFocus();
        }
        x.load();
        const int32_t sampleCount = x.state().SampleCount;
        const double yRange = x.state().YRange;
        QTRY_VERIFY(!x.isVisible());
        QTest::qWait(100); // ten timer intervals
        QApplication::setQuitOnLastWindowClosed(true);
        QCOMPARE(reads, 3);
        QCOMPARE(w.boxes.shown, QStringList());
        const std::vector<std::string> afterClose(
            driver.calls.begin() + static_cast<std::ptrdiff_t>(callsAtClose), driver.calls.end());
        QCOMPARE(afterClose, (std::vector<std::string>{"QZT_Stop(7)", "QZT_CloseDevice(7)"}));
        QCOMPARE(x.state().SampleCount, sampleCount);
        QCOMPARE(x.state().YRange, yRange);
        if (input) {
            QCOMPARE(input->text(), inputBefore);
        }
    }

    // Pasted texts are quoted back cut between the characters a person sees, never inside one.
    void aLongTypedTextIsQuotedCutBetweenCharacters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("quoted");
        const QString a31(31, QLatin1Char('a'));
        const QString a30(30, QLatin1Char('a'));
        const QString emoji = QString::fromUtf8("😀");                 // a surrogate pair
        const QString flag = QString::fromUtf8("🇨🇳");                 // two regional indicators, one flag
        const QString accented = QStringLiteral("e") + QChar(0x0301); // e and a combining acute
        const QString ellipsis(QChar(0x2026));
        QTest::newRow("32 units, whole") << a30 + QStringLiteral("bc") << a30 + QStringLiteral("bc");
        QTest::newRow("emoji across the cut") << a31 + emoji << a31 + ellipsis;
        QTest::newRow("emoji before the cut") << a30 + emoji + QStringLiteral("b") << a30 + emoji + ellipsis;
        QTest::newRow("flag across the cut") << a30 + flag << a30 + ellipsis;
        QTest::newRow("accent across the cut") << a31 + accented << a31 + ellipsis;
        QTest::newRow("Chinese") << QString::fromUtf8("数").repeated(40)
                                 << QString::fromUtf8("数").repeated(32) + ellipsis;
    }
    void aLongTypedTextIsQuotedCutBetweenCharacters() {
        QFETCH(QString, typed);
        QFETCH(QString, quoted);
        RecordingDriver driver;
        Window w(driver);
        w.window.load();
        w.window.Timer1->stop();
        for (QLineEdit* input : {w.window.TimeLength, w.window.YScale}) {
            w.boxes.shown.clear();
            input->setText(typed);
            (input == w.window.TimeLength ? w.window.SetTimeLength : w.window.SetYScale)->click();
            QCOMPARE(w.boxes.shown.size(), 1);
            const QString& box = w.boxes.shown[0];
            QVERIFY(QStringView(box).isValidUtf16());
            QVERIFY2(box.contains(QString::fromUtf8("“") + quoted + QString::fromUtf8("”")), qPrintable(box));
        }
    }

    void theRangeKeepsPositiveVoltagesUpwards() {
        RecordingDriver driver;
        // Channel 0 at +2 V.
        driver.fillSamples =
            constantsPerChannel(4, {static_cast<int32_t>(std::lround(2.0 / 5.16 * 8388608)), 0, 0, 0});
        Window w(driver);
        w.window.load();
        w.window.SetYScale->click(); // "5", unchanged: the picture stays as it was
        QCOMPARE(w.window.Picture1->coordinates(), (display::PlotCoordinates{0, 5, 1024, -5}));
        w.window.YScale->setText(QStringLiteral("2.5"));
        w.window.SetYScale->click();
        QCOMPARE(w.window.Picture1->coordinates(), (display::PlotCoordinates{0, 2.5, 1024, -2.5}));
        w.window.TimeLength->setText(QStringLiteral("0.1"));
        w.window.SetTimeLength->click();
        QCOMPARE(w.window.Picture1->coordinates(), (display::PlotCoordinates{0, 2.5, 3200, -2.5}));
        driver.calls.clear();
        QTRY_VERIFY(driver.calls.size() >= 7);
        w.window.Timer1->stop();
        const QImage& image = w.window.Picture1->backBuffer();
        int row = -1;
        for (int y = 0; y < image.height() && row < 0; ++y) {
            row = image.pixel(image.width() / 2, y) == display::kStandardColours[0] ? y : -1;
        }
        QVERIFY(row >= 0);
        QCOMPARE(row, static_cast<int>(std::floor((2.5 - 2.0) / 5.0 * image.height())));
        QVERIFY(row < image.height() / 2);
    }

    void getInformationShowsTheTextWhileTheDeviceIsOpen() {
        RecordingDriver driver;
        driver.information = "Model: QZT-DAQ-04\r\nSerial: 17";
        Window w(driver);
        w.window.load();
        std::vector<std::string> callsWhileShown;
        w.boxes.whileShown = [&] {
            QTest::qWait(60);
            callsWhileShown = driver.calls;
        };
        driver.calls.clear();
        w.window.GetInformation->click();
        QCOMPARE(w.boxes.shown, QStringList{QStringLiteral("Model: QZT-DAQ-04\nSerial: 17")});
        QCOMPARE(callsWhileShown,
                 (std::vector<std::string>{"QZT_OpenDevice(0)", "QZT_GetDeviceInformation(text, 2048, 7)"}));
        QCOMPARE(driver.calls.at(2), std::string("QZT_CloseDevice(7)"));
        QVERIFY(w.window.Timer1->isActive());
    }

    void sesUserInformationHandsTheFixedTextAndShowsIt() {
        RecordingDriver driver;
        Window w(driver);
        w.window.load();
        w.window.Timer1->stop();
        driver.calls.clear();
        w.window.SesUserInformation->click();
        QCOMPARE(w.boxes.shown, QStringList{QStringLiteral("Thie is a VB test.")});
        QCOMPARE(driver.calls,
                 (std::vector<std::string>{"QZT_OpenDevice(0)", "QZT_SetUserInformation(text, 500, 7)",
                                           "QZT_CloseDevice(7)"}));
        QCOMPARE(driver.textsHandedIn.back().bytes, "Thie is a VB test." + std::string(482, ' '));
    }

    void anInformationCommandWithTheDeviceGoneEnds() {
        RecordingDriver driver;
        driver.openResults = {7, -1};
        Window w(driver);
        w.window.load();
        w.window.Timer1->stop();
        w.window.GetInformation->click();
        QCOMPARE(w.boxes.shown, QStringList{kNoHardware});
        QVERIFY(w.window.hasEnded());
        QCOMPARE(driver.calls.back(), std::string("QZT_OpenDevice(0)"));
    }

    // Four constant channels: the cursor's readout shows each one's volts to the last digit, in a swatch
    // of its colour, over the picture and not in it; the cursor's column keeps the lines that cross it.
    void pointingAtThePlotReadsEachChannelInItsColour() {
        RecordingDriver driver;
        driver.fillSamples = constantsPerChannel(4, {1048576, -4194304, 1 << 23, 0});
        Window w(driver);
        ui::XScale& x = w.window;
        showOneBlock(x, driver);
        ui::PlotSurface* plot = x.Picture1;
        const QImage drawn = devicePixels(plot->backBuffer());
        QCOMPARE(plot->readout(), QStringList());
        pointAt(plot, QPoint(300, 200));
        const qreal ratio = plot->devicePixelRatioF();
        const int column = static_cast<int>(300 * ratio);
        QCOMPARE(plot->cursorColumn(), std::optional<int>(column));
        const QStringList readout = plot->readout();
        QCOMPARE(readout.mid(1),
                 (QStringList{QString::fromUtf8("通道 0：0.64500V"), QString::fromUtf8("通道 1：-2.58000V"),
                              QString::fromUtf8("通道 2：5.16000V"), QString::fromUtf8("通道 3：0.00000V")}));
        // The middle of the column, 1024 samples across the plot's device columns, 32000 a second.
        const double seconds = (column + 0.5) * 1024 / drawn.width() / 32000;
        QVERIFY2(readout[0].startsWith(QString::fromUtf8("时间 %1 s，采样 ").arg(seconds, 0, 'f', 5)),
                 qPrintable(readout[0]));
        QVERIFY2(description(plot).endsWith(readout.join(QLatin1Char('\n'))), qPrintable(description(plot)));

        // A tick with the readout up draws the same picture; the screen shows it, the cursor and the panel.
        oneMoreTick(x, driver);
        QCOMPARE(devicePixels(plot->backBuffer()), drawn);
        const QImage screen = onScreen(plot);
        const QRect panel = plot->readoutPanel();
        const QRect panelPixels =
            QRectF(QPointF(panel.topLeft()) * ratio, QSizeF(panel.size()) * ratio).toAlignedRect();
        QVERIFY(plot->rect().contains(panel));
        QVERIFY(!panel.contains(QPoint(300, 200)));
        int cursorPixels = 0;
        for (int y = 0; y < screen.height(); ++y) {
            for (int px = 0; px < screen.width(); ++px) {
                if (panelPixels.contains(px, y)) {
                    continue;
                }
                const QRgb under = drawn.pixel(px, y);
                const bool cursor = px == column && under == ui::PlotSurface::kBackground;
                cursorPixels += cursor ? 1 : 0;
                QCOMPARE(screen.pixel(px, y), cursor ? ui::PlotReadout::kCursor : under);
            }
        }
        QVERIFY(cursorPixels > screen.height() / 2);
        for (int c = 0; c < 4; ++c) {
            int swatch = 0;
            for (int y = panelPixels.top(); y <= panelPixels.bottom(); ++y) {
                for (int px = panelPixels.left(); px <= panelPixels.right(); ++px) {
                    swatch +=
                        screen.pixel(px, y) == display::kStandardColours[static_cast<std::size_t>(c)] ? 1 : 0;
                }
            }
            QVERIFY2(swatch >= qRound(81 * ratio * ratio), qPrintable(QString::number(c)));
        }

        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(plot, &leave);
        QVERIFY(!plot->cursorColumn().has_value());
        QCOMPARE(plot->readout(), QStringList());
        QVERIFY(!description(plot).contains(readout[1]));
        QCOMPARE(onScreen(plot), drawn);
    }

    // A sine's crest reads as its peak; with the pointer still, each tick's block is read anew.
    void theReadoutFollowsEachBlockAndFindsTheCrest() {
        RecordingDriver driver;
        int32_t amplitude = 1 << 22; // 2.58 V
        driver.fillSamples = [&amplitude](int32_t* samples, int32_t count) {
            std::fill_n(samples, 256, 0); // the lead-in
            for (int32_t i = 256; i < count; ++i) {
                const int32_t k = (i - 256) / 4;
                const double sine =
                    std::sin(2.0 * 3.14159265358979323846 * k / 256.0); // crests at 64, 320, ...
                samples[i] = (i - 256) % 4 == 0 ? static_cast<int32_t>(std::lround(amplitude * sine)) : 0;
            }
        };
        Window w(driver);
        ui::XScale& x = w.window;
        showOneBlock(x, driver);
        // Sample 64 lies in logical column 46 at 100 % and at 200 %: 64 x 737 / 1024 = 46.06.
        pointAt(x.Picture1, QPoint(46, 100));
        QVERIFY2(x.Picture1->readout().value(1).endsWith(QStringLiteral("2.58000V")),
                 qPrintable(x.Picture1->readout().value(1)));
        amplitude = -(1 << 21);
        oneMoreTick(x, driver);
        QVERIFY2(x.Picture1->readout().value(1).startsWith(QString::fromUtf8("通道 0：-1.29000V")),
                 qPrintable(x.Picture1->readout().value(1)));
    }

    // The pointer on each device column, the last one too, puts the cursor there and shows it; just off
    // the plot, at either side, it shows none.
    void thePointerReachesEveryDeviceColumn() {
        RecordingDriver driver;
        driver.fillSamples = constantsPerChannel(4, {1048576, 0, 0, 0});
        Window w(driver);
        showOneBlock(w.window, driver);
        ui::PlotSurface* plot = w.window.Picture1;
        const QImage drawn = devicePixels(plot->backBuffer());
        const qreal ratio = plot->devicePixelRatioF();
        const int last = drawn.width() - 1;
        for (const int column : {0, 1, 101, 102, last / 2, last - 1, last}) {
            movePointerTo(plot, QPointF(column / ratio, 200));
            QVERIFY2(plot->cursorColumn() == std::optional<int>(column),
                     qPrintable(QStringLiteral("%1: %2").arg(column).arg(plot->cursorColumn().value_or(-1))));
            QCOMPARE(plot->readout().size(), 5);
            const QImage screen = onScreen(plot);
            int cursorPixels = 0;
            for (int y = 0; y < screen.height(); ++y) {
                cursorPixels += screen.pixel(column, y) == ui::PlotReadout::kCursor ? 1 : 0;
            }
            QVERIFY2(cursorPixels > screen.height() / 2, qPrintable(QString::number(column)));
        }
        for (const QPointF off : {QPointF(plot->width(), 200), QPointF(plot->width() + 1 / ratio, 200),
                                  QPointF(-1 / ratio, 200), QPointF(100, -1 / ratio)}) {
            movePointerTo(plot, QPointF(last / ratio, 200));
            QVERIFY(plot->cursorColumn().has_value());
            movePointerTo(plot, off);
            QVERIFY2(!plot->cursorColumn(), qPrintable(QStringLiteral("%1, %2").arg(off.x()).arg(off.y())));
            QCOMPARE(plot->readout(), QStringList());
        }
    }

    // With the pointer resting on the plot, a key moves the cursor away from it: the panel goes beside the
    // cursor but never over the pointer, whichever end the cursor goes to.
    void aKeyNeverPutsThePanelOverThePointer() {
        RecordingDriver driver;
        driver.fillSamples = constantsPerChannel(4, {1048576, 0, 0, 0});
        Window w(driver);
        showOneBlock(w.window, driver);
        ui::PlotSurface* plot = w.window.Picture1;
        const int right = plot->width() - 1;
        const int bottom = plot->height() - 1;
        for (const QPoint pointer : {QPoint(40, 200), QPoint(right - 40, 100), QPoint(right - 100, bottom),
                                     QPoint(5, 0), QPoint(right / 2, 150)}) {
            for (const Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_Right, Qt::Key_Left}) {
                const QString where =
                    QStringLiteral("%1, %2 after key %3").arg(pointer.x()).arg(pointer.y()).arg(key);
                movePointerTo(plot, pointer);
                QTest::keyClick(plot, key);
                QVERIFY2(plot->cursorColumn().has_value(), qPrintable(where));
                onScreen(plot); // lays the panel out
                const QRect panel = plot->readoutPanel();
                QVERIFY2(plot->rect().contains(panel) && !panel.contains(pointer), qPrintable(where));
            }
        }
    }

    // A partial block of one sample a channel: each channel shows its sample as a dot in its colour, where
    // the line rule puts it, and the readout reads it in that column.
    void aBlockOfOneSampleEachShowsEachSample() {
        RecordingDriver driver;
        const std::vector<int32_t> raw = {1 << 20, -(1 << 22), 1 << 22, 0}; // 0.645, -2.58, 2.58, 0 V
        driver.fillSamples = [raw](int32_t* samples, int32_t) {
            std::fill_n(samples, 256, 0); // the lead-in
            std::copy(raw.begin(), raw.end(), samples + 256);
        };
        Window w(driver);
        showOneBlock(w.window, driver);
        ui::PlotSurface* plot = w.window.Picture1;
        QVERIFY(!plot->notice().isEmpty());
        const QImage drawn = devicePixels(plot->backBuffer());
        int lit = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int px = 0; px < drawn.width(); ++px) {
                lit += drawn.pixel(px, y) != ui::PlotSurface::kBackground ? 1 : 0;
            }
        }
        QCOMPARE(lit, 4);
        // Sample 0 at device x 0; its volts from +5 V at the top to -5 V at the bottom.
        for (int c = 0; c < 4; ++c) {
            const double volts = raw[static_cast<std::size_t>(c)] / 8388608.0 * 5.16;
            const int row = static_cast<int>(std::floor((volts - 5) * drawn.height() / -10));
            QCOMPARE(drawn.pixel(0, row), display::kStandardColours[static_cast<std::size_t>(c)]);
        }
        pointAt(plot, QPoint(0, 100));
        const QStringList readout = plot->readout();
        QVERIFY2(readout.value(0).endsWith(QString::fromUtf8("采样 0")), qPrintable(readout.value(0)));
        QCOMPARE(readout.mid(1),
                 (QStringList{QString::fromUtf8("通道 0：0.64500V"), QString::fromUtf8("通道 1：-2.58000V"),
                              QString::fromUtf8("通道 2：2.58000V"), QString::fromUtf8("通道 3：0.00000V")}));
    }

    // The readout without a mouse: the plot has the focus, the arrows step one device column, Home and
    // End go to the ends, Escape hides it, and Tab still moves on.
    void theKeyboardMovesTheCursor() {
        RecordingDriver driver;
        driver.fillSamples = constantsPerChannel(4, {1048576, 0, 0, 0});
        Window w(driver);
        ui::XScale& x = w.window;
        showOneBlock(x, driver);
        ui::PlotSurface* plot = x.Picture1;
        QCOMPARE(QApplication::focusWidget(), plot);
        const int last = plot->backBuffer().width() - 1;
        const struct {
            Qt::Key key;
            int column;
        } steps[] = {{Qt::Key_Home, 0},   {Qt::Key_Left, 0},     {Qt::Key_Right, 1},      {Qt::Key_Right, 2},
                     {Qt::Key_End, last}, {Qt::Key_Right, last}, {Qt::Key_Left, last - 1}};
        for (const auto& step : steps) {
            QTest::keyClick(plot, step.key);
            QCOMPARE(plot->cursorColumn(), std::optional<int>(step.column));
            QCOMPARE(plot->readout().size(), 5);
            // At 200 % the last device column lies beyond the last sample.
            if (step.column < last - 1) {
                QCOMPARE(plot->readout().value(1), QString::fromUtf8("通道 0：0.64500V"));
            }
        }
        QTest::keyClick(plot, Qt::Key_Escape);
        QVERIFY(!plot->cursorColumn().has_value());
        QCOMPARE(plot->readout(), QStringList());
        QTest::keyClick(plot, Qt::Key_Right); // hidden, it comes back in the middle
        QCOMPARE(plot->cursorColumn(), std::optional<int>(last / 2));
        QTest::keyClick(plot, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), x.Value(3));
    }

    // Half a block came: the readout reads only what came, and its panel, inside the plot at every edge
    // and corner and never over the pointer, leaves the notice across the top readable.
    void thePanelStaysInsideAndLeavesTheNoticeReadable() {
        RecordingDriver driver;
        driver.descriptor = "QZT-DAQ-16";
        driver.fillSamples = [](int32_t* samples, int32_t count) {
            std::fill_n(samples, 256 + (count - 256) / 2, 1 << 20); // 0.645 V, half the block
        };
        Window w(driver);
        ui::XScale& x = w.window;
        showOneBlock(x, driver);
        ui::PlotSurface* plot = x.Picture1;
        QVERIFY(!plot->notice().isEmpty());
        const qreal ratio = plot->devicePixelRatioF();
        const int right = plot->width() - 1;
        const int bottom = plot->height() - 1;
        for (const QPoint pointer :
             {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom),
              QPoint(right / 2, bottom / 2), QPoint(right / 4, 0), QPoint(right / 4, bottom)}) {
            pointAt(plot, pointer);
            const QImage screen = onScreen(plot);
            const QRect panel = plot->readoutPanel();
            QVERIFY2(plot->rect().contains(panel) && !panel.contains(pointer),
                     qPrintable(QStringLiteral("%1, %2").arg(pointer.x()).arg(pointer.y())));
            QCOMPARE(plot->readout().size(), 17);
            // The notice's panel, seen down its left side where the readout never goes, ends above the
            // readout's.
            const QRgb noticeFill = qRgb(0xff, 0xf4, 0xc0);
            int noticeEnd = qRound(6 * ratio);
            while (screen.pixel(qRound(6 * ratio), noticeEnd) == noticeFill) {
                ++noticeEnd;
            }
            QVERIFY(noticeEnd > qRound(30 * ratio));
            QVERIFY2(panel.top() * ratio >= noticeEnd,
                     qPrintable(QStringLiteral("%1 %2").arg(panel.top()).arg(noticeEnd)));
        }
        pointAt(plot, QPoint(right / 4, bottom / 2));
        QVERIFY2(plot->readout().value(16).endsWith(QStringLiteral("0.64500V")),
                 qPrintable(plot->readout().value(16)));
        pointAt(plot, QPoint(3 * right / 4, bottom / 2));
        QVERIFY2(plot->readout().value(0).endsWith(QString::fromUtf8("无采样")),
                 qPrintable(plot->readout().value(0)));
        QCOMPARE(plot->readout().value(16), QString::fromUtf8("通道 15：—"));
    }

    // Lines drawn over the ones before, each change copying only its own characters, end as the same
    // picture as the last lines drawn on a white image: longer and shorter lines, characters that move,
    // and ones of other widths.
    void cellTextOverEarlierLinesIsTheSamePictureAsDrawnAfresh() {
        const QList<QStringList> turns = {
            {QString::fromUtf8("时间 0.01305 s，采样 417 … 418"), QString::fromUtf8("通道 0：0.64500V")},
            {QString::fromUtf8("时间 0.01306 s，采样 418"),
             QString::fromUtf8("通道 0：-0.64511V … 1.29000V")},
            {QString::fromUtf8("时间 0.1 s，无采样"), QString::fromUtf8("通道 0：—"), QStringLiteral("W.i")},
            {QString::fromUtf8("时间 0.01306 s，采样 1 与 2 之间"), QString::fromUtf8("通道 0：1.11111V"),
             QStringLiteral("i.W")},
        };
        for (const qreal ratio : {1.0, 2.0}) {
            const auto blank = [ratio] {
                QImage image(QSize(400, 80) * ratio, QImage::Format_RGB32);
                image.setDevicePixelRatio(ratio);
                image.fill(Qt::white);
                return image;
            };
            ui::CellText overwritten;
            overwritten.setFont(QApplication::font(), ratio, 15);
            QImage over = blank();
            for (const QStringList& lines : turns) {
                overwritten.draw(over, QPoint(3, 2), lines);
            }
            ui::CellText fresh;
            fresh.setFont(QApplication::font(), ratio, 15);
            QImage once = blank();
            fresh.draw(once, QPoint(3, 2), turns.back());
            QCOMPARE(over, once);
            QVERIFY(once != blank());
        }
    }

    // Each channel box of the device shows its channel's statistics over the last block in its tooltip,
    // refreshed with each block while it is up; the boxes beyond the channels show none.
    void aChannelBoxsTooltipShowsItsBlocksStatistics() {
        RecordingDriver driver;
        driver.fillSamples = [](int32_t* samples, int32_t count) {
            std::fill_n(samples, 256, 0); // the lead-in
            for (int32_t i = 256; i < count; ++i) {
                const bool even = (i - 256) / 4 % 2 == 0;
                samples[i] =
                    (i - 256) % 4 == 0 ? (even ? 1 << 22 : -(1 << 21)) : 0; // 2.58 V, -1.29 V in turn
            }
        };
        Window w(driver);
        ui::XScale& x = w.window;
        showChannel0sStatistics(x, driver);
        QCOMPARE(QToolTip::text(),
                 QString::fromUtf8("通道 0 最近一块数据的 1024 个采样\n平均值 0.64500V\n最小值 -1.29000V\n"
                                   "最大值 2.58000V\n峰峰值 3.87000V\n有效值 2.03967V"));
        QVERIFY(QToolTip::text().contains(x.Value(0)->toPlainText()));
        driver.fillSamples = constantsPerChannel(4, {1 << 23, 0, 0, 0});
        oneMoreTick(x, driver);
        QVERIFY2(QToolTip::text().contains(QStringLiteral("平均值 5.16000V")), qPrintable(QToolTip::text()));
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        askForStatistics(x.Value(4));
        QTest::qWait(50);
        QVERIFY(!QToolTip::isVisible());
    }

    // However the pointer goes from the box, or Escape pressed in the window, the tooltip goes, and the
    // blocks that keep coming do not bring it back.
    void theStatisticsGoWhenThePointerGoes_data() {
        QTest::addColumn<int>("away");
        QTest::newRow("onto the plot") << int(Away::OntoThePlot);
        QTest::newRow("out of the window") << int(Away::OutOfTheWindow);
        QTest::newRow("Escape, the pointer still on the box") << int(Away::Escape);
    }
    void theStatisticsGoWhenThePointerGoes() {
        QFETCH(int, away);
        RecordingDriver driver;
        blocksThatChange(driver);
        Window w(driver);
        ui::XScale& x = w.window;
        showChannel0sStatistics(x, driver);
        switch (Away(away)) {
        case Away::OntoThePlot:
            QCursor::setPos(x.Picture1->mapToGlobal(QPoint(40, 40)));
            break;
        case Away::OutOfTheWindow: {
            const QRect frame = x.frameGeometry();
            const QRect screen = x.screen()->geometry();
            const QPoint outside(std::max(frame.left(), screen.left()) + 40, frame.bottom() + 2);
            QVERIFY(screen.contains(outside));
            QCursor::setPos(outside);
            break;
        }
        case Away::Escape:
            QTest::keyClick(x.windowHandle(), Qt::Key_Escape);
            break;
        }
        x.Timer1->start();
        QTRY_VERIFY(!QToolTip::isVisible());
        oneMoreTick(x, driver);
        QVERIFY(!QToolTip::isVisible());
    }

    // With the pointer still on the box, a refresh shows the statistics at the box, wherever the window
    // has gone since they came up.
    void theStatisticsStayAtTheirBoxWhenTheWindowMoves() {
        RecordingDriver driver;
        blocksThatChange(driver);
        Window w(driver);
        ui::XScale& x = w.window;
        showChannel0sStatistics(x, driver);
        const QRect before = tooltipOnTheScreen();
        const QPoint moved(6, 4);
        x.move(x.pos() + moved);
        QCursor::setPos(QCursor::pos() + moved);
        oneMoreTick(x, driver);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(tooltipOnTheScreen(), before.translated(moved));
    }

    // The rule the window is placed by: on the screen, as little moved as it takes, and where it is
    // too large, from the available area's start on that axis.
    void aFrameIsKeptOnTheScreen_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("topLeft");
        const QRect screen(0, 0, 1280, 760);
        // Centred frames, as the window opens.
        QTest::newRow("smaller, centred") << QRect(340, 180, 600, 400) << screen << QPoint(340, 180);
        QTest::newRow("the screen's size") << screen << screen << QPoint(0, 0);
        QTest::newRow("wider (1442 x 579 at 150 %)") << QRect(-81, 90, 1442, 579) << screen << QPoint(0, 90);
        QTest::newRow("taller") << QRect(340, -70, 600, 900) << screen << QPoint(340, 0);
        QTest::newRow("larger both ways") << QRect(-241, -70, 1762, 900) << screen << QPoint(0, 0);
        // Off one edge, each side.
        QTest::newRow("off the right") << QRect(1000, 100, 400, 300) << screen << QPoint(880, 100);
        QTest::newRow("off the bottom") << QRect(100, 600, 400, 300) << screen << QPoint(100, 460);
        QTest::newRow("off the top left") << QRect(-50, -20, 400, 300) << screen << QPoint(0, 0);
        // A second screen to the right, its task bar at the top.
        const QRect second(1280, 40, 1024, 728);
        QTest::newRow("second screen, smaller") << QRect(1580, 200, 400, 300) << second << QPoint(1580, 200);
        QTest::newRow("second screen, larger both ways")
            << QRect(1071, -46, 1442, 900) << second << QPoint(1280, 40);
    }
    void aFrameIsKeptOnTheScreen() {
        QFETCH(QRect, frame);
        QFETCH(QRect, available);
        QFETCH(QPoint, topLeft);
        QCOMPARE(ui::keptOnTheScreen(frame, available), topLeft);
    }

    // The window opens centred on the screen's available area, and where it is larger than the area
    // (at 100 % and 200 % here, and at 150 % on 1280 x 800) from the area's top-left on that axis: the
    // title bar and the means are on the screen.
    void opensCentredOrFromTheScreensTopLeft() {
        RecordingDriver driver;
        Window w(driver);
        ui::XScale& x = w.window;
        x.show();
        QVERIFY(QTest::qWaitForWindowExposed(&x));
        const QRect frame = x.frameGeometry();
        const QRect available = x.screen()->availableGeometry();
        QString seen;
        QDebug(&seen) << "frame" << frame << "on" << available;
        const auto placed = [](int start, int length, int areaStart, int areaLength) {
            return length > areaLength ? start == areaStart
                                       : std::abs(2 * (start - areaStart) + length - areaLength) <= 1;
        };
        QVERIFY2(placed(frame.left(), frame.width(), available.left(), available.width()), qPrintable(seen));
        QVERIFY2(placed(frame.top(), frame.height(), available.top(), available.height()), qPrintable(seen));
        QVERIFY2(available.contains(x.Value(0)->mapToGlobal(QPoint(0, 0))), qPrintable(seen));
    }

#ifdef XSCALE_SIM_DIR
    void showsTheSimulatedDevicesConstantsThroughTheRealBinding() {
        qputenv("QZT_SIM_CHANNELS", "8");
        qputenv("QZT_SIM_SIGNAL", "dc");
        qputenv("QZT_SIM_REALTIME", "0");
        driver::DriverLibrary library{std::filesystem::path(XSCALE_SIM_DIR)};
        AnsweringBoxes boxes;
        ui::XScale window(library, boxes, driver::AnsiCodePage("ASCII"));
        window.load();
        QCOMPARE(window.state().ChannelCount, 8);
        QTRY_COMPARE(window.Value(7)->toPlainText(), QStringLiteral("2.00000V"));
        window.Timer1->stop();
        for (int c = 0; c < 8; ++c) {
            QCOMPARE(window.Value(c)->toPlainText(), QString::asprintf("%.5fV", (c + 1) * 0.25));
        }
        QVERIFY(boxes.shown.isEmpty());
    }

    // The simulated device paces its samples to real time and gives up a read at the 5 s time-out.
    void aSpanBeyondTheTimeOutIsRefusedAndTheLongestGivenArrivesInTime() {
        qputenv("QZT_SIM_CHANNELS", "2");
        driver::DriverLibrary library{std::filesystem::path(XSCALE_SIM_DIR)};
        fakes::BlockCountingDriver counting(library);
        AnsweringBoxes boxes;
        ui::XScale window(counting, boxes, driver::AnsiCodePage("ASCII"));
        window.load();
        QTRY_VERIFY(counting.blocks >= 1);
        window.TimeLength->setText(QStringLiteral("6"));
        window.SetTimeLength->click();
        QCOMPARE(boxes.shown.size(), 1);
        const QRegularExpressionMatch longest =
            QRegularExpression(QString::fromUtf8("最长为 ([0-9.]+) 秒")).match(boxes.shown[0]);
        QVERIFY2(longest.hasMatch(), qPrintable(boxes.shown[0]));
        QCOMPARE(longest.captured(1), QStringLiteral("4.496"));
        const int blocksBefore = counting.blocks;
        QTRY_VERIFY(counting.blocks > blocksBefore);
        QCOMPARE(counting.lastCount, 256 + 2048);
        QCOMPARE(counting.lastResult, 0);

        window.TimeLength->setText(longest.captured(1));
        window.SetTimeLength->click();
        QCOMPARE(boxes.shown.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(counting.lastCount == 256 + 287744, 15000);
        window.Timer1->stop();
        QCOMPARE(counting.lastResult, 0);
        QVERIFY2(window.Picture1->notice().isEmpty(), qPrintable(window.Picture1->notice()));
    }

    // Closed during the longest block the device paces: that block's tick ends with its own stop and
    // close, and no tick starts after it.
    void closingDuringTheLongestBlockEndsWithIt() {
        qputenv("QZT_SIM_CHANNELS", "2");
        driver::DriverLibrary library{std::filesystem::path(XSCALE_SIM_DIR)};
        struct Closing final : fakes::ForwardingDriver {
            using ForwardingDriver::ForwardingDriver;
            QWidget* window = nullptr;
            QElapsedTimer sinceClose;
            QStringList afterClose;
            int32_t openDevice(int32_t index) override {
                note("QZT_OpenDevice");
                return ForwardingDriver::openDevice(index);
            }
            int32_t dataIn(int32_t* samples, int32_t count, int32_t handle) override {
                if (count == 256 + 287744 && !sinceClose.isValid()) {
                    sinceClose.start();
                    QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
                }
                return ForwardingDriver::dataIn(samples, count, handle);
            }
            int32_t stop(int32_t handle) override {
                note("QZT_Stop");
                return ForwardingDriver::stop(handle);
            }
            int32_t closeDevice(int32_t handle) override {
                note("QZT_CloseDevice");
                return ForwardingDriver::closeDevice(handle);
            }
            void note(const char* call) {
                if (sinceClose.isValid()) {
                    afterClose << QString::fromLatin1(call);
                }
            }
        } closing(library);
        AnsweringBoxes boxes;
        ui::XScale window(closing, boxes, driver::AnsiCodePage("ASCII"));
        closing.window = &window;
        QApplication::setQuitOnLastWindowClosed(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.load();
        window.TimeLength->setText(QStringLiteral("4.496"));
        window.SetTimeLength->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 15000);
        const qint64 closedAfter = closing.sinceClose.elapsed();
        QTest::qWait(100);
        QApplication::setQuitOnLastWindowClosed(true);
        QCOMPARE(closing.afterClose, (QStringList{"QZT_Stop", "QZT_CloseDevice"}));
        // The block takes 4.5 s from its start; a tick after it would take as long again.
        QVERIFY2(closedAfter < 6000, qPrintable(QString::number(closedAfter)));
    }
#endif
};

XSCALE_WINDOW_TEST_MAIN(XScaleWindowTest)
#include "XScaleWindowTest.moc"
