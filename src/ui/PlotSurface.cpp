#include "ui/PlotSurface.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace xscale::ui {

namespace {

// Logical pixels between the plot's edge and the notice's panel, and inside it.
constexpr int kNoticeMargin = 4;
constexpr int kNoticePadding = 4;
constexpr int kNoticeFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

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
    setMouseTracking(true);
    setAccessibleName(QString::fromUtf8("波形图"));
    setCoordinates(coordinates_);
}

void PlotSurface::setCoordinates(const display::PlotCoordinates& coordinates) {
    coordinates_ = coordinates;
    describe();
}

void PlotSurface::setNotice(const QString& text) {
    if (text != blockNotice_) {
        blockNotice_ = text;
        showNotices();
    }
}

void PlotSurface::setRunNotice(const QString& text) {
    if (text != runNotice_) {
        runNotice_ = text;
        showNotices();
    }
}

void PlotSurface::showNotices() {
    notice_ = runNotice_.isEmpty() || blockNotice_.isEmpty() ? runNotice_ + blockNotice_
                                                             : runNotice_ + QLatin1Char('\n') + blockNotice_;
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
    if (readoutShown()) {
        description += QLatin1Char('\n') + readout_.lines().join(QLatin1Char('\n'));
    }
    setAccessibleDescription(description);
}

void PlotSurface::setPersistentDrawing(bool on) {
    persistent_ = on;
    update();
}

QSize PlotSurface::deviceSize() const {
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

display::PixelView PlotSurface::pixels() {
    const qreal ratio = devicePixelRatioF();
    const QSize deviceSize = this->deviceSize();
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
    drawn_ = display::ChannelBlock{};
    update();
}

void PlotSurface::drawWaveforms(const display::ChannelBlock& block, const acquisition::Colour* colours) {
    renderer_.render(pixels(), coordinates_, block, colours);
    drawn_ = block;
    drawnColours_ = colours;
    drawnCoordinates_ = coordinates_;
    if (cursor_) {
        readCursorColumn();
    }
    update();
}

const QStringList& PlotSurface::readout() const {
    static const QStringList kNone;
    return readoutShown() ? readout_.lines() : kNone;
}

bool PlotSurface::readoutShown() const {
    return cursor_ && drawn_.channelCount > 0 && drawn_.samplesPerChannel > 0 && !image_.isNull();
}

void PlotSurface::readCursorColumn() {
    if (readoutShown()) {
        readout_.read(drawnCoordinates_, image_.width(), drawn_, drawnColours_, *cursor_);
    }
    describe();
}

void PlotSurface::moveCursor(std::optional<int> column) {
    if (column) {
        column = std::clamp(*column, 0, std::max(0, deviceSize().width() - 1));
    }
    if (column == cursor_) {
        return;
    }
    cursor_ = column;
    readCursorColumn();
    update();
}

// Device columns: at 200 % the cursor reads each of the two that a logical pixel covers.
bool PlotSurface::liesOnThePlot(QPointF at) const {
    return at.x() >= 0 && at.x() < width() && at.y() >= 0 && at.y() < height();
}

void PlotSurface::followPointer(QPointF at) {
    if (!liesOnThePlot(at)) {
        pointerLeft();
        return;
    }
    pointer_ = at;
    panelY_ = static_cast<int>(std::floor(at.y()));
    moveCursor(static_cast<int>(std::floor(at.x() * devicePixelRatioF())));
    update(); // the panel follows the pointer up and down
}

QPointF PlotSurface::fromWindow(QPointF inWindow) const {
    return inWindow - QPointF(mapTo(window(), QPoint(0, 0)));
}

// Qt rounds a move's position, and its global position, to whole logical pixels on the way from the
// window to the widget, which at 200 % would halve the columns the pointer reaches; its position in the
// window keeps the device pixel.
void PlotSurface::mouseMoveEvent(QMouseEvent* event) {
    followsWindowMove_ = false;
    followPointer(fromWindow(event->scenePosition()));
    QWidget::mouseMoveEvent(event);
}

void PlotSurface::pointerLeft() {
    followsWindowMove_ = false;
    pointer_.reset();
    moveCursor(std::nullopt);
}

void PlotSurface::leaveEvent(QEvent* event) {
    pointerLeft();
    QWidget::leaveEvent(event);
}

void PlotSurface::showEvent(QShowEvent* event) {
    QWindow* shownIn = window()->windowHandle();
    if (shownIn != watchedWindow_) {
        if (watchedWindow_) {
            watchedWindow_->removeEventFilter(this);
        }
        watchedWindow_ = shownIn;
        if (shownIn != nullptr) {
            shownIn->installEventFilter(this);
        }
    }
    QWidget::showEvent(event);
}

bool PlotSurface::qtDeliversToPlot(QPointF inWindow) const {
    const QWidget* under = window()->childAt(inWindow.toPoint());
    return under != nullptr && (under == this || isAncestorOf(under));
}

// Qt picks the widget for a move by its position rounded to whole logical pixels: at 200 % the right
// half of the plot's last logical column rounds onto the window beside it, so the plot takes those
// moves itself, and lets the cursor go when the pointer moves on from there.
bool PlotSurface::eventFilter(QObject* watched, QEvent* event) {
    if (watched != watchedWindow_ || !isVisible()) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<const QMouseEvent*>(event);
        const QPointF at = fromWindow(move->scenePosition());
        const bool plain = move->buttons() == Qt::NoButton && QWidget::mouseGrabber() == nullptr &&
                           QApplication::activePopupWidget() == nullptr;
        if (liesOnThePlot(at) && plain && window()->childAt(move->scenePosition().toPoint()) == nullptr) {
            followsWindowMove_ = true;
            followPointer(at);
            return true;
        }
        if (followsWindowMove_ && !qtDeliversToPlot(move->scenePosition())) {
            pointerLeft();
        }
    } else if (event->type() == QEvent::Leave && followsWindowMove_) {
        pointerLeft();
    }
    return QWidget::eventFilter(watched, event);
}

