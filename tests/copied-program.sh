#!/usr/bin/env bash
# The program as a user runs it: copied into a fresh folder with a library of the driver's name beside
# it, only in the working directory, or nowhere, and started on an X display of its own (Xvfb), its boxes
# answered with the keyboard and its texts read as a user could copy them (Ctrl+C on a message box,
# Ctrl+A Ctrl+C in a text box). One table of cases serves the Linux program and the 32-bit xscale.exe,
# unpacked from its zip and run under Wine; CTest makes each case a test (tests/CMakeLists.txt).
#   copied-program.sh CASE linux <xscale> <simulated device> <folder of the test drivers>
#   copied-program.sh CASE windows <zip> <folder of the test drivers>
#
# The libraries: sim, the simulated device (on Windows the zip's own); logging, the test driver, which
# logs each call to $XSCALE_TEST_DRIVER_LOG and makes $XSCALE_TEST_DRIVER_LOADED when it is loaded, and
# whose settings are the XSCALE_TEST_DRIVER_* ones; other-width, a library of the driver's name for the
# other width; lacking-import, one that needs a library no folder holds. The program is a copy, the
# program relinked from the Windows relinking kit, a copy run as an older or a newer processor through
# qemu-user (qemu-<its model>: AVX2 code where every processor goes would end the run on a Nehalem), or
# none, for a case that reads the file itself. A case shows the window "Form1" (and the test ends the program, unless a status is given),
# or a box "XScale", which is answered, and then ends with its status; Windows copies a message box's text
# with Ctrl+C, so there the box's text is held to the case's too. What else a case checks is in its
# function below, run while the window is up, or once a box has been answered and the program has ended.
: <<'CASES'
| case                         | runs on | program      | library               | settings                          | shows          | status
| resources                    | windows | -            | none                  | -                                 | -              | -
| window                       | all     | copy         | beside sim            | -                                 | window         | -
| probe                        | all     | copy         | beside logging        | -                                 | window         | -
| no-device                    | all     | copy         | beside logging        | XSCALE_TEST_DRIVER_OPEN=-1        | no-hardware    | 2
| no-library                   | all     | copy         | none                  | -                                 | missing        | 1
| library-in-working-directory | all     | copy         | working-dir logging   | -                                 | missing        | 1
| library-of-the-other-width   | windows | copy         | beside other-width    | -                                 | other-width    | 1
| library-lacking-an-import    | windows | copy         | beside lacking-import | -                                 | lacking-import | 1
| relinked                     | windows | relinked     | beside sim            | -                                 | window         | -
| closed-during-a-long-read    | all     | copy         | beside logging        | XSCALE_TEST_DRIVER_DATAIN_MS=4950 | window         | 0
| closed-then-clicked          | all     | copy         | beside logging        | XSCALE_TEST_DRIVER_DATAIN_MS=4950 | window         | 0
| held-zoomed-panned-resumed   | all     | copy         | beside logging        | -                                 | window         | -
| longest-information-text     | windows | copy         | beside sim            | QZT_SIM_TEXT=fill                 | window         | -
| on-a-nehalem                 | linux   | qemu-Nehalem | beside sim            | QZT_SIM_UNPLUG_AFTER=100          | no-hardware    | 2
| on-a-haswell                 | linux   | qemu-Haswell | beside sim            | QZT_SIM_UNPLUG_AFTER=100          | no-hardware    | 2
CASES
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
name=$1
platform=$2
row=$(grep -E "^\| $name +\|" "$0" | head -n 1)
[ -n "$row" ] || { echo "copied-program: no case $name" >&2; exit 2; }
IFS='|' read -r _ _ _ program library settings shows expected_status <<<"$row"
read -r program <<<"$program"
read -r placement library <<<"$library"
read -r -a settings <<<"$settings"
[ "${settings[0]}" != - ] || settings=()
read -r shows <<<"$shows"
read -r expected_status <<<"$expected_status"

source "$here/support/x-display.sh"
deadline_seconds=90
scratch=$(mktemp -d)
pid=
xvfb_pid=
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

