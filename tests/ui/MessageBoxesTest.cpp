// The program's real message box, on the offscreen platform's screen (800 x 800, or 400 x 400 at 200 %):
// whatever the text, the box and its OK button lie on the screen, and the text is there whole and
// unchanged, to read and to copy.

#include "ui/MessageBoxes.h"
#include "LookAtTheBox.h"
#include "SimEnvironment.h"
#include "WindowTestMain.h"
#include "driver/DriverLibrary.h"
#include "ui/XScaleWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextBlock>
#include <QtTest>

#include <cstdlib>
#include <filesystem>

using namespace xscale;

namespace {

QString copiedBox(const QString& text) {
    const QString rule = QStringLiteral("---------------------------\n");
    return rule + QStringLiteral("XScale\n") + rule + text + QStringLiteral("\n") + rule +
           QStringLiteral("OK   \n") + rule;
}

void checkTheBoxFits(const fakes::SeenBox& seen, const QString& text) {
    QVERIFY(seen.shown);
    QCOMPARE(seen.caption, QStringLiteral("XScale"));
    QVERIFY2(seen.screen.contains(seen.box), qPrintable(QStringLiteral("box %1,%2 %3x%4")
                                                            .arg(seen.box.x())
                                                            .arg(seen.box.y())
                                                            .arg(seen.box.width())
                                                            .arg(seen.box.height())));
    QVERIFY(!seen.ok.isEmpty());
    QVERIFY(seen.screen.contains(seen.ok));
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.copied, copiedBox(text));
    QVERIFY(seen.endInView);
}

} // namespace

class MessageBoxesTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { fakes::unsetSimSettings(qunsetenv); }

    // Texts as long as the driver's information text, each as a driver might fill it.
    void anyTextFitsTheScreenWholeAndCopiesOut_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mayScroll");
        QTest::newRow("short") << QString::fromUtf8("未检测到硬件，请检查设备连接！") << false;
        QString shortLines = QStringLiteral("ab\n").repeated(682) + QStringLiteral("ab");
        QTest::newRow("2048 characters of short lines") << shortLines << true;
        QTest::newRow("2048 line breaks")
            << QStringLiteral("\n").repeated(2047) + QStringLiteral("end") << true;
        QTest::newRow("one line of 2048 characters") << QString(2048, QLatin1Char('X')) << true;
        QTest::newRow("one line of 2048 Chinese characters") << QString(2048, QChar(0x6570)) << true;
    }
    void anyTextFitsTheScreenWholeAndCopiesOut() {
        QFETCH(QString, text);
        QFETCH(bool, mayScroll);
        ui::QtMessageBoxes boxes;
        const fakes::SeenBox seen = fakes::lookAtTheBox([&] { boxes.inform(nullptr, text); });
        checkTheBoxFits(seen, text);
        QVERIFY(mayScroll || !seen.scrolls);
    }

    // Up and Down, pressed on the box as a person presses them, scroll a long text a line at a time;
    // the box stays up.
    void upAndDownScrollALongTextALineAtATime() {
        const QString text = QStringLiteral("line\n").repeated(300) + QStringLiteral("end");
        ui::QtMessageBoxes boxes;
        int line = 0;
        QList<int> positions;
        bool stayedUp = false;
        fakes::whileTheBoxIsUp(
            [&] { boxes.inform(nullptr, text); },
            [&](QDialog* box) {
                auto* shown = box->findChild<QTextEdit*>();
                const QAbstractTextDocumentLayout* layout = shown->document()->documentLayout();
                line = qRound(layout->blockBoundingRect(shown->document()->findBlockByNumber(1)).top() -
                              layout->blockBoundingRect(shown->document()->firstBlock()).top());
                positions << shown->verticalScrollBar()->value();
                for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) {
                    QTest::keyClick(box->windowHandle(), key);
                    positions << shown->verticalScrollBar()->value();
                }
                stayedUp = box->isVisible();
                QTest::keyClick(box, Qt::Key_Return);
            });
        QVERIFY(line > 0);
        QCOMPARE(positions, (QList<int>{0, line, 2 * line, line}));
        QVERIFY(stayedUp);
    }

    // Over the window, from the simulated device through the real binding: an information text that
    // fills all 2048 characters, with no line break in its padding.
    void theInformationBoxFitsWithTheDevicesWholeText() {
        qputenv("QZT_SIM_TEXT", "fill");
        qputenv("QZT_SIM_REALTIME", "0");
        driver::DriverLibrary library{std::filesystem::path(XSCALE_SIM_DIR)};
        ui::QtMessageBoxes boxes;
        ui::XScale window(library, boxes, driver::AnsiCodePage("ASCII"));
        window.load();
        window.Timer1->stop();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const fakes::SeenBox seen = fakes::lookAtTheBox([&] { window.GetInformation->click(); });
        QVERIFY(!window.hasEnded());
        // All 2048 characters, but for the line breaks that come as CR LF and are shown as one.
        QVERIFY2(seen.text.size() > 2000, qPrintable(seen.text));
        QVERIFY(seen.text.endsWith(QString(64, QLatin1Char('X'))));
        checkTheBoxFits(seen, seen.text);
    }
};

XSCALE_WINDOW_TEST_MAIN(MessageBoxesTest)
#include "MessageBoxesTest.moc"
