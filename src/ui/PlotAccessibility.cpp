// What assistive technology gets of the plot: a chart, and a description that says what it spans and
// shows, its actions, its notices, the pace's line and the readout's lines.

#include "ui/ColourKey.h"
#include "ui/PlotNotices.h"
#include "ui/PlotSurface.h"

#include <QAccessibleWidget>

namespace xscale::ui {

namespace {

// Composes the spoken form of the plot and registers the interface that carries it. describe()
// reads the view, the plan's lanes and grid, the trigger and the stored notice, pace and readout
// lines, then replaces the widget's description in one go. Nothing is kept between calls, so the
// text is only as fresh as the last call: it has to run again after a change it should tell of.
// Parts with nothing to say are left out, and each part that follows starts a new line.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Qt asks by the meta-object's class name, so the literal must keep matching the class with its
// namespaces. Null for other classes lets Qt go on looking, and the widget test makes the cast
// valid.
QAccessibleInterface* plotAccessibility(const QString& className, QObject* object) {
    if (className == QLatin1String("xscale::ui::PlotSurface") && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Chart);
    }
    return nullptr;
}

} // namespace

void installPlotAccessibility() {
    QAccessible::installFactory(plotAccessibility);
    installColourKeyAccessibility();
}

void PlotSurface::describe() {
    const display::PlotCoordinates& whole = state_.view().whole();
    QString description = QString::fromUtf8("各通道的波形，每个通道一种颜色。横轴：每通道采样 %1 到 %2；"
                                            "纵轴：上 %3 V，下 %4 V。")
                              .arg(whole.left)
                              .arg(whole.right)
                              .arg(whole.top)
                              .arg(whole.bottom);
    if (const QString shown = viewLabel(); !shown.isEmpty()) {
        description += text("\n当前显示：%1").arg(shown);
    }
    // Runs to the channel limit, not the block's count, so a hidden channel is named even if the
    // present block lacks it.
    if (state_.hidden() != 0) {
        QStringList hidden;
        for (int c = 0; c < acquisition::kMaxChannels; ++c) {
            if (!state_.channelShown(c)) {
                hidden << QString::number(c);
            }
        }
        description += text("\n已隐藏的通道：%1").arg(hidden.join(text("、")));
    }
    if (state_.lanesShown()) {
        QStringList lanes;
        for (const display::PictureBand& lane : plan_.bands) {
            // A lane without grid values says its range only, without a step.
            const QString step =
                lane.volts.values.empty() ? QString() : text("，网格每 %1 V").arg(lane.volts.step.step);
            lanes << text("通道 %1（上 %2 V，下 %3 V%4）")
                         .arg(lane.channel)
                         .arg(lane.rows.top)
                         .arg(lane.rows.bottom)
                         .arg(step);
        }
        description += text("\n分道显示，自上而下每道一个通道：%1")
                           .arg(lanes.isEmpty() ? text("无") : lanes.join(text("、")));
    }
    if (state_.gridShown() && !plan_.time.values.empty()) {
        description += text("\n网格：时间每 %1 s").arg(plan_.time.step.step);
        // Overlaid, the first band's step speaks for the plot; with lanes, each lane has given its
        // own above.
        if (!state_.lanesShown() && !plan_.bands.empty() && !plan_.bands[0].volts.values.empty()) {
            description += text("，电压每 %1 V").arg(plan_.bands[0].volts.step.step);
        }
    }
    // Reading the position needs a set trigger, which this branch takes from the status not being
    // empty. A position of 0.25 is said as 25 %.
    if (const QString trigger = triggerStatus(state_); !trigger.isEmpty()) {
        description += QLatin1Char('\n') + trigger +
                       text("；触发位置：视图的 %1 %，时间从触发时刻算起").arg(state_.trigger()->position * 100);
    }
    description += QLatin1Char('\n') + spokenActions();
    if (!notice_.isEmpty()) {
        description += QLatin1Char('\n') + notice_;
    }
    if (!paceLine_.isEmpty()) {
        description += QLatin1Char('\n') + paceLine_;
    }
    if (readoutShown()) {
        description += QLatin1Char('\n') + readout_.lines().join(QLatin1Char('\n'));
    }
    setAccessibleDescription(description);
}

} // namespace xscale::ui