case $platform in
linux)
    built_program=$3 sim=$4 drivers=$5
    driver_file="QZT Driver _STD.so"
    box_copies=no
    # On the X display, whatever platform the rest of the suite runs offscreen on.
    export QT_QPA_PLATFORM=xcb
    # A fresh folder with a copy of the program; echoes the folder.
    copy_program() {
        mkdir -p "$scratch/program"
        cp "$built_program" "$scratch/program/xscale"
        echo "$scratch/program"
    }
    library_file() {
        case $1 in
        sim) echo "$sim" ;;
        *) echo "$drivers/$1/$driver_file" ;;
        esac
    }
    program_file=xscale
    launcher=()
    [[ $program != qemu-* ]] || launcher=(qemu-x86_64 -cpu "${program#qemu-}")
    end_program() {
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    }
    ;;
windows)
    zip=$3 drivers=$4
    out=$(dirname "$zip")
    zip_folder=$(basename "$zip" .zip)
    driver_file="QZT Driver _STD.dll"
    box_copies=yes
    screenshot=$out/xscale-windows-x86-wine.png
    # A prefix of the program's own, and a UTF-8 locale for the texts that pass through the clipboard
    # (Wine's environment, tests/support/wine-environment.sh, leaves Qt its own platform for Windows).
    export WINEPREFIX=$out/wineprefix XSCALE_WINE_LOCALE=C.UTF-8
    [ -f "$zip" ] || { echo "copied-program: no $zip; scripts/build-windows.sh makes it" >&2; exit 1; }
    unpack() {
        mkdir -p "$1"
        (cd "$1" && cmake -E tar xf "$zip")
        echo "$1/$zip_folder"
    }
    copy_program() {
        if [ "$program" = relinked ]; then
            mkdir -p "$scratch/program"
            cp "$out/relink-check/xscale.exe" "$scratch/program/"
            echo "$scratch/program"
        else
            unpack "$scratch/program"
        fi
    }
    library_file() {
        case $1 in
        sim) echo "$(unpack "$scratch/zip")/simulated-device/$driver_file" ;;
        *) echo "$drivers/$1/$driver_file" ;;
        esac
    }
    program_file=xscale.exe
    launcher=("$here/support/wine.sh")
    end_program() {
        wineserver -k 2>/dev/null
        wait "$pid" 2>/dev/null
    }
    ;;
*)
    echo "copied-program: no platform $platform" >&2
    exit 2
    ;;
esac

# Starts the program in folder $1 from working directory $2, with settings NAME=VALUE after them.
start() {
    local folder=$1 workdir=$2
    shift 2
    (cd "$workdir" && exec env "$@" "${launcher[@]}" "$folder/$program_file") >>"$scratch/program.log" 2>&1 &
    pid=$!
}

