#!/usr/bin/env bash
# The real program, copied to folders of its own as a user would install it, on an X display of its own
# (Xvfb), its boxes answered with the keyboard:
#   1. with a driver library of that name beside the copy, start-up makes exactly the probe's three calls;
#   2. with the library only in the working directory, it is not loaded: a box names the file and the
#      program ends with status 1 once the box is answered;
#   3. with a device that does not answer, the no-hardware box shows, and the program has ended (status
#      2) once it is answered.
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

echo "copied program: $((3 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
