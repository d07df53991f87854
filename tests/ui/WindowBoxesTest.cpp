// The boxes the window shows and what follows them: no device, a library that will not load or lacks a
// function, a text the window refuses.

#include "WindowTests.h"
#include "LookAtTheBox.h"
#include "WindowTestMain.h"
#include "display/ChannelColours.h"
#include "ui/MessageBoxes.h"

#include <QLineEdit>

using namespace xscale;
using namespace xscale::window_tests;

// Drives the whole window through its failure paths and checks the text of the box, whether the
// program ends and with which status, and what the driver was asked to do meanwhile. Scripted
// drivers feed open results or a load failure into start-up, ticks and button clicks, while the
// window's boxes record their texts and can run a hook while shown. Two tests go through the real
// driver binding instead, one of them with a real message box as well. Failures of the device or
// library must end the program; a refused text must leave it running unchanged.
class WindowBoxesTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot after every test function and every data row, failed ones included. A
    // variable set with qputenv lasts as long as the process, so without this step a later test
    // would inherit it.
    void cleanup() {
        unsetTestSettings();
    }

    // The open fails inside load() itself, so everything is checked straight after it with no
    // event loop in between. The exact call list also proves that nothing further is asked of a
    // device that never opened.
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

    // The three open results serve start-up, the first tick and the second tick in turn, so the
    // device vanishes only after one complete read.
    void anUnpluggedDeviceShowsTheMessageOnceWithNoTickBehindItAndEnds() {
        RecordingDriver driver;
        driver.openResults = {7, 7, -1};
        Window w(driver);
        std::size_t callsWhenShown = 0;
        // qWait runs the event loop while the box is up, so a timer left running would tick here
        // and add driver calls. A second box could also appear on top of the first.
        w.boxes.whileShown = [&] {
            callsWhenShown = driver.calls.size();
            QTest::qWait(100); // ten timer intervals
            QCOMPARE(driver.calls.size(), callsWhenShown);
        };
        w.window.load();
        QTRY_VERIFY(w.window.hasEnded());
        QCOMPARE(w.boxes.shown, QStringList{kNoHardware});
        QCOMPARE(driver.calls.back(), std::string("QZT_OpenDevice(0)"));
        // Start-up makes 3 calls, the one good tick 7, and the tick that finds the device gone
        // only its failed open: 11 in all.
        QCOMPARE(driver.calls.size(), std::size_t{3 + 7 + 1});
        QCOMPARE(w.window.exitStatus(), ui::XScale::kNoHardwareStatus);
        // The event loop runs on after the end, so a timer still alive would show up as a twelfth
        // call.
        QTest::qWait(50);
        QCOMPARE(driver.calls.size(), std::size_t{11});
    }

    // load() does not return until the modal box is answered, so it runs inside lookAtTheBox,
    // which reports what was on the screen. The variable is set before the library object exists,
    // so that the open already finds it.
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
        // The column types must match the QFETCH types exactly, hence the ul suffix on the codes.
        // In these rows libraryBits is 0 unless the width is the trouble, and an empty foundAt
        // means that no file was found.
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
        // This row takes no folder argument because the advice is to change the program, not the
        // library. As in the row above, the system's own English text must not reach the box.
        QTest::newRow("32-bit library")
            << 193ul << QByteArray("Bad EXE format for QZT Driver _STD.dll.") << 32 << QString()
            << QStringList()
            << QString::fromUtf8(
                   "驱动程序库“QZT Driver _STD.dll”是 32 位的，而这个 XScale 是 64 位的，无法加载它。\n"
                   "请使用 32 位的 XScale。");
        const QString found = QStringLiteral("C:\\XScale\\QZT Driver _STD.dll");
        // The %1 stays open here and is filled per row, either with the names of the missing
        // libraries or with a general phrase.
        const QString lacking = QString::fromUtf8(
            "已找到驱动程序库“QZT Driver _STD.dll”（C:\\XScale\\QZT Driver _STD.dll），但%1无法加载。\n"
            "已查找驱动程序库所在的文件夹、程序所在的文件夹和系统库文件夹。\n"
            "请安装设备厂家提供的驱动程序或运行库，或把所需的库放在驱动程序库旁边。\n"
            "找不到指定的模块。（错误 126）");
        QTest::newRow("imports missing")
            << 126ul << QByteArray("找不到指定的模块。") << 0 << found
            << QStringList{QStringLiteral("libusb0.dll"), QStringLiteral("MSVCR120.dll")}
            << lacking.arg(QString::fromUtf8("它所需的库“libusb0.dll”、“MSVCR120.dll”"));
        // With no import named but the file found, the text must still say that something the
        // library needs is missing, not that the library itself is.
        QTest::newRow("an import's import missing")
            << 126ul << QByteArray("找不到指定的模块。") << 0 << found << QStringList()
            << lacking.arg(QString::fromUtf8("它所需的某个库"));
        // The same code 126 as in the two rows above: only the empty foundAt turns the message
        // into one about the library not being found.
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
        // Throws from the first call start-up makes, as a binding that cannot load its library
        // would. load() has to catch the exception and turn it into a box.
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
        // The whole text is compared, not parts of it, so any change of wording, line break or
        // order of names fails here.
        QCOMPARE(w.boxes.shown, QStringList{expected});
        QVERIFY(w.window.hasEnded());
        QCOMPARE(w.window.exitStatus(), ui::XScale::kDriverMissingStatus);
    }

    // Start-up does not call QZT_DataIn, so load() succeeds and the window is still alive after
    // it. The first tick makes the call, and only then do the box and the end follow.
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

    void aRefusedTextShowsWhyAndChangesNothing_data() {
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("timeSpan");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("said");
        const QStringList notANumber = {QString::fromUtf8("不是数字")};
        // Texts such as nan and inf, which many number parsers accept, must be answered as not
        // being numbers, and a comma is no decimal point.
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
        // The longest time span depends on the channel count: 4.996 is 0.5 s over the 4.496
        // allowed with 2 channels, and 5 is over the 4.498 allowed with 4.
        QTest::newRow("time span beyond the time-out, 2 channels")
            << 2 << true << "4.996" << says({"超时", "0.5 秒", "最长为 4.496 秒"});
        QTest::newRow("time span beyond the time-out, 4 channels")
            << 4 << true << "5" << says({"超时", "0.5 秒", "最长为 4.498 秒"});
        // 4 s would pass the 4.498 limit of 4 channels, but with 8 the buffers are the tighter
        // bound and the box must name them as the reason.
        QTest::newRow("time span beyond the buffers, 8 channels")
            << 8 << true << "4" << says({"缓冲区", "最长为 3.905 秒"});
        const QStringList bounds = says({"0.000001 到 1000000"});
        QTest::newRow("range 0") << 4 << false << "0" << bounds;
        QTest::newRow("range below 0") << 4 << false << "-2" << bounds;
        QTest::newRow("range below the smallest") << 4 << false << "1e-7" << bounds;
        QTest::newRow("range beyond the largest") << 4 << false << "1e308" << bounds;
        // 1e999 overflows a double, yet it is written as a number, so it gets the answer about the
        // bounds and not the one for nan or inf.
        QTest::newRow("range not finite") << 4 << false << "1e999" << bounds;
    }

    void aRefusedTextShowsWhyAndChangesNothing() {
        QFETCH(int, channels);
        QFETCH(bool, timeSpan);
        QFETCH(QString, typed);
        QFETCH(QStringList, said);
        RecordingDriver driver;
        // The channel count is read from the tenth character: 4 channels give QZT-DAQ-04.
        driver.descriptor = QString::asprintf("QZT-DAQ-%02d", channels).toStdString();
        Window w(driver);
        w.window.load();
        // A reference to the live state, so the comparisons after the click see its current
        // values; the values from before are copied out below.
        const acquisition::AcquisitionState& state = w.window.state();
        const int32_t sampleCount = state.SampleCount;
        const double yRange = state.YRange;
        const display::PlotCoordinates coordinates = w.window.Picture1->state().view().whole();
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
        QCOMPARE(w.window.Picture1->state().view().whole(), coordinates);
        // The next tick reads the same block as before and draws it: every channel at 0 V.
        const auto readBefore = w.window.plot().block().readAt;
        // No event loop runs between the box closing and this line, so the recording restarts on a
        // tick's boundary and index 4 is the fifth call of a whole tick.
        driver.calls.clear();
        QTRY_VERIFY(driver.calls.size() >= 7);
        // With 4 channels the read asks for 256 + 4 * 1024 = 4352 samples; a changed sample count
        // would show here. The 7 is the handle from the open.
        QCOMPARE(driver.calls.at(4), "QZT_DataIn(samples, " + std::to_string(256 + channels * 1024) + ", 7)");
        QTRY_VERIFY(w.window.plot().block().readAt != readBefore);
        const QImage& image = w.window.Picture1->backBuffer();
        // At 0 V all traces lie on the middle line, and the last channel's colour is the one left
        // on top.
        QCOMPARE(image.pixel(image.width() / 2, image.height() / 2), display::kStandardColours[channels - 1]);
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
        // The limit is 32 UTF-16 units: 30 + 2 fits exactly and gets no ellipsis.
        QTest::newRow("32 units, whole") << a30 + QStringLiteral("bc") << a30 + QStringLiteral("bc");
        QTest::newRow("emoji across the cut") << a31 + emoji << a31 + ellipsis;
        QTest::newRow("emoji before the cut") << a30 + emoji + QStringLiteral("b") << a30 + emoji + ellipsis;
        // The flag takes 4 units, so a cut at 32 would fall between its two indicators. That is
        // still valid UTF-16 but shows half a flag, so the whole flag goes.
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
        // Ticks play no part here, and a stopped timer keeps them from interfering with the boxes.
        w.window.Timer1->stop();
        for (QLineEdit* input : {w.window.TimeLength, w.window.YScale}) {
            w.boxes.shown.clear();
            input->setText(typed);
            (input == w.window.TimeLength ? w.window.SetTimeLength : w.window.SetYScale)->click();
            QCOMPARE(w.boxes.shown.size(), 1);
            const QString& box = w.boxes.shown[0];
            QVERIFY(QStringView(box).isValidUtf16());
            // The quotation marks on both sides pin the quote's exact ends; without them a longer
            // quote would also match.
            QVERIFY2(box.contains(QString::fromUtf8("“") + quoted + QString::fromUtf8("”")), qPrintable(box));
        }
    }

    // The timer is stopped before the click so that the command, not a tick, consumes the -1.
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
};

XSCALE_WINDOW_TEST_MAIN(WindowBoxesTest)
#include "WindowBoxesTest.moc"
