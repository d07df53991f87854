#!/usr/bin/env bash
# Cross-builds Google Benchmark for 32-bit Windows (i686-w64-mingw32) from Debian's own source of it,
# the version of this machine's libbenchmark-dev, so that bench/ runs as a 32-bit Windows program.
# The installed prefix is cached in ${XDG_CACHE_HOME:-$HOME/.cache}/xscale/benchmark-windows/<key>, the
# key naming the version, the compiler's version and a digest of the options and the toolchain file, so
# only the first run on a machine builds it. The source and the build folder live under the same cache
# while building and are removed afterwards.
# Set-up: a deb-src entry for the archive this machine already installs from. Prints the prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/lib/packages.sh

install_missing dpkg-dev cmake ninja-build libbenchmark-dev g++-mingw-w64-i686-posix binutils-mingw-w64-i686

toolchain=$root/cmake/mingw-w64-i686.cmake
version=$(dpkg-query -W -f='${Version}' libbenchmark-dev)

# Static, without its own tests (they would need GoogleTest built for Windows too).
options=(
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DGIT_VERSION="${version%%-*}"
    -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF
    -DBENCHMARK_INSTALL_DOCS=OFF
)
cached_windows_prefix benchmark-windows benchmark "$version" "$toolchain" "${options[@]}"
work=$(dirname "$prefix")/work-$(basename "$prefix")

if [ ! -f "$prefix/lib/cmake/benchmark/benchmarkConfig.cmake" ]; then
    rm -rf "$prefix.partial"
    fetch_debian_source benchmark "$version" "$work"
    cmake -S "$source_dir" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$prefix.partial" "${options[@]}" >"$work/configure.log" 2>&1 ||
        { tail -n 40 "$work/configure.log" >&2; exit 1; }
    install_cached_build "$work" "$prefix"
fi
echo "$prefix"
