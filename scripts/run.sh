#!/usr/bin/env bash
# Builds XScale (the program preset, in build/program: the program and the simulated device, no tests)
# and starts it on the simulated device, which is built beside the program under the driver library's
# file name. It needs only what `scripts/setup-debian.sh run` installs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh run
cmake --preset program >/dev/null
cmake --build --preset program
exec build/program/bin/xscale
