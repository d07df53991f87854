#!/usr/bin/env bash
# The real 32-bit xscale.exe, unpacked from the zip of scripts/build-windows.sh into a fresh folder for
# each case, as a user would, and run under Wine on an Xvfb display of its own:
#   0. read back from xscale.exe: the icon at 16, 24, 32, 48 and 256 pixels, each the picture of
#      packaging/'s PNG of that size; the version information, naming the project's version; and a
#      well-formed manifest asking for the user's own rights, naming Windows 10 and 11 and per-monitor
#      DPI awareness;
#   1. beside the simulated device's DLL: a window "Form1" with a client area of 961 x 386 and the
#      program's icon, a plot that changes between two screenshots, and means such as 0.01234V in the
#      first four channel boxes;
#   2. with no device (QZT_SIM_ABSENT=1): the no-hardware box captioned "XScale", then status 2;
#   3. with no DLL beside it: a box naming the file, then status 1;
#   4. with a decoy of the driver's name only in the working directory: the same, and the decoy is not
#      loaded (beside the program, the same decoy is);
#   5. with a 64-bit DLL of the driver's name beside it: the box saying it is 64-bit and this XScale
#      32-bit, and to put the maker's 32-bit library in the program's folder, then status 1;
#   6. with a DLL of the driver's name beside it that needs a library no folder holds: the box saying
#      where the file was found, which library it needs, where XScale looked and what to install, then
#      status 1;
#   7. relinked from the relinking kit with the same Qt, beside the simulated device: the window;
#   8. closed during a read that takes nearly its time-out: it ends once that read's tick is done;
#   9. with an information text that fills all 2048 characters (QZT_SIM_TEXT=fill): "读取信息" shows a
#      box that lies on the screen, copies the whole text and closes with Enter.
# Boxes are answered with the keyboard, and texts read as a user could copy them: Ctrl+C on a message
# box, Ctrl+A Ctrl+C in a text box. The Wine prefix is kept in build/windows-x86/wineprefix.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build/windows-x86

source scripts/lib/packages.sh
# A 32-bit Windows program needs Wine's 32-bit half, from Debian's i386 architecture.
add_architecture i386
install_missing wine wine64 wine32:i386 xvfb xauth xdotool xclip imagemagick x11-utils python3 \
    gcc-mingw-w64-i686-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-i686 icoutils libxml2-utils

zip=$(scripts/build-windows.sh | tail -n 1)
name=$(basename "$zip" .zip)

mkdir -p "$out/decoy-x86" "$out/decoy-x64" "$out/decoy-lacking-import"
for arch in i686:x86 x86_64:x64; do
    "${arch%%:*}-w64-mingw32-gcc-posix" -Wall -Wextra -Werror -O2 -shared -static \
        -o "$out/decoy-${arch##*:}/QZT Driver _STD.dll" tests/support/Decoy.c
done
i686-w64-mingw32-dlltool -d tests/support/xscale-absent.def -l "$out/decoy-lacking-import/libxscale-absent.a"
i686-w64-mingw32-gcc-posix -Wall -Wextra -Werror -O2 -shared -static -DXSCALE_DECOY_NEEDS_ABSENT \
    -o "$out/decoy-lacking-import/QZT Driver _STD.dll" tests/support/Decoy.c \
    "$out/decoy-lacking-import/libxscale-absent.a"

source scripts/lib/wine-display.sh
start_wine_on_display "$out/wineprefix"
set +e

# A fresh copy of the zip's folder; echoes its path.
unpack() {
    mkdir -p "$scratch/$1"
    (cd "$scratch/$1" && cmake -E tar xf "$zip")
    echo "$scratch/$1/$name"
}

# Starts the copy in folder $1 from working directory $2, with further NAME=VALUE settings; sets $pid.
start() {
    local folder=$1 workdir=$2
    shift 2
    (cd "$workdir" && exec env "$@" wine "$folder/xscale.exe") >>"$scratch/wine.log" 2>&1 &
    pid=$!
}

# Echoes the first window whose name matches $1, waiting for it.
window_named() {
    local end=$((SECONDS + deadline_seconds)) window
    while [ "$SECONDS" -lt "$end" ]; do
        window=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
        [ -n "$window" ] && { echo "$window"; return 0; }
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.3
    done
    return 1
}

