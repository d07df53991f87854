#!/usr/bin/env bash
# Installs what building, running and testing XScale needs on Debian 12, and only what is missing: for
# `run`, the program's build; for `test`, also what every preset of CMakePresets.json needs.
# Usage: scripts/setup-debian.sh [run|test]
set -euo pipefail
source "$(dirname "$0")/lib/packages.sh"

purpose=${1:-run}
packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    fonts-wqy-microhei
)
if [ "$purpose" = test ]; then
    packages+=(
        # The suites and the benchmarks.
        libgtest-dev libgmock-dev libbenchmark-dev
        # A locale with a decimal comma; a real X display, a keyboard, a clipboard, screenshots and a
        # window manager's close request (Python's ctypes) for the program's own cases.
        locales xvfb xauth xdotool xclip imagemagick x11-utils python3
        # fuzz: clang and libFuzzer.
        clang-14 libclang-rt-14-dev
        # windows-x86 and windows-x64: MinGW-w64, GoogleTest's source to build for Windows, and Wine,
        # whose 32-bit half comes from Debian's i386 architecture.
        g++-mingw-w64-i686-posix binutils-mingw-w64-i686 gcc-mingw-w64-i686-posix
        g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 gcc-mingw-w64-x86-64-posix googletest
        wine wine64 wine32:i386
        # Processors without AVX2, emulated for the suites and the program.
        qemu-user
        # The MSI package's tools, and a reader of the Windows program's resources.
        wixl msitools icoutils
        # package: a clean system to install the .deb on.
        debootstrap dpkg-dev file
        # scripts/test.sh reads CTest's JUnit reports.
        libxml2-utils
    )
    add_architecture i386
fi

install_missing "${packages[@]}"

# One locale with a decimal comma, so the tests can show that numbers ignore the locale.
if [ "$purpose" = test ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
