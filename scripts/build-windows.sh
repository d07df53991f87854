#!/usr/bin/env bash
# Makes XScale for 32-bit Windows, the kind of program that can load the maker's 32-bit driver library:
# cross-built with MinGW-w64 (cmake/mingw-w64-i686.cmake) against the static Qt of
# scripts/build-qt-windows.sh (cached outside the work tree, built only on a machine's first run).
# Writes, into FOLDER (by default build/windows-x86/):
#   xscale-<version>-windows-x86.zip         the program's folder: xscale.exe, the licences, and
#                                            simulated-device/ with the simulated device and a note;
#   xscale-<version>-windows-x86.msi         the same folder as an installer package (packaging/xscale.wxs);
#   xscale-<version>-windows-x86-relink.zip  XScale's object files and a CMake project that relinks
#                                            them with another Qt (the LGPL's relinking terms).
# Builds in FOLDER/build with the windows-x86-program preset. Prints the zip's path as its last line.
# Usage: scripts/build-windows.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$(realpath -m "${1:-$root/build/windows-x86}")

qt=$(scripts/build-qt-windows.sh | tail -n 1)
version=$(sed -n 's/^project(XScale VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=xscale-$version-windows-x86
mkdir -p "$out"

cmake --preset windows-x86-program -B "$out/build" -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    >"$out/configure.log" || { cat "$out/configure.log" >&2; exit 1; }
# On stderr, so that a caller reading the zip's path from stdout still sees a failed build's errors.
cmake --build "$out/build" -j "$(nproc)" >&2

rm -rf "$out/stage" "$out/$name.zip" "$out/$name-relink.zip"
folder=$out/stage/$name
cmake --install "$out/build" --prefix "$folder" --strip >/dev/null
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
mkdir "$folder/licenses"
cp /usr/share/common-licenses/LGPL-3 "$folder/licenses/LGPL-3.txt"
cp /usr/share/common-licenses/GPL-3 "$folder/licenses/GPL-3.txt"
cp /usr/share/doc/libqt6core6/copyright "$folder/licenses/Qt-copyright.txt"
sed "s/@QT_VERSION@/$qt_version/g; s/@NAME@/$name/g; s/\$/\r/" packaging/qt-licence.txt >"$folder/licenses/Qt.txt"

# The relinking kit: the program's own objects and libraries, as linked into xscale.exe.
kit=$out/stage/$name-relink
mkdir -p "$kit/objects" "$kit/lib"
find "$out/build/src/CMakeFiles/xscale.dir" -name '*.obj' -exec cp {} "$kit/objects/" \;
cp "$out"/build/src/libxscale_{ui,display,acquisition,processor,driver}.a "$kit/lib/"
cp packaging/relink/CMakeLists.txt cmake/mingw-w64-i686.cmake cmake/mingw-w64.cmake "$kit/"
# It must relink as it says: a kit that no longer links would meet no terms.
cmake -S "$kit" -B "$out/relink-check" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$kit/mingw-w64-i686.cmake" >"$out/relink-check.log" &&
    cmake --build "$out/relink-check" >>"$out/relink-check.log" ||
    { cat "$out/relink-check.log" >&2; exit 1; }

(cd "$out/stage" && cmake -E tar cf "$out/$name.zip" --format=zip "$name" &&
    cmake -E tar cf "$out/$name-relink.zip" --format=zip "$name-relink")
source scripts/lib/msi.sh
rm -f "$out/$name.msi"
build_msi "$folder" "$version" "$out/build" "$out/$name.msi" >&2
echo "windows: xscale.exe $(stat -c %s "$folder/xscale.exe") bytes, $name.zip $(stat -c %s "$out/$name.zip") bytes," \
    "$name.msi $(stat -c %s "$out/$name.msi") bytes" >&2
echo "$out/$name.zip"
