#!/usr/bin/env bash
# Cross-builds the Qt-free parts with MinGW-w64 (tests/windows), for 32-bit Windows as the maker's
# library needs and for 64-bit, and runs their suites under Wine, headless: the driver, acquisition and
# display suites and the binding's own tests, each against the simulated device's DLL of its own width.
# The 32-bit build also builds the benchmarks (scripts/bench-windows.sh runs them). Builds in
# build/windows-tests/x86 and x64 (scripts/lib/windows-tests.sh). Fails when a test fails or a program
# crashes.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib/windows-tests.sh
install_windows_tools
build_windows x86
build_windows x64
use_wine

passed=0
failed=0
for arch in x86 x64; do
    while read -r suite; do
        name=$(basename "$suite" .exe)
        report=$windows_builds/$arch/$name.xml
        log=$windows_builds/$arch/$name.log
        rm -f "$report"
        status=0
        wine "$suite" --gtest_output="xml:Z:$report" </dev/null >"$log" 2>&1 || status=$?
        # A crash's exit code may be a multiple of 256, which the shell sees as 0: the report must be
        # there too.
        if [ ! -s "$report" ]; then
            tail -n 30 "$log" >&2
            echo "test-windows: $arch $name ended (exit code $status) without writing its report" >&2
            failed=$((failed + 1))
            continue
        fi
        tests=$(xmllint --xpath 'string(/testsuites/@tests)' "$report")
        bad=$(($(xmllint --xpath 'string(/testsuites/@failures)' "$report") +
            $(xmllint --xpath 'string(/testsuites/@errors)' "$report")))
        if [ "$status" -ne 0 ] || [ "$bad" -ne 0 ] || [ "$tests" -eq 0 ]; then
            grep -B2 -A12 'Failure\|FAILED' "$log" | head -n 80 >&2 || true
            bad=$((bad > 0 ? bad : 1))
        fi
        echo "  $arch $name under Wine: $((tests - bad)) of $tests passed"
        passed=$((passed + tests - bad))
        failed=$((failed + bad))
    done <"$windows_builds/$arch/suites.txt"
done
echo "wine: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
