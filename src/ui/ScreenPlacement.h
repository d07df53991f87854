#pragma once
// Where a window goes on the screen.

#include <QPoint>
#include <QRect>

namespace xscale::ui {

// The top-left corner that puts `frame` (a window's frame, title bar included) on `available` (the
// screen less its task bars): moved no further than it takes to lie on it. On an axis where the frame
// is larger than the area it starts at the area's start, so that the title bar and the controls at the
// left and top stay on the screen and what is cut off is at the right and bottom.
QPoint keptOnTheScreen(const QRect& frame, const QRect& available);

} // namespace xscale::ui
