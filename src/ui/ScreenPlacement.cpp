/*
 * Clamps a frame's corner into an area one axis at a time, and measures a window's frame from Qt's
 * margins, widened on Windows by the system's own rectangles.
 */
#include "ui/ScreenPlacement.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace xscale::ui {

namespace {

int keptWithin(int start, int length, int areaStart, int areaLength) {
    // The inner max keeps the upper bound from falling below the lower, as std::clamp requires. In
    // an area from 0 to 1920, length 800 moves start 1500 to 1120.
    return std::clamp(start, areaStart, std::max(areaStart, areaStart + areaLength - length));
}

} // namespace

QPoint keptOnTheScreen(const QRect& frame, const QRect& available) {
    return QPoint(keptWithin(frame.left(), frame.width(), available.left(), available.width()),
                  keptWithin(frame.top(), frame.height(), available.top(), available.height()));
}

QMargins wholeFrameMargins(const QWidget& window) {
    QMargins margins = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
#if defined(_WIN32)
    // Qt's margins leave out the invisible borders; Windows' rectangles are in device pixels.
    if (const auto hwnd = reinterpret_cast<HWND>(window.internalWinId())) {
        RECT outer;
        RECT client;
        POINT origin{0, 0};
        if (GetWindowRect(hwnd, &outer) && GetClientRect(hwnd, &client) && ClientToScreen(hwnd, &origin)) {
            const qreal ratio = window.devicePixelRatioF();
            // Rounds part pixels up: 11 device pixels at ratio 1.5 give 8.
            const auto logical = [ratio](LONG device) { return static_cast<int>(std::ceil(device / ratio)); };
            // A client rectangle starts at 0,0, so right and bottom are its size; | keeps the
            // larger margin per side.
            margins = margins | QMargins(logical(origin.x - outer.left), logical(origin.y - outer.top),
                                         logical(outer.right - origin.x - client.right),
                                         logical(outer.bottom - origin.y - client.bottom));
        }
    }
#endif
    return margins;
}

} // namespace xscale::ui
