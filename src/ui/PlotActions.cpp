// The plot's actions, one table: the context menu lists them, the keys run them and the plot's
// description reads them from it. A new action is one entry.

#include "ui/PlotSurface.h"

#include <QKeyEvent>
#include <QMenu>

namespace xscale::ui {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

using Action = PlotSurface::Action;

bool appliesNow(const Action& action, bool held) {
    return action.when == Action::When::Always || (action.when == Action::When::Held) == held;
}

bool runsOn(const Action& action, const QKeyEvent& event) {
    for (const QKeyCombination key : action.keyCodes) {
        if (key.key() == Qt::Key_unknown) {
            break;
        }
        if (key.key() == event.key() &&
            (event.modifiers() & key.keyboardModifiers()) == key.keyboardModifiers()) {
            return true;
        }
    }
    return false;
}

QString menuText(const Action& action) {
    return action.keys ? text(action.name) + QLatin1Char('\t') + text(action.keys) : text(action.name);
}

// Made once for each state of the hold: the description is made anew at every block the readout reads.
QString spoken(bool held) {
    QStringList said;
    for (const Action& action : PlotSurface::actions()) {
        if (action.keys && appliesNow(action, held)) {
            said << text("%1：%2").arg(text(action.name), text(action.keys));
        }
    }
    return text("操作：") + said.join(text("；")) + text("。");
}

} // namespace

std::span<const PlotSurface::Action> PlotSurface::actions() {
    using Listed = Action::Listed;
    using When = Action::When;
    const auto hold = [](PlotSurface& plot, const QKeyEvent*) {
        emit plot.holdToggleRequested();
        return true;
    };
    static const Action kActions[] = {
        {"暂停显示", "空格", Listed::Command, 0, When::Live, {Qt::Key_Space}, nullptr, hold},
        {"继续显示", "空格", Listed::Command, 0, When::Held, {Qt::Key_Space}, nullptr, hold},
        // = is + without Shift on most keyboards.
        {"放大时间轴", "+ 或滚轮向前", Listed::Command, 1, When::Always, {Qt::Key_Plus, Qt::Key_Equal}, nullptr,
         [](PlotSurface& plot, const QKeyEvent*) {
             plot.state_.zoomTime(plot.zoomAnchor(), 0.5);
             return true;
         }},
        {"缩小时间轴", "- 或滚轮向后", Listed::Command, 1, When::Always, {Qt::Key_Minus}, nullptr,
         [](PlotSurface& plot, const QKeyEvent*) {
             plot.state_.zoomTime(plot.zoomAnchor(), 2.0);
             return true;
         }},
        {"显示整块数据", "0 或双击", Listed::Command, 1, When::Always, {Qt::Key_0},
         [](const PlotSurface& plot) { return plot.state_.view().zoomedInTime(); },
         [](PlotSurface& plot, const QKeyEvent*) {
             plot.state_.showWholeBlock();
             return true;
         }},
        {"电压范围适应数据", "F", Listed::Command, 1, When::Always, {Qt::Key_F},
         [](const PlotSurface& plot) {
             return display::voltsExtent(plot.state_.block().drawn(), plot.state_.hidden()).has_value();
         },
         [](PlotSurface& plot, const QKeyEvent*) {
             plot.state_.fitVolts();
             return true;
         }},
        {"隐藏或显示通道", nullptr, Listed::ChannelsMenu, 1, When::Always, {}, nullptr, nullptr},
        {"平移时间轴", "左键拖动或 Shift+滚轮", Listed::Gesture, 2, When::Always, {}, nullptr, nullptr},
        {"缩放电压轴", "Ctrl+滚轮", Listed::Gesture, 2, When::Always, {}, nullptr, nullptr},
        {"隐藏或显示通道", "单击通道框的颜色块", Listed::Gesture, 2, When::Always, {}, nullptr, nullptr},
        {"移动读数光标", "←、→、Home、End；Esc 隐藏", Listed::Gesture, 2, When::Always,
         {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End, Qt::Key_Escape}, nullptr,
         [](PlotSurface& plot, const QKeyEvent* key) { return key && plot.moveCursorByKey(key->key()); }},
        {"打开菜单", "右键、菜单键或 Shift+F10", Listed::KeysOnly, 2, When::Always,
         {Qt::Key_Menu, Qt::ShiftModifier | Qt::Key_F10}, nullptr,
         [](PlotSurface& plot, const QKeyEvent*) {
             plot.showContextMenuFromKeys();
             return true;
         }},
    };
    return kActions;
}

const QString& PlotSurface::spokenActions() const {
    static const QString whileLive = spoken(false);
    static const QString whileHeld = spoken(true);
    return state_.held() ? whileHeld : whileLive;
}

bool PlotSurface::runKey(const QKeyEvent& event) {
    for (const Action& action : actions()) {
        if (action.run && appliesNow(action, state_.held()) && runsOn(action, event)) {
            return action.run(*this, &event);
        }
    }
    return false;
}

QMenu* PlotSurface::makeContextMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PlotMenu"));
    menu->setAccessibleName(text("波形图操作"));
    int group = 0;
    for (const Action& action : actions()) {
        if (action.listed == Action::Listed::KeysOnly || !appliesNow(action, state_.held())) {
            continue;
        }
        if (action.group != group) {
            menu->addSeparator();
            group = action.group;
        }
        if (action.listed == Action::Listed::ChannelsMenu) {
            QMenu* channels = menu->addMenu(text(action.name));
            channels->setObjectName(QStringLiteral("PlotChannelsMenu"));
            for (int c = 0; c < std::min(state_.block().channelCount, acquisition::kMaxChannels); ++c) {
                QAction* channel = channels->addAction(text("通道 %1").arg(c));
                channel->setCheckable(true);
                channel->setChecked(state_.channelShown(c));
                connect(channel, &QAction::toggled, menu, [this, c](bool shown) { state_.setChannelShown(c, shown); });
            }
            channels->setEnabled(!channels->isEmpty());
            continue;
        }
        QAction* added = menu->addAction(menuText(action));
        if (action.listed == Action::Listed::Gesture) {
            added->setEnabled(false);
            continue;
        }
        added->setEnabled(!action.enabled || action.enabled(*this));
        const auto run = action.run;
        connect(added, &QAction::triggered, menu, [this, run] { run(*this, nullptr); });
    }
    return menu;
}

} // namespace xscale::ui
