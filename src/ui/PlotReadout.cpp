#include "ui/PlotReadout.h"

#include "display/ChannelAverages.h"
#include "display/ColumnReadout.h"
#include "ui/PlotSurface.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace xscale::ui {

namespace {

// Logical pixels: the panel's padding, its distance from the pointer, and the swatches, as large as the
// channel boxes' colour keys.
constexpr int kPadding = 4;
constexpr int kGap = 16;
constexpr int kSwatchFrame = 13;
constexpr int kSwatchFill = 9;
constexpr int kSwatchSpace = 4;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString volts(double value) {
    return QString::fromStdString(display::formatVolts(value));
}

QString timeLine(const display::ColumnReading& reading) {
    const QString seconds = QString::fromStdString(display::formatSeconds(reading.seconds, reading.decimals));
    const display::SampleSpan samples = reading.samples;
    switch (reading.holds) {
    case display::ColumnHolds::OneSample:
        return text("时间 %1 s，采样 %2").arg(seconds).arg(samples.first);
    case display::ColumnHolds::Samples:
        return text("时间 %1 s，采样 %2 … %3").arg(seconds).arg(samples.first).arg(samples.end - 1);
    case display::ColumnHolds::BetweenSamples:
        return text("时间 %1 s，采样 %2 与 %3 之间").arg(seconds).arg(samples.first).arg(samples.end - 1);
    case display::ColumnHolds::NoLine:
        break;
    }
    return text("时间 %1 s，无采样").arg(seconds);
}

QString channelLine(const display::ColumnReading& reading, int channel) {
    const QString name = text("通道 %1：").arg(channel);
    if (reading.holds == display::ColumnHolds::NoLine) {
        return name + text("—");
    }
    const auto c = static_cast<std::size_t>(channel);
    const QString lowest = volts(reading.lowest[c]);
    const QString highest = volts(reading.highest[c]);
    return lowest == highest ? name + lowest : name + lowest + text(" … ") + highest;
}

} // namespace

void PlotReadout::read(const display::PlotCoordinates& coordinates, int width,
                       const display::ChannelBlock& block, const acquisition::Colour* colours, int column) {
    const display::ColumnReading reading = display::readColumn(coordinates, width, block, column);
    const int channels = std::min(block.channelCount, acquisition::kMaxChannels);
    column_ = column;
    lines_.clear();
    lines_.append(timeLine(reading));
    for (int c = 0; c < channels; ++c) {
        lines_.append(channelLine(reading, c));
        colours_[static_cast<std::size_t>(c)] = colours[c];
    }
}

void PlotReadout::paintCursor(QPainter& painter, const QImage& picture) const {
    if (column_ >= 0 && column_ < picture.width()) {
        QImage cursor = picture.copy(column_, 0, 1, picture.height());
        for (int y = 0; y < cursor.height(); ++y) {
            auto* pixel = reinterpret_cast<QRgb*>(cursor.scanLine(y));
            *pixel = *pixel == PlotSurface::kBackground ? kCursor : *pixel;
        }
        cursor.setDevicePixelRatio(picture.devicePixelRatio());
        painter.drawImage(QPointF(column_ / picture.devicePixelRatio(), 0.0), cursor);
    }
}

QRect PlotReadout::paintPanel(QPainter& painter, QSize plot, QPoint pointer, int reserved) const {
    const QFontMetrics metrics = painter.fontMetrics();
    const int lineHeight = std::max(metrics.height(), kSwatchFrame + 2);
    int textWidth = 0;
    for (const QString& line : lines_) {
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    }
    const int textLeft = kPadding + kSwatchFrame + kSwatchSpace;
    const QSize size(textLeft + textWidth + kPadding,
                     2 * kPadding + static_cast<int>(lines_.size()) * lineHeight);
    const display::PanelPlace place = display::placePanel(
        plot.width(), plot.height(), pointer.x(), pointer.y(), size.width(), size.height(), kGap, reserved);
    const QRect panel(QPoint(place.left, place.top), size);
    // Filled, not stroked, so that the frame keeps inside the panel at any pixel ratio.
    painter.fillRect(panel, QColor(0x40, 0x40, 0x40));
    painter.fillRect(panel.adjusted(1, 1, -1, -1), Qt::white);
    for (int i = 0; i < lines_.size(); ++i) {
        const QRect line(panel.left() + textLeft, panel.top() + kPadding + i * lineHeight, textWidth,
                         lineHeight);
        if (i > 0) {
            // The channel's colour framed by the plot's background, as its box's key shows it.
            const QPoint centre(panel.left() + kPadding + kSwatchFrame / 2, line.center().y());
            const auto square = [&centre](int side) {
                return QRect(centre - QPoint(side / 2, side / 2), QSize(side, side));
            };
            painter.fillRect(square(kSwatchFrame), QColor::fromRgb(PlotSurface::kBackground));
            painter.fillRect(square(kSwatchFill), QColor::fromRgb(colours_[static_cast<std::size_t>(i - 1)]));
        }
        painter.setPen(Qt::black);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, lines_[i]);
    }
    return panel;
}

} // namespace xscale::ui
