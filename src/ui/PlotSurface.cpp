#include "ui/PlotSurface.h"

#include "ui/PaceTexts.h"
#include "ui/PlotNotices.h"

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

// A wheel's notch, in its angle's eighths of a degree, halves or doubles the samples in view; a
// high-resolution wheel or a touchpad, in proportion to its angle.
constexpr double kNotch = 120.0;
// A notch of Shift+wheel moves the view by this part of it.
constexpr double kPanPerNotch = 0.1;

} // namespace

PlotSurface::PlotSurface(display::PlotState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAccessibleName(QString::fromUtf8("波形图"));
    listening_ = state_.listen([this](display::PlotChanges changes) { stateChanged(changes); });
    stateChanged(display::kNoticesChanged);
    takeKeysAnywhere();
}

PlotSurface::~PlotSurface() {
    state_.stopListening(listening_);
}

// Once for every change, whatever it touched: a wheel notch draws, describes and schedules a paint once.
void PlotSurface::stateChanged(display::PlotChanges changes) {
    if (changes & display::kNoticesChanged) {
        const QStringList notices = plotNotices(state_);
        notice_ = notices.join(QLatin1Char('\n'));
        notices_ = static_cast<int>(notices.size());
        noticesOpenedByKey_ = noticesOpenedByKey_ && notices_ > 0;
    }
    if (changes & display::kPaceChanged) {
        paceLine_ = state_.paceLineAsked() ? ui::paceLine(state_.pace()) : QString();
    }
    if (changes & display::kPictureChanged) {
        drawPicture();
    }
    if ((changes & (display::kPictureChanged | display::kCursorChanged | display::kHiddenChanged)) &&
        readoutShown()) {
        readout_.read(state_.pictured(), image_.width(), state_.block().drawn(),
                      state_.block().colours.data(), *state_.cursor(), state_.hidden(), state_.timeOrigin());
    }
    describe();
    update();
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

// Cleared to the background, then the lanes' separators and the grid where they are shown, and every
// shown channel of the block as segments joining its consecutive samples, channel 0 first.
void PlotSurface::drawPicture() {
    const display::PixelView view = pixels();
    image_.fill(kBackground);
    display::planPicture(plan_, state_, view.width, view.height, gridLabelSizes());
    const display::ShownBlock& block = state_.block();
    display::drawPicture(renderer_, view, plan_, block.drawn(), block.colours.data(), state_.hidden());
}

// With lanes each lane has volts of its own, which its labels and the description give.
QString PlotSurface::viewLabel() const {
    display::PlotView view = state_.view();
    if (state_.lanesShown()) {
        view.endVoltsZoom();
    }
    return QString::fromStdString(display::describeView(view, acquisition::kSampleRate, state_.timeOrigin()));
}

const QStringList& PlotSurface::readout() const {
    static const QStringList kNone;
    return readoutShown() ? readout_.lines() : kNone;
}

bool PlotSurface::readoutShown() const {
    const display::ChannelBlock drawn = state_.block().drawn();
    return state_.cursor() && drawn.channelCount > 0 && drawn.samplesPerChannel > 0 && !image_.isNull();
}

double PlotSurface::userXAt(double x) const {
    const display::PlotCoordinates shown = state_.view().shown();
    return shown.left + x / std::max(width(), 1) * (shown.right - shown.left);
}

double PlotSurface::userYAt(double y, int channel) const {
    if (const display::PictureBand* lane = state_.lanesShown() ? plan_.bandOf(channel) : nullptr) {
        const display::PlotCoordinates shown = state_.channelCoordinates(channel);
        const double row = y * devicePixelRatioF() - lane->rows.first;
        return shown.top + row / std::max(lane->rows.count, 1) * (shown.bottom - shown.top);
    }
    const display::PlotCoordinates shown = state_.view().shown();
    return shown.top + y / std::max(height(), 1) * (shown.bottom - shown.top);
}

int PlotSurface::laneAt(double y) const {
    const display::PictureBand* lane =
        state_.lanesShown() ? plan_.bandAt(static_cast<int>(std::floor(y * devicePixelRatioF()))) : nullptr;
    return lane ? lane->channel : -1;
}

double PlotSurface::zoomAnchor() const {
    if (const std::optional<int> cursor = state_.cursor()) {
        return userXAt((*cursor + 0.5) / devicePixelRatioF());
    }
    const display::PlotCoordinates shown = state_.view().shown();
    return shown.left / 2 + shown.right / 2;
}

void PlotSurface::moveCursor(std::optional<int> column) {
    if (column) {
        column = std::clamp(*column, 0, std::max(0, deviceSize().width() - 1));
    }
    state_.setCursor(column);
}

// Left and Right step a column, from the middle when there is no cursor, Home and End go to the first
// and the last column the line is drawn in, and Escape hides it (and goes on to the window when there is
// none to hide).
bool PlotSurface::moveCursorByKey(int key) {
    const std::optional<int> cursor = state_.cursor();
    if (key == Qt::Key_Escape) {
        moveCursor(std::nullopt);
        return cursor.has_value();
    }
    // The panel goes at the pointer's height, or where it last was if it showed the cursor, else halfway.
    if (!cursor && !pointer_) {
        panelY_ = height() / 2;
    }
    const auto [first, last] = lineColumns();
    const int step = key == Qt::Key_Left ? -1 : 1;
    const int middle = (deviceSize().width() - 1) / 2;
    moveCursor(key == Qt::Key_Home ? first : key == Qt::Key_End ? last : cursor ? *cursor + step : middle);
    update();
    return true;
}

// By the line rule's own x mapping, so that the columns are those the picture lights.
std::pair<int, int> PlotSurface::lineColumns() const {
    const int last = std::max(0, deviceSize().width() - 1);
    const int samples = state_.block().drawn().samplesPerChannel;
    if (samples <= 0 || image_.isNull()) {
        return {0, last};
    }
    const auto column = [this, last](double x) {
        const double at = std::floor(display::deviceX(state_.pictured(), image_.width(), x));
        return static_cast<int>(std::clamp(at, 0.0, static_cast<double>(last)));
    };
    return {column(0), column(samples - 1)};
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

void PlotSurface::pointerLeft() {
    followsWindowMove_ = false;
    pointer_.reset();
    moveCursor(std::nullopt);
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
    if (event->buttons() & Qt::LeftButton) {
        dragTo(at);
    }
    followPointer(at);
    QWidget::mouseMoveEvent(event);
}

void PlotSurface::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    startDrag(fromWindow(event->scenePosition()));
    event->accept();
}

void PlotSurface::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    endDrag();
    event->accept();
}

