# Cross-compiling for 64-bit Windows with Debian's MinGW-w64. The -posix compilers, because std::thread
# and std::mutex need their threading model; everything linked statically, so that the programs and
# DLLs run under Wine (or on Windows) without MinGW's run-time DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(XSCALE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${XSCALE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${XSCALE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${XSCALE_MINGW_TRIPLET}-windres)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# Headers and libraries from the MinGW sysroot only; build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${XSCALE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

