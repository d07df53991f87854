// The layers over the plot's picture, each painted over it and never into it: one list, laid out and
// painted in its order.

#include "ui/PlotSurface.h"

#include "ui/PlotNotices.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace xscale::ui {

namespace {

// Logical pixels between the plot's edge and a panel over it, and inside the panel.
constexpr int kPanelMargin = 4;
constexpr int kPanelPadding = 4;
constexpr int kNoticeFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
// Half the side of the trigger's marks on the plot's edges.
constexpr int kMarkHalf = 5;

// The source channel's colour, framed dark so that black and bright white both show on the plot.
QColor triggerColour(const display::PlotState& state) {
    const std::optional<display::Trigger>& trigger = state.trigger();
    const auto source = static_cast<std::size_t>(trigger ? trigger->source : 0);
    return QColor::fromRgb(display::kStandardColours[source]);
}

// The line wraps only between its figures, at " · ", and where the Chinese text allows, never between a
// number and its unit.
QString keptWhole(const QString& line) {
    QString kept = line;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const bool besideDot =
            (i > 0 && kept[i - 1] == QChar(0x00B7)) || (i + 1 < kept.size() && kept[i + 1] == QChar(0x00B7));
        if (kept[i] == QLatin1Char(' ') && !besideDot) {
            kept[i] = QChar(0x00A0);
        }
    }
    return kept;
}

void paintMark(QPainter& painter, std::initializer_list<QPointF> corners, const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    painter.setBrush(colour);
    painter.drawPolygon(std::data(corners), static_cast<int>(corners.size()));
    painter.restore();
}

} // namespace

// Where each layer sits, and so where a new one goes. The top edge holds the notices, and a trigger's
// position beside them; the left edge volt labels, lane names and a trigger's level; the bottom edge time
// labels, with the view label in its right corner and a trigger's status beside it, and the device's pace
// in its left corner (above them where the plot is too narrow for all three). The cursor's column
// lies under them all, and its readout panel over them all, below what the top edge holds. A new layer is
// one entry here, laid out and painted in this order.
std::span<const PlotSurface::Layer> PlotSurface::layers() {
    static constexpr Layer kLayers[] = {
        {PlotLayer::Cursor, false, &PlotSurface::layOutCursor, &PlotSurface::paintCursor},
        {PlotLayer::Notices, false, &PlotSurface::layOutNotices, &PlotSurface::paintNotices},
        {PlotLayer::TriggerPosition, false, &PlotSurface::layOutTriggerPosition,
         &PlotSurface::paintTriggerPosition},
        {PlotLayer::TriggerLevel, false, &PlotSurface::layOutTriggerLevel, &PlotSurface::paintTriggerLevel},
        {PlotLayer::ViewLabel, false, &PlotSurface::layOutViewLabel, &PlotSurface::paintViewLabel},
        {PlotLayer::TriggerStatus, false, &PlotSurface::layOutTriggerStatus, &PlotSurface::paintTriggerStatus},
        {PlotLayer::LaneNames, false, &PlotSurface::layOutLaneNames, &PlotSurface::paintLaneNames},
        {PlotLayer::TimeLabels, false, &PlotSurface::layOutTimeLabels, &PlotSurface::paintTimeLabels},
        {PlotLayer::VoltLabels, false, &PlotSurface::layOutVoltLabels, &PlotSurface::paintVoltLabels},
        {PlotLayer::Pace, false, &PlotSurface::layOutPace, &PlotSurface::paintPace},
        {PlotLayer::Readout, true, &PlotSurface::layOutReadout, &PlotSurface::paintReadout},
    };
    static_assert(std::size(kLayers) == kPlotLayers);
    return kLayers;
}

// The column the cursor reads, over the picture's background only.
QRect PlotSurface::layOutCursor(const QFontMetrics&, LayerRoom&) {
    if (!readoutShown()) {
        return QRect();
    }
    const qreal ratio = devicePixelRatioF();
    const double left = *state_.cursor() / ratio;
    return QRectF(QPointF(left, 0), QPointF(left + 1 / ratio, height())).toAlignedRect();
}

void PlotSurface::paintCursor(QPainter& painter, QRect) {
    readout_.paintCursor(painter, image_);
}

