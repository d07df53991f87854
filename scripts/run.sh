#!/usr/bin/env bash
# Builds XScale and starts it on the simulated device, which is built beside the program under the
# driver library's file name.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DXSCALE_BUILD_TESTS=OFF -DXSCALE_BUILD_BENCH=OFF
cmake --build build/release --target xscale qzt_sim
exec build/release/bin/xscale