// A press on the trigger's level marker drags the level; anywhere else, the view.
void PlotSurface::startDrag(QPointF at) {
    const QRect level = painted(PlotLayer::TriggerLevel).adjusted(-3, -3, 3, 3);
    if (!level.isEmpty() && level.contains(at.toPoint())) {
        draggingLevel_ = true;
        return;
    }
    dragFrom_ = at.x();
    dragViewLeft_ = state_.view().shown().left;
    if (state_.view().zoomedInTime()) {
        setCursor(Qt::ClosedHandCursor);
    }
}

// The sample that was under the pointer when the drag began stays under it.
void PlotSurface::dragTo(QPointF at) {
    if (draggingLevel_) {
        state_.setTriggerLevel(userYAt(at.y(), state_.trigger() ? state_.trigger()->source : -1));
    } else if (dragFrom_) {
        const display::PlotCoordinates shown = state_.view().shown();
        state_.panTimeTo(dragViewLeft_ - (at.x() - *dragFrom_) / std::max(width(), 1) * (shown.right - shown.left));
    }
}

void PlotSurface::endDrag() {
    draggingLevel_ = false;
    dragFrom_.reset();
    unsetCursor();
}

void PlotSurface::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    state_.showWholeBlock();
    event->accept();
}

// Qt gives the angle in eighths of a degree; Shift+wheel may arrive turned into a horizontal one. (A
// wheel's position is the plot's own: Qt gives it no position in the window.)
void PlotSurface::wheelEvent(QWheelEvent* event) {
    if (event->angleDelta().isNull()) {
        event->ignore();
        return;
    }
    turnWheel(event->position(), event->angleDelta(), event->modifiers());
    event->accept();
}

