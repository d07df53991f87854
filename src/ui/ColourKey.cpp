#include "ui/ColourKey.h"

#include "display/ChannelColours.h"
#include "display/PlotState.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace xscale::ui {

namespace {

// Logical pixels: the two squares of the key.
constexpr int kKeyFrame = 13;
constexpr int kKeyFill = 9;
// The ring a hidden line's square keeps of its colour.
constexpr int kKeyRing = 2;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class ColourKeyAccessible final : public QAccessibleWidget {
public:
    explicit ColourKeyAccessible(ColourKey* key) : QAccessibleWidget(key, QAccessible::CheckBox) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = key()->lineShown();
        return state;
    }
    QStringList actionNames() const override { return {toggleAction(), pressAction()}; }
    void doAction(const QString& name) override {
        if (name == toggleAction() || name == pressAction()) {
            key()->click();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    ColourKey* key() const { return static_cast<ColourKey*>(widget()); }
};

QAccessibleInterface* colourKeyAccessibility(const QString& className, QObject* object) {
    if (className == QLatin1String("xscale::ui::ColourKey") && object->isWidgetType()) {
        return new ColourKeyAccessible(static_cast<ColourKey*>(object));
    }
    return nullptr;
}

} // namespace

void installColourKeyAccessibility() {
    QAccessible::installFactory(colourKeyAccessibility);
}

ColourKey::ColourKey(int channel, display::PlotState& plot, QWidget* parent)
    : QAbstractButton(parent), channel_(channel), plot_(plot),
      colour_(display::kStandardColours[static_cast<std::size_t>(channel)]) {
    setObjectName(QStringLiteral("ColourKey"));
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(ui::text("通道 %1").arg(channel));
    setAccessibleDescription(
        ui::text("显示或隐藏通道 %1 的波形（%2）")
            .arg(channel)
            .arg(ui::text(display::kStandardColourNames[static_cast<std::size_t>(channel)])));
    connect(this, &QAbstractButton::clicked, this, [this] { plot_.setChannelShown(channel_, !lineShown()); });
    listening_ = plot_.listen([this](display::PlotChanges changes) {
        if (changes & display::kHiddenChanged) {
            update();
            QAccessible::State checked;
            checked.checked = true;
            QAccessibleStateChangeEvent told(this, checked);
            QAccessible::updateAccessibility(&told);
        }
    });
}

ColourKey::~ColourKey() {
    plot_.stopListening(listening_);
}

bool ColourKey::lineShown() const {
    return plot_.channelShown(channel_);
}

void ColourKey::setLineHeight(int height) {
    lineHeight_ = height;
    update();
}

bool ColourKey::hitButton(const QPoint& at) const {
    return rect().contains(at);
}

// The tooltip says what a click would do, asked for when it comes up so that it follows the state; the
// box's own, its statistics, is for the rest of the box.
bool ColourKey::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip:
        QToolTip::showText(
            static_cast<QHelpEvent*>(event)->globalPos(),
            (lineShown() ? ui::text("单击：隐藏通道 %1 的波形") : ui::text("单击：显示通道 %1 的波形"))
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
    return QAbstractButton::event(event);
}

void ColourKey::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor background = QColor::fromRgb(display::kPlotBackground);
    painter.fillRect(rect(), palette().base());
    painter.fillRect(squareOnTheLine(kKeyFrame), background);
    painter.fillRect(squareOnTheLine(kKeyFill), QColor::fromRgb(colour_));
    if (!lineShown()) {
        painter.fillRect(squareOnTheLine(kKeyFill - 2 * kKeyRing), background);
    }
}

// A press goes to the focus by way of the pressed widget's parents: the box, which takes the focus on a
// click, would take it from the plot. It does not while the pointer is on the key.
void ColourKey::holdTheBoxsClickFocus() {
    QWidget* box = parentWidget();
    if (!boxsPolicy_ && (box->focusPolicy() & Qt::ClickFocus)) {
        boxsPolicy_ = box->focusPolicy();
        box->setFocusPolicy(Qt::FocusPolicy(*boxsPolicy_ & ~Qt::ClickFocus));
    }
}

void ColourKey::giveBackTheBoxsClickFocus() {
    if (boxsPolicy_) {
        parentWidget()->setFocusPolicy(*boxsPolicy_);
        boxsPolicy_.reset();
    }
}

QRect ColourKey::squareOnTheLine(int side) const {
    const int line = std::clamp(lineHeight_, kKeyFrame, height());
    return QRect((width() - side) / 2, (line - side) / 2, side, side);
}

} // namespace xscale::ui
