#!/usr/bin/env bash
# Builds XScale and runs every test: the suite in a release build, the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer (a finding fails the run), the fuzz targets for a
# bounded time, the Qt-free suites and the program on emulated processors with and without AVX2, the
# Qt-free suites as 32- and 64-bit Windows programs under Wine, the 32-bit xscale.exe from its zip under
# Wine, its MSI package installed, upgraded and removed under Wine, and the .deb installed on a clean
# system. The last line adds them all up.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh test
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
log=$(mktemp)
trap 'rm -f "$log"' EXIT

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs" | tee -a "$log"

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DXSCALE_SANITIZE=ON
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
    ctest --test-dir build/sanitize --output-on-failure -j "$jobs" | tee -a "$log"

scripts/test-fuzz.sh | tee -a "$log"
scripts/test-processors.sh | tee -a "$log"
scripts/test-windows.sh | tee -a "$log"
scripts/test-windows-program.sh | tee -a "$log"
scripts/test-windows-installer.sh | tee -a "$log"
scripts/test-package.sh | tee -a "$log"

# "100% tests passed, 0 tests failed out of 233", "fuzz: 4 passed, 0 failed", "wine: 16 passed, 0 failed"
passed=$(sed -n -e 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' \
    -e 's/^[a-z]*: \([0-9]*\) passed, 0 failed$/\1/p' "$log" | awk '{ total += $1 } END { print total }')
echo "all: $passed passed, 0 failed"
