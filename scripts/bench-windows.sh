#!/usr/bin/env bash
# Runs bench/'s Qt-free benchmarks (the renderers, the conversion and the tick) as a 32-bit Windows
# program under Wine, on Google Benchmark cross-built from Debian's source
# (scripts/build-benchmark-windows.sh). Builds in build/windows-tests/x86, as scripts/test-windows.sh
# does. Arguments go to the benchmark program, for example:
#   scripts/bench-windows.sh --benchmark_filter='Render|PlainPass|Tick'
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib/windows-tests.sh
install_windows_tools
build_windows x86 >/dev/null
use_wine
wine "$windows_builds/x86/bin/xscale_bench.exe" "$@" </dev/null
