#!/usr/bin/env bash
# Builds XScale and runs every test: each workflow preset of CMakePresets.json in turn (release, with the
# suites and the program also as older and newer processors; the sanitizers; fuzzing; the Windows builds
# under Wine, with the zip's xscale.exe and its MSI; the package; their configure presets say what each
# holds). First what only a shell does: the packages, and Qt and Google Benchmark for Windows built from
# Debian's source (cached, so only a machine's first run builds them). The last line adds up CTest's own
# results, each workflow's JUnit report in build/junit/; the command fails if a workflow did.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh test
scripts/build-qt-windows.sh >/dev/null
# The 32-bit Windows build also builds the benchmarks, which scripts/bench-windows.sh runs.
source scripts/lib/windows.sh
configure_windows_x86

mapfile -t presets < <(cmake --list-presets=workflow | sed -n 's/^  "\([^"]*\)".*/\1/p')
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
rm -rf build/junit
failed=()
for preset in "${presets[@]}"; do
    echo "== $preset"
    started=$SECONDS
    cmake --workflow --preset "$preset" || failed+=("$preset")
    echo "== $preset: $((SECONDS - started)) s"
done

# CTest's JUnit report: one testsuite with the counts of its test cases.
count() {
    local value
    value=$(xmllint --xpath "string(/testsuite/@$1)" "$2")
    echo "${value:-0}"
}
total_passed=0
total_failed=0
for report in build/junit/*.xml; do
    [ -s "$report" ] || continue
    tests=$(count tests "$report")
    bad=$(count failures "$report")
    skipped=$(($(count skipped "$report") + $(count disabled "$report")))
    echo "$(basename "$report" .xml): $((tests - bad - skipped)) passed, $bad failed, $skipped skipped"
    total_passed=$((total_passed + tests - bad - skipped))
    total_failed=$((total_failed + bad))
done
[ ${#failed[@]} -eq 0 ] || echo "FAILED: ${failed[*]}"
echo "all: $total_passed passed, $total_failed failed"
[ ${#failed[@]} -eq 0 ]
