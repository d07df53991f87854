#pragma once
// The texts of the notices over the plot, made from the facts the plot's state holds: the run's (a
// channel count the descriptor did not give), the hold's, the block's (an incomplete read, or none), its
// samples' (some at or past the converter's full scale) and the pace's (a device that falls behind).

#include "display/PlotState.h"

#include <QString>
#include <QStringList>

namespace xscale::ui {

// Those that have something to say, in that order.
QStringList plotNotices(const display::PlotState& state);

// What the trigger is set to and what it made of the last block read; empty while it is off.
QString triggerStatus(const display::PlotState& state);

// A moment as the notices give it, "HH:mm:ss" on the local clock.
QString clockTime(display::WallClock::time_point at);

// What the person typed, quoted back in a message without letting a long text stretch the box. It is
// cut between two characters as a person sees them, never inside one (a surrogate pair, an accent
// with its letter, an emoji sequence).
QString quoted(const QString& typed);

} // namespace xscale::ui
