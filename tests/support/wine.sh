#!/usr/bin/env bash
# Runs a Windows program under Wine as the tests and benchmarks do (wine-environment.sh); CTest's
# emulator in the Windows presets (CMAKE_CROSSCOMPILING_EMULATOR). The program's output comes with
# Windows' line ends made Unix ones, so that CTest reads GoogleTest's lists.
#   tests/support/wine.sh <program.exe> [argument...]
set -uo pipefail
source "$(dirname "$0")/wine-environment.sh" || exit 1

# One server for a whole run of tests, kept for a minute after its last program: one that ends between two
# tests can refuse the next ("recvmsg: Connection reset by peer"), as 32-bit programs met now and then.
wineserver -p60 </dev/null >/dev/null 2>&1

# The session's own processes that a program starts outlive it, and would keep its output open, which
# CTest reads to its end: they are given files, which the program's output is then copied from.
output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
# Now and then on a busy machine Wine fails to start a program at all, before any of it has run, and says
# so in its place ("ShellExecuteEx failed: Internal error."): that start is tried again, up to three times.
# A file that Wine cannot run fails all three.
for attempt in 1 2 3; do
    wine "$@" </dev/null >"$output" 2>"$errors"
    status=$?
    [ "$status" -ne 0 ] && grep -q '^ShellExecuteEx failed' "$output" || break
    echo "wine.sh: Wine did not start $1 (attempt $attempt): $(tr -d '\r' <"$output" | tr '\n' ' ')" >&2
    sleep 1
done
tr -d '\r' <"$output"
tr -d '\r' <"$errors" >&2
exit "$status"
