// The blocks the window reads and draws, the channel means and colour keys it shows, a click on a key
// hiding or showing its line, and the notices over the plot when a block is not whole or the device does
// not say its channels.

#include "TestValues.h"
#include "WindowTestMain.h"
#include "WindowTests.h"
#include "display/ChannelAverages.h"
#include "display/ChannelColours.h"
#include "ui/PlotNotices.h"

#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace xscale;
using namespace xscale::window_tests;

namespace {

// The window of a 16-channel device, active, one block shown and the plot focused, as it opens.
struct SixteenChannelsShown {
    SixteenChannelsShown() {
        driver.descriptor = "QZT-DAQ-16";
        showOneBlock(x, driver);
        QVERIFY(QTest::qWaitForWindowActive(&x));
        QCOMPARE(QApplication::focusWidget(), x.Picture1);
    }
    RecordingDriver driver;
    Window w{driver};
    ui::XScale& x = w.window;
};

} // namespace

class WindowBlocksTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { unsetTestSettings(); }

    void drawsAtTheScreensResolutionAndTheCaptionsFit() {
        RecordingDriver driver;
        driver.fillSamples = constantsPerChannel(4, {0, 1 << 23, 1 << 23, 1 << 23}); // channel 0 at 0 V
        Window w(driver);
        ui::XScale& x = w.window;
        showOneBlock(x, driver);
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
        std::vector<double> segment = {0, 1}; // one channel, from (0, 0) to (1, 1)
        acquisition::ChannelSums sums;
        sums.samples = 2;
        acquisition::BlockArrival whole;
        whole.samplesPerChannel = 2;
        x.Picture1->state().takeRead(
            display::ReadBlock{whole, 1, 2, &display::kStandardColours[15], display::WallClock::now()},
            segment, sums);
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

    // A 16-channel device: the first key, one between and the last.
    static void someKeysOfSixteen() {
        QTest::addColumn<int>("channel");
        for (int c : {0, 7, 15}) {
            QTest::addRow("channel %d", c) << c;
        }
    }

    void aClickOnAKeyHidesAndShowsItsLineAndLeavesTheFocus_data() { someKeysOfSixteen(); }

    // The key goes hollow while the line is hidden, a ring of its colour round the plot's background in
    // the same frame; the box keeps its mean, the plot the focus, and the key's tooltip says what the
    // next click does. The second click is at the key's corner, away from a check box's indicator.
    void aClickOnAKeyHidesAndShowsItsLineAndLeavesTheFocus() {
        QFETCH(int, channel);
        SixteenChannelsShown scene;
        ui::XScale& x = scene.x;
        ui::ChannelBox* box = x.Value(channel);
        QWidget* key = box->colourKey();
        QVERIFY(key);
        const QString mean = box->toPlainText();
        const QRgb line = display::kStandardColours[static_cast<std::size_t>(channel)];
        struct Seen {
            QRect frame; // where the key shows the plot's background
            QRgb centre;
            QRgb ring; // the coloured square's edge, on the centre's row
        };
        const auto look = [key] {
            const QImage shown = devicePixels(key->grab().toImage());
            Seen seen{QRect(), 0, 0};
            for (int row = 0; row < shown.height(); ++row) {
                for (int column = 0; column < shown.width(); ++column) {
                    if (shown.pixel(column, row) == ui::PlotSurface::kBackground) {
                        seen.frame |= QRect(column, row, 1, 1);
                    }
                }
            }
            const QPoint centre = seen.frame.center();
            seen.centre = shown.pixel(centre);
            seen.ring = shown.pixel(seen.frame.left() + qRound(2 * key->devicePixelRatioF()), centre.y());
            return seen;
        };
        const Seen whenShown = look();
        QCOMPARE(whenShown.centre, line);
        QCOMPARE(whenShown.ring, line);
        const auto tooltip = [key] {
            const QPoint at = key->rect().center();
            QHelpEvent help(QEvent::ToolTip, at, key->mapToGlobal(at));
            QApplication::sendEvent(key, &help);
            const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
            QToolTip::hideText();
            return shown;
        };
        QCOMPARE(tooltip(), QString::fromUtf8("单击：隐藏通道 %1 的波形").arg(channel));
        const QPoint corners[] = {key->rect().center(), key->rect().bottomRight()};
        for (const bool shown : {false, true}) {
            clickThere(key, corners[shown ? 1 : 0]);
            QCOMPARE(x.plot().channelShown(channel), shown);
            QCOMPARE(x.plot().hidden(), shown ? 0u : 1u << channel);
            const Seen seen = look();
            QCOMPARE(seen.frame, whenShown.frame);
            QCOMPARE(seen.centre, shown ? line : ui::PlotSurface::kBackground);
            QCOMPARE(seen.ring, line);
            QCOMPARE(tooltip(),
                     QString::fromUtf8(shown ? "单击：隐藏通道 %1 的波形" : "单击：显示通道 %1 的波形")
                         .arg(channel));
            QCOMPARE(box->toPlainText(), mean);
            QCOMPARE(QApplication::focusWidget(), x.Picture1);
        }
        // Once the pointer has left the key, a click on the box's text takes the focus to it as before.
        // The offscreen platform reports a leave only as the pointer leaves a window, and not at 200 %.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(key, &leave);
        QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, box->viewport()->rect().center());
        QCOMPARE(QApplication::focusWidget(), box);
    }

    void aKeyIsACheckBoxToAssistiveTechnology_data() { someKeysOfSixteen(); }

    // Named after its channel, checked while the line is shown, toggled by its action as by a click, and
    // following the plot when the line is hidden or shown from elsewhere.
    void aKeyIsACheckBoxToAssistiveTechnology() {
        QFETCH(int, channel);
        RecordingDriver driver;
        driver.descriptor = "QZT-DAQ-16";
        Window w(driver);
        w.window.load();
        w.window.Timer1->stop();
        ui::ChannelBox* box = w.window.Value(channel);
        QAccessibleInterface* key = QAccessible::queryAccessibleInterface(box->colourKey());
        QVERIFY(key && key->actionInterface());
        QCOMPARE(key->role(), QAccessible::CheckBox);
        QCOMPARE(key->text(QAccessible::Name), QString::fromUtf8("通道 %1").arg(channel));
        const QString colour =
            QString::fromUtf8(display::kStandardColourNames[static_cast<std::size_t>(channel)]);
        QVERIFY2(key->text(QAccessible::Description).contains(colour),
                 qPrintable(key->text(QAccessible::Description)));
        QVERIFY(key->state().checkable);
        QVERIFY(key->state().checked);
        display::PlotState& plot = w.window.Picture1->state();
        const QString toggle = QAccessibleActionInterface::toggleAction();
        QVERIFY(key->actionInterface()->actionNames().contains(toggle));
        key->actionInterface()->doAction(toggle);
        QVERIFY(!plot.channelShown(channel));
        QVERIFY(!key->state().checked);
        plot.setChannelShown(channel, true);
        QVERIFY(key->state().checked);
        plot.setChannelShown(channel, false);
        QVERIFY(!key->state().checked);
        key->actionInterface()->doAction(toggle);
        QVERIFY(plot.channelShown(channel));
        QVERIFY(key->state().checked);
        QCOMPARE(plot.hidden(), 0u);
    }

    // Tab goes round the window as it did before the keys were shown: a key never takes the focus.
    void theKeysStayOutOfTheTabOrder() {
        SixteenChannelsShown scene;
        ui::XScale& x = scene.x;
        tabsInTheGivenOrder(x);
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
        noticeMarkIsInTheCorner(x.Picture1);
        QCOMPARE(kept.pixel(6, 6) == kNoticeFill, false);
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
    // A notice comes unasked, so it covers only its mark in the corner: a trace near the top of the range
    // stays in sight beside it. Resting the pointer on the mark opens the notices across the top while it
    // rests there or on them; N opens and closes them; the description reads them whole throughout.
    void noticesCoverNoTraceAndOpenWhenAskedFor() {
        RecordingDriver driver;
        const int32_t high = fakes::rawFromVolts(4.9);
        driver.fillSamples = [high](int32_t* samples, int32_t count) {
            for (int32_t i = 0; i < 256 + (count - 256) / 2; ++i) { // half the block: a notice
                samples[i] = i >= 256 && i % 4 == 0 ? high : 0;
            }
        };
        Window w(driver);
        ui::XScale& x = w.window;
        showOneBlock(x, driver);
        ui::PlotSurface* plot = x.Picture1;
        QVERIFY(!plot->notice().isEmpty());
        noticeMarkIsInTheCorner(plot);
        QVERIFY2(description(plot).contains(plot->notice()), qPrintable(description(plot)));
        const QImage picture = devicePixels(plot->backBuffer());
        const int column = picture.width() / 4;
        int row = 0;
        while (row < picture.height() && picture.pixel(column, row) != display::kStandardColours[0]) {
            ++row;
        }
        QVERIFY(row < 8 * plot->devicePixelRatioF());
        QCOMPARE(onScreen(plot).pixel(column, row), display::kStandardColours[0]);

        const QRect mark = plot->painted(ui::PlotLayer::Notices);
        const auto open = [plot] {
            return plot->painted(ui::PlotLayer::Notices).width() > plot->width() / 2;
        };
        pointAt(plot, mark.center());
        onScreen(plot);
        QVERIFY(open());
        const QRect panel = plot->painted(ui::PlotLayer::Notices);
        QCOMPARE(onScreen(plot).pixel(qRound(plot->width() / 2 * plot->devicePixelRatioF()),
                                      qRound(6 * plot->devicePixelRatioF())),
                 kNoticeFill);
        pointAt(plot, QPoint(plot->width() / 2, panel.bottom() - 2));
        onScreen(plot);
        QVERIFY2(open(), "the pointer on the open notices keeps them open");
        pointAt(plot, QPoint(plot->width() / 2, panel.bottom() + 20));
        onScreen(plot);
        QVERIFY(!open());
        noticeMarkIsInTheCorner(plot);
        QTest::keyClick(plot, Qt::Key_N);
        onScreen(plot);
        QVERIFY(open());
        QTest::keyClick(plot, Qt::Key_N);
        onScreen(plot);
        QVERIFY(!open());
        QVERIFY2(description(plot).contains(plot->notice()), qPrintable(description(plot)));
    }

    void aDescriptorWithoutAChannelDigitSaysFourAreTaken_data() {
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<QString>("found");
        QTest::newRow("under 10 characters") << QByteArray("QZT-8") << QString::fromUtf8("没有第 10 个字符");
        QTest::newRow("a letter") << QByteArray("QZT-DAQ-0x USB") << QString::fromUtf8("第 10 个字符是“x”");
        QTest::newRow("a control character")
            << QByteArray("QZT-DAQ-0\x01") << QString::fromUtf8("第 10 个字符是 U+0001");
        QTest::newRow("a byte of no character")
            << QByteArray("QZT-DAQ-0\xFF USB") << QString::fromUtf8("第 10 个字符无法解码（字节 0xFF）");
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
        noticeMarkIsInTheCorner(x.Picture1);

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

    // The samples' notice from the counts the block shown holds: the channels that have samples at full
    // scale, then those past it, each with its count, after the block's own notice.
    void theSamplesNoticeNamesEachChannelAndItsCount_data() {
        QTest::addColumn<int>("channels");
        QTest::addColumn<QList<int>>("atFullScale"); // per channel
        QTest::addColumn<QList<int>>("beyond");
        QTest::addColumn<int>("samples"); // that came before the first gap, of 1024
        QTest::addColumn<QStringList>("notices");
        const QString asTheyCame = QString::fromUtf8("\n图中和平均值照常含有这些值。");
        QTest::newRow("none") << 4 << QList<int>{} << QList<int>{} << 1024 << QStringList{};
        QTest::newRow("clipped on two channels")
            << 4 << QList<int>{12, 0, 0, 1} << QList<int>{} << 1024
            << QStringList{QString::fromUtf8("满量程（削顶）的采样：通道 0 有 12 个、通道 3 有 1 个。") +
                           asTheyCame};
        QTest::newRow("past full scale on one")
            << 4 << QList<int>{} << QList<int>{0, 0, 1024} << 1024
            << QStringList{
                   QString::fromUtf8("超出 24 位转换器范围的值（不是转换器给出的）：通道 2 有 1024 个。") +
                   asTheyCame};
        QTest::newRow("both, the last of sixteen channels")
            << 16 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1} << QList<int>{5} << 1024
            << QStringList{
                   QString::fromUtf8("满量程（削顶）的采样：通道 15 有 1 个。\n"
                                     "超出 24 位转换器范围的值（不是转换器给出的）：通道 0 有 5 个。") +
                   asTheyCame};
        QTest::newRow("after an incomplete block's")
            << 2 << QList<int>{0, 7} << QList<int>{} << 512
            << QStringList{QString::fromUtf8(
                               "数据块不完整：第一处缺口前收到 1280 / 2304 个数据，共有 1024 个仍未写入"
                               "（QZT_DataIn 返回 0）。\n图中和平均值只含缺口前每通道 512 / 1024 个采样。"),
                           QString::fromUtf8("满量程（削顶）的采样：通道 1 有 7 个。") + asTheyCame};
    }

    void theSamplesNoticeNamesEachChannelAndItsCount() {
        QFETCH(int, channels);
        QFETCH(QList<int>, atFullScale);
        QFETCH(QList<int>, beyond);
        QFETCH(int, samples);
        QFETCH(QStringList, notices);
        display::PlotState state;
        std::vector<double> volts(acquisition::kBufferEntries);
        acquisition::ChannelSums sums;
        sums.samples = samples;
        for (int c = 0; c < acquisition::kMaxChannels; ++c) {
            sums.atFullScale[static_cast<std::size_t>(c)] = atFullScale.value(c);
            sums.beyondFullScale[static_cast<std::size_t>(c)] = beyond.value(c);
        }
        acquisition::BlockArrival read;
        read.requested = 256 + channels * 1024;
        read.delivered = 256 + channels * samples;
        read.notDelivered = read.requested - read.delivered;
        read.samplesPerChannel = samples;
        read.arrival = samples == 1024 ? acquisition::Arrival::Whole : acquisition::Arrival::Partial;
        state.takeRead(display::ReadBlock{read, channels, 1024, display::kStandardColours.data(),
                                          display::WallClock::now()},
                       volts, sums);
        QCOMPARE(ui::plotNotices(state), notices);
    }

    // Samples at the converter's ends and past them are said over the plot and marked in the readout, and
    // drawn and averaged as they came; the notice goes with the next block that has none.
    void aBlockAtFullScaleSaysSoUntilTheNextOneHasNone() {
        RecordingDriver driver;
        driver.fillSamples = constantsPerChannel(4, {(1 << 23) - 1, 0, -(1 << 23), 1 << 23});
        Window w(driver);
        ui::XScale& x = w.window;
        showOneBlock(x, driver);
        QCOMPARE(x.Picture1->notice(),
                 QString::fromUtf8("满量程（削顶）的采样：通道 0 有 1024 个、通道 2 有 1024 个。\n"
                                   "超出 24 位转换器范围的值（不是转换器给出的）：通道 3 有 1024 个。\n"
                                   "图中和平均值照常含有这些值。"));
        QCOMPARE(x.Value(3)->toPlainText(), QStringLiteral("5.16000V"));
        pointAt(x.Picture1, QPoint(300, 200));
        QCOMPARE(x.Picture1->readout().mid(1),
                 (QStringList{QString::fromUtf8("通道 0：5.16000V（满量程）"),
                              QString::fromUtf8("通道 1：0.00000V"),
                              QString::fromUtf8("通道 2：-5.16000V（满量程）"),
                              QString::fromUtf8("通道 3：5.16000V（超出范围）")}));

        driver.fillSamples = nullptr;
        oneMoreTick(x, driver);
        QCOMPARE(x.Picture1->notice(), QString());
        QCOMPARE(x.Picture1->readout().value(3), QString::fromUtf8("通道 2：0.00000V"));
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
#endif
};

XSCALE_WINDOW_TEST_MAIN(WindowBlocksTest)
#include "WindowBlocksTest.moc"
