// window-rectangles.exe TITLE: the rectangles Windows gives each shown top-level window captioned TITLE,
// as the program's cases check them: its whole rectangle, frame and borders included, and the area of its
// screen that the task bars leave, both in device pixels, one window a line:
//   window LEFT TOP RIGHT BOTTOM work LEFT TOP RIGHT BOTTOM
// Nothing for a window whose caption is anything else, an empty one included.
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

static const wchar_t* wanted;

static BOOL CALLBACK printIfCaptioned(HWND window, LPARAM found) {
    wchar_t caption[256];
    RECT whole;
    MONITORINFO screen = {.cbSize = sizeof screen};
    if (!IsWindowVisible(window) || GetWindowTextW(window, caption, 256) <= 0 ||
        wcscmp(caption, wanted) != 0 || !GetWindowRect(window, &whole) ||
        !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &screen)) {
        return TRUE;
    }
    printf("window %ld %ld %ld %ld work %ld %ld %ld %ld\n", whole.left, whole.top, whole.right, whole.bottom,
           screen.rcWork.left, screen.rcWork.top, screen.rcWork.right, screen.rcWork.bottom);
    ++*(int*)found;
    return TRUE;
}

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 2) {
        fprintf(stderr, "usage: window-rectangles.exe TITLE\n");
        return 2;
    }
    // Device pixels, as the program itself, aware of the screen's scale, has them.
    SetProcessDPIAware();
    wanted = argv[1];
    int found = 0;
    EnumWindows(printIfCaptioned, (LPARAM)&found);
    return found > 0 ? 0 : 1;
}
