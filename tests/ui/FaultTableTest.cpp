// What the program does with each fault a device or its driver library may show, through the real
// binding: either it goes on, or it ends through the box that says why. AddressSanitizer watches every
// row for reads and writes outside the buffers.

#include "AnsweringBoxes.h"
#include "ForwardingDriver.h"
#include "SimEnvironment.h"
#include "WindowTestMain.h"
#include "driver/DriverLibrary.h"
#include "driver/QztDriver.h"
#include "ui/MessageBoxes.h"
#include "ui/PlotSurface.h"
#include "ui/XScaleWindow.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>

using namespace xscale;
using fakes::AnsweringBoxes;

namespace {

// What the box must say when the device is absent at start-up or gone later. The rows look for it
// inside the box's text, so words around it do not matter.
const QString kNoHardware = QString::fromUtf8("未检测到硬件，请检查设备连接！");

// Used both as the expected notice in the table and as the key by which the test body picks the
// row whose picture must stop short. Both have to come from here, or that picture check would
// silently drop out.
QString incompleteBlock() {
    return QString::fromUtf8("数据块不完整");
}

// How far a test drives the window after load(): StartUp goes no further, Ticks lets the timer
// run, and the other two stop the timer and click the button of that name.
enum class Action { StartUp, Ticks, GetInformation, SesUserInformation };

// The functions the program calls, from the driver's list.
// QZT_DataIn: "QZT_DataIn",
#define XSCALE_CALLED_NAME(result, name, method, parameters, arguments) #name,
// Each expansion leaves one quoted name and a comma, so the array follows the driver's list by
// itself, and a function added there gets a row in aMissingFunctionLeavesNoDeviceOpen without any
// change here.
constexpr const char* kCalledFunctions[] = {QZT_DRIVER_CALLED_FUNCTIONS(XSCALE_CALLED_NAME)};
#undef XSCALE_CALLED_NAME

// What the program does when the library lacks `function`: the action that reaches it, and the library's
// last calls when the box is up.
struct MissingFunction {
    // Serves three ends: it is matched against the driver's list, picks the library folder
    // "without-" plus this name, and must appear in the text of the box.
    QString function;
    Action action;
    // Oldest first, and compared with the end of the log only, so calls made earlier, such as
    // those of start-up before a tick, need not be listed. An empty list demands nothing of the
    // log.
    QStringList lastCalls;
};

// One entry for each function of QZT_DRIVER_CALLED_FUNCTIONS; the list cannot say which action reaches a
// function or what the program calls before it.
QList<MissingFunction> missingFunctions() {
    // One tick's calls up to the read, in the order the program makes them. The texts are compared
    // whole with the log's lines, so the arguments, the handle 5 included, must be what the test
    // library writes.
    const QStringList tick = {"QZT_OpenDevice(0)", "QZT_Configure(32000, 0, 5)", "QZT_TimeOut(5000, 5)",
                              "QZT_Start(5)", "QZT_DataIn(samples, 8448, 5)"};
    // How a started device is let go. release.mid(1) leaves out the stop, for a device that was
    // not started yet and for the library that has no QZT_Stop to call.
    const QStringList release = {"QZT_Stop(5)", "QZT_CloseDevice(5)"};
    // The calls that succeeded before the missing one. For QZT_Start, firstOfTick(3) gives open,
    // configure and time-out, and release.mid(1) adds the close: four calls, with no stop since
    // nothing was started.
    const auto firstOfTick = [&tick](int calls) { return tick.mid(0, calls); };
    // For a function that is reached right after the open: the missing call leaves no line, so the
    // close follows the open directly.
    const QStringList openAndClose = {"QZT_OpenDevice(0)", "QZT_CloseDevice(5)"};
    // clang-format off
    return {
        {"QZT_OpenDevice",           Action::StartUp,            {}},
        {"QZT_GetDeviceDescriptor",  Action::StartUp,            openAndClose},
        {"QZT_CloseDevice",          Action::StartUp,            {"QZT_OpenDevice(0)", "QZT_GetDeviceDescriptor(text, 64, 5)"}},
        {"QZT_Configure",            Action::Ticks,              firstOfTick(1) + release.mid(1)},
        {"QZT_TimeOut",              Action::Ticks,              firstOfTick(2) + release.mid(1)},
        {"QZT_Start",                Action::Ticks,              firstOfTick(3) + release.mid(1)},
        {"QZT_DataIn",               Action::Ticks,              firstOfTick(4) + release},
        {"QZT_Stop",                 Action::Ticks,              tick + release.mid(1)},
        {"QZT_GetDeviceInformation", Action::GetInformation,     openAndClose},
        {"QZT_SetUserInformation",   Action::SesUserInformation, openAndClose},
    };
    // clang-format on
}

} // namespace

