// The plot's actions, one table: the context menu lists them, the keys run them and the plot's
// description reads them from it. A new action is one entry.

#include "ui/PlotSurface.h"

#include <QActionGroup>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>

#include <algorithm>

namespace xscale::ui {

namespace {

// Turns keys, window shortcuts and menu picks into calls on the plot, through one static table.
// runKey() serves key events, runAnywhere() the shortcuts that takeKeysAnywhere() makes, and
// makeContextMenu() the mouse and menu key. The three filter the rows by whether the display is
// held at that moment. A row's function gets the key event, or null from a shortcut or the menu,
// and its result says whether the key was used. Row order matters: the first match wins for a key,
// and the menu draws its separators where the group number changes.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

using Action = PlotSurface::Action;

// Live and Held rows exclude each other, so two rows can share a key: while held, Space skips the
// pause row and finds the one that continues.
bool appliesNow(const Action& action, bool held) {
    return action.when == Action::When::Always || (action.when == Action::When::Held) == held;
}

// The first Key_unknown ends a row's keys, so no real key may stand after one.
bool runsOn(const Action& action, const QKeyEvent& event) {
    for (const QKeyCombination key : action.keyCodes) {
        if (key.key() == Qt::Key_unknown) {
            break;
        }
        // The row's modifiers must be down, but further ones are allowed. Plus typed with Shift
        // therefore still matches Key_Plus, while F10 without Shift does not match Shift+F10.
        if (key.key() == event.key() &&
            (event.modifiers() & key.keyboardModifiers()) == key.keyboardModifiers()) {
            return true;
        }
    }
    return false;
}

// Qt menus show what follows a tab in the shortcut column. It is text only and binds no key, so it
// must be kept in step with the row's key codes by hand.
QString menuText(const Action& action) {
    return action.keys ? text(action.name) + QLatin1Char('\t') + text(action.keys) : text(action.name);
}

// Made once for each state of the hold: the description is made anew at every block the readout reads.
QString spoken(bool held) {
    QStringList said;
    for (const Action& action : PlotSurface::actions()) {
        if (action.keys && appliesNow(action, held)) {
            // The two-argument arg() fills both places at once, so a percent sign in a name could
            // not be taken for a place marker.
            said << text("%1：%2").arg(text(action.name), text(action.keys));
        }
    }
    return text("操作：") + said.join(text("；")) + text("。");
}

} // namespace

// A row gives, in order, the name, the keys as text, how the menu lists it, its group, the hold
// state it needs, the keys for runKey(), the keys for the whole window, the test that enables it
// in the menu, and its function. The table is static, so the span and the pointers in it stay
// valid after the return.
std::span<const PlotSurface::Action> PlotSurface::actions() {
    using Listed = Action::Listed;
    using When = Action::When;
    using Plot = PlotSurface;
    using Key = const QKeyEvent*;
    // The comma makes the call and then yields true, which reports the key as used.
    const auto hold = [](Plot& plot, Key) { return emit plot.holdToggleRequested(), true; };
    const auto zoomIn = [](Plot& plot, Key) { return plot.state_.zoomTime(plot.zoomAnchor(), 0.5), true; };
    const auto zoomOut = [](Plot& plot, Key) { return plot.state_.zoomTime(plot.zoomAnchor(), 2.0), true; };
    const auto wholeBlock = [](Plot& plot, Key) { return plot.state_.showWholeBlock(), true; };
    const auto zoomed = [](const Plot& plot) { return plot.state_.view().zoomedInTime(); };
    const auto fit = [](Plot& plot, Key) { return plot.state_.fitVolts(), true; };
    // Such a test is asked only while the menu is built. A key runs the function without it, so
    // the function must also cope when there is nothing to fit.
    const auto fits = [](const Plot& plot) {
        return display::voltsExtent(plot.state_.block().drawn(), plot.state_.hidden()).has_value();
    };
    const auto grid = [](Plot& plot, Key) {
        return plot.state_.setGridShown(!plot.state_.gridShown()), true;
    };
    const auto lanes = [](Plot& plot, Key) {
        return plot.state_.setLanesShown(!plot.state_.lanesShown()), true;
    };
    const auto openNotices = [](Plot& plot, Key) {
        // Opens only while there are notices, and otherwise ends closed. With two notices, the
        // first N sets the flag and the second clears it.
        plot.noticesOpenedByKey_ = !plot.noticesOpenedByKey_ && plot.notices_ > 0;
        plot.update();
        return true;
    };
    const auto noticed = [](const Plot& plot) { return plot.notices_ > 0; };
    const auto togglePace = [](Plot& plot, Key) { return plot.state_.togglePaceLine(), true; };
    const auto report = [](Plot& plot, Key) { return emit plot.driverReportRequested(), true; };
    // Needs to know which of its keys was pressed, so without an event it does nothing and returns
    // false.
    const auto moveCursor = [](Plot& plot, Key key) { return key && plot.moveCursorByKey(key->key()); };
    const auto toggleTrigger = [](Plot& plot, Key) { return plot.state_.toggleTrigger(), true; };
    const auto triggered = [](const Plot& plot) { return plot.state_.trigger().has_value(); };
    const auto moveLevel = [](Plot& plot, Key key) { return key && plot.moveTriggerLevel(key->key()); };
    const auto openMenu = [](Plot& plot, Key) { return plot.showContextMenuFromKeys(), true; };
    // = is + without Shift on most keyboards. Pause and F8 hold from any control: Space presses a button
    // that has the focus, and Ctrl+Space switches the input method on Chinese Windows.
    // clang-format off
    static const Action kActions[] = {
        {"暂停显示",         "空格、Pause 或 F8",          Listed::Command,      0, When::Live,   {Qt::Key_Space}, {Qt::Key_Pause, Qt::Key_F8}, nullptr, hold},
        {"继续显示",         "空格、Pause 或 F8",          Listed::Command,      0, When::Held,   {Qt::Key_Space}, {Qt::Key_Pause, Qt::Key_F8}, nullptr, hold},
        {"放大时间轴",       "+ 或滚轮向前",               Listed::Command,      1, When::Always, {Qt::Key_Plus, Qt::Key_Equal}, {}, nullptr,  zoomIn},
        {"缩小时间轴",       "- 或滚轮向后",               Listed::Command,      1, When::Always, {Qt::Key_Minus},      {},          zoomed,  zoomOut},
        {"显示整块数据",     "0 或双击",                   Listed::Command,      1, When::Always, {Qt::Key_0},          {},          zoomed,  wholeBlock},
        {"电压范围适应数据", "F",                          Listed::Command,      1, When::Always, {Qt::Key_F},          {},          fits,    fit},
        {"显示或隐藏网格",   "G",                          Listed::Command,      1, When::Always, {Qt::Key_G},          {},          nullptr, grid},
        {"分道或叠加显示",   "L",                          Listed::Command,      1, When::Always, {Qt::Key_L},          {},          nullptr, lanes},
        {"展开或收起提示",   "N 或指向左上角的提示",       Listed::Command,      1, When::Always, {Qt::Key_N},          {},          noticed, openNotices},
        {"显示或隐藏读取节奏", "P",                        Listed::Command,      1, When::Always, {Qt::Key_P},          {},          nullptr, togglePace},
        {"隐藏或显示通道",   nullptr,                      Listed::ChannelsMenu, 1, When::Always, {},                   {},          nullptr, nullptr},
        {"打开或关闭触发",   "T",                          Listed::Command,      2, When::Always, {Qt::Key_T},          {},          nullptr, toggleTrigger},
        {"触发设置",         nullptr,                      Listed::TriggerMenu,  2, When::Always, {},                   {},          triggered, nullptr},
        {"平移时间轴",       "左键拖动或 Shift+滚轮",      Listed::Gesture,      3, When::Always, {},                   {},          nullptr, nullptr},
        {"缩放电压轴",       "Ctrl+滚轮",                  Listed::Gesture,      3, When::Always, {},                   {},          nullptr, nullptr},
        {"隐藏或显示通道",   "单击通道框的颜色块",         Listed::Gesture,      3, When::Always, {},                   {},          nullptr, nullptr},
        {"移动读数光标",     "←、→、Home、End；Esc 隐藏",  Listed::Gesture,      3, When::Always,
         {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End, Qt::Key_Escape}, {},                        nullptr, moveCursor},
        {"移动触发电平",     "拖动左边缘的电平标记，或 ↑、↓", Listed::Gesture,   3, When::Always, {Qt::Key_Up, Qt::Key_Down}, {}, nullptr, moveLevel},
        {"打开菜单",         "右键、菜单键或 Shift+F10",   Listed::KeysOnly,     3, When::Always,
         {Qt::Key_Menu, Qt::ShiftModifier | Qt::Key_F10},                          {},                        nullptr, openMenu},
        {"驱动与设备…",      nullptr,                      Listed::Command,      4, When::Always, {},                   {},          nullptr, report},
    };
    // clang-format on
    return kActions;
}

// Both texts are made at the first call and kept for the program's life, which holds because the
// table never changes. Only the choice between them follows the hold.
const QString& PlotSurface::spokenActions() const {
    static const QString whileLive = spoken(false);
    static const QString whileHeld = spoken(true);
    return state_.held() ? whileHeld : whileLive;
}

// Call once for each plot: every call adds a further set of shortcuts, and Qt treats two enabled
// ones for the same key in one window as ambiguous and activates neither.
void PlotSurface::takeKeysAnywhere() {
    QList<QKeyCombination> keys;
    for (const Action& action : actions()) {
        for (const QKeyCombination key : action.anywhere) {
            // Pause and F8 stand in both the pause and the continue row; without this check each
            // would get two shortcuts.
            if (key.key() != Qt::Key_unknown && !keys.contains(key)) {
                keys << key;
            }
        }
    }
    // The window's shortcuts: they run whichever control has the focus, and none while a box is up.
    for (const QKeyCombination key : keys) {
        new QShortcut(
            QKeySequence(key), this, [this, key] { runAnywhere(key); }, Qt::WindowShortcut);
    }
}

// The shortcut knows its key, not its row. Searching again at each press lets F8 pause a live
// display and continue a held one.
void PlotSurface::runAnywhere(QKeyCombination key) {
    for (const Action& action : actions()) {
        if (action.run && appliesNow(action, state_.held()) &&
            std::find(action.anywhere.begin(), action.anywhere.end(), key) != action.anywhere.end()) {
            action.run(*this, nullptr);
            return;
        }
    }
}

bool PlotSurface::runKey(const QKeyEvent& event) {
    for (const Action& action : actions()) {
        if (action.run && appliesNow(action, state_.held()) && runsOn(action, event)) {
            // The first matching row decides even when its function returns false; later rows are
            // not tried. The up key without a trigger thus ends as unused.
            return action.run(*this, &event);
        }
    }
    return false;
}

// The menu is a snapshot of the plot as it is now, so make a new one for each opening. The plot is
// its parent and deletes it at the latest with itself; the connections have the menu as context
// and end with it.
QMenu* PlotSurface::makeContextMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PlotMenu"));
    menu->setAccessibleName(text("波形图操作"));
    // Taken before the menu opens, since the pointer then moves off to pick an entry.
    const std::optional<double> pointerY = pointer_ ? std::optional<double>(pointer_->y()) : std::nullopt;
    int group = 0;
    for (const Action& action : actions()) {
        if (action.listed == Action::Listed::KeysOnly || !appliesNow(action, state_.held())) {
            continue;
        }
        // Group 0 comes first and needs no separator. Rows of one group must stand together in the
        // table, or the group would be split by separators.
        if (action.group != group) {
            menu->addSeparator();
            group = action.group;
        }
        if (action.listed == Action::Listed::ChannelsMenu) {
            addChannelsMenu(menu, action.name);
            continue;
        }
        if (action.listed == Action::Listed::TriggerMenu) {
            addTriggerMenu(menu, action.name, pointerY);
            continue;
        }
        QAction* added = menu->addAction(menuText(action));
        // Gestures are listed as greyed reminders, with nothing connected to them.
        if (action.listed == Action::Listed::Gesture) {
            added->setEnabled(false);
            continue;
        }
        // A row without a test is enabled whenever it is listed.
        added->setEnabled(!action.enabled || action.enabled(*this));
        const auto run = action.run;
        connect(added, &QAction::triggered, menu, [this, run] { run(*this, nullptr); });
    }
    return menu;
}