# Presses keys $2 in window $1 and echoes what they copied; empty if nothing was copied. No window
# manager here: the window is given the keyboard focus directly.
copied_by() {
    # Emptied first, so that nothing copied before can pass for this copy. xclip stays to serve it: its
    # output must not hold our caller's command substitution open.
    xclip -selection clipboard -i </dev/null >/dev/null 2>&1
    timeout 5 xdotool windowfocus --sync "$1" key $2 >/dev/null 2>&1
    sleep 0.3
    timeout 5 xclip -o -selection clipboard 2>/dev/null | tr -d '\r'
}

# Echoes the copied text of the message box (caption, text and button between rules of dashes).
box_text() {
    local end=$((SECONDS + deadline_seconds)) window text
    while [ "$SECONDS" -lt "$end" ]; do
        window=$(window_named '^XScale$') || return 1
        text=$(copied_by "$window" ctrl+c)
        [[ $text == ---* ]] && { echo "$text"; return 0; }
        sleep 0.5
    done
    return 1
}

# The plot's region of window $1 (at 216, 8, 737 x 369 pixels), as a digest.
plot_digest() {
    import -window "$1" -crop 737x369+216+8 +repage ppm:- 2>/dev/null | sha256sum | cut -d' ' -f1
}

# Whether every picture in folder $1 (named <width>x<height>.<format>) is, within a rounding of its
# colours, packaging/'s picture of that size; echoes the sizes that are not.
unlike_packaged_icons() {
    local picture size format
    for picture in "$1"/*; do
        size=$(basename "$picture")
        format=${size#*.}
        size=${size%.*}
        [ "$(convert -size "$size" -depth 8 "$format:$picture" png:- |
            compare -metric AE -fuzz 1% - "packaging/xscale-${size%x*}.png" null: 2>&1)" = 0 ] ||
            echo -n "$size "
    done
}

mkdir -p "$scratch/work"

# 0. What Windows reads from the file itself.
version=${name#xscale-}
version=${version%-windows-x86}
exe=$(unpack resources)/xscale.exe
ok=1
wrestool -x --type=group_icon "$exe" >"$scratch/xscale.ico"
sizes=$(icotool -l "$scratch/xscale.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')
[ "$sizes" = "16 24 32 48 256 " ] || { echo "icon sizes: $sizes"; ok=0; }
mkdir "$scratch/exe-icons"
icotool -x -o "$scratch/exe-icons" "$scratch/xscale.ico"
for picture in "$scratch"/exe-icons/*.png; do
    mv "$picture" "$scratch/exe-icons/$(echo "$picture" | sed 's/.*_\([0-9]*x[0-9]*\)x32\.png$/\1/').png"
done
unlike=$(unlike_packaged_icons "$scratch/exe-icons")
[ -z "$unlike" ] || { echo "icons unlike packaging's: $unlike"; ok=0; }
resources=$(i686-w64-mingw32-windres -i "$exe" -O rc | grep -v '^  0x')
numbers=" FILEVERSION ${version//./, }, 0"
grep -qx "$numbers" <<<"$resources" || { echo "not in the version information: $numbers"; ok=0; }
for value in FileVersion:$version ProductVersion:$version ProductName:XScale OriginalFilename:xscale.exe \
    "CompanyName:XScale developers"; do
    grep -qF "VALUE \"${value%%:*}\", \"${value#*:}\"" <<<"$resources" ||
        { echo "not in the version information: $value"; ok=0; }
done
grep -q 'VALUE "FileDescription", L"XScale ' <<<"$resources" || { echo "no description"; ok=0; }
wrestool -x --raw --type=24 --name=1 "$exe" >"$scratch/xscale.manifest"
manifest() {
    xmllint --xpath "$1" "$scratch/xscale.manifest" 2>/dev/null
}
if xmllint --noout "$scratch/xscale.manifest"; then
    [ "$(manifest 'string(//*[local-name()="requestedExecutionLevel"]/@level)')" = asInvoker ] &&
        [ "$(manifest 'string(//*[local-name()="supportedOS"]/@Id)')" = '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' ] &&
        [ "$(manifest 'string(//*[local-name()="dpiAwareness"])')" = PerMonitorV2 ] ||
        { echo "manifest:"; cat "$scratch/xscale.manifest"; ok=0; }
else
    echo "no well-formed manifest"
    ok=0
fi
check $((1 - ok)) "xscale.exe read back: icon ${sizes% } as packaged, version $version, manifest"

# 1. Beside the simulated device.
folder=$(unpack beside)
cp "$folder/simulated-device/QZT Driver _STD.dll" "$folder/"
start "$folder" "$scratch/work"
ok=1
if window=$(window_named '^Form1$'); then
    sleep 2
    size=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
    [ "$size" = 961x386 ] || { echo "client area $size"; ok=0; }
    icons=$(tests/support/window-icons.py "$window" "$scratch/window-icons" | tr '\n' ' ')
    unlike=$(unlike_packaged_icons "$scratch/window-icons")
    [ -n "$icons" ] && [ -z "$unlike" ] || { echo "window icons ${icons}unlike packaging's: $unlike"; ok=0; }
    first=$(plot_digest "$window")
    sleep 1
    second=$(plot_digest "$window")
    [ -n "$first" ] && [ "$first" != "$second" ] || { echo "the plot did not change"; ok=0; }
    import -window "$window" "$out/xscale-windows-x86-wine.png" 2>/dev/null
    for c in 0 1 2 3; do
        # The box is rewritten every tick; a copy that a tick cut short is simply taken again.
        end=$((SECONDS + deadline_seconds))
        mean=
        while [ "$SECONDS" -lt "$end" ]; do
            xdotool mousemove --window "$window" 50 $((20 + 32 * c)) click 1 >/dev/null 2>&1
            mean=$(copied_by "$window" "ctrl+a ctrl+c")
            [[ $mean =~ ^-?[0-9]+\.[0-9]{5}V$ ]] && break
            sleep 0.3
        done
        echo "channel $c: $mean"
        [[ $mean =~ ^-?[0-9]+\.[0-9]{5}V$ ]] || ok=0
    done
else
    echo "no window Form1"
    ok=0
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
check $((1 - ok)) "beside the simulated device: Form1, $size, icon ${icons% }, a moving plot, four means"

# 2. No device answers.
start "$folder" "$scratch/work" QZT_SIM_ABSENT=1
text=$(box_text)
answer_box_until_ended "$pid"
expected=$'---------------------------\nXScale\n---------------------------\n未检测到硬件，请检查设备连接！'
[[ $text == "$expected"$'\n'* ]] && [ "$status" = 2 ]
check $? "no device: status $status, box: $(echo "$text" | sed -n 4p)"

# 3. No library beside the program.
folder=$(unpack alone)
start "$folder" "$scratch/work"
text=$(box_text)
answer_box_until_ended "$pid"
[[ $text == *'QZT Driver _STD.dll'* ]] && [ "$status" = 1 ]
check $? "no library: status $status, box: $(echo "$text" | sed -n 4p)"

# 4. A decoy in the working directory only. Beside the program the same decoy is loaded, which shows
# that its mark would tell.
export XSCALE_TEST_DECOY_MARK=$scratch/decoy-loaded
mkdir -p "$scratch/decoy"
cp "$out/decoy-x86/QZT Driver _STD.dll" "$scratch/decoy/"
start "$folder" "$scratch/decoy"
text=$(box_text)
answer_box_until_ended "$pid"
ok=0
[[ $text == *'QZT Driver _STD.dll'* ]] && [ "$status" = 1 ] && [ ! -e "$XSCALE_TEST_DECOY_MARK" ] || ok=1
decoy_status=$status
folder=$(unpack decoy-beside)
cp "$out/decoy-x86/QZT Driver _STD.dll" "$folder/"
start "$folder" "$scratch/work"
text=$(box_text)
answer_box_until_ended "$pid"
[ -e "$XSCALE_TEST_DECOY_MARK" ] || ok=1
check $ok "decoy in the working directory: status $decoy_status, not loaded (loaded when beside the program)"

# 5. A 64-bit library of the driver's name beside the 32-bit program.
folder=$(unpack wrong-kind)
cp "$out/decoy-x64/QZT Driver _STD.dll" "$folder/"
start "$folder" "$scratch/work"
text=$(box_text)
answer_box_until_ended "$pid"
expected=$'---------------------------\nXScale\n---------------------------\n'
expected+=$'驱动程序库“QZT Driver _STD.dll”是 64 位的，而这个 XScale 是 32 位的，无法加载它。\n'
expected+="请改用设备厂家提供的 32 位驱动程序库，放在程序所在的文件夹（$(winepath -w "$folder" 2>/dev/null)）中替换它。"
[[ $text == "$expected"$'\n---'* ]] && [ "$status" = 1 ]
check $? "64-bit library beside it: status $status, box: $(echo "$text" | sed -n 4,5p | tr '\n' ' ')"

# 6. A library beside the program that needs one that is nowhere.
folder=$(unpack lacking-import)
cp "$out/decoy-lacking-import/QZT Driver _STD.dll" "$folder/"
start "$folder" "$scratch/work"
text=$(box_text)
answer_box_until_ended "$pid"
expected="已找到驱动程序库“QZT Driver _STD.dll”（$(winepath -w "$folder/QZT Driver _STD.dll" 2>/dev/null)），"
expected+=$'但它所需的库“xscale-absent.dll”无法加载。\n已查找驱动程序库所在的文件夹、程序所在的文件夹和系统库文件夹。\n'
expected+=$'请安装设备厂家提供的驱动程序或运行库，或把所需的库放在驱动程序库旁边。\n'
[[ $(echo "$text" | sed -n '4,$p') == "$expected"*'（错误 126）'$'\n---'* ]] && [ "$status" = 1 ]
check $? "a library beside it that needs a missing one: status $status, box: $(echo "$text" | sed -n 4,7p | tr '\n' ' ')"

# 7. The program relinked from the relinking kit (as scripts/build-windows.sh relinks it) runs as well.
folder=$scratch/relinked
mkdir -p "$folder"
cp "$out/relink-check/xscale.exe" "$scratch/beside/$name/simulated-device/QZT Driver _STD.dll" "$folder/"
start "$folder" "$scratch/work"
window_named '^Form1$' >/dev/null
check $? "relinked from the kit: the window Form1"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

# 8. Closed during a read that takes 4.95 s: the program ends with that read's tick, without a second.
folder=$scratch/beside/$name
start "$folder" "$scratch/work" QZT_SIM_DATAIN=slow
took=
if window=$(window_named '^Form1$'); then
    sleep 1
    closed_at=$(date +%s%N)
    tests/support/close-window.py "$window"
    while kill -0 "$pid" 2>/dev/null && [ $(( ($(date +%s%N) - closed_at) / 1000000 )) -lt 30000 ]; do
        sleep 0.05
    done
    took=$(( ($(date +%s%N) - closed_at) / 1000000 ))
fi
kill "$pid" 2>/dev/null
wait "$pid"
status=$?
# What is left of the first read, at most 4 s, and Wine's own ending; a second tick would add 4.95 s.
[ -n "$took" ] && [ "$took" -lt 7500 ] && [ "$status" = 0 ]
check $? "closed during a slow read: ended after ${took:-?} ms, status $status"

# 9. The longest information text, with no line break in its padding.
start "$folder" "$scratch/work" QZT_SIM_TEXT=fill
ok=0
if window=$(window_named '^Form1$'); then
    # The button "读取信息" at 8, 352, 97 x 25.
    xdotool mousemove --window "$window" 56 364 click 1 >/dev/null 2>&1
    text=$(box_text)
    box=$(window_named '^XScale$')
    read -r left top width height < <(xwininfo -id "$box" |
        awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } /Width:/ { w = $2 }
             /Height:/ { h = $2 } END { print x, y, w, h }')
    read -r screen_width screen_height < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
    information=$(echo "$text" | sed -n '4,/^---/p' | sed '$d' | tr -d '\n')
    timeout 5 xdotool windowfocus --sync "$box" key Return >/dev/null 2>&1
    end=$((SECONDS + deadline_seconds))
    while xdotool search --name '^XScale$' >/dev/null 2>&1 && [ "$SECONDS" -lt "$end" ]; do
        sleep 0.3
    done
    [ "$((left + width))" -le "$screen_width" ] && [ "$((top + height))" -le "$screen_height" ] &&
        [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [[ $information == *XXXXXXXXXXXXXXXX ]] &&
        [ "${#information}" -ge 2000 ] && [ "$SECONDS" -lt "$end" ] && kill -0 "$pid" 2>/dev/null && ok=1
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
check $((1 - ok)) "a 2048-character information text: a box of ${width:-?} x ${height:-?} at ${left:-?},${top:-?} on ${screen_width:-?} x ${screen_height:-?}, ${#information} characters copied"

echo "windows: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
