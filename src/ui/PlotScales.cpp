// The lanes' names and the grid's labels over the picture: each lane's name in its channel's colour at
// the lane's left edge; times along the bottom edge, under the lines they label; volts along the left
// edge, beside the names. A label goes only where it fits whole, within its lane and clear of every other
// label and mark, so that a low lane keeps its name while a line of text fits in it, and the labels of only
// those of its lines that leave room for them.

#include "ui/PlotSurface.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace xscale::ui {

namespace {

// Logical pixels: a label's padding left and right, its distance from the plot's edges, and the least
// room between two labels, which the grid's steps leave.
constexpr int kLabelPadding = 2;
constexpr int kLabelMargin = 4;
constexpr int kLabelGap = 8;
// The labels' text, pale on the plot's blue and no channel's colour; their boxes let the picture show
// through a little.
constexpr QRgb kLabelText = 0xfff0f8ff;
constexpr int kLabelBoxAlpha = 200;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString label(double value, int decimals, const char* unit) {
    return QString::fromStdString(display::gridLabel(value, decimals, unit));
}

// The logical rows a band of device rows covers, whole pixels inside it.
std::pair<int, int> logicalRows(const display::ChannelRows& rows, qreal ratio) {
    return {static_cast<int>(std::ceil(rows.first / ratio)),
            static_cast<int>(std::floor((rows.first + rows.count) / ratio)) - 1};
}

} // namespace

display::GridLabelSizes PlotSurface::gridLabelSizes() const {
    const qreal ratio = devicePixelRatioF();
    const QFontMetrics metrics = fontMetrics();
    return display::GridLabelSizes{kLabelGap * ratio, metrics.height() * ratio,
                                   [metrics, ratio](const std::string& label) {
                                       const QString shown = QString::fromStdString(label);
                                       return (metrics.horizontalAdvance(shown) + 2 * kLabelPadding) * ratio;
                                   }};
}

bool PlotSurface::clearOfOtherLabels(const QRect& at) const {
    for (const PlotLayer layer : {PlotLayer::Notices, PlotLayer::TriggerPosition, PlotLayer::TriggerLevel,
                                  PlotLayer::ViewLabel, PlotLayer::TriggerStatus}) {
        if (painted(layer).intersects(at)) {
            return false;
        }
    }
    return std::none_of(scaleLabels_.begin(), scaleLabels_.end(),
                        [&at](const ScaleLabel& other) { return other.at.intersects(at); });
}

// Centred under the column its line lights, left of what the bottom right corner holds.
QRect PlotSurface::layOutTimeLabels(const QFontMetrics& metrics, LayerRoom& room) {
    if (!plan_.grid || image_.isNull()) {
        return QRect();
    }
    const qreal ratio = devicePixelRatioF();
    const int top = room.free.bottom() + 1 - kLabelMargin - metrics.height();
    const int right = std::min(room.free.right(), room.bottomRightFrom - 1 - kLabelMargin);
    QRect laidOut;
    for (const double seconds : plan_.time.values) {
        const int column = display::gridColumn(plan_, image_.width(), seconds);
        if (column < 0) {
            continue;
        }
        const QString shown = label(seconds, plan_.time.step.decimals, "s");
        const int width = metrics.horizontalAdvance(shown) + 2 * kLabelPadding;
        const int left = static_cast<int>(std::lround((column + 0.5) / ratio - width / 2.0));
        const QRect at(left, top, width, metrics.height());
        if (at.left() >= room.free.left() && at.right() <= right && at.top() >= room.free.top() &&
            clearOfOtherLabels(at)) {
            scaleLabels_.push_back(ScaleLabel{PlotLayer::TimeLabels, at, shown, kLabelText});
            laidOut |= at;
        }
    }
    if (!laidOut.isEmpty()) {
        room.free.setBottom(laidOut.top() - 1);
    }
    return laidOut;
}

