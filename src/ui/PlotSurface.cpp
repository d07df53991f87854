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
    setAccessibleDescription(QString::fromUtf8("各通道的波形，每个通道一种颜色。横轴：每通道采样 %1 到 %2；"
                                               "纵轴：上 %3 V，下 %4 V。")
                                 .arg(coordinates.left)
                                 .arg(coordinates.right)
                                 .arg(coordinates.top)
                                 .arg(coordinates.bottom));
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
}

} // namespace xscale::ui
