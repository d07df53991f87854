// Whether the device keeps its pace, as the window shows it: the line that P shows and hides, true to the
// driver's own clock; the line shown by itself, as a notice, while the device falls behind; and the
// driver's report in its box, with the library, its functions, the descriptor and each call's times.

#include "ControlledClock.h"
#include "LookAtTheBox.h"
#include "WindowTestMain.h"
#include "WindowTests.h"

#include <QMenu>
#include <QRegularExpression>

#include <memory>

using namespace xscale;
using namespace xscale::window_tests;
using fakes::ControlledClock;
using fakes::ms;

namespace {

// One read of a tick: the time since the last read ended (the program's own work and the tick's other
// calls), the read's own, what it delivered and what it answered.
struct PacedRead {
    enum Fill { Whole, Half, Nothing };
    double idleBefore = 0.6;
    double took = 34.2;
    Fill fill = Whole;
    int32_t result = 0;
};
using PacedReads = std::vector<PacedRead>;
} // namespace
Q_DECLARE_METATYPE(PacedRead)
Q_DECLARE_METATYPE(PacedReads)
namespace {

// A driver whose reads take the times of a script on the test's clock, every other call none.
class PacedDriver final : public RecordingDriver {
public:
    explicit PacedDriver(ControlledClock& clock) : clock_(clock) {}
    // The reads from now on, in turn; once used up, the last one again.
    void play(PacedReads reads) {
        reads_ = std::move(reads);
        at_ = 0;
    }
    int readsDone = 0;
    std::function<void()> afterRead;

    // Only a tick configures the device: the time before its read passes here.
    int32_t configure(int32_t sampleRate, int32_t mode, int32_t handle) override {
        clock_.advance(ms(next().idleBefore));
        return RecordingDriver::configure(sampleRate, mode, handle);
    }
    int32_t dataIn(int32_t* samples, int32_t count, int32_t handle) override {
        const PacedRead read = next();
        RecordingDriver::dataIn(samples, count, handle);
        clock_.advance(ms(read.took));
        if (read.fill != PacedRead::Whole) {
            const int32_t kept = read.fill == PacedRead::Half ? count / 2 : 0;
            std::fill(samples + kept, samples + count, acquisition::kNotDelivered);
        }
        ++at_;
        ++readsDone;
        if (afterRead) {
            afterRead();
        }
        return read.result;
    }

private:
    const PacedRead& next() const { return reads_[std::min(at_, reads_.size() - 1)]; }
    ControlledClock& clock_;
    PacedReads reads_ = {PacedRead{}};
    std::size_t at_ = 0;
};

// The window on a paced driver, shown and started up, the timer stopped.
struct PacedWindow {
    explicit PacedWindow(const char* descriptor = "QZT-DAQ-04 test")
        : driver(clock), window(driver, boxes, driver::AnsiCodePage("ASCII"), clock) {
        driver.descriptor = descriptor;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.load();
        window.Timer1->stop();
    }
    // Lets the window tick until `count` more reads are done, and no more.
    void readsMore(int count) {
        const int until = driver.readsDone + count;
        driver.afterRead = [this, until] {
            if (driver.readsDone >= until) {
                window.Timer1->stop();
            }
        };
        window.Timer1->start();
        QTRY_VERIFY_WITH_TIMEOUT(!window.Timer1->isActive(), 30000);
        QCOMPARE(driver.readsDone, until);
    }
    void runScript(const PacedReads& reads) {
        driver.play(reads);
        readsMore(static_cast<int>(reads.size()));
    }
    ui::PlotSurface* plot() const { return window.Picture1; }

