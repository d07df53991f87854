# Sourced by the tests that run the real xscale.exe under Wine on an Xvfb display of their own, from the
# repository's root.
source tests/support/x-display.sh

# start_wine_on_display PREFIX: makes the folder $scratch, starts the display and Wine in prefix PREFIX;
# the Wine server, the display and the folder are ended with the script. No Mono or Gecko installer to
# ask about, no debugger that would catch a crash and exit 0, and Qt's own platform for Windows whatever
# the rest of the suite runs on.
start_wine_on_display() {
    scratch=$(mktemp -d)
    xvfb_pid=
    trap 'wineserver -k 2>/dev/null || true; [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
        rm -rf "$scratch"' EXIT
    start_private_display
    export WINEPREFIX=$1
    export WINEARCH=win64
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
    export LC_ALL=C.UTF-8
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    wineboot -i >/dev/null 2>&1
}

# check STATUS DESCRIPTION: one case's outcome (0 passed), counted in $passed and $failures.
passed=0
failures=0
check() {
    if [ "$1" -eq 0 ]; then
        passed=$((passed + 1))
        echo "passed: $2"
    else
        failures=$((failures + 1))
        echo "FAILED: $2"
    fi
}

# A start-up of Wine on a busy two-core machine can be slow: every wait runs until a deadline.
deadline_seconds=90
