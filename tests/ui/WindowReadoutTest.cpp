// The cursor's readout over the plot, by pointer and by keyboard, and the statistics a channel box's
// tooltip shows.

#include "StateRecords.h"
#include "WindowTestMain.h"
#include "WindowTests.h"
#include "acquisition/Tick.h"
#include "display/ChannelAverages.h"
#include "display/ChannelColours.h"
#include "ui/PlotReadout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace xscale;
using namespace xscale::window_tests;

namespace {

// How the pointer leaves a channel box's tooltip.
enum class Away { OntoThePlot, OutOfTheWindow, Escape };

} // namespace

class WindowReadoutTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        unsetTestSettings();
    }

    // Four constant channels: the cursor's readout shows each one's volts to the last digit, in a swatch
    // of its colour, over the picture and not in it; the cursor's column keeps the lines that cross it.
    void pointingAtThePlotReadsEachChannelInItsColour() {
        RecordingDriver driver;
        driver.fillSamples = constantsPerChannel(4, {1048576, -4194304, 3 << 21, 0});
        Window w(driver);
        ui::XScale& x = w.window;
        showOneBlock(x, driver);
        ui::PlotSurface* plot = x.Picture1;
        const QImage drawn = devicePixels(plot->backBuffer());
        QCOMPARE(plot->readout(), QStringList());
        pointAt(plot, QPoint(300, 200));
        const qreal ratio = plot->devicePixelRatioF();
        const int column = static_cast<int>(300 * ratio);
        QCOMPARE(plot->state().cursor(), std::optional<int>(column));
        const QStringList readout = plot->readout();
        QCOMPARE(readout.mid(1),
                 (QStringList{QString::fromUtf8("通道 0：0.64500V"), QString::fromUtf8("通道 1：-2.58000V"),
                              QString::fromUtf8("通道 2：3.87000V"), QString::fromUtf8("通道 3：0.00000V")}));
        // The middle of the column, 1024 samples across the plot's device columns, 32000 a second.
        const double seconds = (column + 0.5) * 1024 / drawn.width() / 32000;
        QVERIFY2(readout[0].startsWith(QString::fromUtf8("时间 %1 s，采样 ").arg(seconds, 0, 'f', 5)),
                 qPrintable(readout[0]));
        QVERIFY2(description(plot).endsWith(readout.join(QLatin1Char('\n'))), qPrintable(description(plot)));

        // A tick with the readout up draws the same picture; the screen shows it, the cursor and the panel.
        oneMoreTick(x, driver);
        QCOMPARE(devicePixels(plot->backBuffer()), drawn);
        const QImage screen = onScreen(plot);
        const QRect panel = plot->painted(ui::PlotLayer::Readout);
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
        QVERIFY(!plot->state().cursor().has_value());
        QCOMPARE(plot->readout(), QStringList());
        QVERIFY(!description(plot).contains(readout[1]));
        QCOMPARE(onScreen(plot), drawn);
    }

    // Whichever of a column's lowest and highest value lies at the converter's full scale or past it is
    // marked, the volts told apart as the tick converted them.
    void theReadoutMarksValuesAtAndPastFullScale() {
        constexpr int32_t kLow = -(1 << 23);
        constexpr int32_t kHigh = (1 << 23) - 1;
        constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
        const int32_t raw[2][4] = {{0, kLow, kHigh + 1, -kMax}, {kHigh, 0, kMax, kHigh - 1}};
        acquisition::AcquisitionState state = fakes::makeState(4, 8);
        state.FullScaleVolts = acquisition::kFullScaleVolts;
        for (int k = 0; k < 2; ++k) {
            std::copy_n(raw[k], 4, state.RawSamples.begin() + 256 + 4 * k);
        }
        acquisition::convertBlock(state);
        ui::PlotReadout readout;
        readout.read(display::PlotCoordinates{0.0, 5.0, 2.0, -5.0}, 1,
                     display::ChannelBlock{state.Volts.data(), 4, 2}, display::kStandardColours.data(), 0, 0);
        const auto shown = [&state](int i) {
            return QString::fromStdString(display::formatVolts(state.Volts[static_cast<std::size_t>(i)]));
        };
        const QString fullScale = QString::fromUtf8("（满量程）");
        const QString beyond = QString::fromUtf8("（超出范围）");
        const QString to = QString::fromUtf8(" … ");
        QCOMPARE(readout.lines().mid(1),
                 (QStringList{QString::fromUtf8("通道 0：") + shown(0) + to + shown(4) + fullScale,
                              QString::fromUtf8("通道 1：") + shown(1) + fullScale + to + shown(5),
                              QString::fromUtf8("通道 2：") + shown(2) + beyond + to + shown(6) + beyond,
                              QString::fromUtf8("通道 3：") + shown(3) + beyond + to + shown(7)}));
        QCOMPARE(shown(7), QStringLiteral("5.16000V")); // a step below full scale, not marked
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
            QVERIFY2(
                plot->state().cursor() == std::optional<int>(column),
                qPrintable(QStringLiteral("%1: %2").arg(column).arg(plot->state().cursor().value_or(-1))));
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
            QVERIFY(plot->state().cursor().has_value());
            movePointerTo(plot, off);
            QVERIFY2(!plot->state().cursor(), qPrintable(QStringLiteral("%1, %2").arg(off.x()).arg(off.y())));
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
                QVERIFY2(plot->state().cursor().has_value(), qPrintable(where));
                onScreen(plot); // lays the panel out
                const QRect panel = plot->painted(ui::PlotLayer::Readout);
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

    // Home and End read the first and the last sample the line is drawn from, whatever the scale (150 %
    // gives the plot a half device column beyond its last whole one) and whatever the view.
    void homeAndEndReadTheLinesEnds_data() {
        QTest::addColumn<QString>("span");
        QTest::addColumn<int>("zooms");
        QTest::newRow("start-up block") << QString() << 0;
        QTest::newRow("block narrower than the plot") << QStringLiteral("0") << 0;
        QTest::newRow("zoomed into the block's end") << QString() << 5;
    }
    void homeAndEndReadTheLinesEnds() {
        QFETCH(QString, span);
        QFETCH(int, zooms);
        RecordingDriver driver;
        driver.fillSamples = constantsPerChannel(4, {1048576, 0, 0, 0});
        Window w(driver);
        ui::XScale& x = w.window;
        showOneBlock(x, driver);
        ui::PlotSurface* plot = x.Picture1;
        if (!span.isEmpty()) {
            x.TimeLength->setText(span);
            x.SetTimeLength->click();
            oneMoreTick(x, driver);
            QCOMPARE(x.plot().block().samplesCame(), 32);
        }
        plot->setFocus();
        QTest::keyClick(plot, Qt::Key_End);
        for (int i = 0; i < zooms; ++i) {
            QTest::keyClick(plot, Qt::Key_Plus);
        }
        QCOMPARE(x.plot().view().zoomedInTime(), zooms > 0);
        for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home}) {
            QTest::keyClick(plot, key);
            const QStringList read = plot->readout();
            QCOMPARE(read.size(), 5);
            QVERIFY2(!read[0].contains(QString::fromUtf8("无采样")), qPrintable(read.join(QLatin1Char('|'))));
            QCOMPARE(read[1], QString::fromUtf8("通道 0：0.64500V"));
        }
        QCOMPARE(plot->state().cursor(), std::optional<int>(0));
    }

    // The readout without a mouse: the plot has the focus, the arrows step one device column, Home and
    // End go to the first and the last column the line is drawn in, Escape hides it, and Tab still
    // moves on.
    void theKeyboardMovesTheCursor() {
        RecordingDriver driver;
        driver.fillSamples = constantsPerChannel(4, {1048576, 0, 0, 0});
        Window w(driver);
        ui::XScale& x = w.window;
        showOneBlock(x, driver);
        ui::PlotSurface* plot = x.Picture1;
        QCOMPARE(QApplication::focusWidget(), plot);
        const int last = plot->backBuffer().width() - 1;
        // Sample 1023 of 1024 a channel: at 200 % the last device column lies beyond it.
        const int lastDrawn = static_cast<int>(std::floor(1023.0 * (last + 1) / 1024));
        const struct {
            Qt::Key key;
            int column;
        } steps[] = {{Qt::Key_Home, 0},          {Qt::Key_Left, 0},
                     {Qt::Key_Right, 1},         {Qt::Key_Right, 2},
                     {Qt::Key_End, lastDrawn},   {Qt::Key_Left, lastDrawn - 1},
                     {Qt::Key_Right, lastDrawn}, {Qt::Key_Right, std::min(lastDrawn + 1, last)},
                     {Qt::Key_Right, last}};
        for (const auto& step : steps) {
            QTest::keyClick(plot, step.key);
            QCOMPARE(plot->state().cursor(), std::optional<int>(step.column));
            QCOMPARE(plot->readout().size(), 5);
            if (step.column <= lastDrawn) {
                QCOMPARE(plot->readout().value(1), QString::fromUtf8("通道 0：0.64500V"));
            }
        }
        QTest::keyClick(plot, Qt::Key_Escape);
        QVERIFY(!plot->state().cursor().has_value());
        QCOMPARE(plot->readout(), QStringList());
        QTest::keyClick(plot, Qt::Key_Right); // hidden, it comes back in the middle
        QCOMPARE(plot->state().cursor(), std::optional<int>(last / 2));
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
        // Below the notices' mark while they are closed, below the notices once N has opened them.
        pointAt(plot, QPoint(plot->width() / 2, plot->height() / 2));
        onScreen(plot);
        QVERIFY(plot->painted(ui::PlotLayer::Readout).top() > plot->painted(ui::PlotLayer::Notices).bottom());
        QTest::keyClick(plot, Qt::Key_N);
        const int right = plot->width() - 1;
        const int bottom = plot->height() - 1;
        for (const QPoint pointer :
             {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom),
              QPoint(right / 2, bottom / 2), QPoint(right / 4, 0), QPoint(right / 4, bottom)}) {
            pointAt(plot, pointer);
            const QImage screen = onScreen(plot);
            const QRect panel = plot->painted(ui::PlotLayer::Readout);
            QVERIFY2(plot->rect().contains(panel) && !panel.contains(pointer),
                     qPrintable(QStringLiteral("%1, %2").arg(pointer.x()).arg(pointer.y())));
            QCOMPARE(plot->readout().size(), 17);
            // The notice's panel, seen down its left side where the readout never goes, ends above the
            // readout's.
            int noticeEnd = qRound(6 * ratio);
            while (screen.pixel(qRound(6 * ratio), noticeEnd) == kNoticeFill) {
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
};

XSCALE_WINDOW_TEST_MAIN(WindowReadoutTest)
#include "WindowReadoutTest.moc"
