#pragma once
// Where a window goes on the screen.

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

namespace xscale::ui {

// The top-left corner that puts `frame` (a window's frame, title bar included) on `available` (the
// screen less its task bars): moved no further than it takes to lie on it. On an axis where the frame
// is larger than the area it starts at the area's start, so that the title bar and the controls at the
// left and top stay on the screen and what is cut off is at the right and bottom.
QPoint keptOnTheScreen(const QRect& frame, const QRect& available);

// What `window`'s frame adds around it, as the window system knows it so far: a window manager adds its
// frame only once the window is up. On Windows the whole of the window's rectangle, with the borders that
// Windows 10 leaves invisible and Wine draws.
QMargins wholeFrameMargins(const QWidget& window);

} // namespace xscale::ui