    ControlledClock clock;
    PacedDriver driver;
    AnsweringBoxes boxes;
    ui::XScale window;
};

QString said(const char* utf8) {
    return QString::fromUtf8(utf8);
}

PacedReads repeated(const PacedRead& read, int times) {
    return PacedReads(static_cast<std::size_t>(times), read);
}

// The report's line for `function`: its count and times in milliseconds.
struct ReportedCall {
    int count = 0;
    double shortest = 0, median = 0, longest = 0;
};
std::optional<ReportedCall> reportedCall(const QString& report, const char* function) {
    const QString time = QStringLiteral("([0-9.]+) (ms|µs)");
    const QRegularExpression line(
        QString::fromUtf8("%1：(\\d+) 次，%2 / %2 / %2").arg(QString::fromUtf8(function), time));
    const QRegularExpressionMatch match = line.match(report);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const auto milliseconds = [&match](int at) {
        return match.captured(at).toDouble() / (match.captured(at + 1) == QStringLiteral("ms") ? 1 : 1000);
    };
    return ReportedCall{match.captured(1).toInt(), milliseconds(2), milliseconds(4), milliseconds(6)};
}

void showTheReport(ui::PlotSurface* plot) {
    std::unique_ptr<QMenu> menu(plot->makeContextMenu());
    for (QAction* action : menu->actions()) {
        if (action->text() == QString::fromUtf8("驱动与设备…")) {
            action->trigger();
            return;
        }
    }
    QFAIL("no report in the menu");
}

} // namespace

class WindowPaceTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { unsetTestSettings(); }

    // Reads on time, slow, incomplete, empty, failing with several codes, after an idle gap: the line's
    // figures as the driver's clock makes them (the first read has no idle time before it).
    void pShowsTheLineTrueToTheDriversClock_data() {
        QTest::addColumn<PacedReads>("reads");
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<bool>("marked");
        const PacedRead onTime;
        // 103.8 ms in all, 1.2 of them idle, 102 of signal.
        QTest::newRow("on time") << repeated(onTime, 3)
                                 << QStringList{said("读取节奏（近 0.1 秒 3 次）：每秒 28.9 次"),
                                                said(" · 上次读取 34.2 ms / 信号 34.0 ms · "),
                                                said("读取用时为信号的 100.6 % · "),
                                                said("读取间空闲 0.6 ms，占 1.2 %"),
                                                said("送出信号占 98.3 % 的时间\n"),
                                                said("启动以来读取 3 次：完整 3、不完整 0、无数据 0"),
                                                said(" · QZT_DataIn 返回 0：3 次")}
                                 << false;
        QTest::newRow("slow") << repeated(PacedRead{0.6, 50}, 3)
                              << QStringList{said("每秒 19.8 次"), said("上次读取 50.0 ms / 信号 34.0 ms"),
                                             said("读取用时为信号的 【147.1 %】"),
                                             said("送出信号占 67.5 % 的时间")}
                              << true;
        QTest::newRow("incomplete") << PacedReads{onTime, PacedRead{0.6, 34.2, PacedRead::Half}}
                                    << QStringList{said("上次读取 34.2 ms / 信号 17.0 ms"),
                                                   said("送出信号占 73.9 % 的时间"),
                                                   said("启动以来读取 2 次：完整 1、不完整 1、无数据 0")}
                                    << false;
        const PacedRead failing{10, 0.1, PacedRead::Nothing, -6};
        QTest::newRow("empty and failing")
            << PacedReads{onTime, PacedRead{10, 0.1, PacedRead::Nothing, 0}, failing, failing,
                          PacedRead{10, 0.1, PacedRead::Nothing, -5}}
            << QStringList{said("上次读取 0.1 ms / 信号 0.0 ms"), said("读取间空闲 10.0 ms"),
                           said("启动以来读取 5 次：完整 1、不完整 0、无数据 4"),
                           said("QZT_DataIn 返回 0：2 次，-6：2 次，-5：1 次")}
            << false;
        QTest::newRow("more codes than the line names")
            << PacedReads{PacedRead{0.6, 34.2, PacedRead::Whole, 0},
                          PacedRead{0.6, 34.2, PacedRead::Whole, 1},
                          PacedRead{0.6, 34.2, PacedRead::Whole, 2},
                          PacedRead{0.6, 34.2, PacedRead::Whole, 3},
                          PacedRead{0.6, 34.2, PacedRead::Whole, 3}}
            << QStringList{said("QZT_DataIn 返回 3：2 次，0：1 次，1：1 次，其他：1 次")} << false;
        // 40 ms of 142.6 idle.
        QTest::newRow("an idle gap") << repeated(PacedRead{20, 34.2}, 3)
                                     << QStringList{said("读取间空闲 20.0 ms，占 【28.1 %】"),
                                                    said("送出信号占 71.5 % 的时间")}
                                     << true;
    }
    void pShowsTheLineTrueToTheDriversClock() {
        QFETCH(PacedReads, reads);
        QFETCH(QStringList, parts);
        QFETCH(bool, marked);
        PacedWindow w;
        w.runScript(reads);
        ui::PlotSurface* plot = w.plot();
        QTest::qWait(20);
        // Hidden, nothing is drawn.
        QVERIFY(plot->paceLine().isEmpty());
        QVERIFY(plot->painted(ui::PlotLayer::Pace).isEmpty());

        QTest::keyClick(plot, Qt::Key_P);
        for (const QString& part : parts) {
            QVERIFY2(plot->paceLine().contains(part), qPrintable(plot->paceLine() + "\n  lacks: " + part));
        }
        QCOMPARE(plot->paceLine().contains(said("【")), marked);
        QTRY_VERIFY(!plot->painted(ui::PlotLayer::Pace).isEmpty());
        const QRect line = plot->painted(ui::PlotLayer::Pace);
        QVERIFY(plot->rect().contains(line));
        QVERIFY2(line.bottom() > plot->height() * 3 / 4, "at the bottom");
        QVERIFY2(description(plot).contains(plot->paceLine()), qPrintable(description(plot)));

        const QString shown = plot->paceLine();
        QTest::keyClick(plot, Qt::Key_P);
        QVERIFY(plot->paceLine().isEmpty());
        QTRY_VERIFY(plot->painted(ui::PlotLayer::Pace).isEmpty());
        // Behind, its notice still tells it.
        QCOMPARE(plot->notice().contains(shown), marked);
        QCOMPARE(description(plot).contains(shown), marked);
    }

    // The line stays clear of the view label and the trigger's status in the bottom right corner.
    void theLineKeepsClearOfTheBottomRightCorner() {
        PacedWindow w;
        w.runScript(repeated(PacedRead{}, 3));
        ui::PlotSurface* plot = w.plot();
        QTest::keyClick(plot, Qt::Key_T);
        QTest::keyClick(plot, Qt::Key_Plus);
        QTest::keyClick(plot, Qt::Key_P);
        QTRY_VERIFY(!plot->painted(ui::PlotLayer::Pace).isEmpty());
        const QRect line = plot->painted(ui::PlotLayer::Pace);
        for (const ui::PlotLayer corner : {ui::PlotLayer::ViewLabel, ui::PlotLayer::TriggerStatus}) {
            QVERIFY(!plot->painted(corner).isEmpty());
            QVERIFY(!line.intersects(plot->painted(corner)));
        }
    }

    // A read near the driver's time-out, or a tick that kept the device idle for 2.1 s: the line comes as
    // a notice, its figure marked, whether or not P had hidden it, and goes once the reads of the last two
    // seconds keep the pace.
    void aDeviceThatFallsBehindShowsTheLineByItselfUntilThePaceIsBack_data() {
        QTest::addColumn<PacedRead>("behind");
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("figures");
        QTest::newRow("slow")
            << PacedRead{0.6, 4950}
            << said("设备跟不上信号：近 5.0 秒的 1 次读取共用 4950.0 ms，送来的信号只有 34.0 ms")
            << said("上次读取 4950.0 ms / 信号 34.0 ms · 读取用时为信号的 【14558.8 %】");
        QTest::newRow("idle") << PacedRead{2100, 34.2} << said("设备空闲过多：近 2.1 秒中有 98.4 % 的时间")
                              << said("读取间空闲 2100.0 ms，占 【98.4 %】");
    }
    void aDeviceThatFallsBehindShowsTheLineByItselfUntilThePaceIsBack() {
        QFETCH(PacedRead, behind);
        QFETCH(QString, why);
        QFETCH(QString, figures);
        PacedWindow w;
        ui::PlotSurface* plot = w.plot();
        QTest::keyClick(plot, Qt::Key_P);
        QTest::keyClick(plot, Qt::Key_P);
        w.runScript(repeated(PacedRead{}, 3));
        QVERIFY(plot->notice().isEmpty());

        w.runScript({behind});
        QVERIFY2(plot->notice().startsWith(why), qPrintable(plot->notice()));
        QVERIFY2(plot->notice().contains(figures), qPrintable(plot->notice()));
        QVERIFY(plot->paceLine().isEmpty());
        QTRY_VERIFY(!plot->painted(ui::PlotLayer::Notices).isEmpty());
        noticeMarkIsInTheCorner(plot);
        QVERIFY2(description(plot).contains(why), qPrintable(description(plot)));

        // Reads on time, 34.8 ms each with the time before it: 57 still look back at the late one, 58 make
        // the two seconds on their own.
        w.runScript(repeated(PacedRead{}, 57));
        const QString reason = why.left(why.indexOf(QChar(u'：')));
        QVERIFY2(plot->notice().startsWith(reason), qPrintable(plot->notice()));
        w.readsMore(1);
        QVERIFY2(plot->notice().isEmpty(), qPrintable(plot->notice()));
        QTRY_VERIFY(plot->painted(ui::PlotLayer::Notices).isEmpty());
        QVERIFY(!description(plot).contains(reason));
    }

    // Each call of the ticks so far with its count and times on the driver's clock, the median from the
    // histogram; the reads' outcomes and codes; the descriptor's bytes and the channels they give. A box
    // is no idle time.
    void theReportCountsAndTimesEachCallOfTheTicks_data() {
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<QString>("channels");
        QTest::newRow("channels given")
            << QByteArray("QZT-DAQ-04 test")
            << said("字节（十六进制，15 个，其后是 NUL）：51 5A 54 2D 44 41 51 2D 30 34 20 "
                    "74 65 73 74")
            << said("通道数：4，由第 10 个字符“4”给出");
        QTest::newRow("channels guessed")
            << QByteArray("QZT-DAQ-0x")
            << said("字节（十六进制，10 个，其后是 NUL）：51 5A 54 2D 44 41 51 2D 30 78")
            << said("通道数：4，描述符的第 10 个字符没有给出，是猜的");
    }
    void theReportCountsAndTimesEachCallOfTheTicks() {
        QFETCH(QByteArray, descriptor);
        QFETCH(QString, bytes);
        QFETCH(QString, channels);
        PacedWindow w(descriptor.constData());
        w.runScript({PacedRead{0.6, 34.2}, PacedRead{0.6, 40, PacedRead::Half, 3}, PacedRead{0.6, 50}});
        // The person reads the box for 3 s: the read after it finds the device idle only for the 0.6 ms
        // before it.
        w.boxes.whileShown = [&] { w.clock.advance(std::chrono::seconds(3)); };
        showTheReport(w.plot());
        QCOMPARE(w.boxes.shown.size(), 1);
        const QString report = w.boxes.shown[0];
        QVERIFY2(report.contains(said("驱动程序库：不是程序自己加载的库")), qPrintable(report));
        QVERIFY2(report.contains(said("设备描述符（启动时读取）：“%1”").arg(QString::fromLatin1(descriptor))),
                 qPrintable(report));
        QVERIFY2(report.contains(bytes), qPrintable(report));
        QVERIFY2(report.contains(channels), qPrintable(report));
        QVERIFY2(report.contains(said("读取（启动以来）：3 次：完整 2、不完整 1、无数据 0")),
                 qPrintable(report));
        QVERIFY2(report.contains(said("QZT_DataIn 的返回值：0：2 次，3：1 次")), qPrintable(report));
        QVERIFY2(report.contains(said("中位数取自固定的直方图")), qPrintable(report));
        const std::optional<ReportedCall> read = reportedCall(report, "QZT_DataIn");
        QVERIFY2(read, qPrintable(report));
        QCOMPARE(read->count, 3);
        QCOMPARE(read->shortest, 34.2);
        QCOMPARE(read->longest, 50.0);
        QVERIFY2(std::abs(read->median - 40) <= 40 / 16.0, qPrintable(QString::number(read->median)));
        // The time before each read passes in its tick's QZT_Configure.
        const std::optional<ReportedCall> configure = reportedCall(report, "QZT_Configure");
        QVERIFY2(configure, qPrintable(report));
        QCOMPARE(configure->count, 3);
        QCOMPARE(configure->longest, 0.6);
        for (const char* function :
             {"QZT_OpenDevice", "QZT_TimeOut", "QZT_Start", "QZT_Stop", "QZT_CloseDevice"}) {
            const std::optional<ReportedCall> call = reportedCall(report, function);
            QVERIFY2(call, function);
            QCOMPARE(call->count, 3);
            QCOMPARE(call->longest, 0.0);
        }
        // Start-up's calls are not the ticks'.
        QVERIFY(!reportedCall(report, "QZT_GetDeviceDescriptor"));

        w.readsMore(1);
        QVERIFY(w.window.plot().pace()->lastIdle);
        QCOMPARE(*w.window.plot().pace()->lastIdle, ms(0.6));
        // Nor is the time the display is held.
        QTest::keyClick(w.plot(), Qt::Key_Space);
        QVERIFY(w.window.displayHeld());
        w.clock.advance(std::chrono::seconds(5));
        QTest::keyClick(w.plot(), Qt::Key_Space);
        w.readsMore(1);
        QCOMPARE(*w.window.plot().pace()->lastIdle, ms(0.6));
    }

    // Through the program's own binding: the library's full path, which functions it has, and the whole
    // report copied out of the program's real box with Ctrl+C.
    void theReportOfTheBindingNamesTheLibraryAndCopiesOut_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("lacking");
        QTest::newRow("simulated device") << QString::fromUtf8(XSCALE_SIM_DIR) << QStringList{};
        QTest::newRow("library without the uncalled functions")
            << QString::fromUtf8(XSCALE_TEST_DRIVERS_DIR "/without-uncalled")
            << QStringList{"QZT_GetDeviceID", "QZT_ResetDevice"};
    }
    void theReportOfTheBindingNamesTheLibraryAndCopiesOut() {
        QFETCH(QString, folder);
        QFETCH(QStringList, lacking);
        qputenv("QZT_SIM_REALTIME", "0");
        driver::DriverLibrary library(folder.toStdString());
        ui::QtMessageBoxes boxes;
        ui::XScale window(library, boxes, driver::AnsiCodePage("ASCII"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.load();
        QVERIFY(!window.hasEnded());
        QTRY_VERIFY(window.plot().pace() && window.plot().pace()->reads >= 2);
        const fakes::SeenBox seen = fakes::lookAtTheBox([&] { showTheReport(window.Picture1); });
        QVERIFY(seen.shown);
        QVERIFY2(seen.copied.contains(seen.text), qPrintable(seen.copied));
        const QString report = seen.text;
        const QString path = QDir(folder).absoluteFilePath(QStringLiteral("QZT Driver _STD.so"));
        QVERIFY2(report.contains(said("驱动程序库：%1\n").arg(path)), qPrintable(report));
        QVERIFY2(report.contains(said("文件版本：这个系统的库不带版本资源")), qPrintable(report));
        QVERIFY2(report.contains(said("函数（12 个中有 %1 个）").arg(12 - lacking.size())),
                 qPrintable(report));
        for (const char* name : {"QZT_OpenDevice", "QZT_DataIn", "QZT_GetDeviceID", "QZT_ResetDevice"}) {
            const QString function = QString::fromUtf8(name);
            QVERIFY2(
                report.contains(
                    said("  %1：%2").arg(function, lacking.contains(function) ? said("没有") : said("有"))),
                qPrintable(report));
        }
        QVERIFY(reportedCall(report, "QZT_DataIn"));
        QVERIFY(!window.hasEnded());
    }
};

XSCALE_WINDOW_TEST_MAIN(WindowPaceTest)
#include "WindowPaceTest.moc"
