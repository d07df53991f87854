# Sourced by build-windows.sh and test-windows-installer.sh, from the repository's root: the MSI package
# of a program folder as build-windows.sh stages it, made with msitools' wixl from packaging/xscale.wxs.
source scripts/lib/packages.sh

# build_msi FOLDER VERSION BUILD OUTPUT: BUILD is the Windows program's CMake build, whose
# packaging/xscale-product.wxi names the maker. wixl takes paths as relative to the .wxs file's folder.
# wixl writes the package's strings in the code page of the language WINDOWS_LANGUAGE names (zh_CN: 936,
# the package's Codepage) but marks them as in the installing system's own, so that any other system
# would garble them (and with no language named, it drops every Chinese one); msibuild then marks them as
# in the package's Codepage, which Windows Installer reads them in.
build_msi() {
    local folder=$1 version=$2 build=$3 output=$4 codepage tables
    install_missing wixl msitools libxml2-utils
    codepage=$(xmllint --xpath 'string(/*/*[local-name()="Product"]/@Codepage)' packaging/xscale.wxs)
    tables=$(mktemp -d)
    printf '\r\n\r\n%s\t_ForceCodepage\r\n' "$codepage" >"$tables/_ForceCodepage.idt"
    WINDOWS_LANGUAGE=zh_CN wixl -a x86 -I "$build/packaging" -D Version="$version" \
        -D Folder="$(realpath --relative-to=packaging "$folder")" -o "$output" packaging/xscale.wxs &&
        WINDOWS_LANGUAGE=zh_CN msibuild "$output" -i "$tables/_ForceCodepage.idt"
    local status=$?
    rm -rf "$tables"
    return $status
}
