#!/usr/bin/env bash
# Runs bench/'s Qt-free benchmarks (the renderers, the conversion and the tick) as a 32-bit Windows
# program under Wine, on Google Benchmark cross-built from Debian's source
# (scripts/build-benchmark-windows.sh). Builds in the windows-x86 preset's folder, build/windows-x86/tests.
# Arguments go to the benchmark program, for example:
#   scripts/bench-windows.sh --benchmark_filter='Render|PlainPass|Tick'
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh test
source scripts/lib/windows.sh
configure_windows_x86
cmake --build --preset windows-x86 --target xscale_bench >/dev/null
exec tests/support/wine.sh build/windows-x86/tests/bin/xscale_bench.exe "$@" </dev/null