void PlotSurface::turnWheel(QPointF at, QPoint angle, Qt::KeyboardModifiers modifiers) {
    const double notches = (angle.y() != 0 ? angle.y() : angle.x()) / kNotch;
    if ((modifiers & Qt::ControlModifier) && state_.lanesShown()) {
        if (const int lane = laneAt(at.y()); lane >= 0) {
            state_.zoomLaneVolts(lane, userYAt(at.y(), lane), std::exp2(-notches));
        }
    } else if (modifiers & Qt::ControlModifier) {
        state_.zoomVolts(userYAt(at.y()), std::exp2(-notches));
    } else if ((modifiers & Qt::ShiftModifier) || angle.y() == 0) {
        const display::PlotCoordinates shown = state_.view().shown();
        state_.panTime(-notches * kPanPerNotch * (shown.right - shown.left));
    } else {
        state_.zoomTime(userXAt(at.x()), std::exp2(-notches));
    }
}

void PlotSurface::keyPressEvent(QKeyEvent* event) {
    if (!runKey(*event)) {
        QWidget::keyPressEvent(event);
    }
}

void PlotSurface::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Keyboard) {
        showContextMenuFromKeys();
    } else {
        showContextMenu(event->globalPos());
    }
    event->accept();
}

// From the keyboard: at the cursor if there is one, else the plot's middle.
void PlotSurface::showContextMenuFromKeys() {
    const std::optional<int> cursor = state_.cursor();
    const int x = cursor ? static_cast<int>(*cursor / devicePixelRatioF()) : width() / 2;
    showContextMenu(mapToGlobal(QPoint(x, pointer_ ? static_cast<int>(pointer_->y()) : height() / 2)));
}

void PlotSurface::showContextMenu(QPoint global) {
    QMenu* menu = makeContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(global);
}

void PlotSurface::leaveEvent(QEvent* event) {
    pointerLeft();
    QWidget::leaveEvent(event);
}

// Each layer is laid out first, so that the picture need not be painted under an opaque one.
void PlotSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    LayerRoom room{rect(), width()};
    QRect covered;
    for (const Layer& layer : layers()) {
        QRect& at = painted_[static_cast<std::size_t>(layer.id)];
        at = (this->*layer.layOut)(painter.fontMetrics(), room);
        if (layer.opaque) {
            covered |= at;
        }
    }
    paintPicture(painter, covered);
    for (const Layer& layer : layers()) {
        if (const QRect at = painted(layer.id); !at.isEmpty()) {
            (this->*layer.paint)(painter, at);
        }
    }
}

void PlotSurface::paintPicture(QPainter& painter, const QRect& covered) {
    const qreal ratio = image_.devicePixelRatio();
    if (persistent_ && !image_.isNull() && !covered.isEmpty() && ratio == std::floor(ratio)) {
        // What covers the picture takes the place of its pixels, so that it costs next to nothing to
        // paint. Piece by piece: a clip region would take Qt ten times as long. Only where logical pixels
        // are whole device pixels, so that every piece lands on the pixels it came from.
        for (const QRect& part : QRegion(rect()).subtracted(covered)) {
            painter.drawImage(part.topLeft(), image_,
                              QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
        }
    } else if (persistent_ && !image_.isNull()) {
        painter.drawImage(QPoint(0, 0), image_);
    } else {
        painter.fillRect(rect(), QColor::fromRgb(kBackground));
    }
}

} // namespace xscale::ui