// Lets the Action columns travel through QVariant, in which Qt Test keeps its table data. The
// macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Action)

class FaultTableTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after each row, also after one that failed and returned early, so no row's
    // simulated fault reaches the next row.
    void cleanup() { fakes::unsetSimSettings(qunsetenv); }

    // Qt Test calls this first and then runs the test of the same name once for each row. A row's
    // values must follow the order and the types of the columns.
    void eachFaultEitherGoesOnOrEndsThroughItsBox_data() {
        QTest::addColumn<QString>("library"); // folder of the driver library: "sim", a test driver, or "none"
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<Action>("action");
        QTest::addColumn<int>("channels");    // after start-up
        QTest::addColumn<QString>("boxSays"); // empty: the program goes on with no box
        QTest::addColumn<int>("exitStatus");
        // After ticks, what the plot's notice says (empty: none) and whether blocks arrived.
        QTest::addColumn<QString>("notice");
        // A row that ends the program, or whose action is not Ticks, returns before the notice and
        // the blocks are looked at; such rows just hold none and true.
        QTest::addColumn<bool>("blocks");

        const int noHardware = ui::XScale::kNoHardwareStatus;
        const int missing = ui::XScale::kDriverMissingStatus;
        const QString none;
        const QString noData = QString::fromUtf8("没有收到数据");
        const QString incomplete = incompleteBlock();
        // Every entry of the 16 channels' 1024 samples is -INT32_MAX or INT32_MAX.
        QStringList everyChannel;
        // Makes one phrase for each of channels 0 to 15. They are joined into a single notice
        // below, so the row that expects it must also set QZT_SIM_CHANNELS=16.
        for (int c = 0; c < 16; ++c) {
            everyChannel << QString::fromUtf8("通道 %1 有 1024 个").arg(c);
        }
        const QString extremes = QString::fromUtf8("超出 24 位转换器范围的值（不是转换器给出的）：%1。\n"
                                                   "图中和平均值照常含有这些值。")
                                     .arg(everyChannel.join(QString::fromUtf8("、")));
        const QString driverFile = QString::fromLatin1(driver::kDriverFileName);
        // clang-format off
        QTest::newRow("device absent at start-up")       << "sim" << QStringList{"QZT_SIM_ABSENT=1"} << Action::StartUp << 4 << kNoHardware << noHardware << none << true;
        // In these rows a value of 1 lets start-up pass and fails the next use of the device,
        // whether that is a tick or a button; 2 and 6 let one or several ticks pass first.
        QTest::newRow("unplugged before the first tick") << "sim" << QStringList{"QZT_SIM_UNPLUG_AFTER=1"} << Action::Ticks << 4 << kNoHardware << noHardware << none << true;
        QTest::newRow("unplugged between two ticks")     << "sim" << QStringList{"QZT_SIM_UNPLUG_AFTER=2"} << Action::Ticks << 4 << kNoHardware << noHardware << none << true;
        QTest::newRow("unplugged mid-run")               << "sim" << QStringList{"QZT_SIM_UNPLUG_AFTER=6"} << Action::Ticks << 4 << kNoHardware << noHardware << none << true;
        QTest::newRow("unplugged at GetInformation")     << "sim" << QStringList{"QZT_SIM_UNPLUG_AFTER=1"} << Action::GetInformation << 4 << kNoHardware << noHardware << none << true;
        QTest::newRow("unplugged at SesUserInformation") << "sim" << QStringList{"QZT_SIM_UNPLUG_AFTER=1"} << Action::SesUserInformation << 4 << kNoHardware << noHardware << none << true;
        QTest::newRow("descriptor without a NUL")        << "sim" << QStringList{"QZT_SIM_DESCRIPTOR=nonul", "QZT_SIM_CHANNELS=16"} << Action::Ticks << 16 << none << 0 << none << true;
        // The device is set to 8 channels but 4 are expected, so the fallback for an unreadable
        // descriptor cannot be mistaken for a correct reading. The next row does the same with 2.
        QTest::newRow("descriptor of invalid bytes")     << "sim" << QStringList{"QZT_SIM_DESCRIPTOR=badbytes", "QZT_SIM_CHANNELS=8"} << Action::Ticks << 4 << none << 0 << QString::fromUtf8("图中按 4 个通道显示") << true;
        QTest::newRow("descriptor under 10 characters")  << "sim" << QStringList{"QZT_SIM_DESCRIPTOR=short", "QZT_SIM_CHANNELS=2"} << Action::Ticks << 4 << none << 0 << QString::fromUtf8("没有第 10 个字符，不是 2、4、8 或 6），图中按 4 个通道显示") << true;
        QTest::newRow("QZT_DataIn fails")                << "sim" << QStringList{"QZT_SIM_DATAIN=error"} << Action::Ticks << 4 << none << 0 << QString::fromUtf8("没有收到数据（QZT_DataIn 返回 -6）") << false;
        QTest::newRow("QZT_DataIn delivers half")        << "sim" << QStringList{"QZT_SIM_DATAIN=short"} << Action::Ticks << 4 << none << 0 << incomplete << true;
        QTest::newRow("QZT_DataIn delivers extremes")    << "sim" << QStringList{"QZT_SIM_DATAIN=extremes", "QZT_SIM_CHANNELS=16"} << Action::Ticks << 16 << none << 0 << extremes << true;
        QTest::newRow("QZT_DataIn near its time-out")    << "sim" << QStringList{"QZT_SIM_DATAIN=slow"} << Action::Ticks << 4 << none << 0 << QString::fromUtf8("设备跟不上信号") << true;
        QTest::newRow("QZT_DataIn writes nothing")       << "sim" << QStringList{"QZT_SIM_DATAIN=nothing"} << Action::Ticks << 4 << none << 0 << QString::fromUtf8("没有收到数据（QZT_DataIn 返回 0）") << false;
        QTest::newRow("texts fill every byte, ticks")    << "sim" << QStringList{"QZT_SIM_TEXT=fill"} << Action::Ticks << 4 << none << 0 << none << true;
        // A box text with exit status 0 means that the program shows its one box and goes on,
        // unlike the rows that end through theirs.
        QTest::newRow("texts fill every byte, info")     << "sim" << QStringList{"QZT_SIM_TEXT=fill"} << Action::GetInformation << 4 << "X" << 0 << none << true;
        QTest::newRow("texts fill every byte, user")     << "sim" << QStringList{"QZT_SIM_TEXT=fill"} << Action::SesUserInformation << 4 << "Thie is a VB test." << 0 << none << true;
        QTest::newRow("library lacks QZT_DataIn")        << "without-QZT_DataIn" << QStringList{} << Action::Ticks << 8 << "QZT_DataIn" << missing << none << true;
        // Only functions the program does not call are left out here, so neither ticks nor buttons
        // may end it. The 8 channels are what the test libraries lead to, against the simulated
        // device's 4 in most rows.
        QTest::newRow("library lacks the uncalled ones") << "without-uncalled" << QStringList{} << Action::Ticks << 8 << none << 0 << none << true;
        QTest::newRow("lacks the uncalled ones, info")   << "without-uncalled" << QStringList{} << Action::GetInformation << 8 << "Logging driver" << 0 << none << true;
        QTest::newRow("lacks the uncalled ones, user")   << "without-uncalled" << QStringList{} << Action::SesUserInformation << 8 << "Thie is a VB test." << 0 << none << true;
        QTest::newRow("no library anywhere")             << "none" << QStringList{} << Action::StartUp << 4 << driverFile << missing << none << true;
        // clang-format on
    }

    void eachFaultEitherGoesOnOrEndsThroughItsBox() {
        QFETCH(QString, library);
        QFETCH(QStringList, settings);
        QFETCH(Action, action);
        QFETCH(int, channels);
        QFETCH(QString, boxSays);
        QFETCH(int, exitStatus);
        QFETCH(QString, notice);
        QFETCH(bool, blocks);

        // The simulated device reads its settings at every open, so all of them must be in place
        // before load(). This one comes before the row's own settings, which could therefore
        // override it.
        qputenv("QZT_SIM_REALTIME", "0");
        for (const QString& setting : settings) {
            // "QZT_SIM_CHANNELS=16" becomes the name and "16". A value that itself held an equals
            // sign would be cut at it.
            const QStringList parts = setting.split('=');
            qputenv(parts[0].toUtf8().constData(), parts[1].toUtf8());
        }
        QTemporaryDir empty;
        // Any name other than "sim" and "none" is a folder of the test drivers, such as
        // without-QZT_DataIn. For "none" the new temporary folder holds no library at all.
        const std::filesystem::path folder =
            library == "sim"    ? std::filesystem::path(XSCALE_SIM_DIR)
            : library == "none" ? std::filesystem::path(empty.path().toStdString())
                                : std::filesystem::path(XSCALE_TEST_DRIVERS_DIR) / library.toStdString();
        // Locals are destroyed in reverse order, so the window goes before the boxes, the counter
        // and the binding it was built on. Keep it declared last.
        driver::DriverLibrary binding(folder);
        fakes::BlockCountingDriver counting(binding);
        AnsweringBoxes boxes;
        ui::XScale window(counting, boxes, driver::AnsiCodePage("ASCII"));

        window.load();
        // An absent device or library ends the program within load(). There is then no channel
        // count to compare and nothing to click, and the checks of the ending below take over.
        if (!window.hasEnded()) {
            QCOMPARE(window.state().ChannelCount, channels);
            switch (action) {
            case Action::StartUp:
                break;
            // Nothing is triggered here: the wait runs the event loop, in which Timer1 ticks by
            // itself. Rows whose reads fail wait for three blocks too, so the counter has to count
            // calls and not delivered data.
            case Action::Ticks:
                // Three ticks, or the end that the row expects; a slow QZT_DataIn takes nearly its 5 s
                // time-out each.
                QTRY_VERIFY_WITH_TIMEOUT(exitStatus != 0 ? window.hasEnded() : counting.blocks >= 3, 20000);
                break;
            case Action::GetInformation:
            case Action::SesUserInformation:
                // Without this a tick could reach the device before the button does, and the fault
                // or the box would be the tick's. click() runs the button's handler before it
                // returns, so no wait is needed.
                window.Timer1->stop();
                (action == Action::GetInformation ? window.GetInformation : window.SesUserInformation)
                    ->click();
                break;
            }
        }

        if (exitStatus != 0) {
            QVERIFY(window.hasEnded());
            QCOMPARE(window.exitStatus(), exitStatus);
            // Exactly one box: the program must neither end silently nor report the same fault
            // again from a later tick.
            QCOMPARE(boxes.shown.size(), 1);
            QVERIFY2(boxes.shown[0].contains(boxSays), qPrintable(boxes.shown[0]));
            return;
        }
        QVERIFY2(!window.hasEnded(), qPrintable(boxes.shown.join('\n')));
        // Checked apart because every string contains the empty one: contains() would pass
        // whatever boxes had come up. The notice below is split for the same reason.
        if (boxSays.isEmpty()) {
            QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.shown.join('\n')));
        } else {
            QCOMPARE(boxes.shown.size(), 1);
            QVERIFY(boxes.shown[0].contains(boxSays));
        }
        if (action != Action::Ticks) {
            return;
        }
        // No further tick may change the notice, the picture or the boxes' values while they are
        // compared.
        window.Timer1->stop();
        const QString shownNotice = window.Picture1->notice();
        if (notice.isEmpty()) {
            QVERIFY2(shownNotice.isEmpty(), qPrintable(shownNotice));
        } else {
            QVERIFY2(shownNotice.contains(notice), qPrintable(shownNotice));
        }
        const QImage& picture = window.Picture1->backBuffer();
        // True only when every pixel of the column has the plot's background colour, so one pixel
        // of a trace is enough to make it false. x counts the image's own pixels.
        const auto columnIsEmpty = [&picture](int x) {
            for (int y = 0; y < picture.height(); ++y) {
                if (picture.pixel(x, y) != ui::PlotSurface::kBackground) {
                    return false;
                }
            }
            return true;
        };
        if (!blocks) {
            // Nothing arrived, so nothing is shown as if it had: no line, no mean.
            for (int x = 0; x < picture.width(); x += 7) {
                // Looks at columns 0, 7, 14 and so on, which a trace running across the plot could
                // not avoid.
                QVERIFY2(columnIsEmpty(x), qPrintable(QString::number(x)));
            }
            for (int c = 0; c < channels; ++c) {
                // The whole text is compared, its line end included, so a mean of zero shown in
                // place of missing data would fail.
                QCOMPARE(window.Value(c)->toPlainText(), QString::fromUtf8("Valtage(单位V)\n"));
            }
            return;
        }
        // Every channel box shows a finite mean.
        const QRegularExpression mean(QStringLiteral("^-?[0-9]+\\.[0-9]{5}V$"));
        // The pattern is anchored at both ends: "-0.64511V" passes, while "nan", "inf", an
        // exponent or a different number of decimals does not.
        for (int c = 0; c < channels; ++c) {
            QVERIFY2(mean.match(window.Value(c)->toPlainText()).hasMatch(),
                     qPrintable(window.Value(c)->toPlainText()));
        }
        // Half a block is drawn as half, never padded out.
        if (notice == incompleteBlock()) {
            // The trace must begin at the left edge and stop before the right one, which tells a
            // half block from one that was stretched or filled up with zeros.
            QVERIFY(!columnIsEmpty(0));
            QVERIFY(columnIsEmpty(picture.width() - 1));
        }
    }

    // A library that lacks a function: the box names it and the program ends, but first the device it
    // opened is stopped, if started, and closed with the functions the library has. A row for each
    // function the program calls, from the driver's list; one without its entry in missingFunctions(),
    // or an entry for a function the list does not say the program calls, fails and names it.
    void aMissingFunctionLeavesNoDeviceOpen_data() {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("mismatch"); // empty when the list and missingFunctions() agree
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("lastCalls"); // the library's log when the box is up, at its end
        const QList<MissingFunction> entries = missingFunctions();
        // Gives entries.end() for a function without an entry; the loop below has to test for that
        // before it reads the result.
        const auto entryOf = [&entries](const QString& function) {
            return std::find_if(entries.begin(), entries.end(),
                                [&](const MissingFunction& entry) { return entry.function == function; });
        };
        for (const char* name : kCalledFunctions) {
            const QString function = QString::fromLatin1(name);
            const auto entry = entryOf(function);
            if (entry == entries.end()) {
                // A gap becomes a row of its own instead of stopping here, so it fails under the
                // function's name and the other rows still run.
                QTest::newRow(name) << function
                                    << function + " is in QZT_DRIVER_CALLED_FUNCTIONS but has no entry in "
                                                  "missingFunctions(): say which action reaches it and the "
                                                  "calls before the program stops"
                                    << Action::StartUp << QStringList{};
            } else {
                QTest::newRow(name) << function << QString() << entry->action << entry->lastCalls;
            }
        }
        // The opposite direction: entries left over after a function has gone from the driver's
        // list. The comparison with a QString is by text, not by pointer.
        for (const MissingFunction& entry : entries) {
            if (std::find(std::begin(kCalledFunctions), std::end(kCalledFunctions), entry.function) ==
                std::end(kCalledFunctions)) {
                QTest::newRow(qPrintable(entry.function))
                    << entry.function
                    << entry.function + " has an entry in missingFunctions() but is not in "
                                        "QZT_DRIVER_CALLED_FUNCTIONS"
                    << entry.action << entry.lastCalls;
            }
        }
    }
    void aMissingFunctionLeavesNoDeviceOpen() {
        QFETCH(QString, function);
        QFETCH(QString, mismatch);
        QFETCH(Action, action);
        QFETCH(QStringList, lastCalls);
        // Comes before any library is touched, since a mismatched row may have no library folder
        // or no meaningful calls. QFAIL leaves the function.
        if (!mismatch.isEmpty()) {
            QFAIL(qPrintable(mismatch));
        }
        QTemporaryDir scratch;
        const QString log = scratch.filePath(QStringLiteral("calls.log"));
        // Set before the binding is made, so that the path is there whenever the library comes to
        // be loaded and writes its first call.
        qputenv("XSCALE_TEST_DRIVER_LOG", log.toUtf8());
        driver::DriverLibrary binding(std::filesystem::path(XSCALE_TEST_DRIVERS_DIR) /
                                      ("without-" + function.toStdString()));
        AnsweringBoxes boxes;
        QStringList logWhenShown;
        // Reads the log while the box is still up, which proves that the device was closed before
        // the user is told and not after. A log that cannot be opened counts as no calls, which
        // suits the row without QZT_OpenDevice.
        boxes.whileShown = [&] {
            QFile file(log);
            logWhenShown = file.open(QIODevice::ReadOnly)
                               ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                               : QStringList{};
        };
        ui::XScale window(binding, boxes, driver::AnsiCodePage("ASCII"));
        window.load();
        if (action == Action::Ticks) {
            // The timer's ticks reach the missing function, so the end has to be waited for. In
            // the other actions it has come by the time load() or click() returns.
            QTRY_VERIFY_WITH_TIMEOUT(window.hasEnded(), 20000);
        } else if (action != Action::StartUp) {
            window.Timer1->stop();
            (action == Action::GetInformation ? window.GetInformation : window.SesUserInformation)->click();
        }
        // cleanup() removes only the simulated device's settings, and this variable is not among
        // them.
        qunsetenv("XSCALE_TEST_DRIVER_LOG");
        QVERIFY(window.hasEnded());
        QCOMPARE(window.exitStatus(), ui::XScale::kDriverMissingStatus);
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY2(boxes.shown[0].contains(function), qPrintable(boxes.shown[0]));
        // Must come before the comparison, which would otherwise start at a negative position.
        // With 8 calls logged and 5 expected, the next line compares those from index 3 on.
        QVERIFY2(logWhenShown.size() >= lastCalls.size(), qPrintable(logWhenShown.join(' ')));
        // For QZT_Stop the six last calls are open, configure, time-out, start, read and close:
        // the close must still be made although the stop could not be.
        QCOMPARE(logWhenShown.mid(logWhenShown.size() - lastCalls.size()), lastCalls);
    }
};

// Widgets need a QApplication before the first of them is made; the macro's main creates it and
// then runs the slots above.
XSCALE_WINDOW_TEST_MAIN(FaultTableTest)
#include "FaultTableTest.moc"
