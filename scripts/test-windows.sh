#!/usr/bin/env bash
# Cross-builds the Windows side of the driver binding with MinGW-w64 (tests/windows) and runs its tests
# under Wine, headless. Fails when a test fails or the program crashes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/windows

source scripts/lib/packages.sh
install_missing cmake ninja-build googletest g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64 libxml2-utils

cmake -S tests/windows -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
cmake --build "$build" -j "$(nproc)"

# One prefix under the build folder, kept between runs (its first start takes a while). No display, no
# Mono or Gecko installer to ask about, and no debugger that would catch a crash and exit 0.
export WINEPREFIX=$build/wineprefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export LC_ALL=C
unset DISPLAY WAYLAND_DISPLAY
trap 'wineserver -k 2>/dev/null || true' EXIT

report=$build/windows-tests.xml
rm -f "$report"
status=0
wine "$build/bin/xscale_windows_tests.exe" --gtest_output="xml:Z:$report" </dev/null || status=$?

# A crash's exit code may be a multiple of 256, which the shell sees as 0: the report must be there too.
if [ ! -s "$report" ]; then
    echo "test-windows: the tests ended (exit code $status) without writing their report" >&2
    exit 1
fi
tests=$(xmllint --xpath 'string(/testsuites/@tests)' "$report")
failures=$(xmllint --xpath 'string(/testsuites/@failures)' "$report")
errors=$(xmllint --xpath 'string(/testsuites/@errors)' "$report")
failed=$((failures + errors))
echo "wine: $((tests - failed)) passed, $failed failed"
if [ "$status" -ne 0 ] || [ "$failed" -ne 0 ] || [ "$tests" -eq 0 ]; then
    exit 1
fi