cleanup() {
    [ -z "$pid" ] || end_program
    [ "$platform" != windows ] || wineserver -k 2>/dev/null
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

export XSCALE_TEST_DRIVER_LOG=$scratch/calls.log XSCALE_TEST_DRIVER_LOADED=$scratch/loaded
# The logging driver's calls, one a line.
calls() {
    [ ! -f "$XSCALE_TEST_DRIVER_LOG" ] || tr -d '\r' <"$XSCALE_TEST_DRIVER_LOG"
}

# The plot's region of window $1 (at 216, 8, 737 x 369 pixels), as a digest.
plot_digest() {
    import -window "$1" -crop 737x369+216+8 +repage ppm:- 2>/dev/null | sha256sum | cut -d' ' -f1
}

# The window's client area, a plot that moves, and a mean such as 0.01234V in each of the first four
# channel boxes.
case_window() {
    local size first second c end mean icons unlike
    sleep 2
    size=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
    [ "$size" = 961x386 ] || fail "the client area is $size"
    first=$(plot_digest "$window")
    sleep 1
    second=$(plot_digest "$window")
    [ -n "$first" ] && [ "$first" != "$second" ] || fail "the plot did not change"
    if [ "$platform" = windows ]; then
        icons=$("$here/support/window-icons.py" "$window" "$scratch/window-icons" | tr '\n' ' ')
        unlike=$(unlike_packaged_icons "$scratch/window-icons")
        echo "the window's icons: $icons"
        [ -n "$icons" ] && [ -z "$unlike" ] || fail "the window's icons ${icons}unlike packaging's: $unlike"
    fi
    [ -z "${screenshot:-}" ] || import -window "$window" "$screenshot" 2>/dev/null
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
        [[ $mean =~ ^-?[0-9]+\.[0-9]{5}V$ ]] || fail "channel $c's box shows \"$mean\""
    done
}

# Start-up makes exactly the probe's three calls, of the library beside the program.
case_probe() {
    local end=$((SECONDS + deadline_seconds)) probe
    while [ "$SECONDS" -lt "$end" ] && [ "$(calls | wc -l)" -lt 3 ]; do
        sleep 0.2
    done
    probe=$(calls | head -n 3)
    echo "probe calls: $(echo "$probe" | tr '\n' ' ')"
    [ "$probe" = $'QZT_OpenDevice(0)\nQZT_GetDeviceDescriptor(text, 64, 5)\nQZT_CloseDevice(5)' ] ||
        fail "the start-up calls were: $probe"
    # Which shows that the mark the next case looks for would tell.
    [ -e "$XSCALE_TEST_DRIVER_LOADED" ] || fail "the library left no mark of its loading"
}

case_no_device() {
    [ "$(calls)" = "QZT_OpenDevice(0)" ] || fail "with no device the calls were: $(calls)"
}

# The library in the working directory is never loaded, let alone called.
case_library_in_working_directory() {
    [ ! -e "$XSCALE_TEST_DRIVER_LOADED" ] || fail "the library in the working directory was loaded"
    [ -z "$(calls)" ] || fail "the library in the working directory was called: $(calls)"
}

# Closed during a read that takes nearly the driver's time-out, 4.95 s: the read's tick ends with its own
# stop and close, no other tick starts, and the program has ended by then. A second tick would add as
# long again; the bound leaves Wine 3.5 s to end a process.
case_closed_during_a_long_read() {
    close_during_a_long_read
}

# The same, and right after the close, while the read still holds the program, a person clicks 读取信息,
# types "abc" into the time span and clicks 设置X轴时间: none of it runs once the read is in, no box
# shows, and the program ends as it would without them.
case_closed_then_clicked() {
    close_during_a_long_read click_and_type_after_the_close
}
click_and_type_after_the_close() {
    sleep 0.2
    # The buttons and the span's box at their places in the client area; with no window manager the keys
    # go to the window under the pointer.
    xdotool mousemove --window "$window" 56 364 click 1 mousemove --window "$window" 160 292 click 1 \
        type --delay 20 abc >/dev/null 2>&1
    xdotool mousemove --window "$window" 56 292 click 1 >/dev/null 2>&1
}

# Space over the plot (which has the focus) holds the display: no tick opens the device and the plot
# stays as it is; the wheel zooms the held block and a drag pans it, still with no device call; Space
# again reads on and the plot moves.
case_held_zoomed_panned_resumed() {
    local opens held zoomed panned end
    sleep 2
    # With no window manager the keys go to the window under the pointer.
    xdotool mousemove --window "$window" 500 200 key space >/dev/null 2>&1
    sleep 1
    opens=$(calls | grep -c '^QZT_OpenDevice')
    held=$(plot_digest "$window")
    sleep 1
    [ "$(plot_digest "$window")" = "$held" ] || fail "the held plot changed"
    xdotool click 4 click 4 click 4 >/dev/null 2>&1
    sleep 1
    zoomed=$(plot_digest "$window")
    [ "$zoomed" != "$held" ] || fail "the wheel did not zoom the held block"
    xdotool mousedown 1 mousemove --window "$window" 450 200 mousemove --window "$window" 300 200 \
        mouseup 1 >/dev/null 2>&1
    sleep 1
    panned=$(plot_digest "$window")
    [ "$panned" != "$zoomed" ] || fail "the drag did not pan the held block"
    [ "$(calls | grep -c '^QZT_OpenDevice')" = "$opens" ] || fail "a tick opened the device while held"
    echo "held after $opens opens: the plot stayed, zoomed and panned"
    xdotool key space >/dev/null 2>&1
    end=$((SECONDS + deadline_seconds))
    while [ "$SECONDS" -lt "$end" ] && [ "$(calls | grep -c '^QZT_OpenDevice')" -le $((opens + 2)) ]; do
        sleep 0.2
    done
    [ "$(calls | grep -c '^QZT_OpenDevice')" -gt $((opens + 2)) ] || fail "the ticks did not go on"
    [ "$(plot_digest "$window")" != "$panned" ] || fail "the plot did not move on"
    [ -z "${screenshot:-}" ] || import -window "$window" "$screenshot" 2>/dev/null
}

# Closes the window once its first read has begun, runs $1 (if given), and waits for the program to end.
close_during_a_long_read() {
    local end=$((SECONDS + deadline_seconds)) closed_at took after box=
    while [ "$SECONDS" -lt "$end" ] && ! calls | grep -q '^QZT_DataIn'; do
        sleep 0.1
    done
    closed_at=$(date +%s%N)
    "$here/support/close-window.py" "$window"
    [ -z "${1:-}" ] || "$1"
    while kill -0 "$pid" 2>/dev/null && [ $((($(date +%s%N) - closed_at) / 1000000)) -lt 20000 ]; do
        [ -z "$(xdotool search --onlyvisible --name '^XScale$' 2>/dev/null)" ] || box=shown
        sleep 0.05
    done
    took=$((($(date +%s%N) - closed_at) / 1000000))
    after=$(calls | sed -n '/^QZT_DataIn/,$p' | tail -n +2 | tr '\n' ' ')
    echo "closed during a 4.95 s read: ended after $took ms, then: $after"
    [ "$took" -lt 8500 ] || fail "the program ended $took ms after the close"
    [ -z "$box" ] || fail "a box showed after the close"
    [ "$after" = "QZT_Stop(5) QZT_CloseDevice(5) " ] ||
        fail "after the close the calls were: $after (all: $(calls | tr '\n' ' '))"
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
            compare -metric AE -fuzz 1% - "$here/../packaging/xscale-${size%x*}.png" null: 2>&1)" = 0 ] ||
            echo -n "$size "
    done
}

