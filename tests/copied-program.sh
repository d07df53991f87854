#!/usr/bin/env bash
# The program as a user runs it: copied into a fresh folder with a library of the driver's name beside
# it, only in the working directory, or nowhere, and started on an X display of its own (Xvfb), its boxes
# answered with the keyboard and its texts read as a user could copy them (Ctrl+C on a message box,
# Ctrl+A Ctrl+C in a text box). One table of cases serves the Linux program and the 32-bit xscale.exe,
# unpacked from its zip and run under Wine; CTest makes each case a test (tests/CMakeLists.txt).
#   copied-program.sh CASE linux <xscale> <simulated device> <folder of the test drivers>
#   copied-program.sh CASE windows <zip> <folder of the test drivers> <window-rectangles.exe>
#
# The libraries: sim, the simulated device (on Windows the zip's own); logging, the test driver, which
# logs each call to $XSCALE_TEST_DRIVER_LOG and makes $XSCALE_TEST_DRIVER_LOADED when it is loaded, and
# whose settings are the XSCALE_TEST_DRIVER_* ones; other-width, a library of the driver's name for the
# other width; lacking-import, one that needs a library no folder holds. The program is a copy, the
# program relinked from the Windows relinking kit, a copy run as an older or a newer processor through
# qemu-user (qemu-<its model>: AVX2 code where every processor goes would end the run on a Nehalem), or
# none, for a case that reads the file itself. It runs at a scale of 100 % on a screen of 1280 x 800, or
# at 200 % on one of 2560 x 1600 (QT_SCALE_FACTOR on Linux; under Wine, as Windows sets it, 192 dots per
# inch in the prefix's registry). A case shows the window "Form1" (and the test ends the program, unless
# a status is given), or a box captioned "XScale", which is answered, and then ends with its status; the
# box copies its caption and text with Ctrl+C as Windows' message boxes do, and is held to the case's.
# What else a case checks is in its function below, run while the window is up, or once a box has been
# answered and the program has ended. Until the program has started, the case stops at the first command
# that fails, naming the step and the command, with what that printed.
: <<'CASES'
| case                         | runs on | program      | library               | settings                          | scale | shows          | status
| resources                    | windows | -            | none                  | -                                 | 100 % | -              | -
| window                       | all     | copy         | beside sim            | -                                 | 100 % | window         | -
| window-at-200-percent        | all     | copy         | beside sim            | -                                 | 200 % | window         | -
| probe                        | all     | copy         | beside logging        | -                                 | 100 % | window         | -
| no-device                    | all     | copy         | beside logging        | XSCALE_TEST_DRIVER_OPEN=-1        | 100 % | no-hardware    | 2
| no-library                   | all     | copy         | none                  | -                                 | 100 % | missing        | 1
| library-in-working-directory | all     | copy         | working-dir logging   | -                                 | 100 % | missing        | 1
| library-of-the-other-width   | windows | copy         | beside other-width    | -                                 | 100 % | other-width    | 1
| library-lacking-an-import    | windows | copy         | beside lacking-import | -                                 | 100 % | lacking-import | 1
| relinked                     | windows | relinked     | beside sim            | -                                 | 100 % | window         | -
| closed-during-a-long-read    | all     | copy         | beside logging        | XSCALE_TEST_DRIVER_DATAIN_MS=4950 | 100 % | window         | 0
| closed-then-clicked          | all     | copy         | beside logging        | XSCALE_TEST_DRIVER_DATAIN_MS=4950 | 100 % | window         | 0
| held-zoomed-panned-resumed   | all     | copy         | beside logging        | -                                 | 100 % | window         | -
| input-shown-before-the-read  | all     | copy         | beside logging        | XSCALE_TEST_DRIVER_DATAIN_MS=3000 | 100 % | window         | -
| trigger-stands-still         | all     | copy         | beside sim            | -                                 | 100 % | window         | -
| longest-information-text     | all     | copy         | beside sim            | QZT_SIM_TEXT=fill                 | 100 % | window         | -
| tallest-information-text     | all     | copy         | beside sim            | QZT_SIM_TEXT=lines                | 100 % | window         | -
| framed-once-shown            | linux   | copy         | beside sim            | QZT_SIM_TEXT=lines                | 100 % | window         | -
| user-information             | all     | copy         | beside sim            | -                                 | 100 % | window         | -
| tooltips                     | all     | copy         | beside sim            | -                                 | 100 % | window         | -
| on-a-nehalem                 | linux   | qemu-Nehalem | beside sim            | QZT_SIM_UNPLUG_AFTER=100          | 100 % | no-hardware    | 2
| on-a-haswell                 | linux   | qemu-Haswell | beside sim            | QZT_SIM_UNPLUG_AFTER=100          | 100 % | no-hardware    | 2
CASES
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
name=$1
platform=$2
row=$(grep -E "^\| $name +\|" "$0" | head -n 1)
[ -n "$row" ] || { echo "copied-program: no case $name" >&2; exit 2; }
IFS='|' read -r _ _ _ program library settings scale shows expected_status <<<"$row"
read -r program <<<"$program"
read -r placement library <<<"$library"
read -r -a settings <<<"$settings"
[ "${settings[0]}" != - ] || settings=()
read -r scale _ <<<"$scale"
# Logical pixels to the display's.
ratio=$((scale / 100))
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
# The step the case is setting up, named when a command of it fails; what its commands print is kept in
# $scratch/step.log.
doing="reading the case"
step() {
    doing=$*
    : >"$scratch/step.log"
}
failed_step() {
    # Once, from the script itself: not again from a command substitution or compound command it is in.
    [ "$BASH_SUBSHELL" -eq 0 ] && [ -z "${step_failed:-}" ] || return 0
    step_failed=yes
    echo "copied-program: $name: failed while $doing: \"${1%%$'\n'*}\" ended with status $2"
    [ ! -s "$scratch/step.log" ] || { echo "it printed:"; tail -n 40 "$scratch/step.log"; }
}
# The point X Y of the window's client area, in logical pixels, as the display has it.
point() {
    echo "$(($1 * ratio)) $(($2 * ratio))"
}

