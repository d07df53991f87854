# Cross-compiling for Windows with Debian's MinGW-w64, for the architecture XSCALE_MINGW_ARCH (i686 or
# x86_64) that the toolchain file naming it sets before it includes this one. The -posix compilers,
# because std::thread and std::mutex need their threading model; everything linked statically, so that
# the programs and DLLs run under Wine (or on Windows) without MinGW's run-time DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
if(XSCALE_MINGW_ARCH STREQUAL "i686")
    set(CMAKE_SYSTEM_PROCESSOR x86)
    # Doubles in SSE2 registers, never x87's 80-bit extended precision: the conversion, the means and the
    # plot must come out bitwise as they do on 64-bit.
    set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
    set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
elseif(XSCALE_MINGW_ARCH STREQUAL "x86_64")
    set(CMAKE_SYSTEM_PROCESSOR x86_64)
else()
    message(FATAL_ERROR "XSCALE_MINGW_ARCH is \"${XSCALE_MINGW_ARCH}\": a MinGW-w64 toolchain file sets i686 or x86_64")
endif()

set(XSCALE_MINGW_TRIPLET ${XSCALE_MINGW_ARCH}-w64-mingw32)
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