// The notices come unasked, so they cover no trace: only a mark in the top left corner, at most an
// eighth of the plot's width and one line tall, which opens to the full panel across the top while the
// pointer rests on the mark (and then on the panel), or once N has opened it, and closes again.
QRect PlotSurface::layOutNotices(const QFontMetrics& metrics, LayerRoom& room) {
    if (notice_.isEmpty()) {
        noticesOpen_ = false;
        return QRect();
    }
    const QRect mark(
        QPoint(kPanelMargin, kPanelMargin),
        QSize(std::min(width() / 8, metrics.horizontalAdvance(noticeMarkText()) + 2 * kPanelPadding),
              metrics.height() + kPanelPadding));
    const int inset = kPanelMargin + kPanelPadding;
    const QRect text = metrics.boundingRect(rect().adjusted(inset, inset, -inset, 0), kNoticeFlags, notice_);
    const QRect panel(QPoint(kPanelMargin, kPanelMargin),
                      QPoint(width() - 1 - kPanelMargin, text.bottom() + kPanelPadding));
    const bool pointed = pointer_ && (noticesOpen_ ? panel : mark).contains(pointer_->toPoint());
    noticesOpen_ = noticesOpenedByKey_ || pointed;
    const QRect at = noticesOpen_ ? panel : mark;
    room.free.setTop(at.bottom() + 1 + kPanelMargin);
    return at;
}

// A pale panel, its text dark: it reads on any of the channels' colours beneath it.
void PlotSurface::paintNotices(QPainter& painter, QRect at) {
    painter.setPen(QColor(0x60, 0x40, 0x00));
    painter.setBrush(QColor(0xff, 0xf4, 0xc0));
    painter.drawRect(at);
    painter.setPen(Qt::black);
    if (noticesOpen_) {
        const int inset = kPanelMargin + kPanelPadding;
        painter.drawText(rect().adjusted(inset, inset, -inset, 0), kNoticeFlags, notice_);
        return;
    }
    const QRect inside = at.adjusted(kPanelPadding, 0, -kPanelPadding, 0);
    painter.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(noticeMarkText(), Qt::ElideRight, inside.width()));
}

QString PlotSurface::noticeMarkText() const {
    return QString::fromUtf8("！%1 条提示").arg(notices_);
}

// In the bottom right corner.
QRect PlotSurface::layOutViewLabel(const QFontMetrics& metrics, LayerRoom& room) {
    return layOutBesideTheCorner(metrics, viewLabel(), room);
}

// The trigger instant's place in the view: a small mark on the top edge, in the source's colour.
QRect PlotSurface::layOutTriggerPosition(const QFontMetrics&, LayerRoom&) {
    const std::optional<display::Trigger>& trigger = state_.trigger();
    if (!trigger) {
        return QRect();
    }
    const int x = static_cast<int>(std::lround(trigger->position * (width() - 1)));
    return QRect(x - kMarkHalf, 0, 2 * kMarkHalf + 1, kMarkHalf + 1);
}

void PlotSurface::paintTriggerPosition(QPainter& painter, QRect at) {
    const QPointF tip(at.center().x() + 0.5, at.bottom() + 1);
    paintMark(painter, {QPointF(at.left(), at.top()), QPointF(at.right() + 1, at.top()), tip},
              triggerColour(state_));
}

// The level: a small mark on the left edge at its height, in the source's colour, dragged by the mouse.
QRect PlotSurface::layOutTriggerLevel(const QFontMetrics&, LayerRoom&) {
    const std::optional<double> y = triggerLevelY();
    if (!y) {
        return QRect();
    }
    const int row = static_cast<int>(std::floor(*y));
    return QRect(0, row - kMarkHalf, kMarkHalf + 1, 2 * kMarkHalf + 1);
}

void PlotSurface::paintTriggerLevel(QPainter& painter, QRect at) {
    const QPointF tip(at.right() + 1, at.center().y() + 0.5);
    paintMark(painter, {QPointF(at.left(), at.top()), QPointF(at.left(), at.bottom() + 1), tip},
              triggerColour(state_));
}

// With lanes, in the source's lane, and only while the level lies within it.
std::optional<double> PlotSurface::triggerLevelY() const {
    const std::optional<display::Trigger>& trigger = state_.trigger();
    const display::PlotCoordinates shown = state_.channelCoordinates(trigger ? trigger->source : -1);
    if (!trigger || shown.bottom == shown.top) {
        return std::nullopt;
    }
    const double along = (trigger->level - shown.top) / (shown.bottom - shown.top);
    if (!state_.lanesShown()) {
        return along * height();
    }
    const display::PictureBand* lane = plan_.bandOf(trigger->source);
    if (lane == nullptr || !(along >= 0 && along <= 1)) {
        return std::nullopt;
    }
    return (lane->rows.first + along * lane->rows.count) / devicePixelRatioF();
}

