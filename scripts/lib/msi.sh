# Sourced by build-windows.sh and test-windows-installer.sh, from the repository's root: the MSI package
# of a program folder as build-windows.sh stages it, made with msitools' wixl from packaging/xscale.wxs.
source scripts/lib/packages.sh

# build_msi FOLDER VERSION BUILD OUTPUT: BUILD is the Windows program's CMake build, whose
# packaging/xscale-product.wxi names the maker. wixl takes paths as relative to the .wxs file's folder.
build_msi() {
    local folder=$1 version=$2 build=$3 output=$4
    install_missing wixl
    wixl -a x86 -I "$build/packaging" -D Version="$version" \
        -D Folder="$(realpath --relative-to=packaging "$folder")" -o "$output" packaging/xscale.wxs
}
