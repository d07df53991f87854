#!/usr/bin/env bash
# The program's own time between ticks, where a user meets it: the real program on an X display of its own
# (Xvfb), beside the logging driver (tests/support/LoggingDriverLibrary.cpp), whose reads take READ_MS
# (default 15) and whose log is stamped with the time. After SECONDS (default 10) at the start-up block it
# prints how many ticks ran and the median, lowest and highest time from one tick's QZT_CloseDevice to
# the next tick's QZT_OpenDevice: the time the device stands idle between blocks. The Linux program, or the
# 32-bit xscale.exe from its zip under Wine (in the zip folder's Wine prefix, as its tests run it):
#   bench/tick-gaps.sh linux build/release/bin/xscale "build/release/test-drivers/logging/QZT Driver _STD.so"
#   bench/tick-gaps.sh windows build/windows-x86/xscale-0.1.0-windows-x86.zip \
#       "build/windows-x86/tests/test-drivers/logging/QZT Driver _STD.dll"
# Any revision's program can be measured with this tree's logging driver.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
platform=$1 program=$(realpath "$2") logging=$(realpath "$3") seconds=${4:-10} read_ms=${5:-15}
source "$here/../tests/support/x-display.sh"
scratch=$(mktemp -d)
pid= xvfb_pid=
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    [ "$platform" != windows ] || wineserver -k 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

case $platform in
linux)
    cp "$program" "$scratch/xscale"
    cp "$logging" "$scratch/QZT Driver _STD.so"
    run=("$scratch/xscale")
    ;;
windows)
    export WINEPREFIX=$(dirname "$program")/wineprefix
    (cd "$scratch" && cmake -E tar xf "$program")
    folder=$scratch/$(basename "$program" .zip)
    cp "$logging" "$folder/QZT Driver _STD.dll"
    run=("$here/../tests/support/wine.sh" "$folder/xscale.exe")
    ;;
*)
    echo "tick-gaps: no platform $platform" >&2
    exit 2
    ;;
esac

start_private_display
export XSCALE_TEST_DRIVER_LOG=$scratch/calls.log XSCALE_TEST_DRIVER_CLOCK=1 XSCALE_TEST_DRIVER_DATAIN_MS=$read_ms
[ "$platform" != linux ] || export QT_QPA_PLATFORM=xcb
"${run[@]}" >"$scratch/program.log" 2>&1 &
pid=$!
sleep "$seconds"
kill "$pid" 2>/dev/null || true
[ "$platform" != windows ] || wineserver -k 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=

# The start-up probe's close is not a tick's; every later close is followed by the next tick's open.
tr -d '\r' <"$XSCALE_TEST_DRIVER_LOG" | awk '
    $2 ~ /^QZT_CloseDevice/ { closed = $1; ++closes; next }
    $2 ~ /^QZT_OpenDevice/ && closes > 1 { print $1 - closed }
    $2 ~ /^QZT_DataIn/ { ++ticks }
    END { print "ticks", ticks > "/dev/stderr" }' 2>"$scratch/ticks" | sort -n >"$scratch/gaps"
count=$(wc -l <"$scratch/gaps")
[ "$count" -gt 0 ] || { echo "tick-gaps: no tick followed another" >&2; exit 1; }
median=$(sed -n "$(((count + 1) / 2))p" "$scratch/gaps")
echo "$platform: $(cut -d' ' -f2 "$scratch/ticks") ticks in $seconds s with $read_ms ms reads;" \
    "close to next open: median $(awk -v us="$median" 'BEGIN { printf "%.2f", us / 1000 }') ms," \
    "lowest $(awk -v us="$(head -n 1 "$scratch/gaps")" 'BEGIN { printf "%.2f", us / 1000 }') ms," \
    "highest $(awk -v us="$(tail -n 1 "$scratch/gaps")" 'BEGIN { printf "%.2f", us / 1000 }') ms ($count gaps)"