void PlotSurface::keyPressEvent(QKeyEvent* event) {
    const int last = deviceSize().width() - 1;
    std::optional<int> column;
    switch (event->key()) {
    case Qt::Key_Left:
        column = cursor_ ? *cursor_ - 1 : last / 2;
        break;
    case Qt::Key_Right:
        column = cursor_ ? *cursor_ + 1 : last / 2;
        break;
    case Qt::Key_Home:
        column = 0;
        break;
    case Qt::Key_End:
        column = last;
        break;
    case Qt::Key_Escape:
        if (cursor_) {
            moveCursor(std::nullopt);
            return;
        }
        [[fallthrough]];
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // The panel goes at the pointer's height, or where it last was if it showed the cursor, else halfway.
    if (!cursor_ && !pointer_) {
        panelY_ = height() / 2;
    }
    moveCursor(column);
    update();
}

void PlotSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool readout = readoutShown();
    readoutPanel_ = QRect();
    if (readout) {
        // Below the notice, so that both read; over its lower part only where the plot has no room.
        const int reserved =
            notice_.isEmpty() ? 0 : noticePanel(painter.fontMetrics()).bottom() + 1 + kNoticeMargin;
        // Beside the cursor and never over the pointer, though a key moved the cursor away from it.
        const int cursorX = static_cast<int>(std::floor(*cursor_ / devicePixelRatioF()));
        const QPoint pointer = pointer_ ? QPoint(static_cast<int>(std::floor(pointer_->x())),
                                                 static_cast<int>(std::floor(pointer_->y())))
                                        : QPoint(cursorX, panelY_);
        readoutPanel_ =
            readout_.layOutPanel(painter.font(), devicePixelRatioF(), size(), cursorX, pointer, reserved);
    }
    const qreal ratio = image_.devicePixelRatio();
    if (persistent_ && !image_.isNull() && !readoutPanel_.isEmpty() && ratio == std::floor(ratio)) {
        // The panel's pixels take the place of the picture's under it, so that it costs next to nothing
        // to paint. Piece by piece: a clip region would take Qt ten times as long. Only where logical
        // pixels are whole device pixels, so that every piece lands on the pixels it came from.
        for (const QRect& part : QRegion(rect()).subtracted(readoutPanel_)) {
            painter.drawImage(part.topLeft(), image_,
                              QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
        }
    } else if (persistent_ && !image_.isNull()) {
        painter.drawImage(QPoint(0, 0), image_);
    } else {
        painter.fillRect(rect(), QColor::fromRgb(kBackground));
    }
    if (readout) {
        readout_.paintCursor(painter, image_);
    }
    if (!notice_.isEmpty()) {
        paintNotice(painter);
    }
    if (readout) {
        readout_.paintPanel(painter);
    }
}

QRect PlotSurface::noticePanel(const QFontMetrics& metrics) const {
    const int inset = kNoticeMargin + kNoticePadding;
    const QRect text = metrics.boundingRect(rect().adjusted(inset, inset, -inset, 0), kNoticeFlags, notice_);
    return QRect(QPoint(kNoticeMargin, kNoticeMargin),
                 QPoint(width() - 1 - kNoticeMargin, text.bottom() + kNoticePadding));
}

// A pale panel across the top, its text dark: it reads on any of the channels' colours beneath it.
void PlotSurface::paintNotice(QPainter& painter) {
    const int inset = kNoticeMargin + kNoticePadding;
    painter.setPen(QColor(0x60, 0x40, 0x00));
    painter.setBrush(QColor(0xff, 0xf4, 0xc0));
    painter.drawRect(noticePanel(painter.fontMetrics()));
    painter.setPen(Qt::black);
    painter.drawText(rect().adjusted(inset, inset, -inset, 0), kNoticeFlags, notice_);
}

} // namespace xscale::ui
