#!/usr/bin/env bash
# Builds XScale (the release preset, in build/release) and starts it on the simulated device, which is
# built beside the program under the driver library's file name.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh run
cmake --preset release >/dev/null
cmake --build --preset release --target xscale qzt_sim
exec build/release/bin/xscale