// Beside the view label, to its left.
QRect PlotSurface::layOutTriggerStatus(const QFontMetrics& metrics, LayerRoom& room) {
    return layOutBesideTheCorner(metrics, triggerStatus(state_), room);
}

void PlotSurface::paintTriggerStatus(QPainter& painter, QRect at) {
    paintLabel(painter, at, triggerStatus(state_));
}

// A line of text in a pale panel, on the bottom edge at the left of what the corner holds already.
QRect PlotSurface::layOutBesideTheCorner(const QFontMetrics& metrics, const QString& line,
                                         LayerRoom& room) const {
    if (line.isEmpty()) {
        return QRect();
    }
    QRect panel(QPoint(0, 0),
                metrics.size(Qt::TextSingleLine, line) + QSize(2 * kPanelPadding, 2 * kPanelPadding));
    const int right = room.bottomRightFrom == width() ? width() - 1 : room.bottomRightFrom - 1;
    panel.moveBottomRight(QPoint(right - kPanelMargin, height() - 1 - kPanelMargin));
    room.bottomRightFrom = panel.left();
    return panel;
}

void PlotSurface::paintLabel(QPainter& painter, QRect at, const QString& line) {
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(QColor(0xf0, 0xf0, 0xf0));
    painter.drawRect(at);
    painter.setPen(Qt::black);
    painter.drawText(at, Qt::AlignCenter, line);
}

void PlotSurface::paintViewLabel(QPainter& painter, QRect at) {
    paintLabel(painter, at, viewLabel());
}

// In the bottom left corner, as wide as its lines, beside what the bottom right corner holds; where that
// leaves too little room, across the plot above them, its lines wrapped.
QRect PlotSurface::layOutPace(const QFontMetrics& metrics, LayerRoom& room) {
    if (paceLine_.isEmpty()) {
        return QRect();
    }
    const int right = width() - 1 - kPanelMargin;
    int bottom = height() - 1 - kPanelMargin;
    const QString line = keptWhole(paceLine_);
    const QSize natural = metrics.size(0, line) + QSize(2 * kPanelPadding, 2 * kPanelPadding);
    int across = natural.width();
    if (kPanelMargin + natural.width() > room.bottomRightFrom - kPanelMargin) {
        across = right - kPanelMargin + 1;
        if (room.bottomRightFrom < width()) {
            bottom -= metrics.height() + 2 * kPanelPadding + kPanelMargin;
        }
    }
    const QRect text =
        metrics.boundingRect(QRect(0, 0, across - 2 * kPanelPadding, height()), kNoticeFlags, line);
    QRect panel(QPoint(0, 0), QSize(across, text.height() + 2 * kPanelPadding));
    panel.moveBottomLeft(QPoint(kPanelMargin, bottom));
    room.free.setBottom(std::min(room.free.bottom(), panel.top() - 1 - kPanelMargin));
    return panel;
}

// Framed in red while the device falls behind.
void PlotSurface::paintPace(QPainter& painter, QRect at) {
    const bool behind = state_.pace() && state_.pace()->behind();
    painter.setPen(behind ? QColor(0xc0, 0x00, 0x00) : QColor(0x40, 0x40, 0x40));
    painter.setBrush(QColor(0xf0, 0xf0, 0xf0));
    painter.drawRect(at);
    painter.setPen(Qt::black);
    painter.drawText(at.adjusted(kPanelPadding, kPanelPadding, -kPanelPadding, -kPanelPadding), kNoticeFlags,
                     keptWhole(paceLine_));
}

// Beside the cursor and never over the pointer, though a key moved the cursor away from it; below the
// top edge's layers, so that both read, and over their lower part only where the plot has no room.
QRect PlotSurface::layOutReadout(const QFontMetrics&, LayerRoom& room) {
    if (!readoutShown()) {
        return QRect();
    }
    const int cursorX = static_cast<int>(std::floor(*state_.cursor() / devicePixelRatioF()));
    const QPoint pointer = pointer_ ? QPoint(static_cast<int>(std::floor(pointer_->x())),
                                             static_cast<int>(std::floor(pointer_->y())))
                                    : QPoint(cursorX, panelY_);
    return readout_.layOutPanel(font(), devicePixelRatioF(), size(), cursorX, pointer, room.free.top());
}

void PlotSurface::paintReadout(QPainter& painter, QRect) {
    readout_.paintPanel(painter);
}

} // namespace xscale::ui
