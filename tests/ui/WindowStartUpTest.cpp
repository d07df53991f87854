// The window as it opens and starts up, on a recording stand-in for the driver and on real libraries of
// the driver's name; its commands; and what closing it ends.

#include "WindowTests.h"
#include "ForwardingDriver.h"
#include "TestValues.h"
#include "WindowTestMain.h"
#include "display/ChannelColours.h"
#include "ui/ScreenPlacement.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace xscale;
using namespace xscale::window_tests;

// Drives the main window from construction to closing, and compares what it shows and which driver
// calls it makes with expected values. A test that needs a window builds its own driver and
// window, calls load() to probe the device and start the timer, then acts at once or lets the
// event loop run ticks. Ticks run only while events are processed, so code between load() and the
// first wait sees no block read. A full tick makes seven driver calls, with the read at index 4
// and the stop and close last, and several tests count on that order. The two tests on the
// simulated device are compiled only when XSCALE_SIM_DIR is defined.
class WindowStartUpTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, including one that ended
    // early at a failed check, so the clean-up does not depend on a test reaching its last line.
    void cleanup() {
        unsetTestSettings();
    }

    // Checks the window as constructed, before load() and before it is shown, so the values here
    // are the starting ones: load() later changes the timer's interval to 10 ms, starts it and
    // turns persistent drawing on.
    void hasEveryControlInPlaceWithItsText() {
        RecordingDriver driver;
        Window w(driver);
        ui::XScale& x = w.window;
        QCOMPARE(x.windowTitle(), QStringLiteral("Form1"));
        QCOMPARE(x.size(), QSize(961, 386));
        // Equal minimum and maximum sizes are what keep the window from being resized.
        QCOMPARE(x.minimumSize(), x.maximumSize());
        for (int i = 0; i < 16; ++i) {
            // Two columns of eight boxes, filled downwards: box 9 is in the second column, second
            // row, at x = 112 and y = 8 + 32 * 1 = 40.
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
            // Text is compared only for buttons and line edits. The plot matches neither cast, so
            // only its geometry is checked and its empty text entry is not used.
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

    // Focus can be asked about only once the window is active, as QApplication::focusWidget() is
    // null while no window of the program has the focus. Being exposed would not be enough here.
    void opensWithThePlotFocusedAndTabsInTheGivenOrder() {
        RecordingDriver driver;
        Window w(driver);
        ui::XScale& x = w.window;
        x.show();
        QVERIFY(QTest::qWaitForWindowActive(&x));
        QCOMPARE(QApplication::focusWidget(), x.Picture1);
        tabsInTheGivenOrder(x);
    }

    // Centring the window and focusing the plot belong to the first showing alone. The test moves
    // the window and focuses another control, so that a repeat of either step on the second
    // showing would be seen.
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
        // The second window takes the activation, so the focus in x has to be restored and not
        // merely left where it was.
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
        for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
            expected << QSize(size, size);
        }
        QList<QSize> sizes = icon.availableSizes();
        // QIcon promises no order for its sizes, so they are sorted by width before the comparison
        // with the ascending list.
        std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
        QCOMPARE(sizes, expected);
        for (const QSize& size : expected) {
            const QString packaged = QStringLiteral(XSCALE_PACKAGING_DIR "/xscale-%1.png").arg(size.width());
            // QImage's equality also compares the pixel format, so both sides are converted to one
            // format. Premultiplying also makes the colour under fully transparent pixels
            // irrelevant. The ratio 1.0 asks for exactly size pixels, whatever the screen's
            // scaling.
            QCOMPARE(icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     QImage(packaged).convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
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
            // The name carries the channel's index from 0, the same index that Value(i) takes.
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
        // The description needs the view that load() sets: 1024 samples a channel and 5 V at the
        // top. The timer is stopped before any event is processed, so no block has been read when
        // the texts are queried.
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
        // The whole list is compared, so a call too many fails as well as one missing. It holds
        // just the probe, because no event has been processed since load() and the running timer
        // has not ticked yet.
        QCOMPARE(driver.calls,
                 (std::vector<std::string>{"QZT_OpenDevice(0)", "QZT_GetDeviceDescriptor(text, 64, 7)",
                                           "QZT_CloseDevice(7)"}));
        QCOMPARE(w.window.state().ChannelCount, 2);
        QCOMPARE(w.window.Timer1->interval(), 10);
        QVERIFY(w.window.Timer1->isActive());
        QVERIFY(w.window.Picture1->persistentDrawing());
        QCOMPARE(w.window.Picture1->state().view().whole(), (display::PlotCoordinates{0, 5, 1024, -5}));
        QVERIFY(!w.window.hasEnded());
    }

    void startUpThroughALibraryOfTheDriversNameBesideTheProgram() {
        QTemporaryDir scratch;
        const std::string log = (scratch.path() + "/calls.log").toStdString();
        // The log's path is put in the environment before the library object exists, so the
        // setting is in place whenever the library is loaded.
        qputenv("XSCALE_TEST_DRIVER_LOG", QByteArray::fromStdString(log));
        driver::DriverLibrary library(std::filesystem::path(XSCALE_TEST_DRIVERS_DIR) / "logging");
        AnsweringBoxes boxes;
        ui::XScale window(library, boxes, driver::AnsiCodePage("ASCII"));
        window.load();
        // Stopped before events are processed, so that the log holds the three calls of the probe
        // and none of a tick. The handle 5 and the 8 channels are this library's answers, unlike
        // the recording driver's handle 7.
        window.Timer1->stop();
        QCOMPARE(fileText(log), std::string("QZT_OpenDevice(0)\nQZT_GetDeviceDescriptor(text, 64, 5)\n"
                                            "QZT_CloseDevice(5)\n"));
        QCOMPARE(window.state().ChannelCount, 8);
    }

    void aTypedTimeSpanSetsTheNextBlock_data() {
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("entries");
        // 0.1 s is 3200 samples a channel: 3200 * 4 = 12800 entries here and 3200 * 16 = 51200 in
        // the next row. The 256 entries read in addition are the same for every channel count.
        QTest::newRow("4 channels, 0.1 s") << QByteArray("QZT-DAQ-04") << "0.1" << 256 + 12800;
        QTest::newRow("16 channels, 0.1 s") << QByteArray("QZT-DAQ-16") << "0.1" << 256 + 51200;
        // A span of zero is accepted, and still reads 128 entries beyond the 256.
        QTest::newRow("4 channels, 0 s") << QByteArray("QZT-DAQ-04") << "0" << 256 + 128;
        // The longest spans the boxes give: the time-out's limit with 2 channels, the buffers' with 16.
        QTest::newRow("2 channels, longest") << QByteArray("QZT-DAQ-02") << " 4.496 " << 256 + 287744;
        // At 32000 samples a second and channel, 1.9525 s * 32000 * 16 is 999680 entries, and with
        // the 256 it is 999936, which is 1000001 - 65. Another 128 entries would make 1000064 and
        // go past 1000001.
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
        // The view takes the new width at the click, before any block of that length has arrived:
        // 4 channels at 0.1 s give 12800 / 4 = 3200.
        QCOMPARE(w.window.Picture1->state().view().whole(),
                 (display::PlotCoordinates{0, 5, double(state.SampleCount) / state.ChannelCount, -5}));
        // No tick can have run since load(), as click() works synchronously. The calls recorded
        // from here on therefore start with the first tick's own, and index 4 is its read. Waiting
        // for seven calls lets that tick finish.
        driver.calls.clear();
        QTRY_VERIFY(driver.calls.size() >= 7);
        QCOMPARE(driver.calls.at(4), "QZT_DataIn(samples, " + std::to_string(entries) + ", 7)");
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
            // The third read is chosen so that the window is closed in the middle of a run, after
            // two ticks that ended normally.
            if (++reads == 3) {
                // As a click on the window's close button during the read: handled once the tick returns.
                callsAtClose = driver.calls.size();
                // The queued connection matters: a direct call would close the window inside the
                // read, whereas the queued one is handled by the event loop after the tick has
                // returned.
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
        // The count was taken inside the read, when the read itself was already recorded. What
        // follows must be the stop and close of that same tick; a further tick would add an open.
        const std::vector<std::string> afterClose(
            driver.calls.begin() + static_cast<std::ptrdiff_t>(callsAtClose), driver.calls.end());
        QCOMPARE(afterClose, (std::vector<std::string>{"QZT_Stop(7)", "QZT_CloseDevice(7)"}));
    }

    // What the person did after closing, queued behind the read under way, never runs: no command, no
    // box, no device call, no text typed.
    void inputQueuedBehindACloseDoesNothing_data() {
        // The controls are given by object name, since a data row is made before any window
        // exists. An empty typedInto means that nothing is typed and only the button is clicked.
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
        // A name that matches no button gives null, and the check below then fails the row instead
        // of letting the posted clicks go nowhere.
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
            // Posted events of equal priority are delivered in the order posted, so the close is
            // handled first and the keys and the click find the window already closed.
            QMetaObject::invokeMethod(&x, &QWidget::close, Qt::QueuedConnection);
            // The rows without an input also have an empty text, so this loop does not run and the
            // null input is not used.
            for (const QChar key : typed) {
                // The events are made with new because postEvent() takes ownership and deletes
                // them after delivery; events on the stack would be gone by then.
                QCoreApplication::postEvent(input, new QKeyEvent(QEvent::KeyPress, key.unicode(), Qt::NoModifier, key));
                QCoreApplication::postEvent(input, new QKeyEvent(QEvent::KeyRelease, key.unicode(), Qt::NoModifier, key));
            }
            const QPointF middle = QRectF(button->rect()).center();
            const QPointF global = button->mapToGlobal(middle);
            // A button is clicked by a press and a release inside it, so both are posted at its
            // middle. The held buttons include the left one at the press and none at the release,
            // as with real mouse events.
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
        // Taken after load(), which sets the state for the channels found, and before the first
        // tick. Any command that still ran after the close would show as a difference from these.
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

    void theRangeKeepsPositiveVoltagesUpwards() {
        RecordingDriver driver;
        // Channel 0 at +2 V.
        driver.fillSamples =
            constantsPerChannel(4, {fakes::rawFromVolts(2.0), 0, 0, 0});
        Window w(driver);
        w.window.load();
        w.window.SetYScale->click(); // "5", unchanged: the picture stays as it was
        QCOMPARE(w.window.Picture1->state().view().whole(), (display::PlotCoordinates{0, 5, 1024, -5}));
        w.window.YScale->setText(QStringLiteral("2.5"));
        w.window.SetYScale->click();
        // The typed number is half the range: 2.5 gives a view from 2.5 V at the top down to -2.5
        // V, and the width of 1024 stays.
        QCOMPARE(w.window.Picture1->state().view().whole(), (display::PlotCoordinates{0, 2.5, 1024, -2.5}));
        w.window.TimeLength->setText(QStringLiteral("0.1"));
        w.window.SetTimeLength->click();
        // Setting the time keeps the range set before it: only the width changes, from 1024 to
        // 3200.
        QCOMPARE(w.window.Picture1->state().view().whole(), (display::PlotCoordinates{0, 2.5, 3200, -2.5}));
        driver.calls.clear();
        // The condition is tested between events, so a tick seen here has returned and its block
        // is in the picture. The timer is then stopped so that the image stays the same while it
        // is read.
        QTRY_VERIFY(driver.calls.size() >= 7);
        w.window.Timer1->stop();
        const QImage& image = w.window.Picture1->backBuffer();
        // Scans the middle column downwards and stops at the first pixel in channel 0's colour;
        // row stays -1 when there is none. The other channels are at 0 V, so their lines lie
        // around the middle.
        int row = -1;
        for (int y = 0; y < image.height() && row < 0; ++y) {
            row = image.pixel(image.width() / 2, y) == display::kStandardColours[0] ? y : -1;
        }
        QVERIFY(row >= 0);
        // 2 V is 0.5 V below the top of a 5 V span, a tenth of the height: in an image of 369
        // rows, floor(36.9) is row 36. An upside-down picture would have the line in the lower
        // half.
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
            // Six timer intervals pass with events processed while the box is up. The calls copied
            // afterwards show that no tick ran in that time and that the device was still open.
            QTest::qWait(60);
            callsWhileShown = driver.calls;
        };
        driver.calls.clear();
        w.window.GetInformation->click();
        // The device's CR LF line ends reach the box as plain line feeds.
        QCOMPARE(w.boxes.shown, QStringList{QStringLiteral("Model: QZT-DAQ-04\nSerial: 17")});
        QCOMPARE(callsWhileShown,
                 (std::vector<std::string>{"QZT_OpenDevice(0)", "QZT_GetDeviceInformation(text, 2048, 7)"}));
        // The close comes only after the box has been answered, as it is missing from the calls
        // copied while the box was shown.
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
        // The driver is handed the full 500 characters it is told of: 18 of text and 482 spaces.
        // The box shows the text without that padding.
        QCOMPARE(driver.textsHandedIn.back().bytes, "Thie is a VB test." + std::string(482, ' '));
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
        // A frame exactly as large as the area counts as fitting, and stays at its corner.
        QTest::newRow("the screen's size") << screen << screen << QPoint(0, 0);
        // The axes are handled apart: 1442 is wider than 1280, so x goes from the centred (1280 -
        // 1442) / 2 = -81 to 0, while y fits and stays at 90.
        QTest::newRow("wider (1442 x 579 at 150 %)") << QRect(-81, 90, 1442, 579) << screen << QPoint(0, 90);
        QTest::newRow("taller") << QRect(340, -70, 600, 900) << screen << QPoint(340, 0);
        QTest::newRow("larger both ways") << QRect(-241, -70, 1762, 900) << screen << QPoint(0, 0);
        // Off one edge, each side.
        QTest::newRow("off the right") << QRect(1000, 100, 400, 300) << screen << QPoint(880, 100);
        // Moved up just until the lower edge fits: 760 - 300 = 460, with x unchanged.
        QTest::newRow("off the bottom") << QRect(100, 600, 400, 300) << screen << QPoint(100, 460);
        QTest::newRow("off the top left") << QRect(-50, -20, 400, 300) << screen << QPoint(0, 0);
        // A second screen to the right, its task bar at the top.
        const QRect second(1280, 40, 1024, 728);
        QTest::newRow("second screen, smaller") << QRect(1580, 200, 400, 300) << second << QPoint(1580, 200);
        // The start is the area's own corner and not the origin. Centring gives 1280 + (1024 -
        // 1442) / 2 = 1071 and 40 + (728 - 900) / 2 = -46, both before the area's start, so the
        // result is (1280, 40).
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
        // Compares doubled distances to stay in whole numbers, and allows 1 for a spare pixel that
        // cannot be split. A length of 961 in 1280 may start at 159 or 160, which give -1 and 1.
        const auto placed = [](int start, int length, int areaStart, int areaLength) {
            return length > areaLength ? start == areaStart
                                       : std::abs(2 * (start - areaStart) + length - areaLength) <= 1;
        };
        QVERIFY2(placed(frame.left(), frame.width(), available.left(), available.width()), qPrintable(seen));
        QVERIFY2(placed(frame.top(), frame.height(), available.top(), available.height()), qPrintable(seen));
        QVERIFY2(available.contains(x.Value(0)->mapToGlobal(QPoint(0, 0))), qPrintable(seen));
    }

#ifdef XSCALE_SIM_DIR
    // The simulated device paces its samples to real time and gives up a read at the 5 s time-out.
    void aSpanBeyondTheTimeOutIsRefusedAndTheLongestGivenArrivesInTime() {
        qputenv("QZT_SIM_CHANNELS", "2");
        driver::DriverLibrary library{std::filesystem::path(XSCALE_SIM_DIR)};
        fakes::BlockCountingDriver counting(library);
        AnsweringBoxes boxes;
        ui::XScale window(counting, boxes, driver::AnsiCodePage("ASCII"));
        window.load();
        // One block at the starting span comes first, so that the refusal below happens during a
        // working run.
        QTRY_VERIFY(counting.blocks >= 1);
        window.TimeLength->setText(QStringLiteral("6"));
        window.SetTimeLength->click();
        QCOMPARE(boxes.shown.size(), 1);
        const QRegularExpressionMatch longest =
            QRegularExpression(QString::fromUtf8("最长为 ([0-9.]+) 秒")).match(boxes.shown[0]);
        QVERIFY2(longest.hasMatch(), qPrintable(boxes.shown[0]));
        QCOMPARE(longest.captured(1), QStringLiteral("4.496"));
        // Waiting for a block beyond this count makes sure that the size checked next was asked
        // for after the refusal. It is still 1024 samples for each of 2 channels, plus 256.
        const int blocksBefore = counting.blocks;
        QTRY_VERIFY(counting.blocks > blocksBefore);
        QCOMPARE(counting.lastCount, 256 + 2048);
        QCOMPARE(counting.lastResult, 0);

        // Types back the very number the box gave, so the test fails if that number is rounded up
        // to a span that is itself refused. The box count stays at 1 when it is accepted.
        window.TimeLength->setText(longest.captured(1));
        window.SetTimeLength->click();
        QCOMPARE(boxes.shown.size(), 1);
        // The block takes about 4.5 s to arrive, too close to the 5 s that QTRY_VERIFY waits by
        // default, hence the longer limit.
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
        // Forwards every call to the real library, and notes the names of the open, stop and close
        // calls made once the close has been asked for. sinceClose serves as both flag and clock:
        // it is invalid until the first longest read begins.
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
                // The length picks out the longest block, as shorter ones may be read before it.
                // The validity check keeps a second such read from restarting the clock and asking
                // for another close.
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
        // The window needs the driver to be constructed, so the driver gets its pointer to the
        // window only afterwards. It must be set before the longest read, which uses it.
        closing.window = &window;
        QApplication::setQuitOnLastWindowClosed(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.load();
        window.TimeLength->setText(QStringLiteral("4.496"));
        window.SetTimeLength->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 15000);
        // Read before the extra wait, so that those 100 ms do not count towards the limit below.
        const qint64 closedAfter = closing.sinceClose.elapsed();
        QTest::qWait(100);
        QApplication::setQuitOnLastWindowClosed(true);
        // A tick started after the close would have put its QZT_OpenDevice in this list.
        QCOMPARE(closing.afterClose, (QStringList{"QZT_Stop", "QZT_CloseDevice"}));
        // The block takes 4.5 s from its start; a tick after it would take as long again.
        QVERIFY2(closedAfter < 6000, qPrintable(QString::number(closedAfter)));
    }
#endif
};

// The class has Q_OBJECT in a source file and not in a header, so the moc output included after
// this line has to be compiled here, where the class is visible.
XSCALE_WINDOW_TEST_MAIN(WindowStartUpTest)
#include "WindowStartUpTest.moc"