void PlotSurface::addChannelsMenu(QMenu* menu, const char* name) {
    QMenu* channels = menu->addMenu(text(name));
    channels->setObjectName(QStringLiteral("PlotChannelsMenu"));
    // Offers the channels the block has, up to the limit. A block with none leaves the submenu
    // empty, and it is disabled below.
    for (int c = 0; c < std::min(state_.block().channelCount, acquisition::kMaxChannels); ++c) {
        QAction* channel = channels->addAction(text("通道 %1").arg(c));
        channel->setCheckable(true);
        // Set before the connection is made, so that showing the present state does not count as a
        // change by the user.
        channel->setChecked(state_.channelShown(c));
        connect(channel, &QAction::toggled, menu, [this, c](bool shown) { state_.setChannelShown(c, shown); });
    }
    channels->setEnabled(!channels->isEmpty());
}

void PlotSurface::addTriggerMenu(QMenu* menu, const char* name, std::optional<double> pointerY) {
    QMenu* settings = menu->addMenu(text(name));
    settings->setObjectName(QStringLiteral("PlotTriggerMenu"));
    const std::optional<display::Trigger> trigger = state_.trigger();
    // Without a trigger the submenu stays empty and disabled, and the code below can rely on
    // having one.
    settings->setEnabled(trigger.has_value());
    if (!trigger) {
        return;
    }
    // A choice of one setting: a radio group whose pick changes it in the trigger as it now is.
    const auto choices = [&](const char* title, const QStringList& names, int current, auto&& apply) {
        QMenu* sub = settings->addMenu(text(title));
        // An action group is exclusive by default: picking one choice unchecks the others.
        auto* group = new QActionGroup(sub);
        for (int i = 0; i < names.size(); ++i) {
            QAction* choice = sub->addAction(names[i]);
            choice->setCheckable(true);
            choice->setChecked(i == current);
            group->addAction(choice);
            // The function is captured by value, because the lambda passed in is gone by the time
            // a choice is picked. The signal is triggered, not toggled, so the choice that loses
            // its check does not write its own value.
            connect(choice, &QAction::triggered, menu, [this, i, apply] {
                // Reading the trigger again keeps its other settings as they are at the pick, and
                // a trigger switched off meanwhile is not brought back.
                if (std::optional<display::Trigger> changed = state_.trigger()) {
                    apply(*changed, i);
                    state_.setTrigger(changed);
                }
            });
        }
    };
    QStringList channels;
    // At least one channel is offered, so with a channel count of 0 the list still holds channel
    // 0.
    for (int c = 0; c < std::max(1, std::min(state_.block().channelCount, acquisition::kMaxChannels)); ++c) {
        channels << text("通道 %1").arg(c);
    }
    choices("触发源", channels, trigger->source, [](display::Trigger& t, int i) { t.source = i; });
    // The index is cast straight to the enum, so these names must follow the order of its values,
    // counted from 0. The same holds for the modes below.
    choices("触发沿", {text("上升沿 ↑"), text("下降沿 ↓"), text("双沿 ↕")}, static_cast<int>(trigger->edge),
            [](display::Trigger& t, int i) { t.edge = static_cast<acquisition::TriggerEdge>(i); });
    choices("触发方式", {text("自动"), text("正常"), text("单次")}, static_cast<int>(trigger->mode),
            [](display::Trigger& t, int i) { t.mode = static_cast<display::TriggerMode>(i); });
    static constexpr double kPositions[] = {0.1, 0.25, 0.5, 0.75, 0.9};
    QStringList positions;
    // Stays -1 when the position is none of the listed ones, and then no choice is checked: 0.25
    // checks the second, 0.3 none.
    int current = -1;
    for (int i = 0; i < 5; ++i) {
        positions << text("%1 %").arg(kPositions[i] * 100);
        current = std::abs(trigger->position - kPositions[i]) < 1e-9 ? i : current;
    }
    choices("触发位置", positions, current, [](display::Trigger& t, int i) { t.position = kPositions[i]; });
    QAction* level = settings->addAction(text("电平设在指针的高度"));
    // Disabled without a pointer height, which is what lets the handler below read it without a
    // test.
    level->setEnabled(pointerY.has_value());
    connect(level, &QAction::triggered, menu, [this, pointerY, source = trigger->source] {
        state_.setTriggerLevel(userYAt(*pointerY, source));
    });
}

// Moves the level by one device row of the picture. A range from 5 V down to -5 V over 500 rows
// gives 0.02 V a press. Returns false without a trigger, which leaves the key unused.
bool PlotSurface::moveTriggerLevel(int key) {
    const std::optional<display::Trigger>& trigger = state_.trigger();
    if (!trigger) {
        return false;
    }
    const display::PlotCoordinates shown = state_.channelCoordinates(trigger->source);
    // With lanes, the source's range spans only its own lane, so the same 10 V over a lane of 100
    // rows makes a step of 0.1 V.
    const display::PictureBand* lane = state_.lanesShown() ? plan_.bandOf(trigger->source) : nullptr;
    const int rows = lane ? lane->rows.count : deviceSize().height();
    // At least one row is assumed, so a plot or lane without height cannot cause a division by
    // zero.
    const double row = (shown.top - shown.bottom) / std::max(1, rows);
    // The step keeps the sign of top minus bottom, so the up key moves the level towards the top
    // edge even if the top has the lower voltage. Any key but Up counts as down; the table binds
    // only these two.
    state_.setTriggerLevel(trigger->level + (key == Qt::Key_Up ? row : -row));
    return true;
}

} // namespace xscale::ui
