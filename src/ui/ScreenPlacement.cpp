/*
 * Clamps each axis on its own to find a window's corner.
 */
#include "ui/ScreenPlacement.h"

#include <algorithm>

namespace xscale::ui {

namespace {

int keptWithin(int start, int length, int areaStart, int areaLength) {
    // The max keeps clamp's upper bound from falling below its lower: length 1200 in 0 to 1000
    // gives 0, not -200.
    return std::clamp(start, areaStart, std::max(areaStart, areaStart + areaLength - length));
}

} // namespace

QPoint keptOnTheScreen(const QRect& frame, const QRect& available) {
    return QPoint(keptWithin(frame.left(), frame.width(), available.left(), available.width()),
                  keptWithin(frame.top(), frame.height(), available.top(), available.height()));
}

} // namespace xscale::ui
