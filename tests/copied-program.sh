#!/usr/bin/env bash
# The real program, copied to folders of its own as a user would install it, on an X display of its own
# (Xvfb), its boxes answered with the keyboard:
#   1. with a driver library of that name beside the copy, start-up makes exactly the probe's three calls;
#   2. with the library only in the working directory, it is not loaded: a box names the file and the
#      program ends with status 1 once the box is answered;
#   3. with a device that does not answer, the no-hardware box shows, and the program has ended (status
#      2) once it is answered;
#   4. closed during a long read, it ends once that read's tick is done, with no call after its own.
# Usage: copied-program.sh <xscale executable> <folder of the logging driver>
set -uo pipefail
program=$1
drivers=$2
source "$(dirname "$0")/support/x-display.sh"
scratch=$(mktemp -d)
xvfb_pid=
trap 'rm -rf "$scratch"; [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null' EXIT
start_private_display || exit 1
export XSCALE_TEST_DRIVER_LOG=$scratch/calls.log
# On the X display, whatever platform the rest of the suite runs offscreen on.
export QT_QPA_PLATFORM=xcb
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# Slow start-ups (a sanitizer build on a busy two-core machine) must not read as failures: every wait
# below runs until its deadline, not for a fixed number of tries.
deadline_seconds=90

# 1. A library of the driver's name beside a copy of the program.
mkdir -p "$scratch/beside"
cp "$program" "$scratch/beside/xscale"
cp "$drivers/QZT Driver _STD.so" "$scratch/beside/"
(cd "$scratch" && exec "$scratch/beside/xscale") &
pid=$!
end=$((SECONDS + deadline_seconds))
while [ "$SECONDS" -lt "$end" ] && [ "$(cat "$XSCALE_TEST_DRIVER_LOG" 2>/dev/null | wc -l)" -lt 3 ]; do
    sleep 0.2
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
expected=$'QZT_OpenDevice(0)\nQZT_GetDeviceDescriptor(text, 64, 5)\nQZT_CloseDevice(5)'
probe=$(head -n 3 "$XSCALE_TEST_DRIVER_LOG" 2>/dev/null)
[ "$probe" = "$expected" ] || fail "start-up calls were: $probe"
echo "probe calls: $(echo "$probe" | tr '\n' ' ')"

# 2. The library in the working directory only.
rm -f "$XSCALE_TEST_DRIVER_LOG"
mkdir -p "$scratch/alone" "$scratch/decoy"
cp "$program" "$scratch/alone/xscale"
cp "$drivers/QZT Driver _STD.so" "$scratch/decoy/"
(cd "$scratch/decoy" && exec "$scratch/alone/xscale") &
answer_box_until_ended $!
[ "$status" = 1 ] || fail "with the library only in the working directory the status was $status"
[ ! -s "$XSCALE_TEST_DRIVER_LOG" ] || fail "the library in the working directory was called"
echo "library in the working directory only: status $status"

# 3. No device answers.
rm -f "$XSCALE_TEST_DRIVER_LOG"
(cd "$scratch" && XSCALE_TEST_DRIVER_OPEN=-1 exec "$scratch/beside/xscale") &
answer_box_until_ended $!
[ "$status" = 2 ] || fail "with no device the status was $status"
[ "$(cat "$XSCALE_TEST_DRIVER_LOG")" = "QZT_OpenDevice(0)" ] || fail "with no device the calls were: $(cat "$XSCALE_TEST_DRIVER_LOG")"
echo "no device: status $status"

# 4. Closed during a long read: the read's tick ends with its own stop and close, no other tick starts,
#    and the program has ended by then. Each read takes 4 s here, so a second tick would show.
rm -f "$XSCALE_TEST_DRIVER_LOG"
(cd "$scratch" && XSCALE_TEST_DRIVER_DATAIN_MS=4000 exec "$scratch/beside/xscale") &
pid=$!
end=$((SECONDS + deadline_seconds))
while [ "$SECONDS" -lt "$end" ] && ! grep -q '^QZT_DataIn' "$XSCALE_TEST_DRIVER_LOG" 2>/dev/null; do
    sleep 0.1
done
window=
while [ "$SECONDS" -lt "$end" ] && [ -z "$window" ]; do
    window=$(xdotool search --name '^Form1$' 2>/dev/null | head -n 1)
    [ -n "$window" ] || sleep 0.1
done
closed_at=$(date +%s%N)
[ -n "$window" ] && "$(dirname "$0")/support/close-window.py" "$window"
while kill -0 "$pid" 2>/dev/null && [ $(( ($(date +%s%N) - closed_at) / 1000000 )) -lt 20000 ]; do
    sleep 0.05
done
took=$(( ($(date +%s%N) - closed_at) / 1000000 ))
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
status=$?
after=$(sed -n '/^QZT_DataIn/,$p' "$XSCALE_TEST_DRIVER_LOG" | tail -n +2 | tr '\n' ' ')
[ -n "$window" ] || fail "no window to close"
[ "$took" -lt 7000 ] || fail "the program ended ${took} ms after the close"
[ "$status" = 0 ] || fail "closed, the status was $status"
[ "$after" = "QZT_Stop(5) QZT_CloseDevice(5) " ] ||
    fail "after the close the calls were: $after (all: $(tr '\n' ' ' <"$XSCALE_TEST_DRIVER_LOG"))"
echo "closed during a 4 s read: ended after $took ms, status $status, then: $after"

echo "copied program: $((4 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
