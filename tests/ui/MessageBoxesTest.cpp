// The program's real message box, on the offscreen platform's screen (800 x 800, or 400 x 400 at 200 %):
// whatever the text, the box and its OK button lie on the screen, and the text is there whole and
// unchanged, to read and to copy.

#include "ui/MessageBoxes.h"
#include "SimEnvironment.h"
#include "WindowTestMain.h"
#include "driver/DriverLibrary.h"
#include "ui/XScaleWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace xscale;

namespace {

// What the box showed and did, taken while it was up.
struct Seen {
    bool shown = false;
    QString caption;
    QString text;
    QString copied;
    QRect box;
    QRect ok;
    QRect screen;
    bool scrolls = false;
    bool endInView = false;
};

// Runs `open`, which shows one box, and looks at the box while it is up: its place, its text, what
// Ctrl+C copies and whether the text's end comes into view when scrolled down; then answers it with
// Enter, as a person would. Checks are made by the caller once the box is gone, so that a failing
// one cannot leave the test waiting on it.
Seen lookAtTheBox(const std::function<void()>& open) {
    Seen seen;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        look.stop();
        seen.shown = true;
        seen.caption = box->windowTitle();
        seen.box = box->frameGeometry();
        seen.screen = box->screen()->availableGeometry();
        if (auto* buttons = box->findChild<QDialogButtonBox*>()) {
            if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
                ok && buttons->buttons().size() == 1) {
                seen.ok = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
            }
        }
        if (auto* shown = box->findChild<QTextEdit*>()) {
            seen.text = shown->toPlainText();
            QScrollBar* scroll = shown->verticalScrollBar();
            seen.scrolls = scroll->maximum() > 0;
            // A long text is laid out bit by bit once the box is up, and till then the scroll bar's
            // range is an estimate: End is pressed until the text's end is in view.
            QTextCursor end(shown->document());
            end.movePosition(QTextCursor::End);
            QElapsedTimer waited;
            waited.start();
            while (!seen.endInView && waited.elapsed() < 5000) {
                QTest::keyClick(box, Qt::Key_End);
                const int endsAt = shown->cursorRect(end).center().y();
                seen.endInView = endsAt >= 0 && endsAt < shown->viewport()->height();
                QTest::qWait(seen.endInView ? 0 : 20);
            }
        }
        QApplication::clipboard()->clear();
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        seen.copied = QApplication::clipboard()->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    look.start();
    open();
    return seen;
}

QString copiedBox(const QString& text) {
    const QString rule = QStringLiteral("---------------------------\n");
    return rule + QStringLiteral("XScale\n") + rule + text + QStringLiteral("\n") + rule +
           QStringLiteral("OK   \n") + rule;
}

void checkTheBoxFits(const Seen& seen, const QString& text) {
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
    void cleanup() { fakes::unsetSimSettings(); }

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
        const Seen seen = lookAtTheBox([&] { boxes.inform(nullptr, text); });
        checkTheBoxFits(seen, text);
        QVERIFY(mayScroll || !seen.scrolls);
    }

    // Over the window, from the simulated device through the real binding: an information text that
    // fills all 2048 characters, with no line break in its padding.
    void theInformationBoxFitsWithTheDevicesWholeText() {
        setenv("QZT_SIM_TEXT", "fill", 1);
        setenv("QZT_SIM_REALTIME", "0", 1);
        driver::DriverLibrary library{std::filesystem::path(XSCALE_SIM_DIR)};
        ui::QtMessageBoxes boxes;
        ui::XScale window(library, boxes, driver::AnsiCodePage("ASCII"));
        window.load();
        window.Timer1->stop();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const Seen seen = lookAtTheBox([&] { window.GetInformation->click(); });
        QVERIFY(!window.hasEnded());
        // All 2048 characters, but for the line breaks that come as CR LF and are shown as one.
        QVERIFY2(seen.text.size() > 2000, qPrintable(seen.text));
        QVERIFY(seen.text.endsWith(QString(64, QLatin1Char('X'))));
        checkTheBoxFits(seen, seen.text);
    }
};

XSCALE_WINDOW_TEST_MAIN(MessageBoxesTest)
#include "MessageBoxesTest.moc"
