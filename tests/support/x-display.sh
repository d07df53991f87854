# Sourced by the tests that run the real program on an X display of their own, with no window manager:
# a window is given the keyboard focus directly. Every wait runs until deadline_seconds have passed, not
# for a number of tries, so a slow start (Wine, or a sanitizer build, on a busy two-core machine) is not a
# failure. $pid is the program's process.

# start_private_display [WIDTHxHEIGHT]: starts an Xvfb server with a screen of that size (by default
# 1280x800) on a display that the server itself finds free (-displayfd), exports DISPLAY and sets
# xvfb_pid; the caller ends it. Not xvfb-run -a, which takes the first number without a lock file in this
# /tmp: two runs at once, or a server of another /tmp (a chroot, a container) whose socket this machine
# shares, would then meet on one display. A server that does not start is quoted on stderr.
start_private_display() {
    local file log end=$((SECONDS + 30))
    file=$(mktemp)
    log=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${1:-1280x800}x24" -nolisten tcp 3>"$file" 2>"$log" &
    xvfb_pid=$!
    while [ ! -s "$file" ] && [ "$SECONDS" -lt "$end" ] && kill -0 "$xvfb_pid" 2>/dev/null; do
        sleep 0.1
    done
    DISPLAY=:$(head -n 1 "$file")
    export DISPLAY
    rm -f "$file"
    [ "$DISPLAY" != : ] || { echo "Xvfb did not start:" >&2; cat "$log" >&2; rm -f "$log"; return 1; }
    rm -f "$log"
}

# Answers the program's message boxes ("XScale") with Enter until the process ends.
# answer_box_until_ended PID: sets status to the process's exit status, or to "running" (and ends it)
# if it still runs after deadline_seconds. Call it from the shell that started the process, not from a
# subshell, which could not wait for it.
answer_box_until_ended() {
    local pid=$1 end=$((SECONDS + deadline_seconds)) window
    while [ "$SECONDS" -lt "$end" ]; do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            status=$?
            return
        fi
        # No window manager here: give the box the keyboard focus directly, then press Enter. A press
        # that arrives before the box can take it is simply repeated on the next round.
        for window in $(xdotool search --name '^XScale$' 2>/dev/null); do
            timeout 5 xdotool windowfocus --sync "$window" key Return >/dev/null 2>&1
        done
        sleep 0.5
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    status=running
}

# Echoes the first shown window whose name matches $1, waiting for it; fails if the program ends first.
# Only a shown one: Qt names its client leader, which is never shown, after the application.
window_named() {
    local end=$((SECONDS + deadline_seconds)) window
    while [ "$SECONDS" -lt "$end" ]; do
        window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$window" ] && { echo "$window"; return 0; }
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.3
    done
    return 1
}

# Presses keys $2 in window $1 and echoes what they copied; empty if nothing was copied.
copied_by() {
    # Emptied first, so that nothing copied before can pass for this copy. xclip stays to serve it: its
    # output must not hold our caller's command substitution open.
    xclip -selection clipboard -i </dev/null >/dev/null 2>&1
    timeout 5 xdotool windowfocus --sync "$1" key $2 >/dev/null 2>&1
    sleep 0.3
    timeout 5 xclip -o -selection clipboard 2>/dev/null | tr -d '\r'
}

# Echoes the copied text of the program's message box, box $1 or else the one captioned XScale: its
# caption, text and button between rules of dashes.
box_text() {
    local end=$((SECONDS + deadline_seconds)) window=${1:-} text
    while [ "$SECONDS" -lt "$end" ]; do
        [ -n "${1:-}" ] || window=$(window_named '^XScale$') || return 1
        text=$(copied_by "$window" ctrl+c)
        [[ $text == ---* ]] && { echo "$text"; return 0; }
        sleep 0.5
    done
    return 1
}
