// Stopping to look: holding the display, zooming and panning in time, zooming and fitting the volts,
// hiding a channel, and the menu, the label and the description that tell the user about them.

#include "TestValues.h"
#include "WindowTestMain.h"
#include "WindowTests.h"
#include "display/ChannelColours.h"
#include "display/PlotView.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

using namespace xscale;
using namespace xscale::window_tests;

namespace {

const QString kHeld = QString::fromUtf8("显示已暂停");

std::size_t opens(const RecordingDriver& driver) {
    return static_cast<std::size_t>(
        std::count(driver.calls.begin(), driver.calls.end(), "QZT_OpenDevice(0)"));
}

// Each block a different level on every channel, and a ramp along it, so that a zoom shows a part
// of the block the whole picture does not.
void rampsThatChange(RecordingDriver& driver) {
    driver.fillSamples = [block = 0](int32_t* samples, int32_t count) mutable {
        ++block;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t k = i < 256 ? 0 : (i - 256) / 4;
            const int32_t channel = i % 4;
            samples[i] = ((k * 37 + channel * 1500 + block * 700) % 6000 - 3000) << 10;
        }
    };
}

// A window that shows one block of its driver's samples, ramps unless a test gives others, its timer
// stopped.
struct OneBlockShown {
    explicit OneBlockShown(std::function<void(int32_t*, int32_t)> fill = {}) {
        if (fill) {
            driver.fillSamples = std::move(fill);
        } else {
            rampsThatChange(driver);
        }
        showOneBlock(x, driver);
    }
    RecordingDriver driver;
    Window w{driver};
    ui::XScale& x = w.window;
    ui::PlotSurface* plot = x.Picture1;
};

// What the plot should show: its last block, drawn by the reference renderer in the view now shown.
QImage expectedPicture(const ui::XScale& x, display::HiddenChannels hidden = 0) {
    const QImage& drawn = x.Picture1->backBuffer();
    QImage expected(drawn.size(), QImage::Format_RGB32);
    expected.fill(ui::PlotSurface::kBackground);
    display::renderEverySegment(
        display::PixelView{reinterpret_cast<uint32_t*>(expected.bits()), expected.width(), expected.height(),
                           expected.bytesPerLine() / 4},
        x.plot().view().shown(), x.plot().block().drawn(), x.state().ChannelColors.data(), hidden);
    return expected;
}

QImage picture(const ui::XScale& x) {
    return devicePixels(x.Picture1->backBuffer());
}

// The user x shown at a logical x of the plot.
double sampleAt(const ui::PlotSurface* plot, double x) {
    const display::PlotCoordinates shown = plot->state().view().shown();
    return shown.left + x / plot->width() * (shown.right - shown.left);
}

double across(const ui::PlotSurface* plot) {
    const display::PlotCoordinates shown = plot->state().view().shown();
    return shown.right - shown.left;
}

QAction* actionNamed(QMenu* menu, const char* name) {
    for (QAction* action : menu->actions()) {
        if (action->text().startsWith(QString::fromUtf8(name))) {
            return action;
        }
    }
    return nullptr;
}

// The menu the plot has just popped up; null if none is up.
QMenu* poppedUpMenu() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void triggerInMenu(ui::PlotSurface* plot, const char* name) {
    std::unique_ptr<QMenu> menu(plot->makeContextMenu());
    QAction* action = actionNamed(menu.get(), name);
    QVERIFY2(action && action->isEnabled(), name);
    action->trigger();
}

} // namespace

class WindowViewTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        unsetTestSettings();
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    }

    // Held by Space on the plot, by the menu, or by Pause or F8 whichever control has the focus (Space on a
    // button presses the button), no tick opens the device and the picture, the means and the readout
    // stay on the held block; a notice says so. Going on, the next tick reads again.
    void holdingStopsTheTicksAndGoingOnStartsThem_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("Space") << 0;
        QTest::newRow("menu") << 1;
        QTest::newRow("Pause, a button focused") << 2;
        QTest::newRow("F8, the time span's box focused") << 3;
    }
    void holdingStopsTheTicksAndGoingOnStartsThem() {
        QFETCH(int, how);
        OneBlockShown scene;
        RecordingDriver& driver = scene.driver;
        ui::XScale& x = scene.x;
        ui::PlotSurface* plot = scene.plot;
        x.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&x));
        x.Timer1->start();
        const auto toggle = [&] {
            switch (how) {
            case 0:
                QTest::keyClick(plot, Qt::Key_Space);
                break;
            case 1:
                triggerInMenu(plot, x.displayHeld() ? "继续显示" : "暂停显示");
                break;
            case 2:
                x.SetYScale->setFocus();
                QTest::keyClick(x.SetYScale, Qt::Key_Pause);
                break;
            default:
                x.TimeLength->setFocus();
                QTest::keyClick(x.TimeLength, Qt::Key_F8);
                QCOMPARE(x.TimeLength->text(), QStringLiteral("0.1"));
                break;
            }
        };
        toggle();
        QVERIFY(x.displayHeld());
        const std::size_t calls = driver.calls.size();
        const QImage held = picture(x);
        const QString mean = x.Value(0)->toPlainText();
        pointAt(plot, QPoint(200, 100));
        const QStringList readout = plot->readout();
        QVERIFY2(plot->notice().startsWith(kHeld), qPrintable(plot->notice()));
        QVERIFY(description(plot).contains(kHeld));
        QTest::qWait(300);
        QCOMPARE(driver.calls.size(), calls);
        QCOMPARE(picture(x), held);
        QCOMPARE(x.Value(0)->toPlainText(), mean);
        QCOMPARE(plot->readout(), readout);

        toggle();
        QVERIFY(!x.displayHeld());
        QVERIFY(!plot->notice().contains(kHeld));
        QTRY_VERIFY(opens(driver) >= 2 + calls / 7);
        QTRY_VERIFY(picture(x) != held);
        QTRY_VERIFY(x.Value(0)->toPlainText() != mean);
    }

    // Space queued behind a long read holds the display before the next tick opens the device.
    void spaceDuringAReadHoldsBeforeTheNextOpen() {
        OneBlockShown scene;
        RecordingDriver& driver = scene.driver;
        ui::XScale& x = scene.x;
        const auto fill = driver.fillSamples;
        driver.fillSamples = [&, fill](int32_t* samples, int32_t count) {
            fill(samples, count);
            QCoreApplication::postEvent(x.Picture1, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space,
                                                                  Qt::NoModifier, QStringLiteral(" ")));
            driver.fillSamples = fill;
        };
        const std::size_t before = opens(driver);
        x.Timer1->start();
        QTRY_VERIFY(x.displayHeld());
        QTest::qWait(200);
        QCOMPARE(opens(driver), before + 1);
        QCOMPARE(driver.calls.back(), std::string("QZT_CloseDevice(7)"));
    }

    // Input that queued behind a long read is taken at the next tick's start, and what it changed is
    // painted on the screen before that tick opens the device, not a whole read later.
    void inputIsOnTheScreenBeforeTheNextRead_data() {
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("layer");
        QTest::newRow("wheel notch") << 0 << static_cast<int>(ui::PlotLayer::ViewLabel);
        QTest::newRow("+") << 1 << static_cast<int>(ui::PlotLayer::ViewLabel);
        QTest::newRow("pointer onto the plot") << 2 << static_cast<int>(ui::PlotLayer::Readout);
    }
    void inputIsOnTheScreenBeforeTheNextRead() {
        QFETCH(int, input);
        QFETCH(int, layer);
        OneBlockShown scene;
        RecordingDriver& driver = scene.driver;
        ui::XScale& x = scene.x;
        ui::PlotSurface* plot = scene.plot;
        onScreen(plot);
        // Each paint of the plot, with how many driver calls had been made by then.
        struct PaintsSeen : QObject {
            explicit PaintsSeen(const RecordingDriver& calls) : driver(calls) {}
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint) {
                    callsAtPaint.push_back(driver.calls.size());
                }
                return false;
            }
            const RecordingDriver& driver;
            std::vector<std::size_t> callsAtPaint;
        } paints(driver);
        plot->installEventFilter(&paints);
        const QPointF middle(plot->width() / 2.0, plot->height() / 2.0);
        QEvent* queued = nullptr;
        switch (input) {
        case 0:
            queued = new QWheelEvent(middle, plot->mapToGlobal(middle), QPoint(), QPoint(0, 120),
                                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            break;
        case 1:
            queued = new QKeyEvent(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
            break;
        default:
            queued = new QMouseEvent(QEvent::MouseMove, middle,
                                     QPointF(plot->mapTo(x.window(), QPoint(0, 0))) + middle,
                                     plot->mapToGlobal(middle), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            break;
        }
        QCoreApplication::postEvent(plot, queued);
        // The timer's tick, run with the input still queued, as after a read that held the thread.
        const std::size_t before = driver.calls.size();
        x.Timer1->start(1000000);
        QTimerEvent due(x.Timer1->timerId());
        QCoreApplication::sendEvent(x.Timer1, &due);
        x.Timer1->stop();
        QCOMPARE(driver.calls.size(), before + 7);
        QVERIFY2(std::count(paints.callsAtPaint.begin(), paints.callsAtPaint.end(), before) >= 1,
                 qPrintable(QStringLiteral("%1 paints, the first after %2 calls of %3")
                                .arg(paints.callsAtPaint.size())
                                .arg(paints.callsAtPaint.empty() ? -1 : int(paints.callsAtPaint[0]))
                                .arg(before)));
        QVERIFY(!plot->painted(static_cast<ui::PlotLayer>(layer)).isEmpty());
        plot->removeEventFilter(&paints);
    }

    // While held, a range applied redraws the held block at once in it, with no device call; live, it
    // waits for the next block as it always has.
    void aRangeAppliedWhileHeldRedrawsTheHeldBlock() {
        OneBlockShown scene;
        RecordingDriver& driver = scene.driver;
        ui::XScale& x = scene.x;
        const QImage live = picture(x);
        x.YScale->setText(QStringLiteral("2.5"));
        QTest::mouseClick(x.SetYScale, Qt::LeftButton);
        QCOMPARE(picture(x), live);

        QTest::keyClick(x.Picture1, Qt::Key_Space);
        const std::size_t calls = driver.calls.size();
        x.YScale->setText(QStringLiteral("1"));
        QTest::mouseClick(x.SetYScale, Qt::LeftButton);
        QCOMPARE(x.Picture1->state().view().shown().top, 1.0);
        QCOMPARE(x.Picture1->state().view().shown().bottom, -1.0);
        QVERIFY(picture(x) != live);
        QCOMPARE(picture(x), expectedPicture(x));
        QCOMPARE(driver.calls.size(), calls);
    }

    // A time span applied while held is checked at once but taken only for the first block after.
    void aSpanAppliedWhileHeldIsTakenWhenTheDisplayGoesOn() {
        OneBlockShown scene;
        RecordingDriver& driver = scene.driver;
        ui::XScale& x = scene.x;
        x.Timer1->start();
        QTest::keyClick(x.Picture1, Qt::Key_Space);
        const QImage held = picture(x);
        const int32_t heldCount = x.state().SampleCount;

        x.TimeLength->setText(QStringLiteral("abc"));
        QTest::mouseClick(x.SetTimeLength, Qt::LeftButton);
        QCOMPARE(scene.w.boxes.shown.size(), 1);
        x.TimeLength->setText(QStringLiteral("0.2"));
        QTest::mouseClick(x.SetTimeLength, Qt::LeftButton);
        QCOMPARE(scene.w.boxes.shown.size(), 1);
        QCOMPARE(x.state().SampleCount, heldCount);
        QCOMPARE(picture(x), held);
        QVERIFY2(
            x.Picture1->notice().contains(QString::fromUtf8("X轴时间“0.2”秒将从继续后的第一块数据起使用")),
            qPrintable(x.Picture1->notice()));

        const std::size_t calls = driver.calls.size();
        QTest::keyClick(x.Picture1, Qt::Key_Space);
        QCOMPARE(x.state().SampleCount, 25600);
        QCOMPARE(x.Picture1->state().view().whole().right, 6400.0);
        QTRY_VERIFY(driver.calls.size() >= calls + 7);
        x.Timer1->stop();
        QCOMPARE(driver.calls[calls + 4], std::string("QZT_DataIn(samples, 25856, 7)"));
    }

    // A notch halves or doubles the samples in view about the sample under the pointer; a
    // high-resolution wheel zooms in proportion to its angle. The view stops at ten samples across and
    // at the whole block, and never leaves the block.
    void theWheelZoomsAboutThePointer_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("angle");
        QTest::addColumn<int>("turns");
        QTest::addColumn<double>("expectedAcross");
        QTest::newRow("one notch in") << 300.0 << 120 << 1 << 512.0;
        QTest::newRow("three notches in at the left edge") << 0.0 << 120 << 3 << 128.0;
        QTest::newRow("a quarter notch in") << 500.5 << 30 << 1 << 1024 * std::exp2(-0.25);
        QTest::newRow("down to ten samples") << 736.5 << 120 << 12 << 10.0;
        QTest::newRow("out from the whole block") << 300.0 << -120 << 2 << 1024.0;
    }
    void theWheelZoomsAboutThePointer() {
        QFETCH(double, x);
        QFETCH(int, angle);
        QFETCH(int, turns);
        QFETCH(double, expectedAcross);
        OneBlockShown scene;
        RecordingDriver& driver = scene.driver;
        ui::XScale& window = scene.x;
        ui::PlotSurface* plot = scene.plot;
        const double anchor = sampleAt(plot, x);
        for (int i = 0; i < turns; ++i) {
            turnWheel(plot, QPointF(x, 100), QPoint(0, angle));
        }
        const display::PlotCoordinates shown = plot->state().view().shown();
        QVERIFY2(std::abs(across(plot) - expectedAcross) < 1e-9, qPrintable(QString::number(across(plot))));
        QVERIFY(shown.left >= 0 && shown.right <= 1024);
        QVERIFY2(std::abs(sampleAt(plot, x) - anchor) < 1e-9 || expectedAcross == 1024,
                 qPrintable(QString::number(sampleAt(plot, x))));
        QCOMPARE(picture(window), expectedPicture(window));
        QCOMPARE(plot->state().view().zoomedInTime(), expectedAcross < 1024);
        QCOMPARE(plot->viewLabel().isEmpty(), expectedAcross == 1024);

        // Live blocks keep the view; 0 shows the whole block again.
        oneMoreTick(window, driver);
        QCOMPARE(plot->state().view().shown(), shown);
        QCOMPARE(picture(window), expectedPicture(window));
        QTest::keyClick(plot, Qt::Key_0);
        QCOMPARE(plot->state().view().shown(), plot->state().view().whole());
        QCOMPARE(picture(window), expectedPicture(window));
    }

    // A drag keeps the sample it took under the pointer, Shift+wheel moves the view a tenth of itself a
    // notch, and neither goes beyond the block's ends.
    void panningMovesTheViewWithinTheBlock() {
        OneBlockShown scene;
        ui::XScale& x = scene.x;
        ui::PlotSurface* plot = scene.plot;
        drag(plot, QPointF(300, 100), QPointF(400, 120));
        QCOMPARE(plot->state().view().shown(),
                 plot->state().view().whole()); // the whole block has nowhere to go

        turnWheel(plot, QPointF(368.5, 100), QPoint(0, 120 * 3)); // 128 samples about the middle
        const double left = plot->state().view().shown().left;
        const double taken = sampleAt(plot, 300);
        drag(plot, QPointF(300, 100), QPointF(200, 150));
        QVERIFY(std::abs(sampleAt(plot, 200) - taken) < 1e-9);
        QCOMPARE(picture(x), expectedPicture(x));

        turnWheel(plot, QPointF(100, 100), QPoint(0, -120), Qt::ShiftModifier);
        QVERIFY(std::abs(plot->state().view().shown().left - (sampleAt(plot, 0))) < 1e-9);
        QVERIFY(std::abs(plot->state().view().shown().left - (left + 100.0 / plot->width() * 128 + 12.8)) <
                1e-9);
        turnWheel(plot, QPointF(100, 100), QPoint(120, 0)); // a touchpad's sideways swipe
        QVERIFY(std::abs(plot->state().view().shown().left - (left + 100.0 / plot->width() * 128)) < 1e-9);

        for (int i = 0; i < 10; ++i) {
            drag(plot, QPointF(700, 100), QPointF(0, 100));
        }
        QCOMPARE(plot->state().view().shown().right, 1024.0);
        QCOMPARE(across(plot), 128.0);
        QCOMPARE(picture(x), expectedPicture(x));
        for (int i = 0; i < 80; ++i) {
            turnWheel(plot, QPointF(100, 100), QPoint(0, 120), Qt::ShiftModifier);
        }
        QCOMPARE(plot->state().view().shown().left, 0.0);
        QCOMPARE(across(plot), 128.0);
        QCOMPARE(picture(x), expectedPicture(x));

        // A double click shows the whole block.
        sendMouse(plot, QEvent::MouseButtonDblClick, QPointF(50, 50), Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(plot->state().view().shown(), plot->state().view().whole());
    }

    // + and - zoom about the cursor when it is up, else about the middle; the label says what is shown.
    void plusAndMinusZoomAboutTheCursorOrTheMiddle() {
        OneBlockShown scene;
        ui::PlotSurface* plot = scene.plot;
        QTest::keyClick(plot, Qt::Key_Plus);
        QCOMPARE(plot->state().view().shown().left, 256.0);
        QCOMPARE(plot->state().view().shown().right, 768.0);
        QCOMPARE(plot->viewLabel(), QString::fromUtf8("×2 · 0.0080–0.0240 s"));
        QTest::keyClick(plot, Qt::Key_Minus);
        QCOMPARE(plot->state().view().shown(), plot->state().view().whole());
        QCOMPARE(plot->viewLabel(), QString());

        QTest::keyClick(plot, Qt::Key_Home); // the cursor at the first column
        const double atCursor = sampleAt(plot, 0.5 / plot->devicePixelRatioF());
        QTest::keyClick(plot, Qt::Key_Equal);
        QVERIFY(std::abs(sampleAt(plot, 0.5 / plot->devicePixelRatioF()) - atCursor) < 1e-9);
        QCOMPARE(across(plot), 512.0);
        // The readout reads the view's columns, their time within the block.
        QTest::keyClick(plot, Qt::Key_Right);
        const QString timeLine = plot->readout().value(0);
        const QString seconds = timeLine.section(QLatin1Char(' '), 1, 1);
        const double expected = sampleAt(plot, 1.5 / plot->devicePixelRatioF()) / 32000;
        const int decimals = static_cast<int>(seconds.size() - seconds.indexOf(QLatin1Char('.')) - 1);
        QVERIFY2(std::abs(seconds.toDouble() - expected) <= 0.5 * std::pow(10.0, -decimals),
                 qPrintable(timeLine));
    }

    // Ctrl+wheel zooms the volts about the pointer's height; F fits the shown channels' samples with a
    // margin of 5 % of their extent; the range button ends either and sets the range as typed.
    void theVoltsZoomAndFitUntilTheRangeIsApplied() {
        OneBlockShown scene(
            constantsPerChannel(4, {1048576, -4194304, 1 << 22, 0})); // 0.645, -2.58, 2.58, 0 V
        ui::XScale& x = scene.x;
        ui::PlotSurface* plot = scene.plot;
        const double y = plot->height() / 4.0;
        const display::PlotCoordinates whole = plot->state().view().whole();
        const double volts = whole.top + y / plot->height() * (whole.bottom - whole.top);
        turnWheel(plot, QPointF(300, y), QPoint(0, 120), Qt::ControlModifier);
        display::PlotCoordinates shown = plot->state().view().shown();
        QCOMPARE(shown.left, whole.left);
        QCOMPARE(shown.right, whole.right);
        QVERIFY(std::abs((shown.top - shown.bottom) - 5.0) < 1e-12);
        QVERIFY(std::abs(shown.top + y / plot->height() * (shown.bottom - shown.top) - volts) < 1e-12);
        QCOMPARE(picture(x), expectedPicture(x));
        QVERIFY2(plot->viewLabel().endsWith(" V"), qPrintable(plot->viewLabel()));

        QTest::keyClick(plot, Qt::Key_F);
        shown = plot->state().view().shown();
        const double margin = (2.58 + 2.58) * display::kFitMargin;
        QVERIFY(std::abs(shown.top - (2.58 + margin)) < 1e-12);
        QVERIFY(std::abs(shown.bottom - (-2.58 - margin)) < 1e-12);
        QCOMPARE(picture(x), expectedPicture(x));
        plot->state().setChannelShown(1, false);
        plot->state().setChannelShown(2, false);
        QTest::keyClick(plot, Qt::Key_F);
        shown = plot->state().view().shown();
        QVERIFY(std::abs(shown.top - (0.645 + 0.645 * display::kFitMargin)) < 1e-12);
        QVERIFY(std::abs(shown.bottom - (0 - 0.645 * display::kFitMargin)) < 1e-12);

        QTest::mouseClick(x.SetYScale, Qt::LeftButton);
        QCOMPARE(plot->state().view().shown(), plot->state().view().whole());
        QCOMPARE(plot->state().view().whole().top, 5.0);
    }

    // A hidden channel's line is not drawn, the lines under it show, its box keeps its mean and the
    // readout says it is hidden; the menu shows it again.
    void aHiddenChannelIsNotDrawnAndTheReadoutSaysSo() {
        OneBlockShown scene(constantsPerChannel(4, {1048576, 1048576, 1 << 22, 0}));
        RecordingDriver& driver = scene.driver;
        ui::XScale& x = scene.x;
        ui::PlotSurface* plot = scene.plot;
        const QImage all = picture(x);
        const QString mean = x.Value(1)->toPlainText();
        pointAt(plot, QPoint(300, 100));
        {
            std::unique_ptr<QMenu> menu(plot->makeContextMenu());
            QMenu* channels = menu->findChild<QMenu*>(QStringLiteral("PlotChannelsMenu"));
            QVERIFY(channels);
            QCOMPARE(channels->actions().size(), 4);
            channels->actions().at(1)->trigger();
        }
        QCOMPARE(plot->state().hidden(), 0b10u);
        QCOMPARE(picture(x), expectedPicture(x, 0b10));
        // Channel 1 lay on channel 0: channel 0 shows there now.
        const auto pixelsOf = [](const QImage& image, QRgb colour) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    count += image.pixel(x, y) == colour ? 1 : 0;
                }
            }
            return count;
        };
        QCOMPARE(pixelsOf(all, display::kStandardColours[0]), 0);
        QVERIFY(pixelsOf(picture(x), display::kStandardColours[0]) >=
                picture(x).width() - 1); // to the last sample
        QCOMPARE(pixelsOf(picture(x), display::kStandardColours[1]), 0);
        QCOMPARE(plot->readout().value(2), QString::fromUtf8("通道 1：已隐藏"));
        QCOMPARE(x.Value(1)->toPlainText(), mean);
        oneMoreTick(x, driver);
        QCOMPARE(picture(x), expectedPicture(x, 0b10));

        // The key follows the menu, and a click on it hides and shows the line as the menu does.
        ui::ChannelBox* box = x.Value(1);
        const auto keyChecked = [box] {
            return QAccessible::queryAccessibleInterface(box->colourKey())->state().checked;
        };
        QVERIFY(!keyChecked());
        std::unique_ptr<QMenu> menu(plot->makeContextMenu());
        menu->findChild<QMenu*>(QStringLiteral("PlotChannelsMenu"))->actions().at(1)->trigger();
        QVERIFY(plot->state().channelShown(1));
        QVERIFY(keyChecked());
        QCOMPARE(picture(x), all);
        clickThere(box->colourKey(), box->colourKey()->rect().center());
        QVERIFY(!plot->state().channelShown(1));
        QCOMPARE(picture(x), expectedPicture(x, 0b10));
        QCOMPARE(QApplication::focusWidget(), plot);
        clickThere(box->colourKey(), box->colourKey()->rect().center());
        QVERIFY(plot->state().channelShown(1));
        QVERIFY(keyChecked());
        QCOMPARE(picture(x), all);
    }

    // The right button, the Menu key and Shift+F10 pop up the menu, which lists every action with its
    // key; the description reads them and what the view shows.
    void theMenuAndTheDescriptionListEveryAction_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("right button") << 0;
        QTest::newRow("Menu key") << 1;
        QTest::newRow("Shift+F10") << 2;
    }
    void theMenuAndTheDescriptionListEveryAction() {
        QFETCH(int, how);
        OneBlockShown scene;
        ui::PlotSurface* plot = scene.plot;
        switch (how) {
        case 0: {
            QContextMenuEvent asked(QContextMenuEvent::Mouse, QPoint(100, 100),
                                    plot->mapToGlobal(QPoint(100, 100)));
            QApplication::sendEvent(plot, &asked);
            break;
        }
        case 1:
            QTest::keyClick(plot, Qt::Key_Menu);
            break;
        default:
            QTest::keyClick(plot, Qt::Key_F10, Qt::ShiftModifier);
            break;
        }
        QTRY_VERIFY(poppedUpMenu());
        QMenu* menu = poppedUpMenu();
        QCOMPARE(menu->objectName(), QStringLiteral("PlotMenu"));
        QStringList listed;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                listed << action->text();
            }
        }
        const QStringList expected = {
            "暂停显示\t空格、Pause 或 F8",
            "放大时间轴\t+ 或滚轮向前",
            "缩小时间轴\t- 或滚轮向后",
            "显示整块数据\t0 或双击",
            "电压范围适应数据\tF",
            "显示或隐藏网格\tG",
            "分道或叠加显示\tL",
            "展开或收起提示\tN 或指向左上角的提示",
            "显示或隐藏读取节奏\tP",
            "隐藏或显示通道",
            "打开或关闭触发\tT",
            "触发设置",
            "平移时间轴\t左键拖动或 Shift+滚轮",
            "缩放电压轴\tCtrl+滚轮",
            "隐藏或显示通道\t单击通道框的颜色块",
            "移动读数光标\t←、→、Home、End；Esc 隐藏",
            "移动触发电平\t拖动左边缘的电平标记，或 ↑、↓",
            "驱动与设备…",
        };
        QCOMPARE(listed, expected);
        // With the whole block shown there is nothing to zoom out of or back from.
        QVERIFY(actionNamed(menu, "放大时间轴")->isEnabled());
        QVERIFY(!actionNamed(menu, "缩小时间轴")->isEnabled());
        QVERIFY(!actionNamed(menu, "显示整块数据")->isEnabled());
        menu->close();

        const QString said = description(plot);
        for (const char* action : {"暂停显示：空格、Pause 或 F8", "放大时间轴：+ 或滚轮向前",
                                   "电压范围适应数据：F", "平移时间轴：左键拖动或 Shift+滚轮", "Shift+F10"}) {
            QVERIFY2(said.contains(QString::fromUtf8(action)), action);
        }
        QTest::keyClick(plot, Qt::Key_Plus);
        QVERIFY2(description(plot).contains(QString::fromUtf8("当前显示：") + plot->viewLabel()),
                 qPrintable(description(plot)));
    }

    // Every gesture of the plot works on every device pixel of it, its last column and its last row too,
    // which Qt, rounding to whole logical pixels, gives the window (at 200 % the last half pixel). Sent
    // to the window as the platform reports them, positions with their fractions.
    void everyGestureWorksOnThePlotsLastColumnAndRow_data() {
        QTest::addColumn<bool>("lastRow");
        QTest::newRow("last column") << false;
        QTest::newRow("last row") << true;
    }
    void everyGestureWorksOnThePlotsLastColumnAndRow() {
        QFETCH(bool, lastRow);
        OneBlockShown scene;
        ui::PlotSurface* plot = scene.plot;
        QWindow* window = plot->window()->windowHandle();
        const qreal ratio = plot->devicePixelRatioF();
        const QSize device = plot->backBuffer().size();
        // The middle of what of the last device column (or row) lies on the plot: at 150 % it reaches
        // past the plot's logical edge.
        const auto lastOnThePlot = [ratio](int devicePixels, int logical) {
            return ((devicePixels - 1) / ratio + std::min(devicePixels / ratio, double(logical))) / 2;
        };
        const QPointF at = lastRow
                               ? QPointF(plot->width() / 2.0, lastOnThePlot(device.height(), plot->height()))
                               : QPointF(lastOnThePlot(device.width(), plot->width()), plot->height() / 2.0);
        const QPointF inWindow = QPointF(plot->mapTo(plot->window(), QPoint(0, 0))) + at;
        const QPointF global = QPointF(plot->window()->mapToGlobal(QPoint(0, 0))) + inWindow;
        QVERIFY(plot->window()->childAt(inWindow.toPoint()) != plot); // where Qt's rounding puts it
        const auto mouse = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                               QPointF where) {
            QMouseEvent event(type, where, where, QPointF(plot->window()->mapToGlobal(QPoint(0, 0))) + where,
                              button, buttons, Qt::NoModifier);
            QApplication::sendEvent(window, &event);
        };

        QWheelEvent wheel(inWindow, global, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(window, &wheel);
        QVERIFY(plot->state().view().zoomedInTime());

        // A drag begun there pans, and goes on panning off the plot's rounding.
        const double left = plot->state().view().shown().left;
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, inWindow);
        mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, inWindow - QPointF(lastRow ? 0 : 0.25, 0));
        mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, inWindow - QPointF(200, lastRow ? 0.25 : 0));
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, inWindow - QPointF(200, 0));
        QVERIFY(plot->state().view().shown().left > left);

        mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, inWindow);
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, inWindow);
        QVERIFY(!plot->state().view().zoomedInTime());

        mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, inWindow);
        mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, inWindow);
        QTRY_VERIFY(poppedUpMenu());
        QCOMPARE(poppedUpMenu()->objectName(), QStringLiteral("PlotMenu"));
        poppedUpMenu()->close();
    }

    // T switches the trigger on: each block is placed at its crossing. A block without one is shown from
    // its start in Auto, kept out in Normal (the last triggered picture and means stay), and in Single
    // the first triggered block holds the display: no tick opens the device after it.
    void theTriggerPlacesEachBlockAsItsModeSays_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("Auto") << static_cast<int>(display::TriggerMode::Auto);
        QTest::newRow("Normal") << static_cast<int>(display::TriggerMode::Normal);
        QTest::newRow("Single") << static_cast<int>(display::TriggerMode::Single);
    }
    void theTriggerPlacesEachBlockAsItsModeSays() {
        QFETCH(int, mode);
        // Channel 0 a sine of 100 samples a period, each block at another phase, or flat at 0 V.
        auto periodic = std::make_shared<bool>(true);
        OneBlockShown scene([periodic, block = 0](int32_t* samples, int32_t count) mutable {
            ++block;
            for (int32_t i = 0; i < count; ++i) {
                const int32_t k = i < 256 ? 0 : (i - 256) / 4;
                const double volts =
                    *periodic && i % 4 == 0 ? 2.0 * std::sin((k + 37 * block) * 0.0628318530718) : 0;
                samples[i] = fakes::rawFromVolts(volts);
            }
        });
        RecordingDriver& driver = scene.driver;
        ui::XScale& x = scene.x;
        ui::PlotSurface* plot = scene.plot;
        QTest::keyClick(plot, Qt::Key_T);
        QVERIFY(x.plot().trigger());
        display::Trigger trigger = *x.plot().trigger();
        QCOMPARE(trigger.level, 0.0); // the middle of -2 .. 2 V
        trigger.mode = static_cast<display::TriggerMode>(mode);
        plot->state().setTrigger(trigger);
        QCOMPARE(x.plot().view().shown().right - x.plot().view().shown().left, 512.0);
        QVERIFY2(plot->viewLabel().startsWith(QString::fromUtf8("×2")), qPrintable(plot->viewLabel()));

        oneMoreTick(x, driver);
        QCOMPARE(x.plot().triggerFacts().outcome, display::TriggerOutcome::Triggered);
        const double instant = x.plot().timeOrigin();
        QCOMPARE(x.plot().view().shown().left, instant - 256);
        QCOMPARE(picture(x), expectedPicture(x));
        QVERIFY2(description(plot).contains(QString::fromUtf8("已触发")), qPrintable(description(plot)));
        if (mode == static_cast<int>(display::TriggerMode::Single)) {
            QVERIFY(x.displayHeld());
            QVERIFY2(plot->notice().contains(QString::fromUtf8("单次触发")), qPrintable(plot->notice()));
            const std::size_t calls = driver.calls.size();
            x.Timer1->start();
            QTest::qWait(200);
            QCOMPARE(driver.calls.size(), calls);
            return;
        }
        const QImage triggered = picture(x);
        const QString mean = x.Value(0)->toPlainText();
        *periodic = false;
        oneMoreTick(x, driver);
        if (mode == static_cast<int>(display::TriggerMode::Auto)) {
            QCOMPARE(x.plot().triggerFacts().outcome, display::TriggerOutcome::Untriggered);
            QCOMPARE(x.plot().view().shown().left, 0.0);
            QVERIFY(picture(x) != triggered);
        } else {
            QCOMPARE(x.plot().triggerFacts().outcome, display::TriggerOutcome::Waiting);
            QCOMPARE(picture(x), triggered);
            QCOMPARE(x.Value(0)->toPlainText(), mean);
            QVERIFY2(description(plot).contains(QString::fromUtf8("等待触发")),
                     qPrintable(description(plot)));
        }
        QTest::keyClick(plot, Qt::Key_T);
        QVERIFY(!x.plot().trigger());
    }

    // The level is dragged by its mark on the plot's left edge, a press elsewhere still pans, and Up and
    // Down move it a device row.
    void theTriggersLevelIsDraggedAndMovedByKeys() {
        OneBlockShown scene;
        ui::XScale& x = scene.x;
        ui::PlotSurface* plot = scene.plot;
        QTest::keyClick(plot, Qt::Key_T);
        onScreen(plot);
        const QRect mark = plot->painted(ui::PlotLayer::TriggerLevel);
        QVERIFY(!mark.isEmpty() && mark.left() == 0);
        drag(plot, mark.center(), QPointF(mark.center().x(), 50));
        const display::PlotCoordinates shown = x.plot().view().shown();
        QVERIFY(std::abs(x.plot().trigger()->level -
                         (shown.top + 50.0 / plot->height() * (shown.bottom - shown.top))) < 0.05);
        const double left = shown.left;
        drag(plot, QPointF(300, 200), QPointF(200, 200));
        QCOMPARE(x.plot().view().shown().left != left || x.plot().trigger()->position != 0.5, true);
        const double level = x.plot().trigger()->level;
        const double row = (shown.top - shown.bottom) / plot->backBuffer().height();
        QTest::keyClick(plot, Qt::Key_Up);
        QCOMPARE(x.plot().trigger()->level, level + row);
        QTest::keyClick(plot, Qt::Key_Down);
        QTest::keyClick(plot, Qt::Key_Down);
        QCOMPARE(x.plot().trigger()->level, level - row);
    }

    // The corner label is painted over the picture, never into it, and only while the view differs.
    void theLabelIsOverThePictureNotInIt() {
        OneBlockShown scene;
        ui::XScale& x = scene.x;
        ui::PlotSurface* plot = scene.plot;
        onScreen(plot);
        QVERIFY(plot->painted(ui::PlotLayer::ViewLabel).isEmpty());
        QTest::keyClick(plot, Qt::Key_Plus);
        const QImage screen = onScreen(plot);
        const QRect label = plot->painted(ui::PlotLayer::ViewLabel);
        QVERIFY(!label.isEmpty());
        QVERIFY(plot->rect().contains(label));
        QCOMPARE(picture(x), expectedPicture(x));
        const QPoint inside =
            ((QPointF(label.topLeft()) + QPointF(2, 2)) * plot->devicePixelRatioF()).toPoint();
        QCOMPARE(screen.pixel(inside), qRgb(0xf0, 0xf0, 0xf0));
        QVERIFY(picture(x).pixel(inside) != qRgb(0xf0, 0xf0, 0xf0));
    }
};

XSCALE_WINDOW_TEST_MAIN(WindowViewTest)

#include "WindowViewTest.moc"
