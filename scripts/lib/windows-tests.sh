# Sourced by test-windows.sh and bench-windows.sh, from the repository's root: the Qt-free parts
# cross-built with MinGW-w64 (tests/windows) in build/windows-tests/x86 and x64, and the Wine they run
# under, with one prefix for both beside them (its first start takes a while).
source scripts/lib/packages.sh
windows_builds=$PWD/build/windows-tests

install_windows_tools() {
    # 32-bit programs need Wine's i386 half.
    add_architecture i386
    install_missing cmake ninja-build googletest libxml2-utils \
        g++-mingw-w64-i686-posix binutils-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 \
        wine wine64 wine32:i386
}

# Configures and builds tests/windows for x86, with bench/ on Google Benchmark built for it, or x64.
build_windows() {
    local arch=$1 toolchain=mingw-w64-x86_64 bench=()
    if [ "$arch" = x86 ]; then
        toolchain=mingw-w64-i686
        bench=(-DXSCALE_BUILD_BENCH=ON
            -Dbenchmark_DIR="$(scripts/build-benchmark-windows.sh | tail -n 1)/lib/cmake/benchmark")
    fi
    cmake -S tests/windows -B "$windows_builds/$arch" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/$toolchain.cmake" "${bench[@]}"
    cmake --build "$windows_builds/$arch" -j "$(nproc)"
}

# No display, no Mono or Gecko installer to ask about, and no debugger that would catch a crash and exit
# 0. A 64-bit prefix runs 32-bit programs too. The Wine server ends with the script.
use_wine() {
    export WINEPREFIX=$windows_builds/wineprefix
    export WINEARCH=win64
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
    export LC_ALL=C
    unset DISPLAY WAYLAND_DISPLAY
    trap 'wineserver -k 2>/dev/null || true' EXIT
}
