// A library of the driver's file name with none of its functions. Built for the other width than the
// program's, the binding must tell from its header that it cannot load it (tests/driver/CMakeLists.txt).
// Built with -DXSCALE_NEEDS_ABSENT and linked with an import library made from xscale-absent.def, it
// needs a library that no folder holds: the file is there, and Windows cannot load it (error 126).
#include <windows.h>

#ifdef XSCALE_NEEDS_ABSENT
__declspec(dllimport) int xscale_absent(void);
__declspec(dllexport) int xscale_needs_absent(void) {
    return xscale_absent();
}
#endif

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