// At the top of each lane, beside the notices' mark and the trigger's level where they are in the way.
// The first of the scale's layers in the list: it lays all of them out anew.
QRect PlotSurface::layOutLaneNames(const QFontMetrics& metrics, LayerRoom& room) {
    scaleLabels_.clear();
    if (!plan_.lanes) {
        return QRect();
    }
    const qreal ratio = devicePixelRatioF();
    QRect laidOut;
    for (const display::PictureBand& lane : plan_.bands) {
        const auto [first, last] = logicalRows(lane.rows, ratio);
        const QString name = text("通道 %1").arg(lane.channel);
        QRect at(room.free.left() + kLabelMargin, first, metrics.horizontalAdvance(name) + 2 * kLabelPadding,
                 metrics.height());
        for (const PlotLayer layer : {PlotLayer::Notices, PlotLayer::TriggerLevel}) {
            if (painted(layer).intersects(at)) {
                at.moveLeft(painted(layer).right() + 1 + kLabelMargin);
            }
        }
        if (at.bottom() <= last && at.bottom() <= room.free.bottom() && at.right() < width() / 2 &&
            clearOfOtherLabels(at)) {
            const auto channel = static_cast<std::size_t>(lane.channel);
            scaleLabels_.push_back(
                ScaleLabel{PlotLayer::LaneNames, at, name, state_.block().colours[channel]});
            laidOut |= at;
        }
    }
    return laidOut;
}

// Centred on the row its line lights, within its band and beside the lanes' names, which take the widest
// name's room.
QRect PlotSurface::layOutVoltLabels(const QFontMetrics& metrics, LayerRoom& room) {
    if (!plan_.grid || image_.isNull()) {
        return QRect();
    }
    const qreal ratio = devicePixelRatioF();
    const int namesWidth =
        plan_.lanes ? metrics.horizontalAdvance(text("通道 15")) + 2 * kLabelPadding + kLabelMargin : 0;
    const int left = room.free.left() + kLabelMargin + namesWidth;
    QRect laidOut;
    for (const display::PictureBand& band : plan_.bands) {
        const auto [first, last] = logicalRows(band.rows, ratio);
        for (const double volts : band.volts.values) {
            const int row = display::gridRow(band, volts);
            if (row < 0) {
                continue;
            }
            const QString shown = label(volts, band.volts.step.decimals, "V");
            // Moved into the band where its line lies near an edge, still beside the line.
            const int highest = std::max(first, room.free.top());
            const int lowest = std::min(last, room.free.bottom()) + 1 - metrics.height();
            const int centred = static_cast<int>(std::lround((row + 0.5) / ratio - metrics.height() / 2.0));
            const QRect at(left, std::clamp(centred, highest, std::max(highest, lowest)),
                           metrics.horizontalAdvance(shown) + 2 * kLabelPadding, metrics.height());
            if (lowest >= highest && at.contains(at.left(), static_cast<int>((row + 0.5) / ratio)) &&
                clearOfOtherLabels(at)) {
                scaleLabels_.push_back(ScaleLabel{PlotLayer::VoltLabels, at, shown, kLabelText});
                laidOut |= at;
            }
        }
    }
    return laidOut;
}

void PlotSurface::paintTimeLabels(QPainter& painter, QRect) {
    paintScaleLabels(painter, PlotLayer::TimeLabels);
}

void PlotSurface::paintLaneNames(QPainter& painter, QRect) {
    paintScaleLabels(painter, PlotLayer::LaneNames);
}

void PlotSurface::paintVoltLabels(QPainter& painter, QRect) {
    paintScaleLabels(painter, PlotLayer::VoltLabels);
}

// A lane's name on the plot's background, so that its colour reads as its line does; the grid's labels
// on the background a little seen through.
void PlotSurface::paintScaleLabels(QPainter& painter, PlotLayer layer) const {
    QColor box = QColor::fromRgb(kBackground);
    if (layer != PlotLayer::LaneNames) {
        box.setAlpha(kLabelBoxAlpha);
    }
    for (const ScaleLabel& shown : scaleLabels_) {
        if (shown.layer == layer) {
            painter.fillRect(shown.at, box);
            painter.setPen(QColor::fromRgb(shown.colour));
            painter.drawText(shown.at, Qt::AlignCenter, shown.text);
        }
    }
}

} // namespace xscale::ui