case $platform in
linux)
    built_program=$3 sim=$4 drivers=$5
    driver_file="QZT Driver _STD.so"
    # On the X display, whatever platform the rest of the suite runs offscreen on.
    export QT_QPA_PLATFORM=xcb
    [ "$ratio" = 1 ] || settings+=("QT_SCALE_FACTOR=$ratio")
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
    # The X window and the frame that _NET_FRAME_EXTENTS (left, right, top, bottom) puts around it: with
    # no window manager, none, unless a case plays one.
    whole_rectangles() {
        local frame
        frame=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p' | tr -d ' ')
        xwininfo -id "$1" | awk -v frame="${frame:-0,0,0,0}" '
            /Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
            /Width:/ { w = $2 } /Height:/ { h = $2 }
            END { split(frame, f, ","); print x - f[1], y - f[3], x + w + f[2], y + h + f[4] }'
    }
    available_area() {
        xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print 0, 0, d[1], d[2] }'
    }
    ;;
windows)
    zip=$3 drivers=$4 rectangles=$5
    out=$(dirname "$zip")
    zip_folder=$(basename "$zip" .zip)
    driver_file="QZT Driver _STD.dll"
    [ "$ratio" != 1 ] || screenshot=$out/xscale-windows-x86-wine.png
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
    # The X window is the client area alone: its frame is Wine's, around it, as Windows has the window's
    # rectangle; each of the program's shown windows captioned XScale, one a line.
    whole_rectangles() {
        "${launcher[@]}" "$rectangles" XScale | awk '{ print $2, $3, $4, $5 }'
    }
    available_area() {
        "${launcher[@]}" "$rectangles" XScale | awk '{ print $7, $8, $9, $10; exit }'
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
    # Whatever ended the case, set-up included, everything it started goes.
    set +eE
    trap - ERR
    [ -z "$pid" ] || end_program
    [ "$platform" != windows ] || wineserver -k 2>/dev/null
    [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }
    rm -rf "$scratch"
}
trap cleanup EXIT

export XSCALE_TEST_DRIVER_LOG=$scratch/calls.log XSCALE_TEST_DRIVER_LOADED=$scratch/loaded
# The logging driver's calls, one a line.
calls() {
    [ ! -f "$XSCALE_TEST_DRIVER_LOG" ] || tr -d '\r' <"$XSCALE_TEST_DRIVER_LOG"
}

# The plot's region of window $1 (at 216, 8, 737 x 369 logical pixels), as a digest.
plot_digest() {
    import -window "$1" -crop $((737 * ratio))x$((369 * ratio))+$((216 * ratio))+$((8 * ratio)) +repage ppm:- \
        2>/dev/null | sha256sum | cut -d' ' -f1
}

