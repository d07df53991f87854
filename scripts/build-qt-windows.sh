#!/usr/bin/env bash
# Cross-builds Qt for 32-bit Windows (i686-w64-mingw32) from Debian's own source of qtbase, the version
# of this machine's qt6-base-dev-tools, whose moc, rcc and uic the build uses (QT_HOST_PATH). Only what
# XScale uses: Core, Gui, Widgets and the Windows platform plugin, static and size-optimised.
# The installed prefix is cached in ${XDG_CACHE_HOME:-$HOME/.cache}/xscale/qt-windows/<key>, the key
# naming the Qt version, the compiler's version and a digest of the options and the toolchain file, so
# only the first run on a machine builds it (about 4 minutes on 15 cores, 22 on 2). The source and the
# build folder live under the same cache while building and are removed afterwards.
# Set-up: a deb-src entry for the archive this machine already installs from, in a file of its own.
# Prints the prefix as its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/lib/packages.sh

install_missing dpkg-dev xz-utils cmake ninja-build perl qt6-base-dev qt6-base-dev-tools \
    g++-mingw-w64-i686-posix binutils-mingw-w64-i686

toolchain=$root/cmake/mingw-w64-i686.cmake
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
compiler_version=$(i686-w64-mingw32-g++-posix -dumpfullversion)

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
digest=$( (printf '%s\n' "${options[@]}"; cat "$toolchain") | sha256sum | cut -c1-12)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/xscale/qt-windows
key=qtbase-${qt_version//[^A-Za-z0-9.]/_}-mingw-i686-gcc${compiler_version}-$digest
prefix=$cache/$key

mkdir -p "$cache"
# One build at a time on a machine: a second caller waits, then finds the prefix made.
exec 9>"$cache/.lock"
flock 9

if [ ! -f "$prefix/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
    # Source of the same archive, suites and components as the machine's Debian entries (deb822, as
    # Debian 12 installs them, or the classic list), and of no other archive.
    if ! apt-cache showsrc qt6-base 2>/dev/null | grep -qx "Version: $qt_version"; then
        if [ -f /etc/apt/sources.list.d/debian.sources ]; then
            awk '/^Types:/ { $0 = "Types: deb-src" } { print }' /etc/apt/sources.list.d/debian.sources |
                as_root tee /etc/apt/sources.list.d/xscale-deb-src.sources >/dev/null
        else
            sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list |
                as_root tee /etc/apt/sources.list.d/xscale-deb-src.list >/dev/null
        fi
        as_root apt-get update -qq
    fi

    work=$cache/work-$key
    rm -rf "$work" "$prefix.partial"
    mkdir -p "$work"
    (cd "$work" && apt-get source -qq "qt6-base=$qt_version")
    source_dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*')

    started=$(date +%s)
    mkdir "$work/build"
    (cd "$work/build" && "$source_dir/configure" -prefix "$prefix.partial" "${options[@]}" \
        -qt-host-path /usr -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake) >"$work/configure.log" 2>&1 ||
        { tail -n 40 "$work/configure.log" >&2; exit 1; }
    cmake --build "$work/build" -j "$(nproc)" >"$work/build.log" 2>&1 ||
        { tail -n 40 "$work/build.log" >&2; exit 1; }
    cmake --install "$work/build" >/dev/null
    # The prefix is relocatable; it takes its final name only once complete.
    mv "$prefix.partial" "$prefix"
    rm -rf "$work"
    echo "qt-windows: built $key in $(($(date +%s) - started)) s, $(du -sh "$prefix" | cut -f1)" >&2
fi
echo "$prefix"
