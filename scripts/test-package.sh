#!/usr/bin/env bash
# Makes the .deb of a build with cpack, installs it on a clean Debian 12 system made with debootstrap
# (a copy of <build>/clean-system, which is kept for the next run), and starts the installed program
# there on the installed simulated device: it must still be running after a few seconds, with the driver
# library from its own folder bound. The package preset's test (packaging/CMakeLists.txt); needs root or sudo.
# Usage: scripts/test-package.sh <build folder>
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh

build=$(cd "$1" && pwd)
# The package this run of cpack made, whatever others the folder holds.
deb=$(cd "$build" && cpack | sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p')
[ -f "$deb" ] || { echo "package: cpack made no .deb"; exit 1; }

root=$build/root-package
trap 'leave_clean_system "$root"' EXIT
clean_debian_system "$build/clean-system" "$root"
as_root cp "$deb" "$root/tmp/xscale.deb"
as_root chroot "$root" apt-get update -qq
as_root chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/xscale.deb >/dev/null

# Started from a working folder of its own, as a user would; it must run on until stopped.
as_root chroot "$root" sh -c '
    cd /tmp && QT_QPA_PLATFORM=offscreen xscale & pid=$!
    sleep 4
    if ! kill -0 $pid 2>/dev/null; then wait $pid; echo "package: the installed program ended (status $?)"; exit 1; fi
    if ! grep -q "/usr/lib/xscale/QZT Driver _STD.so" /proc/$pid/maps; then
        echo "package: the installed simulated device is not bound"; kill $pid; exit 1
    fi
    kill $pid
    echo "package: the installed program runs on /usr/lib/xscale/QZT Driver _STD.so"
'
