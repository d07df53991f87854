#!/usr/bin/env bash
# Runs a Windows program under Wine as the tests and benchmarks do; CTest's emulator in the Windows
# presets (CMAKE_CROSSCOMPILING_EMULATOR). The prefix is $WINEPREFIX, by default build/wineprefix of this
# repository, made on its first use; a 64-bit prefix runs 32-bit programs too. No Mono or Gecko installer
# to ask about, no debugger that would catch a crash and exit 0, no messages of Wine's own, and the
# program's output, with Windows' line ends made Unix ones so that CTest reads GoogleTest's lists.
# Without a display and in the C locale, whose code page (1252) the suites expect, unless the caller names
# them: XSCALE_WINE_DISPLAY, an X display; XSCALE_WINE_LOCALE, a locale.
#   tests/support/wine.sh <program.exe> [argument...]
set -uo pipefail

export WINEPREFIX=${WINEPREFIX:-$(cd "$(dirname "$0")/../.." && pwd)/build/wineprefix}
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export LC_ALL=${XSCALE_WINE_LOCALE:-C}
unset WAYLAND_DISPLAY
if [ -n "${XSCALE_WINE_DISPLAY:-}" ]; then
    export DISPLAY=$XSCALE_WINE_DISPLAY
else
    unset DISPLAY
fi

# A new prefix is made whole before any program runs in it: Wine would otherwise finish making it in the
# background, under the first programs.
if [ ! -e "$WINEPREFIX/.xscale-ready" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -e "$WINEPREFIX/.xscale-ready" ]; then
            wineboot -i >/dev/null 2>&1 && wineserver -w && touch "$WINEPREFIX/.xscale-ready"
        fi
    ) 9>"$WINEPREFIX.lock"
fi

# One server for a whole run of tests, kept for a minute after its last program: one that ends between two
# tests can refuse the next ("recvmsg: Connection reset by peer"), as 32-bit programs met now and then.
wineserver -p60 </dev/null >/dev/null 2>&1

# The session's own processes that a program starts outlive it, and would keep its output open, which
# CTest reads to its end: they are given files, which the program's output is then copied from.
output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
wine "$@" </dev/null >"$output" 2>"$errors"
status=$?
tr -d '\r' <"$output"
tr -d '\r' <"$errors" >&2
exit "$status"
