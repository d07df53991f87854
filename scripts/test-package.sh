#!/usr/bin/env bash
# Makes the .deb of a build with cpack, installs it on a clean Debian 12 system made with debootstrap
# (kept in <build>/root for the next run), and starts the installed program there on the installed
# simulated device: it must still be running after a few seconds, with the driver library from its own
# folder bound. The package preset's test (packaging/CMakeLists.txt); needs root or sudo.
# Usage: scripts/test-package.sh <build folder>
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh

build=$(cd "$1" && pwd)
(cd "$build" && cpack >/dev/null)
deb=$(ls "$build"/xscale_*_amd64.deb)

# The same Debian mirror this machine installs from.
mirror=$(debian_archives | cut -f1 | tr ' ' '\n' | grep -v security | head -n 1 || true)
if [ -z "$mirror" ]; then
    echo "package: no Debian mirror found in this machine's apt sources"
    exit 1
fi
root=$build/root
if [ ! -x "$root/usr/bin/apt-get" ]; then
    as_root rm -rf "$root"
    as_root debootstrap --variant=minbase bookworm "$root" "$mirror" >"$build/debootstrap.log" ||
        { tail -n 40 "$build/debootstrap.log"; exit 1; }
fi

cleanup() {
    as_root umount "$root/proc" 2>/dev/null || true
}
trap cleanup EXIT
as_root mount -t proc proc "$root/proc"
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
