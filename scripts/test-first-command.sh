#!/usr/bin/env bash
# The README's first command where a new user meets it: on a copy of the clean Debian 12 system that the
# package test uses (nothing installed but debootstrap's minbase, and sudo with a user allowed to use it,
# as on a user's own machine), that user runs scripts/run.sh in a copy of this source tree. It must install
# what it needs, build, and start the program on the simulated device. The program's window goes to an X
# display of this machine (Xvfb), which the clean system reaches through the display's abstract socket;
# the program ticks if its window is up, its plot changes from one look to the next, and the simulated
# device it binds is the one built beside it. The package preset's test; needs root or sudo, xdotool and
# ImageMagick. Usage: scripts/test-first-command.sh <build folder>
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh

build=$(cd "$1" && pwd)
root=$build/root-first-command
source tests/support/x-display.sh
deadline_seconds=120
pid= xvfb_pid=
cleanup() {
    [ -z "$pid" ] || as_root kill "$pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    leave_clean_system "$root"
}
trap cleanup EXIT
clean_debian_system "$build/clean-system" "$root"

# The new user's machine: sudo, and the source tree as the user would have unpacked it.
as_root chroot "$root" apt-get update -qq
as_root chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq sudo >/dev/null
as_root chroot "$root" useradd --create-home --shell /bin/bash newuser
echo 'newuser ALL=(ALL) NOPASSWD: ALL' | as_root tee "$root/etc/sudoers.d/newuser" >/dev/null
as_root mkdir "$root/home/newuser/xscale"
tar -c --exclude=./build --exclude=./.git --exclude=./.cache . | as_root tar -x -C "$root/home/newuser/xscale"
as_root chroot "$root" chown -R newuser:newuser /home/newuser/xscale

start_private_display
started=$SECONDS
as_root chroot "$root" su - newuser -c "cd xscale && DISPLAY=$DISPLAY scripts/run.sh" \
    >"$build/first-command.log" 2>&1 &
runner=$!

# The program, once run.sh has built it and started it in its place (exec, from the tree's root).
end=$((SECONDS + 3000))
while [ "$SECONDS" -lt "$end" ] && kill -0 "$runner" 2>/dev/null; do
    pid=$(pgrep -f "^build/program/bin/xscale$" | head -n 1 || true)
    [ -z "$pid" ] || break
    sleep 1
done
if [ -z "$pid" ]; then
    tail -n 40 "$build/first-command.log"
    echo "first command: the program never started"
    exit 1
fi
echo "first command: installed, built and started in $((SECONDS - started)) s"

window=$(window_named '^Form1$') || { tail -n 40 "$build/first-command.log"; echo "first command: no window"; exit 1; }
sleep 2
first=$(import -window "$window" -crop 737x369+216+8 +repage ppm:- 2>/dev/null | sha256sum)
sleep 1
second=$(import -window "$window" -crop 737x369+216+8 +repage ppm:- 2>/dev/null | sha256sum)
import -window "$window" "$build/first-command.png" 2>/dev/null || true
failed=0
[ "$first" != "$second" ] || { echo "first command: the plot did not change"; failed=1; }
as_root grep -q "/home/newuser/xscale/build/program/bin/QZT Driver _STD.so" "/proc/$pid/maps" ||
    { echo "first command: the simulated device beside the program is not bound"; failed=1; }
[ "$failed" = 1 ] || echo "first command: the window is up and its plot changes ($build/first-command.png)"
exit "$failed"
