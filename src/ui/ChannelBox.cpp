/*
 * Gives a text box two extras: a colour key in a margin at its right, and a tooltip of statistics
 * that can be renewed while it is up. The tooltip's life runs from the ToolTip event, which
 * records its text and place, through refreshStatistics(), to hideStatistics(), which the
 * pointer's leaving, Escape or a failed refresh brings on. QToolTip is shared by the whole
 * application, so the recorded text is how the box tells its own tooltip from another's.
 */
#include "ui/ChannelBox.h"

#include "display/BlockStatistics.h"
#include "display/ChannelAverages.h"
#include "display/ChannelColours.h"
#include "display/PlotState.h"
#include "ui/ColourKey.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QTextDocument>
#include <QToolTip>

#include <optional>

namespace xscale::ui {

namespace {

// Logical pixels: the key's column at the box's right.
constexpr int kKeyWidth = 15;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

ChannelBox::ChannelBox(int channel, QWidget* parent) : QPlainTextEdit(parent), channel_(channel) {
    setObjectName(QStringLiteral("Value%1").arg(channel));
    setAccessibleName(text("通道 %1 平均电压").arg(channel));
    setAccessibleDescription(text("通道 %1 最近一块数据的平均电压，单位V").arg(channel));
}

// A second call changes nothing, so the key stays with the first plot. The key stops listening to
// the plot in its destructor and dies with the box, its parent, so the plot must outlive the box.
void ChannelBox::showColourKey(display::PlotState& plot) {
    if (key_) {
        return;
    }
    const auto index = static_cast<std::size_t>(channel_);
    key_ = new ColourKey(channel_, plot, this);
    setViewportMargins(0, 0, kKeyWidth, 0);
    placeKey();
    key_->show();
    setAccessibleDescription(text("通道 %1 最近一块数据的平均电压，单位V；波形颜色：%2")
                                 .arg(channel_)
                                 .arg(text(display::kStandardColourNames[index])));
}

QWidget* ChannelBox::colourKey() const {
    return key_;
}

void ChannelBox::offerStatistics(const display::ShownBlock& block) {
    // Only the address is kept: the block must live as long as the tooltip may be asked for, and
    // its contents are read anew each time.
    block_ = &block;
}

QString ChannelBox::statisticsText() const {
    const std::optional<display::ChannelStatistics> statistics =
        block_ ? display::channelStatistics(block_->converted(), channel_) : std::nullopt;
    if (!statistics) {
        return QString();
    }
    const auto volts = [](double value) { return QString::fromStdString(display::formatVolts(value)); };
    return text("通道 %1 最近一块数据的 %2 个采样\n平均值 %3\n最小值 %4\n最大值 %5\n峰峰值 %6\n有效值 %7")
        .arg(channel_)
        .arg(statistics->samples)
        .arg(volts(statistics->mean), volts(statistics->lowest), volts(statistics->highest),
             volts(statistics->peakToPeak), volts(statistics->rms));
}

bool ChannelBox::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip:
        shownStatistics_ = statisticsText();
        if (shownStatistics_.isEmpty()) {
            break;
        }
        // Kept relative to the box, so that a refresh finds the same spot after the window has
        // moved.
        shownAt_ = mapFromGlobal(static_cast<QHelpEvent*>(event)->globalPos());
        QToolTip::showText(mapToGlobal(shownAt_), shownStatistics_, this);
        // Key presses go to the focused control, wherever the pointer is; the tooltip itself sees none.
        qApp->installEventFilter(this);
        emit statisticsShown();
        return true;
    case QEvent::Leave:
        hideStatistics();
        break;
    default:
        break;
    }
    return QPlainTextEdit::event(event);
}

bool ChannelBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        hideStatistics();
    }
    // Escape is noticed, not taken: it still goes on to the control that has the focus.
    return QPlainTextEdit::eventFilter(watched, event);
}

bool ChannelBox::refreshStatistics() {
    if (shownStatistics_.isEmpty() || !underMouse() || !QToolTip::isVisible() ||
        QToolTip::text() != shownStatistics_) {
        hideStatistics();
        return false;
    }
    // Replaced only now, since the test above needs the text the tooltip was last given.
    shownStatistics_ = statisticsText();
    QToolTip::showText(mapToGlobal(shownAt_), shownStatistics_, this);
    return true;
}

void ChannelBox::hideStatistics() {
    if (shownStatistics_.isEmpty()) {
        return;
    }
    qApp->removeEventFilter(this);
    // Another control's tooltip may have taken its place.
    if (QToolTip::isVisible() && QToolTip::text() == shownStatistics_) {
        QToolTip::hideText();
    }
    shownStatistics_.clear();
}

void ChannelBox::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    placeKey();
}

void ChannelBox::placeKey() {
    if (key_) {
        // right() is the last pixel inside, hence the + 1: in contents from 0 to 99 the key starts
        // at 99 + 1 - 15 = 85 and ends at 99.
        const QRect inside = contentsRect();
        key_->setGeometry(inside.right() + 1 - kKeyWidth, inside.top(), kKeyWidth, inside.height());
        key_->setLineHeight(fontMetrics().height() + 2 * static_cast<int>(document()->documentMargin()));
    }
}

} // namespace xscale::ui