# What Windows reads from xscale.exe itself: the icon at 16, 24, 32, 48 and 256 pixels, each packaging/'s
# picture of that size; the version information, naming the project's version and its copyright; and a
# well-formed manifest asking for the user's own rights, naming Windows 10 and 11 and per-monitor DPI
# awareness.
case_resources() {
    local exe version sizes unlike resources numbers value picture
    exe=$(copy_program)/xscale.exe
    version=${zip_folder#xscale-}
    version=${version%-windows-x86}
    wrestool -x --type=group_icon "$exe" >"$scratch/xscale.ico"
    sizes=$(icotool -l "$scratch/xscale.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')
    echo "icon sizes: $sizes"
    [ "$sizes" = "16 24 32 48 256 " ] || fail "the icon's sizes are $sizes"
    mkdir "$scratch/exe-icons"
    icotool -x -o "$scratch/exe-icons" "$scratch/xscale.ico"
    for picture in "$scratch"/exe-icons/*.png; do
        mv "$picture" "$scratch/exe-icons/$(echo "$picture" | sed 's/.*_\([0-9]*x[0-9]*\)x32\.png$/\1/').png"
    done
    unlike=$(unlike_packaged_icons "$scratch/exe-icons")
    [ -z "$unlike" ] || fail "the icons unlike packaging's: $unlike"
    resources=$(i686-w64-mingw32-windres -i "$exe" -O rc | grep -v '^  0x')
    numbers=" FILEVERSION ${version//./, }, 0"
    grep -qx "$numbers" <<<"$resources" || fail "not in the version information: $numbers"
    for value in FileVersion:$version ProductVersion:$version ProductName:XScale OriginalFilename:xscale.exe \
        "CompanyName:XScale developers"; do
        grep -qF "VALUE \"${value%%:*}\", \"${value#*:}\"" <<<"$resources" ||
            fail "not in the version information: $value"
    done
    grep -q 'VALUE "FileDescription", L"XScale ' <<<"$resources" || fail "no description"
    value=$(version_string "$exe" LegalCopyright)
    [ "$value" = "Copyright © 2026 XScale developers" ] || fail "the copyright: '$value'"
    echo "version information: $version"
    wrestool -x --raw --type=24 --name=1 "$exe" >"$scratch/xscale.manifest"
    if xmllint --noout "$scratch/xscale.manifest"; then
        [ "$(manifest 'string(//*[local-name()="requestedExecutionLevel"]/@level)')" = asInvoker ] &&
            [ "$(manifest 'string(//*[local-name()="supportedOS"]/@Id)')" = '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' ] &&
            [ "$(manifest 'string(//*[local-name()="dpiAwareness"])')" = PerMonitorV2 ] ||
            fail "the manifest: $(cat "$scratch/xscale.manifest")"
    else
        fail "no well-formed manifest"
    fi
}
manifest() {
    xmllint --xpath "$1" "$scratch/xscale.manifest" 2>/dev/null
}
# The string $2 of exe $1's version information, decoded from the UTF-16 that Windows shows. Each string
# is a header (whose type word, 1, is the control character U+0001), its key, then its value, NUL-padded.
version_string() {
    wrestool -x --raw --type=16 "$1" | iconv -c -f UTF-16LE -t UTF-8 | tr '\0' '\n' |
        awk -v key="$2" 'found && $0 != "" { if ($0 !~ /\001/) print; exit }
            substr($0, length($0) - length(key) + 1) == key { found = 1 }'
}

# The information text that fills all 2048 characters, with no line break in its padding: "读取信息"
# shows a box that lies on the screen, copies the whole text and closes with Enter.
case_longest_information_text() {
    local text box left top width height screen_width screen_height information end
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
    echo "a box of ${width:-?} x ${height:-?} at ${left:-?},${top:-?} on ${screen_width:-?} x ${screen_height:-?}, ${#information} characters copied"
    [ "$((left + width))" -le "$screen_width" ] && [ "$((top + height))" -le "$screen_height" ] &&
        [ "$left" -ge 0 ] && [ "$top" -ge 0 ] || fail "the box does not lie on the screen"
    [[ $information == *XXXXXXXXXXXXXXXX ]] && [ "${#information}" -ge 2000 ] ||
        fail "the box's text was not the whole information: $information"
    [ "$SECONDS" -lt "$end" ] || fail "Enter did not close the box"
    kill -0 "$pid" 2>/dev/null || fail "the program ended"
}

# A Windows path, as a pattern that matches only itself.
literally() {
    local text=$1
    text=${text//\\/\\\\}
    text=${text//\*/\\*}
    text=${text//\?/\\?}
    text=${text//\[/\\[}
    printf '%s' "$text"
}

# What the box says, after its caption between rules of dashes.
rule=---------------------------
box_says() {
    case $shows in
    no-hardware) box="$rule"$'\nXScale\n'"$rule"$'\n未检测到硬件，请检查设备连接！\n*' ;;
    missing) box="*$driver_file*" ;;
    other-width)
        box="$rule"$'\nXScale\n'"$rule"$'\n驱动程序库“QZT Driver _STD.dll”是 64 位的，而这个 XScale 是 32 位的，'
        box+=$'无法加载它。\n请改用设备厂家提供的 32 位驱动程序库，放在程序所在的文件夹（'
        box+="$(literally "$(winepath -w "$folder" 2>/dev/null)")）中替换它。"$'\n---*'
        ;;
    lacking-import)
        box="$rule"$'\nXScale\n'"$rule"$'\n已找到驱动程序库“QZT Driver _STD.dll”（'
        box+="$(literally "$(winepath -w "$folder/$driver_file" 2>/dev/null)")），"
        box+=$'但它所需的库“xscale-absent.dll”无法加载。\n已查找驱动程序库所在的文件夹、程序所在的文件夹和系统库文件夹。\n'
        box+=$'请安装设备厂家提供的驱动程序或运行库，或把所需的库放在驱动程序库旁边。\n*（错误 126）\n---*'
        ;;
    esac
}

