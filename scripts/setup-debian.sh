#!/usr/bin/env bash
# Installs what building, running and testing XScale needs on Debian 12, and only what is missing.
# Usage: scripts/setup-debian.sh [run|test]
set -euo pipefail
source "$(dirname "$0")/lib/packages.sh"

purpose=${1:-run}
packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-wqy-microhei
)
if [ "$purpose" = test ]; then
    # A locale with a decimal comma; a real X display, a keyboard and a window manager's close request
    # (Python's ctypes) for the copied-program test; processors without AVX2 emulated for the suites and
    # the program; the MSI package's tools, and a reader of the Windows program's resources.
    packages+=(locales xvfb xauth xdotool python3 qemu-user wixl msitools icoutils)
fi

install_missing "${packages[@]}"

# One locale with a decimal comma, so the tests can show that numbers ignore the locale.
if [ "$purpose" = test ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
