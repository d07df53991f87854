#!/usr/bin/env bash
# Builds XScale and runs every test, one CMake workflow preset (CMakePresets.json) after another:
#   release      the suites, the program as a user runs it on an X display of its own, and the soak
#   sanitize     the same under AddressSanitizer and UndefinedBehaviorSanitizer
#   fuzz         the fuzz targets' kept inputs, then 30 s of fuzzing each
#   windows-x86  the Qt-free suites as 32-bit Windows programs under Wine, and xscale.exe from its zip
#   windows-x64  the Qt-free suites as 64-bit Windows programs under Wine
#   package      the .deb installed on a clean Debian 12 system made with debootstrap
# First what only a shell does: the packages, and Qt and Google Benchmark for Windows built from
# Debian's source (cached, so only a machine's first run builds them). The last line adds up CTest's own
# results, each workflow's JUnit report; the command fails if a workflow did.
set -euo pipefail
cd "$(dirname "$0")/.."

presets=(release sanitize fuzz windows-x86 windows-x64 package)

scripts/setup-debian.sh test
scripts/build-qt-windows.sh >/dev/null
# The 32-bit Windows build also builds the benchmarks, which scripts/bench-windows.sh runs.
benchmark=$(scripts/build-benchmark-windows.sh | tail -n 1)
cmake --preset windows-x86 -Dbenchmark_DIR="$benchmark/lib/cmake/benchmark" >/dev/null

export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
failed=()
for preset in "${presets[@]}"; do
    rm -f "build/junit/$preset.xml"
    echo "== $preset"
    cmake --workflow --preset "$preset" || failed+=("$preset")
done

# CTest's JUnit report: one testsuite with the counts of its test cases.
count() {
    local value
    value=$(xmllint --xpath "string(/testsuite/@$1)" "$2")
    echo "${value:-0}"
}
total_passed=0
total_failed=0
for preset in "${presets[@]}"; do
    report=build/junit/$preset.xml
    if [ ! -s "$report" ]; then
        echo "$preset: no test results"
        continue
    fi
    tests=$(count tests "$report")
    bad=$(count failures "$report")
    skipped=$(($(count skipped "$report") + $(count disabled "$report")))
    echo "$preset: $((tests - bad - skipped)) passed, $bad failed, $skipped skipped"
    total_passed=$((total_passed + tests - bad - skipped))
    total_failed=$((total_failed + bad))
done
[ ${#failed[@]} -eq 0 ] || echo "FAILED: ${failed[*]}"
echo "all: $total_passed passed, $total_failed failed"
[ ${#failed[@]} -eq 0 ]
