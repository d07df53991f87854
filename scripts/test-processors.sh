#!/usr/bin/env bash
# XScale on processors it does not run on here, through Debian's qemu-user, which refuses an instruction
# that the processor it stands for lacks (SIGILL): a Nehalem, which has SSE2 to SSE4.2 but no AVX, as
# many lab PCs are; and, as the control, a Haswell, which has AVX2. On each:
#   - every suite of the release build in build/test that needs no Qt (the driver, acquisition, display
#     and plot, and simulated device suites);
#   - the program itself on an Xvfb display of its own, on the simulated device through the real binding,
#     which unplugs after 100 opens: the window "Form1", a start-up and 99 ticks of the paced device
#     (about 5 s here), then the no-hardware box, and status 2 once it is answered.
# AVX2 code that leaked into a path every processor runs would end a run on the Nehalem.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh test >/dev/null
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/test -j "$(nproc)" >/dev/null
bin=$PWD/build/test/bin

source tests/support/x-display.sh
scratch=$(mktemp -d)
xvfb_pid=
trap '[ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null; rm -rf "$scratch"' EXIT
start_private_display
deadline_seconds=120

set +e
passed=0
failed=0
cpus=(Nehalem Haswell)
# The suites all at once, in the background, while the program runs on the display.
suites=()
for cpu in "${cpus[@]}"; do
    for suite in "$bin"/*_tests; do
        ldd "$suite" | grep -q libQt6 && continue
        log=$scratch/$(basename "$suite")-$cpu.log
        (qemu-x86_64 -cpu "$cpu" "$suite" --gtest_brief=1 >"$log" 2>&1; echo $? >"$log.status") &
        suites+=($!)
    done
done

# The program: status 2 once the no-hardware box is answered, which only a run that went through its
# ticks reaches.
for cpu in "${cpus[@]}"; do
    started=$(date +%s%N)
    QT_QPA_PLATFORM=xcb QZT_SIM_UNPLUG_AFTER=100 qemu-x86_64 -cpu "$cpu" "$bin/xscale" >"$scratch/xscale-$cpu.log" 2>&1 &
    pid=$!
    end=$((SECONDS + deadline_seconds))
    until xdotool search --onlyvisible --name '^Form1$' >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$end" ] && kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    shown=$(date +%s%N)
    until xdotool search --onlyvisible --name '^XScale$' >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$end" ] && kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    ticked=$((($(date +%s%N) - shown) / 1000000))
    answer_box_until_ended "$pid"
    if [ "$status" = 2 ]; then
        echo "  xscale on a $cpu: window after $(((shown - started) / 1000000)) ms, ticks for $ticked ms, status 2"
        passed=$((passed + 1))
    else
        tail -n 20 "$scratch/xscale-$cpu.log" >&2
        echo "  xscale on a $cpu: FAILED, status $status"
        failed=$((failed + 1))
    fi
done

wait "${suites[@]}"
for cpu in "${cpus[@]}"; do
    for log in "$scratch"/*_tests-"$cpu".log; do
        name=$(basename "$log" "-$cpu.log")
        status=$(cat "$log.status")
        ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\? from .* ran\..*/\1/p' "$log")
        good=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\./\1/p' "$log")
        skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?.*/\1/p' "$log")
        if [ "$status" -ne 0 ] || [ -z "$ran" ] || [ "${good:-0}" -eq 0 ]; then
            grep -A8 'Failure\|FAILED' "$log" | head -n 40 >&2
            echo "  $name on a $cpu: FAILED, status $status"
            failed=$((failed + 1))
        else
            echo "  $name on a $cpu: $good passed, ${skipped:-0} skipped"
            passed=$((passed + 1))
        fi
    done
done
echo "processors: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
