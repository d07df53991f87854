# 32-bit Windows: the maker's driver library is a 32-bit x86 DLL, and only a 32-bit process can load it.
set(XSCALE_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
