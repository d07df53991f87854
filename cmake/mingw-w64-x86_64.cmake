# 64-bit Windows: the Qt-free suites as 64-bit programs (the maker's 32-bit library cannot load in them).
set(XSCALE_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
