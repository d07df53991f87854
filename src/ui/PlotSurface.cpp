#include "ui/PlotSurface.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace xscale::ui {

namespace {

// Logical pixels between the plot's edge and the notice's panel, and inside it.
constexpr int kNoticeMargin = 4;
constexpr int kNoticePadding = 4;
constexpr int kNoticeFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// A wheel's notch, in its angle's eighths of a degree, halves or doubles the samples in view; a
// high-resolution wheel or a touchpad, in proportion to its angle.
constexpr double kNotch = 120.0;
// A notch of Shift+wheel moves the view by this part of it.
constexpr double kPanPerNotch = 0.1;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Every action of the plot with its key, as the menu lists them and the description reads them.
struct PlotAction {
    const char* name;
    const char* keys;
};
constexpr PlotAction kHoldAction{"暂停显示", "空格"};
constexpr PlotAction kResumeAction{"继续显示", "空格"};
constexpr PlotAction kZoomInAction{"放大时间轴", "+ 或滚轮向前"};
constexpr PlotAction kZoomOutAction{"缩小时间轴", "- 或滚轮向后"};
constexpr PlotAction kWholeBlockAction{"显示整块数据", "0 或双击"};
constexpr PlotAction kFitAction{"电压范围适应数据", "F"};
constexpr PlotAction kPanHint{"平移时间轴", "左键拖动或 Shift+滚轮"};
constexpr PlotAction kVoltsHint{"缩放电压轴", "Ctrl+滚轮"};
constexpr PlotAction kCursorHint{"移动读数光标", "←、→、Home、End；Esc 隐藏"};
constexpr PlotAction kChannelsHint{"隐藏或显示通道", "单击通道框的颜色块"};

QString menuText(const PlotAction& action) {
    return text(action.name) + QLatin1Char('\t') + text(action.keys);
}

// Made once for each state of the hold: the description is made anew at every block the readout reads.
const QString& spokenActions(bool held) {
    const auto spoken = [](const PlotAction& holdOrResume) {
        QStringList said;
        for (const PlotAction& action :
             {holdOrResume, kZoomInAction, kZoomOutAction, kPanHint, kWholeBlockAction, kVoltsHint,
              kFitAction, kChannelsHint, kCursorHint}) {
            said << text("%1：%2").arg(text(action.name), text(action.keys));
        }
        return text("操作：") + said.join(text("；")) + text("；右键、菜单键或 Shift+F10 打开菜单。");
    };
    static const QString whileLive = spoken(kHoldAction);
    static const QString whileHeld = spoken(kResumeAction);
    return held ? whileHeld : whileLive;
}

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
    describe();
}

