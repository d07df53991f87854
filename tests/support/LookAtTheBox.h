#pragma once
// The program's real message box, looked at while it is up, as a test on the offscreen platform can.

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

#include <functional>

namespace xscale::fakes {

// What the box showed and did, taken while it was up.
struct SeenBox {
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

// Runs `open`, which shows one box, and runs `whileUp` on the box once it is up; `whileUp` answers it.
inline void whileTheBoxIsUp(const std::function<void()>& open, const std::function<void(QDialog*)>& whileUp) {
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            look.stop();
            whileUp(box);
        }
    });
    look.start();
    open();
}

// Runs `open`, which shows one box, and looks at the box while it is up: its place, its text, what
// Ctrl+C copies and whether the text's end comes into view when scrolled down; then answers it with
// Enter, as a person would. Checks are made by the caller once the box is gone, so that a failing
// one cannot leave the test waiting on it.
inline SeenBox lookAtTheBox(const std::function<void()>& open) {
    SeenBox seen;
    whileTheBoxIsUp(open, [&](QDialog* box) {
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
    return seen;
}

} // namespace xscale::fakes
