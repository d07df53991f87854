// What the program does with each fault a device or its driver library may show, through the real
// binding: either it goes on, or it ends through the box that says why. AddressSanitizer watches every
// row for reads and writes outside the buffers.

#include "AnsweringBoxes.h"
#include "ForwardingDriver.h"
#include "SimEnvironment.h"
#include "WindowTestMain.h"
#include "driver/DriverLibrary.h"
#include "ui/MessageBoxes.h"
#include "ui/XScaleWindow.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <filesystem>

using namespace xscale;
using fakes::AnsweringBoxes;

namespace {

const QString kNoHardware = QString::fromUtf8("未检测到硬件，请检查设备连接！");

enum class Action { StartUp, Ticks, GetInformation, SesUserInformation };

} // namespace

Q_DECLARE_METATYPE(Action)

class FaultTableTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { fakes::unsetSimSettings(); }

    void eachFaultEitherGoesOnOrEndsThroughItsBox_data() {
        QTest::addColumn<QString>("library"); // folder of the driver library: "sim", a test driver, or "none"
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<Action>("action");
        QTest::addColumn<int>("channels");    // after start-up
        QTest::addColumn<QString>("boxSays"); // empty: the program goes on with no box
        QTest::addColumn<int>("exitStatus");

        const int noHardware = ui::XScale::kNoHardwareStatus;
        const int missing = ui::XScale::kDriverMissingStatus;
        const QString none;
        // clang-format off
        QTest::newRow("device absent at start-up")       << "sim" << QStringList{"QZT_SIM_ABSENT=1"} << Action::StartUp << 4 << kNoHardware << noHardware;
        QTest::newRow("unplugged before the first tick") << "sim" << QStringList{"QZT_SIM_UNPLUG_AFTER=1"} << Action::Ticks << 4 << kNoHardware << noHardware;
        QTest::newRow("unplugged between two ticks")     << "sim" << QStringList{"QZT_SIM_UNPLUG_AFTER=2"} << Action::Ticks << 4 << kNoHardware << noHardware;
        QTest::newRow("unplugged mid-run")               << "sim" << QStringList{"QZT_SIM_UNPLUG_AFTER=6"} << Action::Ticks << 4 << kNoHardware << noHardware;
        QTest::newRow("unplugged at GetInformation")     << "sim" << QStringList{"QZT_SIM_UNPLUG_AFTER=1"} << Action::GetInformation << 4 << kNoHardware << noHardware;
        QTest::newRow("unplugged at SesUserInformation") << "sim" << QStringList{"QZT_SIM_UNPLUG_AFTER=1"} << Action::SesUserInformation << 4 << kNoHardware << noHardware;
        QTest::newRow("descriptor without a NUL")        << "sim" << QStringList{"QZT_SIM_DESCRIPTOR=nonul", "QZT_SIM_CHANNELS=16"} << Action::Ticks << 16 << none << 0;
        QTest::newRow("descriptor of invalid bytes")     << "sim" << QStringList{"QZT_SIM_DESCRIPTOR=badbytes", "QZT_SIM_CHANNELS=8"} << Action::Ticks << 4 << none << 0;
        QTest::newRow("descriptor under 10 characters")  << "sim" << QStringList{"QZT_SIM_DESCRIPTOR=short", "QZT_SIM_CHANNELS=2"} << Action::Ticks << 4 << none << 0;
        QTest::newRow("QZT_DataIn fails")                << "sim" << QStringList{"QZT_SIM_DATAIN=error"} << Action::Ticks << 4 << none << 0;
        QTest::newRow("QZT_DataIn delivers half")        << "sim" << QStringList{"QZT_SIM_DATAIN=short"} << Action::Ticks << 4 << none << 0;
        QTest::newRow("QZT_DataIn delivers extremes")    << "sim" << QStringList{"QZT_SIM_DATAIN=extremes", "QZT_SIM_CHANNELS=16"} << Action::Ticks << 16 << none << 0;
        QTest::newRow("QZT_DataIn near its time-out")    << "sim" << QStringList{"QZT_SIM_DATAIN=slow"} << Action::Ticks << 4 << none << 0;
        QTest::newRow("texts fill every byte, ticks")    << "sim" << QStringList{"QZT_SIM_TEXT=fill"} << Action::Ticks << 4 << none << 0;
        QTest::newRow("texts fill every byte, info")     << "sim" << QStringList{"QZT_SIM_TEXT=fill"} << Action::GetInformation << 4 << "X" << 0;
        QTest::newRow("texts fill every byte, user")     << "sim" << QStringList{"QZT_SIM_TEXT=fill"} << Action::SesUserInformation << 4 << "Thie is a VB test." << 0;
        QTest::newRow("library lacks QZT_DataIn")        << "without-data-in" << QStringList{} << Action::Ticks << 8 << "QZT_DataIn" << missing;
        QTest::newRow("library lacks the uncalled two")  << "without-uncalled" << QStringList{} << Action::Ticks << 8 << none << 0;
        QTest::newRow("no library anywhere")             << "none" << QStringList{} << Action::StartUp << 4 << "QZT Driver _STD" << missing;
        // clang-format on
    }

    void eachFaultEitherGoesOnOrEndsThroughItsBox() {
        QFETCH(QString, library);
        QFETCH(QStringList, settings);
        QFETCH(Action, action);
        QFETCH(int, channels);
        QFETCH(QString, boxSays);
        QFETCH(int, exitStatus);

        setenv("QZT_SIM_REALTIME", "0", 1);
        for (const QString& setting : settings) {
            const QStringList parts = setting.split('=');
            setenv(parts[0].toUtf8().constData(), parts[1].toUtf8().constData(), 1);
        }
        QTemporaryDir empty;
        const std::filesystem::path folder =
            library == "sim"    ? std::filesystem::path(XSCALE_SIM_DIR)
            : library == "none" ? std::filesystem::path(empty.path().toStdString())
                                : std::filesystem::path(XSCALE_TEST_DRIVERS_DIR) / library.toStdString();
        driver::DriverLibrary binding(folder);
        fakes::BlockCountingDriver counting(binding);
        AnsweringBoxes boxes;
        ui::XScale window(counting, boxes, driver::AnsiCodePage("ASCII"));

        window.load();
        if (!window.hasEnded()) {
            QCOMPARE(window.state().ChannelCount, channels);
            switch (action) {
            case Action::StartUp:
                break;
            case Action::Ticks:
                // Three ticks, or the end that the row expects; a slow QZT_DataIn takes nearly its 5 s
                // time-out each.
                QTRY_VERIFY_WITH_TIMEOUT(exitStatus != 0 ? window.hasEnded() : counting.blocks >= 3, 20000);
                break;
            case Action::GetInformation:
            case Action::SesUserInformation:
                window.Timer1->stop();
                (action == Action::GetInformation ? window.GetInformation : window.SesUserInformation)
                    ->click();
                break;
            }
        }

        if (exitStatus != 0) {
            QVERIFY(window.hasEnded());
            QCOMPARE(window.exitStatus(), exitStatus);
            QCOMPARE(boxes.shown.size(), 1);
            QVERIFY2(boxes.shown[0].contains(boxSays), qPrintable(boxes.shown[0]));
            return;
        }
        QVERIFY2(!window.hasEnded(), qPrintable(boxes.shown.join('\n')));
        if (boxSays.isEmpty()) {
            QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.shown.join('\n')));
        } else {
            QCOMPARE(boxes.shown.size(), 1);
            QVERIFY(boxes.shown[0].contains(boxSays));
        }
        if (action == Action::Ticks) {
            // Every channel box shows a finite mean.
            const QRegularExpression mean(QStringLiteral("^-?[0-9]+\\.[0-9]{5}V$"));
            for (int c = 0; c < channels; ++c) {
                QVERIFY2(mean.match(window.Value(c)->toPlainText()).hasMatch(),
                         qPrintable(window.Value(c)->toPlainText()));
            }
        }
    }
};

XSCALE_WINDOW_TEST_MAIN(FaultTableTest)
#include "FaultTableTest.moc"
