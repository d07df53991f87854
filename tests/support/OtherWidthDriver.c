// A library of the driver's file name with none of its functions, built for the other width than the
// program's (tests/driver/CMakeLists.txt): the binding must tell from its header that it cannot load it.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
