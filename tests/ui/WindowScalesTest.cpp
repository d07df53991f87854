// The grid and the lanes on the real plot: G and L, the picture they draw against the reference's, the
// labels and names over it, the cursor over the grid, and the lanes' own volts under Ctrl+wheel and F.

#include "ReferencePicture.h"
#include "WindowTestMain.h"
#include "WindowTests.h"
#include "display/ChannelColours.h"
#include "display/PlotView.h"
#include "ui/PlotReadout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace xscale;
using namespace xscale::window_tests;

namespace {

// Each channel a sine of its own about a level of its own, a little further on at every block.
void sinesAboutLevels(RecordingDriver& driver, int channels) {
    driver.descriptor = channels == 16 ? "QZT-DAQ-16" : "QZT-DAQ-04";
    driver.fillSamples = [channels, block = 0](int32_t* samples, int32_t count) mutable {
        ++block;
        const int32_t leadIn = 64 * channels;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t k = (i - leadIn) / channels;
            const int32_t c = (i - leadIn) % channels;
            const double volts =
                -3.5 + 0.45 * c + 0.4 * std::sin(2 * std::numbers::pi * (k + 37 * block) / (60.0 + 13 * c));
            samples[i] = i < leadIn ? 0 : static_cast<int32_t>(std::lround(volts / 5.16 * (1 << 23)));
        }
    };
}

struct Shown {
    explicit Shown(int channels) {
        sinesAboutLevels(driver, channels);
        showOneBlock(x, driver);
    }
    RecordingDriver driver;
    Window w{driver};
    ui::XScale& x = w.window;
    ui::PlotSurface* plot = x.Picture1;
};

QImage picture(const ui::PlotSurface* plot) {
    return devicePixels(plot->backBuffer());
}

// The reference's picture of the plot's plan: its grid, then each band's lines.
QImage referencePicture(const ui::PlotSurface* plot) {
    QImage expected(plot->backBuffer().size(), QImage::Format_RGB32);
    expected.fill(ui::PlotSurface::kBackground);
    const display::ShownBlock& block = plot->state().block();
    testing::drawReferencePicture(
        display::PixelView{reinterpret_cast<uint32_t*>(expected.bits()), expected.width(), expected.height(),
                           expected.bytesPerLine() / 4},
        plot->picturePlan(), block.drawn(), block.colours.data(), plot->state().hidden());
    return expected;
}

// The block in the view shown, every channel overlaid, as the plot drew it before the grid and lanes.
QImage overlaidPicture(const ui::PlotSurface* plot) {
    QImage expected(plot->backBuffer().size(), QImage::Format_RGB32);
    expected.fill(ui::PlotSurface::kBackground);
    const display::ShownBlock& block = plot->state().block();
    display::renderEverySegment(
        display::PixelView{reinterpret_cast<uint32_t*>(expected.bits()), expected.width(), expected.height(),
                           expected.bytesPerLine() / 4},
        plot->state().pictured(), block.drawn(), block.colours.data(), plot->state().hidden());
    return expected;
}

// A band's logical rows, those whole inside it.
QRect logicalRows(const ui::PlotSurface* plot, const display::PictureBand& band) {
    const qreal ratio = plot->devicePixelRatioF();
    const int top = static_cast<int>(std::ceil(band.rows.first / ratio));
    const int bottom = static_cast<int>(std::floor((band.rows.first + band.rows.count) / ratio)) - 1;
    return QRect(QPoint(0, top), QPoint(plot->width() - 1, bottom));
}

