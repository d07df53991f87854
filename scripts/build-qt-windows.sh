#!/usr/bin/env bash
# Cross-builds Qt for 32-bit Windows (i686-w64-mingw32) from Debian's own source of qtbase, the version
# of this machine's qt6-base-dev-tools, whose moc, rcc and uic the build uses (QT_HOST_PATH). Only what
# XScale uses: Core, Gui, Widgets and the Windows platform plugin, static and size-optimised.
# The installed prefix is cached in ${XDG_CACHE_HOME:-$HOME/.cache}/xscale/qt-windows/<key>, the key
# naming the Qt version, the compiler's version and a digest of the options and the toolchain file, so
# only the first run on a machine builds it (how long that takes: CONTRIBUTING.md's Windows builds). The
# source and the build folder live under the same cache while building and are removed afterwards.
# Set-up: a deb-src entry for the archive this machine already installs from, in a file of its own.
# Prints the prefix as its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/lib/packages.sh

install_missing dpkg-dev xz-utils cmake ninja-build perl qt6-base-dev qt6-base-dev-tools \
    g++-mingw-w64-i686-posix binutils-mingw-w64-i686

toolchain=$root/cmake/mingw-w64-i686.cmake
# The host Qt's CMake packages, in this build machine's own multiarch folder.
host_cmake=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)

# Debian's tarball lacks src/3rdparty/wintab, which only the tablet events need. Every third-party
# library Qt needs is its bundled copy, since the MinGW sysroot has none of them.
options=(
    -release -static -optimize-size -static-runtime
    -xplatform win32-g++
    -nomake examples -nomake tests
    -no-opengl -no-dbus -no-icu -no-feature-sql -no-feature-network -no-feature-testlib
    -no-feature-printsupport -no-feature-concurrent -no-feature-xml -no-feature-tabletevent
    -qt-zlib -qt-libpng -no-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -qt-doubleconversion
)
cached_windows_prefix qt-windows qtbase "$qt_version" "$toolchain" "${options[@]}"
key=$(basename "$prefix")
work=$(dirname "$prefix")/work-$key

if [ ! -f "$prefix/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
    rm -rf "$prefix.partial"
    fetch_debian_source qt6-base "$qt_version" "$work"

    started=$(date +%s)
    mkdir "$work/build"
    (cd "$work/build" && "$source_dir/configure" -prefix "$prefix.partial" "${options[@]}" \
        -qt-host-path /usr -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DQT_HOST_PATH_CMAKE_DIR="$host_cmake") >"$work/configure.log" 2>&1 ||
        { tail -n 40 "$work/configure.log" >&2; exit 1; }
    # The prefix is relocatable.
    install_cached_build "$work" "$prefix"
    echo "qt-windows: built $key in $(($(date +%s) - started)) s, $(du -sh "$prefix" | cut -f1)" >&2
fi
echo "$prefix"
