#!/usr/bin/env bash
# Cross-builds the Qt-free parts with MinGW-w64 (tests/windows), for 32-bit Windows as the maker's
# library needs and for 64-bit, and runs their suites under Wine, headless: the driver, acquisition,
# display and plot suites and the binding's own tests, each against the simulated device's DLL of its
# own width. Builds in build/windows-tests/x86 and x64, with one Wine prefix for both beside them (its
# first start takes a while). Fails when a test fails or a program crashes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
builds=$root/build/windows-tests

source scripts/lib/packages.sh
# 32-bit programs need Wine's i386 half.
add_architecture i386
install_missing cmake ninja-build googletest libxml2-utils \
    g++-mingw-w64-i686-posix binutils-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 \
    wine wine64 wine32:i386

declare -A toolchain=([x86]=mingw-w64-i686 [x64]=mingw-w64-x86_64)
for arch in x86 x64; do
    cmake -S tests/windows -B "$builds/$arch" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/${toolchain[$arch]}.cmake"
    cmake --build "$builds/$arch" -j "$(nproc)"
done

# No display, no Mono or Gecko installer to ask about, and no debugger that would catch a crash and exit
# 0. A 64-bit prefix runs 32-bit programs too.
export WINEPREFIX=$builds/wineprefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export LC_ALL=C
unset DISPLAY WAYLAND_DISPLAY
trap 'wineserver -k 2>/dev/null || true' EXIT

passed=0
failed=0
for arch in x86 x64; do
    while read -r suite; do
        name=$(basename "$suite" .exe)
        report=$builds/$arch/$name.xml
        rm -f "$report"
        status=0
        wine "$suite" --gtest_output="xml:Z:$report" </dev/null >"$builds/$arch/$name.log" 2>&1 || status=$?
        # A crash's exit code may be a multiple of 256, which the shell sees as 0: the report must be
        # there too.
        if [ ! -s "$report" ]; then
            tail -n 30 "$builds/$arch/$name.log" >&2
            echo "test-windows: $arch $name ended (exit code $status) without writing its report" >&2
            failed=$((failed + 1))
            continue
        fi
        tests=$(xmllint --xpath 'string(/testsuites/@tests)' "$report")
        bad=$(($(xmllint --xpath 'string(/testsuites/@failures)' "$report") +
            $(xmllint --xpath 'string(/testsuites/@errors)' "$report")))
        if [ "$status" -ne 0 ] || [ "$bad" -ne 0 ] || [ "$tests" -eq 0 ]; then
            grep -B2 -A12 'Failure\|FAILED' "$builds/$arch/$name.log" | head -n 80 >&2 || true
            bad=$((bad > 0 ? bad : 1))
        fi
        echo "  $arch $name under Wine: $((tests - bad)) of $tests passed"
        passed=$((passed + tests - bad))
        failed=$((failed + bad))
    done <"$builds/$arch/suites.txt"
done
echo "wine: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