check=case_${name//-/_}
if [ "$program" = - ]; then
    "$check"
    [ "$failures" -eq 0 ]
    exit
fi

start_private_display || exit 1
export XSCALE_WINE_DISPLAY=$DISPLAY
folder=$(copy_program)
box_says
workdir=$scratch/work
mkdir -p "$workdir"
case $placement in
beside) cp "$(library_file "$library")" "$folder/" ;;
working-dir) cp "$(library_file "$library")" "$workdir/" ;;
esac
start "$folder" "$workdir" "${settings[@]}"

if [ "$shows" = window ]; then
    if window=$(window_named '^Form1$'); then
        echo "the window Form1"
        if declare -F "$check" >/dev/null; then
            "$check"
        fi
    else
        fail "no window Form1"
    fi
elif [ "$box_copies" = yes ]; then
    text=$(box_text)
    echo "the box: $(echo "$text" | sed -n '4,$p' | tr '\n' ' ')"
    # shellcheck disable=SC2053
    [[ $text == $box ]] || fail "the box said: $text"
else
    window_named '^XScale$' >/dev/null && echo "the box XScale" || fail "no box XScale"
fi

if [ "$expected_status" = - ]; then
    end_program
else
    answer_box_until_ended "$pid"
    echo "status $status"
    [ "$status" = "$expected_status" ] || fail "the status was $status, not $expected_status"
    if [ "$shows" != window ] && declare -F "$check" >/dev/null; then
        "$check"
    fi
fi
pid=

if [ "$failures" -gt 0 ]; then
    echo "the program's output:"
    tail -n 40 "$scratch/program.log"
    exit 1
fi
