#include "ui/ChannelBox.h"

#include "display/BlockStatistics.h"
#include "display/ChannelAverages.h"
#include "display/ChannelColours.h"
#include "ui/PlotSurface.h"

#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <optional>

namespace xscale::ui {

namespace {

// Logical pixels: the key's column at the box's right, and the two squares in it.
constexpr int kKeyWidth = 15;
constexpr int kKeyFrame = 13;
constexpr int kKeyFill = 9;
// The ring a hidden line's square keeps of its colour.
constexpr int kKeyRing = 2;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

// A square of the line's colour framed by the plot's background: the line as it looks on the plot. A
// click hides the line, and the square goes hollow, a ring of the colour round the background, so that
// it still says which line it is; another click shows it again. A check box, so that assistive technology
// reads it as one, with its state; it never takes the focus, which stays where the user works.
class ColourKey final : public QCheckBox {
public:
    // QAbstractButton::text() hides the file's text(): the texts here name theirs.
    ColourKey(int channel, std::size_t index, QWidget* parent)
        : QCheckBox(parent), channel_(channel), colour_(display::kStandardColours[index]) {
        setObjectName(QStringLiteral("ColourKey"));
        setFocusPolicy(Qt::NoFocus);
        setChecked(true);
        setAccessibleName(ui::text("通道 %1").arg(channel));
        setAccessibleDescription(ui::text("显示或隐藏通道 %1 的波形（%2）")
                                     .arg(channel)
                                     .arg(ui::text(display::kStandardColourNames[index])));
    }

    // The height of the box's first line of text, which the squares are centred on.
    void setLineHeight(int height) {
        lineHeight_ = height;
        update();
    }

protected:
    // The whole column answers a click, not only a check box's indicator.
    bool hitButton(const QPoint& at) const override {
        return rect().contains(at);
    }

    // The tooltip says what a click would do, asked for when it comes up so that it follows the state;
    // the box's own, its statistics, is for the rest of the box.
    bool event(QEvent* event) override {
        switch (event->type()) {
        case QEvent::ToolTip:
            QToolTip::showText(
                static_cast<QHelpEvent*>(event)->globalPos(),
                (isChecked() ? ui::text("单击：隐藏通道 %1 的波形") : ui::text("单击：显示通道 %1 的波形"))
                    .arg(channel_),
                this);
            return true;
        case QEvent::Enter:
            holdTheBoxsClickFocus();
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            giveBackTheBoxsClickFocus();
            break;
        default:
            break;
        }
        return QCheckBox::event(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor background = QColor::fromRgb(PlotSurface::kBackground);
        painter.fillRect(rect(), palette().base());
        painter.fillRect(squareOnTheLine(kKeyFrame), background);
        painter.fillRect(squareOnTheLine(kKeyFill), QColor::fromRgb(colour_));
        if (!isChecked()) {
            painter.fillRect(squareOnTheLine(kKeyFill - 2 * kKeyRing), background);
        }
    }

private:
    // A press goes to the focus by way of the pressed widget's parents: the box, which takes the focus
    // on a click, would take it from the plot. It does not while the pointer is on the key.
    void holdTheBoxsClickFocus() {
        QWidget* box = parentWidget();
        if (!boxsPolicy_ && (box->focusPolicy() & Qt::ClickFocus)) {
            boxsPolicy_ = box->focusPolicy();
            box->setFocusPolicy(Qt::FocusPolicy(*boxsPolicy_ & ~Qt::ClickFocus));
        }
    }
    void giveBackTheBoxsClickFocus() {
        if (boxsPolicy_) {
            parentWidget()->setFocusPolicy(*boxsPolicy_);
            boxsPolicy_.reset();
        }
    }

    QRect squareOnTheLine(int side) const {
        const int line = std::clamp(lineHeight_, kKeyFrame, height());
        return QRect((width() - side) / 2, (line - side) / 2, side, side);
    }

    int channel_;
    acquisition::Colour colour_;
    int lineHeight_ = 0;
    // The box's own focus policy, while the pointer is on the key.
    std::optional<Qt::FocusPolicy> boxsPolicy_;
};

ChannelBox::ChannelBox(int channel, QWidget* parent) : QPlainTextEdit(parent), channel_(channel) {
    setObjectName(QStringLiteral("Value%1").arg(channel));
    setAccessibleName(text("通道 %1 平均电压").arg(channel));
    setAccessibleDescription(text("通道 %1 最近一块数据的平均电压，单位V").arg(channel));
}

void ChannelBox::showColourKey() {
    if (key_) {
        return;
    }
    const auto index = static_cast<std::size_t>(channel_);
    key_ = new ColourKey(channel_, index, this);
    connect(key_, &QAbstractButton::toggled, this,
            [this](bool shown) { emit lineShownChanged(channel_, shown); });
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

void ChannelBox::setLineShown(bool shown) {
    if (key_) {
        const QSignalBlocker quiet(key_);
        key_->setChecked(shown);
    }
}

bool ChannelBox::lineShown() const {
    return !key_ || key_->isChecked();
}

void ChannelBox::offerStatistics(const acquisition::AcquisitionState& state) {
    state_ = &state;
}

QString ChannelBox::statisticsText() const {
    const std::optional<display::ChannelStatistics> statistics =
        state_ ? display::channelStatistics(*state_, channel_) : std::nullopt;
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
    return QPlainTextEdit::eventFilter(watched, event);
}

bool ChannelBox::refreshStatistics() {
    if (shownStatistics_.isEmpty() || !underMouse() || !QToolTip::isVisible() ||
        QToolTip::text() != shownStatistics_) {
        hideStatistics();
        return false;
    }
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
        const QRect inside = contentsRect();
        key_->setGeometry(inside.right() + 1 - kKeyWidth, inside.top(), kKeyWidth, inside.height());
        key_->setLineHeight(fontMetrics().height() + 2 * static_cast<int>(document()->documentMargin()));
    }
}

} // namespace xscale::ui