void PlotSurface::setCoordinates(const display::PlotCoordinates& coordinates) {
    view_.setWhole(coordinates);
    describe();
    update();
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

void PlotSurface::setHoldNotice(const QString& text) {
    if (text != holdNotice_) {
        holdNotice_ = text;
        held_ = !text.isEmpty();
        showNotices();
    }
}

void PlotSurface::showNotices() {
    QStringList notices;
    for (const QString* notice : {&runNotice_, &holdNotice_, &blockNotice_}) {
        if (!notice->isEmpty()) {
            notices << *notice;
        }
    }
    notice_ = notices.join(QLatin1Char('\n'));
    describe();
    update();
}

void PlotSurface::describe() {
    const display::PlotCoordinates& whole = view_.whole();
    QString description = QString::fromUtf8("各通道的波形，每个通道一种颜色。横轴：每通道采样 %1 到 %2；"
                                            "纵轴：上 %3 V，下 %4 V。")
                              .arg(whole.left)
                              .arg(whole.right)
                              .arg(whole.top)
                              .arg(whole.bottom);
    if (const QString shown = viewLabel(); !shown.isEmpty()) {
        description += text("\n当前显示：%1").arg(shown);
    }
    if (hidden_ != 0) {
        QStringList hidden;
        for (int c = 0; c < acquisition::kMaxChannels; ++c) {
            if (!channelShown(c)) {
                hidden << QString::number(c);
            }
        }
        description += text("\n已隐藏的通道：%1").arg(hidden.join(text("、")));
    }
    description += QLatin1Char('\n') + spokenActions(held_);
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
    const display::PlotCoordinates shown = view_.shown();
    renderer_.render(pixels(), shown, block, colours, hidden_);
    drawn_ = block;
    drawnColours_ = colours;
    drawnCoordinates_ = shown;
    if (cursor_) {
        readCursorColumn();
    }
    update();
}

void PlotSurface::redrawBlock() {
    if (drawnColours_ == nullptr || drawn_.channelCount <= 0) {
        return;
    }
    const display::ChannelBlock block = drawn_;
    const acquisition::Colour* colours = drawnColours_;
    clear();
    drawWaveforms(block, colours);
}

void PlotSurface::viewChanged() {
    redrawBlock();
    describe();
    update();
}

template <typename Change> void PlotSurface::changeView(Change&& change) {
    const display::PlotCoordinates before = view_.shown();
    change(view_);
    if (!(view_.shown() == before)) {
        viewChanged();
    }
}

void PlotSurface::zoomTime(double anchor, double factor) {
    changeView([&](display::PlotView& view) { view.zoomTime(anchor, factor); });
}

void PlotSurface::panTime(double samples) {
    changeView([&](display::PlotView& view) { view.panTime(samples); });
}

void PlotSurface::showWholeBlock() {
    changeView([](display::PlotView& view) { view.showWholeBlock(); });
}

void PlotSurface::zoomVolts(double anchor, double factor) {
    changeView([&](display::PlotView& view) { view.zoomVolts(anchor, factor); });
}

void PlotSurface::fitVolts() {
    if (const auto extent = display::voltsExtent(drawn_, hidden_)) {
        changeView([&](display::PlotView& view) { view.fitVolts(extent->lowest, extent->highest); });
    }
}

void PlotSurface::endVoltsZoom() {
    view_.endVoltsZoom();
    describe();
    update();
}

void PlotSurface::setChannelShown(int channel, bool shown) {
    if (channel < 0 || channel >= acquisition::kMaxChannels || channelShown(channel) == shown) {
        return;
    }
    hidden_ ^= display::HiddenChannels{1} << channel;
    viewChanged();
}

bool PlotSurface::channelShown(int channel) const {
    return !display::channelHidden(hidden_, channel);
}

QString PlotSurface::viewLabel() const {
    return QString::fromStdString(display::describeView(view_, acquisition::kSampleRate));
}

double PlotSurface::userXAt(double x) const {
    const display::PlotCoordinates shown = view_.shown();
    return shown.left + x / std::max(width(), 1) * (shown.right - shown.left);
}

double PlotSurface::userYAt(double y) const {
    const display::PlotCoordinates shown = view_.shown();
    return shown.top + y / std::max(height(), 1) * (shown.bottom - shown.top);
}

double PlotSurface::zoomAnchor() const {
    if (cursor_) {
        return userXAt((*cursor_ + 0.5) / devicePixelRatioF());
    }
    const display::PlotCoordinates shown = view_.shown();
    return shown.left / 2 + shown.right / 2;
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
        readout_.read(drawnCoordinates_, image_.width(), drawn_, drawnColours_, *cursor_, hidden_);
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
    const QPointF at = fromWindow(event->scenePosition());
    if (dragFrom_ && (event->buttons() & Qt::LeftButton)) {
        // The sample that was under the pointer when the drag began stays under it.
        const display::PlotCoordinates shown = view_.shown();
        const double left =
            dragViewLeft_ - (at.x() - *dragFrom_) / std::max(width(), 1) * (shown.right - shown.left);
        changeView([left](display::PlotView& view) { view.panTimeTo(left); });
    }
    followPointer(at);
    QWidget::mouseMoveEvent(event);
}

void PlotSurface::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragFrom_ = fromWindow(event->scenePosition()).x();
        dragViewLeft_ = view_.shown().left;
        if (view_.zoomedInTime()) {
            setCursor(Qt::ClosedHandCursor);
        }
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PlotSurface::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragFrom_.reset();
        unsetCursor();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void PlotSurface::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        showWholeBlock();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

// Qt gives the angle in eighths of a degree; Shift+wheel may arrive turned into a horizontal one. (A
// wheel's position is the plot's own: Qt gives it no position in the window.)
void PlotSurface::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    const QPointF at = event->position();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const double notches = (angle.y() != 0 ? angle.y() : angle.x()) / kNotch;
    if (notches == 0) {
        event->ignore();
        return;
    }
    if (modifiers & Qt::ControlModifier) {
        zoomVolts(userYAt(at.y()), std::exp2(-notches));
    } else if ((modifiers & Qt::ShiftModifier) || angle.y() == 0) {
        const display::PlotCoordinates shown = view_.shown();
        panTime(-notches * kPanPerNotch * (shown.right - shown.left));
    } else {
        zoomTime(userXAt(at.x()), std::exp2(-notches));
    }
    event->accept();
}

