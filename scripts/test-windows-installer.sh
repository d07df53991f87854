#!/usr/bin/env bash
# The MSI package beside the zip of scripts/build-windows.sh, installed, upgraded and removed under Wine as
# an administrator's deployment would (msiexec /qn), in a Wine prefix made afresh for each run; the
# windows-x86 preset's test windows_installer:
#   1. installed: the program, its licences and the simulated device (in simulated-device\, not beside the
#      program) in the 32-bit Program Files folder's XScale\, a Start-menu shortcut to the program, and an
#      entry in "Apps" with the version and the maker;
#   2. started from the installed folder, with the simulated device copied beside it: the window "Form1";
#   3. the same package with a higher version installed over it: one installed copy, of the new version;
#   4. the first package over the higher version: refused, in Chinese, and the higher version left alone;
#   5. removed: every file, folder, shortcut and "Apps" entry it made is gone, and no file is left in the
#      prefix that was not there before the first install.
# The package of the higher version is built here from the same folder (scripts/lib/msi.sh). Each step
# says what it was doing when it fails, and quotes what Wine and msiexec printed in it.
#   scripts/test-windows-installer.sh <zip>
set -eEuo pipefail
zip=$(realpath "$1")
cd "$(dirname "$0")/.."
out=$(dirname "$zip")
name=$(basename "$zip" .zip)
msi=${zip%.zip}.msi
version=${name#xscale-}
version=${version%-windows-x86}
source scripts/lib/msi.sh
source tests/support/x-display.sh

scratch=$(mktemp -d)
xvfb_pid=
trap 'set +eE; trap - ERR; wineserver -k 2>/dev/null; [ -z "$xvfb_pid" ] || { kill "$xvfb_pid"; wait "$xvfb_pid"; } 2>/dev/null
    rm -rf "$scratch"' EXIT
# The step under way; what its commands print is kept in $scratch/step.log. Until the checks, a command
# that fails ends the test, naming its step.
step() {
    doing=$*
    : >"$scratch/step.log"
}
said() {
    [ ! -s "$scratch/step.log" ] || { echo "it printed:"; tail -n 40 "$scratch/step.log"; }
}
failed_step() {
    # Once, from the script itself: not again from a command substitution or compound command it is in.
    [ "$BASH_SUBSHELL" -eq 0 ] && [ -z "${step_failed:-}" ] || return 0
    step_failed=yes
    echo "installer: failed while $doing: \"${1%%$'\n'*}\" ended with status $2"
    said
}
trap 'failed_step "$BASH_COMMAND" "$?"' ERR
step "starting the X display"
start_private_display 2>"$scratch/step.log"
deadline_seconds=90
step "making a fresh Wine prefix"
rm -rf "$out/wineprefix-installer"
export WINEPREFIX=$out/wineprefix-installer XSCALE_WINE_DISPLAY=$DISPLAY XSCALE_WINE_LOCALE=C.UTF-8
source tests/support/wine-environment.sh 2>"$scratch/step.log"
newer_version=$((${version%%.*} + 1)).0.0
newer=$scratch/${name/$version/$newer_version}.msi
step "making the package of version $newer_version"
build_msi "$out/stage/$name" "$newer_version" "$out/build" "$newer" >"$scratch/step.log" 2>&1
trap - ERR
set +eE

# check STATUS DESCRIPTION: one step's outcome (0 passed).
passed=0
failures=0
check() {
    if [ "$1" -eq 0 ]; then
        passed=$((passed + 1))
        echo "passed: $2"
    else
        failures=$((failures + 1))
        echo "FAILED: $2"
        said
    fi
}

drive=$WINEPREFIX/drive_c
installed=$drive/Program\ Files\ \(x86\)/XScale
# The package puts it in the Start menu of every user (ALLUSERS=1 and ProgramMenuFolder, below); Wine's
# msiexec puts such shortcuts in the installing user's.
shortcuts() {
    find "$drive/ProgramData/Microsoft/Windows/Start Menu" "$drive"/users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu \
        -name 'XScale*.lnk' 2>/dev/null
}
# Every file and folder of the prefix's drive C:, but for what Wine itself rewrites as it runs, and the
# folder of cached packages, which Windows always has.
drive_listing() {
    (cd "$drive" && find . | grep -v -e '^\./windows/temp' -e '^\./users/[^/]*/Temp' -e '\.log$' \
        -e '^\./windows/Installer$' | sort)
}
# msiexec's exit code, once it and the processes it started have ended.
msiexec_status() {
    wine msiexec "$@" >>"$scratch/step.log" 2>&1
    local status=$?
    wineserver -w
    return $status
}
# A property of package $1.
property() {
    msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' -v name="$2" '$1 == name { print $2 }'
}
# The value $2 of the "Apps" entry of product code $1, as the 32-bit view of the registry holds it.
apps_value() {
    wine reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$1" /v "$2" /reg:32 2>/dev/null |
        tr -d '\r' | awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}
before=$(drive_listing)

# 1. Installed.
step "installing $msi"
msiexec_status /i "$(winepath -w "$msi")" /qn
status=$?
ok=1
for file in xscale.exe licenses/LGPL-3.txt licenses/GPL-3.txt licenses/Qt-copyright.txt licenses/Qt.txt \
    "simulated-device/QZT Driver _STD.dll" simulated-device/README.txt; do
    cmp -s "$installed/$file" "$out/stage/$name/$file" || { echo "not installed as packaged: $file"; ok=0; }
done
[ ! -e "$installed/QZT Driver _STD.dll" ] || { echo "a driver library beside the program"; ok=0; }
[ "$(property "$msi" ALLUSERS)" = 1 ] || { echo "not for every user of the machine"; ok=0; }
shortcut=$(shortcuts)
[ -n "$shortcut" ] && strings -a "$shortcut" | grep -qxF 'C:\Program Files (x86)\XScale\xscale.exe' &&
    strings -a -el "$shortcut" | grep -q '\\xscale\.ico$' || { echo "no Start-menu shortcut to the program: $shortcut"; ok=0; }
code=$(property "$msi" ProductCode)
shown_version=$(apps_value "$code" DisplayVersion)
publisher=$(apps_value "$code" Publisher)
[ "$shown_version" = "$version" ] && [ "$publisher" = "XScale developers" ] ||
    { echo "Apps: version '$shown_version', publisher '$publisher'"; ok=0; }
[ "$status" = 0 ] && [ "$ok" = 1 ]
check $? "installed (status $status): Program Files (x86)\\XScale, the Start menu, Apps: $shown_version by $publisher"

# 2. Started from the installed folder beside the simulated device, which a user would copy there.
step "starting the installed program"
cp "$installed/simulated-device/QZT Driver _STD.dll" "$installed/"
wine "C:\\Program Files (x86)\\XScale\\xscale.exe" >>"$scratch/step.log" 2>&1 &
pid=$!
ok=1
end=$((SECONDS + deadline_seconds))
until xdotool search --name '^Form1$' >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$end" ] && kill -0 "$pid" 2>/dev/null || { ok=0; break; }
    sleep 0.3
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
wineserver -w
rm -f "$installed/QZT Driver _STD.dll"
check $((1 - ok)) "started from the installed folder: the window Form1"

# 3. A higher version over it.
step "installing $newer over it"
msiexec_status /i "$(winepath -w "$newer")" /qn
status=$?
newer_code=$(property "$newer" ProductCode)
shown_version=$(apps_value "$newer_code" DisplayVersion)
old_entry=$(apps_value "$code" DisplayVersion)
copies=$(find "$drive" -name xscale.exe | wc -l)
[ "$status" = 0 ] && [ "$shown_version" = "$newer_version" ] && [ -z "$old_entry" ] && [ "$copies" = 1 ]
check $? "$newer_version over $version (status $status): Apps shows ${shown_version:-nothing}, ${old_entry:-no} $version, $copies xscale.exe"

# 4. The older package over the newer: refused (ERROR_INSTALL_FAILURE, of which the exit status keeps the
# low byte), the newer one left as it was, and the refusal in Chinese, both as the package's LaunchCondition
# table holds it and as the box of the basic interface shows it. Wine's msiexec logs no refusal text, so
# the box's is read from Wine's trace of the message box (its non-ASCII characters as \XXXX); Enter
# answers it.
refusal="已安装更新版本的 XScale。请先卸载它，再安装这个版本。"
step "installing $msi over $newer"
WINEDEBUG=+msgbox wine msiexec /i "$(winepath -w "$msi")" /qb >>"$scratch/step.log" 2>"$scratch/refusal.log" &
pid=$!
box=$(window_named '^Install Failed$') && timeout 5 xdotool windowfocus --sync "$box" key Return >/dev/null 2>&1
timeout "$deadline_seconds" tail --pid="$pid" -f /dev/null || kill "$pid" 2>/dev/null
wait "$pid"
status=$?
wineserver -w
shown=$(sed -n 's/.*:trace:msgbox:MSGBOX_OnInit L"\(.*\)"$/\1/p' "$scratch/refusal.log" |
    perl -CS -pe 's/\\([0-9a-f]{4})/chr(hex $1)/ge')
held=$(msiinfo export "$msi" LaunchCondition | tr -d '\r' |
    awk -F'\t' '$1 == "NOT WIX_DOWNGRADE_DETECTED" { print $2 }')
shown_version=$(apps_value "$newer_code" DisplayVersion)
copies=$(find "$drive" -name xscale.exe | wc -l)
[ "$held" = "$refusal" ] && [ "$shown" = "$refusal" ] || echo "the refusal: in the package '$held', shown '$shown'"
[ "$status" = $((1603 % 256)) ] && [ "$held" = "$refusal" ] && [ "$shown" = "$refusal" ] &&
    [ "$shown_version" = "$newer_version" ] && [ -z "$(apps_value "$code" DisplayVersion)" ] && [ "$copies" = 1 ]
check $? "$version over $newer_version refused (status $status) in Chinese: Apps shows ${shown_version:-nothing}, $copies xscale.exe"

# 5. Removed.
step "removing $newer"
msiexec_status /x "$(winepath -w "$newer")" /qn
status=$?
left=$(comm -13 <(echo "$before") <(drive_listing))
[ -n "$left" ] && echo "left behind:" && echo "$left" | head -n 20
[ "$status" = 0 ] && [ ! -e "$installed" ] && [ -z "$(shortcuts)" ] && [ -z "$left" ] &&
    [ -z "$(apps_value "$newer_code" DisplayVersion)" ]
check $? "removed (status $status): no file, shortcut or Apps entry left"

echo "installer: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