# The window's client area (961 x 386 logical pixels), a plot that moves, and a mean such as 0.01234V in
# each of the first four channel boxes.
case_window() {
    local size first second c end mean icons unlike
    sleep 2
    size=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
    echo "the client area: $size"
    [ "$size" = $((961 * ratio))x$((386 * ratio)) ] || fail "the client area is $size"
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
            xdotool mousemove --window "$window" $(point 50 $((20 + 32 * c))) click 1 >/dev/null 2>&1
            mean=$(copied_by "$window" "ctrl+a ctrl+c")
            [[ $mean =~ ^-?[0-9]+\.[0-9]{5}V$ ]] && break
            sleep 0.3
        done
        echo "channel $c: $mean"
        [[ $mean =~ ^-?[0-9]+\.[0-9]{5}V$ ]] || fail "channel $c's box shows \"$mean\""
    done
}

case_window_at_200_percent() {
    case_window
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

# The pointer brought onto the plot during a read of 3 s is on the screen before the next read begins,
# not a whole read later: while that next read is still under way, the plot shows the cursor (its
# colour, on the background of its column).
case_input_shown_before_the_read() {
    local end reads cursor stops
    end=$((SECONDS + deadline_seconds))
    while [ "$SECONDS" -lt "$end" ] && [ "$(calls | grep -c '^QZT_DataIn')" -lt 2 ]; do
        sleep 0.05
    done
    reads=$(calls | grep -c '^QZT_DataIn')
    xdotool mousemove --window "$window" 500 200 >/dev/null 2>&1
    while [ "$SECONDS" -lt "$end" ] && [ "$(calls | grep -c '^QZT_DataIn')" -le "$reads" ]; do
        sleep 0.05
    done
    sleep 0.5
    cursor=$(plot_pixels_of '#FF8C00' | wc -l)
    stops=$(calls | grep -c '^QZT_Stop')
    echo "0.5 s into the read after the pointer came: $cursor pixels of the cursor; reads done: $stops"
    [ "$stops" -le "$reads" ] || fail "the next read was over before the plot was looked at"
    [ "$cursor" -gt 0 ] || fail "the cursor was not on the screen during the next read"
}

# The plot's pixels of colour $1 (#RRGGBB), one "x,y" a line; at 8 bits a channel, as the colour is
# spelt whatever depth the display has.
plot_pixels_of() {
    import -window "$window" -crop 737x369+216+8 +repage -depth 8 txt:- 2>/dev/null | grep -iE "$1\b" |
        cut -d: -f1 | sort
}

# Channel 0's line (black).
line_pixels() {
    plot_pixels_of '#000000'
}

# With T the source channel's line stands still from block to block, pixel for pixel: the simulated
# device's waveforms have whole samples a period, and their phase moves on by whole samples from one
# read to the next. T again, and the line moves with each block.
case_trigger_stands_still() {
    local first second third
    sleep 2
    # With no window manager the keys go to the window under the pointer; then off the plot, so that no
    # readout stands over the line.
    xdotool mousemove --window "$window" 500 200 key t mousemove --window "$window" 3 3 >/dev/null 2>&1
    sleep 1
    first=$(line_pixels)
    sleep 0.7
    second=$(line_pixels)
    sleep 0.7
    third=$(line_pixels)
    echo "triggered: $(echo "$first" | wc -l) pixels of channel 0"
    [ -n "$first" ] || fail "channel 0's line is not on the plot"
    [ "$first" = "$second" ] && [ "$second" = "$third" ] || fail "the triggered line moved"
    xdotool mousemove --window "$window" 500 200 key t mousemove --window "$window" 3 3 >/dev/null 2>&1
    sleep 1
    # Channel 0's phase comes back every fifth read (160 samples a period, 1088 frames a read), so a few
    # looks, some reads apart, are alike only if the line stands still.
    local looks=() look
    for look in 1 2 3 4 5 6 7 8; do
        looks+=("$(line_pixels | sha256sum)")
        sleep 0.25
    done
    [ "$(printf '%s\n' "${looks[@]}" | sort -u | wc -l)" -gt 1 ] || fail "without the trigger the line stood still"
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
# (at 8, 352, 97 x 25) shows it whole in a box over the window.
case_longest_information_text() {
    local information
    boxed_text 56 || return
    information=$(tr -d '\n' <<<"$text")
    echo "${#information} characters copied"
    [[ $information == *XXXXXXXXXXXXXXXX ]] && [ "${#information}" -ge 2000 ] ||
        fail "the box's text was not the whole information: $information"
}

# An information text of 150 short lines, taller than the screen: the box and its frame still lie on the
# screen, the text scrolling inside it, and it copies every line.
case_tallest_information_text() {
    local lines
    boxed_text 56 || return
    lines=$(wc -l <<<"$text")
    echo "$lines lines copied, the last \"$(tail -n 1 <<<"$text")\""
    [ "$lines" = 150 ] && [ "$(head -n 1 <<<"$text")" = "Model: QZT-DAQ-04 (simulated)" ] &&
        [ "$(tail -n 1 <<<"$text")" = "Line 150" ] || fail "the box's text was not the whole information: $text"
}

# A window manager frames a box once it is up, giving the frame's size in _NET_FRAME_EXTENTS, and moves
# it: the case plays one, with Wine's frame of 4, 4, 23 and 4 pixels around the box of 150 lines and a move
# to 300, 5. The box fits itself and its frame to the screen again.
case_framed_once_shown() {
    xprop -root -f _NET_SUPPORTED 32a -set _NET_SUPPORTED _NET_FRAME_EXTENTS
    boxed_text 56 frame_as_a_window_manager_would || return
    [ "$(wc -l <<<"$text")" = 150 ] || fail "the box's text was not the whole information: $text"
}
frame_as_a_window_manager_would() {
    local end=$((SECONDS + deadline_seconds)) top
    xprop -id "$1" -f _NET_FRAME_EXTENTS 32c -set _NET_FRAME_EXTENTS 4,4,23,4
    xdotool windowmove --sync "$1" 300 5 >/dev/null 2>&1
    # Put there, its frame runs off the top: until the program has placed it again.
    while read -r _ top _ < <(whole_rectangles "$1") && [ "$top" -lt 0 ] && [ "$SECONDS" -lt "$end" ]; do
        sleep 0.2
    done
}

# "自定义信息" (at 112, 352, 97 x 25) hands the device the user's text and shows what it answers.
case_user_information() {
    boxed_text 160 || return
    [ "$text" = "Thie is a VB test." ] || fail "the box said: $text"
}

# Clicks the button whose middle is at $1, 364 and looks at the box it shows over the window (once $2, if
# given, has been run on it): a dialog captioned XScale, lying wholly on the screen's available area with
# its frame, which copies its caption and its text and closes with Enter, the program going on. Sets text
# to the box's text.
boxed_text() {
    local box caption copied end
    text=
    xdotool mousemove --window "$window" $(point "$1" 364) click 1 >/dev/null 2>&1
    box=$(dialog_window) || { fail "no box over the window"; return 1; }
    [ -z "${2:-}" ] || "$2" "$box"
    caption=$(xprop -id "$box" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
    echo "the box's caption: \"$caption\""
    [ "$caption" = XScale ] || fail "the box's caption is \"$caption\", not XScale"
    on_the_screen "$box"
    copied=$(box_text "$box")
    [[ $copied == "$rule"$'\nXScale\n'"$rule"$'\n'* ]] || fail "the box copied: $copied"
    text=$(sed -n '4,/^---/p' <<<"$copied" | sed '$d')
    timeout 5 xdotool windowfocus --sync "$box" key Return >/dev/null 2>&1
    end=$((SECONDS + deadline_seconds))
    while [ "$SECONDS" -lt "$end" ] && xwininfo -id "$box" 2>/dev/null | grep -q IsViewable; do
        sleep 0.3
    done
    [ "$SECONDS" -lt "$end" ] || fail "Enter did not close the box"
    kill -0 "$pid" 2>/dev/null || fail "the program ended"
}

# Whether box $1 lies wholly on the screen's available area, its frame included.
on_the_screen() {
    local area left top right bottom area_left area_top area_right area_bottom shown=0
    area=$(available_area)
    read -r area_left area_top area_right area_bottom <<<"$area"
    while read -r left top right bottom; do
        shown=$((shown + 1))
        echo "the box, frame included: $left,$top to $right,$bottom on the screen's $area_left,$area_top to $area_right,$area_bottom"
        [ "$left" -ge "$area_left" ] && [ "$top" -ge "$area_top" ] && [ "$right" -le "$area_right" ] &&
            [ "$bottom" -le "$area_bottom" ] || fail "the box does not lie on the screen's available area"
    done < <(whole_rectangles "$1")
    [ "$shown" -gt 0 ] && [ -n "$area" ] || fail "no rectangle of the box, or of the screen's available area"
}

# The program's shown top-level windows, one a line.
shown_windows() {
    local id
    for id in $(xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ { print $1 }'); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id"
    done
}

# Echoes the box over the window once it is shown: a dialog, whatever its caption.
dialog_window() {
    local end=$((SECONDS + deadline_seconds)) id
    while [ "$SECONDS" -lt "$end" ] && kill -0 "$pid" 2>/dev/null; do
        for id in $(shown_windows); do
            xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG &&
                { echo "$id"; return 0; }
        done
        sleep 0.3
    done
    return 1
}

# Resting the pointer on channel box 0 (at 8, 8, 97 x 25) brings up its statistics, and on its colour
# key, the square at its right end, the key's own tooltip: each shows, its text 4.5:1 or more against
# its background, measured on the tooltip's pixels.
case_tooltips() {
    local spot x tip shown
    sleep 2
    for spot in "channel box:40" "colour key:96"; do
        x=${spot#*:}
        spot=${spot%:*}
        # Without a window manager the window shows tooltips only while it has the keyboard focus.
        xdotool mousemove --window "$window" $(point 60 268) >/dev/null 2>&1
        timeout 5 xdotool windowfocus --sync "$window" >/dev/null 2>&1
        sleep 1
        xdotool mousemove --window "$window" $(point "$x" 16) >/dev/null 2>&1
        tip=$(tooltip_window) || { fail "no tooltip over the $spot"; continue; }
        # Once it is painted.
        sleep 0.5
        shown=$(import -window "$tip" -depth 8 ppm:- 2>/dev/null | "$here/support/text-contrast.py" 3)
        echo "the $spot's tooltip: $shown"
        awk '{ exit !($NF >= 4.5) }' <<<"$shown" || fail "the $spot's tooltip is not readable: $shown"
        [ -z "${screenshot:-}" ] || import -window "$tip" "${screenshot%.png}-tooltip.png" 2>/dev/null
    done
}

# Echoes the tooltip once it is shown: a window of the program's beside its window and any dialog.
tooltip_window() {
    local end=$((SECONDS + deadline_seconds)) id size
    while [ "$SECONDS" -lt "$end" ] && kill -0 "$pid" 2>/dev/null; do
        for id in $(shown_windows); do
            [ "$((id))" != "$((window))" ] || continue
            size=$(xwininfo -id "$id" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
            xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG ||
                { [ "${size% *}" -gt 20 ] && [ "${size#* }" -gt 10 ] && { echo "$id"; return 0; }; }
        done
        sleep 0.3
    done
    return 1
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

# What the box copies: its caption, XScale, between rules of dashes, then what it says.
rule=---------------------------
box_says() {
    box="$rule"$'\nXScale\n'"$rule"$'\n'
    case $shows in
    no-hardware) box+=$'未检测到硬件，请检查设备连接！\n*' ;;
    missing) box+="*$driver_file*" ;;
    other-width)
        box+=$'驱动程序库“QZT Driver _STD.dll”是 64 位的，而这个 XScale 是 32 位的，'
        box+=$'无法加载它。\n请改用设备厂家提供的 32 位驱动程序库，放在程序所在的文件夹（'
        box+="$(literally "$(winepath -w "$folder" 2>/dev/null)")）中替换它。"$'\n---*'
        ;;
    lacking-import)
        box+=$'已找到驱动程序库“QZT Driver _STD.dll”（'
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

# Set up step by step; the first command to fail ends the case, naming its step.
set -eE
shopt -s inherit_errexit
trap 'failed_step "$BASH_COMMAND" "$?"' ERR
step "starting the X display"
start_private_display "$((1280 * ratio))x$((800 * ratio))" 2>"$scratch/step.log"
export XSCALE_WINE_DISPLAY=$DISPLAY
step "copying the program"
folder=$(copy_program 2>"$scratch/step.log")
workdir=$scratch/work
mkdir -p "$workdir"
step "copying the library $library"
case $placement in
beside) cp "$(library_file "$library")" "$folder/" 2>"$scratch/step.log" ;;
working-dir) cp "$(library_file "$library")" "$workdir/" 2>"$scratch/step.log" ;;
esac
if [ "$platform" = windows ]; then
    # Every case sets the prefix's dots per inch, so that none runs at another's.
    step "setting the Wine prefix to $((96 * ratio)) dots per inch (making the prefix first if need be)"
    "${launcher[@]}" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $((96 * ratio)) /f \
        >"$scratch/step.log" 2>&1
fi
step "reading where the program is"
box_says 2>"$scratch/step.log"
step "starting the program"
start "$folder" "$workdir" "${settings[@]}"
trap - ERR
set +eE

if [ "$shows" = window ]; then
    if window=$(window_named '^Form1$'); then
        echo "the window Form1"
        if declare -F "$check" >/dev/null; then
            "$check"
        fi
    else
        fail "no window Form1"
    fi
else
    if text=$(box_text); then
        echo "the box: $(echo "$text" | sed -n '4,$p' | tr '\n' ' ')"
        # shellcheck disable=SC2053
        [[ $text == $box ]] || fail "the box said: $text"
    else
        fail "no box captioned XScale copied its text"
    fi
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
