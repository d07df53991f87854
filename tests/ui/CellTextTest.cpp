// Text drawn a character at a time, over the lines drawn before, against the same lines drawn afresh.

#include "ui/CellText.h"
#include "WindowTestMain.h"

#include <QApplication>
#include <QtTest>

using namespace xscale;

class CellTextTest : public QObject {
    Q_OBJECT

private slots:
    // Lines drawn over the ones before, each change copying only its own characters, end as the same
    // picture as the last lines drawn on a white image: longer and shorter lines, characters that move,
    // and ones of other widths.
    void cellTextOverEarlierLinesIsTheSamePictureAsDrawnAfresh() {
        const QList<QStringList> turns = {
            {QString::fromUtf8("时间 0.01305 s，采样 417 … 418"), QString::fromUtf8("通道 0：0.64500V")},
            {QString::fromUtf8("时间 0.01306 s，采样 418"),
             QString::fromUtf8("通道 0：-0.64511V … 1.29000V")},
            {QString::fromUtf8("时间 0.1 s，无采样"), QString::fromUtf8("通道 0：—"), QStringLiteral("W.i")},
            {QString::fromUtf8("时间 0.01306 s，采样 1 与 2 之间"), QString::fromUtf8("通道 0：1.11111V"),
             QStringLiteral("i.W")},
        };
        for (const qreal ratio : {1.0, 2.0}) {
            const auto blank = [ratio] {
                QImage image(QSize(400, 80) * ratio, QImage::Format_RGB32);
                image.setDevicePixelRatio(ratio);
                image.fill(Qt::white);
                return image;
            };
            ui::CellText overwritten;
            overwritten.setFont(QApplication::font(), ratio, 15);
            QImage over = blank();
            for (const QStringList& lines : turns) {
                overwritten.draw(over, QPoint(3, 2), lines);
            }
            ui::CellText fresh;
            fresh.setFont(QApplication::font(), ratio, 15);
            QImage once = blank();
            fresh.draw(once, QPoint(3, 2), turns.back());
            QCOMPARE(over, once);
            QVERIFY(once != blank());
        }
    }
};

// In the window tests' application, so that the font is the one the readout is drawn in.
XSCALE_WINDOW_TEST_MAIN(CellTextTest)
#include "CellTextTest.moc"