void PlotSurface::contextMenuEvent(QContextMenuEvent* event) {
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // From the keyboard: at the cursor if there is one, else the plot's middle.
        const int x = cursor_ ? static_cast<int>(*cursor_ / devicePixelRatioF()) : width() / 2;
        at = mapToGlobal(QPoint(x, pointer_ ? static_cast<int>(pointer_->y()) : height() / 2));
    }
    showContextMenu(at);
    event->accept();
}

void PlotSurface::showContextMenu(QPoint global) {
    QMenu* menu = makeContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(global);
}

QMenu* PlotSurface::makeContextMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PlotMenu"));
    menu->setAccessibleName(text("波形图操作"));
    const auto add = [menu](const PlotAction& action, auto&& run) {
        QAction* added = menu->addAction(menuText(action));
        QObject::connect(added, &QAction::triggered, menu, run);
        return added;
    };
    add(held_ ? kResumeAction : kHoldAction, [this] { emit holdToggleRequested(); });
    menu->addSeparator();
    add(kZoomInAction, [this] { zoomTime(zoomAnchor(), 0.5); });
    add(kZoomOutAction, [this] { zoomTime(zoomAnchor(), 2.0); });
    add(kWholeBlockAction, [this] { showWholeBlock(); })->setEnabled(view_.zoomedInTime());
    add(kFitAction, [this] { fitVolts(); })->setEnabled(display::voltsExtent(drawn_, hidden_).has_value());
    QMenu* channels = menu->addMenu(text(kChannelsHint.name));
    channels->setObjectName(QStringLiteral("PlotChannelsMenu"));
    for (int c = 0; c < std::min(drawn_.channelCount, acquisition::kMaxChannels); ++c) {
        QAction* channel = channels->addAction(text("通道 %1").arg(c));
        channel->setCheckable(true);
        channel->setChecked(channelShown(c));
        connect(channel, &QAction::toggled, menu, [this, c](bool shown) {
            setChannelShown(c, shown);
            emit channelShownChanged(c, shown);
        });
    }
    channels->setEnabled(!channels->isEmpty());
    menu->addSeparator();
    for (const PlotAction& hint : {kPanHint, kVoltsHint, kChannelsHint, kCursorHint}) {
        menu->addAction(menuText(hint))->setEnabled(false);
    }
    return menu;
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
        QWidget::keyPressEvent(event);
        return;
    case Qt::Key_Space:
        emit holdToggleRequested();
        return;
    case Qt::Key_Plus:
    case Qt::Key_Equal: // + without Shift on most keyboards
        zoomTime(zoomAnchor(), 0.5);
        return;
    case Qt::Key_Minus:
        zoomTime(zoomAnchor(), 2.0);
        return;
    case Qt::Key_0:
        showWholeBlock();
        return;
    case Qt::Key_F:
        fitVolts();
        return;
    case Qt::Key_Menu:
    case Qt::Key_F10:
        if (event->key() == Qt::Key_Menu || (event->modifiers() & Qt::ShiftModifier)) {
            QContextMenuEvent asked(QContextMenuEvent::Keyboard, QPoint(), QPoint(), event->modifiers());
            contextMenuEvent(&asked);
            return;
        }
        QWidget::keyPressEvent(event);
        return;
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
    paintViewLabel(painter);
    if (readout) {
        readout_.paintPanel(painter);
    }
}

// In the bottom right corner, over the picture like the notice.
void PlotSurface::paintViewLabel(QPainter& painter) {
    const QString label = viewLabel();
    if (label.isEmpty()) {
        viewLabelPanel_ = QRect();
        return;
    }
    const QFontMetrics metrics = painter.fontMetrics();
    const QSize textSize = metrics.size(Qt::TextSingleLine, label);
    viewLabelPanel_ = QRect(QPoint(0, 0), textSize + QSize(2 * kNoticePadding, 2 * kNoticePadding));
    viewLabelPanel_.moveBottomRight(rect().bottomRight() - QPoint(kNoticeMargin, kNoticeMargin));
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(QColor(0xf0, 0xf0, 0xf0));
    painter.drawRect(viewLabelPanel_);
    painter.setPen(Qt::black);
    painter.drawText(viewLabelPanel_, Qt::AlignCenter, label);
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
