// A library of the driver's file name with none of its functions. Loading it leaves a mark, the file
// named by XSCALE_TEST_DECOY_MARK, so a test can tell whether a program loaded it at all. Built for
// 32-bit it is the decoy; built for 64-bit it is a library of the wrong kind for the 32-bit program.
// Built with -DXSCALE_DECOY_NEEDS_ABSENT and linked with an import library made from xscale-absent.def,
// it needs a library that no folder holds: the file is there, and Windows cannot load it (error 126).
#include <windows.h>

#ifdef XSCALE_DECOY_NEEDS_ABSENT
__declspec(dllimport) int xscale_absent(void);
__declspec(dllexport) int xscale_needs_absent(void) {
    return xscale_absent();
}
#endif

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reserved;
    char path[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("XSCALE_TEST_DECOY_MARK", path, sizeof path);
    if (reason == DLL_PROCESS_ATTACH && length > 0 && length < sizeof path) {
        HANDLE mark = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (mark != INVALID_HANDLE_VALUE) {
            CloseHandle(mark);
        }
    }
    return TRUE;
}