// Pixels near `colour` on the screen in a logical rectangle where they differ from the picture: those
// of text in that colour, smoothed at its edges.
int paintedOver(ui::PlotSurface* plot, QRect logical, QRgb colour) {
    const auto near = [colour](QRgb pixel) {
        return std::abs(qRed(pixel) - qRed(colour)) <= 64 && std::abs(qGreen(pixel) - qGreen(colour)) <= 64 &&
               std::abs(qBlue(pixel) - qBlue(colour)) <= 64;
    };
    const qreal ratio = plot->devicePixelRatioF();
    const QImage screen = onScreen(plot);
    const QImage drawn = picture(plot);
    const QRect pixels =
        QRectF(QPointF(logical.topLeft()) * ratio, QSizeF(logical.size()) * ratio).toAlignedRect();
    int count = 0;
    for (int y = pixels.top(); y <= std::min(pixels.bottom(), screen.height() - 1); ++y) {
        for (int x = pixels.left(); x <= std::min(pixels.right(), screen.width() - 1); ++x) {
            count += near(screen.pixel(x, y)) && screen.pixel(x, y) != drawn.pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

enum class Change { None, ZoomAndPan, Fit, HideTwo, WheelOverALane, Trigger };

} // namespace

class WindowScalesTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { unsetTestSettings(); }

    // G and L, alone and together, in views of every kind: the picture is the reference's drawing of the
    // grid and then the lines, each lane's channel alone in its rows, and stays so at the next block;
    // every lane is named in its channel's colour, at sixteen lanes too. Both off again, the picture is
    // the one the plot drew before.
    void theGridAndLanesAreTheReferencesPicture_data() {
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("change");
        QTest::newRow("G") << 4 << "G" << int(Change::None);
        QTest::newRow("L, 16 channels") << 16 << "L" << int(Change::None);
        QTest::newRow("G and L, 16 channels") << 16 << "GL" << int(Change::None);
        QTest::newRow("G, zoomed and panned") << 4 << "G" << int(Change::ZoomAndPan);
        QTest::newRow("G, fitted") << 16 << "G" << int(Change::Fit);
        QTest::newRow("G and L, fitted") << 16 << "LG" << int(Change::Fit);
        QTest::newRow("G and L, two hidden") << 16 << "GL" << int(Change::HideTwo);
        QTest::newRow("L, Ctrl+wheel over a lane") << 4 << "L" << int(Change::WheelOverALane);
        QTest::newRow("G and L, triggered") << 4 << "GL" << int(Change::Trigger);
    }
    void theGridAndLanesAreTheReferencesPicture() {
        QFETCH(int, channels);
        QFETCH(QString, keys);
        QFETCH(int, change);
        Shown shown(channels);
        ui::PlotSurface* plot = shown.plot;
        const QImage before = picture(plot);
        QCOMPARE(before, overlaidPicture(plot));
        for (const QChar key : keys) {
            QTest::keyClick(plot, key == QLatin1Char('G') ? Qt::Key_G : Qt::Key_L);
        }
        switch (static_cast<Change>(change)) {
        case Change::None:
            break;
        case Change::ZoomAndPan:
            turnWheel(plot, QPointF(200, 100), QPoint(0, 120 * 3));
            drag(plot, QPointF(300, 100), QPointF(250, 100));
            break;
        case Change::Fit:
            QTest::keyClick(plot, Qt::Key_F);
            break;
        case Change::HideTwo:
            plot->state().setChannelShown(3, false);
            plot->state().setChannelShown(15, false);
            break;
        case Change::WheelOverALane:
            turnWheel(plot, QPointF(300, plot->height() * 0.6), QPoint(0, 240), Qt::ControlModifier);
            break;
        case Change::Trigger:
            QTest::keyClick(plot, Qt::Key_T);
            oneMoreTick(shown.x, shown.driver);
            break;
        }
        const display::PicturePlan& plan = plot->picturePlan();
        const bool grid = keys.contains(QLatin1Char('G'));
        const bool lanes = keys.contains(QLatin1Char('L'));
        QCOMPARE(plan.grid, grid);
        QCOMPARE(plan.lanes, lanes);
        QCOMPARE(picture(plot), referencePicture(plot));
        QVERIFY(picture(plot) != before);
        onScreen(plot);
        QCOMPARE(!plot->painted(ui::PlotLayer::TimeLabels).isEmpty(), grid);
        QCOMPARE(!plot->painted(ui::PlotLayer::VoltLabels).isEmpty(), grid);
        QCOMPARE(!plot->painted(ui::PlotLayer::LaneNames).isEmpty(), lanes);
        if (lanes) {
            QCOMPARE(static_cast<int>(plan.bands.size()),
                     channels - (change == int(Change::HideTwo) ? 2 : 0));
            const QRect names = plot->painted(ui::PlotLayer::LaneNames);
            for (const display::PictureBand& lane : plan.bands) {
                const QRgb colour = display::kStandardColours[static_cast<std::size_t>(lane.channel)];
                QVERIFY2(paintedOver(plot, names & logicalRows(plot, lane), colour) >= 3,
                         qPrintable(QStringLiteral("channel %1's name").arg(lane.channel)));
            }
        }

        oneMoreTick(shown.x, shown.driver);
        QCOMPARE(picture(plot), referencePicture(plot));
        for (const QChar key : keys) {
            QTest::keyClick(plot, key == QLatin1Char('G') ? Qt::Key_G : Qt::Key_L);
        }
        QCOMPARE(picture(plot), overlaidPicture(plot));
        onScreen(plot);
        for (const ui::PlotLayer layer :
             {ui::PlotLayer::TimeLabels, ui::PlotLayer::VoltLabels, ui::PlotLayer::LaneNames}) {
            QVERIFY(plot->painted(layer).isEmpty());
        }
    }

    // The labels lie over the picture, never in it: the times along the bottom edge, left of the corner's
    // label, the volts along the left edge, beside the lanes' names. A zoom in time takes a smaller step,
    // its lines within the view.
    void theLabelsLieAlongTheEdgesAndFollowTheView() {
        Shown shown(4);
        ui::PlotSurface* plot = shown.plot;
        QTest::keyClick(plot, Qt::Key_G);
        const double wholeStep = plot->picturePlan().time.step.step;
        QTest::keyClick(plot, Qt::Key_Plus);
        QTest::keyClick(plot, Qt::Key_Plus);
        const display::PicturePlan& plan = plot->picturePlan();
        QVERIFY2(plan.time.step.step < wholeStep, qPrintable(QString::number(plan.time.step.step)));
        for (const double seconds : plan.time.values) {
            const double x = plan.sampleAt(seconds);
            QVERIFY(x >= plan.coordinates.left && x <= plan.coordinates.right);
        }
        const QImage screen = onScreen(plot);
        const QRect times = plot->painted(ui::PlotLayer::TimeLabels);
        const QRect volts = plot->painted(ui::PlotLayer::VoltLabels);
        const QRect corner = plot->painted(ui::PlotLayer::ViewLabel).adjusted(-1, -1, 1, 1); // and its frame
        QVERIFY(!corner.isEmpty());
        QVERIFY(times.bottom() >= plot->height() - 8 && times.right() < corner.left());
        QVERIFY(volts.left() <= 8 && volts.bottom() < times.top());
        // Beyond the labels, the screen is the picture; inside them, it is not.
        const qreal ratio = plot->devicePixelRatioF();
        const QImage drawn = picture(plot);
        int covered = 0;
        for (int y = 0; y < screen.height(); ++y) {
            for (int x = 0; x < screen.width(); ++x) {
                const QPoint logical(static_cast<int>(x / ratio), static_cast<int>(y / ratio));
                if (times.contains(logical) || volts.contains(logical) || corner.contains(logical)) {
                    covered += screen.pixel(x, y) != drawn.pixel(x, y) ? 1 : 0;
                } else {
                    QCOMPARE(screen.pixel(x, y), drawn.pixel(x, y));
                }
            }
        }
        QVERIFY(covered > 0);

        QTest::keyClick(plot, Qt::Key_L);
        onScreen(plot);
        QVERIFY(plot->painted(ui::PlotLayer::VoltLabels).left() >
                plot->painted(ui::PlotLayer::LaneNames).right());
    }

    // The cursor over a grid line and the lanes' separators paints them as it paints the background: only
    // the lines' pixels stay in its column.
    void theCursorTakesTheGridForBackground() {
        Shown shown(4);
        ui::PlotSurface* plot = shown.plot;
        QTest::keyClick(plot, Qt::Key_G);
        QTest::keyClick(plot, Qt::Key_L);
        const display::PicturePlan& plan = plot->picturePlan();
        const QImage drawn = picture(plot);
        const qreal ratio = plot->devicePixelRatioF();
        const int column =
            display::gridColumn(plan, drawn.width(), plan.time.values[plan.time.values.size() / 2]);
        pointAt(plot, QPoint(static_cast<int>(column / ratio), plot->height() / 2));
        QCOMPARE(plot->state().cursor(), std::optional<int>(static_cast<int>(column / ratio) * ratio));
        const int cursor = *plot->state().cursor();
        const QImage screen = onScreen(plot);
        QRegion over;
        for (const ui::PlotLayer layer : {ui::PlotLayer::TimeLabels, ui::PlotLayer::VoltLabels,
                                          ui::PlotLayer::LaneNames, ui::PlotLayer::Readout}) {
            over += plot->painted(layer);
        }
        int grid = 0;
        int lit = 0;
        for (int y = 0; y < screen.height(); ++y) {
            if (over.contains(QPoint(static_cast<int>(cursor / ratio), static_cast<int>(y / ratio)))) {
                continue;
            }
            const QRgb under = drawn.pixel(cursor, y);
            grid += under == display::kPlotGrid || under == display::kLaneSeparator ? 1 : 0;
            lit += display::isPlotBackground(under) ? 0 : 1;
            QCOMPARE(screen.pixel(cursor, y),
                     display::isPlotBackground(under) ? ui::PlotReadout::kCursor : under);
        }
        if (cursor == column) {
            QVERIFY2(grid > screen.height() / 2, qPrintable(QString::number(grid)));
        }
        QVERIFY(lit > 0);
    }

    // Ctrl+wheel over a lane zooms that lane's volts alone about the pointer, over a separator the lane
    // above it; F fits each lane to its own channel. The description says lanes are on, which channel
    // each holds in which volts, and the grid's steps.
    void eachLaneHasVoltsOfItsOwn() {
        Shown shown(4);
        ui::PlotSurface* plot = shown.plot;
        const display::PlotState& state = plot->state();
        QTest::keyClick(plot, Qt::Key_L);
        const display::PicturePlan& plan = plot->picturePlan();
        QCOMPARE(plan.bands.size(), std::size_t(4));
        const qreal ratio = plot->devicePixelRatioF();
        const display::ChannelRows lane2 = plan.bands[2].rows;
        const double y = (lane2.first + lane2.count * 0.25) / ratio; // 2.5 V in the range typed
        const double anchor =
            plot->state().channelCoordinates(2).top - (y * ratio - lane2.first) / lane2.count * 10.0;
        turnWheel(plot, QPointF(300, y), QPoint(0, 120), Qt::ControlModifier);
        const display::PlotCoordinates zoomed = state.channelCoordinates(2);
        QVERIFY2(std::abs((zoomed.top - zoomed.bottom) - 5.0) < 1e-9,
                 qPrintable(QString::number(zoomed.top)));
        QVERIFY(std::abs(zoomed.top - (anchor + (5 - anchor) / 2)) < 1e-9);
        for (const int other : {0, 1, 3}) {
            QCOMPARE(state.channelCoordinates(other).top, 5.0);
        }
        QCOMPARE(state.view().shown().top, 5.0);
        QCOMPARE(picture(plot), referencePicture(plot));
        // The separator below lane 1 is lane 1's.
        const int separator = plan.bands[2].rows.first - 1;
        turnWheel(plot, QPointF(300, (separator + 0.5) / ratio), QPoint(0, 120), Qt::ControlModifier);
        QVERIFY(state.channelCoordinates(1).top < 5.0);

        QTest::keyClick(plot, Qt::Key_F);
        for (int c = 0; c < 4; ++c) {
            const auto extent =
                display::voltsExtent(state.block().drawn(), ~(display::HiddenChannels{1} << c));
            QVERIFY(extent.has_value());
            const display::PlotCoordinates fitted = state.channelCoordinates(c);
            const double half = (extent->highest - extent->lowest) / 2 * (1 + 2 * display::kFitMargin);
            QVERIFY2(std::abs(fitted.top - (extent->lowest + extent->highest) / 2 - half) < 1e-9,
                     qPrintable(QStringLiteral("channel %1").arg(c)));
        }
        QCOMPARE(picture(plot), referencePicture(plot));
        QVERIFY2(plot->viewLabel().isEmpty(), qPrintable(plot->viewLabel()));

        QTest::keyClick(plot, Qt::Key_G);
        const QString said = description(plot);
        QVERIFY2(said.contains(QString::fromUtf8("分道显示，自上而下每道一个通道：通道 0（上 ")),
                 qPrintable(said));
        QVERIFY(said.indexOf(QString::fromUtf8("通道 2（上 ")) >
                said.indexOf(QString::fromUtf8("通道 1（上 ")));
        QVERIFY(said.contains(QString::fromUtf8("网格：时间每 %1 s").arg(plan.time.step.step)));
        QTest::keyClick(plot, Qt::Key_L);
        QVERIFY(!description(plot).contains(QString::fromUtf8("分道显示")));
        QVERIFY(description(plot).contains(QString::fromUtf8("，电压每 ")));
    }
};

XSCALE_WINDOW_TEST_MAIN(WindowScalesTest)
#include "WindowScalesTest.moc"
