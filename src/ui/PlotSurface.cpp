#include "ui/PlotSurface.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace xscale::ui {

namespace {

QAccessibleInterface* plotAccessibility(const QString& className, QObject* object) {
    if (className == QLatin1String("xscale::ui::PlotSurface") && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Chart);
    }
    return nullptr;
}

} // namespace

void installPlotAccessibility() {
    QAccessible::installFactory(plotAccessibility);
}

PlotSurface::PlotSurface(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QString::fromUtf8("波形图"));
    setCoordinates(coordinates_);
}

void PlotSurface::setCoordinates(const display::PlotCoordinates& coordinates) {
    coordinates_ = coordinates;
    describe();
}

void PlotSurface::setNotice(const QString& text) {
    if (text == notice_) {
        return;
    }
    notice_ = text;
    describe();
    update();
}

void PlotSurface::describe() {
    QString description = QString::fromUtf8("各通道的波形，每个通道一种颜色。横轴：每通道采样 %1 到 %2；"
                                            "纵轴：上 %3 V，下 %4 V。")
                              .arg(coordinates_.left)
                              .arg(coordinates_.right)
                              .arg(coordinates_.top)
                              .arg(coordinates_.bottom);
    if (!notice_.isEmpty()) {
        description += QLatin1Char('\n') + notice_;
    }
    setAccessibleDescription(description);
}

void PlotSurface::setPersistentDrawing(bool on) {
    persistent_ = on;
    update();
}

display::PixelView PlotSurface::pixels() {
    const qreal ratio = devicePixelRatioF();
    const QSize deviceSize = (QSizeF(size()) * ratio).toSize();
    if (image_.size() != deviceSize || image_.devicePixelRatio() != ratio) {
        image_ = QImage(deviceSize, QImage::Format_RGB32);
        image_.setDevicePixelRatio(ratio);
        image_.fill(kBackground);
    }
    return display::PixelView{reinterpret_cast<uint32_t*>(image_.bits()), image_.width(), image_.height(),
                              image_.bytesPerLine() / 4};
}

void PlotSurface::clear() {
    pixels();
    image_.fill(kBackground);
    update();
}

void PlotSurface::drawLine(double x0, double y0, double x1, double y1, acquisition::Colour colour) {
    drawSegment(pixels(), coordinates_, x0, y0, x1, y1, colour);
    update();
}

void PlotSurface::drawWaveforms(const display::ChannelBlock& block, const acquisition::Colour* colours) {
    renderer_.render(pixels(), coordinates_, block, colours);
    update();
}

void PlotSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (persistent_ && !image_.isNull()) {
        painter.drawImage(QPoint(0, 0), image_);
    } else {
        painter.fillRect(rect(), QColor::fromRgb(kBackground));
    }
    if (!notice_.isEmpty()) {
        paintNotice(painter);
    }
}

// A pale panel across the top, its text dark: it reads on any of the channels' colours beneath it.
void PlotSurface::paintNotice(QPainter& painter) {
    constexpr int kMargin = 4;
    constexpr int kPadding = 4;
    const QRect room = rect().adjusted(kMargin + kPadding, kMargin + kPadding, -kMargin - kPadding, 0);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    const QRect text = painter.fontMetrics().boundingRect(room, flags, notice_);
    const QRect panel(QPoint(kMargin, kMargin), QPoint(width() - 1 - kMargin, text.bottom() + kPadding));
    painter.setPen(QColor(0x60, 0x40, 0x00));
    painter.setBrush(QColor(0xff, 0xf4, 0xc0));
    painter.drawRect(panel);
    painter.setPen(Qt::black);
    painter.drawText(room, flags, notice_);
}

} // namespace xscale::ui
